// The grid on screen (offscreen): an owner that rebuilds its statement
// before each opening and saves the layout before each closing, as the
// registry does; title sorts, personalisation, closing and reopening, the
// switch that turns remembering off, the search dialog and the menu.

#include "grid/ArchivioAspetto.h"
#include "grid/ModelloGriglia.h"
#include "grid/SorgenteDati.h"
#include "grid/StatoOrdinamento.h"
#include "grid/ui/TPQmtGridForm.h"
#include "grid/ui/TQmtGrid.h"
#include "grid/ui/TRQmtGridForm.h"

#include "db/Statement.h"
#include "platform/Hooks.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"
#include "support/FbFixture.h"
#include "support/ModalDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace vardof;
using namespace vardof::grid;

namespace {

// The owner's statement. The quoted table name in FROM is what the menu test expects to keep the
// Query item enabled.
const QString kBase = QStringLiteral("SELECT CODICE, NOME, CITTA, SALDO FROM \"CLIENTI\"");
// What ORDER BY names for the text column CITTA.
const QString kCitta = espressioneAlfabetica("CLIENTI.CITTA", 20);

// One opening of the grid by its owner; destroying it closes the source
// (which saves the layout) as closing the owner's window does.
struct Finestra
{
    // Declared before griglia, so the source outlives the grid even without the explicit order in
    // the destructor.
    SorgenteQuery sorgente;
    std::unique_ptr<TQmtGrid> griglia;
    // True between OnInizioRicerca and OnFineRicerca. While it is set, openings keep the search's
    // statement and closings do not save the layout.
    bool ricerca = false;
    // The statement set at every opening; tests change it to check that later openings still go
    // through the owner.
    QString base = kBase;

    // piccola goes into TabellaPiccola; with false, the big-table tests see sorting and searching
    // refused on fields not listed in CampiIndicizzati, here only CODICE.
    Finestra(db::Attachment &att, db::Transaction &tra, int utente, int situazione, bool piccola = true)
        : griglia(std::make_unique<TQmtGrid>())
    {
        sorgente.collega(att, tra);
        TQmtGrid *g = griglia.get();
        g->CodiceProgetto = 526;
        g->setSituazione(situazione);
        g->Utente = utente;
        g->TabellaPiccola = piccola;
        g->CampiIndicizzati = QStringLiteral("CODICE");
        // Before each opening outside a search, the text is set first, because SQLIniziale is read
        // back from the source, and then CaricaAspetto applies the stored layout to that
        // statement.
        sorgente.primaDellApertura = [this](SorgenteDati &) {
            if (ricerca)
                return;
            sorgente.setTesto(base);
            griglia->SQLIniziale = sorgente.SQL();
            griglia->CaricaAspetto();
        };
        // The layout is saved at closing unless a search is running or the personalisation dialog
        // has it in editing.
        sorgente.primaDellaChiusura = [this](SorgenteDati &) {
            if (!ricerca && !griglia->AspettoInModifica())
                griglia->SalvaAspetto();
        };
        QObject::connect(g, &TQmtGrid::OnInizioRicerca, [this] { ricerca = true; });
        QObject::connect(g, &TQmtGrid::OnFineRicerca, [this] { ricerca = false; });
        // The source is attached and the grid shown before the first opening, so the opening
        // handler already finds a visible grid.
        g->SetSorgenteDati(&sorgente);
        g->resize(700, 400);
        g->show();
        sorgente.apri();
        // Lets the pending events of showing and opening run before the tests measure headers.
        QCoreApplication::processEvents();
    }
    // Closing comes first because the closing handler calls griglia->SalvaAspetto; resetting the
    // grid first would leave that handler without a grid.
    ~Finestra()
    {
        sorgente.chiudi();
        griglia.reset();
    }

    QHeaderView *titoli() const { return griglia->horizontalHeader(); }
    // Field names in the order the grid shows them, hidden ones left out.
    QStringList colonneVisibili() const
    {
        QStringList v;
        for (int i = 0; i < titoli()->count(); ++i) {
            // Visual index to model column, so moved columns are listed where they are shown.
            const int l = titoli()->logicalIndex(i);
            if (!titoli()->isSectionHidden(l))
                v << griglia->modello()->nomeCampo(l);
        }
        return v;
    }
    // Model columns follow the source's field order, so a field's source index is its logical
    // column.
    int logica(const QString &campo) const { return sorgente.indiceCampo(campo); }
    void doppioClickTitolo(const QString &campo, Qt::KeyboardModifiers mod = Qt::NoModifier)
    {
        const int l = logica(campo);
        // Clicks the middle of the column's title section, in viewport coordinates, at half the
        // header height.
        const QPoint p(titoli()->sectionViewportPosition(l) + titoli()->sectionSize(l) / 2, titoli()->height() / 2);
        QTest::mouseDClick(titoli()->viewport(), Qt::LeftButton, mod, p);
        QCoreApplication::processEvents();
    }
    QString cella(int riga, const QString &campo)
    {
        return griglia->modello()->data(griglia->modello()->index(riga, logica(campo))).toString();
    }
    // Title colour as the model reports it; an invalid QColor means the column has none.
    QColor coloreTitolo(const QString &campo) { return griglia->modello()->coloreTitolo(logica(campo)); }
};

// The CLIENTI rows have CODICE from 1 to 3000 and NOME 'Cliente ' plus 3001 minus CODICE, so
// CODICE 1 is "Cliente 3000" and CODICE 3000 is "Cliente 1". CITTA is Milano, Roma or Torino by
// CODICE mod 3 (0, 1, 2), so each city has 1000 rows, and SALDO is CODICE × 1.5.
class Griglia : public test::FbFixture
{
protected:
    void SetUp() override
    {
        FbFixture::SetUp();
        CreaTabelleAspetto(att());
        exec("CREATE TABLE CLIENTI (CODICE INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30), CITTA VARCHAR(20), "
             "SALDO NUMERIC(12,2))");
        exec("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 3000) DO BEGIN "
             "INSERT INTO CLIENTI VALUES (:I, 'Cliente ' || (3001 - :I), "
             "DECODE(MOD(:I, 3), 0, 'Milano', 1, 'Roma', 'Torino'), :I * 1.5); I = I + 1; END END");
        // No pause in typing: each change searches at once.
        exec("INSERT INTO SETGRID (CODICEPROGETTO, CODICEUTENTE, ABILITATIMERRIC) VALUES (526, 1, 0)");
        exec("INSERT INTO SETGRID (CODICEPROGETTO, CODICEUTENTE, ABILITATIMERRIC) VALUES (526, 2, 0)");
    }
    // Texts of the messages shown so far through the scoped services.
    QStringList testi() { return m_servizi.messages().texts(); }

