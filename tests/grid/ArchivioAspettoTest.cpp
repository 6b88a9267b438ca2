// The stored layouts on a real database: written and read back per user and
// situation, the settings and their defaults, the switch that turns
// remembering off, the search-dialog memory, the reset, the copy from
// another user and the cleanup.

#include "grid/ArchivioAspetto.h"

#include "db/Error.h"
#include "db/Statement.h"
#include "support/FbFixture.h"

#include <gtest/gtest.h>

using namespace vardof;
using namespace vardof::grid;

namespace {

// Fixture for the archive tests: FbFixture supplies the database and att(), and SetUp adds the
// layout tables, so each test starts from empty tables it can write to straight away.
class Archivio : public test::FbFixture
{
protected:
    void SetUp() override
    {
        FbFixture::SetUp();
        CreaTabelleAspetto(att());
    }
    // Runs one single-value query in its own transaction and returns it as a 64-bit integer, or -1
    // when the value does not convert; a count of zero therefore never looks like a failed
    // conversion.
    qint64 conta(const QString &sql)
    {
        db::Transaction t(att());
        return db::toInt64(*db::queryValue(t, sql)).value_or(-1);
    }
};

// Builds a column as the grid shows it, in lower case, so the tests can check that the archive
// stores field name and origin upper-cased; colonna("codice", 60) gives field "codice", origin
// "stoquer.codice", title "codice", width 60, colour 0, visible.
ColonnaAttuale colonna(const char *nome, int larghezza, const char *titolo = "", int colore = 0, bool visibile = true)
{
    ColonnaAttuale c;
    c.nomeCampo = QString::fromLatin1(nome);
    c.origine = QStringLiteral("stoquer.") + QString::fromLatin1(nome);
    c.larghezza = larghezza;
    // An empty title literal has a zero first character, so the column falls back to its field
    // name as title.
    c.titolo = *titolo ? QString::fromLatin1(titolo) : c.nomeCampo;
    c.colore = colore;
    c.visibile = visibile;
    return c;
}

// Single-key sort state; the key's expression is "STOQUER." followed by the name, e.g.
// "STOQUER.TITOLO".
StatoOrdinamento singola(const char *nome, int direzione)
{
    StatoOrdinamento s;
    s.modo = ModoOrdinamento::Singolo;
    s.singola = ChiaveOrdinamento{QString::fromLatin1(nome), QStringLiteral("STOQUER.") + nome, 0, direzione};
    return s;
}

// Multiple-key sort state; keys go into the list in the order given, and that order is what the
// read-back comparison expects.
StatoOrdinamento multipla(std::initializer_list<std::pair<const char *, int>> chiavi)
{
    StatoOrdinamento s;
    s.modo = ModoOrdinamento::Multiplo;
    for (const auto &[nome, dir] : chiavi)
        s.lista.push_back({QString::fromLatin1(nome), QStringLiteral("STOQUER.") + nome, 0, dir});
    return s;
}

// One grid's expected saved state: the key it is stored under, the columns in screen order and the
// sort.
struct Layout
{
    ChiaveAspetto chiave;
    std::vector<ColonnaAttuale> colonne;
    StatoOrdinamento ordinamento;
};

} // namespace

// Creating the tables a second time must not throw, and each of the four names must then appear
// exactly once among the database's relations.
TEST_F(Archivio, creationIsIdempotentAndMakesTheFourTables)
{
    CreaTabelleAspetto(att());
    for (const char *t : {"STOASP1", "STOPOS1", "SETGRID", "TABX"})
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='%1'").arg(t)), 1)
            << t;
}

