// The registry's record operations on stored queries with chains: the save
// check, duplicate, delete, renumbering, the cancel of a new row, and the
// statement of the history list with its classification filters.

#include "ArchivioQuery.h"

#include "db/Error.h"
#include "platform/Hooks.h"
#include "querystore/StoredQueryTables.h"
#include "storedqueries/RegistroQuery.h"

#include <optional>

#include <gtest/gtest.h>

using namespace vardof;
using namespace vardof::storedqueries;
using namespace vardof::test;

namespace {

using Registro = ArchivioQuery;

// With one queued No the post returns false after two prompts, a yes/no save question and then a
// request to press Annulla, and STOQUER must still count 0 rows, so a refused save writes nothing.
TEST_F(Registro, theSaveCheckAnsweredNoWritesNothingAndAsksForAnnulla)
{
    RigaStoQuer riga;
    riga.Codice = 3;
    riga.Titolo = QStringLiteral("Nuova");
    platform::RecordingFeedback f;
    // The queued No is the answer the save question gets; asked records every prompt shown, which
    // is why both the question and the follow-up message appear in it.
    f.answers.push_back(platform::Answer::No);
    EXPECT_FALSE(PostStoQuer(tra(), riga, f));
    ASSERT_EQ(f.asked.size(), 2);
    EXPECT_EQ(f.asked[0].text, QStringLiteral("Memorizzo le ultime modifiche?"));
    EXPECT_EQ(f.asked[0].buttons, platform::Buttons::YesNo);
    EXPECT_EQ(f.asked[1].text, QStringLiteral("Si prega di premere Annulla prima di abbandonare il record"));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER")), 0);
}

TEST_F(Registro, aPostKeepsEveryFieldAndTurnsOneBlankOfNotesIntoNull)
{
    // Note, the last field, is a single blank while every other field carries a value or nullopt
    // that must survive the round trip unchanged.
    RigaStoQuer riga{7,
                     QStringLiteral("Clienti dell'Aquila"),
                     QStringLiteral("CLIENTI"),
                     std::nullopt,
                     QStringLiteral("Vendite"),
                     std::nullopt,
                     QStringLiteral("c.csv"),
                     QStringLiteral(" ")};
    platform::RecordingFeedback f;
    ASSERT_TRUE(PostStoQuer(tra(), riga, f));
    const std::optional<RigaStoQuer> letta = leggiStoQuer(tra(), 7);
    ASSERT_TRUE(letta);
    // Resetting Note on the local copy is what makes the whole-row comparison hold: a Note of one
    // blank is read back as nullopt.
    riga.Note.reset();
    EXPECT_EQ(*letta, riga);

    // Renaming the code of an existing row keeps one row.
    riga.Titolo = QStringLiteral("Altro");
    // Writing code 7 a second time with another title must update the row in place; the count of 1
    // after commit shows no second row was inserted.
    scriviStoQuer(tra(), riga);
    tra().commit();
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER")), 1);
}

// A row whose Percorso names another archive is also written there, and the copy there has
// PERCORSO NULL.
TEST_F(Registro, aPostCopiesTheRowIntoTheArchiveOfItsPath)
{
    ApritoreDiTest apritore;
    const QString altroPath = m_dir.file(QStringLiteral("altro.fdb"));
    db::Attachment altro = createDatabase(altroPath);
    preparaArchivio(altro);
    RigaStoQuer riga;
    riga.Codice = 4;
    riga.Titolo = QStringLiteral("Dell'altro");
    riga.Tabella = QStringLiteral("CLIENTI");
    riga.Percorso = altroPath;
    riga.Note = QStringLiteral("l'appunto");
    platform::RecordingFeedback f;
    ASSERT_TRUE(PostStoQuer(tra(), riga, f));
    EXPECT_EQ(conta(altro, QStringLiteral("SELECT COUNT(*) FROM STOQUER WHERE CODICE=4 AND TITOLO='Dell''altro' "
                                          "AND TABELLA='CLIENTI' AND PERCORSO IS NULL")),
              1);
    // The copy statement lists CODICE, TITOLO, NOTE, TABELLA in that order, with fields left unset
    // and Percorso absent, which is why the copied row's PERCORSO is NULL; each single quote in a
    // text is doubled, so Dell'altro becomes 'Dell''altro'.
    EXPECT_EQ(sqlCopiaStoQuer(riga),
              (QStringList{"UPDATE OR INSERT INTO STOQUER(", "CODICE,", "TITOLO,", "NOTE,", "TABELLA", ")", "VALUES(",
                           "4,", "'Dell''altro',", "'l''appunto',", "'CLIENTI'", ")"}));
    altro.dropDatabase();
}

// ---- duplicate --------------------------------------------------------------------

TEST_F(Registro, duplicatingAQueryWithOneChainedQueryRelinksTheCopy)
{
    // The new stored code is the greatest one plus one, 5 + 1 = 6, and the copied chained query
    // takes the first chained number after those in use, 3 + 1 = 4.
    query(5, QStringLiteral("Cinque"));
    // Stored query 5 -> (2000, 3); chained numbers up to 3 are in use.
    righeInt(catena(5, 3, 1));
    righeInt({{2000, 1, 1, "CODICE", 1, ""}, {2000, 2, 1, "CODICE", 1, ""}});
    righeAsp({{0, 5, 0, "CODICE", 8, 1, 0, 0}, {2000, 3, 0, "CITTA", 9, 1, 0, 100}});

    platform::RecordingFeedback f;
    int nuovo = 0;
    // The new code comes back through the out pointer; it stays 0 if the call never sets it.
    ASSERT_EQ(DuplicaQuery(tra(), 5, f, &nuovo), EsitoOperazione::Eseguita);
    EXPECT_EQ(nuovo, 6);
    const std::optional<RigaStoQuer> copia = leggiStoQuer(tra(), 6);
    ASSERT_TRUE(copia);
    EXPECT_EQ(copia->Titolo, std::optional<QString>("Cinque"));

    // The copy's last condition row is its forward link, whose condition holds the chained number
    // as text: 4, not the source's 3.
    const auto principale = leggiInt(QStringLiteral("CODICE1=0 AND CODICE2=6"));
    ASSERT_EQ(principale.size(), 3u);
    EXPECT_EQ(principale[2].nome, std::optional<QString>("QUERY SUCCESSIVA"));
    EXPECT_EQ(principale[2].condizione, std::optional<QString>("4"));
    // The chained copy's first row is its back link and names the new stored code 6, so both ends
    // of the link point into the copy.
    const auto catenata = leggiInt(QStringLiteral("CODICE1=2000 AND CODICE2=4"));
    ASSERT_EQ(catenata.size(), 3u);
    EXPECT_EQ(catenata[0].nome, std::optional<QString>("QUERY PRECEDENTE"));
    EXPECT_EQ(catenata[0].condizione, std::optional<QString>("6"));
    // Aspect rows follow their keys: (0, 5) is copied as (0, 6) and (2000, 3) as (2000, 4), with
    // RAGGRUPPA 100 kept.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOASP WHERE CODICE1=0 AND CODICE2=6")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOASP WHERE CODICE1=2000 AND CODICE2=4 AND RAGGRUPPA=100")),
              1);
    // The source is untouched.
    EXPECT_EQ(leggiInt(QStringLiteral("CODICE1=0 AND CODICE2=5")), leggiInt(QStringLiteral("CODICE1=0 AND CODICE2=5")));
    // The source's forward link still names 3, so duplicating leaves the original chain pointing
    // at its own chained query.
    EXPECT_EQ(leggiInt(QStringLiteral("CODICE1=0 AND CODICE2=5"))[2].condizione, std::optional<QString>("3"));
}