    platform::ScopedServices m_servizi;
};

} // namespace

// A small table opens with only part of its 3000 rows read. The first row has SALDO 1,50, which is
// CODICE 1 × 1.5, the columns are in table order, and the statement is untouched.
TEST_F(Griglia, opensAtOnceReadingOnlyTheFirstRows)
{
    Finestra f(att(), tra(), 1, 3);
    EXPECT_GT(f.griglia->modello()->rowCount(), 0);
    EXPECT_LT(f.griglia->modello()->rowCount(), 3000);
    EXPECT_EQ(f.cella(0, "SALDO"), "1,50");
    EXPECT_EQ(f.colonneVisibili(), (QStringList{"CODICE", "NOME", "CITTA", "SALDO"}));
    // Nothing sorted yet: the statement is the owner's.
    EXPECT_EQ(f.sorgente.testo(), kBase);
}

// A double-click sorts ascending on NOME through its alphabetic expression, so "Cliente 1" comes
// first. A second double-click on the same title turns it to DESC, and "Cliente 999" then comes
// first because the order is by text: '9' sorts after the '3' of "Cliente 3000".
TEST_F(Griglia, titleDoubleClicksSortByRerunningTheStatement)
{
    // Texts in the order a person reads them (OrdineAlfabeticoTest).
    const QString nome = espressioneAlfabetica("CLIENTI.NOME", 30);
    Finestra f(att(), tra(), 1, 3);
    f.doppioClickTitolo("NOME");
    EXPECT_EQ(f.sorgente.testo(), kBase + "\nORDER BY " + nome);
    EXPECT_EQ(f.cella(0, "NOME"), "Cliente 1");
    EXPECT_EQ(f.coloreTitolo("NOME"), QColor(255, 0, 0));
    // CODICE, not a sort key yet, shows the indexed-field yellow.
    EXPECT_EQ(f.coloreTitolo("CODICE"), QColor(255, 255, 0)); // indexed
    EXPECT_EQ(f.griglia->campoSelezionato(), "NOME");

    f.doppioClickTitolo("NOME");
    EXPECT_EQ(f.sorgente.testo(), kBase + "\nORDER BY " + nome + " DESC");
    EXPECT_EQ(f.cella(0, "NOME"), "Cliente 999");

    // Control+double-click appends keys as new ORDER BY lines. The first key stays red and the
    // next two get their own colours.
    f.doppioClickTitolo("CITTA", Qt::ControlModifier);
    f.doppioClickTitolo("CODICE", Qt::ControlModifier);
    EXPECT_EQ(f.sorgente.testo(), kBase + "\nORDER BY " + nome + " DESC\n," + kCitta + "\n,CLIENTI.CODICE");
    EXPECT_EQ(f.coloreTitolo("NOME"), QColor(255, 0, 0));
    EXPECT_EQ(f.coloreTitolo("CITTA"), QColor(243, 180, 180));
    EXPECT_EQ(f.coloreTitolo("CODICE"), QColor(255, 164, 119));

    // A plain double-click goes back to one key.
    f.doppioClickTitolo("SALDO");
    // SALDO is numeric, so it sorts on the plain column, not on an alphabetic expression.
    EXPECT_EQ(f.sorgente.testo(), kBase + "\nORDER BY CLIENTI.SALDO");
    EXPECT_FALSE(f.coloreTitolo("CITTA").isValid());
    EXPECT_TRUE(testi().isEmpty()) << testi().join('\n').toStdString();
}

