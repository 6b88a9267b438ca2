// The query window over a stored query, offscreen: loading the stored
// interrogation, the close dialogue and the appearance question, the
// "Ordinamento e Totali" dialog, the immediate sum, COUNT / SUM, and the
// function-key helpers with their dialogs.

#include "Controlli.h"
#include "Finestra.h"
#include "FinestraClienti.h"

#include "db/Statement.h"
#include "entry/ui/TZunDataForm.h"
#include "entry/ui/TZunIn1Form.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"
#include "platform/widgets/TEditData.h"
#include "qbe/TIBFQuerForm.h"
#include "qbe/ui/AnswerModel.h"
#include "qbe/ui/GrigliaQuery.h"
#include "qbe/ui/InterrogationModel.h"
#include "qbe/ui/TCalcSommaForm.h"
#include "qbe/ui/TEditCondForm.h"
#include "qbe/ui/TFormuleForm.h"
#include "qbe/ui/TIBLQueryForm.h"
#include "qbe/ui/TOrdETotForm.h"
#include "qbe/ui/TQRaggruppamentiForm.h"
#include "qbe/ui/TRaggMesiForm.h"
#include "qbe/ui/TRangeForm.h"
#include "qbe/ui/TSceltaTipoForm.h"
#include "qbe/ui/TSommaForm.h"
#include "querystore/StoredQueryTables.h"
#include "support/FbFixture.h"
#include "support/ModalDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace vardof;
using namespace vardof::qbe;
using platform::Answer;

namespace {

// Shorthands for test::controllo with the widget type fixed; each takes the window and an object
// name.
constexpr auto *bottone = &test::controllo<QPushButton>;
constexpr auto *griglia = &test::controllo<GrigliaQuery>;

using test::riga;
using test::rilascia;
using test::scrivi;

// Fixture over the customers' window fixture. Each test starts with one more customer and the
// stored-query tables prepared. apri then opens a TIBLQueryForm in history mode on CLIENTI.
class FinestraStorico : public test::FinestraClienti
{
protected:
    void SetUp() override
    {
        FinestraClienti::SetUp();
        // A fifth customer, AZZURRI SNC of ROMA; the count of all rows below reads 5.
        exec(QStringLiteral("INSERT INTO CLIENTI VALUES (5, 'AZZURRI SNC', 'ROMA', 10, '2024-05-01', NULL)"));
        // PreparaTabelleQuery reports through a feedback object; here that is a local one the test
        // never reads.
        platform::RecordingFeedback muto;
        querystore::PreparaTabelleQuery(tra(), muto);
        // Committed while the transaction is kept open, so the tables exist for the windows and
        // for the separate transactions below.
        tra().commitRetaining();
    }

    // Opens the window on the stored query with key 0 and codice. 77 is used below as a key with
    // no saved rows.
    std::unique_ptr<TIBLQueryForm> apri(double codice = 5)
    {
        auto form = std::make_unique<TIBLQueryForm>(nullptr, 0, att(), tra(), QStringLiteral("DEMO"), m_dir.path(),
                                                    m_dir.path(), QStringLiteral("CLIENTI"));
        form->setModoStorico(0, codice, QString());
        form->show();
        // Activation loads the stored rows after the window is on screen.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return form;
    }

    // Puts the current cell of the condition grid on the named field's condition column. The key
    // helpers and the count and sum buttons then act on that row.
    static void vaiA(TIBLQueryForm &f, const QString &nome)
    {
        griglia(f, "DBGrid1")
            ->setCurrentIndex(f.interrogationModel().index(riga(f, nome), InterrogationModel::ColCondizione));
    }

    // Reads the named field's condition straight from the window's table, not from the grid.
    static QString condizione(TIBLQueryForm &f, const QString &nome)
    {
        return f.tabIntTmp().at(riga(f, nome)).Condizione;
    }

    // Fetches the whole answer, then reads one column as the model displays it, so numbers come
    // formatted, e.g. '100.009,93'.
    static QStringList colonna(TIBLQueryForm &f, int column)
    {
        f.answerModel().fetchAll();
        QStringList out;
        for (int r = 0; r < f.answerModel().rowCount(); ++r)
            out << f.answerModel().index(r, column).data().toString();
        return out;
    }

    // Opens a transaction of its own on att(), so it reads what the window has committed.
    std::vector<querystore::RigaStoInt> righeSalvate(double codice = 5)
    {
        db::Transaction t(att());
        return querystore::leggiStoInt(t, 0, codice);
    }
    std::vector<querystore::RigaStoAsp> aspettoSalvato(double codice = 5)
    {
        db::Transaction t(att());
        return querystore::leggiStoAsp(t, 0, codice);
    }
    // Writes the key's rows and commits. Each row gives a number, a field name, a show code (1
    // shown, 0 hidden) and a condition. QUERY PRECEDENTE and QUERY SUCCESSIVA (code 4) and QUERY
    // BLOCCATA (code 7) are marker rows, not fields.
    void salvaRighe(const std::vector<querystore::RigaStoInt> &righe, double codice = 5)
    {
        db::Transaction t(att());
        querystore::scriviStoInt(t, 0, codice, righe);
        t.commit();
    }

    // Shown: CODICE, RAGIONESOCIALE, CITTA, FIDO; the rest hidden.
    void salvaQueryDiBase()
    {
        salvaRighe({{1, "CODICE", 1, ""},
                    {2, "RAGIONESOCIALE", 1, ""},
                    {3, "CITTA", 1, "ROMA"},
                    {4, "FIDO", 1, ""},
                    {5, "DATAINSERIMENTO", 0, ""},
                    {6, "NOTE", 0, ""}});
    }

