// Preparing, numbering and renumbering the stored-query tables on a fresh
// archive per test.

#include "querystore/StoredQueryTables.h"
#include "db/Catalog.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "platform/Hooks.h"
#include "platform/QtPrinters.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"
#include "support/FbFixture.h"

#include <gtest/gtest.h>

using namespace vardof;
using namespace vardof::querystore;

namespace {

// What the preparation told the user, kind by kind.
class AvvisiRegistrati : public platform::RecordingFeedback
{
public:
    // Records each message as a kind prefix followed by its text, then lets RecordingFeedback
    // supply the answer. Tests can then compare kind and wording together, in the order they were
    // shown. Any kind other than Information, Warning or Error is recorded with "M:".
    platform::Answer ask(platform::MessageKind kind, const QString &t, platform::Buttons buttons) override
    {
        const char *prefix = kind == platform::Information ? "I:"
                             : kind == platform::Warning   ? "W:"
                             : kind == platform::Error     ? "E:"
                                                           : "M:";
        righe << QLatin1String(prefix) + t;
        return RecordingFeedback::ask(kind, t, buttons);
    }
    // Every message received so far, oldest first. Nothing here ever empties it, so a test that
    // prepares twice on the same recorder must clear it in between to check only the second run.
    QStringList righe;
};

// Fixture on FbFixture's fresh archive. It adds catalog and count helpers and a builder for the
// older, narrower layout of the three stored-query tables.
class Tabelle : public test::FbFixture
{
protected:
    // Looks the column up in the catalog by exact name, so callers pass the stored upper-case
    // name. Returns -1 when the table has no such column, which lets a test tell a missing column
    // from a short one.
    int lunghezza(const QString &table, const QString &column)
    {
        for (const auto &c : db::catalog::columns(att(), tra(), table))
            if (c.name == column)
                return c.length;
        return -1;
    }
    // Reads the single value of a query as an integer, giving -1 when it cannot be read as one.
    // Every caller here passes a COUNT(*) query.
    qint64 conta(const QString &sql) { return db::toInt64(*db::queryValue(tra(), sql)).value_or(-1); }
    // Creates STOINT, STOASP and STOQUER at the old widths: 27-character names, 255-character
    // conditions, a 30-character table name, and no extra STOQUER columns. It seeds one STOINT row
    // and one STOQUER row, so widening can be checked for lost data.
    void creaLayoutVecchio()
    {
        exec(QStringLiteral("CREATE TABLE STOINT (Codice1 INTEGER Not Null, Codice2 Float Not Null, Numero INTEGER "
                            "Not Null, Nome VarChar(27), Mostra INTEGER, Condizione VarChar(255), PRIMARY KEY "
                            "(Codice1,Codice2,Numero))"));
        exec(QStringLiteral("CREATE TABLE STOASP (Codice1 INTEGER Not Null, Codice2 Float Not Null, NCampo INTEGER "
                            "Not Null, NomeCampo VarChar(27), Dim INTEGER, Vis INTEGER, Pos INTEGER, Raggruppa "
                            "INTEGER, PRIMARY KEY (Codice1,Codice2,NCampo))"));
        exec(QStringLiteral("CREATE TABLE STOQUER (Codice INTEGER Not Null PRIMARY KEY, Titolo VarChar(40), "
                            "Tabella VarChar(30), Percorso VarChar(128))"));
        exec(QStringLiteral("INSERT INTO STOINT VALUES (0, 1, 1, 'CODICE', 1, '(CODICE > 1)')"));
        exec(QStringLiteral("INSERT INTO STOQUER (Codice, Titolo, Tabella) VALUES (1, 'Clienti', 'CLIENTI')"));
    }
    // Runs the preparation in the fixture's transaction and sends every message to the given
    // recorder.
    void prepara(AvvisiRegistrati &a) { PreparaTabelleQuery(tra(), a); }
};

// From nothing, preparation creates all three tables at their current widths, with the three-part
// STOINT key, and reports nothing. The second call reuses the same recorder, so an empty list
// after it means neither run produced a message.
TEST_F(Tabelle, aFreshArchiveGetsTheThreeTablesSilently)
{
    AvvisiRegistrati a;
    prepara(a);
    EXPECT_TRUE(a.righe.isEmpty()) << a.righe.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lunghezza(QStringLiteral("STOINT"), QStringLiteral("CONDIZIONE")), 1024);
    EXPECT_EQ(lunghezza(QStringLiteral("STOINT"), QStringLiteral("NOME")), 40);
    EXPECT_EQ(lunghezza(QStringLiteral("STOASP"), QStringLiteral("NOMECAMPO")), 31);
    EXPECT_EQ(lunghezza(QStringLiteral("STOQUER"), QStringLiteral("TABELLA")), 31);
    // The key is compared as an ordered list, so a different column order in the key would fail
    // here.
    EXPECT_EQ(db::catalog::primaryKeyFields(att(), tra(), QStringLiteral("STOINT")),
              (QStringList{QStringLiteral("CODICE1"), QStringLiteral("CODICE2"), QStringLiteral("NUMERO")}));
    // A second opening finds everything current.
    prepara(a);
    EXPECT_TRUE(a.righe.isEmpty());
}

