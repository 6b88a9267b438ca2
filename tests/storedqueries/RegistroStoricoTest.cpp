// The history of the registry without its window: the record lock between
// two sessions, the answers of the renumbering, and what each operation
// leaves when the user declines or the server refuses.

#include "ArchivioQuery.h"

#include "storedqueries/RegistroStorico.h"

#include <gtest/gtest.h>

using namespace vardof;
using namespace vardof::storedqueries;
using namespace vardof::test;

namespace {

// Tests RegistroStorico against an archive seeded with stored queries 1 and 2 and one related row
// for query 1. The checks cover the record lock shared by two sessions, each answer of the
// renumbering, and what deleting, duplicating, cancelling and importing leave behind when the user
// declines or a lock refuses. Every message is recorded in m_avvisi, and each call of chiudiLista
// is counted in m_chiusure, so a test can compare both the exact dialogue and how many times the
// list was closed. AltraSessione gives a second connection with its own registry and feedback, so
// one session can hold a lock the other must meet.
class Storico : public ArchivioQuery
{
protected:
    void SetUp() override
    {
        ArchivioQuery::SetUp();
        query(1, QStringLiteral("Uno"));
        query(2, QStringLiteral("Due"));
        righeInt({{0, 1, 1, "CITTA", 1, "ROMA"}});
        m_registro = std::make_unique<RegistroStorico>(att(), m_avvisi);
        // The list is not really closed here, only counted, so a test can tell whether an
        // operation went as far as writing: a count of 0 means it stopped before.
        m_registro->chiudiLista = [this] { ++m_chiusure; };
        // An ASSERT inside SetUp stops the test at once if the registry cannot open, so no test
        // body runs on a half-built fixture.
        ASSERT_TRUE(m_registro->apri());
    }
    void TearDown() override
    {
        // The registry is dropped before the base TearDown, while the archive connection it was
        // built on is still open.
        m_registro.reset();
        ArchivioQuery::TearDown();
    }
    QStringList detti() const
    {
        // The texts are gathered in the order they were asked, so tests compare whole sequences,
        // including repeated questions.
        QStringList out;
        for (const auto &q : m_avvisi.asked)
            out << q.text;
        return out;
    }
    // A second user of the same archive, with a history of its own.
    struct AltraSessione
    {
        explicit AltraSessione(const QString &percorso)
        {
            att.connect(percorso, adminParams());
            registro = std::make_unique<RegistroStorico>(att, avvisi);
            registro->apri();
        }
        ~AltraSessione()
        {
            // The same order as the fixture's own teardown: registry first, then the connection it
            // uses.
            registro.reset();
            att.disconnect();
        }
        db::Attachment att;
        platform::RecordingFeedback avvisi;
        std::unique_ptr<RegistroStorico> registro;
    };

