/*
 * Builds the archive that every test of a QbeDb-based fixture reads. createArchive gets two lists,
 * the table definitions and then the rows to load into them. The rows are picked for the cases the
 * queries are checked against: a quote doubled inside a text, NULLs in texts, numbers and blobs,
 * leap-day and extreme dates, values at the bounds of each integer width, and a thousand generated
 * rows.
 */
#include "QbeDb.h"

namespace vardof::test {

// gtest calls SetUpTestSuite once before a suite's first test, so the suite's tests share these
// rows rather than each test building its own.
void QbeDb::SetUpTestSuite()
{
    createArchive(
        {
            "CREATE TABLE ZONE (CODICE VARCHAR(5) NOT NULL PRIMARY KEY, DESCRIZIONE VARCHAR(40))",
            "CREATE TABLE CLIENTI (CODICE INTEGER NOT NULL PRIMARY KEY, RAGIONESOCIALE VARCHAR(60), "
            "CITTA VARCHAR(40), ZONA VARCHAR(5), FIDO NUMERIC(15,2), DATAINSERIMENTO DATE, "
            "NOTE BLOB SUB_TYPE 1, FOTO BLOB SUB_TYPE 0)",
            "CREATE TABLE ORDINI (NUMERO INTEGER NOT NULL PRIMARY KEY, DATAORDINE DATE, CLIENTE INTEGER, "
            "TOTALE NUMERIC(15,2), STATO CHAR(1))",
            "CREATE TABLE AGENTI (ZONA VARCHAR(5), NOME VARCHAR(40))",
            "CREATE TABLE TIPI (S SMALLINT, I INTEGER, B BIGINT, N9 NUMERIC(9,0), N18 NUMERIC(18,0), "
            "N92 NUMERIC(9,2), N154 NUMERIC(15,4), N156 NUMERIC(15,6), D DOUBLE PRECISION, F FLOAT, "
            "DT DATE, T TIME, TS TIMESTAMP, C CHAR(3), V VARCHAR(20), M BLOB SUB_TYPE 1, BIN BLOB SUB_TYPE 0)",
            "CREATE TABLE NUMERI (N INTEGER NOT NULL PRIMARY KEY, TESTO VARCHAR(20))",
            "CREATE TABLE IMPORTI (ID INTEGER NOT NULL PRIMARY KEY, DATAMOV DATE, DATAORA TIMESTAMP, "
            "IMPORTO NUMERIC(15,2), PESO DOUBLE PRECISION, QTA INTEGER, CAUSALE VARCHAR(400))",
        },
        {
            "INSERT INTO ZONE VALUES ('N', 'NORD')",
            "INSERT INTO ZONE VALUES ('S', 'SUD')",
            "INSERT INTO CLIENTI VALUES (1, 'ROSSI MARIO', 'MILANO', 'N', 1000.50, '2024-01-15', 'cliente storico', "
            "NULL)",
            "INSERT INTO CLIENTI VALUES (2, 'D''ANGELO SRL', 'NAPOLI', 'S', 250, '2024-03-01', 'paga a 60 giorni', "
            "'abc')",
            "INSERT INTO CLIENTI VALUES (3, 'BIANCHI & C.', 'Milano', 'N', 0, '2023-12-31', NULL, NULL)",
            "INSERT INTO CLIENTI VALUES (4, 'CALCIO CLUB', 'ROMA', NULL, NULL, '2024-02-29', 'NOTE varie', NULL)",
            "INSERT INTO ORDINI VALUES (10, '2024-02-01', 1, 100, 'A')",
            "INSERT INTO ORDINI VALUES (11, '2024-02-05', 1, 50.50, 'C')",
            "INSERT INTO ORDINI VALUES (12, '2024-03-10', 2, 20, 'A')",
            "INSERT INTO AGENTI VALUES ('N', 'VERDI')",
            "INSERT INTO AGENTI VALUES ('S', 'NERI')",
            "INSERT INTO TIPI VALUES (1, 2, 3, 4, 5, 6.25, 7.1234, 8.123456, 9.5, 10.5, '2024-02-29', '12:34:56', "
            "'2024-02-29 12:34:56', 'ABC', 'D''ANGELO', 'memo', 'bin')",
            "INSERT INTO TIPI VALUES (-32768, -2147483648, -9223372036854775807, -999999999, 999999999999999999, "
            "-0.01, -99999999999.9999, 0.000001, -1.5e300, 0, '0001-01-01', '23:59:59.9999', "
            "'9999-12-31 00:00:00', '', 'àèìòù €', '', '')",
            "INSERT INTO TIPI (S) VALUES (NULL)",
            // The 12th of June and the 6th of December, so a day and month
            // swapped find the other row.
            "INSERT INTO IMPORTI VALUES (1, '2021-06-12', '2021-06-12 10:30:00', 29300.00, 1.5, 1234, 'saldo fattura')",
            // A text past the 256 characters a search once read of its column.
            "INSERT INTO IMPORTI VALUES (2, '2021-12-06', '2021-12-06 08:15:00', 1234.50, 0.1, 29300, "
            "LPAD('', 300, 'x') || ' SALDO')",
            "INSERT INTO IMPORTI VALUES (3, '2021-06-13', '2021-06-13 23:59:59', 129300.00, 2, 5, 'acconto')",
            "INSERT INTO IMPORTI VALUES (4, '2021-06-25', '2021-06-25 00:00:00', 29300.50, 1234.5, 12, NULL)",
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
            "INSERT INTO NUMERI VALUES (:I, 'riga ' || :I); I = I + 1; END END",
        });
}

} // namespace vardof::test
