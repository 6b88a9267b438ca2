// The query window's structural operations, offscreen: adding a table
// through the table picker and running the join, removing one, the
// visible-fields dialog, the lock with and without key and what it
// refuses, union blocks, and the menu's refusals.

#include "FinestraAvanzate.h"

#include "db/Error.h"
#include "entry/ui/TListTabForm.h"
#include "qbe/BloccoQuery.h"
#include "qbe/ElaborazioniAvanzate.h"
#include "qbe/TabelleAggiunte.h"
#include "qbe/Unione.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTableWidget>

using namespace vardof;
using namespace vardof::qbe;
using platform::Answer;
using test::R;
using test::righe;

namespace {

// Finds a push button of a form by its object name, through the fixture's controllo.
constexpr auto *bottone = &test::controllo<QPushButton>;

// The fixture supplies apri, righeForm, the database helpers and m_services, whose messages()
// records every text shown and answers the questions queued on it.
class Avanzate : public test::FinestraAvanzate
{
protected:
    // CLIENTI with ZONE = A joined on ZONA (Left), DESCRIZIONE reported.
    void conZone(TIBLQueryForm &f)
    {
        f.tabIntTmp().setRighe(righe({{"CODICE", 1},
                                      {"RAGIONESOCIALE", 1},
                                      {"CITTA", 0},
                                      {"ZONA", 0},
                                      {"FIDO", 0},
                                      {"ZONE = A", 9},
                                      {"A.CODICE", 8, "ZONA"},
                                      {"A.DESCRIZIONE", 1}}));
        // The model is reset after setRighe changes the rows behind it, so the grid reads the new
        // rows.
        f.interrogationModel().reset();
    }
    // An ASSERT inside this void helper returns only from the helper, so a missing text fails the
    // test while the caller keeps going.
    static void scegliRiga(QTableWidget *t, const QString &testo)
    {
        // Matches exact text in any cell; the first match's row becomes current at column 0.
        const auto trovate = t->findItems(testo, Qt::MatchExactly);
        ASSERT_FALSE(trovate.isEmpty()) << testo.toStdString();
        t->setCurrentCell(trovate.first()->row(), 0);
    }
};

TEST_F(Avanzate, theButtonsOfTheseOperationsAreEnabledOnTheInterrogationFace)
{
    auto form = apri();
    for (const char *nome : {"ButtonAggiungiT", "ButtonEliminaT", "ButtonElabAvanzate"})
        EXPECT_TRUE(bottone(*form, nome)->isEnabled()) << nome;
    EXPECT_TRUE(test::controllo<QAction>(*form, "Precedente1")->isEnabled());
    EXPECT_TRUE(test::controllo<QAction>(*form, "Successiva1")->isEnabled());
}

// The dialog is driven entirely inside the handler. Clicking ButtonAggiungiT opens it, and the
// checks after that click run once the handler has pressed Riporta.
TEST_F(Avanzate, aTablePickedAndLinkedIsJoinedAndRuns)
{
    auto form = apri();
    // Set only at the end of the handler, so a dialog that never showed, or a handler cut short by
    // an ASSERT, fails the check that follows the click.
    bool controllato = false;
    // whenShown registers the handler before the click that opens the dialog. The picker's handler
    // is registered inside it, before ButtonNomeTabella opens the picker.
    test::whenShown<TIBAggForm>([&](TIBAggForm *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Aggiungi tabella - Ditta: DEMO"));
        EXPECT_FALSE(d->espansa());
        // Five columns of the main table are offered for the link, matching the five rows the form
        // opens with.
        EXPECT_EQ(d->EditNomeCampiTabPrincipale->count(), 5);
        // The picker lists the database's tables; ZONE is picked.
        test::whenShown<entry::TListTabForm>([](entry::TListTabForm *p) {
            const auto trovate = p->ListBox1->findItems(QStringLiteral("ZONE"), Qt::MatchExactly);
            ASSERT_EQ(trovate.size(), 1);
            p->ListBox1->setCurrentItem(trovate.first());
            p->ButtonApri->click();
        });
        d->ButtonNomeTabella->click();
        EXPECT_EQ(d->EditNomeTabella->text(), QStringLiteral("ZONE"));
        ASSERT_TRUE(d->espansa());
        // ZONE has two columns, CODICE and DESCRIZIONE.
        EXPECT_EQ(d->GridCampi->rowCount(), 2);
        d->EditNomeCampiTabPrincipale->setCurrentText(QStringLiteral("ZONA"));
        d->EditNomeCampiTabCollegata->setCurrentText(QStringLiteral("CODICE"));
        // The same pair twice is listed once.
        d->ButtonAggiungiAllaTab->click();
        d->ButtonAggiungiAllaTab->click();
        EXPECT_EQ(d->GridCollegamenti->rowCount(), 1);
        scegliRiga(d->GridCampi, QStringLiteral("DESCRIZIONE"));
        // F3 on DESCRIZIONE marks it shown: its second grid column turns to "1".
        test::rilascia(d->GridCampi, Qt::Key_F3);
        EXPECT_EQ(d->GridCampi->item(1, 1)->text(), QStringLiteral("1"));
        controllato = true;
        d->ButtonRiporta->click();
    });
    bottone(*form, "ButtonAggiungiT")->click();
    ASSERT_TRUE(controllato);
    EXPECT_TRUE(m_services.messages().texts().isEmpty()) << m_services.messages().texts().join('|').toStdString();
    const std::vector<RigaInt> r = righeForm(*form);
    // The five starting rows plus the header, the link and DESCRIZIONE make eight, numbered 6 to 8
    // after the existing ones.
    ASSERT_EQ(r.size(), 8u);
    EXPECT_EQ(r[5], (RigaInt{6, "ZONE = A", MostraTestataLeft, ""}));
    EXPECT_EQ(r[6], (RigaInt{7, "A.CODICE", MostraCollegamento, "ZONA"}));
    EXPECT_EQ(r[7], (RigaInt{8, "A.DESCRIZIONE", MostraVisibile, ""}));
    // The structural rows stay out of the user's reach afterwards.
    EXPECT_FALSE(form->interrogationModel().modificaInterna());

    // Running now joins ZONE through the link row A.CODICE.
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    ASSERT_TRUE(form->rispostaVisibile());
    // One value per answer row; the empty fourth value is a client with no matching zone.
    EXPECT_EQ(colonna(*form, QStringLiteral("DESCRIZIONE")), (QStringList{"CENTRO", "NORD", "CENTRO", ""}));
}

struct CasoModo
{
    const char *nome;
    const char *radio;
    // The kind the header row is expected to get.
    int mostra;
    // The text expected in the header row's condition.
    const char *condizione;
};

class ModoJoinFinestra : public Avanzate, public ::testing::WithParamInterface<CasoModo>
{ };

// ButtonSelezionaTutto marks both ZONE columns, so the count is five rows plus header, link and
// two columns: nine.
TEST_P(ModoJoinFinestra, theJoinModeGivesTheHeader)
{
    const CasoModo &c = GetParam();
    auto form = apri();
    test::whenShown<TIBAggForm>([&](TIBAggForm *d) {
        d->EditNomeTabella->setText(QStringLiteral("ZONE"));
        d->EditNomeCampiTabPrincipale->setCurrentText(QStringLiteral("ZONA"));
        d->EditNomeCampiTabCollegata->setCurrentText(QStringLiteral("CODICE"));
        d->ButtonAggiungiAllaTab->click();
        d->ButtonSelezionaTutto->click();
        test::controllo<QRadioButton>(*d, c.radio)->setChecked(true);
        d->ButtonRiporta->click();
    });
    bottone(*form, "ButtonAggiungiT")->click();
    const std::vector<RigaInt> r = righeForm(*form);
    ASSERT_EQ(r.size(), 9u);
    EXPECT_EQ(r[5].Nome, QStringLiteral("ZONE = A"));
    EXPECT_EQ(r[5].Mostra, c.mostra);
    EXPECT_EQ(r[5].Condizione, QString::fromUtf8(c.condizione));
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    // The engine's last error is streamed, so a failing run says why.
    EXPECT_TRUE(form->rispostaVisibile()) << form->engine().ultimoErrore().toStdString();
}

// Only the "left, conditions first" choice writes "P" into the header's condition; RadioRight
// gives MostraTestataRight.
INSTANTIATE_TEST_SUITE_P(Modi, ModoJoinFinestra,
                         ::testing::Values(CasoModo{"left", "RadioLeft", MostraTestataLeft, ""},
                                           CasoModo{"right", "RadioRight", MostraTestataRight, ""},
                                           CasoModo{"leftCondizioniPrima", "RadioLeftCondizioniPrima",
                                                    MostraTestataLeft, "P"}),
                         [](const auto &info) { return std::string(info.param.nome); });

// Riporta is pressed three times: with no table, then with a table but no link, then with a link
// but no column. Each refusal adds its message in that order. Annulla then collapses the dialog,
// Chiudi leaves, and the rows end unchanged.
TEST_F(Avanzate, riportaRefusesUntilTableLinkAndColumnAreThere)
{
    auto form = apri();
    const std::vector<RigaInt> prima = righeForm(*form);
    test::whenShown<TIBAggForm>([&](TIBAggForm *d) {
        d->ButtonRiporta->click();
        d->EditNomeTabella->setText(QStringLiteral("ZONE"));
        d->ButtonRiporta->click();
        d->EditNomeCampiTabPrincipale->setCurrentText(QStringLiteral("ZONA"));
        d->EditNomeCampiTabCollegata->setCurrentText(QStringLiteral("CODICE"));
        d->ButtonAggiungiAllaTab->click();
        d->ButtonRiporta->click();
        EXPECT_TRUE(d->isVisible());
        // "&Annulla" collapses and keeps the name; "Ch&iudi" adds nothing.
        d->ButtonAnnulla->click();
        EXPECT_FALSE(d->espansa());
        EXPECT_EQ(d->EditNomeTabella->text(), QStringLiteral("ZONE"));
        d->ButtonChiudi->click();
    });
    bottone(*form, "ButtonAggiungiT")->click();
    EXPECT_EQ(m_services.messages().texts(),
              (QStringList{kMsgScegliereTabella, kMsgCreareCollegamento, kMsgScegliereCampo}));
    EXPECT_EQ(righeForm(*form), prima);
}

TEST_F(Avanzate, theSameTablePickedAgainAfterAnnullaStartsAfresh)
{
    auto form = apri();
    // The picker handler is registered again before each ButtonNomeTabella click, one handler per
    // opening.
    auto scegliZone = [] {
        test::whenShown<entry::TListTabForm>([](entry::TListTabForm *p) {
            p->ListBox1->setCurrentItem(p->ListBox1->findItems(QStringLiteral("ZONE"), Qt::MatchExactly).first());
            p->ButtonApri->click();
        });
    };
    test::whenShown<TIBAggForm>([&](TIBAggForm *d) {
        scegliZone();
        d->ButtonNomeTabella->click();
        d->EditNomeCampiTabPrincipale->setCurrentText(QStringLiteral("CITTA"));
        d->EditNomeCampiTabCollegata->setCurrentText(QStringLiteral("CODICE"));
        d->ButtonAggiungiAllaTab->click();
        d->ButtonAnnulla->click();
        ASSERT_FALSE(d->espansa());
        scegliZone();
        d->ButtonNomeTabella->click();
        EXPECT_TRUE(d->espansa());
        // Picking the same table again after Annulla drops the link added before and lists ZONE's
        // two columns again.
        EXPECT_EQ(d->GridCollegamenti->rowCount(), 0);
        EXPECT_EQ(d->EditNomeCampiTabCollegata->count(), 2);
        d->ButtonChiudi->click();
    });
    bottone(*form, "ButtonAggiungiT")->click();
    EXPECT_TRUE(m_services.messages().texts().isEmpty());
}

// conZone already joins ZONE, so setting the name alone triggers the refusal: the field empties at
// once and the dialog stays collapsed.
TEST_F(Avanzate, aTableJoinedAlreadyIsRefusedAndItsNameCleared)
{
    auto form = apri();
    conZone(*form);
    test::whenShown<TIBAggForm>([](TIBAggForm *d) {
        d->EditNomeTabella->setText(QStringLiteral("ZONE"));
        EXPECT_TRUE(d->EditNomeTabella->text().isEmpty());
        EXPECT_FALSE(d->espansa());
        d->ButtonChiudi->click();
    });
    bottone(*form, "ButtonAggiungiT")->click();
    EXPECT_EQ(m_services.messages().texts(), QStringList{kMsgTabellaPresente});
}

// A name the database has no table for gives exactly one message, of Error kind, whose text starts
// with the table name and a carriage return. Nothing is added to the rows.
TEST_F(Avanzate, aTableThatCannotBeOpenedIsToldAndNothingChanges)
{
    auto form = apri();
    const std::vector<RigaInt> prima = righeForm(*form);
    test::whenShown<TIBAggForm>([](TIBAggForm *d) {
        d->EditNomeTabella->setText(QStringLiteral("NONCE"));
        EXPECT_FALSE(d->espansa());
        d->ButtonChiudi->click();
    });
    bottone(*form, "ButtonAggiungiT")->click();
    ASSERT_EQ(m_services.messages().messages().size(), 1);
    EXPECT_EQ(m_services.messages().messages()[0].kind, platform::Error);
    EXPECT_TRUE(m_services.messages().texts()[0].startsWith(QStringLiteral("Impossibile aprire la tabella NONCE\r")));
    EXPECT_EQ(righeForm(*form), prima);
}

// AGENTI = B joins through A.CODICE, a column of ZONE = A, so ZONE cannot be removed first. The
// three appended rows bring the count from 8 to 11.
TEST_F(Avanzate, removingATableAnotherIsJoinedThroughIsRefusedThenItGoesAfterTheOther)
{
    auto form = apri();
    conZone(*form);
    form->tabIntTmp().append(QStringLiteral("AGENTI = B"), MostraTestataLeft);
    form->tabIntTmp().append(QStringLiteral("B.ZONA"), MostraCollegamento, QStringLiteral("A.CODICE"));
    form->tabIntTmp().append(QStringLiteral("B.NOME"), MostraVisibile);
    form->interrogationModel().reset();

    // Each call registers the handler before clicking ButtonEliminaT and captures by value the
    // header to choose; the combo lists both headers.
    auto elimina = [&](const QString &testata) {
        test::whenShown<TEliminaForm>([testata](TEliminaForm *d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Elimina tabella collegata"));
            EXPECT_EQ(d->ComboTabelle->count(), 2);
            d->ComboTabelle->setCurrentText(testata);
            d->ButtonOK->click();
        });
        bottone(*form, "ButtonEliminaT")->click();
    };
    elimina(QStringLiteral("ZONE = A"));
    EXPECT_EQ(m_services.messages().texts(), QStringList{kMsgTabellaCollegata});
    // Refused: still the 8 conZone rows plus AGENTI's 3.
    EXPECT_EQ(form->tabIntTmp().size(), 11);

    m_services.messages().clear();
    // A confirmation answered Cancel removes nothing. The next one, answered Ok, removes AGENTI's
    // three rows, back to 8. Both removals ask the same question once, hence two identical texts.
    m_services.messages().queueAnswer(Answer::Cancel);
    elimina(QStringLiteral("AGENTI = B"));
    EXPECT_EQ(form->tabIntTmp().size(), 11);
    m_services.messages().queueAnswer(Answer::Ok);
    elimina(QStringLiteral("AGENTI = B"));
    EXPECT_EQ(m_services.messages().texts(), (QStringList{"Elimino la tabella e gli elementi ad essa collegata?",
                                                          "Elimino la tabella e gli elementi ad essa collegata?"}));
    EXPECT_EQ(form->tabIntTmp().size(), 8);
    EXPECT_EQ(form->tabIntTmp().indexOfNome(QStringLiteral("B.NOME")), -1);
}

// Ids 1, 2, 4, 7 and 9 leave gaps, so the renumbering shows. F3 on grid row 3 (CITTA) leaves it
// CampoInUso, while on row 5 (FIDO) it turns CampoAssente. Aggiorna drops FIDO and renumbers the
// rest 1 to 4, with CITTA keeping 'ROMA'.
TEST_F(Avanzate, visibleFieldsDropAHiddenColumnKeepOneInUseAndRenumber)
{
    auto form = apri();
    // FIDO hidden and free, CITTA hidden with a condition.
    form->tabIntTmp().setRighe({{1, "CODICE", 1, ""},
                                {2, "RAGIONESOCIALE", 1, ""},
                                {4, "CITTA", 0, "'ROMA'"},
                                {7, "ZONA", 1, ""},
                                {9, "FIDO", 0, ""}});
    form->interrogationModel().reset();
    menuPoi<TIBCamVisForm>(*form, &TElabAvanForm::ButtonCampiVisibili, [](TIBCamVisForm *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Elaborazione Campi Visibili - Ditta: DEMO"));
        // No table chosen: refused, the dialog stays on the tables.
        d->ButtonMostraCampi->click();
        EXPECT_FALSE(d->campiMostrati());
        d->GridTabelle->setCurrentCell(0, 0);
        // F3 on the first table row chooses it; ButtonMostraCampi then lists its header and
        // columns, the header first.
        test::rilascia(d->GridTabelle, Qt::Key_F3);
        d->ButtonMostraCampi->click();
        ASSERT_TRUE(d->campiMostrati());
        std::vector<CampoCV> attesi{{"CLIENTI", CampoTestata}, {"CODICE", CampoInUso}, {"RAGIONESOCIALE", CampoInUso},
                                    {"CITTA", CampoInUso},     {"ZONA", CampoInUso},   {"FIDO", CampoPresente}};
        EXPECT_EQ(d->campi(), attesi);
        for (int riga : {3, 5}) {
            d->GridCampi->setCurrentCell(riga, 0);
            test::rilascia(d->GridCampi, Qt::Key_F3);
        }
        EXPECT_EQ(d->campi()[3].Selezione, CampoInUso);
        EXPECT_EQ(d->campi()[5].Selezione, CampoAssente);
        d->ButtonAggiorna->click();
    });
    // The only message is the refusal from the first ButtonMostraCampi click.
    EXPECT_EQ(m_services.messages().texts(), QStringList{kMsgSelezionareTabella});
    EXPECT_EQ(righeForm(*form),
              (std::vector<RigaInt>{
                  {1, "CODICE", 1, ""}, {2, "RAGIONESOCIALE", 1, ""}, {3, "CITTA", 0, "'ROMA'"}, {4, "ZONA", 1, ""}}));
}

TEST_F(Avanzate, aSimpleLockRefusesTheStructuralHelpersAndComesOff)
{
    auto form = apri();
    // The menu entry ButtonBloccaQuery opens TBloccaQForm, which the handler drives.
    menuPoi<TBloccaQForm>(*form, &TElabAvanForm::ButtonBloccaQuery, [](TBloccaQForm *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Elaborazione Blocco/Sblocco query - Ditta: DEMO"));
        // The key option stays hidden until the lock is checked.
        EXPECT_TRUE(d->ButtonBloccoConChiave->isHidden());
        d->ButtonQueryBloccata->setChecked(true);
        EXPECT_FALSE(d->ButtonBloccoConChiave->isHidden());
        d->ButtonOK->click();
    });
    ASSERT_TRUE(form->sessione().bloccata());
    // The lock appends one row, id 6 after the five, of kind MostraBlocco.
    EXPECT_EQ(righeForm(*form).back(), (RigaInt{6, "QUERY BLOCCATA", MostraBlocco, ""}));
    // The last row is current after the lock.
    EXPECT_EQ(test::controllo<GrigliaQuery>(*form, "DBGrid1")->currentIndex().row(), 5);

    const std::vector<RigaInt> bloccate = righeForm(*form);
    // Each structural entry is refused while the query is locked: three kMsgQueryBloccata for
    // adding, removing and visible fields. EliminaSuccessiva answers with its own message about no
    // following query.
    bottone(*form, "ButtonAggiungiT")->click();
    bottone(*form, "ButtonEliminaT")->click();
    voceMenu(*form, &TElabAvanForm::ButtonCampiVisibili);
    voceMenu(*form, &TElabAvanForm::ButtonEliminaSuccessiva);
    EXPECT_EQ(m_services.messages().texts(),
              (QStringList{kMsgQueryBloccata, kMsgQueryBloccata, kMsgQueryBloccata,
                           "Attenzione: operazione non possibile, nessuna query successiva presente!"}));
    // F3 on a column does nothing either.
    auto *grid = test::controllo<GrigliaQuery>(*form, "DBGrid1");
    // F3 is also pressed on the name cell of row 0, and the rows must still equal bloccate.
    grid->setCurrentIndex(form->interrogationModel().index(0, InterrogationModel::ColNome));
    test::rilascia(grid, Qt::Key_F3);
    EXPECT_EQ(righeForm(*form), bloccate);

    // Reopened, the dialog shows the simple lock: checked, no key, key panel hidden. Unchecking it
    // removes both the lock and its row.
    menuPoi<TBloccaQForm>(*form, &TElabAvanForm::ButtonBloccaQuery, [](TBloccaQForm *d) {
        EXPECT_TRUE(d->ButtonQueryBloccata->isChecked());
        EXPECT_FALSE(d->ButtonBloccoConChiave->isChecked());
        EXPECT_TRUE(d->Panel2->isHidden());
        d->ButtonQueryBloccata->setChecked(false);
        d->ButtonOK->click();
    });
    EXPECT_FALSE(form->sessione().bloccata());
    EXPECT_EQ(form->tabIntTmp().indexOfNome(QStringLiteral("QUERY BLOCCATA")), -1);
}

TEST_F(Avanzate, aKeyedLockMovesOnlyAfterItsKeyIsAccepted)
{
    auto form = apri();
    menuPoi<TBloccaQForm>(*form, &TElabAvanForm::ButtonBloccaQuery, [](TBloccaQForm *d) {
        d->ButtonQueryBloccata->setChecked(true);
        d->ButtonBloccoConChiave->setChecked(true);
        // With a key, the plain lock box is disabled so it cannot be unchecked on its own, and the
        // key panel shows.
        EXPECT_FALSE(d->ButtonQueryBloccata->isEnabled());
        EXPECT_FALSE(d->Panel2->isHidden());
        // The four attempts give, in order: kMsgInserireChiave for the empty key,
        // kMsgChiaveSeiCaratteri for five letters, kMsgChiaveUguali for six equal letters, and
        // kMsgNuovaChiave for SEGRET.
        for (const char *k : {"", "ABCDE", "AAAAAA", "SEGRET"}) {
            d->EditChiave->setText(QString::fromLatin1(k));
            d->ButtonAccettaChiave->click();
        }
        d->ButtonOK->click();
    });
    EXPECT_EQ(m_services.messages().texts(),
              (QStringList{kMsgInserireChiave, kMsgChiaveSeiCaratteri, kMsgChiaveUguali, kMsgNuovaChiave}));
    const int riga = form->tabIntTmp().indexOfNome(QStringLiteral("QUERY BLOCCATA"));
    ASSERT_GE(riga, 0);
    // The lock row keeps CriptaChiave of the key, not the key as typed.
    EXPECT_EQ(form->tabIntTmp().at(riga).Condizione, CriptaChiave(QStringLiteral("SEGRET")));

    // OK without the key: refused, the dialog closes, nothing changed.
    m_services.messages().clear();
    menuPoi<TBloccaQForm>(*form, &TElabAvanForm::ButtonBloccaQuery, [](TBloccaQForm *d) {
        // Reopened on a keyed lock, both boxes stay disabled, and a wrong key keeps
        // ButtonBloccoConChiave disabled.
        EXPECT_EQ(d->statoIniziale(), StatoBlocco::ConChiave);
        EXPECT_FALSE(d->ButtonQueryBloccata->isEnabled());
        EXPECT_FALSE(d->ButtonBloccoConChiave->isEnabled());
        EXPECT_FALSE(d->Panel2->isHidden());
        d->EditChiave->setText(QStringLiteral("SBAGLI"));
        d->ButtonAccettaChiave->click();
        EXPECT_FALSE(d->ButtonBloccoConChiave->isEnabled());
        d->ButtonOK->click();
    });
    EXPECT_EQ(m_services.messages().texts(), QStringList{kMsgChiaveErrata});
    EXPECT_TRUE(form->sessione().bloccata());

    // With the key accepted it becomes a simple lock.
    m_services.messages().clear();
    // An accepted key enables the key box and freezes the key field and the accept button.
    // Unchecking the key re-enables the plain lock, and OK leaves a simple lock whose row has an
    // empty condition.
    menuPoi<TBloccaQForm>(*form, &TElabAvanForm::ButtonBloccaQuery, [](TBloccaQForm *d) {
        d->EditChiave->setText(QStringLiteral("SEGRET"));
        d->ButtonAccettaChiave->click();
        EXPECT_TRUE(d->chiaveAccettata());
        EXPECT_TRUE(d->ButtonBloccoConChiave->isEnabled());
        EXPECT_TRUE(d->EditChiave->isReadOnly());
        EXPECT_FALSE(d->ButtonAccettaChiave->isEnabled());
        d->ButtonBloccoConChiave->setChecked(false);
        EXPECT_TRUE(d->ButtonQueryBloccata->isEnabled());
        d->ButtonOK->click();
    });
    EXPECT_TRUE(m_services.messages().texts().isEmpty());
    EXPECT_TRUE(form->sessione().bloccata());
    EXPECT_EQ(form->tabIntTmp().at(riga).Condizione, QString());
}

TEST_F(Avanzate, aUnionBlockNeedsTheLockRunsAsOneAnswerAndComesOff)
{
    auto form = apri();
    // Three rows, with CITTA shown and ROMA as its condition.
    form->tabIntTmp().setRighe(righe({{"CODICE", 1}, {"RAGIONESOCIALE", 0}, {"CITTA", 1, "ROMA"}}));
    form->interrogationModel().reset();
    // Without the lock, the union entry refuses.
    voceMenu(*form, &TElabAvanForm::ButtonAggiungiAffiancata);
    EXPECT_EQ(m_services.messages().texts(),
              QStringList{"Attenzione: operazione non possibile, la Query deve essere bloccata!"});

    menuPoi<TBloccaQForm>(*form, &TElabAvanForm::ButtonBloccaQuery, [](TBloccaQForm *d) {
        d->ButtonQueryBloccata->setChecked(true);
        d->ButtonOK->click();
    });
    // menu hands over the menu itself, so the union entry's label is checked before its click.
    menu(*form, [](TElabAvanForm *m) {
        EXPECT_EQ(m->ButtonAggiungiAffiancata->text(), QStringLiteral("Affiancamento tramite UNION"));
        m->ButtonAggiungiAffiancata->click();
    });
    ASSERT_TRUE(form->sessione().unione());
    // The union copies the block. The first block's shown kind 1 becomes 6, and a second block
    // follows with a CLIENTI header of kind 9 and UNION as its condition, ending with its own lock
    // row marked UNION.
    EXPECT_EQ(righeForm(*form), (std::vector<RigaInt>{{1, "CODICE", 6, ""},
                                                      {2, "RAGIONESOCIALE", 0, ""},
                                                      {3, "CITTA", 6, "ROMA"},
                                                      {4, "QUERY BLOCCATA", 7, ""},
                                                      {5, "CLIENTI", 9, "UNION"},
                                                      {6, "CODICE", 1, ""},
                                                      {7, "RAGIONESOCIALE", 0, ""},
                                                      {8, "CITTA", 1, "ROMA"},
                                                      {9, "QUERY BLOCCATA", 7, "UNION"}}));
    // Index 7 is the second block's CITTA, so one part asks for ROMA and the other for NAPOLI.
    form->tabIntTmp().setCondizione(7, QStringLiteral("NAPOLI"));
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    ASSERT_TRUE(form->rispostaVisibile()) << form->engine().ultimoErrore().toStdString();
    // The codes are sorted before comparing, so the check does not depend on the order in which
    // the answer lists rows.
    QStringList codici = colonna(*form, QStringLiteral("CODICE"));
    codici.sort();
    EXPECT_EQ(codici, (QStringList{"1", "3", "4"}));
    bottone(*form, "ButtonRitornaQuery")->click();

    // A union keeps the lock dialog away.
    m_services.messages().clear();
    // While a union exists, the lock dialog is refused with its own message.
    voceMenu(*form, &TElabAvanForm::ButtonBloccaQuery);
    EXPECT_EQ(m_services.messages().texts(),
              QStringList{"Attenzione: operazione non possibile, la Query è affiancata!"});

    m_services.messages().clear();
    // Ok answers the removal question: the second block goes, and the first returns to kind 1
    // while keeping its lock row.
    m_services.messages().queueAnswer(Answer::Ok);
    voceMenu(*form, &TElabAvanForm::ButtonTogliAffiancata);
    EXPECT_EQ(m_services.messages().texts(), QStringList{"Elimino l'ultima query affiancata?"});
    EXPECT_FALSE(form->sessione().unione());
    EXPECT_EQ(righeForm(*form), (std::vector<RigaInt>{{1, "CODICE", 1, ""},
                                                      {2, "RAGIONESOCIALE", 0, ""},
                                                      {3, "CITTA", 1, "ROMA"},
                                                      {4, "QUERY BLOCCATA", 7, ""}}));
    // Nothing left to take away.
    m_services.messages().clear();
    voceMenu(*form, &TElabAvanForm::ButtonTogliAffiancata);
    EXPECT_EQ(m_services.messages().texts(),
              QStringList{"Attenzione: operazione non possibile, la Query deve avere almeno un affiancamento!"});
}

TEST_F(Avanzate, aUnionWithoutAShownColumnIsRefused)
{
    auto form = apri();
    // CODICE has kind 0, so no column is shown.
    form->tabIntTmp().setRighe(righe({{"CODICE", 0}, {"QUERY BLOCCATA", 7}}));
    // The lock is set directly on the session, so the check reached is the one about shown
    // columns.
    form->sessione().setBloccata(true);
    voceMenu(*form, &TElabAvanForm::ButtonAggiungiAffiancata);
    EXPECT_EQ(m_services.messages().texts(), QStringList{kMsgSelezionareCampo});
    EXPECT_EQ(form->tabIntTmp().size(), 2);
    EXPECT_FALSE(form->sessione().unione());
}

TEST_F(Avanzate, chainEntriesNeedAStoredQuery)
{
    auto form = apri();
    // PassaSuccessiva is refused with kMsgSoloStorico, and livello stays at 0.
    for (auto voce : {&TElabAvanForm::ButtonPassaSuccessiva})
        voceMenu(*form, voce);
    EXPECT_EQ(m_services.messages().texts(), QStringList{kMsgSoloStorico});
    EXPECT_EQ(form->livello(), 0);
    // The menu's own refusals come first.
    m_services.messages().clear();
    // PassaPrecedente answers with its own menu message rather than kMsgSoloStorico.
    voceMenu(*form, &TElabAvanForm::ButtonPassaPrecedente);
    EXPECT_EQ(m_services.messages().texts(),
              QStringList{"Attenzione: operazione non possibile, la Query non è successiva!"});
}

TEST_F(Avanzate, f12DoesWhatTheExecuteButtonDoesEvenWhenItsOpenerRebindsIt)
{
    auto form = apri();
    // Successiva1 shows the answer face, as the execute button would.
    test::controllo<QAction>(*form, "Successiva1")->trigger();
    EXPECT_TRUE(form->rispostaVisibile());

    auto altra = apri();
    auto *esegui = bottone(*altra, "ButtonEseguiInterrogazione");
    int premuto = 0;
    // disconnect with no arguments removes every connection of the button's signals, including the
    // form's own.
    esegui->disconnect();
    QObject::connect(esegui, &QPushButton::clicked, [&premuto] { ++premuto; });
    test::controllo<QAction>(*altra, "Successiva1")->trigger();
    // The action reached the rebound slot once and the query did not run, so the action goes
    // through the button's click rather than running the query itself.
    EXPECT_EQ(premuto, 1);
    EXPECT_FALSE(altra->rispostaVisibile());
}

TEST_F(Avanzate, closingTheMenuDoesNothing)
{
    auto form = apri();
    const std::vector<RigaInt> prima = righeForm(*form);
    // Chiudi of the menu: no message, the same rows, still on the query face.
    voceMenu(*form, &TElabAvanForm::ButtonChiudi);
    EXPECT_TRUE(m_services.messages().texts().isEmpty());
    EXPECT_EQ(righeForm(*form), prima);
    EXPECT_FALSE(form->rispostaVisibile());
}

// Columns of a table read by the name the catalogue holds.
struct CasoColonne
{
    const char *nome;
    const char *crea; // empty: one of the fixture's tables
    const char *tabella;
    // The names expected, in order and in the case the catalogue holds them.
    std::vector<const char *> colonne;
};

void PrintTo(const CasoColonne &c, std::ostream *os)
{
    *os << c.nome;
}

class ColonneCatalogo : public Avanzate, public ::testing::WithParamInterface<CasoColonne>
{ };

TEST_P(ColonneCatalogo, comeFromTheTableTheCatalogueHolds)
{
    const CasoColonne &c = GetParam();
    // *c.crea tests the first character, so an empty string skips the creation.
    if (*c.crea)
        exec(QString::fromUtf8(c.crea));
    QStringList attese;
    for (const char *n : c.colonne)
        attese << QString::fromUtf8(n);
    // Both lists are joined with | into std::string, so a mismatch prints readable text.
    EXPECT_EQ(colonneDiTabella(att(), tra(), QString::fromUtf8(c.tabella)).join('|').toStdString(),
              attese.join('|').toStdString());
}

// A quoted lower-case table is found by its exact name, and its quoted column "descr" keeps its
// case. The unquoted ZONE is also found when written as zone. "agenti", created beside the
// fixture's AGENTI, gives SIGLA, while AGENTI still gives its own three columns.
INSTANTIATE_TEST_SUITE_P(
    Nomi, ColonneCatalogo,
    ::testing::Values(CasoColonne{"quotedLowerCase",
                                  R"(CREATE TABLE "zone_min" (CODICE VARCHAR(4), "descr" VARCHAR(10)))",
                                  "zone_min",
                                  {"CODICE", "descr"}},
                      CasoColonne{"quotedMixedCase",
                                  R"(CREATE TABLE "Listino" (ARTICOLO VARCHAR(10), PREZZO NUMERIC(15,2)))",
                                  "Listino",
                                  {"ARTICOLO", "PREZZO"}},
                      CasoColonne{"unquotedByItsUpperCaseName", "", "ZONE", {"CODICE", "DESCRIZIONE"}},
                      CasoColonne{"unquotedWrittenInLowerCase", "", "zone", {"CODICE", "DESCRIZIONE"}},
                      CasoColonne{"lowerCaseBesideItsUpperCaseNamesake",
                                  R"(CREATE TABLE "agenti" (SIGLA VARCHAR(4)))",
                                  "agenti",
                                  {"SIGLA"}},
                      CasoColonne{"upperCaseBesideItsLowerCaseNamesake",
                                  R"(CREATE TABLE "agenti" (SIGLA VARCHAR(4)))",
                                  "AGENTI",
                                  {"CODICE", "ZONA", "NOME"}}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(Avanzate, aMissingTableIsAnErrorNotAnEmptyColumnList)
{
    // zone_min is not created in this test, and the lookup must throw db::Error rather than return
    // an empty list.
    EXPECT_THROW(colonneDiTabella(att(), tra(), QStringLiteral("zone_min")), db::Error);
}

TEST_F(Avanzate, aLowerCaseTablePickedListsItsColumnsAndTheJoinRuns)
{
    exec(QStringLiteral(R"(CREATE TABLE "zone_min" (CODICE VARCHAR(4), DESCRIZIONE VARCHAR(30)))"));
    exec(QStringLiteral(R"(INSERT INTO "zone_min" VALUES ('C', 'centro'))"));
    auto form = apri();
    test::whenShown<TIBAggForm>([&](TIBAggForm *d) {
        test::whenShown<entry::TListTabForm>([](entry::TListTabForm *p) {
            const auto trovate = p->ListBox1->findItems(QStringLiteral("zone_min"), Qt::MatchExactly);
            ASSERT_EQ(trovate.size(), 1);
            p->ListBox1->setCurrentItem(trovate.first());
            p->ButtonApri->click();
        });
        d->ButtonNomeTabella->click();
        EXPECT_TRUE(d->espansa());
        // The lower-case table lists its two columns in both the combo and the grid.
        EXPECT_EQ(d->EditNomeCampiTabCollegata->count(), 2);
        EXPECT_EQ(d->GridCampi->rowCount(), 2);
        d->EditNomeCampiTabPrincipale->setCurrentText(QStringLiteral("ZONA"));
        d->EditNomeCampiTabCollegata->setCurrentText(QStringLiteral("CODICE"));
        d->ButtonAggiungiAllaTab->click();
        scegliRiga(d->GridCampi, QStringLiteral("DESCRIZIONE"));
        test::rilascia(d->GridCampi, Qt::Key_F3);
        d->ButtonRiporta->click();
        if (d->isVisible()) // refused: the test goes on to say why
            d->ButtonChiudi->click();
    });
    bottone(*form, "ButtonAggiungiT")->click();
    EXPECT_TRUE(m_services.messages().texts().isEmpty()) << m_services.messages().texts().join('|').toStdString();
    const std::vector<RigaInt> r = righeForm(*form);
    ASSERT_EQ(r.size(), 8u);
    // The header keeps the table's lower-case name.
    EXPECT_EQ(r[5].Nome, QStringLiteral("zone_min = A"));
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    ASSERT_TRUE(form->rispostaVisibile()) << form->engine().ultimoErrore().toStdString();
    // zone_min holds a single row, 'C', so only the answer rows joined to it show 'centro' and the
    // rest stay empty.
    EXPECT_EQ(colonna(*form, QStringLiteral("DESCRIZIONE")), (QStringList{"centro", "", "centro", ""}));
}

} // namespace