// Two users (1 and 7) and two situations (1 and 3) in project 526. The columns cover a custom
// title, a colour, a hidden column and a colour with the high bit set. The sorts cover single
// ascending, multiple, single descending and a default-constructed state.
TEST_F(Archivio, layoutsOfTwoUsersAndTwoSituationsComeBackEachTheirOwn)
{
    const std::vector<Layout> layouts = {
        {{526, 1, 1},
         {colonna("codice", 60), colonna("titolo", 200, "Titolo della query", 0x00FF00),
          colonna("note", 90, "", 0, false)},
         singola("TITOLO", Crescente)},
        {{526, 3, 1},
         {colonna("titolo", 150), colonna("codice", 40, "Cod.")},
         multipla({{"TITOLO", Crescente}, {"CODICE", Decrescente}})},
        {{526, 1, 7},
         {colonna("note", 300, "Annotazioni", int(0x80000005u)), colonna("codice", 55)},
         singola("CODICE", Decrescente)},
        {{526, 3, 7}, {colonna("codice", 70)}, StatoOrdinamento{}},
    };
    // All four layouts are written before any is read, so a read that picked up rows of another
    // key would show up as a wrong count or a wrong name.
    const ArchivioAspetto a(att());
    for (const Layout &l : layouts)
        a.scrivi(l.chiave, l.colonne, l.ordinamento);

    for (const Layout &l : layouts) {
        SCOPED_TRACE(
            QStringLiteral("utente %1 situazione %2").arg(l.chiave.utente).arg(l.chiave.situazione).toStdString());
        const std::vector<RigaAspetto> righe = a.leggi(l.chiave);
        // Row count must match exactly, so rows of other keys must not leak into this key's read.
        ASSERT_EQ(righe.size(), l.colonne.size());
        for (size_t i = 0; i < righe.size(); ++i) {
            const ColonnaAttuale &c = l.colonne[i];
            const RigaAspetto &r = righe[i];
            EXPECT_EQ(r.nomeCampo, c.nomeCampo.toUpper());
            // Positions are numbered from 0 in the order the columns were given.
            EXPECT_EQ(r.posizione, int(i));
            // Widths come back as doubles equal to the integer written.
            EXPECT_EQ(r.larghezza, double(c.larghezza));
            EXPECT_EQ(r.nomeColonna, c.titolo);
            // A missing colour reads as an empty optional, which is compared as 0.
            EXPECT_EQ(r.colore.value_or(0), c.colore);
            // Visibility is stored as 1 or 0, not as a bool.
            EXPECT_EQ(r.visibile, c.visibile ? 1 : 0);
            EXPECT_EQ(r.origine, c.origine.toUpper());
            // The per-column sort code is whatever codiceOrdinamento derives from the written sort
            // state for that upper-cased field.
            EXPECT_EQ(r.ordinamento, codiceOrdinamento(l.ordinamento, c.nomeCampo.toUpper()));
        }
        // The stored layout is what is shown: saving again writes nothing.
        EXPECT_FALSE(aspettoCambiato(righe, l.colonne, l.ordinamento));
        // Stored mode: Multiplo comes back as Multiplo; both Singolo and the default-constructed
        // mode of the fourth layout come back as Singolo.
        const ModoOrdinamento modo = a.leggiModo(l.chiave);
        EXPECT_EQ(modo, l.ordinamento.modo == ModoOrdinamento::Multiplo ? ModoOrdinamento::Multiplo
                                                                        : ModoOrdinamento::Singolo);
        // The default mode is expected back as Singolo, matching the mode leggiOrdinamento was
        // given.
        StatoOrdinamento atteso = l.ordinamento;
        if (atteso.modo == ModoOrdinamento::Indeciso)
            atteso.modo = ModoOrdinamento::Singolo;
        const StatoOrdinamento letto = a.leggiOrdinamento(l.chiave, modo, {});
        // Keys are compared by name, direction and expression, in order; the third key field is
        // not compared.
        ASSERT_EQ(letto.chiavi().size(), atteso.chiavi().size());
        for (size_t k = 0; k < letto.chiavi().size(); ++k) {
            EXPECT_EQ(letto.chiavi()[k].nome, atteso.chiavi()[k].nome);
            EXPECT_EQ(letto.chiavi()[k].direzione, atteso.chiavi()[k].direzione);
            EXPECT_EQ(letto.chiavi()[k].espressione, atteso.chiavi()[k].espressione);
        }
    }
    // Other projects see nothing of these.
    EXPECT_TRUE(a.leggi({527, 1, 1}).empty());
}