// With a big table, CODICE, which is indexed, sorts. NOME is refused with a warning, and both the
// statement and the grid's sort state stay on CODICE.
TEST_F(Griglia, aBigTableRefusesToSortOnColumnsThatAreNotIndexed)
{
    Finestra f(att(), tra(), 1, 3, false);
    f.doppioClickTitolo("CODICE");
    EXPECT_EQ(f.sorgente.testo(), kBase + "\nORDER BY CLIENTI.CODICE");
    f.doppioClickTitolo("NOME");
    EXPECT_EQ(testi(), QStringList{QString::fromUtf8("Attenzione: Non è possibile eseguire la ricerca su un campo non "
                                                     "indicizzato di una tabella di grandi dimensioni")});
    EXPECT_EQ(f.sorgente.testo(), kBase + "\nORDER BY CLIENTI.CODICE");
    EXPECT_EQ(f.griglia->ordinamento().singola->nome, "CODICE");
}

// First opening: sort on CITTA, move SALDO to the front, widen NOME to 222. In the personalisation
// dialog CODICE is hidden and NOME is retitled. Closing the window at the end of the block saves
// everything, and the next opening restores order, width, title, sort and the red CITTA title.
TEST_F(Griglia, personalisedLayoutComesBackAtTheNextOpening)
{
    {
        Finestra f(att(), tra(), 1, 3);
        f.doppioClickTitolo("CITTA");
        f.titoli()->moveSection(f.titoli()->visualIndex(f.logica("SALDO")), 0);
        f.titoli()->resizeSection(f.logica("NOME"), 222);
        // The handler is registered before the menu item opens the modal dialog and runs while it
        // is shown; ButtonChiudi ends it.
        test::whenShown<TPQmtGridForm>([](TPQmtGridForm *p) {
            QTableWidget *t = p->DBGrid1;
            for (int r = 0; r < t->rowCount(); ++r) {
                if (t->item(r, TPQmtGridForm::ColNomeCampo)->text() == QLatin1String("CODICE"))
                    t->item(r, TPQmtGridForm::ColVisibile)->setCheckState(Qt::Unchecked);
                if (t->item(r, TPQmtGridForm::ColNomeCampo)->text() == QLatin1String("NOME"))
                    t->item(r, TPQmtGridForm::ColNomeColonna)->setText(QStringLiteral("Ragione sociale"));
            }
            p->ButtonChiudi->click();
        });
        // Item 5 of the grid menu is "Personalizza Griglia", as the menu test lists.
        f.griglia->menu()->actions().at(5)->trigger(); // "Personalizza Griglia"
        EXPECT_EQ(f.colonneVisibili(), (QStringList{"SALDO", "NOME", "CITTA"}));
        EXPECT_EQ(f.griglia->modello()->headerData(f.logica("NOME"), Qt::Horizontal).toString(), "Ragione sociale");
    }
    Finestra f(att(), tra(), 1, 3);
    EXPECT_EQ(f.colonneVisibili(), (QStringList{"SALDO", "NOME", "CITTA"}));
    EXPECT_EQ(f.titoli()->sectionSize(f.logica("NOME")), 222);
    EXPECT_EQ(f.griglia->modello()->headerData(f.logica("NOME"), Qt::Horizontal).toString(), "Ragione sociale");
    EXPECT_EQ(f.sorgente.testo(), kBase + "\nORDER BY " + kCitta);
    EXPECT_EQ(f.coloreTitolo("CITTA"), QColor(255, 0, 0));

    // Another user and another situation keep their own natural layout.
    Finestra altroUtente(att(), tra(), 2, 3);
    EXPECT_EQ(altroUtente.colonneVisibili(), (QStringList{"CODICE", "NOME", "CITTA", "SALDO"}));
    Finestra altraSituazione(att(), tra(), 1, 1);
    EXPECT_EQ(altraSituazione.colonneVisibili(), (QStringList{"CODICE", "NOME", "CITTA", "SALDO"}));
}

// The first window saves CITTA first. Then TABX turns remembering off for user 1: the second
// window still shows the saved layout, but its stored situation reads -3 while Situazione stays 3.
// The move of SALDO and the NOME sort it makes are not seen by the third opening.
TEST_F(Griglia, withRememberingOffChangesAreGoneAtTheNextOpening)
{
    {
        Finestra f(att(), tra(), 1, 3);
        f.titoli()->moveSection(f.titoli()->visualIndex(f.logica("CITTA")), 0);
    }
    exec("INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (1, 'DisabilitaMemPosGriglie', '1', 1)");
    {
        Finestra f(att(), tra(), 1, 3);
        EXPECT_TRUE(f.griglia->memorizzazioneDisabilitata());
        EXPECT_EQ(f.colonneVisibili(), (QStringList{"CITTA", "CODICE", "NOME", "SALDO"}));
        EXPECT_EQ(f.griglia->situazioneMemorizzata(), -3);
        EXPECT_EQ(f.griglia->Situazione(), 3);
        f.titoli()->moveSection(f.titoli()->visualIndex(f.logica("SALDO")), 0);
        f.doppioClickTitolo("NOME");
    }
    Finestra f(att(), tra(), 1, 3);
    EXPECT_EQ(f.colonneVisibili(), (QStringList{"CITTA", "CODICE", "NOME", "SALDO"}));
    EXPECT_EQ(f.sorgente.testo(), kBase);
}

