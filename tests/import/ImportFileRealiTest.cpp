// Data files as other programs really write them: CR-only and mixed line
// ends, the code page or UTF-8 decided for the whole file, characters the
// archive cannot store, and a last line cut short. Each case runs line by
// line and in blocks (read on a second thread), which must agree; the rows
// are read back from the database.

#include "ImportTestSupport.h"

#include "core/Cp1252.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vardof::importcsv {
namespace {

// Yields the file's bytes, or "<manca>" when it cannot be opened, so a case that expects an empty
// rejects file ("") still fails if the run never created it.
QByteArray leggi(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<manca>");
}

// `quante` lines "Cnnn;descrizione nnn;PZ;n,50", the line ends taken in turn from `fini`.
QByteArray righeNumerate(int quante, const QList<QByteArray> &fini)
{
    QByteArray b;
    for (int i = 1; i <= quante; ++i)
        b += "C" + QByteArray::number(1000 + i) + ";descrizione " + QByteArray::number(i) + ";PZ;"
             + QByteArray::number(i) + ",50" + fini[(i - 1) % fini.size()];
    return b;
}

// One scenario: the raw bytes to import and everything the run must leave behind, from the summary
// lines and counters to the rejects file and the rows read back.
struct FileCase
{
    // Printed by PrintTo in failure output; the test names themselves use only the index.
    const char *nome;
    QByteArray dati;
    const char *select;   // read back after the run
    QStringList attese;   // its rows
    QStringList messaggi; // the summary lines that start with "Riga "
    // Records the run must find, checked both against the "Individuati %1 record nel file" summary
    // line and against contatori().totali.
    qint64 totali;
    // Each refused row is also expected in scarti ending in CR LF, even a last line that had no
    // line end in the data.
    qint64 falliti;
    QByteArray scarti; // the rejects file
};

// gtest finds this overload by argument-dependent lookup and prints a case by its name instead of
// dumping its bytes.
void PrintTo(const FileCase &c, std::ostream *os)
{
    *os << c.nome;
}

// Each FileCase runs with righePerBlocco 1 and with 0; the expectations do not depend on it, so
// both reading modes must give identical results.
class FileReali : public test::ImportFixture, public ::testing::WithParamInterface<std::tuple<FileCase, int>>
{ };

TEST_P(FileReali, areReadAsTheyWereWritten)
{
    const auto &[c, righePerBlocco] = GetParam();
    // A row that a cut line must leave alone.
    exec(QStringLiteral("INSERT INTO ARTICOLI (CODICE, DESCRIZIONE, PREZZO, DATAULTIMOCARICO) "
                        "VALUES ('T10', 'dieci', 7.25, '03/15/2024')"));
    // The script sets only the target table; every case shares it and differs only in the bytes
    // written next.
    test::scriviFile(percorsoScript(file("dati.csv")), {"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI"});
    // Raw bytes, so CR-only ends, a missing final end, a byte-order mark and code-page bytes reach
    // the reader exactly as the case wrote them.
    test::scriviByte(file("dati.csv"), c.dati);
    CaricamentoScript script;
    ScriptLoader(tra()).carica(percorsoScript(file("dati.csv")), script);
    ASSERT_TRUE(script.valido);
    OpzioniImport o;
    o.righePerBlocco = righePerBlocco;
    // Set in every case, so a rejects file is always expected, empty when nothing is refused.
    o.fileScarti = file("scarti.csv");
    ImportRun run(tra(), script.parametri, script.colonne, script.chiavi);
    // The run must complete even when rows are refused: refusals show in the counters, the "Riga "
    // lines and the rejects, not in the outcome.
    EXPECT_EQ(run.esegui(file("dati.csv"), false, sink, o, &sink), EsitoImport::Completato);

    QStringList messaggi;
    // Only lines starting with "Riga " are kept, in order, so times and counter lines elsewhere in
    // the summary stay out of the comparison.
    for (const QString &l : std::as_const(sink.righe))
        if (l.startsWith(QStringLiteral("Riga ")))
            messaggi << l;
    EXPECT_EQ(messaggi, c.messaggi);
    EXPECT_TRUE(sink.righe.contains(QStringLiteral("Individuati %1 record nel file").arg(c.totali)));
    EXPECT_EQ(run.contatori().totali, c.totali);
    EXPECT_EQ(run.contatori().falliti, c.falliti);
    // Every case, including those whose last line is cut, must end with the progress at 100.
    EXPECT_EQ(sink.percentuali.last(), 100);
    EXPECT_EQ(leggi(o.fileScarti), c.scarti);
    tra().commit();
    // Read-back rows join fields with "|", write decimals with a comma and NULL as "<null>", as
    // the expected lists show.
    EXPECT_EQ(righe(QString::fromUtf8(c.select)), c.attese);
}

// Leaves out the pre-inserted T10 row, so one row of count, lowest and highest code and price sum
// checks a whole file; as text C9 sorts after C1200, so in the four-line case it is the maximum
// and the sum is 1,50 + 2,50 + 3,50 + 1,00 = 8,50.
const char *const kRiepilogo =
    "SELECT COUNT(*), MIN(CODICE), MAX(CODICE), SUM(PREZZO) FROM ARTICOLI WHERE CODICE <> 'T10'";

// Tail of the message for the character, shared by the two expected lines that refuse it, once in
// DESCRIZIONE and once in CODICE.
const QString kHan = QString::fromUtf8("«漢» (U+6F22), che la codifica dell'archivio (CP1252) non può memorizzare");

// Every case is crossed with both block settings. In the decimals case 1,995, 1234,567 and 0,004
// are refused, giving 5 found and 3 failed, while 2,500 is stored as 2,50 like 2,50; in the
// cut-line cases T10 keeps 7,25 and its date because the refused last line never updates it,
// whereas a complete last line without its end replaces T10 and leaves its date NULL.
INSTANTIATE_TEST_SUITE_P(
    Casi, FileReali,
    ::testing::Combine(
        ::testing::Values(
            FileCase{"CR only", righeNumerate(200, {"\r"}), kRiepilogo, {"200|C1001|C1200|20200,00"}, {}, 200, 0, ""},
            FileCase{"CR only, last line without its end",
                     righeNumerate(3, {"\r"}) + "C9;ultima;PZ;1,00",
                     kRiepilogo,
                     {"4|C1001|C9|8,50"},
                     {},
                     4,
                     0,
                     ""},
            FileCase{"mixed line ends",
                     righeNumerate(200, {"\r\n", "\n", "\n", "\r\n"}),
                     kRiepilogo,
                     {"200|C1001|C1200|20200,00"},
                     {},
                     200,
                     0,
                     ""},
            // The line end is the file's: in a CR LF file a lone CR is part of
            // its value, and the record stays one.
            FileCase{
                "a lone CR in a value of a CR LF file",
                "E5;A\rB;PZ;1,00;22;0;01/01/2026\r\nE6;C;PZ;2,00;22;0;01/01/2026\r\n",
                "SELECT CODICE, DESCRIZIONE, PREZZO, DATAULTIMOCARICO FROM ARTICOLI WHERE CODICE <> 'T10' ORDER BY 1",
                {"E5|A\rB|1,00|01/01/2026", "E6|C|2,00|01/01/2026"},
                {},
                2,
                0,
                ""},
            FileCase{"CP1252 whose C3 A8 stands for two characters",
                     "A1;\xC3\xA8\r\nA2;citt\xE0\r\n", // the first line alone would be valid UTF-8
                     "SELECT CODICE, DESCRIZIONE FROM ARTICOLI WHERE CODICE <> 'T10' ORDER BY 1",
                     {QString::fromUtf8("A1|Ã¨"), QString::fromUtf8("A2|città")},
                     {},
                     2,
                     0,
                     ""},
            FileCase{"UTF-8 with a byte-order mark",
                     "\xEF\xBB\xBF"
                     "A1;caff\xC3\xA8\r\nA2;\xE2\x82\xAC 5\r\n",
                     "SELECT CODICE, DESCRIZIONE FROM ARTICOLI WHERE CODICE <> 'T10' ORDER BY 1",
                     {QString::fromUtf8("A1|caffè"), QString::fromUtf8("A2|€ 5")},
                     {},
                     2,
                     0,
                     ""},
            FileCase{
                "UTF-8 with characters CP1252 cannot hold",
                "A1;caff\xC3\xA8\r\nA2;\xE6\xBC\xA2\xE5\xAD\x97\r\n\xE6\xBC\xA2;chiave\r\nA4;K\xC4\x81wanatanga\r\nA5;"
                "ok\r\n",
                "SELECT CODICE, DESCRIZIONE FROM ARTICOLI WHERE CODICE <> 'T10' ORDER BY 1",
                {QString::fromUtf8("A1|caffè"), "A5|ok"},
                {QString::fromUtf8("Riga 2, campo \"DESCRIZIONE\": il valore \"漢字\" contiene il carattere ") + kHan
                     + "; la riga non è stata acquisita",
                 QString::fromUtf8("Riga 3, campo \"CODICE\": il valore \"漢\" contiene il carattere ") + kHan
                     + "; la riga non è stata acquisita",
                 QString::fromUtf8("Riga 4, campo \"DESCRIZIONE\": il valore \"Kāwanatanga\" contiene il carattere «ā» "
                                   "(U+0101), che la codifica dell'archivio (CP1252) non può memorizzare; la riga non "
                                   "è stata acquisita")},
                5,
                3,
                "A2;\xE6\xBC\xA2\xE5\xAD\x97\r\n\xE6\xBC\xA2;chiave\r\nA4;K\xC4\x81wanatanga\r\n"},
            FileCase{
                "last line cut short",
                "A1;uno;PZ;1,00;22;0;01/02/2024\r\nT10;dieci",
                "SELECT CODICE, DESCRIZIONE, PREZZO, DATAULTIMOCARICO FROM ARTICOLI ORDER BY 1",
                {"A1|uno|1,00|01/02/2024", "T10|dieci|7,25|15/03/2024"},
                {QString::fromUtf8("Riga 2: riga incompleta (è l'ultima del file, non ha il fine riga e ha meno campi "
                                   "della riga precedente) e non è stata acquisita")},
                2,
                1,
                "T10;dieci\r\n"},
            FileCase{"complete last line without its end",
                     "A1;uno;PZ;1,00\r\nT10;nuova;PZ;2,00",
                     "SELECT CODICE, DESCRIZIONE, PREZZO, DATAULTIMOCARICO FROM ARTICOLI ORDER BY 1",
                     {"A1|uno|1,00|<null>", "T10|nuova|2,00|<null>"},
                     {},
                     2,
                     0,
                     ""},
            // A transfer cut inside the last field: as many fields, but the
            // date or the amount is not what the file writes elsewhere.
            FileCase{
                "last line cut inside its date",
                "A1;uno;PZ;1,00;22;0;01/02/2024\r\nT10;dieci;PZ;2,00;22;0;01/01/20",
                "SELECT CODICE, DESCRIZIONE, PREZZO, DATAULTIMOCARICO FROM ARTICOLI ORDER BY 1",
                {"A1|uno|1,00|01/02/2024", "T10|dieci|7,25|15/03/2024"},
                {QString::fromUtf8("Riga 2: riga incompleta (è l'ultima del file, non ha il fine riga e il suo ultimo "
                                   "campo, \"DATAULTIMOCARICO\" = \"01/01/20\", non è scritto come nelle altre righe) "
                                   "e non è stata acquisita")},
                2,
                1,
                "T10;dieci;PZ;2,00;22;0;01/01/20\r\n"},
            FileCase{
                "last line cut where its date no longer reads",
                "A1;uno;PZ;1,00;22;0;01/02/2024\r\nT10;dieci;PZ;2,00;22;0;01/0",
                "SELECT CODICE, DESCRIZIONE, PREZZO, DATAULTIMOCARICO FROM ARTICOLI ORDER BY 1",
                {"A1|uno|1,00|01/02/2024", "T10|dieci|7,25|15/03/2024"},
                {QString::fromUtf8("Riga 2: riga incompleta (è l'ultima del file, non ha il fine riga e il suo ultimo "
                                   "campo, \"DATAULTIMOCARICO\" = \"01/0\", non è scritto come nelle altre righe) "
                                   "e non è stata acquisita")},
                2,
                1,
                "T10;dieci;PZ;2,00;22;0;01/0\r\n"},
            FileCase{
                "last line cut inside its amount",
                "A1;uno;PZ;1,50\r\nA2;due;PZ;12,75\r\nT10;dieci;PZ;9,2",
                "SELECT CODICE, PREZZO FROM ARTICOLI ORDER BY 1",
                {"A1|1,50", "A2|12,75", "T10|7,25"},
                {QString::fromUtf8("Riga 3: riga incompleta (è l'ultima del file, non ha il fine riga e il suo ultimo "
                                   "campo, \"PREZZO\" = \"9,2\", non è scritto come nelle altre righe) e non è stata "
                                   "acquisita")},
                3,
                1,
                "T10;dieci;PZ;9,2\r\n"},
            FileCase{"last line with a date written like the others",
                     "A1;uno;PZ;1,00;22;0;01/02/2024\r\nT10;dieci;PZ;2,00;22;0;1/3/2024",
                     "SELECT CODICE, DATAULTIMOCARICO FROM ARTICOLI ORDER BY 1",
                     {"A1|01/02/2024", "T10|01/03/2024"},
                     {},
                     2,
                     0,
                     ""},
            // More decimals than the column keeps: refused, as every tool
            // refuses them, never rounded; zeros past them change nothing.
            FileCase{
                "more decimals than the column keeps",
                "A1;uno;PZ;1,995\r\nA2;due;PZ;1234,567\r\nA3;tre;PZ;0,004\r\nA4;quattro;PZ;2,50\r\nA5;cinque;PZ;2,"
                "500\r\n",
                "SELECT CODICE, PREZZO FROM ARTICOLI WHERE CODICE <> 'T10' ORDER BY 1",
                {"A4|2,50", "A5|2,50"},
                {QString::fromUtf8("Riga 1, campo \"PREZZO\": il valore \"1,995\" ha più di 2 decimali; la riga non è "
                                   "stata acquisita"),
                 QString::fromUtf8("Riga 2, campo \"PREZZO\": il valore \"1234,567\" ha più di 2 decimali; la riga non "
                                   "è stata acquisita"),
                 QString::fromUtf8("Riga 3, campo \"PREZZO\": il valore \"0,004\" ha più di 2 decimali; la riga non è "
                                   "stata acquisita")},
                5,
                3,
                "A1;uno;PZ;1,995\r\nA2;due;PZ;1234,567\r\nA3;tre;PZ;0,004\r\n"}),
        ::testing::Values(1, 0)),
    [](const ::testing::TestParamInfo<std::tuple<FileCase, int>> &info) {
        // gtest test names may hold only letters, digits and underscores, so the spaced case names
        // go to PrintTo and the test name is built from the combination's index.
        return "case" + std::to_string(info.index);
    });

} // namespace
} // namespace vardof::importcsv
