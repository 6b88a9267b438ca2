// The engine around the composition: filling the interrogation, type
// classes, answers fetched on demand, answer tables and chained levels,
// clipboard mode, stored appearance.

#include "QbeDb.h"

#include "db/Catalog.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "platform/Clipboard.h"
#include "platform/RunFeedback.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"
#include "qbe/TIBFQuerForm.h"

#include <gtest/gtest.h>

using namespace vardof;
using namespace vardof::qbe;

namespace {

// Each engine runs for user 7 over the fixture's m_tab, m_sessione and m_avvisi. The tests inspect
// those members to see what the engine did.
class Motore : public test::QbeDb
{
protected:
    std::unique_ptr<TIBFQuerForm> motore(const QString &tabella, int livello = 0)
    {
        m_sessione.setLivello(livello);
        return std::make_unique<TIBFQuerForm>(7, att(), tra(), att(), tra(), m_tab, tabella, m_sessione, QString(),
                                              QStringLiteral("DEMO"), m_avvisi);
    }
    // The engine's session as a window would set it before executing; the
    // column codes stay as they are.
    bool esegui(TIBFQuerForm &m, const QString &tabella, int livello = 0, bool storico = false, int c1 = 0,
                double c2 = 0, double catena = 0)
    {
        // A fresh session replaces the engine's own, with only the grouping codes copied over. For
        // example, esegui(*m, "CLIENTI", 0, true, 0, 3) runs level 0 as the stored query (0, 3)
        // with chain code 0.
        SessioneQuery s;
        s.setLivello(livello);
        s.setCodiceCatena(catena);
        if (storico)
            s.setChiaveStorico(c1, c2);
        s.codici() = m.sessione().codici();
        m.sessione() = s;
        return m.EseguiInterrogazione(m_tab, tabella, m_risposta);
    }
    void dropSeEsiste(const QString &tabella)
    {
        // Tables left by an earlier run are dropped. The commit makes the drop visible to the
        // catalogue reads and CREATE statements that follow.
        if (db::catalog::relationExists(att(), tra(), tabella)) {
            db::executeSql(tra(), QStringLiteral("DROP TABLE ") + tabella);
            tra().commit();
        }
    }

