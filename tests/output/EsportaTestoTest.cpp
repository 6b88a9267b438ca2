/*
 * Checks the text export of an answer, and the helpers it rests on, byte for byte. Each
 * parameterised case runs an Esportatore over the shared three-row answer with given columns,
 * fields and OpzioniTesto, then compares the written file with the expected text encoded to
 * CP1252. leggiCsv reads delimited files back the way a spreadsheet would, showing that every
 * value survives each separator. Further groups check that a locked or unwritable target, or a
 * failing statement, leaves the older file alone and tells one error. They also check that
 * TFileCSVWrite shows its rows only once closed, and the rules for column letters, ranges and RTF
 * text.
 */
#include "OutputDb.h"

#include "core/Cp1252.h"
#include "output/Esportazione.h"
#include "output/TFileCSVWrite.h"
#include "platform/RunFeedback.h"

#include <QDir>
#include <QFile>

namespace vardof::test {
namespace {

using output::CampoEsportato;
using output::OpzioniTesto;

// The expected texts are UTF-8 literals, but the export writes CP1252, so each one is converted
// before the bytes are compared.
QByteArray cp(const char *utf8)
{
    return core::toCp1252(QString::fromUtf8(utf8));
}

// ---- the text export over a real answer -------------------------------------

struct CasoTesto
{
    const char *nome;
    const char *colonne;               // SELECT list
    std::vector<CampoEsportato> campi; // empty: every column
    OpzioniTesto opzioni;
    const char *atteso; // UTF-8, encoded to CP1252 for the comparison
};

// Starts from a default OpzioniTesto and lets the lambda change only the options a case is about,
// so every other option keeps its default.
OpzioniTesto opz(std::function<void(OpzioniTesto &)> f)
{
    OpzioniTesto o;
    f(o);
    return o;
}

// Every case reads the same three rows. The expected texts show "," as the decimal mark, dates as
// dd/mm/yyyy, an empty field for a missing value and CRLF after every row, header included. In
// raggruppamentoCifre the last value of each field is 0, 1 or 2. ID stays plain, IMPORTO becomes "
// 1.234,50" and PREZZO becomes "     1.235", each padded to 10 characters, and PREZZO's 1234,5 and
// -2,25 are rounded to 1.235 and -2.
const CasoTesto kCasiTesto[] = {
    // A value holding the separator, a quote or a line break is a quoted
    // field with its quotes doubled; a memo is whole in a delimited file.
    {"delimitato",
     "*",
     {},
     {},
     "ID;NOME;IMPORTO;QTA;PREZZO;DATA;ORA;MOMENTO;NOTE;DATI\r\n"
     "1;\"Caffè; latte\";1234,50;3;1234,5;29/02/2024;08:30:00;29/02/2024 08:30:00;\"riga uno\r\nriga "
     "\"\"due\"\"\";abc\r\n"
     "2;\"D'Angelo \"\"il grande\"\"\";-0,05;-7;-2,25;31/12/1999;;;;\r\n"
     "3;;;;;;;;\"solo;punto e virgola\";\r\n"},
    {"memoConTag",
     "ID, NOTE",
     {},
     opz([](OpzioniTesto &o) {
         // The tag stands in for each line break of the memo, so the note stays on one physical
         // line while its doubled quotes remain.
         o.memoEstesi = true;
         o.tagRitornoCapo = QStringLiteral("[BR]");
     }),
     "ID;NOTE\r\n1;\"riga uno[BR]riga \"\"due\"\"\"\r\n2;\r\n3;\"solo;punto e virgola\"\r\n"},
    {"memoSenzaTagUnaRiga",
     "ID, NOTE",
     {},
     opz([](OpzioniTesto &o) {
         o.memoEstesi = true;
         // With no tag and line breaks refused, each break becomes one blank, so "riga
         // uno\r\nriga" turns into "riga uno riga".
         o.ritorniCapoNeiMemo = false;
     }),
     "ID;NOTE\r\n1;\"riga uno riga \"\"due\"\"\"\r\n2;\r\n3;\"solo;punto e virgola\"\r\n"},
    {"memoSenzaTagComeScritto",
     "ID, NOTE",
     {},
     opz([](OpzioniTesto &o) { o.memoEstesi = true; }),
     "ID;NOTE\r\n1;\"riga uno\r\nriga \"\"due\"\"\"\r\n2;\r\n3;\"solo;punto e virgola\"\r\n"},
    {"senzaIntestazioni",
     "ID, NOME",
     {},
     opz([](OpzioniTesto &o) { o.saltaIntestazioni = true; }),
     "1;\"Caffè; latte\"\r\n2;\"D'Angelo \"\"il grande\"\"\"\r\n3;\r\n"},
    {"intestazioniQualificate",
     "*",
     {},
     opz([](OpzioniTesto &o) {
         // With qualified fields the header starts with "*" and each name carries a prefix, such
         // as A30 for NOME and N2 for IMPORTO; the rows are the same as in the delimited case.
         o.qualificaCampi = true;
         o.saltaIntestazioni = false;
     }),
     "*I_ID;A30_NOME;N2_IMPORTO;I_QTA;N_PREZZO;D_DATA;T_ORA;TS_MOMENTO;M_NOTE;M_DATI\r\n"
     "1;\"Caffè; latte\";1234,50;3;1234,5;29/02/2024;08:30:00;29/02/2024 08:30:00;\"riga uno\r\nriga "
     "\"\"due\"\"\";abc\r\n"
     "2;\"D'Angelo \"\"il grande\"\"\";-0,05;-7;-2,25;31/12/1999;;;;\r\n"
     "3;;;;;;;;\"solo;punto e virgola\";\r\n"},
    // Fixed length: each field as wide as its widest possible text, so an
    // 18-digit amount is never cut to the grid's width of 10.
    {"lunghezzaFissa",
     "ID, NOME, IMPORTO",
     {},
     opz([](OpzioniTesto &o) {
         // The widths come out as 11 for ID, 30 for NOME and 21 for IMPORTO, with blanks after the
         // text. NOME's 30 matches the A30 of the qualified header. Here a value holding the
         // separator is not quoted and its quotes are not doubled.
         o.lunghezzaFissa = true;
         o.separatore = QLatin1Char('|');
     }),
     "ID         |NOME                          |IMPORTO              \r\n"
     "1          |Caffè; latte                  |1234,50              \r\n"
     "2          |D'Angelo \"il grande\"          |-0,05                \r\n"
     "3          |                              |                     \r\n"},
    {"raggruppamentoCifre",
     "ID, IMPORTO, PREZZO",
     {{0, QStringLiteral("ID"), {}, 0, 0},
      {1, QStringLiteral("IMPORTO"), {}, 0, 1},
      {2, QStringLiteral("PREZZO"), {}, 0, 2}},
     {},
     "ID;IMPORTO;PREZZO\r\n1;  1.234,50;     1.235\r\n2;     -0,05;        -2\r\n3;;\r\n"},
    // A grid column narrower than its name, with a shortened title: the
    // header still names the whole field.
    {"intestazioneNomeIntero",
     "ID, NOME, IMPORTO",
     {{0, QStringLiteral("ID"), {}, 2, 0}, {2, QStringLiteral("IMPORTO"), QStringLiteral("IMP"), 3, 0}},
     {},
     "ID;IMPORTO\r\n1;1234,50\r\n2;-0,05\r\n3;\r\n"},
    {"intestazioneNomeInteroFissa",
     "ID AS CODICE_DEL_CLIENTE_ESTESO, QTA",
     {{0, QStringLiteral("CODICE_DEL_CLIENTE_ESTESO"), QStringLiteral("COD"), 3, 0},
      {1, QStringLiteral("QTA"), {}, 3, 0}},
     opz([](OpzioniTesto &o) {
         // Each width is the larger of the name and the widest value: 25 for
         // CODICE_DEL_CLIENTE_ESTESO, its own length, and 11 for QTA. The short title COD and the
         // grid width 3 change neither.
         o.lunghezzaFissa = true;
         o.separatore = QLatin1Char('|');
     }),
     "CODICE_DEL_CLIENTE_ESTESO|QTA        \r\n"
     "1                        |3          \r\n"
     "2                        |-7         \r\n"
     "3                        |           \r\n"},
    {"ordineEColonneMostrate",
     "ID, NOME, QTA",
     {{1, QStringLiteral("NOME"), QStringLiteral("Ragione sociale"), 0, 0}, {0, QStringLiteral("ID"), {}, 0, 0}},
     {},
     "NOME;ID\r\n\"Caffè; latte\";1\r\n\"D'Angelo \"\"il grande\"\"\";2\r\n;3\r\n"},
};

class EsportaTesto : public OutputDb, public ::testing::WithParamInterface<CasoTesto>
{ };

TEST_P(EsportaTesto, theFileHasTheExpectedBytes)
{
    const CasoTesto &c = GetParam();
    auto r = risposta(QString::fromUtf8(c.colonne));
    r.campi = c.campi;
    platform::RecordingFeedback fb;
    output::Esportatore esp(r, fb);
    const QString file = m_out.file(QStringLiteral("export.csv"));
    ASSERT_TRUE(esp.EsportaTesto(file, c.opzioni)) << esp.errore().toStdString();
    EXPECT_EQ(leggiFile(file), cp(c.atteso));
    // A good run asks nothing, counts exactly the three answer rows and leaves only export.csv in
    // the folder, so no work file outlives the write.
    EXPECT_TRUE(fb.asked.isEmpty());
    EXPECT_EQ(esp.righeScritte(), 3);
    EXPECT_EQ(QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("export.csv")});
}

INSTANTIATE_TEST_SUITE_P(Casi, EsportaTesto, ::testing::ValuesIn(kCasiTesto),
                         [](const auto &info) { return std::string(info.param.nome); });

// ---- a delimited file read back by a CSV reader -------------------------------

// RFC 4180 as spreadsheet programs read it: quoted fields may hold the
// separator, doubled quotes and line breaks.
std::vector<QStringList> leggiCsv(const QString &testo, QChar sep)
{
    std::vector<QStringList> righe;
    QStringList riga;
    QString campo;
    // True from an opening quote to its closing one; in that stretch a separator or a line break
    // belongs to the field.
    bool virgolette = false;
    for (qsizetype i = 0; i < testo.size(); ++i) {
        const QChar c = testo[i];
        if (virgolette) {
            // Inside quotes, two quotes in a row stand for one quote character, and i skips the
            // second of them.
            if (c == u'"' && i + 1 < testo.size() && testo[i + 1] == u'"') {
                campo += u'"';
                ++i;
            } else if (c == u'"') {
                virgolette = false;
            } else {
                campo += c;
            }
        } else if (c == u'"') {
            // A quote outside a quoted stretch opens one and is not itself kept in the field.
            virgolette = true;
        } else if (c == sep) {
            riga << campo;
            campo.clear();
        } else if (c == u'\r' && i + 1 < testo.size() && testo[i + 1] == u'\n') {
            riga << campo;
            campo.clear();
            righe.push_back(riga);
            riga.clear();
            ++i;
        } else {
            campo += c;
        }
    }
    // A last row not ended by CRLF is never added, so the reader relies on every exported row, the
    // last included, ending with CRLF.
    return righe;
}

class EsportaTestoLettoComeCsv : public OutputDb, public ::testing::WithParamInterface<char>
{ };

class EsportaTestoFile : public OutputDb
{ };

TEST_P(EsportaTestoLettoComeCsv, everyValueComesBackAsItWas)
{
    // With ',' as separator the amount 1234,50 holds it and must come back quoted; with ';' it is
    // NOME and NOTE that need quotes. Reading all four values back whole covers each case.
    const QChar sep = QLatin1Char(GetParam());
    OpzioniTesto o;
    o.separatore = sep;
    o.memoEstesi = true;
    auto r = risposta(QStringLiteral("ID, NOME, IMPORTO, NOTE"));
    platform::RecordingFeedback fb;
    output::Esportatore esp(r, fb);
    const QString file = m_out.file(QStringLiteral("export.csv"));
    ASSERT_TRUE(esp.EsportaTesto(file, o)) << esp.errore().toStdString();
    // The file is decoded from CP1252 before parsing so the accented name compares as text.
    const std::vector<QStringList> letto = leggiCsv(core::fromCp1252(leggiFile(file)), sep);
    const std::vector<QStringList> attesi = {
        {"ID", "NOME", "IMPORTO", "NOTE"},
        {"1", QString::fromUtf8("Caffè; latte"), "1234,50", "riga uno\r\nriga \"due\""},
        {"2", "D'Angelo \"il grande\"", "-0,05", ""},
        {"3", "", "", "solo;punto e virgola"},
    };
    EXPECT_EQ(letto, attesi);
}

INSTANTIATE_TEST_SUITE_P(Separatori, EsportaTestoLettoComeCsv, ::testing::Values(';', ',', '\t', '|'),
                         [](const auto &info) { return "car" + std::to_string(int(info.param)); });

// Values at the edges read back whole: digits beyond a double, a TAB, a
// line break kept inside its quoted field (RFC 4180), codes and years
// without a thousands point.
TEST_P(EsportaTestoLettoComeCsv, valuesAtTheEdgesComeBackWhole)
{
    const QChar sep = QLatin1Char(GetParam());
    OpzioniTesto o;
    o.separatore = sep;
    auto r = estremi();
    // A grouping code of zero on every field makes each value plain: IMPORTO keeps all of
    // 9999999999999,99999, GRANDE reads 1,5E300 and the codes carry no thousands point.
    for (CampoEsportato &c : r.campi)
        c.codice = 0;
    platform::RecordingFeedback fb;
    output::Esportatore esp(r, fb);
    const QString file = m_out.file(QStringLiteral("estremi.csv"));
    ASSERT_TRUE(esp.EsportaTesto(file, o)) << esp.errore().toStdString();
    const std::vector<QStringList> attesi = {
        {"ID", "IMPORTO", "SALDO", "GRANDE", "TESTO", "CODICE", "ANNO"},
        {"1", "9999999999999,99999", "9999999999999,99", "1,5E300", "uno\tdue", "3600", "2024"},
        {"2", "123456789012,12345", "3742378744,99", "1,5", "tre\r\nquattro", "19418", "2025"},
    };
    EXPECT_EQ(leggiCsv(core::fromCp1252(leggiFile(file)), sep), attesi);
}

// With the grouping codes: amounts grouped and exact, a double too large
// for any column in its exponent form, codes as they are.
TEST_F(EsportaTestoFile, valuesAtTheEdgesGrouped)
{
    auto r = estremi();
    platform::RecordingFeedback fb;
    output::Esportatore esp(r, fb);
    const QString file = m_out.file(QStringLiteral("estremi.csv"));
    // With estremi's own codes SALDO is grouped as 9.999.999.999.999,99 while IMPORTO stays whole.
    // GRANDE is padded to eight characters, " 1,5E300" and "    1,50". Only the field with a line
    // break is quoted, and the TAB is not.
    ASSERT_TRUE(esp.EsportaTesto(file, {})) << esp.errore().toStdString();
    EXPECT_EQ(leggiFile(file),
              QByteArray("ID;IMPORTO;SALDO;GRANDE;TESTO;CODICE;ANNO\r\n"
                         "1;9999999999999,99999;9.999.999.999.999,99; 1,5E300;uno\tdue;3600;2024\r\n"
                         "2;123456789012,12345;3.742.378.744,99;    1,50;\"tre\r\nquattro\";19418;2025\r\n"));
}

// ---- a target another program has open is not replaced -------------------------

class BersaglioAperto : public OutputDb, public ::testing::WithParamInterface<const char *>
{ };

TEST_P(BersaglioAperto, refusedAndUntouched)
{
    const QString nome = QString::fromLatin1(GetParam());
    const QString file = m_out.file(nome);
    QFile vecchio(file);
    ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
    vecchio.write("aperto altrove");
    vecchio.close();
    // LibreOffice marks a document it has open with a lock file beside it.
    QFile lock(m_out.file(QStringLiteral(".~lock.") + nome + QLatin1Char('#')));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    auto r = risposta(QStringLiteral("ID, NOME"));
    platform::RecordingFeedback fb;
    output::Esportatore esp(r, fb);
    // The extension picks the writer, so the same lock check is seen from the XLSX export and the
    // text export.
    const bool ok = nome.endsWith(QLatin1String(".xlsx")) ? esp.EsportaXlsx(file) : esp.EsportaTesto(file, {});
    EXPECT_FALSE(ok);
    // The refusal is kept in errore() with the full path, and the content written above must still
    // be in the file.
    EXPECT_EQ(esp.errore(), QStringLiteral("File %1 aperto in un'altra sessione").arg(file));
    EXPECT_EQ(leggiFile(file), QByteArray("aperto altrove"));
}

INSTANTIATE_TEST_SUITE_P(Formati, BersaglioAperto, ::testing::Values("export.csv", "export.xlsx"),
                         [](const auto &info) { return info.index == 0 ? std::string("testo") : std::string("xlsx"); });

// ---- failures leave the target as it was ------------------------------------

struct CasoGuasto
{
    const char *nome;
    const char *sql;       // the answer's statement
    const char *target;    // relative to the output folder
    const char *messaggio; // beginning of the error told
};

// In erroreDuranteLaLettura, 10 / (3 - ID) gives 5 and 10 for IDs 1 and 2 and then divides by zero
// at ID 3, so the failure comes after rows were already read.
const CasoGuasto kGuasti[] = {
    {"cartellaInesistente", "SELECT * FROM PROVA", "manca/export.csv", "Impossibile scrivere il file"},
    {"targetCartella", "SELECT * FROM PROVA", "cartella", "Impossibile scrivere il file"},
    {"istruzioneRifiutata", "SELECT NONESISTE FROM PROVA", "export.csv", "Operazione fallita:\r"},
    // Fails on a row well after the first: what was written is dropped.
    {"erroreDuranteLaLettura", "SELECT ID, 10 / (3 - ID) AS X FROM PROVA ORDER BY ID", "export.csv",
     "Operazione fallita:\r"},
};

class GuastiTesto : public OutputDb, public ::testing::WithParamInterface<CasoGuasto>
{ };

TEST_P(GuastiTesto, clearMessageAndFileUntouched)
{
    const CasoGuasto &c = GetParam();
    // The folder named cartella makes the targetCartella case aim the export at a directory
    // instead of a file.
    QDir(m_out.path()).mkdir(QStringLiteral("cartella"));
    const QString target = m_out.file(QString::fromUtf8(c.target));
    // Only the cases aimed at export.csv get an older file, whose content must survive the
    // failure.
    const bool preesistente = QString::fromUtf8(c.target) == QLatin1String("export.csv");
    if (preesistente) {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("contenuto precedente");
    }
    output::RispostaDaEsportare r;
    r.sql = QStringList{QString::fromUtf8(c.sql)};
    r.transazione = &tra();
    platform::RecordingFeedback fb;
    output::Esportatore esp(r, fb);
    EXPECT_FALSE(esp.EsportaTesto(target, {}));
    ASSERT_EQ(fb.asked.size(), 1);
    EXPECT_EQ(fb.asked.at(0).kind, platform::Error);
    EXPECT_TRUE(fb.asked.at(0).text.startsWith(QString::fromUtf8(c.messaggio))) << fb.asked.at(0).text.toStdString();
    // The text must run more than two characters past its fixed beginning, so a bare prefix, or a
    // prefix followed only by a line break, does not pass.
    EXPECT_GT(fb.asked.at(0).text.size(), qsizetype(strlen(c.messaggio)) + 2) << "manca il motivo";
    if (preesistente) {
        EXPECT_EQ(leggiFile(target), QByteArray("contenuto precedente"));
    }
    // export.csv is dropped from the listing because it may be the older file; anything else left
    // over is a work file that survived.
    QStringList rimasti = QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden);
    rimasti.removeAll(QStringLiteral("export.csv"));
    EXPECT_TRUE(rimasti.isEmpty()) << rimasti.join(u',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Casi, GuastiTesto, ::testing::ValuesIn(kGuasti),
                         [](const auto &info) { return std::string(info.param.nome); });

// ---- the CSV writer ----------------------------------------------------------

struct CasoCsv
{
    const char *nome;
    std::vector<const char *> campi; // set at these positions in order: "i=testo"
    const char *riga;
};

// The cases show the writer's rules. A ';' inside a value becomes ','. Each line break, with CRLF
// counted once, becomes one blank. Setting a position past the end pads the row with empty fields.
// Quotes are written as given, and a second SetField at one position replaces the first.
const CasoCsv kCasiCsv[] = {
    {"semplice", {"0=a", "1=b"}, "a;b\r\n"},
    {"separatoreNelTesto", {"0=a;b", "1=c"}, "a,b;c\r\n"},
    {"ritorniCapo", {"0=x\r\ny\nz\rw"}, "x y z w\r\n"},
    {"allungaConVuoti", {"3=d"}, ";;;d\r\n"},
    {"virgoletteNonAggiunte", {"0=\"q\"", "1=1,5"}, "\"q\";1,5\r\n"},
    {"sovrascrive", {"1=b", "1=c"}, ";c\r\n"},
};

class CsvWriter : public ::testing::TestWithParam<CasoCsv>
{ };

TEST_P(CsvWriter, rowWritten)
{
    TempDir dir;
    output::TFileCSVWrite w(dir.file(QStringLiteral("f.csv")));
    ASSERT_TRUE(w.Open(true));
    w.ClearRow();
    for (const char *c : GetParam().campi) {
        const QByteArray s(c);
        const int eq = int(s.indexOf('='));
        // The text is split at the first '=': the left part is the position and the rest is the
        // value, so "0=a;b" puts "a;b" at position 0.
        w.SetField(s.left(eq).toInt(), s.mid(eq + 1));
    }
    ASSERT_TRUE(w.WriteRow());
    EXPECT_EQ(w.RowCount(), 1);
    ASSERT_TRUE(w.Close());
    EXPECT_EQ(leggiFile(dir.file(QStringLiteral("f.csv"))), QByteArray(GetParam().riga));
}

INSTANTIATE_TEST_SUITE_P(Casi, CsvWriter, ::testing::ValuesIn(kCasiCsv),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST(CsvWriterFile, appendsWithoutLosingWhatTheFileHeld)
{
    TempDir dir;
    const QString f = dir.file(QStringLiteral("f.csv"));
    {
        output::TFileCSVWrite w(f);
        ASSERT_TRUE(w.Open(true));
        w.SetField(0, "uno");
        w.WriteRow();
        ASSERT_TRUE(w.Close());
    }
    output::TFileCSVWrite w(f);
    ASSERT_TRUE(w.Open(false));
    // Opening for append counts only the rows this writer has written, not the one already in the
    // file.
    EXPECT_EQ(w.RowCount(), 0);
    w.SetField(0, "due");
    w.WriteRow();
    // Until closed, the file keeps its earlier content.
    EXPECT_EQ(leggiFile(f), QByteArray("uno\r\n"));
    ASSERT_TRUE(w.Close());
    EXPECT_EQ(leggiFile(f), QByteArray("uno\r\ndue\r\n"));
}

TEST(CsvWriterFile, notClosedLeavesNothing)
{
    TempDir dir;
    const QString f = dir.file(QStringLiteral("f.csv"));
    {
        output::TFileCSVWrite w(f);
        ASSERT_TRUE(w.Open(true));
        w.SetField(0, "uno");
        w.WriteRow();
    }
    // A writer destroyed without Close leaves neither the target nor any work file in the folder.
    EXPECT_FALSE(QFile::exists(f));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// ---- value rules -----------------------------------------------------------

TEST(TestoCampo, columnLettersAndRange)
{
    // Letters count in base 26 with no zero digit: 26 is Z, 27 is AA, 52 is AZ, 53 is BA, 702 is
    // ZZ and 703 is AAA.
    const std::pair<int, const char *> casi[] = {{1, "A"},   {26, "Z"},  {27, "AA"},  {28, "AB"},
                                                 {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}};
    for (const auto &[n, atteso] : casi)
        EXPECT_EQ(output::lettereColonna(n), QString::fromLatin1(atteso)) << n;
    // 28 columns reach AB, and the range runs from A2 down to row 12.
    EXPECT_EQ(output::rigaIntervallo(28, 12), QStringLiteral("A2:AB12"));
}

TEST(TestoCampo, rtfInChiaro)
{
    const std::pair<const char *, const char *> casi[] = {
        {"testo normale", "testo normale"},
        {"l\xC2\xB4"
         "acqua",
         "l'acqua"},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Prima riga\\par Seconda \\'e8\\par}", "Prima riga\r\nSeconda è"},
        {"{\\rtf1{\\colortbl;\\red0\\green0\\blue0;}Graffe \\{ e \\} e barra \\\\\\par}", "Graffe { e } e barra \\"},
        {"{\\rtf1\\uc1 euro \\u8364?\\par}", "euro €"},
        // Two stand-ins after the character with uc 2, none with uc 0.
        {"{\\rtf1\\uc2 \\u8364\\'80\\'80 euro}", "€ euro"},
        {"{\\rtf1\\uc0 \\u224 a}", "àa"},
        {"{\\rtf1 a\\tab b\\line c\\~d}", "a\tb\r\nc\u00A0d"},
        // Destinations that hold no text: marked optional, or pictures.
        {"{\\rtf1{\\*\\generator Riched20 10.0;}{\\pict\\pngblip 89504e47}dopo}", "dopo"},
    };
    for (const auto &[in, atteso] : casi)
        EXPECT_EQ(output::rtfInChiaro(QString::fromUtf8(in)), QString::fromUtf8(atteso)) << in;
}

} // namespace
} // namespace vardof::test
