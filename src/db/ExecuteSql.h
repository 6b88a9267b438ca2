#pragma once

// One statement run once for the rows it touched: the count of an UPDATE,
// DELETE or INSERT as the server gives it. The plain executeSql() of
// Statement.h runs DDL and short checks and tells nothing; this one binds
// its values by name and returns the count. Failures throw db::Error with
// the server's message.

#include "db/Statement.h"
#include "db/Value.h"

#include <QString>

#include <utility>
#include <vector>

namespace vardof::db {

class Transaction;

// Values by parameter name (":P1" is bound as "P1").
using NamedValues = std::vector<std::pair<QString, FieldValue>>;

// Runs `sql` on `transaction` with `params` bound (ParamStyle::AsWritten
// takes none) and returns the rows inserted, changed or deleted.
qint64 executeSql(Transaction &transaction, const QString &sql, const NamedValues &params,
                  ParamStyle style = ParamStyle::Named);

} // namespace vardof::db