// Each old table gives exactly one Information message, in the order STOINT, STOASP, STOQUER.
// Afterwards the widths match a fresh archive, STOQUER has gained four columns, and both seeded
// rows are still there.
TEST_F(Tabelle, anOldLayoutIsWidenedOnceAndKeepsItsRows)
{
    creaLayoutVecchio();
    AvvisiRegistrati a;
    prepara(a);
    EXPECT_EQ(a.righe, (QStringList{
                           QStringLiteral("I:Tracciato della tabella STOINT aggiornato"),
                           QStringLiteral("I:Tracciato della tabella STOASP aggiornato"),
                           QStringLiteral("I:Tracciato della tabella STOQUER aggiornato per memorizzare nomi delle "
                                          "tabelle lunghi"),
                       }));
    EXPECT_EQ(lunghezza(QStringLiteral("STOINT"), QStringLiteral("CONDIZIONE")), 1024);
    EXPECT_EQ(lunghezza(QStringLiteral("STOINT"), QStringLiteral("NOME")), 40);
    EXPECT_EQ(lunghezza(QStringLiteral("STOASP"), QStringLiteral("NOMECAMPO")), 31);
    EXPECT_EQ(lunghezza(QStringLiteral("STOQUER"), QStringLiteral("TABELLA")), 31);
    // Only the presence of each added column is checked, by a length above 0, not its width.
    for (const char *c : {"CLASSIFICAZIONE1", "CLASSIFICAZIONE2", "NOMEEXPORT", "NOTE"})
        EXPECT_GT(lunghezza(QStringLiteral("STOQUER"), QLatin1String(c)), 0) << c;
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOINT WHERE CONDIZIONE = '(CODICE > 1)'")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER WHERE TITOLO = 'Clienti'")), 1);

    // Without clearing, righe would still hold the three messages from the first run.
    a.righe.clear();
    prepara(a);
    EXPECT_TRUE(a.righe.isEmpty());
}

// The index makes the server refuse to widen STOINT.CONDIZIONE. That refusal becomes one Error
// message, made of a fixed prefix, a newline and the server's text. Every other change still
// happens: NOME widens in the same table, and STOQUER gets its wider column and new columns.
TEST_F(Tabelle, aWideningTheServerRefusesIsReportedAndTheRestGoesOn)
{
    creaLayoutVecchio();
    // An index on the conditions cannot hold keys of 1024 characters.
    exec(QStringLiteral("CREATE INDEX STOINT_COND ON STOINT (CONDIZIONE)"));
    AvvisiRegistrati a;
    prepara(a);
    // ASSERT rather than EXPECT, so righe[0] is never read from an empty list.
    ASSERT_GE(a.righe.size(), 1);
    EXPECT_TRUE(
        a.righe[0].startsWith(QStringLiteral("E:Errore interno durante l'aggiornamento della tabella STOINT:\n")))
        << a.righe[0].toStdString();
    // The expected prefix is 63 characters long, so a length above 70 shows that the server's text
    // was appended.
    EXPECT_GT(a.righe[0].size(), 70); // the server's words follow
    // The refused column keeps its old width of 255.
    EXPECT_EQ(lunghezza(QStringLiteral("STOINT"), QStringLiteral("CONDIZIONE")), 255);
    EXPECT_EQ(lunghezza(QStringLiteral("STOINT"), QStringLiteral("NOME")), 40);
    EXPECT_EQ(lunghezza(QStringLiteral("STOQUER"), QStringLiteral("TABELLA")), 31);
    EXPECT_GT(lunghezza(QStringLiteral("STOQUER"), QStringLiteral("NOTE")), 0);
}