// One rewrite case: the layout offered to salva and whether salva must report a change against the
// stored baseline.
struct CambioCase
{
    const char *nome;
    std::vector<ColonnaAttuale> colonne;
    StatoOrdinamento ordinamento;
    bool cambiato;
};

class Cambiamenti : public test::FbFixture, public ::testing::WithParamInterface<CambioCase>
{ };

// Baseline is codice 60, titolo 200, ascending on TITOLO for project 526, situation 3, user 1.
// salva returns true only when something differs. After a change, reading back must match the new
// layout exactly.
TEST_P(Cambiamenti, rewriteOnlyWhatDiffers)
{
    CreaTabelleAspetto(att());
    const ArchivioAspetto a(att());
    const ChiaveAspetto k{526, 3, 1};
    a.scrivi(k, {colonna("codice", 60), colonna("titolo", 200)}, singola("TITOLO", Crescente));
    // The baseline is written with scrivi and then compared through salva, so the result shows
    // what salva counts as a difference.
    EXPECT_EQ(a.salva(k, GetParam().colonne, GetParam().ordinamento), GetParam().cambiato);
    // Only for a change is the read-back checked; with no change nothing else is asserted.
    if (GetParam().cambiato) {
        EXPECT_FALSE(aspettoCambiato(a.leggi(k), GetParam().colonne, GetParam().ordinamento));
    }
}

// A different title alone ("soloTitolo") is not a change for salva. Width, column order, an extra
// column, direction, another key, no key and multiple mode each are.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cambiamenti,
    ::testing::Values(
        CambioCase{"uguale", {colonna("codice", 60), colonna("titolo", 200)}, singola("TITOLO", Crescente), false},
        CambioCase{"soloTitolo",
                   {colonna("codice", 60, "Altro"), colonna("titolo", 200)},
                   singola("TITOLO", Crescente),
                   false},
        CambioCase{"larghezza", {colonna("codice", 61), colonna("titolo", 200)}, singola("TITOLO", Crescente), true},
        CambioCase{
            "ordineColonne", {colonna("titolo", 200), colonna("codice", 60)}, singola("TITOLO", Crescente), true},
        CambioCase{"colonnaInPiu",
                   {colonna("codice", 60), colonna("titolo", 200), colonna("note", 10)},
                   singola("TITOLO", Crescente),
                   true},
        CambioCase{"direzione", {colonna("codice", 60), colonna("titolo", 200)}, singola("TITOLO", Decrescente), true},
        CambioCase{"altraChiave", {colonna("codice", 60), colonna("titolo", 200)}, singola("CODICE", Crescente), true},
        CambioCase{"nessunaChiave",
                   {colonna("codice", 60), colonna("titolo", 200)},
                   [] {
                       // A Singolo state with no key, which is not the same as the
                       // default-constructed state the other tests pass as {}.
                       StatoOrdinamento s;
                       s.modo = ModoOrdinamento::Singolo;
                       return s;
                   }(),
                   true},
        CambioCase{"multipla",
                   {colonna("codice", 60), colonna("titolo", 200)},
                   multipla({{"TITOLO", Crescente}, {"CODICE", Crescente}}),
                   true}),
    [](const auto &info) { return std::string(info.param.nome); });