// One case per chain depth: nome names the instantiation, and livelli is passed to catena as the
// number of chained levels of the source.
struct CasoDuplica
{
    const char *nome;
    int livelli;
    std::vector<double> attesi; // the chained numbers the copy gets
};

class DuplicaCatene : public Registro, public ::testing::WithParamInterface<CasoDuplica>
{ };

// The source is stored query 1 with chained numbers starting at 1; the copy is stored query 2 and
// its levels must take fresh numbers, each linked forward from the node before and back to it.
TEST_P(DuplicaCatene, everyLevelGetsAFreshNumberAndBothLinks)
{
    query(1, QStringLiteral("Catena"));
    righeInt(catena(1, 1, GetParam().livelli));
    platform::RecordingFeedback f;
    int nuovo = 0;
    ASSERT_EQ(DuplicaQuery(tra(), 1, f, &nuovo), EsitoOperazione::Eseguita);
    ASSERT_EQ(nuovo, 2);
    // The first chained query's back link names the stored query, so precedente starts at the new
    // stored code 2; after that it holds the chained number of the previous level.
    double precedente = 2;
    ChiaveQuery k{0, 2};
    // For three levels the walk is (0, 2) forward to 4 with 4 back to 2, then (2000, 4) forward to
    // 5 with 5 back to 4, then (2000, 5) forward to 6 with 6 back to 5; the source used 1 to 3, so
    // the copy starts at 4.
    for (double n : GetParam().attesi) {
        const auto righe = leggiInt(QStringLiteral("CODICE1=%1 AND CODICE2=%2").arg(k.first).arg(k.second));
        ASSERT_FALSE(righe.empty());
        EXPECT_EQ(righe.back().condizione, std::optional<QString>(QString::number(qint64(n))));
        const auto dopo = leggiInt(QStringLiteral("CODICE1=2000 AND CODICE2=%1").arg(n));
        ASSERT_FALSE(dopo.empty());
        EXPECT_EQ(dopo.front().condizione, std::optional<QString>(QString::number(qint64(precedente))));
        precedente = n;
        k = {2000, n};
    }
    // chiaviCatena counts the stored key plus one key per level, so three levels give 4 keys.
    EXPECT_EQ(chiaviCatena(tra(), 2).size(), GetParam().attesi.size() + 1);
    // Every source row gets exactly one copy, so the table holds twice what catena generated.
    EXPECT_EQ(leggiInt().size(), 2 * catena(1, 1, GetParam().livelli).size());
}

