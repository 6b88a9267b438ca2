// The import run on files and situations that go wrong: a file that is no
// text, keys that do not convert or hold control characters, a connection
// that goes away, too many failed lines, and the rejects kept for the user.

#include "ImportTestSupport.h"

#include "core/Cp1252.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "db/ValueText.h"
#include "import/ImportValues.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <tuple>

namespace vardof::importcsv {
namespace {

using test::senzaOra;

// Returns "<manca>" for a file that cannot be opened, so expecting QByteArray() also proves the
// file was created.
QByteArray leggi(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<manca>");
}

// Every helper works on the single data file dati.csv and its script; esegui copies the run's
// counters into contatori so a test can read them after the run returns.
class ImportFaults : public test::ImportFixture
{
protected:
    // The summary with its times replaced by "{ora}", as the expected lines show, so whole lines
    // can be compared.
    QStringList log() const { return senzaOra(sink.righe); }
    // Writes script and data, then loads; validity is left to the caller, who asserts c.valido.
    // Each call rewrites dati.csv, so bytes written later replace what was there at load time.
    CaricamentoScript caricaByte(const QStringList &script, const QByteArray &dati)
    {
        test::scriviFile(percorsoScript(file("dati.csv")), script);
        test::scriviByte(file("dati.csv"), dati);
        CaricamentoScript c;
        ScriptLoader(tra()).carica(percorsoScript(file("dati.csv")), c);
        return c;
    }
    // A fresh ImportRun on each call, so successive runs share only the database and the sink;
    // options default to a default-constructed OpzioniImport.
    EsitoImport esegui(const CaricamentoScript &c, const OpzioniImport &o = OpzioniImport())
    {
        ImportRun run(tra(), c.parametri, c.colonne, c.chiavi);
        const EsitoImport e = run.esegui(file("dati.csv"), false, sink, o, &sink);
        contatori = run.contatori();
        return e;
    }
    // The summary lines that start with `inizio`.
    QStringList righeCon(const QString &inizio) const
    {
        QStringList r;
        for (const QString &l : sink.righe)
            if (l.startsWith(inizio))
                r << l;
        return r;
    }
};

// ---- files that are no text ------------------------------------------------

struct NonTestoCase
{
    const char *nome;
    QByteArray dati;
};

void PrintTo(const NonTestoCase &c, std::ostream *os)
{
    *os << c.nome;
}

// Every non-text file must be refused with the same error, before any confirmation is asked and
// before the script's delete-by-reference touches the table.
class FileNonTesto : public ImportFaults, public ::testing::WithParamInterface<NonTestoCase>
{ };

TEST_P(FileNonTesto, isRefusedBeforeAnythingIsAsked)
{
    // A row the script would delete: its survival shows the refusal came before any change.
    exec("INSERT INTO ARTICOLI (CODICE) VALUES ('OLD')");
    const auto c = caricaByte({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "ELIMINARECORDCAMPORIFERIMENTO=SI",
                               "CAMPORIFERIMENTO=CODICE", "VALORECAMPORIFERIMENTO=OLD"},
                              GetParam().dati);
    ASSERT_TRUE(c.valido);
    EXPECT_EQ(esegui(c), EsitoImport::NonAvviato);
    // Only the error: no "conferma" question, unlike a run that starts, and no start reported to
    // the sink.
    EXPECT_EQ(sink.messaggi, QStringList{"errore: Il file \"" + file("dati.csv")
                                         + "\" non è un file di testo: importazione annullata"});
    EXPECT_EQ(sink.avvii, 0);
    EXPECT_TRUE(sink.righe.isEmpty());
    EXPECT_EQ(righe("SELECT CODICE FROM ARTICOLI"), QStringList{"OLD"});
}

// The explicit lengths 33 and 25 are needed because the literals hold NUL bytes, where the const
// char* constructor would stop.
QByteArray png()
{
    return QByteArray("\x89PNG\r\n\x1a\n\0\0\0\r"
                      "IHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0\x1f\xf3\xff"
                      "a",
                      33)
           + QByteArray("\0\0\0\x0c"
                        "IDATx\x9c"
                        "c`\x18\x05\xa3`\x14\x0c\x0c\0\0\x04\x10\0\x01",
                        25);
}

// 40 bytes of 1 + (i*7) % 31, so each lies between 1 and 31: all below the space, none NUL (i = 0
// gives 1, i = 5 gives 1 + 35 % 31 = 5), so the refusal cannot rest on finding a NUL.
QByteArray senzaNulMaBinario()
{
    QByteArray b;
    for (int i = 0; i < 40; ++i)
        b += char(1 + (i * 7) % 31);
    return b;
}

// Here the NUL falls in the first block and refuses the whole file; a NUL further on refuses only
// its own line, as the next test shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileNonTesto,
    ::testing::Values(NonTestoCase{"png picture", png()},
                      NonTestoCase{"NUL in the first block of a text",
                                   QByteArray("A1;uno\r\nA2;d", 12) + QByteArray(1, '\0') + "ue\r\nA3;tre\r\n"},
                      NonTestoCase{"zip archive", QByteArray("PK\x03\x04\x14\0\0\0\x08\0", 10) + "listino.csv"},
                      NonTestoCase{"UTF-16 text", QByteArray("\xff\xfe"
                                                             "A\0"
                                                             "1\0"
                                                             ";\0"
                                                             "x\0"
                                                             "\r\0\n\0",
                                                             14)},
                      NonTestoCase{"control bytes at every turn", senzaNulMaBinario()}),
    [](const ::testing::TestParamInfo<NonTestoCase> &info) { return "case" + std::to_string(info.index); });

// Good lines fill more than 70 KiB so the line with the NUL comes past the first block; it is line
// n+1, and the line after it must still be stored.
TEST_F(ImportFaults, aNulPastTheFirstBlockRefusesOnlyItsLine)
{
    // Loaded with empty data: only the script matters here, and dati.csv is rewritten below before
    // the run.
    const auto c0 = caricaByte({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "AGGIORNA=NO"}, {});
    QByteArray dati;
    int n = 0;
    // Each line is 34 to 37 bytes ("C", one to four digits, then 32 more), so roughly two thousand
    // lines are needed; n ends as the count of good lines.
    while (dati.size() < 70 * 1024)
        dati += QByteArray("C") + QByteArray::number(++n) + ";descrizione di una riga buona\r\n";
    // The NUL is appended as its own byte, because a string literal would end at it.
    dati += QByteArray("X;d", 3) + QByteArray(1, '\0') + "ue\r\n";
    dati += "Z;ultima\r\n";
    test::scriviByte(file("dati.csv"), dati);
    EXPECT_EQ(esegui(c0), EsitoImport::Completato);
    // The line number goes through formatoNumero, the way the summary writes numbers this large.
    EXPECT_EQ(righeCon("Riga "),
              QStringList{QStringLiteral("Riga %1: la riga contiene caratteri non validi e non è stata acquisita")
                              .arg(formatoNumero(n + 1))});
    // The n good lines plus Z: the refused line costs nothing beyond itself.
    EXPECT_EQ(contatori.aggiunti, n + 1);
    EXPECT_EQ(contatori.falliti, 1);
    EXPECT_EQ(righe("SELECT COUNT(*) FROM ARTICOLI WHERE CODICE = 'X'"), QStringList{"0"});
}

// ---- keys ------------------------------------------------------------------

struct ChiaveCase
{
    const char *nome;
    QByteArray riga; // the second line of the file
    const char *messaggio;
    bool fallita; // refused as a whole line (counted failed)
};

void PrintTo(const ChiaveCase &c, std::ostream *os)
{
    *os << c.nome;
}

struct ScriptCase
{
    const char *nome;
    QStringList script;
};

void PrintTo(const ScriptCase &c, std::ostream *os)
{
    *os << c.nome;
}

// Six key cases crossed with four scripts: each bad key must stay out of ARTICOLI whatever the
// update mode or duplicate check.
class ChiaviConControlli : public ImportFaults, public ::testing::WithParamInterface<std::tuple<ChiaveCase, ScriptCase>>
{ };

TEST_P(ChiaviConControlli, neverReachTheTable)
{
    const ChiaveCase &k = std::get<0>(GetParam());
    const ScriptCase &s = std::get<1>(GetParam());
    // The bad key sits between two good lines, which must both be added; the "||" tag set here
    // becomes CR LF inside values, which the line-break case relies on.
    const auto c =
        caricaByte(QStringList{"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "IMPORTMEMOESTESICONTAGCR=||"} + s.script,
                   "A1;prima\r\n" + k.riga + "\r\nA3;ultima\r\n");
    // On failure, prints the loader's summary to show why the script was refused.
    ASSERT_TRUE(c.valido) << c.memoRiepilogo.join('\n').toStdString();
    EXPECT_EQ(esegui(c), EsitoImport::Completato);
    EXPECT_EQ(righeCon("Riga "), QStringList{QString::fromUtf8(k.messaggio)});
    EXPECT_EQ(righe("SELECT CODICE FROM ARTICOLI ORDER BY 1"), (QStringList{"A1", "A3"}));
    EXPECT_EQ(contatori.aggiunti, 2);
    // A line refused whole counts as failed; a key that only fails to convert is skipped instead,
    // so exactly one of the two counters is 1.
    EXPECT_EQ(contatori.falliti, k.fallita ? 1 : 0);
    EXPECT_EQ(contatori.saltati, k.fallita ? 0 : 1);
}

// Expected messages write control characters as \xNN: the tab as \x09, the "||" tag as \x0D\x0A.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChiaviConControlli,
    ::testing::Combine(
        ::testing::Values(
            ChiaveCase{"tab", "A\tB;tab", "Riga 2: valore \"A\\x09B\" non valido per il campo n° 1 (CODICE)", false},
            ChiaveCase{"delete",
                       "A\x7f"
                       "B;del",
                       "Riga 2: valore \"A\\x7FB\" non valido per il campo n° 1 (CODICE)", false},
            // A UTF-8 file: U+0085 has no byte in the code page, so the line fails whole.
            ChiaveCase{
                "C1 control in UTF-8",
                "A\xc2\x85"
                "B;nel",
                "Riga 2, campo \"CODICE\": il valore \"A\\x85B\" contiene il carattere «\xc2\x85» (U+0085), che la "
                "codifica dell'archivio (CP1252) non può memorizzare; la riga non è stata acquisita",
                true},
            ChiaveCase{"byte the code page leaves undefined",
                       "A\x81"
                       "B;x",
                       "Riga 2: valore \"A\\x81B\" non valido per il campo n° 1 (CODICE)", false},
            ChiaveCase{"line-break tag", "A||B;tag",
                       "Riga 2: valore \"A\\x0D\\x0AB\" non valido per il campo n° 1 (CODICE)", false},
            ChiaveCase{"C0 control",
                       "A\x01"
                       "B;x",
                       "Riga 2: la riga contiene caratteri non validi e non è stata acquisita", true}),
        ::testing::Values(ScriptCase{"add and update", {}}, ScriptCase{"add only", {"AGGIORNA=NO"}},
                          ScriptCase{"with duplicate check", {"CONTROLLODUPLICATI=SI"}},
                          ScriptCase{"custom key", {"AGGIORNAPERS=CODICE", "AGGIORNA=NO"}})),
    [](const ::testing::TestParamInfo<std::tuple<ChiaveCase, ScriptCase>> &info) {
        // Names come from the combination's index; PrintTo prints the readable pair.
        return "case" + std::to_string(info.index);
    });

// x1 is no number and 3000000000 exceeds INTEGER's 2147483647: both are skipped with a message
// rather than inserted with a NULL key. The 5 records are 2 added, 2 skipped and the repeated key
// 1, which is neither failed nor logged.
TEST_F(ImportFaults, addingOnlyABadKeySkipsTheLineInsteadOfInsertingNull)
{
    exec("CREATE TABLE NUMERATI (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))");
    const auto c = caricaByte({"[SCRIPT]", "TABELLADESTINAZIONE=NUMERATI", "AGGIORNA=NO"},
                              "1;uno\r\nx1;sbagliato\r\n2;due\r\n1;di nuovo\r\n3000000000;troppo\r\n");
    ASSERT_TRUE(c.valido);
    EXPECT_EQ(esegui(c), EsitoImport::Completato);
    // mid(2) drops the first two summary lines; everything after must match exactly.
    EXPECT_EQ(log().mid(2), (QStringList{"- {ora}: Inizio acquisizione file",
                                         "Riga 2: valore \"x1\" non valido per il campo n° 1 (ID)",
                                         "Riga 5: valore \"3000000000\" non valido per il campo n° 1 (ID)",
                                         "- {ora}: Terminata acquisizione file", "Record aggiornati: 0",
                                         "Record aggiunti: 2", "Record falliti: 0", "Record totali: 5"}));
    EXPECT_EQ(righe("SELECT ID, NOME FROM NUMERATI ORDER BY 1"), (QStringList{"1|uno", "2|due"}));
    EXPECT_EQ(contatori.saltati, 2);
}

// ---- a connection that goes away -------------------------------------------

class ConnessionePersa : public ImportFaults, public ::testing::WithParamInterface<ScriptCase>
{ };

// The run's own connection is killed as soon as it starts reading; it must stop at the first
// failure, report it once and keep nothing.
TEST_P(ConnessionePersa, endsTheRunAtTheFirstFailure)
{
    exec("INSERT INTO ARTICOLI (CODICE) VALUES ('OLD')");
    QStringList dati;
    for (int i = 0; i < 500; ++i)
        dati << QString("C%1;riga %1").arg(i);
    const auto c = carica(QStringList{"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI"} + GetParam().script, dati);
    ASSERT_TRUE(c.valido);
    // The id of the test's own connection, which the run uses through tra().
    const qint64 id = db::toInt64(*db::queryValue(tra(), "SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).value_or(-1);
    // Commits OLD so the administrator's attachment can see it in the final check.
    tra().commit();
    db::Attachment amministratore = db::Attachment::attach(dbPath(), vardof::test::adminParams());
    // Called on each summary line; deleting the row from MON$ATTACHMENTS makes the server drop
    // that connection.
    sink.suRiga = [&](const QString &riga) {
        if (!riga.endsWith("Inizio acquisizione file"))
            return;
        db::Transaction t(amministratore);
        db::executeSql(t, QString("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1").arg(id));
        t.commit();
    };
    // Bounded at 60 seconds, so a run that hangs on the lost connection fails instead of blocking
    // the suite.
    EXPECT_EQ(test::entroSecondi(60, [&] { return esegui(c); }), EsitoImport::Fallito);
    // One failure line, then the stop: not one line per remaining row.
    const QStringList l = log();
    ASSERT_EQ(l.size(), 5) << testing::PrintToString(l);
    EXPECT_EQ(l[2], "- {ora}: Inizio acquisizione file");
    EXPECT_TRUE(l[3].contains(" riga 1: ") && l[3].contains("shutdown")) << l[3].toStdString();
    EXPECT_EQ(l.last(), "- {ora}: acquisizione interrotta: la connessione al database è stata persa, le modifiche "
                        "dell'elaborazione non sono state salvate");
    EXPECT_EQ(sink.messaggi, (QStringList{"conferma: Avviare l'elaborazione?", "errore: Elaborazione interrotta"}));
    EXPECT_EQ(sink.fini, 1);
    // Read through the administrator, since the test's own connection is gone; only OLD must be
    // there.
    db::Transaction t(amministratore);
    db::Statement st(t, "SELECT CODICE FROM ARTICOLI", db::ParamStyle::AsWritten);
    db::ResultSet rs = st.open();
    QStringList codici;
    while (rs.next())
        codici << rs.text(0);
    EXPECT_EQ(codici, QStringList{"OLD"});
}

INSTANTIATE_TEST_SUITE_P(Cases, ConnessionePersa,
                         ::testing::Values(ScriptCase{"update first", {}}, ScriptCase{"insert only", {"AGGIORNA=NO"}},
                                           ScriptCase{"lookup first", {"AGGIORNAPERS=CODICE", "AGGIORNA=NO"}}),
                         [](const ::testing::TestParamInfo<ScriptCase> &info) {
                             return "case" + std::to_string(info.index);
                         });

// ---- a limit on failed lines -----------------------------------------------

struct LimiteCase
{
    // The limit passed in OpzioniImport; the case with -1 expects the run never to stop.
    qint64 maxErrori;
    // Whether the run must stop and undo its changes.
    bool fermata;
};

class MaxErrori : public ImportFaults, public ::testing::WithParamInterface<LimiteCase>
{ };

TEST_P(MaxErrori, moreFailuresThanAllowedUndoTheRun)
{
    exec("INSERT INTO ARTICOLI (CODICE, DESCRIZIONE) VALUES ('A1', 'vecchia')");
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI"},
                          {"A1;nuova;PZ", "A2;x;TROPPO", "A3;x;PZ", "A4;x;TROPPO", "A5;x;PZ"});
    OpzioniImport o;
    o.maxErrori = GetParam().maxErrori;
    const EsitoImport e = esegui(c, o);
    if (GetParam().fermata) {
        EXPECT_EQ(e, EsitoImport::Fallito);
        EXPECT_EQ(log().last(), QString("- {ora}: acquisizione interrotta: più di %1 record falliti, le modifiche "
                                        "dell'elaborazione sono state annullate")
                                    .arg(GetParam().maxErrori));
        EXPECT_EQ(contatori.falliti, GetParam().maxErrori + 1);
        EXPECT_EQ(sink.messaggi.last(), "errore: Elaborazione interrotta");
        EXPECT_EQ(righe("SELECT CODICE, DESCRIZIONE FROM ARTICOLI"), QStringList{"A1|vecchia"});
    } else {
        EXPECT_EQ(e, EsitoImport::Completato);
        EXPECT_EQ(contatori.falliti, 2);
        EXPECT_EQ(righe("SELECT CODICE, DESCRIZIONE FROM ARTICOLI ORDER BY 1"),
                  (QStringList{"A1|nuova", "A3|x", "A5|x"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MaxErrori,
                         ::testing::Values(LimiteCase{0, true}, LimiteCase{1, true}, LimiteCase{2, false},
                                           LimiteCase{-1, false}));

// ---- rejects ---------------------------------------------------------------

// Rejects written over the data file or its script would empty what the run
// reads: such a path is refused before anything starts.
TEST_F(ImportFaults, rejectsOntoAnInputAreRefusedAndTheInputsStayWhole)
{
    exec("CREATE TABLE NUMERATI (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(5))");
    const auto c = caricaByte({"[SCRIPT]", "TABELLADESTINAZIONE=NUMERATI"}, "1;uno\r\n2;due\r\n");
    ASSERT_TRUE(c.valido);
    // Contents before any run; both must be non-empty, or an emptied file would compare equal.
    const QByteArray dati = leggi(file("dati.csv"));
    const QByteArray script = leggi(file("dati.txt"));
    ASSERT_FALSE(dati.isEmpty());
    ASSERT_FALSE(script.isEmpty());
    const struct
    {
        const char *scarti;
        const char *coincide;
    } casi[] = {{"dati.csv", "dati.csv"}, {"dati.txt", "dati.txt"}, {"./sub/../dati.csv", "dati.csv"}};
    // sub is created so the dotted path runs through an existing directory.
    QDir(m_dir.path()).mkdir(QStringLiteral("sub"));
    for (const auto &k : casi) {
        SCOPED_TRACE(k.scarti);
        // A fresh sink per path, so each path's messages are counted alone.
        test::RecordingSink s;
        OpzioniImport o;
        o.fileScarti = file(QString::fromLatin1(k.scarti));
        ImportRun run(tra(), c.parametri, c.colonne, c.chiavi);
        EXPECT_EQ(run.esegui(file("dati.csv"), false, s, o, &s), EsitoImport::NonAvviato);
        ASSERT_EQ(s.messaggi.size(), 1);
        EXPECT_TRUE(s.messaggi.last().startsWith(QStringLiteral("errore: Il file degli scarti \"%1\" coincide con un "
                                                                "file dell'importazione")
                                                     .arg(o.fileScarti)))
            << s.messaggi.last().toStdString();
        EXPECT_TRUE(
            s.messaggi.last().endsWith(QStringLiteral("%1\"): indicarne un altro").arg(QLatin1String(k.coincide))));
        EXPECT_EQ(leggi(file("dati.csv")), dati);
        EXPECT_EQ(leggi(file("dati.txt")), script);
    }
}

// Each kind of bad line must reach the rejects file byte for byte, and its log entry must give its
// line number in the file and the summary's reason.
TEST_F(ImportFaults, rejectsKeepEveryLineNotStoredAsItWasWithItsReason)
{
    exec("CREATE TABLE NUMERATI (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(5))");
    const QByteArray intestazione = "ID;NOME\r\n";
    const QByteArray buona = "1;uno\r\n";
    const QByteArray lunga = "2;citt\xe0 lunga\r\n";      // code page, too long
    const QByteArray chiave = "x3;tre\r\n";               // key does not convert
    const QByteArray binaria = "4;\x01quattro\r\n";       // control byte
    const QByteArray utf8 = "5;\xc3\xa8 lunghissimo\r\n"; // UTF-8, too long
    const QByteArray esistente = "1;altro\r\n";           // already there: left alone, no reject
    const QByteArray ultima = "6;sei";                    // no line end
    const auto c = caricaByte({"[SCRIPT]", "TABELLADESTINAZIONE=NUMERATI", "AGGIORNA=NO"},
                              intestazione + buona + lunga + chiave + binaria + utf8 + esistente + ultima);
    ASSERT_TRUE(c.valido);
    OpzioniImport o;
    o.fileScarti = file("scarti.csv");
    ImportRun run(tra(), c.parametri, c.colonne, c.chiavi);
    EXPECT_EQ(run.esegui(file("dati.csv"), true, sink, o, &sink), EsitoImport::Completato);

    // Only the four refused lines, in file order with their own bytes and line ends; the header
    // and esistente are absent.
    EXPECT_EQ(leggi(o.fileScarti), lunga + chiave + binaria + utf8);

    // The log gives each line's number and the summary's reason, one line each.
    auto motivo = [&](const QString &inizio) {
        const QStringList r = righeCon(inizio);
        return r.isEmpty() ? QString("<manca %1>").arg(inizio) : QString(r.first()).replace('\n', ' ');
    };
    const QStringList attese{
        "3\t" + motivo("Errore di INSERT relativo alla riga 3: "),
        "4\tRiga 4: valore \"x3\" non valido per il campo n° 1 (ID)",
        "5\tRiga 5: la riga contiene caratteri non validi e non è stata acquisita",
        "6\t" + motivo("Errore di INSERT relativo alla riga 6: "),
    };
    // The log is compared as CP1252 with CR LF after each entry, so the expected text is encoded
    // the same way.
    QByteArray attese1252;
    for (const QString &a : attese)
        attese1252 += core::toCp1252(a) + "\r\n";
    EXPECT_EQ(leggi(o.fileScarti + ".log"), attese1252);
    // 1;altro leaves the existing 1|uno alone, and 6;sei is stored though it has no line end.
    EXPECT_EQ(righe("SELECT ID, NOME FROM NUMERATI ORDER BY 1"), (QStringList{"1|uno", "6|sei"}));
}

// The third line repeats A1 and goes to the rejects, its log entry numbered 3 and naming the
// repeated combination.
TEST_F(ImportFaults, rejectsHoldTheDuplicatesWithTheirCombination)
{
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "CONTROLLODUPLICATI=SI"},
                          {"A1;prima", "A2;altro", "A1;seconda"});
    OpzioniImport o;
    o.fileScarti = file("scarti.csv");
    EXPECT_EQ(esegui(c, o), EsitoImport::Completato);
    EXPECT_EQ(leggi(o.fileScarti), QByteArray("A1;seconda\r\n"));
    EXPECT_EQ(
        leggi(o.fileScarti + ".log"),
        core::toCp1252(
            "3\tTrovata una combinazione di valori campi univoci presente più di una volta: \"CODICE\" = \"A1\"\r\n"));
}

// A run with no rejects still empties an earlier rejects file and its log, and leaves no other
// scarti* file beside them.
TEST_F(ImportFaults, rejectsOfARunWithoutRejectsReplaceAnOldFile)
{
    test::scriviByte(file("scarti.csv"), "vecchio\r\n");
    test::scriviByte(file("scarti.csv.log"), "1\tvecchio\r\n");
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI"}, {"A1;x"});
    OpzioniImport o;
    o.fileScarti = file("scarti.csv");
    EXPECT_EQ(esegui(c, o), EsitoImport::Completato);
    EXPECT_EQ(leggi(o.fileScarti), QByteArray());
    EXPECT_EQ(leggi(o.fileScarti + ".log"), QByteArray());
    EXPECT_EQ(QDir(m_dir.path()).entryList({"scarti*"}, QDir::Files), (QStringList{"scarti.csv", "scarti.csv.log"}));
}

// Rejects written before the interruption are kept, and the log ends with how the run ended.
TEST_F(ImportFaults, rejectsOfAnInterruptedRunSayHowItEnded)
{
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "AGGIORNA=NO"}, {"A1;x;TROPPO", "A2;x", "A3;x"});
    sink.interrompiDopo("Inizio acquisizione file", 3);
    OpzioniImport o;
    o.fileScarti = file("scarti.csv");
    EXPECT_EQ(esegui(c, o), EsitoImport::Interrotto);
    EXPECT_EQ(leggi(o.fileScarti), QByteArray("A1;x;TROPPO\r\n"));
    // Splitting on '\n' gives three pieces: the INSERT entry, the interruption line and the empty
    // piece after the last line end; chopped(1) removes the CR.
    const QList<QByteArray> voci = leggi(o.fileScarti + ".log").split('\n');
    ASSERT_EQ(voci.size(), 3);
    EXPECT_TRUE(voci[0].startsWith("1\tErrore di INSERT relativo alla riga 1: ")) << voci[0].toStdString();
    EXPECT_EQ(senzaOra({QString::fromLatin1(voci[1].chopped(1))}), QStringList{"- {ora}: acquisizione interrotta"});
    // Nothing of the interrupted run is kept.
    EXPECT_TRUE(righe("SELECT CODICE FROM ARTICOLI").isEmpty());
}

// The rejects path lies in a directory that does not exist, so the file cannot be created; the run
// must stop before the script deletes OLD.
TEST_F(ImportFaults, rejectsThatCannotBeWrittenStopTheRunBeforeItStarts)
{
    exec("INSERT INTO ARTICOLI (CODICE) VALUES ('OLD')");
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "ELIMINARECORDCAMPORIFERIMENTO=SI",
                           "CAMPORIFERIMENTO=CODICE", "VALORECAMPORIFERIMENTO=OLD"},
                          {"A1;x"});
    OpzioniImport o;
    o.fileScarti = file("manca/scarti.csv");
    EXPECT_EQ(esegui(c, o), EsitoImport::NonAvviato);
    // A single summary line, the write error, which must carry a reason after the path; the size
    // check ensures it does.
    ASSERT_EQ(sink.righe.size(), 1);
    EXPECT_TRUE(sink.righe.first().startsWith("Impossibile scrivere il file \"" + o.fileScarti + "\": "))
        << sink.righe.first().toStdString();
    EXPECT_GT(sink.righe.first().size(), QString("Impossibile scrivere il file \"" + o.fileScarti + "\": ").size());
    EXPECT_EQ(sink.messaggi.last(), "errore: Elaborazione interrotta");
    EXPECT_EQ(sink.fini, 1);
    EXPECT_EQ(righe("SELECT CODICE FROM ARTICOLI"), QStringList{"OLD"});
}