    platform::ScopedServices m_services;
    // Boxes through the scripted messages, as the window tells them.
    platform::MessageBoxFeedback m_avvisi;
    SessioneQuery m_sessione;
    TabIntTmp m_tab;
    TabRispTmp m_risposta;
};

TEST_F(Motore, theInterrogationHasOneShownRowPerColumnInCatalogueOrder)
{
    auto m = motore(QStringLiteral("CLIENTI"));
    m->RiempiTabIntTmp(m_tab, QStringLiteral("CLIENTI"));
    // One row per column of CLIENTI: eight rows, numbered from 1, all shown, with no condition.
    ASSERT_EQ(m_tab.size(), 8);
    const char *nomi[] = {"CODICE", "RAGIONESOCIALE", "CITTA", "ZONA", "FIDO", "DATAINSERIMENTO", "NOTE", "FOTO"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(m_tab.at(i), (RigaInt{i + 1, QLatin1String(nomi[i]), MostraVisibile, QString()}));
    }
}

// One column of TIPI: the type class the engine gives it, and the type text its copy takes in an
// answer table.
struct Tipo
{
    const char *colonna;
    TipoCampo classe;
    const char *inTabellaRisposta;
};

void PrintTo(const Tipo &t, std::ostream *os)
{
    *os << t.colonna;
}

class Tipi : public Motore, public ::testing::WithParamInterface<Tipo>
{ };

// The class is checked twice, once from the catalogue through DeterminaTipoCampo and once from the
// open answer's column, and then the answer-table type is derived from that column.
TEST_P(Tipi, classOfTheColumnAndItsTypeInAnAnswerTable)
{
    auto m = motore(QStringLiteral("TIPI"));
    const QString colonna = QString::fromUtf8(GetParam().colonna);
    EXPECT_EQ(m->DeterminaTipoCampo(colonna, QString()), GetParam().classe);

    m_risposta.attach(att(), tra());
    m_risposta.SQL() = QStringList{QStringLiteral("SELECT ") + colonna + QStringLiteral(" FROM TIPI")};
    m_risposta.open();
    EXPECT_EQ(m_risposta.tipoColonna(0), GetParam().classe);
    EXPECT_EQ(TIBFQuerForm::tipoColonnaRisposta(m_risposta.columns()[0]), QLatin1String(GetParam().inTabellaRisposta));
}

// Integer columns keep their own integer type. Scaled columns become Numeric(18, n) with their
// scale, while other numerics without scale become Numeric(18, 0). Text, dates, times and blobs
// keep their own kind.
INSTANTIATE_TEST_SUITE_P(
    Casi, Tipi,
    ::testing::Values(
        Tipo{"S", TipoCampo::Intero, "SMALLINT"}, Tipo{"I", TipoCampo::Intero, "INTEGER"},
        Tipo{"N9", TipoCampo::Intero, "INTEGER"}, Tipo{"B", TipoCampo::Altro, "Numeric(18, 0)"},
        Tipo{"N18", TipoCampo::Altro, "Numeric(18, 0)"},
        // A chain level keeps the column's scale: two decimals stay two.
        Tipo{"N92", TipoCampo::Scalato, "Numeric(18, 2)"}, Tipo{"N154", TipoCampo::Scalato, "Numeric(18, 4)"},
        Tipo{"N156", TipoCampo::Virgola, "Numeric(18, 6)"}, Tipo{"D", TipoCampo::Virgola, "DOUBLE PRECISION"},
        Tipo{"F", TipoCampo::Virgola, "DOUBLE PRECISION"}, Tipo{"DT", TipoCampo::Data, "DATE"},
        Tipo{"TS", TipoCampo::Data, "TIMESTAMP"}, Tipo{"T", TipoCampo::Ora, "TIME"},
        Tipo{"C", TipoCampo::Altro, "VARCHAR(3)"}, Tipo{"V", TipoCampo::Altro, "VARCHAR(20)"},
        Tipo{"M", TipoCampo::BlobTesto, "BLOB SUB_TYPE 1"}, Tipo{"BIN", TipoCampo::BlobBinario, "BLOB SUB_TYPE 0"}));

// Header rows such as "ZONE = A" bind an alias to an added table, and a column written "B.X" is
// typed from the table its header names. Unknown aliases or columns come back as Altro rather than
// failing.
TEST_F(Motore, columnsOfAddedTablesAreFoundThroughTheirHeader)
{
    m_tab.append(QStringLiteral("CODICE"), MostraVisibile);
    m_tab.append(QStringLiteral("ZONE = A"), MostraTestataLeft);
    m_tab.append(QStringLiteral("A.CODICE"), MostraCollegamento, QStringLiteral("ZONA"));
    m_tab.append(QStringLiteral("ORDINI = B"), MostraTestataRight);
    m_tab.append(QStringLiteral("B.CLIENTE"), MostraCollegamento, QStringLiteral("CODICE"));
    m_tab.append(QStringLiteral("B.DATAORDINE"), MostraVisibile);
    m_tab.append(QStringLiteral("B.TOTALE"), MostraVisibile);
    auto m = motore(QStringLiteral("CLIENTI"));
    EXPECT_EQ(m->DeterminaTipoCampo(QStringLiteral("B.DATAORDINE"), QString()), TipoCampo::Data);
    EXPECT_EQ(m->DeterminaTipoCampo(QStringLiteral("B.TOTALE"), QString()), TipoCampo::Scalato);
    EXPECT_EQ(m->DeterminaTipoCampo(QStringLiteral("A.CODICE"), QString()), TipoCampo::Altro);
    EXPECT_EQ(m->DeterminaTipoCampo(QStringLiteral("NOTE"), QString()), TipoCampo::BlobTesto);
    EXPECT_EQ(m->DeterminaTipoCampo(QStringLiteral("X.NESSUNO"), QString()), TipoCampo::Altro);
    EXPECT_EQ(m->DeterminaTipoCampo(QStringLiteral("NESSUNO"), QString()), TipoCampo::Altro);
}

TEST_F(Motore, theAnswerIsFetchedAsItIsAskedFor)
{
    auto m = motore(QStringLiteral("NUMERI"));
    m->RiempiTabIntTmp(m_tab, QStringLiteral("NUMERI"));
    ASSERT_TRUE(esegui(*m, QStringLiteral("NUMERI")));
    // Executing reads only the first row. Each fetchMore returns how many rows it actually added,
    // so the 1000-row table ends with 0 once it is at its end.
    EXPECT_EQ(m_risposta.fetchedCount(), 1);
    EXPECT_FALSE(m_risposta.atEnd());
    EXPECT_EQ(m_risposta.fetchMore(100), 100);
    EXPECT_EQ(m_risposta.fetchedCount(), 101);
    EXPECT_EQ(m_risposta.text(100, 1), QStringLiteral("riga 101"));
    m_risposta.fetchAll();
    EXPECT_EQ(m_risposta.fetchedCount(), 1000);
    EXPECT_TRUE(m_risposta.atEnd());
    EXPECT_EQ(m_risposta.fetchMore(10), 0);
    // Reopening starts again from the first row, same text.
    const QStringList testo = m_risposta.SQL();
    // reopen clears the fetched rows but keeps the SQL text, so fetching starts again from row 1.
    m_risposta.reopen();
    EXPECT_EQ(m_risposta.fetchedCount(), 0);
    EXPECT_EQ(m_risposta.SQL(), testo);
    EXPECT_EQ(m_risposta.fetchMore(5), 5);
}

// Every cell of the buffered answer is compared with a direct cursor over the same SELECT, both as
// value and as text.
TEST_F(Motore, packedRowsGiveBackEveryValueAsTheCursorReadIt)
{
    m_risposta.attach(att(), tra());
    m_risposta.SQL() = QStringList{QStringLiteral("SELECT * FROM TIPI")};
    m_risposta.open();
    m_risposta.fetchAll();
    ASSERT_EQ(m_risposta.fetchedCount(), 3);

    db::Statement s(tra(), QStringLiteral("SELECT * FROM TIPI"), db::ParamStyle::AsWritten);
    db::ResultSet rs = s.open();
    for (int r = 0; rs.next(); ++r) {
        for (int c = 0; c < rs.columnCount(); ++c) {
            EXPECT_EQ(m_risposta.value(r, c), rs.value(c)) << "row " << r << " column " << c;
            EXPECT_EQ(m_risposta.text(r, c), rs.text(c)) << "row " << r << " column " << c;
        }
    }
    EXPECT_EQ(m_risposta.text(1, 14), QStringLiteral("àèìòù €"));
    // A null cell comes back as an empty optional, while a column past the last one throws
    // std::out_of_range.
    EXPECT_FALSE(m_risposta.value(2, 3).has_value());
    EXPECT_THROW(m_risposta.value(0, 99), std::out_of_range);
}

TEST_F(Motore, aFailedExecutionKeepsTheInterrogationAndTheCurrentRow)
{
    auto m = motore(QStringLiteral("CLIENTI"));
    m->RiempiTabIntTmp(m_tab, QStringLiteral("CLIENTI"));
    // The bad operator in FIDO's condition makes composing or running fail.
    m_tab.setCondizione(4, QStringLiteral("(FIDO >>> 1)"));
    m_tab.setCurrentRow(4);
    const auto prima = m_tab.righe();
    EXPECT_FALSE(esegui(*m, QStringLiteral("CLIENTI")));
    EXPECT_EQ(m_tab.righe(), prima);
    EXPECT_EQ(m_tab.currentRow(), 4);
    EXPECT_FALSE(m_risposta.isOpen());
    EXPECT_FALSE(m->ultimoErrore().isEmpty());
    // The failure is shown once: the fixed advice line, then the engine's own error text.
    EXPECT_EQ(m_services.messages().texts(),
              QStringList{QStringLiteral("Si prega di verificare la sintassi delle condizioni o dei collegamenti\n")
                          + m->ultimoErrore()});
}

TEST_F(Motore, anAnswerTableHoldsTheAnswerAndTheNextLevelReadsIt)
{
    dropSeEsiste(QStringLiteral("TMP_RSUCC0007_0000"));
    auto m = motore(QStringLiteral("CLIENTI"));
    m->RiempiTabIntTmp(m_tab, QStringLiteral("CLIENTI"));
    m_tab.setCondizione(2, QStringLiteral("MILANO"));
    ASSERT_TRUE(esegui(*m, QStringLiteral("CLIENTI")));
    const QStringList composto = m_risposta.SQL();
    m_risposta.SQL() << QStringLiteral("ORDER BY") << QStringLiteral("XX.CODICE DESC");

    m->CreaTabellaRisposta(m_risposta);
    EXPECT_EQ(m_risposta.SQL(), composto);
    tra().commit(); // a snapshot older than the table does not see it
    const auto colonne = db::catalog::columns(att(), tra(), QStringLiteral("TMP_RSUCC0007_0000"));
    // The answer table has the eight columns of CLIENTI, in the same order.
    ASSERT_EQ(colonne.size(), 8u);
    // The amount keeps its own scale at the next level.
    EXPECT_EQ(colonne[4].sqlTypeText(), QStringLiteral("NUMERIC(18,2)"));
    EXPECT_EQ(colonne[6].sqlTypeText().left(4), QStringLiteral("BLOB"));
    EXPECT_EQ(
        db::toInt64(*db::queryValue(tra(), QStringLiteral("SELECT COUNT(*) FROM TMP_RSUCC0007_0000"))).value_or(-1), 2);

    // Level 1 questions the answer table; the plain search on the memo of
    // the answer table is still a blob search.
    TabIntTmp livello1;
    // Assigning an empty table clears the interrogation before it is filled from the answer table.
    m_tab = livello1;
    // At level 1 the engine questions the answer table, so the FROM line, third from the end of
    // the SQL, names it.
    m->sessione().setLivello(1);
    m->RiempiTabIntTmp(m_tab, QStringLiteral("TMP_RSUCC0007_0000"));
    m_tab.setCondizione(6, QStringLiteral("storico"));
    EXPECT_EQ(m->DeterminaTipoCampo(QStringLiteral("NOTE"), QString()), TipoCampo::BlobTesto);
    ASSERT_TRUE(esegui(*m, QStringLiteral("CLIENTI"), 1)) << m->ultimoErrore().toStdString();
    EXPECT_EQ(m_risposta.SQL()[m_risposta.SQL().size() - 3], QStringLiteral("\"TMP_RSUCC0007_0000\" XX "));
    m_risposta.fetchAll();
    EXPECT_EQ(m_risposta.fetchedCount(), 1);

    // Moving on again replaces the table of that level.
    m->sessione().setLivello(0);
    m_risposta.close();
    m_tab.clear();
    m->RiempiTabIntTmp(m_tab, QStringLiteral("ZONE"));
    ASSERT_TRUE(esegui(*m, QStringLiteral("ZONE")));
    m->CreaTabellaRisposta(m_risposta);
    tra().commit();
    EXPECT_EQ(db::catalog::columns(att(), tra(), QStringLiteral("TMP_RSUCC0007_0000")).size(), 2u);
}

TEST_F(Motore, aNewChainDropsTheUsersAnswerTablesOnly)
{
    // Two answer tables of user 7 at different suffixes and one of user 8 are made. Only user 7's
    // tables are dropped.
    for (const char *t : {"TMP_RSUCC0007_0000", "TMP_RSUCC0007_0030", "TMP_RSUCC0008_0000"}) {
        dropSeEsiste(QLatin1String(t));
        db::executeSql(tra(), QStringLiteral("CREATE TABLE %1 (X INTEGER)").arg(QLatin1String(t)));
        tra().commit();
    }
    auto m = motore(QStringLiteral("CLIENTI"));
    m->EliminaTabelleRisposta();
    EXPECT_FALSE(db::catalog::relationExists(att(), tra(), QStringLiteral("TMP_RSUCC0007_0000")));
    EXPECT_FALSE(db::catalog::relationExists(att(), tra(), QStringLiteral("TMP_RSUCC0007_0030")));
    EXPECT_TRUE(db::catalog::relationExists(att(), tra(), QStringLiteral("TMP_RSUCC0008_0000")));
}

TEST_F(Motore, clipboardModeComposesWithoutOpeningAndDoublesQuotes)
{
    auto m = motore(QStringLiteral("CLIENTI"));
    m_tab.append(QStringLiteral("CODICE"), MostraVisibile);
    m_tab.append(QStringLiteral("RAGIONESOCIALE"), MostraNascosto, QStringLiteral("D'ANGELO"));
    m->setModoClipboard(true);
    ASSERT_TRUE(esegui(*m, QStringLiteral("CLIENTI")));
    EXPECT_FALSE(m_risposta.isOpen());
    // In clipboard mode the SQL is composed as memo text and nothing is opened. The quote in
    // D'ANGELO is doubled in the LIKE pattern and doubled again with the pattern's own quotes, so
    // one quote becomes four.
    EXPECT_EQ(m->MemoPerClipboard(),
              QStringLiteral("SELECT\nXX.CODICE\nFROM \n\"CLIENTI\" XX \nWHERE \n((UPPER (CAST(XX.RAGIONESOCIALE AS "
                             "CHARACTER(256)) ) LIKE UPPER(''%D''''ANGELO%'')))"));
    // The support window copies the memo; the engine leaves the clipboard alone.
    EXPECT_TRUE(m_services.clipboard().text().isEmpty());
}

TEST_F(Motore, clipboardModeOfAUnionJoinsTheBlocks)
{
    auto m = motore(QStringLiteral("CLIENTI"));
    // A union is written as blocks. A CLIENTI header row with the condition UNION starts the
    // second block, and the QUERY BLOCCATA rows add nothing to the composed text.
    m_tab.append(QStringLiteral("CODICE"), MostraVisibileUnione);
    m_tab.append(QStringLiteral("QUERY BLOCCATA"), MostraBlocco);
    m_tab.append(QStringLiteral("CLIENTI"), MostraTestataLeft, QStringLiteral("UNION"));
    m_tab.append(QStringLiteral("NUMERO"), MostraVisibile);
    m_tab.append(QStringLiteral("QUERY BLOCCATA"), MostraBlocco);
    m->setModoClipboard(true);
    m->sessione().setUnione(true);
    ASSERT_TRUE(m->EseguiInterrogazione(m_tab, QStringLiteral("CLIENTI"), m_risposta));
    EXPECT_EQ(m->MemoPerClipboard(), QStringLiteral("SELECT\nXX.CODICE\nFROM \n\"CLIENTI\" XX \nUNION\nSELECT\n"
                                                    "XX.NUMERO\nFROM \n\"CLIENTI\" XX "));
    EXPECT_FALSE(m_risposta.isOpen());
}

TEST_F(Motore, proceduralKeywordsCallTheirPostProcessing)
{
    auto m = motore(QStringLiteral("CLIENTI"));
    m_tab.append(QStringLiteral("CODICE"), MostraVisibile);
    m_tab.append(QStringLiteral("FIDO"), MostraVisibile, QStringLiteral("(CALC SOMMAPROG)"));
    int chiamate = 0;
    // The post-processing gets the open answer and the flags read from the keywords: here (CALC
    // SOMMAPROG) sets only sommaProg.
    m->setPostElaborazione([&](TabRispTmp &r, bool sommaProg, bool interoQmt) {
        ++chiamate;
        EXPECT_TRUE(r.isOpen());
        EXPECT_TRUE(sommaProg);
        EXPECT_FALSE(interoQmt);
    });
    ASSERT_TRUE(esegui(*m, QStringLiteral("CLIENTI")));
    EXPECT_EQ(chiamate, 1);
}

// The stored-query tables are created, and the interrogation shows CODICE and CITTA, so a stored
// appearance is matched against those two answer columns.
class AspettoSalvato : public Motore
{
protected:
    void SetUp() override
    {
        Motore::SetUp();
        platform::RecordingFeedback muto;
        querystore::PreparaTabelleQuery(tra(), muto);
        m_tab.append(QStringLiteral("CODICE"), MostraVisibile);
        m_tab.append(QStringLiteral("CITTA"), MostraVisibile);
    }
    // The appearance handed to the hook on its last call; chiamate counts the calls.
    std::vector<querystore::RigaStoAsp> applicato;
    int chiamate = 0;
    void aggancia(TIBFQuerForm &m)
    {
        m.setApplicaAspetto([this](TabRispTmp &, const std::vector<querystore::RigaStoAsp> &a) {
            ++chiamate;
            applicato = a;
        });
    }
};

TEST_F(AspettoSalvato, aCompatibleAppearanceIsHandedOverWithItsCodes)
{
    querystore::scriviStoAsp(
        tra(), 0, 3, {{0, QStringLiteral("CODICE"), 6, 1, 1, 0}, {1, QStringLiteral("CITTA"), 20, 1, 0, 10100}});
    auto m = motore(QStringLiteral("CLIENTI"));
    aggancia(*m);
    ASSERT_TRUE(esegui(*m, QStringLiteral("CLIENTI"), 0, true, 0, 3));
    EXPECT_EQ(chiamate, 1);
    EXPECT_EQ(applicato.size(), 2u);
    EXPECT_EQ(m->codiciRaggruppamento().codice(1), 10100);

    // Without stored mode nothing is looked up.
    ASSERT_TRUE(esegui(*m, QStringLiteral("CLIENTI")));
    EXPECT_EQ(chiamate, 1);
}

TEST_F(AspettoSalvato, anAppearanceThatDoesNotFitIsIgnored)
{
    auto m = motore(QStringLiteral("CLIENTI"));
    aggancia(*m);
    // A column the answer lacks, then an answer column without a row.
    querystore::scriviStoAsp(tra(), 0, 3,
                             {{0, QStringLiteral("CODICE"), 6, 1, 0, 0},
                              {1, QStringLiteral("ZONA"), 5, 1, 1, 0},
                              {2, QStringLiteral("CITTA"), 5, 1, 2, 0}});
    ASSERT_TRUE(esegui(*m, QStringLiteral("CLIENTI"), 0, true, 0, 3));
    querystore::scriviStoAsp(tra(), 0, 3, {{0, QStringLiteral("CODICE"), 6, 1, 0, 0}});
    ASSERT_TRUE(esegui(*m, QStringLiteral("CLIENTI"), 0, true, 0, 3));
    EXPECT_EQ(chiamate, 0);
}

TEST_F(AspettoSalvato, aChainedLevelUsesTheChainKey)
{
    dropSeEsiste(QStringLiteral("TMP_RSUCC0007_0000"));
    auto m = motore(QStringLiteral("CLIENTI"));
    ASSERT_TRUE(esegui(*m, QStringLiteral("CLIENTI")));
    m->CreaTabellaRisposta(m_risposta);
    querystore::scriviStoAsp(tra(), 0, 3,
                             {{0, QStringLiteral("CODICE"), 6, 1, 0, 0}, {1, QStringLiteral("CITTA"), 5, 1, 1, 0}});
    // With chain code 4 at level 1, the appearance is read from key (2000, 4), not from the
    // session's (0, 3). That is why column 1 gets code 2.
    querystore::scriviStoAsp(tra(), 2000, 4,
                             {{0, QStringLiteral("CODICE"), 6, 1, 0, 1}, {1, QStringLiteral("CITTA"), 5, 1, 1, 2}});
    aggancia(*m);
    ASSERT_TRUE(esegui(*m, QStringLiteral("CLIENTI"), 1, true, 0, 3, 4));
    EXPECT_EQ(chiamate, 1);
    EXPECT_EQ(m->codiciRaggruppamento().codice(1), 2);
}

TEST_F(AspettoSalvato, theSessionOfTheNextLevelGetsItsOwnCodesAndTheLevelLeftKeepsItsOwn)
{
    dropSeEsiste(QStringLiteral("TMP_RSUCC0007_0000"));
    querystore::scriviStoAsp(tra(), 0, 3,
                             {{0, QStringLiteral("CODICE"), 6, 1, 0, 10100}, {1, QStringLiteral("CITTA"), 5, 1, 1, 0}});
    querystore::scriviStoAsp(tra(), 2000, 4,
                             {{0, QStringLiteral("CODICE"), 6, 1, 0, 1}, {1, QStringLiteral("CITTA"), 5, 1, 1, 2}});
    auto m = motore(QStringLiteral("CLIENTI"));
    // m_sessione is the engine's own session, so setting the key here puts the run in stored mode
    // (0, 3) without esegui.
    m_sessione.setChiaveStorico(0, 3);
    ASSERT_TRUE(m->EseguiInterrogazione(m_tab, QStringLiteral("CLIENTI"), m_risposta));
    EXPECT_EQ(m_sessione.codici().codice(0), 10100);
    m->CreaTabellaRisposta(m_risposta);

    // The next level's session comes from successiva(4). The engine runs it at level 1, and the
    // codes read for it stay in that session, not in m_sessione.
    SessioneQuery successiva = m_sessione.successiva(4);
    m->setSessione(successiva);
    EXPECT_EQ(m->livello(), 1);
    ASSERT_TRUE(m->EseguiInterrogazione(m_tab, QStringLiteral("CLIENTI"), m_risposta))
        << m->ultimoErrore().toStdString();
    // At level 1 with no conditions, the last line of the SQL is the FROM over the answer table.
    EXPECT_EQ(m_risposta.SQL()[m_risposta.SQL().size() - 1], QStringLiteral("\"TMP_RSUCC0007_0000\" XX "));
    EXPECT_EQ(successiva.codici().codice(0), 1);
    EXPECT_EQ(successiva.codici().codice(1), 2);
    EXPECT_EQ(m_sessione.codici().codice(0), 10100);
    EXPECT_EQ(m_sessione.codici().codice(1), 0);

    // Switching back to the level 0 session brings back its own grouping codes.
    m->setSessione(m_sessione);
    EXPECT_EQ(m->livello(), 0);
    EXPECT_EQ(m->codiciRaggruppamento().codice(0), 10100);
}

TEST_F(Motore, theSessionIsReadInPlaceNotCopiedWhenTheEngineIsBuilt)
{
    auto m = motore(QStringLiteral("CLIENTI"));
    m_sessione.setArchivio(QStringLiteral("/dati/archivio/"));
    m_sessione.setLivello(2);
    EXPECT_EQ(m->archivio(), QStringLiteral("/dati/archivio/"));
    EXPECT_EQ(m->livello(), 2);
    // The engine's grouping codes are the session's, so setting one through the engine shows up in
    // m_sessione.
    m->codiciRaggruppamento().setRaggruppamento(3, 1);
    EXPECT_EQ(m_sessione.codici().codice(3), 1);
}

} // namespace