// One case of a refused widening: the table and the column that the extra index pins, the width
// that column must keep, and the exact Warning text.
struct Rifiuto
{
    const char *tabella;
    const char *colonna;
    int lunghezza; // what the column keeps
    const char *avviso;
};

// gtest prints this for the parameter in failure output. Only the table name is printed, because
// the warning texts are long.
void PrintTo(const Rifiuto &r, std::ostream *os)
{
    *os << r.tabella;
}

class AllargamentoRifiutato : public Tabelle, public ::testing::WithParamInterface<Rifiuto>
{ };

// A two-column index whose key only just fits the old width: the server
// refuses the wider column, the user is warned, and the rest goes on.
TEST_P(AllargamentoRifiutato, warnsAndGoesOn)
{
    const Rifiuto &r = GetParam();
    creaLayoutVecchio();
    const QString tabella = QLatin1String(r.tabella);
    // The pad width is set per table: 780 for STOINT, 784 for any other table.
    const int pad = tabella == QLatin1String("STOINT") ? 780 : 784;
    exec(QStringLiteral("ALTER TABLE %1 ADD PAD VARCHAR(%2)").arg(tabella).arg(pad));
    // The index is named <table>_PAD and covers the pinned column followed by PAD, so the key
    // grows with the pinned column.
    exec(QStringLiteral("CREATE INDEX %1_PAD ON %1 (%2, PAD)").arg(tabella, QLatin1String(r.colonna)));
    AvvisiRegistrati a;
    prepara(a);
    // Checked with contains rather than equality, because other messages, such as those for the
    // tables that do widen, are recorded as well.
    EXPECT_TRUE(a.righe.contains(QStringLiteral("W:") + QString::fromUtf8(r.avviso)))
        << a.righe.join(QLatin1Char('|')).toStdString();
    // The pinned column stays at the old width given in the case, while STOQUER below is still
    // fully updated.
    EXPECT_EQ(lunghezza(tabella, QLatin1String(r.colonna)), r.lunghezza);
    EXPECT_EQ(lunghezza(QStringLiteral("STOQUER"), QStringLiteral("TABELLA")), 31);
    EXPECT_GT(lunghezza(QStringLiteral("STOQUER"), QStringLiteral("NOTE")), 0);
}

// Two cases: STOINT.NOME and STOASP.NOMECAMPO, each staying at 27. The STOASP warning adds a
// sentence about field names that are too long.
INSTANTIATE_TEST_SUITE_P(
    Casi, AllargamentoRifiutato,
    ::testing::Values(
        Rifiuto{"STOINT", "NOME", 27,
                "Impossibile aggiornare il tracciato della tabella STOINT. Per aggiornarlo provare ad accedere in un "
                "secondo momento a questa schermata."},
        Rifiuto{"STOASP", "NOMECAMPO", 27,
                "Impossibile aggiornare il tracciato della tabella STOASP. Per aggiornarlo provare ad accedere in un "
                "secondo momento a questa schermata. Finchè non verrà aggiornato non sarà possibile trattare campi di "
                "tabelle con un nome contenente più di 28 caratteri"}));

TEST_F(Tabelle, theClassificationTablesAreTheRegistrysOwn)
{
    // The query tools prepare the stored-query tables alone; the
    // classifications come with the registry's preparation.
    AvvisiRegistrati a;
    prepara(a);
    // Preparation creates STOQUER but neither classification table.
    EXPECT_TRUE(db::catalog::relationExists(att(), tra(), QStringLiteral("STOQUER")));
    EXPECT_FALSE(db::catalog::relationExists(att(), tra(), QStringLiteral("QUERYCLASS1")));
    EXPECT_FALSE(db::catalog::relationExists(att(), tra(), QStringLiteral("QUERYCLASS2")));
}