// Reset from the personalisation dialog: after the warning is confirmed with OK, the dialog's list
// shows the four columns in table order. On closing, the grid shows them in that order, the
// search-dialog memory written just before is gone, and the layout is no longer in editing.
TEST_F(Griglia, resetGivesTheNaturalColumnsAndForgetsTheSearchMemory)
{
    Finestra f(att(), tra(), 1, 3);
    f.titoli()->moveSection(f.titoli()->visualIndex(f.logica("CITTA")), 0);
    f.griglia->SalvaAspetto();
    ArchivioAspetto(att()).scriviMemoria({526, 3, 1}, {10, 10, 1, true, 1});
    test::whenShown<TPQmtGridForm>([](TPQmtGridForm *p) {
        // The warning's handler is registered inside the dialog's handler, before the click that
        // opens the warning.
        test::whenShown<TAvQmtGrForm>([](TAvQmtGrForm *a) { a->ButtonOK->click(); });
        p->ButtonAspettoBase->click();
        EXPECT_EQ(p->DBGrid1->rowCount(), 4);
        EXPECT_EQ(p->DBGrid1->item(0, TPQmtGridForm::ColNomeCampo)->text(), "CODICE");
        p->ButtonChiudi->click();
    });
    f.griglia->menu()->actions().at(5)->trigger();
    EXPECT_EQ(f.colonneVisibili(), (QStringList{"CODICE", "NOME", "CITTA", "SALDO"}));
    EXPECT_FALSE(ArchivioAspetto(att()).leggiMemoria({526, 3, 1}));
    EXPECT_FALSE(f.griglia->AspettoInModifica());
}

// Cancelling the reset warning keeps CITTA first.
TEST_F(Griglia, cancelInTheWarningChangesNothing)
{
    Finestra f(att(), tra(), 1, 3);
    f.titoli()->moveSection(f.titoli()->visualIndex(f.logica("CITTA")), 0);
    test::whenShown<TPQmtGridForm>([](TPQmtGridForm *p) {
        test::whenShown<TAvQmtGrForm>([](TAvQmtGrForm *a) { a->ButtonCancel->click(); });
        p->ButtonAspettoBase->click();
        p->ButtonChiudi->click();
    });
    f.griglia->menu()->actions().at(5)->trigger();
    EXPECT_EQ(f.colonneVisibili().first(), "CITTA");
}

// User 2 saves SALDO first. User 1's copy dialog offers only user 2, and confirming it puts SALDO
// first both in the personalisation list and then in the grid.
TEST_F(Griglia, copyTakesAnotherUsersLayout)
{
    {
        Finestra f(att(), tra(), 2, 3);
        f.titoli()->moveSection(f.titoli()->visualIndex(f.logica("SALDO")), 0);
    }
    Finestra f(att(), tra(), 1, 3);
    test::whenShown<TPQmtGridForm>([](TPQmtGridForm *p) {
        test::whenShown<TAcqAspettoDaQmtGridForm>([](TAcqAspettoDaQmtGridForm *s) {
            EXPECT_EQ(s->ComboUtente->count(), 1);
            s->ComboUtente->setCurrentIndex(0);
            s->ButtonConferma->click();
        });
        p->ButtonAcqAspettoDa->click();
        EXPECT_EQ(p->DBGrid1->item(0, TPQmtGridForm::ColNomeCampo)->text(), "SALDO");
        p->ButtonChiudi->click();
    });
    f.griglia->menu()->actions().at(5)->trigger();
    EXPECT_EQ(f.colonneVisibili().first(), "SALDO");
}

// Confirming with no user chosen shows a message and leaves the copy dialog open; after Annulla,
// user 1's grid keeps CODICE first.
TEST_F(Griglia, copyWithoutAChosenUserWarnsAndKeepsTheWindow)
{
    Finestra f(att(), tra(), 1, 3);
    test::whenShown<TPQmtGridForm>([this](TPQmtGridForm *p) {
        test::whenShown<TAcqAspettoDaQmtGridForm>([this](TAcqAspettoDaQmtGridForm *s) {
            s->ButtonConferma->click();
            EXPECT_TRUE(s->isVisible());
            EXPECT_EQ(testi(), QStringList{"E' necessario inserire l'id utente"});
            s->ButtonAnnulla->click();
        });
        p->ButtonAcqAspettoDa->click();
        p->ButtonChiudi->click();
    });
    f.griglia->menu()->actions().at(5)->trigger();
    EXPECT_EQ(f.colonneVisibili().first(), "CODICE");
}

