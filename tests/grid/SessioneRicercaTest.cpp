// The grid's search session over both kinds of source, without a window:
// which columns may be searched, what the dialog is offered for each column
// type, the statement a search leaves behind (sent to a real database), the
// dates that stop a search, and the record filter and sort of rows held in
// memory, which outlive the session that installed them.

#include "grid/SessioneRicerca.h"
#include "grid/SorgenteDati.h"

#include "db/Error.h"
#include "support/FbFixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vardof;
using namespace vardof::grid;

namespace {

// The owner's statement, with one column of each kind in T. SetUp opens it, and tests that expect
// the statement given back compare against it.
const QString kBase = QStringLiteral("SELECT A, B, N, D, S, M FROM T");

// Text-search parameters only. The column's expression and class are left to the session, which
// the expected statements show filling in T.B for column B.
ParametriRicerca testo(const char *t, int tipo = MaggioreUguale, int ordine = OrdineCrescente, bool upper = true)
{
    ParametriRicerca p;
    p.testo = QString::fromUtf8(t);
    p.tipo = tipo;
    p.ordine = ordine;
    p.upper = upper;
    return p;
}

// Date-mode parameters with the two dates as typed; as with testo, the column comes from the
// session.
ParametriRicerca date(const char *d1, const char *d2)
{
    ParametriRicerca p;
    p.modoData = true;
    p.data1 = QString::fromLatin1(d1);
    p.data2 = QString::fromLatin1(d2);
    return p;
}

// A grid sort on one column, by name and expression; the session keeps it when the search itself
// asks for no order.
StatoOrdinamento perCampo(const char *nome, const char *espressione, int direzione = Crescente)
{
    StatoOrdinamento s;
    s.modo = ModoOrdinamento::Singolo;
    s.singola = ChiaveOrdinamento{QString::fromLatin1(nome), QString::fromLatin1(espressione), 0, direzione};
    return s;
}

// Runs the session against a real database. T has an integer key, a VARCHAR, a NUMERIC, a DATE, a
// TIMESTAMP and a text BLOB, with three rows whose names differ in case ('Rossi', 'rosa'). U holds
// one row for the union cases.
class SessioneSuIstruzione : public test::FbFixture
{
protected:
    void SetUp() override
    {
        FbFixture::SetUp();
        exec("CREATE TABLE T (A INTEGER NOT NULL PRIMARY KEY, B VARCHAR(20), N NUMERIC(9,2), D DATE, "
             "S TIMESTAMP, M BLOB SUB_TYPE 1)");
        exec("CREATE TABLE U (A INTEGER, B VARCHAR(20))");
        exec("INSERT INTO T VALUES (1, 'Rossi', 1.5, DATE '2023-02-01', TIMESTAMP '2023-02-01 10:00', 'nota')");
        exec("INSERT INTO T VALUES (2, 'Bianchi', 2.5, DATE '2023-03-01', TIMESTAMP '2023-03-01 10:00', NULL)");
        exec("INSERT INTO T VALUES (3, 'rosa', 3.5, DATE '2023-04-01', TIMESTAMP '2023-04-01 10:00', NULL)");
        exec("INSERT INTO U VALUES (9, 'unione')");
        // The query is bound to the fixture's attachment and transaction before it is first
        // opened.
        m_query.collega(att(), tra());
        apri(kBase);
    }
    void TearDown() override
    {
        // The query is closed while the attachment and transaction it was bound to still exist,
        // before the fixture ends them.
        m_query.chiudiSenzaGestori();
        FbFixture::TearDown();
    }
    // Lets a test switch the base statement; the previous one is closed before the new text is set
    // and opened.
    void apri(const QString &sql)
    {
        m_query.chiudi();
        m_query.setTesto(sql);
        m_query.apri();
    }
    QStringList colonna(int c)
    {
        // 100 is more than the four rows at most that any statement here returns, so every row is
        // read before the loop.
        m_query.leggiAltre(100);
        QStringList v;
        for (int r = 0; r < m_query.righeLette(); ++r)
            v << db::toText(m_query.valore(r, c));
        return v;
    }
    SorgenteQuery m_query;
    SessioneRicerca m_sessione;
};

// A memory table of one VARCHAR(20) column holding rossi, Bianchi, verdi and Rosa in that order.
// parent owns it and frees it.
TabellaMemoria *listaNomi(QObject *parent)
{
    auto *t = new TabellaMemoria(parent);
    db::Column c;
    c.name = QStringLiteral("NOME");
    c.typeCode = db::TypeVarchar;
    c.length = 20;
    t->setColonne({c});
    for (const char *n : {"rossi", "Bianchi", "verdi", "Rosa"})
        t->aggiungiRiga({db::Value(QString::fromLatin1(n))});
    t->apri();
    return t;
}

// Column 0 of the rows a source currently shows, in their shown order; for a filtered memory table
// that is only the kept rows.
QStringList righe(const SorgenteDati &s)
{
    QStringList v;
    for (int r = 0; r < s.righeLette(); ++r)
        v << db::toText(s.valore(r, 0));
    return v;
}

} // namespace