// Two numbering routes, one working on the open transaction and one on the attachment. With
// STOQUER empty both give 1. With codes 2 and 10 present both give 11, which is the maximum plus
// 1, even though 1 is still free.
TEST_F(Tabelle, numbersByInsertionAndByPosition)
{
    AvvisiRegistrati a;
    prepara(a);
    EXPECT_EQ(NuovoCodicePosizione(tra()), 1);
    EXPECT_EQ(NuovoCodiceInserimento(att()), 1);
    exec(QStringLiteral("INSERT INTO STOQUER (CODICE) VALUES (2)"));
    exec(QStringLiteral("INSERT INTO STOQUER (CODICE) VALUES (10)"));
    EXPECT_EQ(NuovoCodicePosizione(tra()), 11);
    EXPECT_EQ(NuovoCodiceInserimento(att()), 11);
    tra().commit(); // a fresh snapshot sees the other transaction's row
    // The inserted row is committed at once and carries only its code.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER WHERE CODICE = 11 AND TITOLO IS NULL")), 1);
}

// Code 1 is held, uncommitted, by another transaction. NuovoCodiceInserimento then raises
// db::Error rather than choosing another number. After the rollback the table is empty, so the
// failed attempt left no row behind.
TEST_F(Tabelle, insertionCollidingWithAnotherUserGivesTheServerError)
{
    AvvisiRegistrati a;
    prepara(a);
    // Committing makes the prepared tables visible to the second transaction opened below.
    tra().commit();
    // Another user's transaction holds code 1, not yet committed.
    db::Transaction altro(att());
    db::executeSql(altro, QStringLiteral("INSERT INTO STOQUER (CODICE) VALUES (1)"));
    EXPECT_THROW(NuovoCodiceInserimento(att()), db::Error);
    altro.rollback();
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER")), 0);
}

// The next code across two archives is the larger of their STOQUER maxima plus one: here 12 and 40
// give 41. When the other path cannot be opened its maximum counts as 0, so 12 + 1 = 13.
TEST_F(Tabelle, numberAcrossDatabasesTakesTheGreaterMaximum)
{
    AvvisiRegistrati a;
    prepara(a);
    exec(QStringLiteral("INSERT INTO STOQUER (CODICE) VALUES (12)"));

    const QString altroPercorso = m_dir.file(QStringLiteral("altro.fdb"));
    {
        // The second archive is prepared, given code 40, committed and disconnected inside this
        // block, so the call under test has to open it again.
        db::Attachment altro = test::createDatabase(altroPercorso);
        db::Transaction t(altro);
        PreparaTabelleQuery(t, a);
        db::executeSql(t, QStringLiteral("INSERT INTO STOQUER (CODICE) VALUES (40)"));
        t.commit();
        altro.disconnect();
    }
    QStringList aperti;
    // The replacement records each path it is asked for and turns a db::Error from connect into
    // false. That false is the case the code under test counts as 0.
    const platform::hooks::Sostituzione<ApriDatabase> apertura([&](db::Attachment &c, const QString &percorso) {
        aperti << percorso;
        try {
            c.connect(percorso, test::adminParams());
            return true;
        } catch (const db::Error &) {
            return false;
        }
    });
    EXPECT_EQ(NuovoCodiceTraDatabase(tra(), altroPercorso, platform::boxFeedback()), 41);
    // A database that cannot be opened counts as 0.
    EXPECT_EQ(NuovoCodiceTraDatabase(tra(), m_dir.file(QStringLiteral("manca.fdb")), platform::boxFeedback()), 13);
    // One open per call, including the attempt on the missing file.
    EXPECT_EQ(aperti.size(), 2);
}