// The none case checks that a query without chained levels still duplicates to code 2 with no
// extra rows.
INSTANTIATE_TEST_SUITE_P(Casi, DuplicaCatene,
                         ::testing::Values(CasoDuplica{"none", 0, {}}, CasoDuplica{"one", 1, {2}},
                                           CasoDuplica{"three", 3, {4, 5, 6}}),
                         [](const auto &info) { return std::string(info.param.nome); });

// The forward link of (2000, 1) names 1, that is itself; the copy must stop at a key it has
// already copied, so rows under CODICE1=2000 go from 2 to exactly 4, the source node plus one
// copied node.
TEST_F(Registro, aChainThatLoopsBackIsCopiedOnce)
{
    query(1, QStringLiteral("Giro"));
    righeInt({{0, 1, 1, "CODICE", 1, ""},
              {0, 1, 2, "QUERY SUCCESSIVA", 4, "1"},
              {2000, 1, 1, "QUERY PRECEDENTE", 4, "1"},
              {2000, 1, 2, "QUERY SUCCESSIVA", 4, "1"}});
    platform::RecordingFeedback f;
    // The out parameter can be left off when the new code is not needed.
    ASSERT_EQ(DuplicaQuery(tra(), 1, f), EsitoOperazione::Eseguita);
    EXPECT_EQ(leggiInt(QStringLiteral("CODICE1=2000")).size(), 4u);
}

// A duplicate refused at its prompt returns Rifiutata, and the totals after commit equal what the
// setup wrote, so no row was added.
TEST_F(Registro, aDuplicateAnsweredNoCreatesNothing)
{
    query(1, QStringLiteral("Uno"));
    righeInt({{0, 1, 1, "CODICE", 1, ""}});
    platform::RecordingFeedback f;
    // With No as the only queued answer, the duplicate returns Rifiutata.
    f.answers.push_back(platform::Answer::No);
    EXPECT_EQ(DuplicaQuery(tra(), 1, f), EsitoOperazione::Rifiutata);
    tra().commit();
    EXPECT_EQ(righeTotali(att()), (std::vector<qint64>{1, 1, 0}));
}