// ---- which columns ----------------------------------------------------------------

struct LimiteCase
{
    // piccola, ogniCampo and inMemoria are the three ways round the index list, and consentito is
    // the expected answer for campo.
    const char *nome;
    bool piccola;
    bool ogniCampo;
    bool inMemoria;
    const char *campo;
    bool consentito;
};

class Limiti : public ::testing::TestWithParam<LimiteCase>
{ };

TEST_P(Limiti, allowIndexedColumnsOnlyOnBigTablesBehindAStatement)
{
    const LimiteCase &c = GetParam();
    // Only CODICE and NOME are indexed; 'nome' being accepted shows the match ignores case.
    const LimitiRicerca limiti{c.piccola, c.ogniCampo, {QStringLiteral("CODICE"), QStringLiteral("NOME")}};
    SorgenteQuery istruzione;
    TabellaMemoria memoria;
    // Both sources exist, and the case picks which one consente sees through the base class.
    const SorgenteDati &sorgente =
        c.inMemoria ? static_cast<const SorgenteDati &>(memoria) : static_cast<const SorgenteDati &>(istruzione);
    EXPECT_EQ(limiti.consente(sorgente, QString::fromLatin1(c.campo)), c.consentito);
}

// A column outside the index list is refused only when none of the three exceptions holds: a small
// table, the every-column setting, or rows in memory.
INSTANTIATE_TEST_SUITE_P(Cases, Limiti,
                         ::testing::Values(LimiteCase{"indicizzato", false, false, false, "CODICE", true},
                                           LimiteCase{"indicizzatoMinuscolo", false, false, false, "nome", true},
                                           LimiteCase{"nonIndicizzato", false, false, false, "CITTA", false},
                                           LimiteCase{"tabellaPiccola", true, false, false, "CITTA", true},
                                           LimiteCase{"impostazioneOgniCampo", false, true, false, "CITTA", true},
                                           LimiteCase{"righeInMemoria", false, false, true, "CITTA", true}),
                         [](const auto &info) { return std::string(info.param.nome); });

// ---- what the dialog is offered ---------------------------------------------------------

struct OffertaCase
{
    const char *campo;
    // dueTipi, modoData and senzaUpper are the offers expected for the column named campo.
    bool dueTipi;
    bool modoData;
    bool senzaUpper;
};

class Offerte : public SessioneSuIstruzione, public ::testing::WithParamInterface<OffertaCase>
{ };

TEST_P(Offerte, followTheColumnType)
{
    const OffertaCase &c = GetParam();
    // inizia records the chosen column and returns what the dialog may show for it.
    const OfferteDialogo o = m_sessione.inizia(m_query, m_query.indiceCampo(c.campo), {}, kBase);
    // Search in all columns is offered for every column of a statement source.
    EXPECT_TRUE(o.generica);
    EXPECT_EQ(o.dueTipi, c.dueTipi);
    EXPECT_EQ(o.modoData, c.modoData);
    EXPECT_EQ(o.senzaUpper, c.senzaUpper);
    EXPECT_EQ(m_sessione.campo(), QString::fromLatin1(c.campo));
}

// Integer A and numeric N get the two search types, and VARCHAR B does not. DATE D and TIMESTAMP S
// switch to date mode, and only the text blob M sets senzaUpper.
INSTANTIATE_TEST_SUITE_P(Cases, Offerte,
                         ::testing::Values(OffertaCase{"A", true, false, false}, OffertaCase{"B", false, false, false},
                                           OffertaCase{"N", true, false, false}, OffertaCase{"D", false, true, false},
                                           OffertaCase{"S", false, true, false}, OffertaCase{"M", false, false, true}),
                         [](const auto &info) { return std::string(info.param.campo); });