// Field name and title are cut to 31 characters and origin to 64. The 45-character field name
// comes back upper-cased as its first 31 characters, and "T." plus 70 X's, 72 characters, comes
// back as 64.
TEST_F(Archivio, longNamesAreCutToWhatTheTableHolds)
{
    const ArchivioAspetto a(att());
    ColonnaAttuale c = colonna("un_nome_di_campo_molto_piu_lungo_di_trentuno", 50);
    c.titolo = QStringLiteral("Un titolo di colonna che supera i trentuno caratteri");
    c.origine = QStringLiteral("T.") + QString(70, QLatin1Char('X'));
    a.scrivi({526, 1, 1}, {c}, {});
    const std::vector<RigaAspetto> righe = a.leggi({526, 1, 1});
    ASSERT_EQ(righe.size(), 1u);
    EXPECT_EQ(righe[0].nomeCampo, QStringLiteral("UN_NOME_DI_CAMPO_MOLTO_PIU_LUNG"));
    EXPECT_EQ(righe[0].nomeCampo.size(), 31);
    EXPECT_EQ(righe[0].nomeColonna.size(), 31);
    EXPECT_EQ(righe[0].origine.size(), 64);
}

// No SETGRID row for user 1 in project 526 gives the defaults; note that the arguments go user
// first, project second.
TEST_F(Archivio, settingsWithoutARowAreTheDefaults)
{
    const Impostazioni i = ArchivioAspetto(att()).leggiImpostazioni(1, 526);
    // Defaults: yellow for indexed fields, red for the sort column, the desktop colour for the
    // selected record, search with a pause on, search on every field off.
    EXPECT_EQ(i.coloreIndicizzati, Giallo);
    EXPECT_EQ(i.coloreOrdinamento, Rosso);
    EXPECT_EQ(i.coloreRecordSelezionato, ColoreSistemaDesktop);
    EXPECT_TRUE(i.ricercaConPausa);
    EXPECT_FALSE(i.ricercaSuOgniCampo);
}

// One SETGRID row given as SQL value text, and the settings it must produce.
struct ImpostazioniCase
{
    const char *nome;
    const char *valori; // COLORERECORDSELEZ, COLORECAMPIINDIC, ABILITATIMERRIC, ABILITARICF5SEMPRE, COLORECAMPOORD
    int indicizzati;
    int ordinamento;
    bool pausa;
    bool ogniCampo;
};

class ImpostazioniRiga : public test::FbFixture, public ::testing::WithParamInterface<ImpostazioniCase>
{ };

// The row is inserted for project 526, user 4 (table column order is project then user), with the
// case's five values spliced in as literal SQL.
TEST_P(ImpostazioniRiga, readAsTheRowSays)
{
    CreaTabelleAspetto(att());
    exec(QStringLiteral("INSERT INTO SETGRID VALUES (526, 4, %1)").arg(QString::fromLatin1(GetParam().valori)));
    const Impostazioni i = ArchivioAspetto(att()).leggiImpostazioni(4, 526);
    EXPECT_EQ(i.coloreIndicizzati, GetParam().indicizzati);
    EXPECT_EQ(i.coloreOrdinamento, GetParam().ordinamento);
    EXPECT_EQ(i.ricercaConPausa, GetParam().pausa);
    EXPECT_EQ(i.ricercaSuOgniCampo, GetParam().ogniCampo);
    // Another user keeps the defaults.
    EXPECT_TRUE(ArchivioAspetto(att()).leggiImpostazioni(5, 526).ricercaConPausa);
}

// NULL and 0 colours both fall back to yellow and red, while other colours (255, 65280) are kept.
// Only the value 1 turns a flag on, so 2 reads as off. With a row of NULLs the pause flag reads
// false, unlike the no-row default, where it is true.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImpostazioniRiga,
    ::testing::Values(ImpostazioniCase{"tuttiNull", "NULL, NULL, NULL, NULL, NULL", Giallo, Rosso, false, false},
                      ImpostazioniCase{"zeri", "0, 0, 0, 0, 0", Giallo, Rosso, false, false},
                      ImpostazioniCase{"uno", "0, 255, 1, 1, 65280", 255, 65280, true, true},
                      ImpostazioniCase{"dueNonEAcceso", "0, 0, 2, 2, 0", Giallo, Rosso, false, false}),
    [](const auto &info) { return std::string(info.param.nome); });