// NuovoCodiceCatena returns a double: 1.0 with STOINT empty. After the two inserts it gives 8.0,
// which is 7 + 1 from the CODICE1 2000 row, so the 99 in the CODICE1 0 row is not counted.
TEST_F(Tabelle, theFirstChainedQueryIsNumberOne)
{
    AvvisiRegistrati a;
    prepara(a);
    EXPECT_EQ(NuovoCodiceCatena(tra()), 1.0);
    exec(QStringLiteral("INSERT INTO STOINT (CODICE1, CODICE2, NUMERO) VALUES (2000, 7, 1)"));
    exec(QStringLiteral("INSERT INTO STOINT (CODICE1, CODICE2, NUMERO) VALUES (0, 99, 1)"));
    EXPECT_EQ(NuovoCodiceCatena(tra()), 8.0);
}

// Every test starts from query 5. It has a STOQUER row, two STOINT rows and one STOASP row under
// CODICE1 0. There are also two back-link rows under CODICE1 2000, whose CONDIZIONE holds a
// preceding query number as text: one holds '5' and one holds '6'.
class Rinumera : public Tabelle
{
protected:
    void SetUp() override
    {
        Tabelle::SetUp();
        AvvisiRegistrati a;
        prepara(a);
        exec(QStringLiteral("INSERT INTO STOQUER (CODICE, TITOLO) VALUES (5, 'Cinque')"));
        exec(QStringLiteral("INSERT INTO STOINT (CODICE1, CODICE2, NUMERO, NOME, MOSTRA) VALUES (0, 5, 1, 'A', 1)"));
        exec(QStringLiteral("INSERT INTO STOINT (CODICE1, CODICE2, NUMERO, NOME, MOSTRA) VALUES (0, 5, 2, 'B', 0)"));
        exec(QStringLiteral("INSERT INTO STOASP (CODICE1, CODICE2, NCAMPO, NOMECAMPO) VALUES (0, 5, 0, 'A')"));
        // The back link of a query chained to 5, and one chained to another query.
        exec(QStringLiteral("INSERT INTO STOINT (CODICE1, CODICE2, NUMERO, NOME, MOSTRA, CONDIZIONE) "
                            "VALUES (2000, 1, 9, 'QUERY PRECEDENTE', 4, '5')"));
        exec(QStringLiteral("INSERT INTO STOINT (CODICE1, CODICE2, NUMERO, NOME, MOSTRA, CONDIZIONE) "
                            "VALUES (2000, 2, 9, 'QUERY PRECEDENTE', 4, '6')"));
    }
};

// Renumbering 5 to 7 succeeds without any message. It moves the STOQUER row, both STOINT rows and
// the STOASP row, and rewrites only the back link that held '5'.
TEST_F(Rinumera, movesTheQueryItsRowsAndItsBackLinks)
{
    AvvisiRegistrati a;
    ASSERT_TRUE(RiassegnaNumero(tra(), 5, 7, a));
    EXPECT_TRUE(a.righe.isEmpty());
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER WHERE CODICE = 7 AND TITOLO = 'Cinque'")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER WHERE CODICE = 5")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOINT WHERE CODICE1 = 0 AND CODICE2 = 7")), 2);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOASP WHERE CODICE1 = 0 AND CODICE2 = 7")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOINT WHERE CODICE1 = 2000 AND CONDIZIONE = '7'")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOINT WHERE CODICE1 = 2000 AND CONDIZIONE = '6'")), 1);
}

// The SQL that takes number 7 in advance, and the exact messages the renumbering must show.
struct Collisione
{
    const char *occupa;
    QStringList messaggi;
};

class RinumeraOccupato : public Rinumera, public ::testing::WithParamInterface<Collisione>
{ };

// Whatever holds 7, RiassegnaNumero returns false, and query 5's rows and its back link keep
// number 5.
TEST_P(RinumeraOccupato, refusesAndChangesNothing)
{
    exec(QString::fromUtf8(GetParam().occupa));
    AvvisiRegistrati a;
    EXPECT_FALSE(RiassegnaNumero(tra(), 5, 7, a));
    EXPECT_EQ(a.righe, GetParam().messaggi);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER WHERE CODICE = 5")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOINT WHERE CODICE1 = 0 AND CODICE2 = 5")), 2);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOINT WHERE CONDIZIONE = '5'")), 1);
}