// With no typing pause set in SETGRID, each keystroke of a "contains" search already reruns the
// statement with an upper-cased LIKE condition. Return ends the search and adds the alphabetic
// NOME order. Matches are 29, 290–299 and 2900–2999, so 1 + 10 + 100 = 111 rows, with "Cliente 29"
// first in text order.
TEST_F(Griglia, searchOnAColumnFiltersAndSurvivesTheOwnersReopening)
{
    Finestra f(att(), tra(), 1, 3);
    f.griglia->selezionaCampo("NOME");
    int inizio = 0, fine = 0;
    QObject::connect(f.griglia.get(), &TQmtGrid::OnInizioRicerca, [&] { ++inizio; });
    QObject::connect(f.griglia.get(), &TQmtGrid::OnFineRicerca, [&] { ++fine; });
    test::whenShown<TRQmtGridForm>([&](TRQmtGridForm *d) {
        EXPECT_EQ(d->windowTitle(), "Ricerca su NOME");
        EXPECT_TRUE(d->EditGenerica->isEnabled());
        d->EditTipoRicerca->setItemIndex(Contiene);
        QTest::keyClicks(d->EditStringa, "e 29");
        EXPECT_TRUE(f.sorgente.testo().contains("WHERE(UPPER(CLIENTI.NOME) LIKE '%E 29%')"));
        QTest::keyClick(d->EditStringa, Qt::Key_Return);
    });
    f.griglia->CercaSuCampoCorrente();
    // One start and two ends are signalled for this one search.
    EXPECT_EQ(inizio, 1);
    EXPECT_EQ(fine, 2);
    EXPECT_EQ(f.sorgente.testo(), kBase + "\nWHERE(UPPER(CLIENTI.NOME) LIKE '%E 29%')\nORDER BY "
                                      + espressioneAlfabetica("CLIENTI.NOME", 30));
    f.griglia->modello()->fetchAll();
    EXPECT_EQ(f.griglia->modello()->rowCount(), 111);
    EXPECT_EQ(f.cella(0, "NOME"), "Cliente 29");

    // The owner rebuilds its statement at the next opening: the condition stays.
    f.sorgente.chiudi();
    f.sorgente.apri();
    // Across a close and reopen by the owner, the search condition stays but the ORDER BY the
    // search added does not.
    EXPECT_EQ(f.sorgente.testo(), kBase + "\nWHERE(UPPER(CLIENTI.NOME) LIKE '%E 29%')");

    // Cancelling the search goes back to the owner's statement, and title sorting works again
    // afterwards.
    f.griglia->AnnullaRicerca();
    EXPECT_EQ(f.sorgente.testo(), kBase);
    f.doppioClickTitolo("NOME");
    EXPECT_EQ(f.sorgente.testo(), kBase + "\nORDER BY " + espressioneAlfabetica("CLIENTI.NOME", 30));
}

// Moving the dialog, changing its options and leaving with Escape runs no search. Position and
// options are stored under user 1, situation 3, and come back at the next opening along with the
// selected column.
TEST_F(Griglia, searchDialogRemembersItsPlaceAndOptions)
{
    Finestra f(att(), tra(), 1, 3);
    f.griglia->selezionaCampo("CITTA");
    test::whenShown<TRQmtGridForm>([](TRQmtGridForm *d) {
        d->move(140, 90);
        d->EditTipoRicerca->setItemIndex(IniziaCon);
        d->EditUpper->setChecked(false);
        d->EditOrdinamento->setItemIndex(OrdineDecrescente);
        // Escape closes the dialog without searching, so the statement stays the owner's.
        QTest::keyClick(d->EditStringa, Qt::Key_Escape);
    });
    f.griglia->CercaSuCampoCorrente();
    EXPECT_EQ(f.sorgente.testo(), kBase);
    const std::optional<MemoriaDialogo> memoria = ArchivioAspetto(att()).leggiMemoria({526, 3, 1});
    ASSERT_TRUE(memoria);
    EXPECT_EQ(*memoria, (MemoriaDialogo{140, 90, IniziaCon, false, OrdineDecrescente}));
    test::whenShown<TRQmtGridForm>([](TRQmtGridForm *d) {
        // The searched column stays selected after the reopening.
        EXPECT_EQ(d->windowTitle(), "Ricerca su CITTA");
        EXPECT_EQ(d->pos(), QPoint(140, 90));
        EXPECT_EQ(d->EditTipoRicerca->itemIndex(), IniziaCon);
        EXPECT_FALSE(d->EditUpper->isChecked());
        EXPECT_EQ(d->EditOrdinamento->itemIndex(), OrdineDecrescente);
        // A numeric column offers two types; a stored "starts with" becomes ">=".
        d->reject();
    });
    f.griglia->CercaSuCampoCorrente();
    f.griglia->selezionaCampo("SALDO");
    // On the numeric SALDO only ">=" and "LIKE %%" are offered, and the stored "starts with" shows
    // as the ">=" item.
    test::whenShown<TRQmtGridForm>([](TRQmtGridForm *d) {
        EXPECT_EQ(d->EditTipoRicerca->voci(), (QStringList{">=", "LIKE %%"}));
        EXPECT_EQ(d->EditTipoRicerca->itemIndex(), MaggioreUguale);
        d->reject();
    });
    f.griglia->CercaSuCampoCorrente();
}

// A typed apostrophe is replaced by ´ in the box and in the condition, so the condition's text
// literal carries no quote; no name contains it, so the search yields no rows.
TEST_F(Griglia, apostropheTypedBecomesTheAcuteAccent)
{
    Finestra f(att(), tra(), 1, 3);
    f.griglia->selezionaCampo("NOME");
    test::whenShown<TRQmtGridForm>([&](TRQmtGridForm *d) {
        d->EditTipoRicerca->setItemIndex(Contiene);
        QTest::keyClicks(d->EditStringa, "O'Neil");
        EXPECT_EQ(d->EditStringa->text(), QString::fromUtf8("O´Neil"));
        EXPECT_TRUE(f.sorgente.testo().contains(QString::fromUtf8("LIKE '%O´NEIL%'")));
        QTest::keyClick(d->EditStringa, Qt::Key_Return);
    });
    f.griglia->CercaSuCampoCorrente();
    EXPECT_EQ(f.griglia->modello()->rowCount(), 0);
}