TEST(OfferteInMemoria, areNoneAsRowsHeldHereCompareText)
{
    QObject padre;
    TabellaMemoria *t = listaNomi(&padre);
    SessioneRicerca s;
    const OfferteDialogo o = s.inizia(*t, 0, {}, QString());
    // Rows in memory get none of the four offers, the general search included.
    EXPECT_FALSE(o.generica || o.dueTipi || o.modoData || o.senzaUpper);
}

// ---- the statement a search leaves behind ---------------------------------------------------

struct IstruzioneCase
{
    const char *nome;
    const char *base;
    const char *campo;
    ParametriRicerca p;
    // The grid's sort, which the expected statements use only when the search asks for no order.
    StatoOrdinamento ordinamento;
    const char *testo;
    // Values of column A the server returns for the new statement, in order.
    QStringList colonnaA;
};

class Istruzioni : public SessioneSuIstruzione, public ::testing::WithParamInterface<IstruzioneCase>
{ };

TEST_P(Istruzioni, carryTheConditionAndTheOrderAndRunOnTheServer)
{
    const IstruzioneCase &c = GetParam();
    apri(QString::fromLatin1(c.base));
    // The session is started on the column before applica, with the same base the query holds.
    m_sessione.inizia(m_query, m_query.indiceCampo(c.campo), {}, QString::fromLatin1(c.base));
    const EsitoRicerca esito = m_sessione.applica(m_query, c.p, {QString::fromLatin1(c.base), c.ordinamento, true});
    EXPECT_TRUE(esito.errore.isEmpty());
    EXPECT_EQ(m_query.testo(), QString::fromUtf8(c.testo));
    EXPECT_TRUE(m_query.eAperta());
    // The statement is checked both as text and by the rows the server returns for it.
    EXPECT_EQ(colonna(0), c.colonnaA);
    // What each opening adds again: the condition alone, or nothing.
    EXPECT_EQ(esito.condizione, !m_sessione.condizione().isEmpty());
}

// The text column B (VARCHAR(20)) as the server orders it for a reader.
#define ALFA_B "CAST(T.B AS VARCHAR(20) CHARACTER SET WIN1252) COLLATE WIN_PTBR"

// Rossi and rosa hold RO, and the collation puts rosa first, so A reads 3, 1. With the owner's
// WHERE, a case-sensitive R% matches neither Bianchi nor rosa, so no rows return. NessunOrdine
// keeps the grid's descending sort on B: rosa then Bianchi gives 3, 2. Empty text leaves the
// statement as it was. Dates 1/3/2023 and 01/04/23 become March 1 and April 1, which match rows 2
// and 3. The union is searched by the bare name B, which finds U's 'unione'.
INSTANTIATE_TEST_SUITE_P(
    Cases, Istruzioni,
    ::testing::Values(
        IstruzioneCase{"contieneInMaiuscolo",
                       "SELECT A, B FROM T",
                       "B",
                       testo("ro", Contiene),
                       {},
                       "SELECT A, B FROM T\nWHERE(UPPER(T.B) LIKE '%RO%')\nORDER BY " ALFA_B,
                       {"3", "1"}},
        IstruzioneCase{"conIlWhereDelProprietario",
                       "SELECT A, B FROM T WHERE A > 1",
                       "B",
                       testo("R", IniziaCon, OrdineDecrescente, false),
                       {},
                       "SELECT A, B FROM T WHERE A > 1\nAND(T.B LIKE 'R%')\nORDER BY " ALFA_B " DESC",
                       {}},
        IstruzioneCase{"senzaOrdineTieneQuelloDellaGriglia",
                       "SELECT A, B FROM T",
                       "A",
                       testo("2", MaggioreUguale, NessunOrdine),
                       perCampo("B", "T.B", Decrescente),
                       "SELECT A, B FROM T\nWHERE(T.A >= '2')\nORDER BY " ALFA_B " DESC",
                       {"3", "2"}},
        IstruzioneCase{
            "testoVuotoMostraTutto", "SELECT A, B FROM T", "B", testo(""), {}, "SELECT A, B FROM T", {"1", "2", "3"}},
        IstruzioneCase{"intervalloDiDate",
                       "SELECT A, D FROM T",
                       "D",
                       date("1/3/2023", "01/04/23"),
                       {},
                       "SELECT A, D FROM T\nWHERE(T.D >= '03/01/2023')AND(T.D <= '04/01/2023')\nORDER BY T.D",
                       {"2", "3"}},
        IstruzioneCase{"unioneComeTabellaDerivata",
                       "SELECT A, B FROM T UNION SELECT A, B FROM U",
                       "B",
                       testo("UNI", IniziaCon),
                       {},
                       "SELECT * FROM (\nSELECT A, B FROM T UNION SELECT A, B FROM U\n) RISULTATO\n"
                       "WHERE(UPPER(B) LIKE 'UNI%')\nORDER BY UPPER(B)",
                       {"9"}}),
    [](const auto &info) { return std::string(info.param.nome); });
