#pragma once

// A suite database with the table DEST the table-import tests fill: text,
// whole-number, decimal, date, memo and amount columns, and its rows read
// back one line each ("<null>" for a NULL, fields joined by '|').

#include "db/ResultSet.h"
#include "db/Statement.h"
#include "support/FbFixture.h"

#include <QStringList>

namespace vardof::test {

class TabellaDest : public FbFixture
{
protected:
    void SetUp() override
    {
        FbFixture::SetUp();
        exec(QStringLiteral(
            "CREATE TABLE DEST (CODICE VARCHAR(5) NOT NULL PRIMARY KEY, QTA INTEGER, PREZZO DECIMAL(15,2), "
            "DATA DATE, NOTE BLOB SUB_TYPE 1, IMPORTO NUMERIC(12,2))"));
    }
    QStringList righe(const QString &sql)
    {
        db::Statement st(tra(), sql, db::ParamStyle::AsWritten);
        db::ResultSet rs = st.open();
        QStringList out;
        while (rs.next()) {
            QStringList campi;
            for (int i = 0; i < rs.columnCount(); ++i)
                campi << (rs.isNull(i) ? QStringLiteral("<null>") : rs.text(i));
            out << campi.join(QLatin1Char('|'));
        }
        return out;
    }
};

} // namespace vardof::test