// One TABX row as SQL value text, and whether remembering must read as disabled for user 9.
struct TabxCase
{
    const char *nome;
    const char *riga; // the row of TABX, or "" for none
    bool disabilitata;
};

class InterruttoreMemoria : public test::FbFixture, public ::testing::WithParamInterface<TabxCase>
{ };

// Remembering is disabled only by a row named 'DisabilitaMemPosGriglie' for the same user whose
// text is 1 once spaces are trimmed; '0', 'si', another user or another name leave it on.
TEST_P(InterruttoreMemoria, isOnOnlyForTextOne)
{
    CreaTabelleAspetto(att());
    // An empty row text inserts nothing, which is the "no row" case.
    if (*GetParam().riga)
        exec(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (%1)")
                 .arg(QString::fromLatin1(GetParam().riga)));
    EXPECT_EQ(ArchivioAspetto(att()).memorizzazioneDisabilitata(9), GetParam().disabilitata);
}

INSTANTIATE_TEST_SUITE_P(Cases, InterruttoreMemoria,
                         ::testing::Values(TabxCase{"nessunaRiga", "", false},
                                           TabxCase{"uno", "1, 'DisabilitaMemPosGriglie', '1', 9", true},
                                           TabxCase{"unoConSpazi", "1, 'DisabilitaMemPosGriglie', ' 1 ', 9", true},
                                           TabxCase{"zero", "1, 'DisabilitaMemPosGriglie', '0', 9", false},
                                           TabxCase{"testo", "1, 'DisabilitaMemPosGriglie', 'si', 9", false},
                                           TabxCase{"altroUtente", "1, 'DisabilitaMemPosGriglie', '1', 8", false},
                                           TabxCase{"altroNome", "1, 'AltroParametro', '1', 9", false}),
                         [](const auto &info) { return std::string(info.param.nome); });

// A fresh database with none of the layout tables: asking about the switch neither throws nor
// reports it disabled.
TEST(InterruttoreMemoriaSenzaTabella, staysOffWithoutTabx)
{
    test::TempDir dir;
    db::Attachment a = test::createDatabase(dir.file(QStringLiteral("vuoto.fdb")));
    EXPECT_FALSE(ArchivioAspetto(a).memorizzazioneDisabilitata(1));
    a.dropDatabase();
}

// With the second constructor argument naming something absent from the database, leggi throws
// db::Error to the caller instead of returning an empty layout.
TEST_F(Archivio, missingTablesReachTheCaller)
{
    const ArchivioAspetto a(att(), QStringLiteral("NONESISTE"));
    EXPECT_THROW(a.leggi({526, 1, 1}), db::Error);
}

// Dialog memory: nothing stored reads as empty; a first write and a changed write return true;
// writing the same values again returns false. After three writes there is still one STOPOS1 row,
// so rewrites update that row in place.
TEST_F(Archivio, dialogMemoryIsWrittenOnlyWhenItChanges)
{
    const ArchivioAspetto a(att());
    const ChiaveAspetto k{526, 3, 2};
    EXPECT_FALSE(a.leggiMemoria(k));
    // Fields in the order the search-dialog test names them: x, y, search type, upper-case flag,
    // sort.
    const MemoriaDialogo m{120, 80, 2, false, 0};
    EXPECT_TRUE(a.scriviMemoria(k, m));
    EXPECT_EQ(a.leggiMemoria(k), m);
    EXPECT_FALSE(a.scriviMemoria(k, m));
    MemoriaDialogo spostato = m;
    spostato.posX = 300;
    spostato.upper = true;
    EXPECT_TRUE(a.scriviMemoria(k, spostato));
    EXPECT_EQ(a.leggiMemoria(k), spostato);
    // Another situation of the same user and project still has no memory.
    EXPECT_FALSE(a.leggiMemoria({526, 3, 3}));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM STOPOS1"), 1);
}

