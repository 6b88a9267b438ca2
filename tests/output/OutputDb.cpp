#include "OutputDb.h"

#include <QFile>

namespace vardof::test {

void OutputDb::SetUpTestSuite()
{
    createArchive(
        {
            "CREATE TABLE PROVA (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30), IMPORTO NUMERIC(15,2), "
            "QTA INTEGER, PREZZO DOUBLE PRECISION, DATA DATE, ORA TIME, MOMENTO TIMESTAMP, NOTE BLOB SUB_TYPE 1, "
            "DATI BLOB SUB_TYPE 0)",
            // Values at the edges: exact digits beyond a double, the largest
            // amount of a NUMERIC(15,2), a double past any column, a TAB and
            // a line break inside texts, codes and years that are no amounts.
            "CREATE TABLE ESTREMI (ID INTEGER NOT NULL PRIMARY KEY, IMPORTO NUMERIC(18,5), SALDO NUMERIC(15,2), "
            "GRANDE DOUBLE PRECISION, TESTO VARCHAR(30), CODICE INTEGER, ANNO SMALLINT)",
        },
        {
            "INSERT INTO PROVA VALUES (1, 'Caffè; latte', 1234.50, 3, 1234.5, '2024-02-29', '08:30:00', "
            "'2024-02-29 08:30:00', 'riga uno' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'riga \"due\"', 'abc')",
            "INSERT INTO PROVA VALUES (2, 'D''Angelo \"il grande\"', -0.05, -7, -2.25, '1999-12-31', NULL, NULL, NULL, "
            "NULL)",
            "INSERT INTO PROVA (ID, NOTE) VALUES (3, 'solo;punto e virgola')",
            "INSERT INTO ESTREMI VALUES (1, 9999999999999.99999, 9999999999999.99, 1.5e300, "
            "'uno' || ASCII_CHAR(9) || 'due', 3600, 2024)",
            "INSERT INTO ESTREMI VALUES (2, 123456789012.12345, 3742378744.99, 1.5, "
            "'tre' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'quattro', 19418, 2025)",
        });
}

output::RispostaDaEsportare OutputDb::estremi()
{
    output::RispostaDaEsportare r;
    r.sql = QStringList{QStringLiteral("SELECT ID, IMPORTO, SALDO, GRANDE, TESTO, CODICE, ANNO"),
                        QStringLiteral("FROM ESTREMI"), QStringLiteral("ORDER BY ID")};
    r.transazione = &tra();
    // Narrow as a grid leaves them; IMPORTO totalled as it is, SALDO
    // totalled with two decimals and points, GRANDE with two decimals.
    r.campi = {{0, QStringLiteral("ID"), {}, 2, 0},      {1, QStringLiteral("IMPORTO"), {}, 10, 10},
               {2, QStringLiteral("SALDO"), {}, 10, 11}, {3, QStringLiteral("GRANDE"), {}, 8, 1},
               {4, QStringLiteral("TESTO"), {}, 14, 0},  {5, QStringLiteral("CODICE"), {}, 6, 10},
               {6, QStringLiteral("ANNO"), {}, 4, 0}};
    return r;
}

output::RispostaDaEsportare OutputDb::risposta(const QString &colonne)
{
    output::RispostaDaEsportare r;
    r.sql =
        QStringList{QStringLiteral("SELECT ") + colonne, QStringLiteral("FROM PROVA"), QStringLiteral("ORDER BY ID")};
    r.transazione = &tra();
    return r;
}

QByteArray leggiFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<manca>");
    return f.readAll();
}

} // namespace vardof::test