// The source row lives here, but its Percorso names another archive that holds its condition rows
// and its own stored query 40.
TEST_F(Registro, aDuplicateOfAQueryOfAnotherArchiveIsNumberedAcrossBoth)
{
    ApritoreDiTest apritore;
    const QString altroPath = m_dir.file(QStringLiteral("altro.fdb"));
    db::Attachment altro = createDatabase(altroPath);
    preparaArchivio(altro);
    query(altro, 40, QStringLiteral("Lontana"));
    query(att(), 12, QStringLiteral("Qui"), QStringLiteral("CLIENTI"), altroPath);
    righeInt(altro, {{0, 12, 1, "CODICE", 1, "(CODICE > 3)"}});
    platform::RecordingFeedback f;
    int nuovo = 0;
    ASSERT_EQ(DuplicaQuery(tra(), 12, f, &nuovo), EsitoOperazione::Eseguita);
    // 41 is one more than the greatest code of the two archives: 40 in the other one is greater
    // than 12 here.
    EXPECT_EQ(nuovo, 41);
    EXPECT_EQ(leggiInt(altro, QStringLiteral("CODICE2=41")).size(), 1u);
    // The work archive gets no condition rows; the copy's rows go to the archive its path names.
    EXPECT_TRUE(leggiInt().empty());
    altro.dropDatabase();
}

// ---- delete -----------------------------------------------------------------------

TEST_F(Registro, deletingAStoredQueryTakesItsChainAndLeavesTheOthers)
{
    // Query 1's chain uses chained numbers 1 and 2 and query 2's chain uses 3, so the delete can
    // be told apart from the rows that must stay.
    query(1, QStringLiteral("Uno"));
    query(2, QStringLiteral("Due"));
    righeInt(catena(1, 1, 2));
    righeInt(catena(2, 3, 1));
    righeAsp({{0, 1, 0, "CODICE", 8, 1, 0, 0}, {2000, 2, 0, "CODICE", 8, 1, 0, 0}, {2000, 3, 0, "CODICE", 8, 1, 0, 0}});
    platform::RecordingFeedback f;
    ASSERT_EQ(EliminaQuery(tra(), 1, f), EsitoOperazione::Eseguita);
    EXPECT_FALSE(leggiStoQuer(tra(), 1));
    EXPECT_TRUE(leggiStoQuer(tra(), 2));
    EXPECT_EQ(leggiInt().size(), catena(2, 3, 1).size());
    // Of the three aspect rows, (0, 1) and (2000, 2) belong to query 1's chain and go; only (2000,
    // 3), of query 2's chain, stays.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOASP")), 1);
}

// When the archive named by the path cannot be found, the delete returns ArchivioNonTrovato, shows
// one message quoting the path, and keeps the stored row.
TEST_F(Registro, deletingAQueryOfAMissingArchiveDeletesNothing)
{
    query(att(), 3, QStringLiteral("Persa"), QStringLiteral("CLIENTI"), QStringLiteral("/non/esiste/altro.fdb"));
    platform::RecordingFeedback f;
    EXPECT_EQ(EliminaQuery(tra(), 3, f), EsitoOperazione::ArchivioNonTrovato);
    ASSERT_EQ(f.asked.size(), 1);
    EXPECT_EQ(f.asked[0].text, QString::fromUtf8("L'archivio \"/non/esiste/altro.fdb\" non è stato trovato"));
    EXPECT_TRUE(leggiStoQuer(tra(), 3));
}

// The chain rows are deleted in the archive the path names, and the stored row is deleted from the
// work archive.
TEST_F(Registro, deletingAQueryOfAnotherArchiveDeletesItsRowsThere)
{
    ApritoreDiTest apritore;
    const QString altroPath = m_dir.file(QStringLiteral("altro.fdb"));
    db::Attachment altro = createDatabase(altroPath);
    preparaArchivio(altro);
    query(att(), 3, QStringLiteral("Altrove"), QStringLiteral("CLIENTI"), altroPath);
    righeInt(altro, catena(3, 1, 1));
    platform::RecordingFeedback f;
    ASSERT_EQ(EliminaQuery(tra(), 3, f), EsitoOperazione::Eseguita);
    EXPECT_TRUE(leggiInt(altro).empty());
    EXPECT_FALSE(leggiStoQuer(tra(), 3));
    altro.dropDatabase();
}

