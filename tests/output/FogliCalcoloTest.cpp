/*
 * Checks spreadsheet and database-table exports by reading their results back. A headless soffice
 * converts each workbook to CSV, either with values as stored (comeCsv) or as each cell shows them
 * (comeMostrato), and the text is compared with the expected one. Tests that need soffice skip
 * when it is not on the path. The failure tests check that exactly one message is told and nothing
 * is left in the folder. The TabellaExport tests copy the answer into a table, commit the working
 * transaction, and read the table in a fresh transaction on the same attachment.
 */
#include "OutputDb.h"

#include "db/Statement.h"
#include "output/Esportazione.h"
#include "output/UnioneModello.h"
#include "platform/RunFeedback.h"
#include "platform/Services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace vardof::test {
namespace {

using output::TipoExport;

// A spreadsheet read back as CSV by LibreOffice: "," between fields, text
// cells quoted (numbers and dates bare), values as stored (not as shown).
QString comeCsv(const QString &file)
{
    // The converted file lands in this temporary folder, never in the export folder the tests
    // list.
    TempDir out;
    QProcess p;
    // soffice runs headless with its own profile folder under the temp directory, shared by both
    // readers, and writes the CSV into out.
    p.start(
        QStandardPaths::findExecutable(QStringLiteral("soffice")),
        {QStringLiteral("-env:UserInstallation=file://") + QDir::tempPath() + QStringLiteral("/vardof-test-lettura"),
         QStringLiteral("--headless"), QStringLiteral("--convert-to"),
         QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,true,true,false"), QStringLiteral("--outdir"),
         out.path(), file});
    // Waits up to 180000 ms, three minutes; a run that fails or takes longer leaves no CSV to
    // read.
    p.waitForFinished(180000);
    // LibreOffice names its result after the input, so export.xlsx becomes export.csv in out.
    QFile f(out.file(QFileInfo(file).completeBaseName() + QStringLiteral(".csv")));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<non letto: %1>").arg(QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(f.readAll());
}

// The same, each cell as shown (its number format applied), ";" between
// fields; and the workbook as flat XML, where its styles can be read.
QString convertito(const QString &file, const QString &filtro, const QString &estensione)
{
    // Same run as comeCsv, with the filter and the result's extension chosen by the caller; "fods"
    // with ".fods" gives the flat XML the bold check searches.
    TempDir out;
    QProcess p;
    p.start(
        QStandardPaths::findExecutable(QStringLiteral("soffice")),
        {QStringLiteral("-env:UserInstallation=file://") + QDir::tempPath() + QStringLiteral("/vardof-test-lettura"),
         QStringLiteral("--headless"), QStringLiteral("--convert-to"), filtro, QStringLiteral("--outdir"), out.path(),
         file});
    p.waitForFinished(180000);
    QFile f(out.file(QFileInfo(file).completeBaseName() + estensione));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<non letto: %1>").arg(QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(f.readAll());
}

QString comeMostrato(const QString &file)
{
    // Only the filter options differ from comeCsv. That is why amounts read as 1,234.50 and dates
    // as 29/02/2024 here, against 1234.5 and 02/29/2024 as stored.
    return convertito(file, QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1,,1033,false,true,true"),
                      QStringLiteral(".csv"));
}

bool libreOfficePresente()
{
    // Presence means soffice is found on the PATH, the same lookup both readers use to start it.
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

// One workbook case: tipo picks the call in esporta, colonne is the SELECT list and campi, when
// not empty, replaces the fields written.
struct CasoFoglio
{
    const char *nome;
    TipoExport tipo;
    const char *colonne;
    std::vector<output::CampoEsportato> campi;
    const char *letto; // the workbook read back as CSV (UTF-8)
};

// Numbers come back bare and dates as the dates they are; text comes back
// quoted, whole: accents, ";", quotes and the memo's line break included.
const CasoFoglio kCasi[] = {
    {"xlsx",
     TipoExport::ExcelX,
     "ID, NOME, IMPORTO, PREZZO, DATA, MOMENTO, NOTE",
     {},
     "\"ID\",\"NOME\",\"IMPORTO\",\"PREZZO\",\"DATA\",\"MOMENTO\",\"NOTE\"\n"
     "1,\"Caffè; latte\",1234.5,1234.5,02/29/2024,02/29/2024 08:30:00,\"riga uno\nriga \"\"due\"\"\"\n"
     "2,\"D'Angelo \"\"il grande\"\"\",-0.05,-2.25,12/31/1999,,\n"
     "3,,,,,,\"solo;punto e virgola\"\n"},
    // Through LibreOffice too a text keeps its ";" and its line breaks, and
    // a date is the date cell our XLSX has (not a text of its own format).
    {"libreOfficeXls",
     TipoExport::LibreOfficeXLS,
     "ID, NOME, IMPORTO, DATA, NOTE",
     {},
     "\"ID\",\"NOME\",\"IMPORTO\",\"DATA\",\"NOTE\"\n"
     "1,\"Caffè; latte\",1234.5,02/29/2024,\"riga uno\nriga \"\"due\"\"\"\n"
     "2,\"D'Angelo \"\"il grande\"\"\",-0.05,12/31/1999,\n"
     "3,,,,\"solo;punto e virgola\"\n"},
    {"libreOfficeXlsx",
     TipoExport::LibreOfficeXLSX,
     "ID, NOME, QTA",
     {},
     "\"ID\",\"NOME\",\"QTA\"\n1,\"Caffè; latte\",3\n2,\"D'Angelo \"\"il grande\"\"\",-7\n3,,\n"},
    {"excelViaLibreOffice",
     TipoExport::Excel,
     "ID, NOME, PREZZO",
     {},
     "\"ID\",\"NOME\",\"PREZZO\"\n1,\"Caffè; latte\",1234.5\n2,\"D'Angelo \"\"il grande\"\"\",-2.25\n3,,\n"},
    // Excel L: numeric columns as numbers, the rest as text (dates too, as
    // the text export writes them).
    {"excelL",
     TipoExport::ExcelL,
     "ID, NOME, IMPORTO, DATA",
     {},
     "\"ID\",\"NOME\",\"IMPORTO\",\"DATA\"\n1,\"Caffè; latte\",1234.5,\"29/02/2024\"\n"
     "2,\"D'Angelo \"\"il grande\"\"\",-0.05,\"31/12/1999\"\n3,,,\n"},
    // A title the grid cut to its column ("PROV") is not the header: the
    // whole name is, as in every other type.
    {"xlsxTitoloCorto",
     TipoExport::ExcelX,
     "ID, NOME",
     {{0, QStringLiteral("ID"), {}, 2, 0}, {1, QStringLiteral("NOME"), QStringLiteral("NO"), 2, 0}},
     "\"ID\",\"NOME\"\n1,\"Caffè; latte\"\n2,\"D'Angelo \"\"il grande\"\"\"\n3,\n"},
    {"excelLTesto",
     TipoExport::ExcelLTesto,
     "ID, NOME, IMPORTO",
     {},
     "\"ID\",\"NOME\",\"IMPORTO\"\n\"1\",\"Caffè; latte\",\"1234,50\"\n\"2\",\"D'Angelo \"\"il "
     "grande\"\"\",\"-0,05\"\n\"3\",,\n"},
};

class FogliCalcolo : public OutputDb, public ::testing::WithParamInterface<CasoFoglio>
{ };

// Maps each type to its Esportatore call. Excel goes through LibreOffice like LibreOfficeXLS, both
// with format 0 (.xls), and LibreOfficeXLSX uses 1. ExcelL and ExcelLTesto differ only in the
// second argument, and the expected CSV of the latter has every cell quoted as text. Any other
// type returns false, which stops the test at its ASSERT.
bool esporta(output::Esportatore &esp, TipoExport tipo, const QString &file)
{
    switch (tipo) {
    case TipoExport::ExcelX: return esp.EsportaXlsx(file);
    case TipoExport::Excel:
    case TipoExport::LibreOfficeXLS: return esp.EsportaLibreOffice(0, file, false, QString());
    case TipoExport::LibreOfficeXLSX: return esp.EsportaLibreOffice(1, file, false, QString());
    case TipoExport::ExcelL: return esp.EsportaExcelL(file, false, {}, QString());
    case TipoExport::ExcelLTesto: return esp.EsportaExcelL(file, true, {}, QString());
    default: return false;
    }
}

TEST_P(FogliCalcolo, readByLibreOfficeAsExported)
{
    if (!libreOfficePresente())
        GTEST_SKIP() << "LibreOffice non installato";
    const CasoFoglio &c = GetParam();
    auto r = risposta(QString::fromUtf8(c.colonne));
    r.campi = c.campi;
    platform::RecordingFeedback fb;
    output::Esportatore esp(r, fb);
    // Only ExcelX and LibreOfficeXLSX write .xlsx; Excel, ExcelL and ExcelLTesto all write
    // export.xls.
    const bool xlsx = c.tipo == TipoExport::ExcelX || c.tipo == TipoExport::LibreOfficeXLSX;
    const QString file = m_out.file(xlsx ? QStringLiteral("export.xlsx") : QStringLiteral("export.xls"));
    ASSERT_TRUE(esporta(esp, c.tipo, file)) << esp.errore().toStdString();
    // A good export asks and tells nothing.
    EXPECT_TRUE(fb.asked.isEmpty());
    // Nothing but the result beside it: the work files went with their folder.
    EXPECT_EQ(QDir(m_out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(file).fileName()});
    // The expected values are read as stored (1234.5 with no trailing zero, dates as 02/29/2024),
    // so this checks the cell contents, not their display format.
    EXPECT_EQ(comeCsv(file), QString::fromUtf8(c.letto));
}

INSTANTIATE_TEST_SUITE_P(Casi, FogliCalcolo, ::testing::ValuesIn(kCasi),
                         [](const auto &info) { return std::string(info.param.nome); });

// A workbook made through LibreOffice looks as our XLSX does: dates
// dd/mm/yyyy, grouped amounts with two decimals, a bold header. The XLS
// once came out with dates yyyy-mm-dd, amounts in the general format and a
// plain header.
TEST_F(OutputDb, libreOfficeComeIlNostroXlsx)
{
    if (!libreOfficePresente())
        GTEST_SKIP() << "LibreOffice non installato";
    // An amount is grouped as the grid shows it, with no grouping code.
    auto r = risposta(QStringLiteral("ID, NOME, IMPORTO, DATA"));
    platform::RecordingFeedback fb;
    output::Esportatore esp(r, fb);
    const QString xlsx = m_out.file(QStringLiteral("nostro.xlsx"));
    // Our own XLSX is read as shown first; each workbook made through LibreOffice must then give
    // the very same text.
    ASSERT_TRUE(esp.EsportaXlsx(xlsx)) << esp.errore().toStdString();
    const QString atteso = QString::fromUtf8("ID;NOME;IMPORTO;DATA\n"
                                             "1;\"Caffè; latte\";1,234.50;29/02/2024\n"
                                             "2;\"D'Angelo \"\"il grande\"\"\";-0.05;31/12/1999\n"
                                             "3;;;\n");
    EXPECT_EQ(comeMostrato(xlsx), atteso);
    // Format 0 writes XLS and 1 writes XLSX; one Esportatore serves both runs over the same
    // answer.
    for (const int formato : {0, 1}) {
        SCOPED_TRACE(formato == 0 ? "xls" : "xlsx");
        const QString file = m_out.file(formato == 0 ? QStringLiteral("lo.xls") : QStringLiteral("lo.xlsx"));
        ASSERT_TRUE(esp.EsportaLibreOffice(formato, file, false, QString())) << esp.errore().toStdString();
        EXPECT_EQ(comeMostrato(file), atteso);
        // The bold header is seen as a bold font weight somewhere in the workbook's flat XML.
        EXPECT_TRUE(convertito(file, QStringLiteral("fods"), QStringLiteral(".fods"))
                        .contains(QStringLiteral("fo:font-weight=\"bold\"")));
    }
}

// The merge's workbook: the range line alone on the first row, the bold
// header under it, the rows after.
TEST_F(OutputDb, unioneConLaRigaDellIntervallo)
{
    if (!libreOfficePresente())
        GTEST_SKIP() << "LibreOffice non installato";
    auto r = risposta(QStringLiteral("ID, NOME, IMPORTO, DATA"));
    platform::RecordingFeedback fb;
    output::Esportatore esp(r, fb);
    const QString file = m_out.file(QStringLiteral("unione.xlsx"));
    // true as third argument adds the range row. Four columns run A to D; with the header on row
    // 2, the three rows end on row 5, hence A2:D5. The rest of that first row is empty and reads
    // as ";;;".
    ASSERT_TRUE(esp.EsportaLibreOffice(1, file, true, QString())) << esp.errore().toStdString();
    EXPECT_EQ(comeMostrato(file), QString::fromUtf8("A2:D5;;;\n"
                                                    "ID;NOME;IMPORTO;DATA\n"
                                                    "1;\"Caffè; latte\";1,234.50;29/02/2024\n"
                                                    "2;\"D'Angelo \"\"il grande\"\"\";-0.05;31/12/1999\n"
                                                    "3;;;\n"));
}

// Every value of a numeric column is a number cell, however many digits it
// has: a SUM over the column must not skip the largest amounts.
class FogliNumeri : public OutputDb
{ };

TEST_F(FogliNumeri, eighteenDigitDecimalsAreNumbers)
{
    if (!libreOfficePresente())
        GTEST_SKIP() << "LibreOffice non installato";
    // Three NUMERIC(18,5) values of up to 18 significant digits, more than a double holds, plus a
    // tiny negative one.
    auto r = risposta(QStringLiteral("ID, CAST(9999999999999.99999 AS NUMERIC(18,5)) AS GRANDE, "
                                     "CAST(123456789012.12345 AS NUMERIC(18,5)) AS MEDIO, "
                                     "CAST(-0.00001 AS NUMERIC(18,5)) AS PICCOLO"));
    platform::RecordingFeedback fb;
    output::Esportatore esp(r, fb);
    const QString file = m_out.file(QStringLiteral("export.xlsx"));
    ASSERT_TRUE(esp.EsportaXlsx(file)) << esp.errore().toStdString();
    // Splitting on line breaks and skipping empty parts leaves the header and the three rows, 4
    // lines.
    const QStringList righe = comeCsv(file).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(righe.size(), 4);
    for (qsizetype i = 1; i < righe.size(); ++i) {
        // Splitting at ',' works here because every value is a number, read back with '.' as
        // decimal mark and no grouping.
        const QStringList celle = righe[i].split(QLatin1Char(','));
        ASSERT_EQ(celle.size(), 4) << righe[i].toStdString();
        // A quoted cell would be text, which a SUM over the column skips.
        for (const QString &cella : celle)
            EXPECT_FALSE(cella.startsWith(QLatin1Char('"'))) << righe[i].toStdString();
        // Either beginning passes: 9999999999999.99999 may come back whole or rounded to
        // 10000000000000, which starts with 1000000000000.
        EXPECT_TRUE(celle[1].startsWith(QLatin1String("1000000000000"))
                    || celle[1].startsWith(QLatin1String("9999999999999")))
            << celle[1].toStdString();
        // 123456789012.12345 must keep at least its first two decimals.
        EXPECT_TRUE(celle[2].startsWith(QLatin1String("123456789012.12"))) << celle[2].toStdString();
    }
}

// ---- what stops an export before anything is written --------------------------

class FogliGuasti : public OutputDb
{ };

TEST_F(FogliGuasti, missingLibreOffice)
{
    const struct
    {
        TipoExport tipo;
        const char *cartella;
        const char *messaggio;
    } casi[] = {
        {TipoExport::LibreOfficeXLS, "/cartella/che/non/esiste",
         "Directory bin LibreOffice \"/cartella/che/non/esiste\" non trovata"},
        {TipoExport::ExcelL, "/cartella/che/non/esiste",
         "Directory bin LibreOffice \"/cartella/che/non/esiste\" non trovata"},
        // A folder without the program: the start fails with the reason.
        {TipoExport::LibreOfficeXLSX, "/tmp", "Impossibile avviare LibreOffice"},
    };
    for (const auto &c : casi) {
        auto r = risposta(QStringLiteral("ID, NOME"));
        platform::RecordingFeedback fb;
        output::Esportatore esp(r, fb);
        const QString file = m_out.file(QStringLiteral("export.xls"));
        // ExcelL takes the LibreOffice folder as its fourth argument; the other types map XLS to 0
        // and XLSX to 1.
        const bool ok = c.tipo == TipoExport::ExcelL
                            ? esp.EsportaExcelL(file, false, {}, QString::fromUtf8(c.cartella))
                            : esp.EsportaLibreOffice(c.tipo == TipoExport::LibreOfficeXLS ? 0 : 1, file, false,
                                                     QString::fromUtf8(c.cartella));
        EXPECT_FALSE(ok);
        // Exactly one error is told for each case; fb and esp are made anew per case, so no
        // message carries over.
        ASSERT_EQ(fb.asked.size(), 1);
        EXPECT_EQ(fb.asked.at(0).kind, platform::Error);
        EXPECT_TRUE(fb.asked.at(0).text.startsWith(QString::fromUtf8(c.messaggio)))
            << fb.asked.at(0).text.toStdString();
        // Each case must leave the export folder empty: nothing is written before LibreOffice is
        // found and started.
        EXPECT_TRUE(QDir(m_out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
}

TEST_F(FogliGuasti, aFileOpenElsewhereIsNotTouched)
{
    if (!libreOfficePresente())
        GTEST_SKIP() << "LibreOffice non installato";
    const QString file = m_out.file(QStringLiteral("export.xls"));
    QFile vecchio(file);
    ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
    vecchio.write("foglio aperto");
    vecchio.close();
    // LibreOffice marks a document it has open with a lock file beside it.
    QFile lock(m_out.file(QStringLiteral(".~lock.export.xls#")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    auto r = risposta(QStringLiteral("ID"));
    platform::RecordingFeedback fb;
    output::Esportatore esp(r, fb);
    EXPECT_FALSE(esp.EsportaLibreOffice(0, file, false, QString()));
    ASSERT_EQ(fb.asked.size(), 1);
    // On this path the refusal is told as a message with the full path, and the file keeps its
    // content.
    EXPECT_EQ(fb.asked.at(0).text, QStringLiteral("File %1 aperto in un'altra sessione").arg(file));
    EXPECT_EQ(leggiFile(file), QByteArray("foglio aperto"));
}

TEST_F(FogliGuasti, aFolderThatCannotBeWrittenIsRefused)
{
    auto r = risposta(QStringLiteral("ID"));
    platform::RecordingFeedback fb;
    output::Esportatore esp(r, fb);
    // The subfolder manca does not exist, so the XLSX cannot be written and the file must not
    // appear.
    const QString file = m_out.file(QStringLiteral("manca/export.xlsx"));
    EXPECT_FALSE(esp.EsportaXlsx(file));
    ASSERT_EQ(fb.asked.size(), 1);
    EXPECT_TRUE(fb.asked.at(0).text.startsWith(QStringLiteral("Impossibile scrivere il file")))
        << fb.asked.at(0).text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
}

// The row limit of a format: the question carries the count and the limit;
// declining writes nothing and says nothing more.
TEST_F(FogliGuasti, rowLimitRefused)
{
    {
        db::Transaction t(att());
        // The table is created and committed first, then filled in its own transaction by a loop
        // that inserts 0 to 69999, that is 70000 rows.
        db::executeSql(t, QStringLiteral("RECREATE TABLE MOLTE (N INTEGER)"));
        t.commit();
        db::Transaction t2(att());
        db::executeSql(t2, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 70000) DO BEGIN "
                                          "INSERT INTO MOLTE VALUES (:I); I = I + 1; END END"));
        t2.commit();
    }
    output::RispostaDaEsportare r;
    r.sql = QStringList{QStringLiteral("SELECT N FROM MOLTE")};
    r.transazione = &tra();
    platform::RecordingFeedback fb;
    // The queued No is the answer to the row-limit question.
    fb.answers.push_back(platform::Answer::No);
    output::Esportatore esp(r, fb);
    const QString file = m_out.file(QStringLiteral("export.xls"));
    // The folder given holds no soffice, yet only the question is recorded, so declining ends the
    // run before any start of LibreOffice is told.
    EXPECT_FALSE(esp.EsportaLibreOffice(0, file, false, QStringLiteral("/tmp")));
    EXPECT_TRUE(esp.rinunciato());
    ASSERT_EQ(fb.asked.size(), 1);
    // 70000 rows exceed the 65536 XLS allows; both counts are written with '.' as the thousands
    // point.
    EXPECT_EQ(fb.asked.at(0).text,
              QStringLiteral("Ci sono 70.000 record da esportare. Il formato XLS può gestire fino a "
                             "65.536 righe: continuare lo stesso?"));
    EXPECT_TRUE(QDir(m_out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(FogliGuasti, mergeWithoutTemplateOrLibreOffice)
{
    const struct
    {
        const char *modello;
        const char *dir;
        const char *messaggio;
    } casi[] = {
        {"manca.xlsx", "", "Excel preimpostato \""},
        {"modello.xlsx", "/cartella/che/non/esiste", "LibreOffice non trovato in \"/cartella/che/non/esiste\""},
    };
    // A one-byte template exists for the second case, so there only the LibreOffice folder is
    // wrong; the first case names a template that does not exist.
    QFile m(m_out.file(QStringLiteral("modello.xlsx")));
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.write("x");
    m.close();
    for (const auto &c : casi) {
        auto r = risposta(QStringLiteral("ID"));
        platform::RecordingFeedback fb;
        const QString target = m_out.file(QStringLiteral("unito.xlsx"));
        EXPECT_FALSE(output::UnisciConModello(r, fb, m_out.file(QString::fromUtf8(c.modello)), target,
                                              QString::fromUtf8(c.dir)));
        ASSERT_EQ(fb.asked.size(), 1);
        EXPECT_TRUE(fb.asked.at(0).text.startsWith(QString::fromUtf8(c.messaggio)))
            << fb.asked.at(0).text.toStdString();
        // Neither case may create the target.
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

// ---- the merge into a template -------------------------------------------------

TEST_F(FogliGuasti, mergeFillsTheTemplatesDataSheet)
{
    if (!libreOfficePresente())
        GTEST_SKIP() << "LibreOffice non installato";
    // A template: its first sheet "Dati" with old contents to be replaced.
    auto vecchi = risposta(QStringLiteral("NOME, NOME, NOME, NOME"));
    platform::RecordingFeedback fb0;
    output::Esportatore esp0(vecchi, fb0);
    const QString modello = m_out.file(QStringLiteral("modello.xlsx"));
    ASSERT_TRUE(esp0.EsportaXlsx(modello));
    // The template's bytes before the merge, to show that the merge writes only to the target.
    const QByteArray prima = leggiFile(modello);

    auto r = risposta(QStringLiteral("ID, NOME, IMPORTO"));
    platform::RecordingFeedback fb;
    const QString target = m_out.file(QStringLiteral("unito.xlsx"));
    // The first message, if one was told, is printed when the merge fails.
    ASSERT_TRUE(output::UnisciConModello(r, fb, modello, target, QString()))
        << (fb.asked.isEmpty() ? std::string() : fb.asked.at(0).text.toStdString());
    // Only the new answer's three columns and rows come back: the old contents are replaced, not
    // kept alongside.
    EXPECT_EQ(comeCsv(target), QStringLiteral("\"ID\",\"NOME\",\"IMPORTO\"\n1,\"Caffè; latte\",1234.5\n"
                                              "2,\"D'Angelo \"\"il grande\"\"\",-0.05\n3,,\n"));
    EXPECT_EQ(leggiFile(modello), prima) << "il modello resta com'era";
}

// ---- the database table --------------------------------------------------------

class TabellaExport : public OutputDb
{
protected:
    // Reads every row of a table in a fresh transaction, ordered by its first column; the name is
    // joined into the statement as given.
    std::vector<std::vector<db::FieldValue>> righe(const QString &tabella)
    {
        db::Transaction t(att());
        db::Statement st(t, QStringLiteral("SELECT * FROM ") + tabella + QStringLiteral(" ORDER BY 1"),
                         db::ParamStyle::AsWritten);
        return st.open().fetchAll();
    }
};

TEST_F(TabellaExport, rowsEqualToTheAnswer)
{
    auto r = risposta(QStringLiteral("ID, NOME, IMPORTO, PREZZO, DATA, MOMENTO, NOTE, DATI"));
    platform::RecordingFeedback fb;
    output::Esportatore esp(r, fb);
    // The name is given in lowercase but is read back as TMP_COPIA, the capitals nomeTabellaCopia
    // also gives.
    ASSERT_TRUE(esp.CreaCopiaTabellaExportFDB(QStringLiteral("tmp_copia"), m_out.path())) << esp.errore().toStdString();
    EXPECT_EQ(esp.righeScritte(), 3);
    // Committing the working transaction lets the fresh one below see the new table and its rows.
    tra().commit();
    db::Transaction t(att());
    db::Statement st(t, r.sql.join(u'\n'), db::ParamStyle::AsWritten);
    // The copy must hold exactly the rows the answer's own statement returns.
    EXPECT_EQ(righe(QStringLiteral("TMP_COPIA")), st.open().fetchAll());
    // Exact decimals stay exact in the new table.
    db::Transaction t2(att());
    // IMPORTO's scale is -2 in the system tables, so its two decimals are kept exactly.
    EXPECT_EQ(
        db::queryValue(t2, QStringLiteral("SELECT RDB$FIELD_SCALE FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON "
                                          "F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = "
                                          "'TMP_COPIA' AND RF.RDB$FIELD_NAME = 'IMPORTO'")),
        db::FieldValue(qint64(-2)));
}

// A stop asked for while the server fills the table keeps nothing of it.
TEST_F(TabellaExport, anInterruptedRunLeavesNoTable)
{
    auto r = risposta(QStringLiteral("ID, NOME"));
    platform::RecordingFeedback fb;
    // The stop is asked for at every check, so no row is written and, after the commit, no table
    // remains.
    fb.interruption = [] { return true; };
    output::Esportatore esp(r, fb);
    EXPECT_FALSE(esp.CreaCopiaTabellaExportFDB(QStringLiteral("TMP_FERMATA"), m_out.path()));
    EXPECT_EQ(esp.righeScritte(), 0);
    tra().commit();
    db::Transaction t(att());
    EXPECT_EQ(
        db::queryValue(t, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TMP_FERMATA'")),
        db::FieldValue(qint64(0)));
}

TEST_F(TabellaExport, existingTable)
{
    // A table whose name does not start with TMP is refused whatever the answer and keeps its 1
    // row. TMPX is replaced only when the question is answered Yes, and then holds the answer's 3
    // rows.
    const struct
    {
        const char *nome;
        platform::Answer risposta;
        bool riuscita;
        int righeDopo;
        const char *domanda;
    } casi[] = {
        {"ESISTENTE", platform::Answer::Yes, false, 1, "La tabella esiste già: impossibile procedere."},
        {"TMPX", platform::Answer::No, false, 1, "La tabella esiste già.\rEssendo che il nome inizia con \"TMP\""},
        {"TMPX", platform::Answer::Yes, true, 3, "La tabella esiste già.\rEssendo che il nome inizia con \"TMP\""},
    };
    for (const auto &c : casi) {
        {
            // Each case recreates ESISTENTE and TMPX with one row each, so every case starts from
            // the same tables.
            db::Transaction t(att());
            for (const char *sql : {"RECREATE TABLE ESISTENTE (A INTEGER)", "RECREATE TABLE TMPX (A INTEGER)"})
                db::executeSql(t, QString::fromUtf8(sql));
            t.commit();
            db::Transaction t2(att());
            db::executeSql(t2, QStringLiteral("INSERT INTO ESISTENTE VALUES (1)"));
            db::executeSql(t2, QStringLiteral("INSERT INTO TMPX VALUES (1)"));
            t2.commit();
        }
        auto r = risposta(QStringLiteral("ID, NOME"));
        // The answer runs in a transaction of the test's own, committed before the count so its
        // changes are seen.
        db::Transaction lavoro(att());
        r.transazione = &lavoro;
        platform::RecordingFeedback fb;
        fb.answers.push_back(c.risposta);
        output::Esportatore esp(r, fb);
        EXPECT_EQ(esp.CreaCopiaTabellaExportFDB(QString::fromLatin1(c.nome), m_out.path()), c.riuscita) << c.nome;
        lavoro.commit();
        ASSERT_FALSE(fb.asked.isEmpty());
        // Only the beginning of the first message is checked.
        EXPECT_TRUE(fb.asked.at(0).text.startsWith(QString::fromUtf8(c.domanda))) << fb.asked.at(0).text.toStdString();
        EXPECT_EQ(int(righe(QString::fromLatin1(c.nome)).size()), c.righeDopo) << c.nome;
    }
}

// The name as the window and the command line read it: blanks around it
// dropped, in capitals; what stands there decides the copy.
TEST_F(TabellaExport, destinationOfTheName)
{
    {
        db::Transaction t(att());
        for (const char *sql : {"RECREATE TABLE ESISTENTE (A INTEGER)", "RECREATE TABLE TMPX (A INTEGER)"})
            db::executeSql(t, QString::fromUtf8(sql));
        t.commit();
    }
    using D = output::DestinazioneTabella;
    // Names are trimmed and put in capitals before the lookup. A blank name gives SenzaNome, and
    // an existing table starting with TMP gives TmpDaSostituire. Any other existing table gives
    // Esistente, and an absent name gives Nuova.
    const struct
    {
        const char *nome;
        D attesa;
    } casi[] = {
        {"", D::SenzaNome},          {"   ", D::SenzaNome},        {"NUOVA", D::Nuova},
        {"tmp_nuova", D::Nuova},     {"TMPX", D::TmpDaSostituire}, {" tmpx ", D::TmpDaSostituire},
        {"ESISTENTE", D::Esistente}, {"esistente ", D::Esistente},
    };
    db::Transaction lavoro(att());
    for (const auto &c : casi)
        EXPECT_EQ(output::destinazioneTabella(lavoro, QString::fromLatin1(c.nome)), c.attesa) << '"' << c.nome << '"';
    EXPECT_EQ(output::nomeTabellaCopia(QStringLiteral(" tmp_Clienti ")), QStringLiteral("TMP_CLIENTI"));
}

// A name that is not a plain identifier makes no table: the reason is told
// as a warning before anything is asked or read.
TEST_F(TabellaExport, nomeNonValidoNonCreaNulla)
{
    // A blank, a ';', quotes, a letter outside ASCII and TMP_RSUCC0001_0000 are each refused.
    const char *const nomi[] = {"MIA TABELLA", "TMP_X;DROP", "A\"\"B", "TMP_RSUCC0001_0000", "CITTÀ"};
    for (const char *nome : nomi) {
        auto r = risposta(QStringLiteral("ID, NOME"));
        platform::RecordingFeedback fb;
        output::Esportatore esp(r, fb);
        // The count of RDB$RELATIONS before and after shows that no table was made.
        const int prima = *db::toInt64(*db::queryValue(tra(), QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS")));
        EXPECT_FALSE(esp.CreaCopiaTabellaExportFDB(QString::fromUtf8(nome), m_out.path())) << nome;
        ASSERT_EQ(fb.asked.size(), 1) << nome;
        EXPECT_EQ(fb.asked.at(0).kind, platform::Warning);
        // The warning repeats the name in capitals.
        EXPECT_TRUE(fb.asked.at(0).text.startsWith(QStringLiteral("Nome della tabella \"")
                                                   + QString::fromUtf8(nome).toUpper()
                                                   + QStringLiteral("\" non valido: ")))
            << fb.asked.at(0).text.toStdString();
        // errore() holds the same text that was told.
        EXPECT_EQ(esp.errore(), fb.asked.at(0).text);
        EXPECT_EQ(*db::toInt64(*db::queryValue(tra(), QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS"))), prima);
    }
}

// A fill the server refuses leaves no empty table behind and keeps the
// statement in vardo.sql.
TEST_F(TabellaExport, aFailedFillLeavesNoTable)
{
    output::RispostaDaEsportare r;
    // Rows with ID 1 and 2 give 10/2 and 10/1, while ID 3 divides by zero, so the server refuses
    // the fill.
    r.sql = QStringList{QStringLiteral("SELECT ID, 10 / (3 - ID) AS X FROM PROVA")};
    r.transazione = &tra();
    platform::RecordingFeedback fb;
    output::Esportatore esp(r, fb);
    EXPECT_FALSE(esp.CreaCopiaTabellaExportFDB(QStringLiteral("TMP_GUASTA"), m_out.path()));
    ASSERT_EQ(fb.asked.size(), 1);
    EXPECT_TRUE(fb.asked.at(0).text.startsWith(QStringLiteral("E' avvenuto un errore durante l'esportazione\r")));
    tra().commit();
    db::Transaction t(att());
    EXPECT_EQ(
        db::queryValue(t, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TMP_GUASTA'")),
        db::FieldValue(qint64(0)));
    // The refused statement is kept in vardo.sql in the folder given, with the table name in
    // quotes.
    EXPECT_TRUE(leggiFile(m_out.file(QStringLiteral("vardo.sql"))).startsWith("INSERT INTO \"TMP_GUASTA\" SELECT ID"));
}

} // namespace
} // namespace vardof::test