// Searching all columns changes the title, disables the sort choice and stops searching while
// typing. Esegui ORs a CONTAINING test on every column, and the rows with CITTA Torino, CODICE mod
// 3 = 2, number 1000.
TEST_F(Griglia, searchInAllColumns)
{
    Finestra f(att(), tra(), 1, 3);
    f.griglia->selezionaCampo("NOME");
    test::whenShown<TRQmtGridForm>([&](TRQmtGridForm *d) {
        d->EditGenerica->setChecked(true);
        EXPECT_EQ(d->windowTitle(), "Ricerca su TUTTI i campi");
        EXPECT_TRUE(d->ButtonEsegui->isEnabled());
        EXPECT_FALSE(d->EditOrdinamento->isEnabled());
        // The text box no longer searches as it is typed into.
        QTest::keyClicks(d->EditStringa, "torino");
        EXPECT_EQ(f.sorgente.testo(), kBase);
        d->ButtonEsegui->click();
        d->reject();
    });
    f.griglia->CercaSuCampoCorrente();
    EXPECT_EQ(f.sorgente.testo(), kBase
                                      + "\nWHERE(\n(CLIENTI.CODICE CONTAINING 'TORINO')\nOR(CLIENTI.NOME CONTAINING "
                                        "'TORINO')\nOR(CLIENTI.CITTA CONTAINING 'TORINO')\nOR(CLIENTI.SALDO "
                                        "CONTAINING 'TORINO')\n)");
    f.griglia->modello()->fetchAll();
    EXPECT_EQ(f.griglia->modello()->rowCount(), 1000);
}

// Menu items and their keys in order. aboutToShow is invoked by hand so the items update their
// visible and enabled states before they are checked.
TEST_F(Griglia, menuStatesAndThePrintingSeam)
{
    Finestra f(att(), tra(), 1, 3);
    const QList<QAction *> voci = f.griglia->menu()->actions();
    QStringList testiVoci;
    for (QAction *a : voci)
        testiVoci << a->text() + (a->shortcut().isEmpty() ? QString() : " " + a->shortcut().toString());
    EXPECT_EQ(testiVoci, (QStringList{"Ricerca su campo Corrente F5", "Annulla ricerca F6", "Ricerca su chiave  F7",
                                      "Query F8", "Dimezza larghezza colonna F9", "Personalizza Griglia", "Stampa"}));
    QMetaObject::invokeMethod(f.griglia->menu(), "aboutToShow");
    // Item 2, search on key, is hidden here.
    EXPECT_FALSE(voci[2]->isVisible());
    EXPECT_TRUE(voci[3]->isEnabled());  // FROM "CLIENTI"
    EXPECT_FALSE(voci[6]->isEnabled()); // no NomeTabella
    f.griglia->NomeTabella = QStringLiteral("CLIENTI");
    QMetaObject::invokeMethod(f.griglia->menu(), "aboutToShow");
    EXPECT_TRUE(voci[6]->isEnabled());
    voci[6]->trigger();
    // Without a printing hook installed, Stampa only shows a message.
    EXPECT_EQ(testi(), QStringList{"Funzione non ancora disponibile"});

    RichiestaStampa vista;
    // The replacement holds for this scope; the request it receives carries the situation, the
    // grid's table name and the current statement.
    const platform::hooks::Sostituzione<TQmtGrid::Stampa> stampa(
        [&](const RichiestaStampa &r, QWidget *) { vista = r; });
    voci[6]->trigger();
    EXPECT_EQ(vista.situazione, 3);
    EXPECT_EQ(vista.nomeTabella, "CLIENTI");
    EXPECT_EQ(vista.statement, kBase);

    // An owner statement whose table name is not quoted, applied through a close and reopen,
    // disables Query at the next aboutToShow.
    f.base = QStringLiteral("SELECT * FROM CLIENTI");
    f.griglia->NomeTabella.clear();
    f.sorgente.chiudi();
    f.sorgente.apri();
    QMetaObject::invokeMethod(f.griglia->menu(), "aboutToShow");
    EXPECT_FALSE(voci[3]->isEnabled()); // table name not quoted

    f.griglia->selezionaCampo("NOME");
    const int prima = f.titoli()->sectionSize(f.logica("NOME"));
    voci[4]->trigger();
    // Item 4 halves the selected column's width by integer division, e.g. 101 becomes 50.
    EXPECT_EQ(f.titoli()->sectionSize(f.logica("NOME")), prima / 2);
}