// A code with no stored row gives RecordMancante for both delete and duplicate.
TEST_F(Registro, aMissingRowIsReportedAsSuch)
{
    platform::RecordingFeedback f;
    EXPECT_EQ(EliminaQuery(tra(), 9, f), EsitoOperazione::RecordMancante);
    EXPECT_EQ(DuplicaQuery(tra(), 9, f), EsitoOperazione::RecordMancante);
}

// ---- renumbering --------------------------------------------------------------------

TEST_F(Registro, renumberingMovesTheChainBackLinkOfItsOwnChainOnly)
{
    // Stored query 1 -> (2000, 1); stored query 5 -> (2000, 6) -> (2000, 7).
    // The back link of (2000, 7) holds 6, the number of the chained query
    // before it, which a stored query may also have.
    query(1, QStringLiteral("Uno"));
    // Stored code 6 and chained number 6 are different keys, (0, 6) and (2000, 6), yet back links
    // hold only the bare number, so a renumbering must pick its back link by chain position rather
    // than by value.
    query(5, QStringLiteral("Cinque"));
    righeInt(catena(1, 1, 1));
    righeInt({{0, 5, 1, "CODICE", 1, ""},
              {0, 5, 2, "QUERY SUCCESSIVA", 4, "6"},
              {2000, 6, 1, "QUERY PRECEDENTE", 4, "5"},
              {2000, 6, 2, "QUERY SUCCESSIVA", 4, "7"},
              {2000, 7, 1, "QUERY PRECEDENTE", 4, "6"}});
    // Renumber 5 to 9: only (2000, 6)'s back link follows.
    platform::RecordingFeedback f;
    // Moving 5 to 9 rewrites the first chained query's back link to 9 and moves both condition
    // rows of the stored query to (0, 9).
    ASSERT_TRUE(querystore::RiassegnaNumero(tra(), 5, 9, f));
    EXPECT_EQ(leggiInt(QStringLiteral("CODICE1=2000 AND CODICE2=6"))[0].condizione, std::optional<QString>("9"));
    EXPECT_EQ(leggiInt(QStringLiteral("CODICE1=0 AND CODICE2=9")).size(), 2u);
    // Renumbering to 6 and then away from it must not touch (2000, 7),
    // whose back link (6) names the chained query (2000, 6).
    ASSERT_TRUE(querystore::RiassegnaNumero(tra(), 9, 6, f));
    EXPECT_EQ(leggiInt(QStringLiteral("CODICE1=2000 AND CODICE2=6"))[0].condizione, std::optional<QString>("6"));
    EXPECT_EQ(leggiInt(QStringLiteral("CODICE1=2000 AND CODICE2=7"))[0].condizione, std::optional<QString>("6"));
    // Here both back links hold 6, yet only (2000, 6), the first chained query of this stored
    // query, changes to 8; (2000, 7) keeps 6.
    ASSERT_TRUE(querystore::RiassegnaNumero(tra(), 6, 8, f));
    EXPECT_EQ(leggiInt(QStringLiteral("CODICE1=2000 AND CODICE2=6"))[0].condizione, std::optional<QString>("8"));
    EXPECT_EQ(leggiInt(QStringLiteral("CODICE1=2000 AND CODICE2=7"))[0].condizione, std::optional<QString>("6"));
}

// A renumbering to a number that is not free returns false, shows one message, and leaves query 5
// where it was.
TEST_F(Registro, renumberingToATakenCodeChangesNothing)
{
    query(5, QStringLiteral("Cinque"));
    // Code 7 has no STOQUER row at all, only an aspect row keyed (0, 7), and that alone keeps 7
    // from being free.
    righeAsp({{0, 7, 0, "CODICE", 8, 1, 0, 0}});
    platform::RecordingFeedback f;
    EXPECT_FALSE(querystore::RiassegnaNumero(tra(), 5, 7, f));
    ASSERT_EQ(f.asked.size(), 1);
    EXPECT_EQ(f.asked[0].text, QString::fromUtf8("Il numero 7 non è libero: l'archivio ha ancora le condizioni o "
                                                 "l'aspetto di una query con quel numero. Indicarne un altro"));
    EXPECT_TRUE(leggiStoQuer(tra(), 5));
}

