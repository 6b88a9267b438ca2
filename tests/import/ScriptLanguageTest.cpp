// The text side of the script language: where the script is, how each
// directive line is read, and the summary shown in MemoScript.

#include "ImportTestSupport.h"

#include "import/ImportScript.h"

#include <gtest/gtest.h>

namespace vardof::importcsv {
namespace {

using test::scriviByte;
using test::scriviFile;

// One path pair for percorsoScript: the data file path it is given and the script path it must
// return.
struct PercorsoCase
{
    const char *dati;
    const char *script;
};

class PercorsoScript : public ::testing::TestWithParam<PercorsoCase>
{ };

TEST_P(PercorsoScript, replacesTheExtension)
{
    EXPECT_EQ(percorsoScript(QString::fromUtf8(GetParam().dati)), QString::fromUtf8(GetParam().script));
}

// The cases fix where the extension ends: only the last dot of the file name counts, so
// listino.2024.csv becomes listino.2024.txt. A dot in a folder name such as dati.old is not an
// extension, so .txt is appended to listino. A path already ending in .txt comes back unchanged.
// Backslash and slash separators both work.
INSTANTIATE_TEST_SUITE_P(Cases, PercorsoScript,
                         ::testing::Values(PercorsoCase{"C:\\dati\\listino.csv", "C:\\dati\\listino.txt"},
                                           PercorsoCase{"/home/u/listino.csv", "/home/u/listino.txt"},
                                           PercorsoCase{"C:\\dati\\listino.2024.csv", "C:\\dati\\listino.2024.txt"},
                                           PercorsoCase{"C:\\dati.old\\listino", "C:\\dati.old\\listino.txt"},
                                           PercorsoCase{"/dati.old/listino", "/dati.old/listino.txt"},
                                           PercorsoCase{"C:\\dati\\listino.txt", "C:\\dati\\listino.txt"}));

// Script text (after "[SCRIPT]") -> the MemoScript summary.
struct ScriptCase
{
    // Case label, used only by PrintTo when a failure is reported.
    const char *nome;
    // Lines as they follow the [SCRIPT] line, handed together to analizzaScript.
    QStringList script;
    // Every line riepilogoScript must return, in order.
    QStringList riepilogo;
};

// Prints just the label, so gtest reports a failing case by name rather than by the bytes of its
// lists.
void PrintTo(const ScriptCase &c, std::ostream *os)
{
    *os << c.nome;
}

class LetturaScript : public ::testing::TestWithParam<ScriptCase>
{ };

TEST_P(LetturaScript, summarisesWhatTheLinesSay)
{
    // Goes through both steps: analizzaScript turns the lines into parameters and riepilogoScript
    // writes the summary from them, so each case checks the reading and the wording together.
    EXPECT_EQ(riepilogoScript(analizzaScript(GetParam().script)), GetParam().riepilogo);
}

// Summary of a script that sets nothing: five lines in this fixed order, with the table MANCANTE,
// deletion and the duplicate check off, and adding and updating on. The reference field and value
// lines appear only once deletion is SI.
const QStringList kDefault{"Tabella di destinazione = MANCANTE", "Elimina dati campo di riferimento = NO",
                           "Controllo duplicati = NO", "Aggiungi record = SI", "Aggiorna record = SI"};

// Builds the default summary with the table line set to t and resto appended; for t = "ARTICOLI"
// and no resto, the first line reads "Tabella di destinazione = ARTICOLI".
QStringList conTabella(const QString &t, QStringList resto = {})
{
    QStringList r = kDefault;
    r[0] = "Tabella di destinazione = " + t;
    return r + resto;
}

// Keywords match only in upper case, so tabelladestinazione=X is ignored. A later table line
// replaces an earlier one, and a trailing semicolon is dropped. SI and NO count only in upper
// case, and once deletion is SI a later NO leaves it on. AGGIUNGI= inside an ASSEGNAVALORE line
// takes the whole line, so no constant is listed. Percentages accept a decimal point or comma and
// print with two decimals and a comma, while abc or 1.000,5 give 0,00. A generated field needs
// both a field name and a semicolon.
INSTANTIATE_TEST_SUITE_P(
    Cases, LetturaScript,
    ::testing::Values(
        ScriptCase{"empty", {}, kDefault},
        ScriptCase{"unknown lines are skipped", {"qualcosa", "", "tabelladestinazione=X"}, kDefault},
        ScriptCase{
            "later table wins", {"TABELLADESTINAZIONE=A", "TABELLADESTINAZIONE=ARTICOLI;"}, conTabella("ARTICOLI")},
        ScriptCase{
            "text before the keyword stays in the value", {"  TABELLADESTINAZIONE=ARTICOLI"}, conTabella("  ARTICOLI")},
        ScriptCase{"deletion on with field and value",
                   {"ELIMINARECORDCAMPORIFERIMENTO=SI", "CAMPORIFERIMENTO=CODICE", "VALORECAMPORIFERIMENTO=AABBCC"},
                   {"Tabella di destinazione = MANCANTE", "Elimina dati campo di riferimento = SI",
                    "Campo di riferimento = CODICE", "Valore di riferimento = AABBCC", "Controllo duplicati = NO",
                    "Aggiungi record = SI", "Aggiorna record = SI"}},
        ScriptCase{"NO after SI leaves deletion on",
                   {"ELIMINARECORDCAMPORIFERIMENTO=SI", "ELIMINARECORDCAMPORIFERIMENTO=NO"},
                   {"Tabella di destinazione = MANCANTE", "Elimina dati campo di riferimento = SI",
                    "Campo di riferimento = ", "Valore di riferimento = ", "Controllo duplicati = NO",
                    "Aggiungi record = SI", "Aggiorna record = SI"}},
        ScriptCase{
            "lower-case values change nothing", {"CONTROLLODUPLICATI=si", "AGGIUNGI=no", "AGGIORNA=No"}, kDefault},
        ScriptCase{"switches",
                   {"CONTROLLODUPLICATI=SI", "AGGIUNGI=NO", "AGGIORNA=NO;"},
                   {"Tabella di destinazione = MANCANTE", "Elimina dati campo di riferimento = NO",
                    "Controllo duplicati = SI", "Aggiungi record = NO", "Aggiorna record = NO"}},
        ScriptCase{"AGGIUNGI= inside a constant line wins", {"ASSEGNAVALORE=NOTE;AGGIUNGI=SI"}, kDefault},
        ScriptCase{"ESCLUSIONIAGGIORNA= is not AGGIORNA=",
                   {"ESCLUSIONIAGGIORNA=DESCRIZIONE1;DESCRIZIONE2"},
                   kDefault
                       + QStringList{"", "- CAMPI ESCLUSI DALL'AGGIORNAMENTO:", ". DESCRIZIONE1", ". DESCRIZIONE2"}},
        ScriptCase{"name lists: blanks separate, quotes enclose, later replaces",
                   {"AGGIORNAPERS=X", "AGGIORNAPERS=CODICE;\"DUE PAROLE\" TRE"},
                   kDefault
                       + QStringList{"", "- CAMPI PERS. PER IL CONTROLLO AGGIORNAMENTO:", ". CODICE", ". DUE PAROLE",
                                     ". TRE"}},
        ScriptCase{"percentages with point, comma, garbage and sign",
                   {"AUMENTOPERCENTUALE=PREZZO;10.5", "AUMENTOPERCENTUALE=COSTO;10,5", "AUMENTOPERCENTUALE=A;abc",
                    "AUMENTOPERCENTUALE=B;-5", "AUMENTOPERCENTUALE=C;1.000,5"},
                   kDefault
                       + QStringList{"", "- AUMENTI PERCENTUALI:", "PREZZO = 10,50", "COSTO = 10,50", "A = 0,00",
                                     "B = -5,00", "C = 0,00"}},
        ScriptCase{"constants: quotes removed, no semicolon means no field",
                   {"ASSEGNAVALORE=NOTE;'TEST'", "ASSEGNAVALORE=NOTE;", "ASSEGNAVALORE=INFO3;IMPORT30052020",
                    "ASSEGNAVALORE=X;'"},
                   kDefault
                       + QStringList{"", "- ASSEGNAZIONI COSTANTI:", "NOTE = TEST", " = NOTE", "INFO3 = IMPORT30052020",
                                     "X = "}},
        ScriptCase{"generated field",
                   {"CAMPOAUTOINCREMENTATO=ID;IDCOUNTER"},
                   kDefault + QStringList{"Campo autoincrementato = ID (generatore: IDCOUNTER)"}},
        ScriptCase{"generated field without semicolon is none", {"CAMPOAUTOINCREMENTATO=ID"}, kDefault},
        ScriptCase{"generator without field is none", {"CAMPOAUTOINCREMENTATO=;GEN"}, kDefault},
        ScriptCase{"generated field with a missing generator is kept",
                   {"CAMPOAUTOINCREMENTATO=ID;"},
                   kDefault + QStringList{"Campo autoincrementato = ID (generatore: )"}},
        ScriptCase{"supplier code sets field and value",
                   {"ELIMINARECORDCAMPORIFERIMENTO=SI", "CODICEFORNITORE=F001"},
                   {"Tabella di destinazione = MANCANTE", "Elimina dati campo di riferimento = SI",
                    "Campo di riferimento = CODICEFORNITORE", "Valore di riferimento = F001",
                    "Controllo duplicati = NO", "Aggiungi record = SI", "Aggiorna record = SI"}},
        ScriptCase{"empty reference field",
                   {"ELIMINARECORDCAMPORIFERIMENTO=SI", "CAMPORIFERIMENTO=", "VALORECAMPORIFERIMENTO=X"},
                   {"Tabella di destinazione = MANCANTE", "Elimina dati campo di riferimento = SI",
                    "Campo di riferimento = ", "Valore di riferimento = X", "Controllo duplicati = NO",
                    "Aggiungi record = SI", "Aggiorna record = SI"}},
        ScriptCase{"line-break tag",
                   {"IMPORTMEMOESTESICONTAGCR=||||"},
                   kDefault + QStringList{"Import memo estesi con tag CR = \"||||\""}},
        ScriptCase{"help example 1 whole",
                   {"TABELLADESTINAZIONE=PROVA2", "ELIMINARECORDCAMPORIFERIMENTO=SI", "CAMPORIFERIMENTO=CODICE",
                    "VALORECAMPORIFERIMENTO=AABBCC", "CONTROLLODUPLICATI=NO", "AGGIUNGI=SI", "AGGIORNA=SI",
                    "AUMENTOPERCENTUALE=VALORE1;50,2", "ASSEGNAVALORE=NOTE;TEST", "CAMPOAUTOINCREMENTATO=ID;IDCOUNTER",
                    "AGGIORNAPERS=CODICE;ESTENSIONE", "ESCLUSIONIAGGIORNA=DESCRIZIONE1;DESCRIZIONE2",
                    "IMPORTMEMOESTESICONTAGCR=||||"},
                   {"Tabella di destinazione = PROVA2",
                    "Elimina dati campo di riferimento = SI",
                    "Campo di riferimento = CODICE",
                    "Valore di riferimento = AABBCC",
                    "Controllo duplicati = NO",
                    "Aggiungi record = SI",
                    "Aggiorna record = SI",
                    "Campo autoincrementato = ID (generatore: IDCOUNTER)",
                    "",
                    "- AUMENTI PERCENTUALI:",
                    "VALORE1 = 50,20",
                    "",
                    "- ASSEGNAZIONI COSTANTI:",
                    "NOTE = TEST",
                    "",
                    "- CAMPI PERS. PER IL CONTROLLO AGGIORNAMENTO:",
                    ". CODICE",
                    ". ESTENSIONE",
                    "",
                    "- CAMPI ESCLUSI DALL'AGGIORNAMENTO:",
                    ". DESCRIZIONE1",
                    ". DESCRIZIONE2",
                    "Import memo estesi con tag CR = \"||||\""}}),
    [](const ::testing::TestParamInfo<ScriptCase> &info) { return "case" + std::to_string(info.index); });

// A list of names no table could hold is summarised by its first hundred
// names and how many more, not shown whole before the line that refuses it.
TEST(RiepilogoScript, aLongNameListShowsItsFirstHundredAndCountsTheRest)
{
    // Names C1 to C300000, joined by blanks into one AGGIORNAPERS line.
    QStringList nomi;
    for (int i = 1; i <= 300000; ++i)
        nomi << QStringLiteral("C%1").arg(i);
    const QStringList r = riepilogoScript(analizzaScript({QStringLiteral("AGGIORNAPERS=") + nomi.join(u' ')}));
    // Five default lines, then the blank and section header lines, then 100 names and one count
    // line: 5 + 2 + 101 = 108.
    ASSERT_EQ(r.size(), kDefault.size() + 2 + 101);
    // The first name sits right after the blank and header lines.
    EXPECT_EQ(r[kDefault.size() + 2], ". C1");
    EXPECT_EQ(r[kDefault.size() + 101], ". C100");
    // 300000 - 100 = 299900 names are left out, and the count uses a point as the thousands
    // separator.
    EXPECT_EQ(r.last(), ". ... e altri 299.900");
}

// One input for dividiElencoNomi and the names it must return, both written with {HH} for a
// control character.
struct NomiCase
{
    const char *valore;
    QStringList nomi;
};

// Semicolons and commas end a name every time, so A;;B has an empty middle name, A; an empty last
// one, and ;; three empties. Runs of blanks count as one separator, and leading or trailing blanks
// as none. Double quotes keep blanks inside a name, an unclosed quote runs to the end, and text
// right after a closing quote starts a new name. {01} and {1F} split like blanks, while NUL and
// {7F} stay in the name. Empty input gives no names, and a lone quote gives one empty name.
class ElencoNomi : public ::testing::TestWithParam<NomiCase>
{ };

TEST_P(ElencoNomi, splitsLikeTheScriptAlwaysHas)
{
    // Expected names and input both pass through test::conControlli, which turns each {HH} into
    // that character, so the {00} cases carry a real NUL.
    QStringList attesi;
    for (const QString &n : GetParam().nomi)
        attesi << test::conControlli(n.toUtf8().constData());
    const QString valore = test::conControlli(GetParam().valore);
    // The splitter runs under entroSecondi with a ten-second limit, so a reader that never stops
    // fails the case instead of stalling the suite.
    EXPECT_EQ(test::entroSecondi(10, [&] { return dividiElencoNomi(valore); }), attesi);
}

// A NUL used to stop the name and then the reader, which went on adding
// empty names forever; it is now part of the name, which no field has.
INSTANTIATE_TEST_SUITE_P(Cases, ElencoNomi,
                         ::testing::Values(NomiCase{"", {}}, NomiCase{"A", {"A"}}, NomiCase{"A;B", {"A", "B"}},
                                           NomiCase{"A,B", {"A", "B"}}, NomiCase{" A  B ", {"A", "B"}},
                                           NomiCase{"A;;B", {"A", "", "B"}}, NomiCase{"A;", {"A", ""}},
                                           NomiCase{"\"A B\";C", {"A B", "C"}}, NomiCase{"CODICE{00}", {"CODICE{00}"}},
                                           NomiCase{"{00}", {"{00}"}}, NomiCase{"{00}{00}{00}", {"{00}{00}{00}"}},
                                           NomiCase{"A;{00};B", {"A", "{00}", "B"}}, NomiCase{"A {00}", {"A", "{00}"}},
                                           NomiCase{"{00},", {"{00}", ""}}, NomiCase{"\"A{00}", {"A{00}"}},
                                           NomiCase{"\"A\"{00}B", {"A", "{00}B"}}, NomiCase{"A{01}B", {"A", "B"}},
                                           NomiCase{"{1F}A{7F}", {"A{7F}"}}, NomiCase{";;", {"", "", ""}},
                                           NomiCase{"\"", {""}}));

// A text written with {HH} for control characters, and how testoVisibile must show it.
struct VisibileCase
{
    const char *testo;
    const char *visibile;
};

class TestoVisibile : public ::testing::TestWithParam<VisibileCase>
{ };

TEST_P(TestoVisibile, showsControlCharactersAsCodes)
{
    // C0 controls, DEL and C1 characters (0x80 to 0x9F) become \x followed by two upper-case hex
    // digits; letters such as à and €, and U+00A0, stay as they are.
    EXPECT_EQ(testoVisibile(test::conControlli(GetParam().testo)), QString::fromUtf8(GetParam().visibile));
    // haCaratteriControllo must be true exactly when the raw and visible forms of the case differ,
    // that is when the input held at least one {HH} that got rewritten.
    EXPECT_EQ(haCaratteriControllo(test::conControlli(GetParam().testo)),
              QByteArray(GetParam().testo) != QByteArray(GetParam().visibile));
}

INSTANTIATE_TEST_SUITE_P(Cases, TestoVisibile,
                         ::testing::Values(VisibileCase{"CODICE", "CODICE"}, VisibileCase{"Città €", "Città €"},
                                           VisibileCase{"CODICE{00}", "CODICE\\x00"},
                                           VisibileCase{"A{09}B{0D}{0A}", "A\\x09B\\x0D\\x0A"},
                                           VisibileCase{"{7F}{81}{9F}{A0}", "\\x7F\\x81\\x9F\u00A0"}));

// Fixture with a temporary directory; each test writes listino.txt there and reads it back with
// leggiRigheScript.
class FileScript : public ::testing::Test
{
protected:
    vardof::test::TempDir dir;
    QString path() const { return dir.file("listino.txt"); }
    // Returns the message of the ScriptFileError that leggiRigheScript throws for path(), or an
    // empty string when reading succeeds; other exceptions reach the test unchanged.
    QString erroreDi()
    {
        try {
            leggiRigheScript(path());
        } catch (const ScriptFileError &e) {
            return e.message();
        }
        return QString();
    }
};

TEST_F(FileScript, missingFileIsReported)
{
    // No file is written, so the message names the full path that was looked for.
    EXPECT_EQ(erroreDi(), "File di script \"" + path() + "\" non trovato");
}

TEST_F(FileScript, firstLineMustBeExactlyTheCommand)
{
    const QString nonValido =
        "File di script \"" + path() + "\" non valido:\nLa prima riga deve essere il comando \"[SCRIPT]\"";
    // A trailing space, lower case, a leading space, an empty line and a directive in place of the
    // command are all refused: the first line must match the command exactly.
    for (const char *prima : {"[SCRIPT] ", "[script]", " [SCRIPT]", "", "TABELLADESTINAZIONE=A"}) {
        scriviFile(path(), {QString::fromUtf8(prima), "TABELLADESTINAZIONE=A"});
        EXPECT_EQ(erroreDi(), nonValido) << prima;
    }
    // A file with no bytes has no first line, and it gets the same message.
    scriviByte(path(), QByteArray());
    EXPECT_EQ(erroreDi(), nonValido);
}

TEST_F(FileScript, readsLfAndCrLfLinesInTheCodePage)
{
    // One LF and one CRLF line ending, and byte 0xE0 from a single-byte code page.
    scriviByte(path(), "[SCRIPT]\nTABELLADESTINAZIONE=A\r\nASSEGNAVALORE=NOTE;Citt\xE0\n");
    // The [SCRIPT] line is not returned, the CR is stripped, and 0xE0 arrives as à.
    EXPECT_EQ(leggiRigheScript(path()),
              (QStringList{"TABELLADESTINAZIONE=A", QString::fromUtf8("ASSEGNAVALORE=NOTE;Città")}));
}

} // namespace
} // namespace vardof::importcsv