// ---- a lookup of the work table that fails ---------------------------------

TEST_F(ImportFaults, aFailedDuplicateLookupIsReportedAndSkipsItsLine)
{
    // When a row's mark in TMP_DUPLICATI cannot be read back, the failure is reported for that
    // line, which is skipped while the rest of the run goes on.
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "CONTROLLODUPLICATI=SI"},
                          {"A1;uno", "A2;due", "A1;tre", "A3;quattro"});
    ASSERT_TRUE(c.valido);
    // Between the passes the work table's mark becomes a text the lookup
    // cannot read back as a number, for A2 only.
    sink.suRiga = [&](const QString &riga) {
        // Acts once, when the duplicate pass reports its end and before any row is stored.
        if (!riga.endsWith("Controllo duplicati terminato"))
            return;
        db::executeSql(tra(), "ALTER TABLE TMP_DUPLICATI ALTER INSERITO TYPE VARCHAR(10)");
        // The type change is committed, keeping the transaction open, so the UPDATE after it can
        // write text into INSERITO.
        tra().commitRetaining();
        db::executeSql(tra(), "UPDATE TMP_DUPLICATI SET INSERITO='abc' WHERE CODICE='A2'");
    };
    EXPECT_EQ(esegui(c), EsitoImport::Completato);
    const QStringList l = log();
    ASSERT_GE(l.size(), 8);
    EXPECT_EQ(l.mid(6, 2),
              (QStringList{"- {ora}: Inizio acquisizione file",
                           "Errore interno durante l'analisi della riga 2: conversion error from string \"abc\""}));
    // A2 is skipped, A1 keeps its first value while its repeat counts as a duplicate, and A3 is
    // added.
    EXPECT_EQ(righe("SELECT CODICE, DESCRIZIONE FROM ARTICOLI ORDER BY 1"), (QStringList{"A1|uno", "A3|quattro"}));
    EXPECT_EQ(contatori.saltati, 1);
    EXPECT_EQ(contatori.duplicati, 1);
    EXPECT_EQ(contatori.aggiunti, 2);
}