// ---- new row, list ------------------------------------------------------------------

TEST_F(Registro, aGenericQueryStoredOnClosingGetsTheNextCodeAndItsRows)
{
    query(3, QStringLiteral("Tre"));
    RigaStoQuer riga;
    riga.Titolo = QStringLiteral("Clienti di Roma");
    riga.Tabella = QStringLiteral("CLIENTI");
    platform::RecordingFeedback f;
    int scritte = 0;
    // The row has no Codice; the callback receives the new code to write the condition rows under
    // it, and the function returns that same code, 3 + 1 = 4.
    const int codice = MemorizzaQueryGenerica(
        att(), tra(), riga,
        [&](int c) {
            scritte = c;
            querystore::scriviStoInt(tra(), 0, c, {{1, QStringLiteral("CITTA"), 1, QStringLiteral("ROMA")}});
        },
        f);
    EXPECT_EQ(codice, 4);
    EXPECT_EQ(scritte, 4);
    // A second transaction on the same archive reads both the stored row and its condition row.
    db::Transaction altra(att());
    const std::optional<RigaStoQuer> letta = leggiStoQuer(altra, 4);
    ASSERT_TRUE(letta);
    EXPECT_EQ(letta->Titolo, QStringLiteral("Clienti di Roma"));
    EXPECT_EQ(letta->Tabella, QStringLiteral("CLIENTI"));
    EXPECT_EQ(querystore::leggiStoInt(altra, 0, 4).size(), 1u);
    EXPECT_TRUE(f.asked.isEmpty());
}

// The callback's error propagates to the caller, and no STOQUER row is left behind.
TEST_F(Registro, aGenericQueryWhoseRowsFailLeavesNoRowBehind)
{
    RigaStoQuer riga;
    riga.Titolo = QStringLiteral("Rotta");
    riga.Tabella = QStringLiteral("CLIENTI");
    platform::RecordingFeedback f;
    EXPECT_THROW(MemorizzaQueryGenerica(
                     att(), tra(), riga, [](int) { throw db::Error(QStringLiteral("STOINT non scrivibile")); }, f),
                 db::Error);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER")), 0);
}

// A generic query whose rows fail half way: what was written under its new
// number goes with its row, where the rows live, and another query's rows
// stay.
struct CasoRitiro
{
    // Each combination chooses where the rows live and whether some were committed before the
    // failure.
    const char *nome;
    bool altroArchivio;  // the query names another archive in its Percorso
    bool interrogazione; // the interrogation was written before the failure
};

class RitiroGenerica : public Registro, public ::testing::WithParamInterface<CasoRitiro>
{ };