// A STOQUER row alone gives the "already another query's" message. STOINT or STOASP rows alone
// give the "not free" message. Whenever STOQUER also holds 7, only its message appears.
INSTANTIATE_TEST_SUITE_P(
    Casi, RinumeraOccupato,
    ::testing::Values(Collisione{"INSERT INTO STOQUER (CODICE) VALUES (7)",
                                 {QStringLiteral("M:Il numero 7 è già di un'altra query: indicarne un altro")}},
                      Collisione{"INSERT INTO STOINT (CODICE1, CODICE2, NUMERO) VALUES (0, 7, 1)",
                                 {QStringLiteral("M:Il numero 7 non è libero: l'archivio ha ancora le condizioni o "
                                                 "l'aspetto di una query con quel numero. Indicarne un altro")}},
                      Collisione{"INSERT INTO STOASP (CODICE1, CODICE2, NCAMPO) VALUES (0, 7, 0)",
                                 {QStringLiteral("M:Il numero 7 non è libero: l'archivio ha ancora le condizioni o "
                                                 "l'aspetto di una query con quel numero. Indicarne un altro")}},
                      // Rows of a chained query with the same Codice2 do not collide.
                      Collisione{"EXECUTE BLOCK AS BEGIN INSERT INTO STOQUER (CODICE) VALUES (7); "
                                 "INSERT INTO STOASP (CODICE1, CODICE2, NCAMPO) VALUES (0, 7, 0); END",
                                 {QStringLiteral("M:Il numero 7 è già di un'altra query: indicarne un altro")}},
                      // Taken everywhere: one message, not one box per table.
                      Collisione{"EXECUTE BLOCK AS BEGIN INSERT INTO STOQUER (CODICE) VALUES (7); "
                                 "INSERT INTO STOINT (CODICE1, CODICE2, NUMERO) VALUES (0, 7, 1); "
                                 "INSERT INTO STOASP (CODICE1, CODICE2, NCAMPO) VALUES (0, 7, 0); END",
                                 {QStringLiteral("M:Il numero 7 è già di un'altra query: indicarne un altro")}}));

// Writing replaces every row of one (CODICE1, CODICE2) pair and leaves other pairs alone. Reading
// returns rows in order of their first field, whatever order they were written in. A condition
// containing an apostrophe comes back unchanged.
TEST_F(Tabelle, rowsOfOneKeyAreReplacedWholeAndReadInOrder)
{
    AvvisiRegistrati a;
    prepara(a);
    scriviStoInt(tra(), 0, 3,
                 {{2, QStringLiteral("B"), 0, QStringLiteral("D'ANGELO")}, {1, QStringLiteral("A"), 1, QString()}});
    scriviStoInt(tra(), 2000, 3, {{1, QStringLiteral("X"), 1, QString()}});
    auto righe = leggiStoInt(tra(), 0, 3);
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(righe[0].Nome, QStringLiteral("A"));
    EXPECT_EQ(righe[1].Condizione, QStringLiteral("D'ANGELO"));
    // Writing a single row for (0, 3) removes the two earlier rows, while the (2000, 3) row stays.
    scriviStoInt(tra(), 0, 3, {{1, QStringLiteral("C"), 1, QString()}});
    EXPECT_EQ(leggiStoInt(tra(), 0, 3).size(), 1u);
    EXPECT_EQ(leggiStoInt(tra(), 2000, 3).size(), 1u);

    scriviStoAsp(tra(), 0, 3, {{1, QStringLiteral("B"), 10, 1, 1, 10000}, {0, QStringLiteral("A"), 5, 0, 0, 0}});
    const auto asp = leggiStoAsp(tra(), 0, 3);
    ASSERT_EQ(asp.size(), 2u);
    EXPECT_EQ(asp[0].NomeCampo, QStringLiteral("A"));
    EXPECT_EQ(asp[1].Raggruppa, 10000);
    // A whole-valued code is printed without decimals: 2000.0 gives "2000".
    EXPECT_EQ(testoCodice2(2000.0), QStringLiteral("2000"));
}

} // namespace