// A row made outside the archive, with INFO5 set: writing the memory over it must leave INFO5 as
// 'X'.
TEST_F(Archivio, dialogMemoryKeepsTheColumnsItNeverWrites)
{
    exec(
        "INSERT INTO STOPOS1 (CODICEPROGETTO, CODICESITUAZIONE, CODICEUTENTE, POSX, INFO5) VALUES (526, 3, 2, 1, 'X')");
    ArchivioAspetto(att()).scriviMemoria({526, 3, 2}, {5, 6, 1, true, 2});
    db::Transaction t(att());
    EXPECT_EQ(db::toText(db::queryValue(t, "SELECT INFO5 FROM STOPOS1")), "X");
}

// Reset of situation 3 removes both its layout and its dialog memory; situation 1 of the same user
// and project keeps both.
TEST_F(Archivio, resetRemovesLayoutAndDialogMemoryOfThatGridOnly)
{
    const ArchivioAspetto a(att());
    a.scrivi({526, 3, 1}, {colonna("codice", 60)}, {});
    a.scrivi({526, 1, 1}, {colonna("codice", 60)}, {});
    a.scriviMemoria({526, 3, 1}, {});
    a.scriviMemoria({526, 1, 1}, {});
    a.ripristinaBase({526, 3, 1});
    EXPECT_TRUE(a.leggi({526, 3, 1}).empty());
    EXPECT_FALSE(a.leggiMemoria({526, 3, 1}));
    EXPECT_EQ(a.leggi({526, 1, 1}).size(), 1u);
    EXPECT_TRUE(a.leggiMemoria({526, 1, 1}));
}

// User 1's grid (project 526, situation 3) is offered users 2 and 5, who have layouts for that
// same grid. User 9 has one for situation 1 only, and user 1 is the grid's own user. Confirming
// azzera then copiaDa(5) leaves user 1 with user 5's single column, title and sort code 2, and
// user 5's own row stays.
TEST_F(Archivio, copyOffersOtherUsersOfTheSameGridAndReplacesTheLayout)
{
    const ArchivioAspetto a(att());
    a.scrivi({526, 3, 1}, {colonna("codice", 60), colonna("titolo", 100)}, {});
    a.scrivi({526, 3, 5}, {colonna("titolo", 222, "Da cinque")}, singola("TITOLO", Decrescente));
    a.scrivi({526, 3, 2}, {colonna("codice", 1)}, {});
    a.scrivi({526, 1, 9}, {colonna("codice", 1)}, {});
    {
        CopiaAspetto c(att(), {526, 3, 1});
        EXPECT_EQ(c.utenti(), (QList<int>{2, 5}));
        c.azzera();
        c.copiaDa(5);
        c.conferma();
    }
    const std::vector<RigaAspetto> righe = a.leggi({526, 3, 1});
    ASSERT_EQ(righe.size(), 1u);
    EXPECT_EQ(righe[0].nomeCampo, "TITOLO");
    EXPECT_EQ(righe[0].larghezza, 222.0);
    EXPECT_EQ(righe[0].nomeColonna, "Da cinque");
    EXPECT_EQ(righe[0].ordinamento, 2);
    EXPECT_EQ(a.leggi({526, 3, 5}).size(), 1u);
}

// Without conferma, destroying the copy object leaves user 1's layout as it was, even after azzera
// and copiaDa.
TEST_F(Archivio, copyNotConfirmedChangesNothing)
{
    const ArchivioAspetto a(att());
    a.scrivi({526, 3, 1}, {colonna("codice", 60)}, {});
    a.scrivi({526, 3, 5}, {colonna("titolo", 222)}, {});
    {
        CopiaAspetto c(att(), {526, 3, 1});
        c.azzera();
        c.copiaDa(5);
    }
    ASSERT_EQ(a.leggi({526, 3, 1}).size(), 1u);
    EXPECT_EQ(a.leggi({526, 3, 1})[0].nomeCampo, "CODICE");
}