// A window whose menu already binds a key the grid also offers (the
// registry's F9 saves the query to a file): the key starts the window's item
// alone, with the focus in the grid too; the grid's item stays in the menu.
TEST_F(Griglia, aKeyOfTheWindowsMenuStartsTheWindowsItemOnly)
{
    Finestra f(att(), tra(), 1, 3);
    // The window's own menu binds F9 in window context and is added to the grid's actions, then
    // becomes the grid's context menu.
    QMenu menu;
    QAction *propria = menu.addAction(QStringLiteral("Salva Query su File"));
    propria->setShortcut(QKeySequence(Qt::Key_F9));
    propria->setShortcutContext(Qt::WindowShortcut);
    f.griglia->addAction(propria);
    int salvate = 0;
    QObject::connect(propria, &QAction::triggered, [&] { ++salvate; });
    f.griglia->setMenuContestuale(&menu);

    f.griglia->activateWindow();
    // A window-context shortcut fires only in the active window, so the test waits for activation
    // before pressing F9.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.griglia.get()));
    f.griglia->setFocus();
    f.griglia->selezionaCampo("NOME");
    const int larghezza = f.titoli()->sectionSize(f.logica("NOME"));
    QTest::keyClick(f.griglia.get(), Qt::Key_F9);
    EXPECT_EQ(salvate, 1);
    // The column keeps its width, so F9 did not also reach the grid's halving item.
    EXPECT_EQ(f.titoli()->sectionSize(f.logica("NOME")), larghezza);

    QStringList testiVoci;
    for (QAction *a : menu.actions())
        testiVoci << a->text();
    // The grid's items are added to the window's menu, so halving is still offered there.
    EXPECT_TRUE(testiVoci.contains(QStringLiteral("Dimezza larghezza colonna")));
    int query = 0;
    const platform::hooks::Sostituzione<TQmtGrid::Query> sostituzione(
        [&](const RichiestaQuery &, QWidget *) { ++query; });
    QTest::keyClick(f.griglia.get(), Qt::Key_F8); // the grid's other keys still work
    EXPECT_EQ(query, 1);
}

// F8 hands the table and the source's connection to the query window the
// owner installed; with none installed, or a list of no table, it only says so.
TEST_F(Griglia, theQueryActionGoesThroughTheInstalledHook)
{
    // The directories and settings file set here must reach the query request unchanged.
    Finestra f(att(), tra(), 2, 3);
    f.griglia->DirBin = QStringLiteral("B:\\bin\\");
    f.griglia->DirLavoro = QStringLiteral("L:\\lavoro\\");
    f.griglia->FileImpostazioni = QStringLiteral("c:\\windows\\ostrel.ini");
    f.griglia->SezioneImpostazioni = QStringLiteral("DITTA");
    QAction *query = f.griglia->menu()->actions().at(3);
    ASSERT_EQ(query->text(), "Query");

    const platform::hooks::Sostituzione<TQmtGrid::Query> nessuna(nullptr); // puts the previous one back at the end
    query->trigger();
    EXPECT_EQ(testi(), QStringList{"Funzione non ancora disponibile"});

    std::vector<RichiestaQuery> viste;
    QWidget *genitore = nullptr;
    // Installed after the null replacement, so when that replacement's scope ends this hook is
    // removed too.
    platform::hooks::installa<TQmtGrid::Query>([&](const RichiestaQuery &r, QWidget *parent) {
        viste.push_back(r);
        genitore = parent;
    });
    query->trigger(); // the table named in the statement
    f.griglia->NomeTabella = QStringLiteral("ALTRA");
    QTest::keyClick(f.griglia.get(), Qt::Key_F8); // the grid's own table first

    ASSERT_EQ(viste.size(), 2u);
    EXPECT_EQ(viste[0].tabella, "CLIENTI");
    EXPECT_EQ(viste[1].tabella, "ALTRA");
    EXPECT_EQ(viste[0].connessione, &att());
    EXPECT_EQ(viste[0].transazione, &tra());
    EXPECT_EQ(viste[0].utente, 2);
    EXPECT_EQ(viste[0].dirBin, "B:\\bin\\");
    EXPECT_EQ(viste[0].dirLavoro, "L:\\lavoro\\");
    EXPECT_EQ(viste[0].fileImpostazioni, "c:\\windows\\ostrel.ini");
    EXPECT_EQ(viste[0].sezioneImpostazioni, "DITTA");
    EXPECT_EQ(genitore, f.griglia.get());
    // Only the message from the first trigger, with no hook, was shown.
    EXPECT_EQ(testi().size(), 1);
}

// An in-memory list reports TipoTabella 2 and does sorting and searching in memory. Title sort
// puts "Bianchi" first. A "starts with" search for "ro" keeps "rossi" and "Rosa", so case is
// ignored. Printing is refused for this kind of view, and cancelling brings back all four rows.
TEST_F(Griglia, inMemoryListsSortAndFilterInMemory)
{
    // A second services scope inside the test; the message below is read from it, not from the
    // fixture's.
    platform::ScopedServices servizi;
    TabellaMemoria t;
    db::Column c;
    c.name = QStringLiteral("NOME");
    c.typeCode = db::TypeVarchar;
    c.length = 20;
    t.setColonne({c});
    for (const char *n : {"rossi", "Bianchi", "verdi", "Rosa"})
        t.aggiungiRiga({db::Value(QString::fromLatin1(n))});
    TQmtGrid g;
    g.SetSorgenteDati(&t);
    g.show();
    t.apri();
    EXPECT_EQ(g.TipoTabella(), 2);
    g.ordinaPerTitolo(0, false);
    EXPECT_EQ(g.modello()->data(g.modello()->index(0, 0)).toString(), "Bianchi");
    g.selezionaCampo("NOME");
    test::whenShown<TRQmtGridForm>([](TRQmtGridForm *d) {
        // Searching on all columns is not offered for an in-memory list.
        EXPECT_FALSE(d->EditGenerica->isEnabled());
        d->EditTipoRicerca->setItemIndex(IniziaCon);
        QTest::keyClicks(d->EditStringa, "ro");
        QTest::keyClick(d->EditStringa, Qt::Key_Return);
    });
    g.CercaSuCampoCorrente();
    EXPECT_EQ(g.modello()->rowCount(), 2);
    g.menu()->actions().at(6)->trigger();
    EXPECT_EQ(servizi.messages().texts(),
              QStringList{QString::fromUtf8("Funzionalità non disponibile per questo tipo di vista")});
    g.AnnullaRicerca();
    EXPECT_EQ(g.modello()->rowCount(), 4);
}