#undef ALFA_B

// annulla puts the owner's statement back, reopens it, and drops the condition the session held.
TEST_F(SessioneSuIstruzione, cancellingGivesTheOwnersStatementBackAndForgetsTheCondition)
{
    m_sessione.inizia(m_query, m_query.indiceCampo("B"), {}, kBase);
    m_sessione.applica(m_query, testo("B"), {kBase, {}, true});
    // ASSERT stops here if applica recorded no condition, since the checks after it would then
    // prove nothing.
    ASSERT_EQ(m_sessione.condizione(), QStringList{"(UPPER(T.B) >= 'B')"});
    m_sessione.annulla(m_query, kBase);
    EXPECT_EQ(m_query.testo(), kBase);
    EXPECT_TRUE(m_query.eAperta());
    EXPECT_TRUE(m_sessione.condizione().isEmpty());
}

TEST_F(SessioneSuIstruzione, searchInAllColumnsNamesAUnionsColumnsByName)
{
    const QString unione = QStringLiteral("SELECT A, B FROM T UNION SELECT A, B FROM U");
    apri(unione);
    m_sessione.inizia(m_query, 1, {}, unione);
    m_sessione.applica(m_query, testo("x"), {unione, {}, true});
    // generica replaces the earlier "x" search rather than adding to it, and names the union's
    // columns quoted inside RISULTATO. Only U's 'unione' contains UNI.
    m_sessione.generica(m_query, QStringLiteral("uni"), unione);
    EXPECT_EQ(m_query.testo(), "SELECT * FROM (\n" + unione
                                   + "\n) RISULTATO\nWHERE(\n(\"A\" CONTAINING 'UNI')\nOR(\"B\" CONTAINING 'UNI')\n)");
    EXPECT_EQ(colonna(0), QStringList{"9"});
    // After a search in all columns the session holds no condition for a later opening to add.
    EXPECT_TRUE(m_sessione.condizione().isEmpty());
}

struct DataCase
{
    const char *nome;
    const char *campo;
    ParametriRicerca p;
    // Expected message; an empty one means the search is refused without a message.
    const char *errore;
};

class DateRifiutate : public SessioneSuIstruzione, public ::testing::WithParamInterface<DataCase>
{ };

TEST_P(DateRifiutate, leaveTheStatementAsItWas)
{
    const DataCase &c = GetParam();
    m_sessione.inizia(m_query, m_query.indiceCampo(c.campo), {}, kBase);
    const EsitoRicerca esito = m_sessione.applica(m_query, c.p, {kBase, {}, true});
    // A refused date leaves no condition, and the statement is neither changed nor closed.
    EXPECT_FALSE(esito.condizione);
    EXPECT_EQ(esito.errore, QString::fromUtf8(c.errore));
    EXPECT_EQ(m_query.testo(), kBase);
    EXPECT_TRUE(m_query.eAperta());
}

// For the timestamp S, a first date with a two-digit year or an impossible day is refused with no
// message, while a bad second date is named in the message. For the date D, each bad date is
// named.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateRifiutate,
    ::testing::Values(DataCase{"timestampIncompleto", "S", date("1/3/23", ""), ""},
                      DataCase{"timestampNonValido", "S", date("31/02/2023", ""), ""},
                      DataCase{"dataNonValida", "D", date("31/02/2023", ""), "'31/02/2023' non è una data valida"},
                      DataCase{"secondaDataNonValida", "D", date("01/02/2023", "xx"), "'xx' non è una data valida"},
                      DataCase{"timestampSecondaNonValida", "S", date("01/02/2023", "1/13/2023"),
                               "'1/13/2023' non è una data valida"}),
    [](const auto &info) { return std::string(info.param.nome); });