// Only the grid's own user has a layout, so no other user is offered.
TEST_F(Archivio, copyWithNoOtherUserOffersNone)
{
    ArchivioAspetto(att()).scrivi({526, 3, 1}, {colonna("codice", 60)}, {});
    CopiaAspetto c(att(), {526, 3, 1});
    EXPECT_TRUE(c.utenti().isEmpty());
}

// Cleanup limits given as text, absent meaning no limit, and the STOASP1 rows expected to remain.
struct PuliziaCase
{
    const char *nome;
    std::optional<QString> progetto;
    std::optional<QString> situazione;
    qint64 restanti; // STOASP1 rows left in all
};

class Pulizia : public test::FbFixture, public ::testing::WithParamInterface<PuliziaCase>
{ };

// Setup writes 2 users × 2 projects × 2 situations = 8 layouts and 8 dialog memories, 4 of each
// per user. Cleaning user 12 leaves 4 with no limits, 6 with project 526 or with situation 3
// alone, and 7 with both. User 13 keeps all 4 every time.
TEST_P(Pulizia, deletesTheUsersRowsAsLimited)
{
    CreaTabelleAspetto(att());
    const ArchivioAspetto a(att());
    for (int utente : {12, 13})
        for (int progetto : {526, 527})
            for (int situazione : {1, 3}) {
                a.scrivi({progetto, situazione, utente}, {colonna("codice", 60)}, {});
                a.scriviMemoria({progetto, situazione, utente}, {});
            }
    // Cleanup runs in a no-wait transaction handed in by the caller; the counts are read through a
    // separate transaction.
    db::Transaction t(att(), db::TransactionOptions::noWait());
    pulisciAspetti(t, 12, GetParam().progetto, GetParam().situazione);
    db::Transaction r(att());
    EXPECT_EQ(db::toInt64(*db::queryValue(r, "SELECT COUNT(*) FROM STOASP1")), GetParam().restanti);
    // STOPOS1 is cleaned with the same limits, so its count must equal the STOASP1 count.
    EXPECT_EQ(db::toInt64(*db::queryValue(r, "SELECT COUNT(*) FROM STOPOS1")), GetParam().restanti);
    EXPECT_EQ(db::toInt64(*db::queryValue(r, "SELECT COUNT(*) FROM STOASP1 WHERE CODICEUTENTE=13")), 4);
}

INSTANTIATE_TEST_SUITE_P(Cases, Pulizia,
                         ::testing::Values(PuliziaCase{"tutto", std::nullopt, std::nullopt, 4},
                                           PuliziaCase{"progetto", QStringLiteral("526"), std::nullopt, 6},
                                           PuliziaCase{"situazione", std::nullopt, QStringLiteral("3"), 6},
                                           PuliziaCase{"entrambi", QStringLiteral("526"), QStringLiteral("3"), 7}),
                         [](const auto &info) { return std::string(info.param.nome); });

// No SetUp of its own, so unlike Archivio the layout tables are never created.
class PuliziaSenzaAspetti : public test::FbFixture
{ };

// A user who never had a grid layout stored: the archive has no layout
// tables and the cleanup has nothing to do, with or without limits.
TEST_F(PuliziaSenzaAspetti, archiveWithoutLayoutTablesIsCleanAlready)
{
    // Runs once without limits and once with both limits, each in a new no-wait transaction.
    for (const auto &[progetto, situazione] :
         {std::pair<std::optional<QString>, std::optional<QString>>{std::nullopt, std::nullopt},
          {QStringLiteral("526"), QStringLiteral("3")}}) {
        db::Transaction t(att(), db::TransactionOptions::noWait());
        EXPECT_NO_THROW(pulisciAspetti(t, 12, progetto, situazione));
    }
}

// A project limit that is not a number makes pulisciAspetti throw db::Error; after rolling back,
// user 12's row is still there.
TEST_F(Archivio, cleanupRefusesATextThatIsNoNumberAndDeletesNothing)
{
    const ArchivioAspetto a(att());
    a.scrivi({526, 1, 12}, {colonna("codice", 60)}, {});
    db::Transaction t(att());
    EXPECT_THROW(pulisciAspetti(t, 12, QStringLiteral("x' OR 1=1 --"), std::nullopt), db::Error);
    t.rollback();
    EXPECT_EQ(a.leggi({526, 1, 12}).size(), 1u);
}

