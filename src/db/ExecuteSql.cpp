/*
 * Binds each named value, runs the statement once and returns the server's count of rows it
 * inserted, changed or deleted.
 */
#include "db/ExecuteSql.h"

#include "db/Transaction.h"

namespace vardof::db {

qint64 executeSql(Transaction &transaction, const QString &sql, const NamedValues &params, ParamStyle style)
{
    Statement st(transaction, sql, style);
    for (const auto &[name, value] : params)
        st.setParam(name, value);
    st.execute();
    return st.rowsAffected();
}

} // namespace vardof::db