    // Scripted message boxes: an answer is queued before the click that asks, and texts() lists
    // every question or notice shown.
    platform::ScopedServices m_services;
    // Width of the name column set in the first session, compared after the reopen.
    int m_larghezza = 0;
};

TEST_F(FinestraStorico, openChangeOrderTotalRunCloseSaveAndReopen)
{
    salvaQueryDiBase();
    {
        auto form = apri();
        ASSERT_EQ(form->tabIntTmp().size(), 6);
        EXPECT_EQ(condizione(*form, "CITTA"), QStringLiteral("ROMA"));
        EXPECT_EQ(form->tabIntTmp().at(riga(*form, "DATAINSERIMENTO")).Mostra, MostraNascosto);

        // The user narrows the city and runs.
        scrivi(*form, "CITTA", QStringLiteral("ROM"));
        // Runs with the city narrowed to ROM; the answer view must come up.
        bottone(*form, "ButtonEseguiInterrogazione")->click();
        ASSERT_TRUE(form->rispostaVisibile());

        // Order by city then name, descending; totals on FIDO.
        test::whenShown<TOrdETotForm>([](TOrdETotForm *d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Ordinamento e Totali"));
            EXPECT_TRUE(d->Crescente->isChecked());
            // sposta moves the item at the given row out of that list: from ListBox1 into the key,
            // from ListBox3 into the totals.
            auto sposta = [d](QListWidget *l, const char *nome) {
                const auto trovati = l->findItems(QLatin1String(nome), Qt::MatchExactly);
                ASSERT_EQ(trovati.size(), 1) << nome;
                d->sposta(l, l->row(trovati.first()));
            };
            // CITTA enters the key first and RAGIONESOCIALE second, so the ORDER BY lists answer
            // columns 3 and then 2.
            sposta(d->ListBox1, "CITTA");
            sposta(d->ListBox1, "RAGIONESOCIALE");
            sposta(d->ListBox3, "FIDO");
            d->Decrescente->setChecked(true);
            d->ButtonAggiorna->click();
        });
        // The dialog's update runs the query again with the new order.
        bottone(*form, "ButtonOrdina")->click();
        const QStringList sql = form->tabRispTmp().SQL();
        EXPECT_EQ(sql.mid(sql.size() - 4), (QStringList{"ORDER BY", "3, ", "2", "DESCENDING"}));
        EXPECT_EQ(colonna(*form, 1), (QStringList{"ROSSI SPA", "D'ANGELO SNC", "AZZURRI SNC"}));
        // The codes read as in the session tests. CITTA (column 2) is 10100, descending and first
        // in the key. FIDO (column 3) is 10, totalled.
        EXPECT_EQ(form->sessione().codici().codice(2), 10100);
        EXPECT_EQ(form->sessione().codici().codice(3), 10);

        // A wider name column, then back: the appearance is offered and kept.
        auto *risposta = griglia(*form, "DBGrid2");
        // Widens the name column by 80 pixels; the width is kept for the check after reopening.
        risposta->setColumnWidth(1, risposta->columnWidth(1) + 80);
        const int larghezza = risposta->columnWidth(1);
        // OK is queued for the appearance question that returning to the query asks, since a width
        // changed.
        m_services.messages().queueAnswer(Answer::Ok);
        bottone(*form, "ButtonRitornaQuery")->click();
        // Four appearance rows, one per shown column. Raggruppa holds each column's code: CITTA
        // 10100, and RAGIONESOCIALE 10200 as second in the key.
        const auto aspetto = aspettoSalvato();
        ASSERT_EQ(aspetto.size(), 4u);
        EXPECT_EQ(aspetto[2].Raggruppa, 10100);
        EXPECT_EQ(aspetto[1].Raggruppa, 10200);

        // Close: the change is offered, OK saves it.
        m_services.messages().queueAnswer(Answer::Ok);
        // Closing asks only about the stored conditions. The texts below also hold the appearance
        // question asked by the return, and both queued answers are used.
        bottone(*form, "ButtonChiudi")->click();
        EXPECT_TRUE(form->isHidden());
        EXPECT_EQ(m_services.messages().texts(),
                  (QStringList{"Aggiornare lo storico aspetto?", "Aggiornare lo storico interrogazioni?"}));
        EXPECT_EQ(m_services.messages().pendingAnswers(), 0);
        // Copied out before the window is destroyed at the end of the block.
        m_larghezza = larghezza;
    }
    // Six rows saved, the third holding the city's new condition.
    const auto salvate = righeSalvate();
    ASSERT_EQ(salvate.size(), 6u);
    EXPECT_EQ(salvate[2].Condizione, QStringLiteral("ROM"));

    m_services.messages().clear();
    auto form = apri();
    // After reopening, the saved condition and the order code come back; the run below gives the
    // same ORDER BY and the same rows.
    EXPECT_EQ(condizione(*form, "CITTA"), QStringLiteral("ROM"));
    EXPECT_EQ(form->sessione().codici().codice(2), 10100);
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    ASSERT_TRUE(form->rispostaVisibile());
    const QStringList sql = form->tabRispTmp().SQL();
    EXPECT_EQ(sql.mid(sql.size() - 4), (QStringList{"ORDER BY", "3, ", "2", "DESCENDING"}));
    EXPECT_EQ(colonna(*form, 1), (QStringList{"ROSSI SPA", "D'ANGELO SNC", "AZZURRI SNC"}));
    // Widths are kept in characters of the grid's font.
    const int carattere = griglia(*form, "DBGrid2")->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // The width is kept in whole characters, so it may come back off by half a '0' plus one pixel.
    EXPECT_NEAR(griglia(*form, "DBGrid2")->columnWidth(1), m_larghezza, carattere / 2 + 1);
    // Nothing changed: returning and closing ask nothing.
    bottone(*form, "ButtonRitornaQuery")->click();
    bottone(*form, "ButtonChiudi")->click();
    EXPECT_TRUE(m_services.messages().texts().isEmpty());
}

TEST_F(FinestraStorico, aStoredQueryWithoutRowsOpensWithTheTablesColumnsAllShown)
{
    auto form = apri(77);
    // With no saved rows, every column of CLIENTI is listed, all six shown.
    ASSERT_EQ(form->tabIntTmp().size(), 6);
    for (const RigaInt &r : form->tabIntTmp().righe())
        EXPECT_EQ(r.Mostra, MostraVisibile);
    // Closing an unsaved query offers to save it.
    m_services.messages().queueAnswer(Answer::Cancel);
    // Cancel on the save question: nothing is written for key 77.
    bottone(*form, "ButtonChiudi")->click();
    EXPECT_EQ(m_services.messages().texts(), QStringList{"Aggiornare lo storico interrogazioni?"});
    EXPECT_TRUE(righeSalvate(77).empty());
}

TEST_F(FinestraStorico, theLoadShowsTheChainLegend)
{
    // The chain markers name query 3 before and query 8 after. Both legends are shown and the
    // session counts as part of a chain.
    salvaRighe({{1, "QUERY PRECEDENTE", 4, "3"}, {2, "CODICE", 1, ""}, {3, "QUERY SUCCESSIVA", 4, "8"}});
    auto form = apri();
    EXPECT_FALSE(test::controllo<QLabel>(*form, "LabelPrec")->isHidden());
    EXPECT_FALSE(test::controllo<QLabel>(*form, "LabelSucc")->isHidden());
    EXPECT_TRUE(form->sessione().catena());
}

// ---- the "Ordinamento e Totali" dialog ------------------------------------------------

TEST_F(FinestraStorico, theKeyTakesThirtyOneColumnsAndEntriesGoBackToTheEndOfTheOtherList)
{
    QStringList nomi;
    ListeOrdETot liste;
    for (int i = 0; i < 33; ++i) {
        nomi << QStringLiteral("C%1").arg(i);
        liste.disponibili.push_back(i);
    }
    // Columns 0 and 1 are the numeric ones, the only ones the totals list offers.
    liste.numerici = {0, 1};
    TOrdETotForm d(nomi, liste);
    for (int i = 0; i < kMaxChiavi; ++i)
        d.sposta(d.ListBox1, 0);
    EXPECT_TRUE(m_services.messages().texts().isEmpty());
    d.sposta(d.ListBox1, 0);
    EXPECT_EQ(m_services.messages().texts(), QStringList{kMsgTroppeChiavi});
    EXPECT_EQ(d.liste().chiave.size(), size_t(kMaxChiavi));
    // Back from the key: at the end of the available columns.
    d.sposta(d.ListBox2, 0);
    // After 31 moves only 31 and 32 were left. Column 0 returns after them, at the end, not at its
    // old place.
    EXPECT_EQ(d.liste().disponibili, (std::vector<int>{31, 32, 0}));
    d.sposta(d.ListBox3, 1);
    // Moving column 1 and then column 0 into the totals keeps that order, {1, 0}, and leaves no
    // numeric column to offer.
    d.sposta(d.ListBox3, 0);
    EXPECT_EQ(d.liste().totali, (std::vector<int>{1, 0}));
    EXPECT_TRUE(d.liste().numerici.empty());
}

// ---- a saved appearance on the grid ------------------------------------------------

struct CasoAspetto
{
    // Read by the cases, in each appearance row the third value is a width in characters that also
    // cuts the title. The fourth shows the column with 1 and hides it with 0, and the fifth is its
    // place on screen.
    const char *nome;
    std::vector<querystore::RigaStoAsp> aspetto;
    std::function<void(TIBLQueryForm &)> verifica;
};

class AspettoSullaGriglia : public FinestraStorico, public ::testing::WithParamInterface<CasoAspetto>
{ };

TEST_P(AspettoSullaGriglia, afterARunTheSavedLookIsPutBack)
{
    // Three shown columns for the saved look to be laid on.
    salvaRighe({{1, "CODICE", 1, ""}, {2, "RAGIONESOCIALE", 1, ""}, {3, "CITTA", 1, ""}});
    {
        db::Transaction t(att());
        // The look is saved under the same key, 0 and 5, as the conditions.
        querystore::scriviStoAsp(t, 0, 5, GetParam().aspetto);
        t.commit();
    }
    auto form = apri();
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    ASSERT_TRUE(form->rispostaVisibile());
    // Each case checks the grid after the run, once the look has been put back.
    GetParam().verifica(*form);
}

// Header text of an answer column, as the model gives it to the grid.
QString titolo(TIBLQueryForm &f, int colonna)
{
    return f.answerModel().headerData(colonna, Qt::Horizontal).toString();
}

INSTANTIATE_TEST_SUITE_P(
    Casi, AspettoSullaGriglia,
    ::testing::Values(
        CasoAspetto{"titoloTagliato",
                    {{0, "CODICE", 6, 1, 0, 0}, {1, "RAGIONESOCIALE", 3, 1, 1, 0}, {2, "CITTA", 10, 1, 2, 0}},
                    [](TIBLQueryForm &f) {
                        EXPECT_EQ(titolo(f, 1), QStringLiteral("RAG"));
                        EXPECT_EQ(titolo(f, 0), QStringLiteral("CODICE"));
                        // A width of three makes the name column narrower than CITTA, at ten.
                        EXPECT_LT(griglia(f, "DBGrid2")->columnWidth(1), griglia(f, "DBGrid2")->columnWidth(2));
                    }},
        CasoAspetto{"colonnaNascosta",
                    {{0, "CODICE", 6, 0, 0, 0}, {1, "RAGIONESOCIALE", 20, 1, 1, 0}, {2, "CITTA", 10, 1, 2, 0}},
                    [](TIBLQueryForm &f) {
                        EXPECT_TRUE(griglia(f, "DBGrid2")->isColumnHidden(0));
                        EXPECT_FALSE(griglia(f, "DBGrid2")->isColumnHidden(1));
                    }},
        CasoAspetto{"colonneSpostate",
                    {{0, "CODICE", 6, 1, 2, 0}, {1, "RAGIONESOCIALE", 20, 1, 0, 0}, {2, "CITTA", 10, 1, 1, 0}},
                    [](TIBLQueryForm &f) {
                        const QHeaderView *h = griglia(f, "DBGrid2")->horizontalHeader();
                        // Each column's place on screen follows the fifth value: CODICE third,
                        // RAGIONESOCIALE first, CITTA second.
                        EXPECT_EQ(h->visualIndex(0), 2);
                        EXPECT_EQ(h->visualIndex(1), 0);
                        EXPECT_EQ(h->visualIndex(2), 1);
                    }},
        // A column the answer no longer has: the default look.
        CasoAspetto{"nonCompatibile",
                    {{0, "CODICE", 6, 0, 0, 100}, {1, "RAGIONESOCIALE", 3, 1, 1, 0}, {2, "ZONA", 10, 1, 2, 0}},
                    [](TIBLQueryForm &f) {
                        EXPECT_FALSE(griglia(f, "DBGrid2")->isColumnHidden(0));
                        EXPECT_EQ(titolo(f, 1), QStringLiteral("RAGIONESOCIALE"));
                        // None of the stale look is applied: no hidden column, no cut title, no
                        // ORDER BY.
                        EXPECT_FALSE(f.tabRispTmp().testo().contains(QStringLiteral("ORDER BY")));
                    }}),
    [](const auto &info) { return std::string(info.param.nome); });

// ---- the close dialogue ---------------------------------------------------------

struct CasoChiusura
{
    const char *nome;
    bool successiva;              // the query has a following one
    std::vector<Answer> risposte; // the answers given, in order
    QStringList domande;          // the questions asked, in order
    // Whether the CITTA condition ended up in the stored rows.
    bool salvata;
    // Whether the window ended up hidden.
    bool chiusa;
};

class DialogoChiusura : public FinestraStorico, public ::testing::WithParamInterface<CasoChiusura>
{ };

TEST_P(DialogoChiusura, asksAndSavesAsAnswered)
{
    const CasoChiusura &c = GetParam();
    std::vector<querystore::RigaStoInt> righe{{1, "CODICE", 1, ""}, {2, "CITTA", 1, ""}};
    // The marker row for a following query makes the close ask about validation first.
    if (c.successiva)
        righe.push_back({3, "QUERY SUCCESSIVA", 4, "9"});
    salvaRighe(righe);
    auto form = apri();
    int validazioni = 0;
    // The validation hook counts its calls and always accepts, so validation never holds up the
    // close in these cases.
    form->ValidazioneNuovaRisposta = [&] {
        ++validazioni;
        return true;
    };
    scrivi(*form, "CITTA", QStringLiteral("MILANO"));
    for (Answer a : c.risposte)
        m_services.messages().queueAnswer(a);
    bottone(*form, "ButtonChiudi")->click();
    EXPECT_EQ(m_services.messages().texts(), c.domande);
    // Row 1 is CITTA; MILANO there means the new condition was saved.
    EXPECT_EQ(righeSalvate()[1].Condizione == QStringLiteral("MILANO"), c.salvata);
    EXPECT_EQ(form->isHidden(), c.chiusa);
}

// The three questions the close can ask, word for word.
const QString kValida =
    QStringLiteral("La query è stata modificata; Effettuo il controllo di validazione delle query successive ?");
const QString kSenzaValida = QStringLiteral(
    "La query è stata modificata; Effettuo il salvataggio senza il controllo validazione delle query successive ?");
const QString kAggiorna = QStringLiteral("Aggiornare lo storico interrogazioni?");

// Without a following query there is only the save question. With one, OK to validation leads on
// to the save question, and Cancel leads to the question of saving without validation. In every
// case the window closes, saved or not.
INSTANTIATE_TEST_SUITE_P(
    Casi, DialogoChiusura,
    ::testing::Values(
        CasoChiusura{"ok", false, {Answer::Ok}, {kAggiorna}, true, true},
        CasoChiusura{"annulla", false, {Answer::Cancel}, {kAggiorna}, false, true},
        CasoChiusura{"validaESalva", true, {Answer::Ok, Answer::Ok}, {kValida, kAggiorna}, true, true},
        CasoChiusura{"validaSenzaSalvare", true, {Answer::Ok, Answer::Cancel}, {kValida, kAggiorna}, false, true},
        CasoChiusura{"salvaSenzaValidare", true, {Answer::Cancel, Answer::Ok}, {kValida, kSenzaValida}, true, true},
        CasoChiusura{"nienteDiNiente", true, {Answer::Cancel, Answer::Cancel}, {kValida, kSenzaValida}, false, true}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(FinestraStorico, aRefusedValidationKeepsTheWindowOpen)
{
    salvaRighe({{1, "CODICE", 1, ""}, {2, "CITTA", 1, ""}, {3, "QUERY SUCCESSIVA", 4, "9"}});
    auto form = apri();
    // OK to the validation question runs the hook, which refuses, and the window stays open.
    form->ValidazioneNuovaRisposta = [] { return false; };
    scrivi(*form, "CITTA", QStringLiteral("MILANO"));
    m_services.messages().queueAnswer(Answer::Ok);
    m_services.messages().queueAnswer(Answer::Cancel);
    bottone(*form, "ButtonChiudi")->click();
    EXPECT_FALSE(form->isHidden());
}

TEST_F(FinestraStorico, aSaveThatFailsKeepsTheWindowOpenAndTheStoredRows)
{
    salvaRighe({{1, "CODICE", 1, ""}, {2, "CITTA", 1, ""}});
    // The table no longer takes this condition: the insert of its row fails
    // after the key's rows were deleted.
    exec(QStringLiteral(
        "ALTER TABLE STOINT ADD CONSTRAINT STOINT_PROVA CHECK (CONDIZIONE IS NULL OR CONDIZIONE <> 'MILANO')"));
    {
        auto form = apri();
        scrivi(*form, "CITTA", QStringLiteral("MILANO"));
        // OK to the save question: the save fails, its error is shown after the question, and the
        // window stays open.
        m_services.messages().queueAnswer(Answer::Ok);
        bottone(*form, "ButtonChiudi")->click();
        EXPECT_FALSE(form->isHidden());
        const QStringList testi = m_services.messages().texts();
        ASSERT_EQ(testi.size(), 2);
        // The error text starts with its title and a carriage return.
        EXPECT_TRUE(testi[1].startsWith(QStringLiteral("Errore durante il salvataggio della query\r")))
            << testi[1].toStdString();
        // The user gives up: the window closes and commits what it holds.
        m_services.messages().queueAnswer(Answer::Cancel);
        bottone(*form, "ButtonChiudi")->click();
        EXPECT_TRUE(form->isHidden());
    }
    // The stored rows are as they were, two with no CITTA condition: the failed save's deletion
    // did not stay.
    ASSERT_EQ(righeSalvate().size(), 2u);
    EXPECT_EQ(righeSalvate()[1].Condizione, QString());
}

// ---- sums and aggregates -----------------------------------------------------------

TEST_F(FinestraStorico, theSumOfAColumnIsToldWithTwoDecimals)
{
    // Key 77 has no rows: every column is shown and nothing filters.
    auto form = apri(77);
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    QStringList offerti;
    // The sum dialog offers only the numeric columns. Each Calcola reports its sum in a message
    // with two decimals, a decimal comma and dot thousands.
    test::whenShown<TSommaForm>([&](TSommaForm *d) {
        for (int i = 0; i < d->ComboCampi->count(); ++i)
            offerti << d->ComboCampi->itemText(i);
        d->ComboCampi->setCurrentIndex(d->ComboCampi->findText(QStringLiteral("FIDO")));
        d->ButtonCalcola->click();
        d->ComboCampi->setCurrentIndex(d->ComboCampi->findText(QStringLiteral("CODICE")));
        d->ButtonCalcola->click();
        d->ButtonOk->click();
    });
    bottone(*form, "ButtonSomma")->click();
    EXPECT_EQ(offerti, (QStringList{"CODICE", "FIDO"}));
    // FIDO over all customers sums to 100.009,93, and CODICE to 15.
    EXPECT_EQ(m_services.messages().texts(), (QStringList{"100.009,93", "15,00"}));
}

// The panel's example is written as the column's values are: a number
// without quotes (a quoted one is a text the server fails to convert), a
// date as typed; each example, typed as it stands, runs on the archive.
TEST_F(FinestraStorico, thePanelsExampleIsWrittenAsTheColumnsValuesAre)
{
    auto form = apri(77);
    const struct
    {
        const char *campo, *esempio;
    } casi[] = {{"FIDO", "(FIDO = 1234.50)"},
                {"CODICE", "(CODICE = 123)"},
                {"CITTA", "(CITTA = 'valore')"},
                {"DATAINSERIMENTO", "(DATAINSERIMENTO = 'gg/mm/aaaa')"}};
    for (const auto &c : casi) {
        vaiA(*form, QString::fromUtf8(c.campo));
        // The example follows the column's type: bare numbers for FIDO and CODICE, quotes for
        // text, the d/m/y pattern for a date.
        EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("LabelConfronto"))->text(), QString::fromUtf8(c.esempio));
    }
    // Only the two numeric examples are run, each on a window of its own, so each run has just
    // that one condition.
    for (const auto &c : {casi[0], casi[1]}) {
        auto altra = apri(77);
        altra->tabIntTmp().setCondizione(riga(*altra, QString::fromUtf8(c.campo)), QString::fromUtf8(c.esempio));
        bottone(*altra, "ButtonEseguiInterrogazione")->click();
        EXPECT_TRUE(altra->rispostaVisibile()) << c.esempio;
    }
    // No message at all: neither the labels nor the runs raised one.
    EXPECT_EQ(m_services.messages().texts(), QStringList());
}

// A COUNT is a number to total (the server gives it as a BIGINT): "So&mma"
// and "Ord./Tot." offer it, and its sum is the rows counted.
TEST_F(FinestraStorico, aCountColumnIsOfferedToTheSumAndToTheTotals)
{
    // CODICE is hidden but carries a COUNT computed column named TOT; CITTA is shown.
    salvaRighe({{1, "CODICE", 0, "(CALC (COUNT(CODICE)) AS TOT)"}, {2, "CITTA", 1, ""}});
    auto form = apri();
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    ASSERT_TRUE(form->rispostaVisibile()) << m_services.messages().texts().join('|').toStdString();
    ASSERT_EQ(form->tabRispTmp().columns()[0].typeCode, db::TypeBigint);
    QStringList offerti;
    test::whenShown<TSommaForm>([&](TSommaForm *d) {
        for (int i = 0; i < d->ComboCampi->count(); ++i)
            offerti << d->ComboCampi->itemText(i);
        d->ComboCampi->setCurrentIndex(d->ComboCampi->findText(QStringLiteral("TOT")));
        d->ButtonCalcola->click();
        d->ButtonOk->click();
    });
    bottone(*form, "ButtonSomma")->click();
    EXPECT_EQ(offerti, QStringList{"TOT"});
    // The expected sum is the server's own count of customers, read in the test's transaction,
    // followed by ',00'.
    const qint64 clienti = *db::toInt64(*db::queryValue(tra(), QStringLiteral("SELECT COUNT(CODICE) FROM CLIENTI")));
    EXPECT_EQ(m_services.messages().texts(), QStringList{QString::number(clienti) + QStringLiteral(",00")});
    QStringList numerici;
    test::whenShown<TOrdETotForm>([&](TOrdETotForm *d) {
        for (int i = 0; i < d->ListBox3->count(); ++i)
            numerici << d->ListBox3->item(i)->text();
        // Closed, not updated: the dialog is opened only to read its list.
        d->ButtonChiudi->click();
    });
    bottone(*form, "ButtonOrdina")->click();
    EXPECT_EQ(numerici, QStringList{"TOT"});
}

// The button pressed, the field's row, the dialog's deselect box, the condition it must write, and
// the first answer column expected.
struct CasoAggregato
{
    const char *nome;
    const char *bottone;
    const char *campo;
    bool deseleziona;
    const char *condizione;
    QStringList primaColonna;
};

class Aggregati : public FinestraStorico, public ::testing::WithParamInterface<CasoAggregato>
{ };

TEST_P(Aggregati, theDialogWritesTheConditionAndTheNextRunGroups)
{
    const CasoAggregato &c = GetParam();
    salvaRighe({{1, "CODICE", 0, ""}, {2, "CITTA", 1, ""}, {3, "FIDO", 0, ""}});
    auto form = apri();
    vaiA(*form, QString::fromUtf8(c.campo));
    // Worded for what the button computes.
    const bool somma = QByteArray(c.bottone) == "ButtonSum";
    test::whenShown<TQRaggruppamentiForm>([&](TQRaggruppamentiForm *d) {
        EXPECT_EQ(d->EditCampo->text(), QString::fromUtf8(c.campo));
        EXPECT_EQ(d->LabelSpiegazione->text(),
                  somma ? QStringLiteral("Somma i valori del campo con il fuoco corrente per ogni combinazione di "
                                         "valori differenti sui campi selezionati")
                        : QStringLiteral("Conteggia i valori sul campo con il fuoco corrente per ogni combinazione di "
                                         "valori differenti sui campi selezionati"));
        EXPECT_EQ(d->LabelNome->text(),
                  somma ? QStringLiteral("Nome colonna con le somme") : QStringLiteral("Nome colonna con conteggi"));
        // With the box checked, the other columns are deselected, so the count covers all rows at
        // once: 5.
        d->CheckDeseleziona->setChecked(c.deseleziona);
        d->ButtonOk->click();
    });
    bottone(*form, c.bottone)->click();
    // COUNT names its column TOT and SUM names it VALORE.
    EXPECT_EQ(condizione(*form, QString::fromUtf8(c.campo)), QString::fromUtf8(c.condizione));
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    ASSERT_TRUE(form->rispostaVisibile());
    // Counted per city, the first column reads 1, 1, 3. For the sum, the city comes first because
    // FIDO's row follows CITTA's.
    EXPECT_EQ(colonna(*form, 0), c.primaColonna);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, Aggregati,
    // The computed column stands where its row does: CODICE comes before CITTA.
    ::testing::Values(
        CasoAggregato{
            "conteggioPerCitta", "ButtonCount", "CODICE", false, "(CALC (COUNT(CODICE)) AS TOT)", {"1", "1", "3"}},
        CasoAggregato{
            "sommaPerCitta", "ButtonSum", "FIDO", false, "(CALC (SUM(FIDO)) AS VALORE)", {"MILANO", "NAPOLI", "ROMA"}},
        CasoAggregato{"conteggioDiTutto", "ButtonCount", "CODICE", true, "(CALC (COUNT(CODICE)) AS TOT)", {"5"}}),
    [](const auto &info) { return std::string(info.param.nome); });

// COUNT or SUM on a row that filters keeps the filter: the total goes to
// a row of a column neither shown nor conditioned, and the totals cover
// only the filtered rows; without such a row the user is asked first.
struct CasoFiltroTenuto
{
    const char *nome;
    std::vector<std::tuple<int, const char *, int, const char *>> righe; // Numero, Nome, Mostra, Condizione
    bool deseleziona;                                                    // "Deseleziona tutti i campi"
    bool risposta;                                                       // to the question, when asked
    QStringList domande;                                                 // the questions asked
    const char *condizioneCitta;                                         // the CITTA row afterwards
    QStringList primaColonna;                                            // the answer's first column ("" none: not run)
    bool somma = false;                                                  // SUM instead of COUNT
};

class FiltroTenuto : public FinestraStorico, public ::testing::WithParamInterface<CasoFiltroTenuto>
{ };

TEST_P(FiltroTenuto, theTotalsCoverTheFilteredRows)
{
    const CasoFiltroTenuto &c = GetParam();
    std::vector<querystore::RigaStoInt> righe;
    // Each tuple becomes a stored row, its four parts named by structured bindings.
    for (const auto &[numero, nome, mostra, cond] : c.righe)
        righe.push_back({numero, QString::fromUtf8(nome), mostra, QString::fromUtf8(cond)});
    salvaRighe(righe);
    auto form = apri();
    vaiA(*form, QStringLiteral("CITTA"));
    test::whenShown<TQRaggruppamentiForm>([&](TQRaggruppamentiForm *d) {
        d->CheckDeseleziona->setChecked(c.deseleziona);
        d->ButtonOk->click();
    });
    // The answer is queued whether or not a question comes; texts() shows whether one was asked.
    m_services.messages().queueAnswer(c.risposta ? platform::Answer::Yes : platform::Answer::No);
    bottone(*form, c.somma ? "ButtonSum" : "ButtonCount")->click();
    EXPECT_EQ(m_services.messages().texts(), c.domande);
    EXPECT_EQ(condizione(*form, QStringLiteral("CITTA")), QString::fromUtf8(c.condizioneCitta));
    if (c.primaColonna.isEmpty())
        return;
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    ASSERT_TRUE(form->rispostaVisibile());
    EXPECT_EQ(colonna(*form, 0), c.primaColonna);
}

// A free row, neither shown nor carrying a condition, takes the total, and the filter stays; a row
// about to be deselected counts as free. With none free the user is asked, and only Yes replaces
// the filter with the total.
INSTANTIATE_TEST_SUITE_P(
    Casi, FiltroTenuto,
    ::testing::Values(
        // The count stands in CODICE's row, before CITTA: one customer in
        // MILANO, one row; the user is told once where it went.
        CasoFiltroTenuto{"filtroTenuto",
                         {{1, "CODICE", 0, ""}, {2, "CITTA", 1, "MILANO"}, {3, "FIDO", 0, ""}},
                         false,
                         true,
                         {"Il campo CITTA tiene la sua condizione \"MILANO\": il conteggio è stato messo nella riga "
                          "del campo CODICE, non mostrato"},
                         "MILANO",
                         {"1"}},
        // Every row shown, but all about to be deselected: any empty row takes the total.
        CasoFiltroTenuto{"tuttiDeselezionati",
                         {{1, "CODICE", 1, ""}, {2, "CITTA", 1, "MILANO"}, {3, "FIDO", 1, ""}},
                         true,
                         true,
                         {"Il campo CITTA tiene la sua condizione \"MILANO\": il conteggio è stato messo nella riga "
                          "del campo CODICE, non mostrato"},
                         "MILANO",
                         {"1"}},
        CasoFiltroTenuto{"sommaTenuta",
                         {{1, "CODICE", 1, ""}, {2, "CITTA", 1, "MILANO"}, {3, "FIDO", 0, ""}},
                         false,
                         true,
                         {"Il campo CITTA tiene la sua condizione \"MILANO\": la somma è stata messa nella riga del "
                          "campo FIDO, non mostrato"},
                         "MILANO",
                         {},
                         true},
        CasoFiltroTenuto{"nessunaRigaLiberaSiChiede",
                         {{1, "CODICE", 1, ""}, {2, "CITTA", 1, "MILANO"}, {3, "FIDO", 0, "(FIDO > 0)"}},
                         false,
                         false,
                         {"Il campo CITTA ha già la condizione \"MILANO\": il totale la sostituisce e le righe non "
                          "saranno più filtrate. Continuare?"},
                         "MILANO",
                         {}},
        CasoFiltroTenuto{"nessunaRigaLiberaSostituitaSeConfermato",
                         {{1, "CODICE", 1, ""}, {2, "CITTA", 1, "MILANO"}, {3, "FIDO", 0, "(FIDO > 0)"}},
                         false,
                         true,
                         {"Il campo CITTA ha già la condizione \"MILANO\": il totale la sostituisce e le righe non "
                          "saranno più filtrate. Continuare?"},
                         "(CALC (COUNT(CITTA)) AS TOT)",
                         {}}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(FinestraStorico, theSumWithTheCurrentGroupingGoesToTheRowOfItsColumn)
{
    salvaRighe({{1, "CODICE", 0, ""}, {2, "CITTA", 1, ""}, {3, "FIDO", 0, ""}});
    auto form = apri();
    QStringList offerti;
    test::whenShown<TCalcSommaForm>([&](TCalcSommaForm *d) {
        for (int i = 0; i < d->ComboCampo->count(); ++i)
            offerti << d->ComboCampo->itemText(i);
        // With no column chosen, OK is refused and the dialog stays open.
        d->ButtonOk->click(); // no column chosen: refused, stays open
        EXPECT_TRUE(d->isVisible());
        d->ComboCampo->setCurrentIndex(d->ComboCampo->findText(QStringLiteral("FIDO")));
        d->ButtonOk->click();
    });
    test::controllo<QAction>(*form, "Inseriscisomma1")->trigger();
    EXPECT_EQ(offerti, (QStringList{"CODICE", "FIDO"}));
    // The sum goes into FIDO's own row, written in this mixed case, and the grouping stays as it
    // is, CITTA shown.
    EXPECT_EQ(condizione(*form, "FIDO"), QStringLiteral("(Calc (Sum(FIDO)) as Tot)"));
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    ASSERT_TRUE(form->rispostaVisibile());
    // Column 1 is the sum per city: 0,00, an empty cell where the SUM is NULL, and 100.009,93.
    EXPECT_EQ(colonna(*form, 1), (QStringList{"0,00", "", "100.009,93"}));
}

// ---- the function-key helpers --------------------------------------------------------

struct CasoTasto
{
    const char *nome;
    const char *campo;
    // The condition before the key.
    const char *prima;
    int key;
    std::function<void()> dialogo; // acts on the dialog the key opens
    // The condition expected after the key.
    const char *dopo;
    // The message expected; an empty text means none.
    const char *messaggio;
};

class Tasti : public FinestraStorico, public ::testing::WithParamInterface<CasoTasto>
{ };

TEST_P(Tasti, theHelperWritesItsText)
{
    const CasoTasto &c = GetParam();
    auto form = apri(77);
    const int r = riga(*form, QString::fromUtf8(c.campo));
    // The old condition is set straight in the table before the cursor is put on its row.
    form->tabIntTmp().setCondizione(r, QString::fromUtf8(c.prima));
    vaiA(*form, QString::fromUtf8(c.campo));
    // The dialog handler is registered before the key is released, as the key opens the dialog
    // while it runs.
    if (c.dialogo)
        c.dialogo();
    rilascia(griglia(*form, "DBGrid1"), c.key);
    // postEdit comes before the condition is read, as in the locked-query test below.
    griglia(*form, "DBGrid1")->postEdit();
    EXPECT_EQ(condizione(*form, QString::fromUtf8(c.campo)), QString::fromUtf8(c.dopo));
    EXPECT_EQ(m_services.messages().texts(),
              *c.messaggio ? QStringList{QString::fromUtf8(c.messaggio)} : QStringList());
}

// F4 opens a parenthesis on an empty condition and closes an open one. F5 appends the field name,
// F6 writes a range, F7 a formula and F8 an extraction. F9 opens the editor and F10 asks for one
// value. A refused or cancelled value leaves the old condition as it was.
INSTANTIATE_TEST_SUITE_P(
    Casi, Tasti,
    ::testing::Values(
        CasoTasto{"parentesiAperta", "CITTA", "", Qt::Key_F4, nullptr, "(", ""},
        CasoTasto{"parentesiChiusa", "CITTA", "(CITTA='ROMA'", Qt::Key_F4, nullptr, "(CITTA='ROMA')", ""},
        CasoTasto{"nomeCampo", "CITTA", "(UPPER(", Qt::Key_F5, nullptr, "(UPPER(CITTA", ""},
        CasoTasto{"rangeDate", "DATAINSERIMENTO", "", Qt::Key_F6,
                  [] {
                      test::whenShown<TRangeForm>([](TRangeForm *d) {
                          // A date column gets date edits in the range dialog. The bounds are
                          // written back as dd/mm/yyyy, with 24 becoming 2024.
                          EXPECT_NE(qobject_cast<TEditData *>(d->EditDa), nullptr);
                          d->EditDa->setText(QStringLiteral("1/2/2024"));
                          d->EditA->setText(QStringLiteral("31/3/24"));
                          d->ButtonOk->click();
                      });
                  },
                  "(DATAINSERIMENTO>='01/02/2024')AND(DATAINSERIMENTO<='31/03/2024')", ""},
        CasoTasto{"rangeNumeri", "CODICE", "vecchia", Qt::Key_F6,
                  [] {
                      test::whenShown<TRangeForm>([](TRangeForm *d) {
                          // A number column gets plain edits and bare numbers in the condition.
                          EXPECT_EQ(qobject_cast<TEditData *>(d->EditDa), nullptr);
                          d->EditDa->setText(QStringLiteral("2"));
                          d->EditA->setText(QStringLiteral("4"));
                          d->ButtonOk->click();
                      });
                  },
                  "(CODICE>=2)AND(CODICE<=4)", ""},
        // Bounds are compared as values of the column: 10 comes after 9.
        CasoTasto{"rangeRifiutato", "CODICE", "vecchia", Qt::Key_F6,
                  [] {
                      test::whenShown<TRangeForm>([](TRangeForm *d) {
                          d->EditDa->setText(QStringLiteral("10"));
                          d->EditA->setText(QStringLiteral("9"));
                          d->ButtonOk->click();
                      });
                  },
                  "vecchia", "Impostare correttamente i valori del range"},
        CasoTasto{"rangeImporti", "FIDO", "", Qt::Key_F6,
                  [] {
                      test::whenShown<TRangeForm>([](TRangeForm *d) {
                          d->EditDa->setText(QStringLiteral("5000"));
                          d->EditA->setText(QStringLiteral("10000"));
                          d->ButtonOk->click();
                      });
                  },
                  "(FIDO>=5000)AND(FIDO<=10000)", ""},
        CasoTasto{"rangeVirgolaDecimale", "FIDO", "", Qt::Key_F6,
                  [] {
                      test::whenShown<TRangeForm>([](TRangeForm *d) {
                          // The comma separates the decimals and the dot the thousands: 10000,50
                          // becomes 10000.50 and 20.000 becomes 20000.
                          d->EditDa->setText(QStringLiteral("10000,50"));
                          d->EditA->setText(QStringLiteral("20.000"));
                          d->ButtonOk->click();
                      });
                  },
                  "(FIDO>=10000.50)AND(FIDO<=20000)", ""},
        CasoTasto{"rangeValoreNonValido", "FIDO", "vecchia", Qt::Key_F6,
                  [] {
                      test::whenShown<TRangeForm>([](TRangeForm *d) {
                          // Two commas make no number. The message names the field and the value,
                          // and the old condition stays.
                          d->EditDa->setText(QStringLiteral("10.000,5,0"));
                          d->ButtonOk->click();
                      });
                  },
                  "vecchia",
                  "Valore non valido per il campo FIDO: \"10.000,5,0\" non è un numero (la virgola separa i decimali)"},
        CasoTasto{"rangeConApice", "RAGIONESOCIALE", "", Qt::Key_F6,
                  [] {
                      test::whenShown<TRangeForm>([](TRangeForm *d) {
                          // With only the lower bound a single >= is written, the quote in D'A
                          // doubled for SQL.
                          d->EditDa->setText(QStringLiteral("D'A"));
                          d->ButtonOk->click();
                      });
                  },
                  "(RAGIONESOCIALE>='D''A')", ""},
        CasoTasto{"formula", "FIDO", "", Qt::Key_F7,
                  [] {
                      test::whenShown<TFormuleForm>([](TFormuleForm *d) {
                          // The formula dialog opens on the current field. ButtonAggiungiCampo
                          // puts the field in the formula, which becomes FIDO*2 with the name
                          // DOPPIO.
                          EXPECT_EQ(d->EditNomiCampi->currentText(), QStringLiteral("FIDO"));
                          d->ButtonAggiungiCampo->click();
                          d->EditFormula->setText(d->EditFormula->text() + QStringLiteral("*2"));
                          d->EditNome->setText(QStringLiteral("DOPPIO"));
                          d->ButtonOk->click();
                      });
                  },
                  "(CALC (FIDO*2) AS DOPPIO)", ""},
        CasoTasto{"formulaVuota", "FIDO", "vecchia", Qt::Key_F7,
                  [] { test::whenShown<TFormuleForm>([](TFormuleForm *d) { d->ButtonOk->click(); }); }, "vecchia",
                  "Formula non impostata!"},
        CasoTasto{"cast", "FIDO", "", Qt::Key_F7,
                  [] {
                      test::whenShown<TFormuleForm>([](TFormuleForm *d) {
                          d->EditFormula->setText(QStringLiteral("cast"));
                          // With cast as the formula, OK opens the type dialog. INTEGER chosen
                          // there gives a CAST of the field with no AS name.
                          test::whenShown<TSceltaTipoForm>([](TSceltaTipoForm *t) {
                              t->ComboTipo->setCurrentText(QStringLiteral("INTEGER"));
                              t->ButtonOk->click();
                          });
                          d->ButtonOk->click();
                      });
                  },
                  "(CALC (CAST(FIDO AS INTEGER)))", ""},
        CasoTasto{"anno", "CODICE", "", Qt::Key_F8,
                  [] {
                      test::whenShown<TRaggMesiForm>([](TRaggMesiForm *d) {
                          // The extraction dialog proposes the date column, though the cursor is
                          // on CODICE.
                          EXPECT_EQ(d->ComboCampo->currentText(), QStringLiteral("DATAINSERIMENTO"));
                          d->ButtonOk->click(); // no choice yet: told, stays open
                          d->RadioAnno->setChecked(true);
                          // Choosing the year fills in the name Anno.
                          EXPECT_EQ(d->EditNome->text(), QStringLiteral("Anno"));
                          d->ButtonOk->click();
                      });
                  },
                  "(EXTRACT (YEAR from DATAINSERIMENTO)) AS Anno", "Selezionare il dato da estrarre!"},
        CasoTasto{"editor", "CITTA", "(CITTA='ROMA')", Qt::Key_F9,
                  [] {
                      test::whenShown<TEditCondForm>([](TEditCondForm *d) {
                          EXPECT_EQ(d->Memo->toPlainText(), QStringLiteral("(CITTA='ROMA')"));
                          // The editor's line breaks are dropped, not turned into spaces, when the
                          // text comes back.
                          d->Memo->setPlainText(QStringLiteral("(CITTA='ROMA'\nOR\nCITTA='BARI')"));
                          d->ButtonOk->click();
                      });
                  },
                  "(CITTA='ROMA'ORCITTA='BARI')", ""},
        CasoTasto{"valoreTesto", "CITTA", "", Qt::Key_F10,
                  [] {
                      test::whenShown<entry::TZunIn1Form>([](entry::TZunIn1Form *d) {
                          EXPECT_EQ(d->Label1->text(), QStringLiteral("Inserisci il valore:"));
                          EXPECT_TRUE(d->windowTitle().startsWith(QStringLiteral("Inserisci valore - Ditta: ")))
                              << d->windowTitle().toStdString();
                          // A text value is quoted, its quote doubled.
                          d->Edit1->setText(QStringLiteral("L'AQUILA"));
                          d->ButtonOK->click();
                      });
                  },
                  "(CITTA='L''AQUILA')", ""},
        CasoTasto{"valoreNumero", "CODICE", "", Qt::Key_F10,
                  [] {
                      test::whenShown<entry::TZunIn1Form>([](entry::TZunIn1Form *d) {
                          d->Edit1->setText(QStringLiteral("3"));
                          d->ButtonOK->click();
                      });
                  },
                  "(CODICE=3)", ""},
        CasoTasto{"valoreImporto", "FIDO", "", Qt::Key_F10,
                  [] {
                      test::whenShown<entry::TZunIn1Form>([](entry::TZunIn1Form *d) {
                          // An amount with dot thousands and a decimal comma is written with a
                          // point: 98765.43.
                          d->Edit1->setText(QStringLiteral("98.765,43"));
                          d->ButtonOK->click();
                      });
                  },
                  "(FIDO=98765.43)", ""},
        CasoTasto{"valoreRifiutato", "CODICE", "vecchia", Qt::Key_F10,
                  [] {
                      test::whenShown<entry::TZunIn1Form>([](entry::TZunIn1Form *d) {
                          d->Edit1->setText(QStringLiteral("2,5"));
                          d->ButtonOK->click();
                          // Refused: still open, the text as typed, to be corrected or given up.
                          EXPECT_TRUE(d->isVisible());
                          EXPECT_EQ(d->Edit1->text(), QStringLiteral("2,5"));
                          d->ButtonCancel->click();
                      });
                  },
                  "vecchia", "Valore non valido per il campo CODICE: \"2,5\" non è un numero intero"},
        CasoTasto{"valoreRifiutatoCorretto", "CODICE", "vecchia", Qt::Key_F10,
                  [] {
                      test::whenShown<entry::TZunIn1Form>([](entry::TZunIn1Form *d) {
                          d->Edit1->setText(QStringLiteral("2,5"));
                          d->ButtonOK->click();
                          // Corrected in the same dialog, the value is accepted; the only message
                          // is the one from the first try.
                          d->Edit1->setText(QStringLiteral("25"));
                          d->ButtonOK->click();
                      });
                  },
                  "(CODICE=25)", "Valore non valido per il campo CODICE: \"2,5\" non è un numero intero"},
        CasoTasto{"valoreData", "DATAINSERIMENTO", "", Qt::Key_F10,
                  [] {
                      test::whenShown<entry::TZunDataForm>([](entry::TZunDataForm *d) {
                          EXPECT_EQ(d->testo(), QString()); // empty, not today
                          QTest::keyClicks(d->EditData, QStringLiteral("12/06/2021"));
                          EXPECT_EQ(d->testo(), QStringLiteral("12/06/2021"));
                          d->ButtonOK->click();
                      });
                  },
                  "(DATAINSERIMENTO='12/06/2021')", ""},
        CasoTasto{"valoreDataCifre", "DATAINSERIMENTO", "", Qt::Key_F10,
                  [] {
                      test::whenShown<entry::TZunDataForm>([](entry::TZunDataForm *d) {
                          // A date typed short is padded: day and month to two digits, the year 24
                          // to 2024.
                          QTest::keyClicks(d->EditData, QStringLiteral("29/2/24"));
                          d->ButtonOK->click();
                      });
                  },
                  "(DATAINSERIMENTO='29/02/2024')", ""},
        CasoTasto{"valoreDataImpossibile", "DATAINSERIMENTO", "vecchia", Qt::Key_F10,
                  [] {
                      test::whenShown<entry::TZunDataForm>([](entry::TZunDataForm *d) {
                          // 31 February is refused like the other values: a message, the dialog
                          // still open, the text kept.
                          QTest::keyClicks(d->EditData, QStringLiteral("31/02/2024"));
                          d->ButtonOK->click();
                          EXPECT_TRUE(d->isVisible());
                          EXPECT_EQ(d->testo(), QStringLiteral("31/02/2024"));
                          d->ButtonCancel->click();
                      });
                  },
                  "vecchia",
                  "Valore non valido per il campo DATAINSERIMENTO: \"31/02/2024\" non è una data valida (gg/mm/aaaa)"},
        CasoTasto{"valoreAnnullato", "CITTA", "vecchia", Qt::Key_F10,
                  [] { test::whenShown<entry::TZunIn1Form>([](entry::TZunIn1Form *d) { d->ButtonCancel->click(); }); },
                  "vecchia", ""}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(FinestraStorico, rangesWrittenByF6RunOnTheArchive)
{
    struct Range
    {
        const char *campo, *da, *a;
        QStringList codici;
    };
    // Each range is typed as a user would: dot thousands, decimal commas, short years, and an
    // empty upper bound that leaves only the lower one.
    for (const Range &r : {Range{"FIDO", "1.000,50", "99.000", {"1", "3"}}, Range{"FIDO", "5000", "10000", {}},
                           Range{"FIDO", "10", "1234,50", {"1", "5"}},
                           Range{"DATAINSERIMENTO", "10/01/2024", "1/5/24", {"1", "2", "3", "5"}},
                           Range{"DATAINSERIMENTO", "20/02/2024", "", {"2", "3", "5"}}}) {
        // A new window for each range, so each run has that one condition.
        auto form = apri(77);
        vaiA(*form, QString::fromUtf8(r.campo));
        test::whenShown<TRangeForm>([&](TRangeForm *d) {
            d->EditDa->setText(QString::fromUtf8(r.da));
            d->EditA->setText(QString::fromUtf8(r.a));
            d->ButtonOk->click();
        });
        // The key is released after the handler is set, and the handler fills the dialog the key
        // opens.
        rilascia(griglia(*form, "DBGrid1"), Qt::Key_F6);
        bottone(*form, "ButtonEseguiInterrogazione")->click();
        ASSERT_TRUE(form->rispostaVisibile()) << r.da << " " << m_services.messages().texts().join('|').toStdString();
        // Column 0 is CODICE; each range must find exactly these customers.
        EXPECT_EQ(colonna(*form, 0), r.codici) << r.campo << " " << r.da << ".." << r.a;
    }
    EXPECT_EQ(m_services.messages().texts(), QStringList());
}

TEST_F(FinestraStorico, aLockedQueryRefusesTheFormulaExtractionAndEditorKeys)
{
    // Code 7 on the QUERY BLOCCATA row locks the query.
    salvaRighe({{1, "CODICE", 1, "x"}, {2, "CITTA", 1, ""}, {3, "QUERY BLOCCATA", 7, ""}});
    auto form = apri();
    ASSERT_TRUE(form->sessione().bloccata());
    vaiA(*form, "CODICE");
    // F7, F8, F9 and F3 on a locked query change neither the row's condition nor its shown state.
    for (int key : {Qt::Key_F7, Qt::Key_F8, Qt::Key_F9, Qt::Key_F3})
        rilascia(griglia(*form, "DBGrid1"), key);
    EXPECT_EQ(form->tabIntTmp().at(0).Condizione, QStringLiteral("x"));
    EXPECT_EQ(form->tabIntTmp().at(0).Mostra, MostraVisibile);
    // F4 still works on a locked query.
    rilascia(griglia(*form, "DBGrid1"), Qt::Key_F4);
    griglia(*form, "DBGrid1")->postEdit();
    // With no open parenthesis in x, F4 opens one in front of it.
    EXPECT_EQ(form->tabIntTmp().at(0).Condizione, QStringLiteral("(x"));
}

TEST_F(FinestraStorico, helpersLeaveMarkerRowsAlone)
{
    salvaRighe({{1, "CODICE", 1, ""}, {2, "QUERY SUCCESSIVA", 4, "9"}});
    auto form = apri();
    vaiA(*form, "QUERY SUCCESSIVA");
    // F4, F5, F10 and the count button on the marker row leave its value 9 untouched.
    for (int key : {Qt::Key_F4, Qt::Key_F5, Qt::Key_F10})
        rilascia(griglia(*form, "DBGrid1"), key);
    bottone(*form, "ButtonCount")->click();
    EXPECT_EQ(form->tabIntTmp().at(1).Condizione, QStringLiteral("9"));
}

TEST_F(FinestraStorico, aHelperTextLongerThanAConditionIsRefused)
{
    auto form = apri(77);
    // Three characters short of kLunghezzaCondizione. Appending RAGIONESOCIALE, fourteen letters,
    // would pass the limit, so F5 keeps the text and shows one message.
    const QString lunga(kLunghezzaCondizione - 3, QLatin1Char('a'));
    form->tabIntTmp().setCondizione(riga(*form, "RAGIONESOCIALE"), lunga);
    vaiA(*form, "RAGIONESOCIALE");
    rilascia(griglia(*form, "DBGrid1"), Qt::Key_F5);
    EXPECT_EQ(condizione(*form, "RAGIONESOCIALE"), lunga);
    EXPECT_EQ(m_services.messages().texts().size(), 1);
}

} // namespace