// A user-list entry and the code expected from it, or none.
struct VoceCase
{
    const char *voce;
    std::optional<int> codice;
};

class VociUtente : public ::testing::TestWithParam<VoceCase>
{ };

// The code is the number before the first hyphen, with spaces around it ignored. " 7 - DE-LUCA"
// gives 7, and the later hyphen does not matter. An empty entry, a missing number or a non-numeric
// piece gives no code.
TEST_P(VociUtente, firstPieceIsTheCode)
{
    EXPECT_EQ(codiceUtenteDaVoce(GetParam().voce), GetParam().codice);
}

INSTANTIATE_TEST_SUITE_P(Cases, VociUtente,
                         ::testing::Values(VoceCase{"12 - ROSSI", 12}, VoceCase{"12-ROSSI", 12},
                                           VoceCase{" 7 - DE-LUCA", 7}, VoceCase{"", std::nullopt},
                                           VoceCase{" - ROSSI", std::nullopt}, VoceCase{"X - ROSSI", std::nullopt}));

// Personalisation loads user 1's two rows for situation 3. Its update statement selects a row by
// position within that user, situation and project, and it also writes POSIZIONE. Only the TITOLO
// row is changed; after conferma the first row keeps its title and the second has the new title,
// colour and visibility.
TEST_F(Archivio, personalisationEditsRowsByPosition)
{
    const ArchivioAspetto a(att());
    a.scrivi({526, 3, 1}, {colonna("codice", 60), colonna("titolo", 100)}, {});
    {
        Personalizzazione p(att(), QString(), {526, 3, 1});
        std::vector<RigaPersonalizzazione> righe = p.carica();
        ASSERT_EQ(righe.size(), 2u);
        EXPECT_EQ(p.aggiornamento(),
                  (QStringList{"UPDATE \"STOASP1\"", "SET", "NOMECAMPO=:NOMECAMPO,", "NOMECOLONNA=:NOMECOLONNA,",
                               "COLORECOLONNA=:COLORECOLONNA,", "VISIBILE=:VISIBILE,", "POSIZIONE=:POSIZIONE",
                               "WHERE (CodiceSituazione=3)", "AND(CodiceUtente=1)", "AND(Posizione=:Posizione)",
                               "AND(CodiceProgetto=526)"}));
        // Only the edited row is passed to aggiorna, so the untouched row must come back
        // unchanged.
        for (RigaPersonalizzazione &r : righe)
            if (r.nomeCampo == QLatin1String("TITOLO")) {
                r.nomeColonna = QStringLiteral("Titolo lungo");
                r.colore = 0x0000FF;
                r.visibile = 0;
                p.aggiorna(r);
            }
        p.conferma();
    }
    const std::vector<RigaAspetto> righe = a.leggi({526, 3, 1});
    EXPECT_EQ(righe[0].nomeColonna, "codice");
    EXPECT_EQ(righe[1].nomeColonna, "Titolo lungo");
    EXPECT_EQ(righe[1].colore, 0x0000FF);
    EXPECT_EQ(righe[1].visibile, 0);
}

// Destroying the personalisation without conferma drops the update already passed to aggiorna.
TEST_F(Archivio, personalisationNotConfirmedIsLost)
{
    const ArchivioAspetto a(att());
    a.scrivi({526, 3, 1}, {colonna("codice", 60)}, {});
    {
        Personalizzazione p(att(), QString(), {526, 3, 1});
        std::vector<RigaPersonalizzazione> righe = p.carica();
        righe[0].nomeColonna = QStringLiteral("perso");
        p.aggiorna(righe[0]);
    }
    EXPECT_EQ(a.leggi({526, 3, 1})[0].nomeColonna, "codice");
}