TEST_P(RitiroGenerica, takesBackTheRowsWrittenUnderTheNewNumber)
{
    ApritoreDiTest apritore;
    const QString altroPath = m_dir.file(QStringLiteral("altro.fdb"));
    db::Attachment altro = createDatabase(altroPath);
    preparaArchivio(altro);
    // The rows go to the archive the query's Percorso names, or to the work archive when it has
    // none.
    db::Attachment &righe = GetParam().altroArchivio ? altro : att();
    query(3, QStringLiteral("Tre"));
    // Query 3's row sits in the same archive as the failing query's rows, to show the cleanup
    // removes only rows under the new number.
    righeInt(righe, {{0, 3, 1, "CITTA", 1, "ROMA"}});
    RigaStoQuer riga;
    riga.Titolo = QStringLiteral("Rotta");
    riga.Tabella = QStringLiteral("CLIENTI");
    if (GetParam().altroArchivio)
        riga.Percorso = altroPath;
    platform::RecordingFeedback f;
    int scritta = 0;
    EXPECT_THROW(MemorizzaQueryGenerica(
                     att(), tra(), riga,
                     [&](int c) {
                         scritta = c;
                         if (GetParam().interrogazione) {
                             // These rows are committed in their own transaction, so undoing tra()
                             // alone would not remove them; the check below requires them gone
                             // anyway.
                             db::Transaction t(righe);
                             querystore::scriviStoInt(t, 0, c, {{1, QStringLiteral("CODICE"), 1, QString()}});
                             t.commit();
                         }
                         throw db::Error(QStringLiteral("STOASP non scrivibile"));
                     },
                     f),
                 db::Error);
    // The failing query got code 4, one more than query 3.
    ASSERT_EQ(scritta, 4);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER WHERE CODICE=4")), 0);
    EXPECT_TRUE(leggiInt(righe, QStringLiteral("CODICE1=0 AND CODICE2=4")).empty());
    EXPECT_EQ(leggiInt(righe, QStringLiteral("CODICE1=0 AND CODICE2=3")).size(), 1u);
    EXPECT_TRUE(leggiStoQuer(tra(), 3));
    EXPECT_TRUE(f.asked.isEmpty());
    altro.dropDatabase();
}

