// Spreadsheets as the data file of an import script: the same rows as the
// same data as the CSV file they were saved from (LibreOffice writes the
// XLSX, ODS and XLS, headless), typed cells in columns of every kind, a
// text typed by hand read as the user reads it, the rejects naming sheet
// rows, and workbooks refused with nothing imported.

#include "ImportTestSupport.h"

#include "FogliDiProva.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vardof::importcsv {
namespace {

const char *const kSelect = "SELECT CODICE, DESCRIZIONE, UNITAMISURA, PREZZO, ALIQUOTAIVA, GIACENZA, DATAULTIMOCARICO, "
                            "NOTE FROM ARTICOLI ORDER BY 1";

// A price list as an office keeps it: a code with leading zeros, amounts
// with and without decimals, an empty cell, a date, a note.
const QByteArray kListino = "CODICE;DESCRIZIONE;UM;PREZZO;IVA;GIACENZA;DATA;NOTE\n"
                            "007;Vite M6;PZ;1500,50;22;0,125;12/06/2021;\n"
                            "A10;Dado;PZ;0,05;22;;01/01/2024;nota lunga\n"
                            "B20;Rondella;KG;12;4;1000;;\n";
// Text, text, text, standard (three), day/month/year, text.
const char *const kColonne = "1/2/2/2/3/2/4/1/5/1/6/1/7/4/8/2";

class FogliDaLibreOffice : public test::ImportFixture, public ::testing::WithParamInterface<const char *>
{ };

TEST_P(FogliDaLibreOffice, storeTheRowsOfTheirCsv)
{
    test::scriviByte(file("listino.csv"), kListino);
    test::scriviFile(percorsoScript(file("listino.csv")), {"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI"});
    CaricamentoScript script;
    ScriptLoader(tra()).carica(percorsoScript(file("listino.csv")), script);
    ASSERT_TRUE(script.valido);
    ASSERT_EQ(esegui(script, true, QStringLiteral("listino.csv")), EsitoImport::Completato);
    const QStringList dalCsv = righe(QString::fromLatin1(kSelect));
    EXPECT_EQ(dalCsv, (QStringList{"007|Vite M6|PZ|1500,50|22,00|0,125|12/06/2021|<null>",
                                   "A10|Dado|PZ|0,05|22,00|<null>|01/01/2024|nota lunga",
                                   "B20|Rondella|KG|12,00|4,00|1000,000|<null>|<null>"}));
    exec(QStringLiteral("DELETE FROM ARTICOLI"));

    const QString formato = QString::fromLatin1(GetParam());
    const QString foglio =
        sheets::test::convertiConLibreOffice(file("listino.csv"), formato, m_dir.path(), QString::fromLatin1(kColonne));
    ASSERT_FALSE(foglio.isEmpty()) << "LibreOffice (soffice) non ha convertito il file";
    sink.righe.clear();
    ASSERT_EQ(esegui(script, true, QFileInfo(foglio).fileName()), EsitoImport::Completato)
        << sink.righe.join(u'\n').toStdString();
    EXPECT_TRUE(sink.righe.contains(QStringLiteral("Individuati 3 record nel file")));
    EXPECT_EQ(contatori.aggiunti, 3);
    EXPECT_EQ(contatori.falliti, 0);
    EXPECT_EQ(righe(QString::fromLatin1(kSelect)), dalCsv);
}

INSTANTIATE_TEST_SUITE_P(Formati, FogliDaLibreOffice, ::testing::Values("xlsx", "ods", "xls"));

class FogliAiMargini : public test::ImportFixture
{
protected:
    // MOVIMENTI (NUMERO INTEGER, CAUSALE VARCHAR(10), IMPORTO NUMERIC(9,2),
    // ORA TIME, MOMENTO TIMESTAMP, GRANDE BIGINT), adding only.
    EsitoImport importa(const QString &nome, OpzioniImport o = OpzioniImport())
    {
        test::scriviFile(percorsoScript(file(nome)), {"[SCRIPT]", "TABELLADESTINAZIONE=MOVIMENTI", "AGGIORNA=NO"});
        CaricamentoScript script;
        ScriptLoader(tra()).carica(percorsoScript(file(nome)), script);
        EXPECT_TRUE(script.valido) << script.memoRiepilogo.join(u'\n').toStdString();
        ImportRun run(tra(), script.parametri, script.colonne, script.chiavi);
        const EsitoImport e = run.esegui(file(nome), false, sink, o, &sink);
        contatori = run.contatori();
        return e;
    }
};

const QList<int> kFormati{0, 14, 22, 20};

TEST_F(FogliAiMargini, takeTypedCellsAsTheyAreAndReadTextAsTyped)
{
    sheets::test::scriviXlsx(
        file("mov.xlsx"),
        {{QStringLiteral("Movimenti"),
          // A text "007" in a number column and in a text one; a text amount
          // with the thousands point; a time; a date and time; a whole
          // number past 2^53.
          "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>0</v></c><c r=\"C1\" "
          "t=\"inlineStr\"><is><t>1.500,50</t></is></c>"
          "<c r=\"D1\" s=\"3\"><v>0.4375</v></c><c r=\"E1\" s=\"2\"><v>44359.5</v></c><c "
          "r=\"F1\"><v>12345678901234567</v></c></row>"
          // Row 2 is missing: an empty row, as an empty line of a file.
          "<row r=\"3\"><c r=\"A3\"><f>2*21</f><v>42</v></c><c r=\"B3\" t=\"b\"><v>1</v></c><c r=\"C3\"><v>12.5</v></c>"
          "<c r=\"E3\" s=\"1\"><v>44359</v></c></row>"
          // A text that is no number: NULL and said, as in a file; an amount
          // with more decimals than the column keeps: the row refused.
          "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>abc</t></is></c><c r=\"C4\"><v>1234.567</v></c></row>"
          "<row r=\"5\"><c r=\"A5\" t=\"inlineStr\"><is><t>abc</t></is></c><c r=\"B5\" "
          "t=\"inlineStr\"><is><t>x;y</t></is></c></row>"},
         {QStringLiteral("Altro"), "<row r=\"1\"><c r=\"A1\"><v>99</v></c></row>"}},
        {"<t>007</t>"}, kFormati);
    OpzioniImport o;
    o.fileScarti = file("scarti.csv");
    ASSERT_EQ(importa(QStringLiteral("mov.xlsx"), o), EsitoImport::Completato) << sink.righe.join(u'\n').toStdString();
    EXPECT_EQ(righe(QStringLiteral("SELECT NUMERO, CAUSALE, IMPORTO, ORA, MOMENTO, GRANDE FROM MOVIMENTI ORDER BY "
                                   "NUMERO NULLS FIRST, CAUSALE")),
              (QStringList{"<null>|<null>|<null>|<null>|<null>|<null>", "<null>|x;y|<null>|<null>|<null>|<null>",
                           "7|007|1500,50|10:30:00|12/06/2021 12:00:00|12345678901234567",
                           "42|1|12,50|<null>|12/06/2021 00:00:00|<null>"}));
    EXPECT_EQ(contatori.totali, 5);
    EXPECT_EQ(contatori.aggiunti, 4);
    EXPECT_EQ(contatori.falliti, 1);
    EXPECT_TRUE(sink.righe.contains(QStringLiteral("Riga 5, campo \"NUMERO\": valore \"abc\" non valido")));
    // The rejects: the row as a line of a ";" file, its sheet row in the log.
    QFile scarti(o.fileScarti), log(o.fileScarti + QStringLiteral(".log"));
    ASSERT_TRUE(scarti.open(QIODevice::ReadOnly));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(scarti.readAll(), QByteArray("abc;;1234,567\r\n"));
    EXPECT_TRUE(log.readAll().startsWith("4\tRiga 4, campo \"IMPORTO\": il valore \"1234,567\""));

    // The second sheet, by name.
    exec(QStringLiteral("DELETE FROM MOVIMENTI"));
    OpzioniImport altro;
    altro.foglio = QStringLiteral("altro");
    ASSERT_EQ(importa(QStringLiteral("mov.xlsx"), altro), EsitoImport::Completato);
    EXPECT_EQ(righe(QStringLiteral("SELECT NUMERO FROM MOVIMENTI")), QStringList{"99"});
}

TEST_F(FogliAiMargini, refuseAWorkbookThatCannotBeReadWithNothingImported)
{
    // Damaged deep inside the sheet: found by the count, before any row.
    QByteArray r;
    for (int i = 1; i <= 3000; ++i)
        r += "<row r=\"" + QByteArray::number(i) + "\"><c r=\"A" + QByteArray::number(i) + "\"><v>"
             + QByteArray::number(i * 7919 % 1000003) + "</v></c></row>";
    sheets::test::scriviXlsx(file("rotto.xlsx"), {{QStringLiteral("F"), r}});
    QFile f(file("rotto.xlsx"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray b = f.readAll();
    const qsizetype i = b.indexOf("xl/worksheets/sheet1.xml") + 200;
    for (qsizetype k = i; k < i + 40; ++k)
        b[k] = char(b[k] ^ 0x5A);
    f.seek(0);
    f.write(b);
    f.close();
    EXPECT_EQ(importa(QStringLiteral("rotto.xlsx")), EsitoImport::Fallito);
    EXPECT_TRUE(sink.righe.join(u'\n').contains(QStringLiteral("è danneggiato o incompleto")));
    EXPECT_EQ(righe(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTI")), QStringList{"0"});

    // Not what its extension says: refused before it starts.
    test::scriviByte(file("finto.ods"), "NUMERO;CAUSALE\r\n1;A\r\n");
    sink.messaggi.clear();
    EXPECT_EQ(importa(QStringLiteral("finto.ods")), EsitoImport::NonAvviato);
    EXPECT_EQ(sink.messaggi, QStringList{QStringLiteral("errore: Il file \"%1\" non è un file ODS: il contenuto non "
                                                        "corrisponde all'estensione")
                                             .arg(file("finto.ods"))});
    // Encrypted.
    sheets::test::scriviCifrato(file("cifrato.xlsx"));
    sink.messaggi.clear();
    EXPECT_EQ(importa(QStringLiteral("cifrato.xlsx")), EsitoImport::NonAvviato);
    ASSERT_EQ(sink.messaggi.size(), 1);
    EXPECT_TRUE(sink.messaggi[0].contains(QStringLiteral("è protetto da password")));
    EXPECT_EQ(righe(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTI")), QStringList{"0"});
}

} // namespace
} // namespace vardof::importcsv