// On a big table the refused search on NOME gives only the warning. Start and end signals stay
// equal and the owner's flag stays false, so the next opening still installs the owner's new
// statement.
TEST_F(Griglia, aRefusedSearchNeitherStartsNorLeavesTheOwnerWaiting)
{
    Finestra f(att(), tra(), 1, 3, false);
    int inizio = 0, fine = 0;
    QObject::connect(f.griglia.get(), &TQmtGrid::OnInizioRicerca, [&] { ++inizio; });
    QObject::connect(f.griglia.get(), &TQmtGrid::OnFineRicerca, [&] { ++fine; });
    f.griglia->selezionaCampo("NOME");
    f.griglia->CercaSuCampoCorrente();
    EXPECT_EQ(testi(), QStringList{QString::fromUtf8("Attenzione: Non è possibile eseguire la ricerca su un campo non "
                                                     "indicizzato di una tabella di grandi dimensioni")});
    EXPECT_EQ(inizio, fine);
    EXPECT_FALSE(f.ricerca);
    // The owner still rebuilds its statement at the next opening.
    f.base = kBase + QStringLiteral("\nWHERE CODICE < 10");
    f.sorgente.chiudi();
    f.sorgente.apri();
    EXPECT_EQ(f.sorgente.testo(), f.base);
}

// Once the grid is destroyed the source has no after-opening handler left from it. With the
// owner's handlers alone, the new statement reads CODICE 1 and 2, two rows, even when asked for up
// to 10 more.
TEST_F(Griglia, aSourceThatOutlivesItsGridOpensWithItsOwnHandlers)
{
    auto f = std::make_unique<Finestra>(att(), tra(), 1, 3);
    f->doppioClickTitolo("NOME");
    f->sorgente.chiudi();
    f->griglia.reset();
    EXPECT_FALSE(f->sorgente.dopoLApertura);
    f->base = QStringLiteral("SELECT CODICE FROM CLIENTI WHERE CODICE < 3");
    // The owner's handler runs alone now: its statement, nothing of the grid.
    f->sorgente.primaDellApertura = [&](SorgenteDati &) { f->sorgente.setTesto(f->base); };
    // The old closing handler would call into the destroyed grid, so it is cleared.
    f->sorgente.primaDellaChiusura = nullptr;
    f->sorgente.apri();
    f->sorgente.leggiAltre(10);
    EXPECT_EQ(f->sorgente.righeLette(), 2);
    f->sorgente.chiudi();
}

// The layout tables gone under an open grid: a search that cannot start,
// or a cancel that cannot save the layout, says why and still ends for the
// owner, and the next search is not held up by the one that failed.
struct TabellaMancanteCase
{
    const char *nome;
    const char *tabella;
    // Index into the grid menu of the item that is triggered twice.
    int voce; // 0 "Ricerca su campo Corrente", 1 "Annulla ricerca"
};

class RicercaSenzaTabelle : public Griglia, public ::testing::WithParamInterface<TabellaMancanteCase>
{ };

// Each of the two triggers fails on the dropped table with an "Operazione non riuscita" message,
// yet still signals both start and end. No search dialog is left open and the owner's flag ends
// false, so the second trigger was not held up by the first.
TEST_P(RicercaSenzaTabelle, failsAndEndsForTheOwner)
{
    Finestra f(att(), tra(), 1, 3);
    // The owner's own saving at the closing would fail the same way.
    f.sorgente.primaDellaChiusura = nullptr;
    int inizio = 0, fine = 0;
    QObject::connect(f.griglia.get(), &TQmtGrid::OnInizioRicerca, [&] { ++inizio; });
    QObject::connect(f.griglia.get(), &TQmtGrid::OnFineRicerca, [&] { ++fine; });
    exec(QStringLiteral("DROP TABLE ") + QLatin1String(GetParam().tabella));
    f.griglia->selezionaCampo("NOME");
    QAction *voce = f.griglia->menu()->actions().at(GetParam().voce);
    voce->trigger();
    voce->trigger();
    EXPECT_EQ(inizio, 2);
    EXPECT_EQ(fine, 2);
    EXPECT_FALSE(f.ricerca);
    EXPECT_FALSE(f.griglia->dialogoRicerca());
    ASSERT_EQ(testi().size(), 2);
    for (const QString &t : testi())
        EXPECT_TRUE(t.startsWith(QStringLiteral("Operazione non riuscita:\r"))) << t.toStdString();
}

// Dropping STOPOS1 breaks the dialog memory when a search starts; dropping STOASP1 breaks the
// layout at the start of a search or at its cancel.
INSTANTIATE_TEST_SUITE_P(Cases, RicercaSenzaTabelle,
                         ::testing::Values(TabellaMancanteCase{"memoriaDelDialogo", "STOPOS1", 0},
                                           TabellaMancanteCase{"aspettoAllaRicerca", "STOASP1", 0},
                                           TabellaMancanteCase{"aspettoAllAnnullamento", "STOASP1", 1}),
                         [](const auto &info) { return std::string(info.param.nome); });