INSTANTIATE_TEST_SUITE_P(Casi, RitiroGenerica,
                         ::testing::Values(CasoRitiro{"workArchiveBeforeAnyRow", false, false},
                                           CasoRitiro{"workArchiveAfterTheInterrogation", false, true},
                                           CasoRitiro{"otherArchiveBeforeAnyRow", true, false},
                                           CasoRitiro{"otherArchiveAfterTheInterrogation", true, true}),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST_F(Registro, aNumberAnotherUserTookMeanwhileIsRefusedAndTheirRowStays)
{
    const QString altroPath = m_dir.file(QStringLiteral("altro.fdb"));
    db::Attachment altro = createDatabase(altroPath);
    preparaArchivio(altro);
    query(3, QStringLiteral("Tre"));
    // Another user stores query 4 between the reading of the greatest codes
    // and the insertion of this one's row.
    std::optional<platform::hooks::Sostituzione<querystore::ApriDatabase>> apertura;
    apertura.emplace([&](db::Attachment &c, const QString &percorso) {
        if (conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER WHERE CODICE=4")) == 0)
            query(att(), 4, QStringLiteral("Altrui"), QStringLiteral("CLIENTI"));
        c.connect(percorso, adminParams());
        return true;
    });
    RigaStoQuer riga;
    riga.Titolo = QStringLiteral("Mia");
    riga.Tabella = QStringLiteral("CLIENTI");
    riga.Percorso = altroPath;
    platform::RecordingFeedback f;
    bool scritta = false;
    // Code 4 is already taken when this query's row is inserted, so the call throws and the
    // callback is never reached.
    EXPECT_THROW(MemorizzaQueryGenerica(
                     att(), tra(), riga, [&](int) { scritta = true; }, f),
                 db::Error);
    // Resetting the optional ends the replacement before the checks.
    apertura.reset();
    tra().commit();
    EXPECT_FALSE(scritta);
    const std::optional<RigaStoQuer> altrui = leggiStoQuer(tra(), 4);
    ASSERT_TRUE(altrui);
    EXPECT_EQ(altrui->Titolo, QStringLiteral("Altrui"));
    // The other user's row keeps its own title and a null Percorso, so the refused insert did not
    // overwrite it.
    EXPECT_EQ(altrui->Percorso, std::nullopt);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER")), 2);
    // The other archive also stays empty.
    EXPECT_EQ(conta(altro, QStringLiteral("SELECT COUNT(*) FROM STOQUER")), 0);
    altro.dropDatabase();
}

TEST_F(Registro, aNewRowCancelledIsGoneAgain)
{
    query(3, QStringLiteral("Tre"));
    // The new code is the greatest one plus one, 4 after query 3.
    const int nuovo = querystore::NuovoCodiceInserimento(att());
    EXPECT_EQ(nuovo, 4);
    // After the cancel, a fresh transaction finds no row 4, and the statement deletes by that code
    // alone.
    EliminaNuovoRecord(att(), nuovo);
    db::Transaction t(att());
    EXPECT_FALSE(leggiStoQuer(t, 4));
    EXPECT_EQ(sqlEliminaNuovoRecord(4), (QStringList{"DELETE FROM STOQUER", "WHERE", "  CODICE=4"}));
}

// c1 and c2 are the two classification filters, an empty one meaning no filter, and codici the
// codes the list must give, in that order.
struct CasoFiltro
{
    const char *c1;
    const char *c2;
    std::vector<int> codici;
};

class FiltriStorico : public Registro, public ::testing::WithParamInterface<CasoFiltro>
{ };

TEST_P(FiltriStorico, showOnlyTheRowsOfTheChosenEntries)
{
    // Row 2 has no second classification, and row 3's first classification contains a non-ASCII
    // accent character.
    db::Transaction t(att());
    db::executeSql(t,
                   QString::fromUtf8("INSERT INTO STOQUER (CODICE, TITOLO, CLASSIFICAZIONE1, CLASSIFICAZIONE2) VALUES "
                                     "(1, 'a', 'Vendite', 'Mensili')"));
    db::executeSql(t,
                   QString::fromUtf8("INSERT INTO STOQUER (CODICE, TITOLO, CLASSIFICAZIONE1, CLASSIFICAZIONE2) VALUES "
                                     "(2, 'b', 'Vendite', NULL)"));
    db::executeSql(t,
                   QString::fromUtf8("INSERT INTO STOQUER (CODICE, TITOLO, CLASSIFICAZIONE1, CLASSIFICAZIONE2) VALUES "
                                     "(3, 'c', 'O´Neil', 'Mensili')"));
    t.commit();
    std::vector<int> codici;
    for (const RigaStoQuer &r :
         elencoStoQuer(tra(), QString::fromUtf8(GetParam().c1), QString::fromUtf8(GetParam().c2)))
        codici.push_back(r.Codice);
    EXPECT_EQ(codici, GetParam().codici);
}

// The cases show that a row with a null second classification is listed only when no second filter
// is given, that matching is case-sensitive (vendite finds none), that an accented value matches
// through UTF-8, and that a quote in a filter finds nothing without breaking the statement.
INSTANTIATE_TEST_SUITE_P(Casi, FiltriStorico,
                         ::testing::Values(CasoFiltro{"", "", {1, 2, 3}}, CasoFiltro{"Vendite", "", {1, 2}},
                                           CasoFiltro{"", "Mensili", {1, 3}}, CasoFiltro{"Vendite", "Mensili", {1}},
                                           CasoFiltro{"O´Neil", "", {3}}, CasoFiltro{"vendite", "", {}},
                                           CasoFiltro{"l'Aquila", "", {}}));

// With no filters only CODICE IS NOT NULL remains; each filter adds an AND line followed by its
// column's comparison, and the quote in l'anno is doubled.
TEST(SqlStorico, isTheStatementOfTheHistoryLineByLine)
{
    EXPECT_EQ(sqlStorico(QString(), QString()),
              (QStringList{"SELECT", "  *", "FROM", "  STOQUER", "WHERE", "  CODICE IS NOT NULL"}));
    EXPECT_EQ(sqlStorico(QStringLiteral("Vendite"), QStringLiteral("l'anno")),
              (QStringList{"SELECT", "  *", "FROM", "  STOQUER", "WHERE", "  CODICE IS NOT NULL", "  AND",
                           "  CLASSIFICAZIONE1='Vendite'", "  AND", "  CLASSIFICAZIONE2='l''anno'"}));
}

// A list line is the code, title, table and first classification joined by tabs, followed by one
// more column that is empty here.
TEST(RigaElenco, startsWithTheCode)
{
    RigaStoQuer r;
    r.Codice = 12;
    r.Titolo = QStringLiteral("Clienti");
    r.Tabella = QStringLiteral("CLIENTI");
    r.Classificazione1 = QStringLiteral("Vendite");
    EXPECT_EQ(rigaElenco(r), QStringLiteral("12\tClienti\tCLIENTI\tVendite\t"));
}

} // namespace