// ---- the run keeps what it was given ----------------------------------------

TEST_F(ImportFaults, aRunKeepsItsScriptWhenTheLoadItCameFromChanges)
{
    // The run is built before the script's holder is changed and reset; it must still import into
    // ARTICOLI and leave ALTRA empty.
    exec("CREATE TABLE ALTRA (CODICE VARCHAR(15) NOT NULL PRIMARY KEY, DESCRIZIONE VARCHAR(60))");
    auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "AGGIORNA=NO"}, {"A1;uno", "A2;due"});
    ASSERT_TRUE(c.valido);
    ImportRun run(tra(), c.parametri, c.colonne, c.chiavi);
    // The window loads the next script into the same place before a run
    // it had built is started.
    c.parametri.tabellaDestinazione = QStringLiteral("ALTRA");
    c.colonne.clear();
    c.chiavi.clear();
    c = CaricamentoScript();
    EXPECT_EQ(run.esegui(file("dati.csv"), false, sink, OpzioniImport(), &sink), EsitoImport::Completato);
    EXPECT_EQ(righe("SELECT CODICE, DESCRIZIONE FROM ARTICOLI ORDER BY 1"), (QStringList{"A1|uno", "A2|due"}));
    EXPECT_EQ(righe("SELECT COUNT(*) FROM ALTRA"), QStringList{"0"});
}

} // namespace
} // namespace vardof::importcsv