    platform::RecordingFeedback m_avvisi;
    std::unique_ptr<RegistroStorico> m_registro;
    int m_chiusure = 0;
};

// Locks are taken per record. Session one holding 1 does not stop the other from taking 2, and
// after libera the other can take 1. Code 9 has no row, so locking it fails with the
// deleted-elsewhere message in the main session. The other session sees exactly one refusal, the
// busy message.
TEST_F(Storico, aRowLockedForEditIsRefusedToAnotherSessionUntilReleased)
{
    AltraSessione altra(dbPath());
    ASSERT_TRUE(m_registro->blocca(1));
    EXPECT_FALSE(altra.registro->blocca(1));
    EXPECT_TRUE(altra.registro->blocca(2));
    m_registro->libera();
    EXPECT_TRUE(altra.registro->blocca(1));
    EXPECT_FALSE(m_registro->blocca(9));
    EXPECT_EQ(altra.avvisi.asked.size(), 1);
    EXPECT_EQ(altra.avvisi.asked[0].text, QStringLiteral("Record impegnato in un'altra sessione"));
    EXPECT_EQ(detti(), QStringList{"Record eliminato in un'altra sessione"});
}

// Answering No to the save leaves the row unsaved and still locked by this session. The second
// call has no answer queued; it saves the new title and frees the lock, so the other session can
// take the row.
TEST_F(Storico, aSaveAnsweredNoKeepsTheRowLockedForItsUser)
{
    AltraSessione altra(dbPath());
    ASSERT_TRUE(m_registro->blocca(2));
    RigaStoQuer riga = *leggiStoQuer(m_registro->transazione(), 2);
    riga.Titolo = QStringLiteral("Due bis");
    m_avvisi.answers.push_back(platform::Answer::No);
    EXPECT_FALSE(m_registro->memorizza(riga));
    EXPECT_FALSE(altra.registro->blocca(2));
    EXPECT_TRUE(m_registro->memorizza(riga));
    EXPECT_TRUE(altra.registro->blocca(2));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER WHERE CODICE=2 AND TITOLO='Due bis'")), 1);
}

// The order of the recorded messages shows the lock is checked before confirmation. The middle
// elimina reports the busy record without asking first. A cancelled delete writes nothing and
// keeps no lock. A completed one closes the list once and removes both the STOQUER row and its
// related rows.
TEST_F(Storico, aDeleteCancelledLeavesTheRowAndItsLockFree)
{
    AltraSessione altra(dbPath());
    m_avvisi.answers.push_back(platform::Answer::Cancel);
    EXPECT_FALSE(m_registro->elimina(1));
    EXPECT_EQ(m_chiusure, 0);
    EXPECT_TRUE(altra.registro->blocca(1));
    // Held by the other session, it cannot be deleted either.
    EXPECT_FALSE(m_registro->elimina(1));
    altra.registro->libera();
    EXPECT_TRUE(m_registro->elimina(1));
    EXPECT_EQ(m_chiusure, 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER WHERE CODICE=1")), 0);
    EXPECT_TRUE(leggiInt().empty());
    EXPECT_EQ(detti(), (QStringList{"Confermare eliminazione record e relativa query collegata?",
                                    "Record impegnato in un'altra sessione",
                                    "Confermare eliminazione record e relativa query collegata?"}));
}

TEST_F(Storico, cancellingANewRowDeletesItAndAnEditedOneStays)
{
    // The new code is 3, one past the two seeded queries.
    const std::optional<int> nuovo = m_registro->nuovo();
    ASSERT_EQ(nuovo, 3);
    // The flag decides the outcome. With true the new row is deleted, and with false row 2 stays
    // as it is. The count goes back to 2, and nothing is asked.
    m_registro->annulla(*nuovo, true);
    m_registro->annulla(2, false);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER")), 2);
    EXPECT_TRUE(detti().isEmpty());
}

// The first duplicate is answered No, returns nothing and never closes the list. The second has no
// answer queued; it creates query 3 and copies query 1's related row under CODICE2=3.
TEST_F(Storico, aDuplicateDeclinedGivesNothingToShow)
{
    m_avvisi.answers.push_back(platform::Answer::No);
    EXPECT_EQ(m_registro->duplica(1), std::nullopt);
    EXPECT_EQ(m_chiusure, 0);
    EXPECT_EQ(m_registro->duplica(1), 3);
    EXPECT_EQ(m_chiusure, 1);
    EXPECT_EQ(leggiInt(QStringLiteral("CODICE2=3")).size(), 1u);
}

// One renumbering case: the text typed for the new code and the expected return, message and count
// of closings.
struct CasoRinumera
{
    const char *nome;
    const char *risposta;
    std::optional<int> mostra; // the code the list goes back to
    const char *detto;         // the message, "" for none
    int chiusure;              // times the list was closed to write
};

class Rinumera : public Storico, public ::testing::WithParamInterface<CasoRinumera>
{ };

TEST_P(Rinumera, answersWhatTheListShowsNext)
{
    EXPECT_EQ(m_registro->rinumera(1, QString::fromUtf8(GetParam().risposta)), GetParam().mostra);
    const QString detto = QString::fromUtf8(GetParam().detto);
    EXPECT_EQ(detti(), detto.isEmpty() ? QStringList() : QStringList{detto});
    EXPECT_EQ(m_chiusure, GetParam().chiusure);
    // Row 1 should be gone only when a different code came back. In the "free" case 7 comes back,
    // so no row with CODICE=1 remains, while every refused case leaves it in place.
    const bool mossa = GetParam().mostra && *GetParam().mostra != 1;
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER WHERE CODICE=1")), mossa ? 0 : 1);
}

// Input that is only blank returns nothing and says nothing. Non-numbers, zero and negatives share
// one message. Code 2 is already taken. " 7 " is trimmed, accepted, and closes the list once
// before moving the query.
INSTANTIATE_TEST_SUITE_P(
    Casi, Rinumera,
    ::testing::Values(
        CasoRinumera{"empty", "  ", std::nullopt, "", 0},
        CasoRinumera{"notANumber", "sette", std::nullopt, "Il codice della query deve essere un numero intero positivo",
                     0},
        CasoRinumera{"zero", "0", std::nullopt, "Il codice della query deve essere un numero intero positivo", 0},
        CasoRinumera{"negative", "-4", std::nullopt, "Il codice della query deve essere un numero intero positivo", 0},
        CasoRinumera{"taken", "2", std::nullopt, "Il numero 2 è già di un'altra query: indicarne un altro", 0},
        CasoRinumera{"free", " 7 ", 7, "", 1}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(Storico, aGoneRowIsToldWhenQuestioned)
{
    // The row is deleted in SQL behind the registry's back, so only rinnova can notice it.
    exec(QStringLiteral("DELETE FROM STOQUER WHERE CODICE=2"));
    m_registro->rinnova();
    // Asking for the gone row yields nothing and reports it as deleted elsewhere, while row 1 is
    // still read with its title.
    EXPECT_FALSE(m_registro->rigaDaInterrogare(2));
    ASSERT_TRUE(m_registro->rigaDaInterrogare(1));
    EXPECT_EQ(m_registro->rigaDaInterrogare(1)->Titolo, QStringLiteral("Uno"));
    EXPECT_EQ(detti(), QStringList{"Record eliminato in un'altra sessione"});
}

TEST_F(Storico, aDefinitionFileThatDoesNotOpenTouchesNothing)
{
    std::optional<int> ultimo = 5;
    const QString file = m_dir.file(QStringLiteral("manca.txt"));
    // A file that cannot be opened makes the load fail before the list is closed, with the file's
    // path in the message.
    EXPECT_FALSE(m_registro->caricaDefinizione(file, ultimo));
    EXPECT_EQ(m_chiusure, 0);
    EXPECT_EQ(detti(), QStringList{"Impossibile aprire file \"" + file + "\"!"});
}

TEST_F(Storico, aDefinitionWrittenAndReadBackAddsTheQueryWithItsRows)
{
    // A round trip: query 1's definition lines are written to a file and loaded back. The import
    // becomes query 3, sets ultimo to 3, closes the list once and copies the related row under
    // CODICE2=3. It first asks whether to store the last changes and then reports completion.
    const std::optional<QStringList> righe = m_registro->definizione(1);
    ASSERT_TRUE(righe);
    const QString file = m_dir.file(QStringLiteral("uno.txt"));
    ASSERT_TRUE(m_registro->scriviDefinizione(file, *righe));
    std::optional<int> ultimo;
    ASSERT_TRUE(m_registro->caricaDefinizione(file, ultimo));
    EXPECT_EQ(ultimo, 3);
    EXPECT_EQ(m_chiusure, 1);
    EXPECT_EQ(leggiInt(QStringLiteral("CODICE2=3")).size(), 1u);
    EXPECT_EQ(detti(), (QStringList{"Memorizzo le ultime modifiche?", "Importazione completa."}));
}

} // namespace