// ---- rows held in memory -----------------------------------------------------------------

struct FiltroCase
{
    const char *nome;
    ParametriRicerca p;
    // Rows expected after the search, in the order shown.
    QStringList visibili;
};

class FiltriInMemoria : public ::testing::TestWithParam<FiltroCase>
{ };

TEST_P(FiltriInMemoria, filterAndSortTheRowsInPlace)
{
    QObject padre;
    TabellaMemoria *t = listaNomi(&padre);
    SessioneRicerca s;
    s.inizia(*t, 0, {}, QString());
    // No base statement: for a memory table the search filters and sorts the rows themselves.
    const EsitoRicerca esito = s.applica(*t, GetParam().p, {});
    EXPECT_EQ(righe(*t), GetParam().visibili);
    // The table's filter is on exactly when the search reports a condition.
    EXPECT_EQ(t->filtroAttivo(), esito.condizione);
    // Nothing for a statement to add again.
    EXPECT_TRUE(s.condizione().isEmpty());
}

// Upper-case IniziaCon ro keeps rossi and Rosa; ascending puts Rosa first and descending puts
// rossi first. NessunOrdine leaves them as inserted, and without upper only rossi remains.
// Contiene i keeps rossi, Bianchi and verdi. MaggioreUguale S keeps only verdi. Empty text keeps
// all four in their first order, even though testo("") asks for ascending.
INSTANTIATE_TEST_SUITE_P(
    Cases, FiltriInMemoria,
    ::testing::Values(FiltroCase{"iniziaConCrescente", testo("ro", IniziaCon), {"Rosa", "rossi"}},
                      FiltroCase{"iniziaConDecrescente", testo("ro", IniziaCon, OrdineDecrescente), {"rossi", "Rosa"}},
                      FiltroCase{"iniziaConSenzaOrdine", testo("ro", IniziaCon, NessunOrdine), {"rossi", "Rosa"}},
                      FiltroCase{"iniziaConDistingueMaiuscole", testo("ro", IniziaCon, NessunOrdine, false), {"rossi"}},
                      FiltroCase{"contiene", testo("i", Contiene, NessunOrdine), {"rossi", "Bianchi", "verdi"}},
                      FiltroCase{"maggioreUguale", testo("S", MaggioreUguale, NessunOrdine), {"verdi"}},
                      FiltroCase{"testoVuotoMostraTutto", testo(""), {"rossi", "Bianchi", "verdi", "Rosa"}}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST(FiltroInMemoria, isSwitchedOffByCancellingAndOutlivesTheSession)
{
    QObject padre;
    TabellaMemoria *t = listaNomi(&padre);
    // Held by unique_ptr so it can be destroyed halfway, while the table lives on under padre.
    auto s = std::make_unique<SessioneRicerca>();
    s->inizia(*t, 0, {}, QString());
    s->applica(*t, testo("v", IniziaCon, NessunOrdine), {});
    EXPECT_EQ(righe(*t), QStringList{"verdi"});
    // Cancelling takes the filter off: all four rows are back in their first order.
    s->annulla(*t, QString());
    EXPECT_EQ(righe(*t), (QStringList{"rossi", "Bianchi", "verdi", "Rosa"}));

    // This filter would keep Bianchi; the text remembered next replaces it.
    s->applica(*t, testo("b", IniziaCon, NessunOrdine), {});
    // The dialog closed with another text: the rows are picked with it at
    // the next rebuild, as they are after the grid has gone.
    s->ricordaFiltro(QStringLiteral("r"), true, IniziaCon);
    // The session is gone, and t keeps the filter ricordaFiltro left on it.
    s.reset();
    t->aggiungiRiga({db::Value(QStringLiteral("Rizzo"))});
    // Adding Rizzo rebuilds the rows with the remembered r rather than b. Bianchi and verdi are
    // hidden, and the kept rows stay in insertion order.
    EXPECT_EQ(righe(*t), (QStringList{"rossi", "Rosa", "Rizzo"}));
}
