// The query window driven offscreen: marking columns, typing conditions,
// executing, reading the answer, the answer grid's keys, the single-record
// face, the clipboard copy and the memo window.

#include "Controlli.h"
#include "report/ReportProva.h"

#include "Finestra.h"
#include "FinestraClienti.h"
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>

#include "context/TTabForm.h"
#include "db/Statement.h"
#include "demo/DemoBuilder.h"
#include "grid/ArchivioAspetto.h"
#include "grid/SorgenteDati.h"
#include "grid/ui/TQmtGrid.h"
#include "output/report/ui/FinestraAnteprima.h"
#include "output/report/ui/TTitStForm.h"
#include "params/TTabXForm.h"
#include "platform/Clipboard.h"
#include "platform/Hooks.h"
#include "platform/HostPaths.h"
#include "platform/IniFile.h"
#include "platform/Messages.h"
#include "platform/QtPrinters.h"
#include "platform/ScriptedFileDialogs.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"
#include "platform/widgets/WidgetFileDialogs.h"
#include "qbe/TIBFQuerForm.h"
#include "qbe/ui/AnswerModel.h"
#include "qbe/ui/ApriQuerySuTabella.h"
#include "qbe/ui/GrigliaQuery.h"
#include "qbe/ui/InterrogationModel.h"
#include "qbe/ui/TAppoggioQuerForm.h"
#include "qbe/ui/TIBLQueryForm.h"
#include "qbe/ui/TMostraMemoForm.h"
#include "qbe/ui/TabRecTmp.h"
#include "support/FbFixture.h"
#include "support/ModalDialogs.h"

#include <QAction>
#include <QApplication>
#include <QFontDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>

namespace vardof::qbe {
// gtest prints a RigaRec as {name: "value"} when two vectors of them differ. The function sits in
// vardof::qbe so argument-dependent lookup finds it.
inline void PrintTo(const RigaRec &r, std::ostream *os)
{
    *os << '{' << r.NomeCampo.toStdString() << ": \"" << r.Dato.toStdString() << "\"}";
}
} // namespace vardof::qbe

using namespace vardof;
using namespace vardof::qbe;

namespace {

// The window's controls by kind, found by name.
constexpr auto *bottone = &test::controllo<QPushButton>;
// Like bottone, each of these is a pointer to one instance of test::controllo that fixes the
// control's type, so callers write griglia(*form, "DBGrid1").
constexpr auto *griglia = &test::controllo<GrigliaQuery>;
constexpr auto *pannello = &test::controllo<QWidget>;
constexpr auto *etichetta = &test::controllo<QLabel>;
constexpr auto *voce = &test::controllo<QAction>;
constexpr auto *menu = &test::controllo<QMenu>;

using test::riga;
using test::rilascia;
using test::scrivi;

// The preview is up, modal, while it counts its pages: it is acted on once
// the count is over and the first page is shown.
bool anteprimaPronta(output::report::FinestraAnteprima *a)
{
    return !a->inCorso() && a->paginaCorrente() > 0;
}

// Tests share this fixture over FinestraClienti's CLIENTI table, which holds customers 1 to 4, as
// the counts and the descending order below show. m_services records the messages, clipboard text
// and dialog requests the window produces, and supplies scripted answers.
class QueryWindow : public test::FinestraClienti
{
protected:
    std::unique_ptr<TIBLQueryForm> apri(const QString &tabella = QStringLiteral("CLIENTI"))
    {
        // User number 0, company "DEMO", and m_dir for both folders; the title "Query - Ditta:
        // DEMO" reflects the company. The form is shown and events are processed so that layout
        // and queued startup work finish before a test acts.
        auto form = std::make_unique<TIBLQueryForm>(nullptr, 0, att(), tra(), QStringLiteral("DEMO"), m_dir.path(),
                                                    m_dir.path(), tabella);
        form->show();
        QCoreApplication::processEvents();
        return form;
    }

    // The window as the user has it: active, so that the focus moves as on
    // a desktop.
    std::unique_ptr<TIBLQueryForm> apriAttiva()
    {
        auto form = apri();
        // A failed wait is only reported; the form is returned all the same.
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    // Another `quanti` customers from code 100 (by default 3,000, more than
    // the grid reads at first).
    void tantiClienti(int quanti = 3000)
    {
        // All rows go in under one transaction committed once. Codes 100 to 99 + quanti stay clear
        // of 1 to 4. With the default 3,000 the table holds 3,004 rows and the last code is 3099.
        db::Transaction t(att());
        db::Statement ins(t, QStringLiteral("INSERT INTO CLIENTI (CODICE, CITTA) VALUES (:C, 'X')"));
        for (int i = 100; i < 100 + quanti; ++i) {
            ins.setParam(QStringLiteral("C"), db::Value(qint64(i)));
            ins.execute();
        }
        t.commit();
    }

    // The index of a row's condition cell, used to check where the cursor comes back to.
    static QModelIndex cellaCondizione(TIBLQueryForm &f, const QString &nome)
    {
        return f.interrogationModel().index(riga(f, nome), InterrogationModel::ColCondizione);
    }

    // Puts the current cell on the row's name column, then sends F3 to DBGrid1; the tests show
    // this toggles the row's Mostra.
    static void segna(TIBLQueryForm &f, const QString &nome)
    {
        griglia(f, "DBGrid1")
            ->setCurrentIndex(f.interrogationModel().index(riga(f, nome), InterrogationModel::ColNome));
        rilascia(griglia(f, "DBGrid1"), Qt::Key_F3);
    }

    // Reads only the rows the model has fetched so far; rowCount grows as the grid fetches more.
    static QStringList colonna(TIBLQueryForm &f, int column)
    {
        QStringList out;
        for (int r = 0; r < f.answerModel().rowCount(); ++r)
            out << f.answerModel().index(r, column).data().toString();
        return out;
    }

    // Display text as drawn, formatted, unlike tabRispTmp().text.
    static QString cella(TIBLQueryForm &f, int row, int column)
    {
        return f.answerModel().index(row, column).data().toString();
    }

    platform::ScopedServices m_services;
};

TEST_F(QueryWindow, marksTypesExecutesTogglesReturnsAndCloses)
{
    auto form = apri();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Query - Ditta: DEMO"));
    // One interrogation row for each of CLIENTI's six columns.
    ASSERT_EQ(form->tabIntTmp().size(), 6);
    EXPECT_FALSE(pannello(*form, "Panel4")->isHidden());
    EXPECT_TRUE(pannello(*form, "Panel2")->isHidden());

    // Everything is unmarked first, so only the two columns marked next make up the answer.
    bottone(*form, "ButtonDeselezionaTutto")->click();
    segna(*form, QStringLiteral("RAGIONESOCIALE"));
    segna(*form, QStringLiteral("CITTA"));
    EXPECT_EQ(form->tabIntTmp().at(riga(*form, QStringLiteral("CITTA"))).Mostra, MostraVisibile);
    EXPECT_EQ(form->tabIntTmp().at(riga(*form, QStringLiteral("CODICE"))).Mostra, MostraNascosto);
    // Typed as plain text; after execution the row still stores exactly "ROMA".
    scrivi(*form, QStringLiteral("CITTA"), QStringLiteral("ROMA"));

    bottone(*form, "ButtonEseguiInterrogazione")->click();

    EXPECT_EQ(form->tabIntTmp().at(riga(*form, QStringLiteral("CITTA"))).Condizione, QStringLiteral("ROMA"));
    ASSERT_TRUE(form->rispostaVisibile());
    EXPECT_TRUE(pannello(*form, "Panel4")->isHidden());
    EXPECT_FALSE(griglia(*form, "DBGrid2")->isHidden());
    EXPECT_TRUE(griglia(*form, "DBGrid1")->isHidden());
    // Two columns, in table order: RAGIONESOCIALE, then CITTA.
    ASSERT_EQ(form->answerModel().columnCount(), 2);
    EXPECT_EQ(colonna(*form, 0), (QStringList{QStringLiteral("ROSSI SPA"), QStringLiteral("D'ANGELO SNC")}));
    EXPECT_EQ(colonna(*form, 1), (QStringList{QStringLiteral("ROMA"), QStringLiteral("ROMA")}));
    // No message box was raised.
    EXPECT_TRUE(m_services.messages().texts().isEmpty());

    // F3 hides the selected column, but never the last one shown.
    griglia(*form, "DBGrid2")->setCurrentIndex(form->answerModel().index(0, 1));
    // F3 in the answer hides column 1. The second F3, on column 0, would hide the last visible
    // column, so that column stays.
    rilascia(griglia(*form, "DBGrid2"), Qt::Key_F3);
    EXPECT_TRUE(griglia(*form, "DBGrid2")->isColumnHidden(1));
    griglia(*form, "DBGrid2")->setCurrentIndex(form->answerModel().index(0, 0));
    rilascia(griglia(*form, "DBGrid2"), Qt::Key_F3);
    EXPECT_FALSE(griglia(*form, "DBGrid2")->isColumnHidden(0));

    // Back on the interrogation face, Execute is enabled again and the record count is disabled.
    bottone(*form, "ButtonRitornaQuery")->click();
    EXPECT_FALSE(pannello(*form, "Panel4")->isHidden());
    EXPECT_TRUE(pannello(*form, "Panel2")->isHidden());
    EXPECT_FALSE(griglia(*form, "DBGrid1")->isHidden());
    EXPECT_TRUE(bottone(*form, "ButtonEseguiInterrogazione")->isEnabled());
    EXPECT_FALSE(bottone(*form, "ButtonNumeroRecord")->isEnabled());

    bottone(*form, "ButtonChiudi")->click();
    EXPECT_FALSE(form->isVisible());
}

// A raw condition with day-first dates written as text still picks customers 2 and 3.
TEST_F(QueryWindow, rawConditionWithDayFirstDatesAndQuotedSearch)
{
    auto form = apri();
    scrivi(*form, QStringLiteral("DATAINSERIMENTO"),
           QStringLiteral("(DATAINSERIMENTO >= '01/02/2024' AND DATAINSERIMENTO <= '31/03/2024')"));
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    ASSERT_TRUE(form->rispostaVisibile());
    EXPECT_EQ(colonna(*form, 0), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));

    // A quote inside a plain search no longer breaks the statement.
    bottone(*form, "ButtonRitornaQuery")->click();
    // The date condition is cleared first, or it would still narrow the answer.
    scrivi(*form, QStringLiteral("DATAINSERIMENTO"), QString());
    // A plain search containing a quote; only customer 3 matches.
    scrivi(*form, QStringLiteral("RAGIONESOCIALE"), QStringLiteral("D'ANG"));
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    ASSERT_TRUE(form->rispostaVisibile());
    EXPECT_EQ(colonna(*form, 0), QStringList{QStringLiteral("3")});
}

TEST_F(QueryWindow, aDateAndAnAmountTypedAsShownFindTheirRows)
{
    auto form = apri();
    // A plain date written as it is shown matches customer 1.
    scrivi(*form, QStringLiteral("DATAINSERIMENTO"), QStringLiteral("10/01/2024"));
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    ASSERT_TRUE(form->rispostaVisibile());
    EXPECT_EQ(colonna(*form, 0), QStringList{QStringLiteral("1")});

    bottone(*form, "ButtonRitornaQuery")->click();
    scrivi(*form, QStringLiteral("DATAINSERIMENTO"), QStringLiteral("30/03/2024"));
    // An amount with a thousands point and a decimal comma, together with a date, picks customer
    // 3.
    scrivi(*form, QStringLiteral("FIDO"), QStringLiteral("98.765,43"));
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    ASSERT_TRUE(form->rispostaVisibile());
    EXPECT_EQ(colonna(*form, 0), QStringList{QStringLiteral("3")});
    EXPECT_TRUE(m_services.messages().texts().isEmpty());
}

TEST_F(QueryWindow, aDecimalCommaInARawConditionIsExplained)
{
    auto form = apri();
    // The comma inside a raw condition is left as typed, so the statement fails. The one message
    // starts with kMsgSintassi and a newline and ends with the hint about the decimal point.
    scrivi(*form, QStringLiteral("FIDO"), QStringLiteral("(FIDO > 1000,50)"));
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    EXPECT_FALSE(form->rispostaVisibile());
    const QStringList testi = m_services.messages().texts();
    ASSERT_EQ(testi.size(), 1);
    EXPECT_TRUE(testi.first().startsWith(kMsgSintassi + QLatin1Char('\n')));
    EXPECT_TRUE(testi.first().endsWith(
        QStringLiteral("\nNelle condizioni i numeri si scrivono con il punto decimale (29300.00, non 29300,00)")))
        << testi.first().toStdString();
}

TEST_F(QueryWindow, rejectedConditionKeepsTheInterrogationFace)
{
    auto form = apri();
    // A raw condition the server refuses. The text "Token unknown" is taken from the server's own
    // error. The window stays on the interrogation face and keeps the condition so it can be
    // corrected.
    scrivi(*form, QStringLiteral("CITTA"), QStringLiteral("(CITTA = )"));
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    EXPECT_FALSE(form->rispostaVisibile());
    EXPECT_FALSE(pannello(*form, "Panel4")->isHidden());
    // The message, then the server's reason.
    const QStringList testi = m_services.messages().texts();
    ASSERT_EQ(testi.size(), 1);
    EXPECT_TRUE(testi.first().startsWith(
        QStringLiteral("Si prega di verificare la sintassi delle condizioni o dei collegamenti\n")));
    EXPECT_TRUE(testi.first().contains(QLatin1String("Token unknown"))) << testi.first().toStdString();
    EXPECT_EQ(form->tabIntTmp().at(riga(*form, QStringLiteral("CITTA"))).Condizione, QStringLiteral("(CITTA = )"));
}

TEST_F(QueryWindow, eachExecutionSeesDataCommittedMeanwhile)
{
    auto form = apri();
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    // The four fixture customers.
    ASSERT_EQ(form->answerModel().rowCount(), 4);
    bottone(*form, "ButtonRitornaQuery")->click();

    // Another user adds a customer.
    db::Attachment other = db::Attachment::attach(dbPath(), test::adminParams());
    db::Transaction t(other);
    db::executeSql(t, QStringLiteral("INSERT INTO CLIENTI (CODICE, CITTA) VALUES (5, 'TORINO')"));
    t.commit();
    other.disconnect();

    bottone(*form, "ButtonEseguiInterrogazione")->click();
    // The second execution sees the fifth customer, so it does not reuse the first execution's
    // view of the data.
    EXPECT_EQ(form->answerModel().rowCount(), 5);
}

TEST_F(QueryWindow, whatTheOpenerSetsAfterBuildingReachesTheEngine)
{
    auto form = apri();
    // These setters run after the constructor has built the engine. The checks show their values
    // reach it, and that engine and form hold one and the same session object, so the codes 3 and
    // 17 read back through the engine.
    form->setArchivio(QStringLiteral("D:\\dati\\"));
    form->setModoStorico(3, 17, QStringLiteral("ESPORTA"));
    EXPECT_EQ(form->engine().archivio(), QStringLiteral("D:\\dati\\"));
    EXPECT_EQ(&form->engine().sessione(), &form->sessione());
    EXPECT_TRUE(form->engine().sessione().modoStorico());
    EXPECT_EQ(form->engine().sessione().codice1(), 3);
    EXPECT_EQ(form->engine().sessione().codice2(), 17.0);
    EXPECT_EQ(form->engine().livello(), 0);
}

// Made as narrow as it goes, the window keeps the conditions in view: the
// name, the mark and a start of the condition.
TEST_F(QueryWindow, aNarrowWindowKeepsTheConditionsInView)
{
    auto form = apri();
    // The window will not shrink to 300 pixels. Even at its narrowest, the condition column starts
    // inside the viewport with room for 20 average characters.
    form->resize(300, form->height());
    QCoreApplication::processEvents();
    EXPECT_GT(form->width(), 300);
    QTableView *g = griglia(*form, "DBGrid1");
    const int x = g->columnViewportPosition(InterrogationModel::ColCondizione);
    EXPECT_GE(x, 0);
    EXPECT_LE(x + 20 * form->fontMetrics().averageCharWidth(), g->viewport()->width());
}

TEST_F(QueryWindow, controlsAreFoundByTheirNames)
{
    auto form = apri();
    // EXPECT_NO_THROW reports by name any lookup that throws.
    for (const char *nome :
         {"ButtonEseguiInterrogazione", "ButtonSelezionaTutto", "ButtonDeselezionaTutto", "ButtonAggiungiT",
          "ButtonEliminaT", "ButtonElabAvanzate", "ButtonChiudi", "ButtonCount", "ButtonSum", "ButtonNumeroRecord",
          "ButtonFont", "ButtonCappotta", "ButtonSomma", "ButtonOrdina", "ButtonGrafico", "ButtonStampa",
          "ButtonEsporta", "ButtonRitornaQuery", "ButtonChiudi1"})
        EXPECT_NO_THROW(bottone(*form, nome)) << nome;
    for (const char *nome : {"Panel1", "Panel2", "Panel4", "Panel5"})
        EXPECT_NO_THROW(pannello(*form, nome)) << nome;
    for (const char *nome : {"DBGrid1", "DBGrid2"})
        EXPECT_NO_THROW(griglia(*form, nome)) << nome;
    for (const char *nome : {"LabelPrec", "LabelSucc", "LegendaRisposta1", "LegendaRisposta2", "LegendaRisposta3"})
        EXPECT_NO_THROW(etichetta(*form, nome)) << nome;
    for (const char *nome : {"Precedente1", "Successiva1", "CopiaSqlnelclipboard1", "Inseriscisomma1"})
        EXPECT_NO_THROW(voce(*form, nome)) << nome;
    for (const char *nome : {"PopupMenu1", "PopupMenu2"})
        EXPECT_NO_THROW(menu(*form, nome)) << nome;
}

TEST_F(QueryWindow, lockedQueryRefusesSelectAllAndDeselectAll)
{
    auto form = apri();
    // Locked through the session flag directly.
    form->sessione().setBloccata(true);
    const std::vector<RigaInt> prima = form->tabIntTmp().righe();
    bottone(*form, "ButtonDeselezionaTutto")->click();
    bottone(*form, "ButtonSelezionaTutto")->click();
    segna(*form, QStringLiteral("CITTA"));
    EXPECT_EQ(form->tabIntTmp().righe(), prima);
    // Two messages, one for each button. The F3 from segna changes nothing either, but it raises
    // no message.
    EXPECT_EQ(m_services.messages().texts(),
              QStringList(2, QStringLiteral("Attenzione: operazione non possibile, la Query è bloccata!")));
}

TEST_F(QueryWindow, deselectAllKeepsUnionAndGreyRowsAndMovesToTheFirstRow)
{
    // CITTA gets the union kind and FIDO the grey kind. The current row is set to 4 so the test
    // can see deselect move it to 0.
    auto form = apri();
    form->tabIntTmp().setMostra(riga(*form, QStringLiteral("CITTA")), MostraVisibileUnione);
    form->tabIntTmp().setMostra(riga(*form, QStringLiteral("FIDO")), MostraVisibileGrigio);
    griglia(*form, "DBGrid1")->setCurrentIndex(form->interrogationModel().index(4, 0));
    bottone(*form, "ButtonDeselezionaTutto")->click();
    EXPECT_EQ(griglia(*form, "DBGrid1")->currentIndex().row(), 0);
    EXPECT_EQ(form->tabIntTmp().at(riga(*form, QStringLiteral("CITTA"))).Mostra, MostraVisibileUnione);
    EXPECT_EQ(form->tabIntTmp().at(riga(*form, QStringLiteral("FIDO"))).Mostra, MostraVisibileGrigio);
    EXPECT_EQ(form->tabIntTmp().at(riga(*form, QStringLiteral("CODICE"))).Mostra, MostraNascosto);

    // F3 and a double click leave a union row alone.
    segna(*form, QStringLiteral("CITTA"));
    EXPECT_EQ(form->tabIntTmp().at(riga(*form, QStringLiteral("CITTA"))).Mostra, MostraVisibileUnione);
    // Select all marks the hidden CODICE visible again.
    bottone(*form, "ButtonSelezionaTutto")->click();
    EXPECT_EQ(form->tabIntTmp().at(riga(*form, QStringLiteral("CODICE"))).Mostra, MostraVisibile);
}

TEST_F(QueryWindow, answerIsFetchedAsScrolledAndCountedWhole)
{
    tantiClienti();

    auto form = apri();
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    QCoreApplication::processEvents();
    // The first fetch is partial, between 1 and 3,003 rows, and the answer holds exactly as many
    // rows as the model shows.
    const int mostrate = form->answerModel().rowCount();
    EXPECT_GT(mostrate, 0);
    EXPECT_LT(mostrate, 3004);
    EXPECT_EQ(form->tabRispTmp().fetchedCount(), mostrate);

    // Counting reads every row. The message shows 3.004 with the thousands point, and the model
    // then holds all 3,004 rows.
    bottone(*form, "ButtonNumeroRecord")->click();
    EXPECT_EQ(m_services.messages().texts(), QStringList{QStringLiteral("Numero record presenti: 3.004")});
    EXPECT_EQ(form->answerModel().rowCount(), 3004);
    // A customer code is no amount: no thousands point.
    EXPECT_EQ(cella(*form, 3003, 0), QStringLiteral("3099"));
    // What is read back (exports, answer tables) is the value itself.
    EXPECT_EQ(form->tabRispTmp().text(3003, 0), QStringLiteral("3099"));
}

TEST_F(QueryWindow, aFailedFetchIsReportedAndTheGridEmpties)
{
    tantiClienti(1000);
    auto form = apri();
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    ASSERT_TRUE(form->rispostaVisibile());
    // The cursor dies with its transaction.
    tra().rollback();
    // The count tries to read the rest of the rows. Its error message starts with the text and a
    // carriage return, and the model is emptied rather than left half-read.
    bottone(*form, "ButtonNumeroRecord")->click();
    ASSERT_EQ(m_services.messages().texts().size(), 1);
    EXPECT_TRUE(
        m_services.messages().texts().first().startsWith(QStringLiteral("Errore durante la lettura della risposta\r")));
    EXPECT_EQ(form->answerModel().rowCount(), 0);
}

// F5 on a decimal column steps its grouping code in the session from 0 to 1, then 2, then back to
// 0, and clears LayoutCorrente.
TEST_F(QueryWindow, f5CyclesDigitGroupingOfTheSelectedColumn)
{
    auto form = apri();
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    const int fido = form->tabRispTmp().indexOfColonna(QStringLiteral("FIDO"));
    ASSERT_GE(fido, 0);
    // Numbers right-aligned with the thousands point and the column's
    // decimals from the start; texts and dates on the left.
    EXPECT_EQ(colonna(*form, fido), (QStringList{QStringLiteral("1.234,50"), QStringLiteral("0,00"),
                                                 QStringLiteral("98.765,43"), QString()}));
    // Only the horizontal part of the alignment is compared.
    auto allineamento = [&](int column) {
        return form->answerModel().index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>()
               & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(allineamento(fido), Qt::AlignRight);
    // Column 0 is CODICE, a number, so it is right-aligned although it shows no thousands point.
    EXPECT_EQ(allineamento(0), Qt::AlignRight);
    EXPECT_EQ(allineamento(form->tabRispTmp().indexOfColonna(QStringLiteral("CITTA"))), Qt::AlignLeft);
    EXPECT_EQ(allineamento(form->tabRispTmp().indexOfColonna(QStringLiteral("DATAINSERIMENTO"))), Qt::AlignLeft);
    // Set by hand so the test can see F5 clear it.
    form->LayoutCorrente = true;
    griglia(*form, "DBGrid2")->setCurrentIndex(form->answerModel().index(0, fido));

    // Code 1 gives two decimals with the thousands point, and customer 2's zero is shown empty.
    rilascia(griglia(*form, "DBGrid2"), Qt::Key_F5);
    EXPECT_FALSE(form->LayoutCorrente);
    EXPECT_EQ(form->sessione().codici().codice(fido), 1);
    EXPECT_EQ(colonna(*form, fido),
              (QStringList{QStringLiteral("1.234,50"), QString(), QStringLiteral("98.765,43"), QString()}));
    EXPECT_EQ(form->answerModel().index(0, fido).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
              Qt::AlignRight);

    // Code 2 rounds to no decimals, so 1.234,50 shows as 1.235; the zero is still empty.
    rilascia(griglia(*form, "DBGrid2"), Qt::Key_F5);
    EXPECT_EQ(colonna(*form, fido),
              (QStringList{QStringLiteral("1.235"), QString(), QStringLiteral("98.765"), QString()}));
    // With code 0 the column looks as it did at the start.
    rilascia(griglia(*form, "DBGrid2"), Qt::Key_F5);
    EXPECT_EQ(form->sessione().codici().codice(fido), 0);
    EXPECT_EQ(cella(*form, 0, fido), QStringLiteral("1.234,50"));

    // Grouping never touches a column that is not decimal.
    griglia(*form, "DBGrid2")->setCurrentIndex(form->answerModel().index(0, 0));
    // F5 on CODICE changes nothing; it still shows "1" without a point.
    rilascia(griglia(*form, "DBGrid2"), Qt::Key_F5);
    EXPECT_EQ(cella(*form, 0, 0), QStringLiteral("1"));
}

TEST_F(QueryWindow, f4ReopensTheSameTextWithTheDefaultLayout)
{
    auto form = apri();
    // An ORDER BY is appended to the answer's SQL lines. F4 runs the text as it now stands, so the
    // codes come back 4, 3, 2, 1.
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    // An ordering added to the text (as the ordering dialog does) survives F4.
    form->tabRispTmp().SQL() << QStringLiteral("ORDER BY") << QStringLiteral("  XX.CODICE DESC");
    griglia(*form, "DBGrid2")->setCurrentIndex(form->answerModel().index(0, 1));
    // Column 1 is hidden and column 0 moved to visual position 3 before F4, which undoes both.
    rilascia(griglia(*form, "DBGrid2"), Qt::Key_F3);
    griglia(*form, "DBGrid2")->horizontalHeader()->moveSection(0, 3);
    ASSERT_TRUE(griglia(*form, "DBGrid2")->isColumnHidden(1));

    rilascia(griglia(*form, "DBGrid2"), Qt::Key_F4);
    EXPECT_FALSE(griglia(*form, "DBGrid2")->isColumnHidden(1));
    EXPECT_EQ(griglia(*form, "DBGrid2")->horizontalHeader()->visualIndex(0), 0);
    EXPECT_EQ(colonna(*form, 0),
              (QStringList{QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
}

TEST_F(QueryWindow, singleRecordFaceShowsTheCurrentRowVertically)
{
    // Thirty six-letter words and 29 spaces make 209 characters.
    const QString lunga = QString(QStringLiteral("parola ")).repeated(30).trimmed(); // 209 characters
    exec(QStringLiteral("UPDATE CLIENTI SET NOTE = '%1' WHERE CODICE = 3").arg(lunga));
    // A CR LF pair inside customer 3's business name.
    exec(QStringLiteral("UPDATE CLIENTI SET RAGIONESOCIALE = 'RIGA1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'RIGA2'"
                        " WHERE CODICE = 3"));
    auto form = apri();
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    // Row 2 of the answer is customer 3; CITTA is hidden before the face changes.
    griglia(*form, "DBGrid2")->setCurrentIndex(form->answerModel().index(2, 0));
    const int citta = form->tabRispTmp().indexOfColonna(QStringLiteral("CITTA"));
    griglia(*form, "DBGrid2")->setColumnHidden(citta, true);

    // F7 puts DBGrid2 on the tabRecTmp model, one line for each field; the hidden CITTA has no
    // line.
    rilascia(griglia(*form, "DBGrid2"), Qt::Key_F7);
    ASSERT_TRUE(form->singoloRecord());
    EXPECT_EQ(griglia(*form, "DBGrid2")->model(), &form->tabRecTmp());
    // NOTE is split at spaces into lines of at most 100 characters. Fourteen words take 14×6 + 13
    // = 97 characters, and a fifteenth would make 104, so 209 characters become 97, 97 and 13. The
    // name's CR and LF show as two spaces.
    const std::vector<RigaRec> attese{
        {QStringLiteral("CODICE"), QStringLiteral("3")},
        {QStringLiteral("RAGIONESOCIALE"), QStringLiteral("RIGA1  RIGA2")},
        {QStringLiteral("FIDO"), QStringLiteral("98.765,43")},
        {QStringLiteral("DATAINSERIMENTO"), QStringLiteral("30/03/2024")},
        {QStringLiteral("NOTE"), QString(QStringLiteral("parola ")).repeated(14).trimmed()},
        {QStringLiteral("NOTE"), QString(QStringLiteral("parola ")).repeated(14).trimmed()},
        {QStringLiteral("NOTE"), QStringLiteral("parola parola")},
    };
    EXPECT_EQ(form->tabRecTmp().righe(), attese);
    // The longest line, at 97 characters.
    EXPECT_EQ(form->tabRecTmp().lunghezzaMassima(), 97);
    // On this face the return and export buttons are hidden, and ButtonChiudi1 is shown.
    EXPECT_TRUE(bottone(*form, "ButtonRitornaQuery")->isHidden());
    EXPECT_TRUE(bottone(*form, "ButtonEsporta")->isHidden());
    EXPECT_FALSE(bottone(*form, "ButtonChiudi1")->isHidden());
    EXPECT_TRUE(etichetta(*form, "LegendaRisposta1")->isHidden());

    // Going back restores the answer model, the hidden column and current row 2.
    bottone(*form, "ButtonCappotta")->click();
    EXPECT_FALSE(form->singoloRecord());
    EXPECT_EQ(griglia(*form, "DBGrid2")->model(), &form->answerModel());
    EXPECT_TRUE(griglia(*form, "DBGrid2")->isColumnHidden(citta));
    EXPECT_EQ(griglia(*form, "DBGrid2")->currentIndex().row(), 2);
    EXPECT_FALSE(bottone(*form, "ButtonRitornaQuery")->isHidden());
    EXPECT_TRUE(bottone(*form, "ButtonChiudi1")->isHidden());
}

// "Stampa" from the one-record face prints that record, a line per field
// with its name and its whole value, not the whole answer.
TEST_F(QueryWindow, theOneRecordFacePrintsThatRecord)
{
    const QString lunga = QString(QStringLiteral("parola ")).repeated(30).trimmed();
    exec(QStringLiteral("UPDATE CLIENTI SET NOTE = '%1' WHERE CODICE = 2").arg(lunga));
    auto form = apri();
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    // Row 1 is customer 2, BIANCHI SRL in MILANO.
    griglia(*form, "DBGrid2")->setCurrentIndex(form->answerModel().index(1, 0));
    rilascia(griglia(*form, "DBGrid2"), Qt::Key_F7);
    ASSERT_TRUE(form->singoloRecord());
    const QString pdf = m_dir.file(QStringLiteral("record.pdf"));
    // Both handlers are registered before the click that opens the modal options dialog. The
    // preview handler is registered inside the first, before OK opens the preview.
    test::whenShown<output::report::TTitStForm>([&](output::report::TTitStForm *o) {
        test::whenReady<output::report::FinestraAnteprima>(anteprimaPronta, [&](output::report::FinestraAnteprima *a) {
            EXPECT_EQ(a->pagine(), 1);
            EXPECT_TRUE(a->salvaPdf(pdf));
            a->reject();
        });
        // Advanced print, no report name, extended memos ticked, then OK.
        o->RadioAvanzato->click();
        o->EditNomeReport->clear();
        o->CheckStampaMemoEstesi->setChecked(true);
        o->ButtonOKClick();
    });
    bottone(*form, "ButtonStampa")->click();
    // simplified collapses the PDF's line breaks and spacing, so each field reads as "CITTA
    // MILANO".
    const QString stampato = test::testoDelPdf(pdf).simplified();
    ASSERT_FALSE(stampato.isEmpty());
    for (const char *atteso : {"CAMPO", "VALORE", "CODICE", "RAGIONESOCIALE BIANCHI SRL", "CITTA MILANO", "FIDO 0,00",
                               "DATAINSERIMENTO 20/02/2024"})
        EXPECT_TRUE(stampato.contains(QLatin1String(atteso))) << atteso << "\n" << stampato.toStdString();
    // All thirty words of the note.
    EXPECT_EQ(stampato.count(QStringLiteral("parola")), 30) << "the note is printed whole";
    EXPECT_FALSE(stampato.contains(QStringLiteral("ROSSI"))) << "another record was printed";
}

TEST_F(QueryWindow, closeFromTheSingleRecordFace)
{
    auto form = apri();
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    // ButtonCappotta switches to the one-record face without F7.
    bottone(*form, "ButtonCappotta")->click();
    bottone(*form, "ButtonChiudi1")->click();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(QueryWindow, copySqlShowsTheSupportWindowAndCopiesOnOk)
{
    auto form = apri();
    scrivi(*form, QStringLiteral("CITTA"), QStringLiteral("(CITTA = 'ROMA')"));
    QString memo;
    test::whenShown<TAppoggioQuerForm>([&memo](TAppoggioQuerForm *w) {
        // The support window's text is read before OK is pressed.
        memo = w->MemoPerClipboard->toPlainText();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Form di appoggio per funzioni query"));
        w->ButtonOk->click();
    });
    voce(*form, "CopiaSqlnelclipboard1")->trigger();
    // The statement uses the XX alias, and the quotes around ROMA are doubled in the copied text.
    EXPECT_TRUE(memo.contains(QStringLiteral("(XX.CITTA = ''ROMA'')")));
    // The clipboard gets exactly the text the window showed.
    EXPECT_EQ(m_services.clipboard().text(), memo);
    EXPECT_EQ(m_services.messages().texts(), QStringList{QStringLiteral("Script SQL copiato!")});
    // Copying does not execute the query.
    EXPECT_FALSE(form->rispostaVisibile());

    // The next execution runs the query again, not the clipboard text.
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    // Two customers are in ROMA.
    EXPECT_EQ(form->answerModel().rowCount(), 2);
}

TEST_F(QueryWindow, copySqlLeftWithoutOkCopiesNothing)
{
    auto form = apri();
    // Closed without OK.
    test::whenShown<TAppoggioQuerForm>([](TAppoggioQuerForm *w) { w->reject(); });
    voce(*form, "CopiaSqlnelclipboard1")->trigger();
    EXPECT_TRUE(m_services.clipboard().text().isEmpty());
    EXPECT_TRUE(m_services.messages().texts().isEmpty());
}

TEST_F(QueryWindow, memoColumnsGetAShowFieldEntry)
{
    auto form = apri();
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    // NOTE is the only memo column, so PopupMenu2 has one entry, named after it.
    const QList<QAction *> voci = menu(*form, "PopupMenu2")->actions();
    ASSERT_EQ(voci.size(), 1);
    EXPECT_EQ(voci.first()->text(), QStringLiteral("Mostra campo NOTE"));

    // Row 1 is the customer whose NOTE reads "breve".
    griglia(*form, "DBGrid2")->setCurrentIndex(form->answerModel().index(1, 0));
    QString titolo, testo;
    test::whenShown<TMostraMemoForm>([&](TMostraMemoForm *w) {
        titolo = w->windowTitle();
        testo = w->Memo1->toPlainText();
        EXPECT_TRUE(w->Memo1->isReadOnly());
        w->ButtonChiudi->click();
    });
    voci.first()->trigger();
    EXPECT_EQ(titolo, QStringLiteral("Campo NOTE"));
    EXPECT_EQ(testo, QStringLiteral("breve"));
}

TEST_F(QueryWindow, fontButtonOffersTheReportFontAndRestylesTheGrid)
{
    auto form = apri();
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    form->LayoutCorrente = true;
    // Scripted, the next font request answers with this font.
    m_services.fileDialogs().queueFont(platform::FontChoice{QStringLiteral("DejaVu Sans Mono"), 11, false});
    bottone(*form, "ButtonFont")->click();
    ASSERT_EQ(m_services.fileDialogs().requests().size(), 1);
    // The dialog is offered the report font: BorlandTE at 9 points, bold.
    EXPECT_EQ(m_services.fileDialogs().requests().first().initialFont,
              (platform::FontChoice{QStringLiteral("BorlandTE"), 9, true}));
    EXPECT_EQ(griglia(*form, "DBGrid2")->font().pointSize(), 11);
    EXPECT_FALSE(form->LayoutCorrente);

    // A cancelled dialog changes nothing.
    form->LayoutCorrente = true;
    // No font is queued this time, so the request comes back as cancelled.
    bottone(*form, "ButtonFont")->click();
    EXPECT_TRUE(form->LayoutCorrente);
    EXPECT_EQ(griglia(*form, "DBGrid2")->font().pointSize(), 11);
}

TEST_F(QueryWindow, executeOnOpenShowsTheAnswerAtOnce)
{
    auto form = std::make_unique<TIBLQueryForm>(nullptr, 0, att(), tra(), QStringLiteral("DEMO"), m_dir.path(),
                                                m_dir.path(), QStringLiteral("CLIENTI"));
    // Set before show; events are drained twice before the answer is checked.
    form->setEseguiAllApertura(true);
    form->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->rispostaVisibile());
    EXPECT_EQ(form->answerModel().rowCount(), 4);
}

TEST_F(QueryWindow, theTitleBarCloseGoesThroughChiudi)
{
    auto form = apri();
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    // Closing from the title bar also closes the answer.
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->tabRispTmp().isOpen());
}

TEST_F(QueryWindow, escapeCancelsTheEditAndNeverClosesTheWindow)
{
    auto form = apriAttiva();
    scrivi(*form, QStringLiteral("CITTA"), QStringLiteral("ROMA"));
    // Escape in the open editor closes it and drops the typed text.
    QTest::keyClick(griglia(*form, "DBGrid1")->editorAperto(), Qt::Key_Escape);
    EXPECT_EQ(griglia(*form, "DBGrid1")->editorAperto(), nullptr);
    EXPECT_TRUE(form->tabIntTmp().at(riga(*form, QStringLiteral("CITTA"))).Condizione.isEmpty());
    EXPECT_TRUE(form->isVisible());

    // A condition already entered stays, and so does the window.
    scrivi(*form, QStringLiteral("CITTA"), QStringLiteral("ROMA"));
    // postEdit stores the text first, so Escape on the grid then keeps it.
    griglia(*form, "DBGrid1")->postEdit();
    QTest::keyClick(griglia(*form, "DBGrid1"), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->tabIntTmp().at(riga(*form, QStringLiteral("CITTA"))).Condizione, QStringLiteral("ROMA"));

    bottone(*form, "ButtonEseguiInterrogazione")->click();
    ASSERT_TRUE(form->rispostaVisibile());
    // Escape on the answer grid neither closes the window nor returns to the interrogation face.
    QTest::keyClick(griglia(*form, "DBGrid2"), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->rispostaVisibile());
}

TEST_F(QueryWindow, f3WhileTypingAConditionKeepsTheTextAndTogglesTheRow)
{
    auto form = apriAttiva();
    scrivi(*form, QStringLiteral("CITTA"), QStringLiteral("ROM"));
    QLineEdit *editor = griglia(*form, "DBGrid1")->editorAperto();
    const int citta = riga(*form, QStringLiteral("CITTA"));

    // F3 pressed in the editor still reaches the row: CITTA is hidden, while the editor stays open
    // with its text.
    QTest::keyClick(editor, Qt::Key_F3);
    EXPECT_EQ(form->tabIntTmp().at(citta).Mostra, MostraNascosto);
    ASSERT_EQ(griglia(*form, "DBGrid1")->editorAperto(), editor);
    EXPECT_EQ(editor->text(), QStringLiteral("ROM"));

    // Typing goes on, and a second F3 shows the row again.
    QTest::keyClicks(editor, QStringLiteral("A"));
    QTest::keyClick(editor, Qt::Key_F3);
    EXPECT_EQ(form->tabIntTmp().at(citta).Mostra, MostraVisibile);
    EXPECT_EQ(editor->text(), QStringLiteral("ROMA"));

    // Executing stores the editor's "ROMA" as the condition.
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    EXPECT_EQ(form->tabIntTmp().at(citta).Condizione, QStringLiteral("ROMA"));
    ASSERT_TRUE(form->rispostaVisibile());
    EXPECT_EQ(form->answerModel().rowCount(), 2);
}

TEST_F(QueryWindow, afterTheAnswerTheCurrentCellIsWhereTheUserLeftIt)
{
    auto form = apriAttiva();
    scrivi(*form, QStringLiteral("CITTA"), QStringLiteral("ROMA"));
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    ASSERT_TRUE(form->rispostaVisibile());
    // After execution the focus is on the answer grid.
    EXPECT_TRUE(griglia(*form, "DBGrid2")->hasFocus());
    // The answer's current cell is moved so the test can show that the return does not follow it.
    griglia(*form, "DBGrid2")->setCurrentIndex(form->answerModel().index(1, 1));

    bottone(*form, "ButtonRitornaQuery")->click();
    // The return puts the cursor back on CITTA's condition cell, where the user was typing.
    EXPECT_EQ(griglia(*form, "DBGrid1")->currentIndex(), cellaCondizione(*form, QStringLiteral("CITTA")));
    EXPECT_TRUE(griglia(*form, "DBGrid1")->hasFocus());

    // Typing goes on in the same cell, and again after another round.
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    bottone(*form, "ButtonRitornaQuery")->click();
    EXPECT_EQ(griglia(*form, "DBGrid1")->currentIndex(), cellaCondizione(*form, QStringLiteral("CITTA")));
}

// How the user asks for the last record of a long answer.
struct FineCase
{
    const char *name;
    // The action performed on DBGrid2 to reach the end.
    std::function<void(GrigliaQuery *)> chiedi;
};

void PrintTo(const FineCase &c, std::ostream *os)
{
    *os << c.name;
}

class QueryWindowFine : public QueryWindow, public ::testing::WithParamInterface<FineCase>
{ };

TEST_P(QueryWindowFine, theGridFetchesWhatItNeedsToReachTheLastRecord)
{
    tantiClienti();
    auto form = apriAttiva();
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    ASSERT_TRUE(form->rispostaVisibile());
    // Only part of the answer has been read at first.
    ASSERT_LT(form->answerModel().rowCount(), 3004);

    GetParam().chiedi(griglia(*form, "DBGrid2"));
    QCoreApplication::processEvents();

    EXPECT_EQ(form->answerModel().rowCount(), 3004);
    // canFetchMore is false, so the whole answer has been read.
    EXPECT_FALSE(form->answerModel().canFetchMore(QModelIndex()));
    QScrollBar *barra = griglia(*form, "DBGrid2")->verticalScrollBar();
    EXPECT_EQ(barra->value(), barra->maximum());
    // The last customer is on screen (Ctrl+End also goes to the last column).
    const QRect ultima = griglia(*form, "DBGrid2")->visualRect(form->answerModel().index(3003, 0));
    EXPECT_GE(ultima.top(), 0);
    EXPECT_LE(ultima.bottom(), griglia(*form, "DBGrid2")->viewport()->height());
    EXPECT_EQ(form->answerModel().index(3003, 0).data().toString(), QStringLiteral("3099"));
    EXPECT_TRUE(m_services.messages().texts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ways, QueryWindowFine,
                         ::testing::Values(FineCase{"ctrlEnd",
                                                    [](GrigliaQuery *g) {
                                                        // Ctrl+End also makes the last row current.
                                                        QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
                                                        EXPECT_EQ(g->currentIndex().row(), 3003);
                                                    }},
                                           FineCase{"scrollBarDraggedToTheBottom",
                                                    [](GrigliaQuery *g) {
                                                        QScrollBar *barra = g->verticalScrollBar();
                                                        // A drag: slider pressed, moved to the maximum,
                                                        // released.
                                                        barra->setSliderDown(true);
                                                        barra->setSliderPosition(barra->maximum());
                                                        barra->setSliderDown(false);
                                                    }},
                                           FineCase{"scrollBarSentToTheBottom",
                                                    [](GrigliaQuery *g) {
                                                        // The action the scroll bar itself triggers, with no
                                                        // drag.
                                                        g->verticalScrollBar()->triggerAction(
                                                            QAbstractSlider::SliderToMaximum);
                                                    }}),
                         [](const ::testing::TestParamInfo<FineCase> &info) { return std::string(info.param.name); });

TEST_F(QueryWindow, endWithoutCtrlAndPageDownReadNothingMore)
{
    tantiClienti();
    auto form = apriAttiva();
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    // End alone only moves to the last column.
    QTest::keyClick(griglia(*form, "DBGrid2"), Qt::Key_End); // the last column of the same row
    QTest::keyClick(griglia(*form, "DBGrid2"), Qt::Key_PageDown);
    QCoreApplication::processEvents();
    EXPECT_LT(form->answerModel().rowCount(), 3004);
    EXPECT_TRUE(form->answerModel().canFetchMore(QModelIndex()));
    EXPECT_EQ(griglia(*form, "DBGrid2")->currentIndex().column(), form->answerModel().columnCount() - 1);
}

TEST_F(QueryWindow, answerTitlesAreWholeAndHaveRoom)
{
    // Two columns with long names, so the header texts are wider than the values under them.
    exec(QStringLiteral("ALTER TABLE CLIENTI ADD PROVINCIA_DI_RESIDENZA CHAR(2)"));
    exec(QStringLiteral("ALTER TABLE CLIENTI ADD SCONTO_RISERVATO_AL_CLIENTE SMALLINT"));
    auto form = apri();
    QHeaderView *titoli = griglia(*form, "DBGrid1")->horizontalHeader();
    // Each interrogation column is at least as wide as its header's size hint.
    for (int i = 0; i < form->interrogationModel().columnCount(); ++i)
        EXPECT_GE(griglia(*form, "DBGrid1")->columnWidth(i), titoli->sectionSizeHint(i)) << i;

    bottone(*form, "ButtonEseguiInterrogazione")->click();
    ASSERT_TRUE(form->rispostaVisibile());
    // Titles must be the full column names and fit: on the first look, after a 20-point bold font,
    // and after F4 returns to the base look.
    auto controlla = [&form](const char *quando) {
        QHeaderView *h = griglia(*form, "DBGrid2")->horizontalHeader();
        for (int i = 0; i < form->answerModel().columnCount(); ++i) {
            const QString nome = form->tabRispTmp().nomeColonna(i);
            EXPECT_EQ(form->answerModel().headerData(i, Qt::Horizontal).toString(), nome) << quando;
            EXPECT_GE(griglia(*form, "DBGrid2")->columnWidth(i), h->sectionSizeHint(i))
                << quando << ' ' << nome.toStdString();
        }
    };
    controlla("first look");

    m_services.fileDialogs().queueFont(platform::FontChoice{QStringLiteral("DejaVu Sans"), 20, true});
    bottone(*form, "ButtonFont")->click();
    controlla("larger font");
    rilascia(griglia(*form, "DBGrid2"), Qt::Key_F4);
    controlla("base look");
}

// An amount is never cut with "…" on screen: its column is as wide as the
// widest amount shown, from the first look and as more rows are read.
TEST_F(QueryWindow, largeAmountsAreShownWhole)
{
    // Thirteen integer digits and two decimals, shown as 9.999.999.999.999,99.
    exec(QStringLiteral("UPDATE CLIENTI SET FIDO = 9999999999999.99 WHERE CODICE = 1"));
    auto form = apri();
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    ASSERT_TRUE(form->rispostaVisibile());
    const int fido = form->tabRispTmp().indexOfColonna(QStringLiteral("FIDO"));
    ASSERT_GE(fido, 0);
    GrigliaQuery *g = griglia(*form, "DBGrid2");
    bool trovato = false;
    for (int r = 0; r < form->answerModel().rowCount(); ++r) {
        const QString testo = cella(*form, r, fido);
        trovato = trovato || testo == QStringLiteral("9.999.999.999.999,99");
        // Strictly wider than each shown text in the grid's own font.
        EXPECT_GT(g->columnWidth(fido), g->fontMetrics().horizontalAdvance(testo)) << testo.toStdString();
    }
    EXPECT_TRUE(trovato);
    m_services.fileDialogs().queueFont(platform::FontChoice{QStringLiteral("DejaVu Sans"), 20, true});
    bottone(*form, "ButtonFont")->click();
    // Still wider after the font grows to 20 points.
    EXPECT_GT(g->columnWidth(fido), g->fontMetrics().horizontalAdvance(QStringLiteral("9.999.999.999.999,99")));
}

// The print's layouts go under the user's bin folder when the settings name
// none, not into whatever folder the program was started from.
TEST_F(QueryWindow, thePrintLayoutsLiveUnderTheBinFolder)
{
    auto form = apri();
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    ASSERT_TRUE(form->rispostaVisibile());
    bool anteprima = false;
    test::whenShown<output::report::TTitStForm>([&](output::report::TTitStForm *o) {
        test::whenReady<output::report::FinestraAnteprima>(anteprimaPronta, [&](output::report::FinestraAnteprima *a) {
            anteprima = true;
            a->reject();
        });
        o->RadioAvanzato->click();
        o->EditNomeReport->clear();
        o->ButtonOKClick();
    });
    bottone(*form, "ButtonStampa")->click();
    EXPECT_TRUE(anteprima);
    // m_dir is passed to the window as its bin folder; the layout file lands there and not under
    // the current directory.
    EXPECT_TRUE(QFileInfo::exists(m_dir.file(QStringLiteral("Report/QMTTemp.lst"))));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("Report/QMTTemp.lst"))));
}

TEST_F(QueryWindow, theFontDialogStartsBoldAsTheReportFontIs)
{
    // This test uses real widget dialogs. setFileDialogs returns the scripted ones, which are put
    // back after the click.
    const auto scripted = platform::setFileDialogs(std::make_shared<platform::WidgetFileDialogs>());
    auto form = apriAttiva();
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    std::optional<QFont> iniziale;
    test::whenShown<QFontDialog>([&iniziale](QFontDialog *d) {
        iniziale = d->currentFont();
        d->reject();
    });
    bottone(*form, "ButtonFont")->click();
    platform::setFileDialogs(scripted);
    ASSERT_TRUE(iniziale.has_value());
    EXPECT_TRUE(iniziale->bold()) << iniziale->toString().toStdString();
    EXPECT_FALSE(iniziale->italic());
    // The report font's size, 9.
    EXPECT_EQ(iniziale->pointSize(), 9);
}

TEST_F(QueryWindow, answerFaceButtonsOfOtherWindowsStayDisabled)
{
    auto form = apri();
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    // "&Grafico" opens the chart window: every button of the face is wired.
    for (QPushButton *b :
         {bottone(*form, "ButtonGrafico"), bottone(*form, "ButtonNumeroRecord"), bottone(*form, "ButtonFont"),
          bottone(*form, "ButtonCappotta"), bottone(*form, "ButtonSomma"), bottone(*form, "ButtonOrdina"),
          bottone(*form, "ButtonStampa"), bottone(*form, "ButtonEsporta"), bottone(*form, "ButtonRitornaQuery")})
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    // The buttons of the interrogation face are disabled while the answer shows.
    for (QPushButton *b : {bottone(*form, "ButtonEseguiInterrogazione"), bottone(*form, "ButtonSelezionaTutto"),
                           bottone(*form, "ButtonChiudi")})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
}

TEST_F(QueryWindow, openedOnATableItRunsOnItsOwnConnectionAndReadsTheSettings)
{
    const QString ini = m_dir.file(QStringLiteral("ostrel.ini"));
    // A settings file whose section SEZ names the working and bin folders.
    platform::IniFile(ini).writeString(QStringLiteral("SEZ"), QStringLiteral("Directory di lavoro"),
                                       QStringLiteral("L:\\lavoro\\"));
    platform::IniFile(ini).writeString(QStringLiteral("SEZ"), QStringLiteral("Directory bin"),
                                       QStringLiteral("B:\\bin\\"));
    // Pending work of the caller, which the window's rollbacks must not touch.
    db::executeSql(tra(), QStringLiteral("INSERT INTO CLIENTI (CODICE, CITTA) VALUES (9, 'BARI')"));

    QString titolo, lavoro, bin, impostazioni, database, archivio, archivioMotore;
    int righe = -1;
    bool eseguita = false;
    // The window runs modally inside ApriQuerySuTabella, so its values are read in the handler
    // before reject closes it.
    test::whenShown<TIBLQueryForm>([&](TIBLQueryForm *w) {
        titolo = w->windowTitle();
        archivio = w->archivio();
        archivioMotore = w->engine().archivio();
        lavoro = w->directoryLavoro();
        bin = w->directoryBin();
        impostazioni = w->fileImpostazioni();
        eseguita = w->rispostaVisibile();
        righe = w->answerModel().rowCount();
        w->reject();
    });
    // Opened on CLIENTI with section SEZ and the settings file; the true flag makes it execute on
    // opening, as eseguita shows.
    ApriQuerySuTabella(QStringLiteral("CLIENTI"), att(), tra(), QString(), QString(), 0, ini, true,
                       QStringLiteral("SEZ"), QString());
    EXPECT_EQ(titolo, QStringLiteral("Query - Ditta: SEZ"));
    EXPECT_EQ(lavoro, QStringLiteral("L:\\lavoro\\"));
    EXPECT_EQ(bin, QStringLiteral("B:\\bin\\"));
    EXPECT_EQ(impostazioni, ini);
    // The archive is set after the window built its engine: the engine
    // works on it all the same.
    EXPECT_EQ(archivio, platform::extractFilePath(att().databaseName()));
    // The engine reports the same archive as the window.
    EXPECT_EQ(archivioMotore, archivio);
    EXPECT_TRUE(eseguita);
    // The window's own connection does not see the caller's uncommitted customer 9.
    EXPECT_EQ(righe, 4); // the caller's row is not committed yet
    // The caller's transaction is still active afterwards and still sees its own row.
    ASSERT_TRUE(tra().isActive());
    EXPECT_EQ(db::toText(db::queryValue(tra(), QStringLiteral("SELECT COUNT(*) FROM CLIENTI"))), QStringLiteral("5"));
    tra().commit();
    EXPECT_TRUE(m_services.messages().texts().isEmpty());
}

TEST_F(QueryWindow, theDataGridsQueryActionOpensItOnTheGridsTable)
{
    const QString ini = m_dir.file(QStringLiteral("ostrel.ini"));
    platform::IniFile(ini).writeString(QStringLiteral("SEZ"), QStringLiteral("Directory di lavoro"),
                                       QStringLiteral("L:\\lavoro\\"));
    // A data grid over a source reading two CLIENTI columns, with bin folder and settings set as a
    // caller would.
    grid::CreaTabelleAspetto(att());
    grid::SorgenteQuery sorgente;
    sorgente.collega(att(), tra());
    sorgente.setTesto(QStringLiteral("SELECT CODICE, CITTA FROM \"CLIENTI\""));
    grid::TQmtGrid griglia;
    griglia.SQLIniziale = sorgente.SQL();
    griglia.DirBin = QStringLiteral("B:\\bin\\");
    griglia.FileImpostazioni = ini;
    griglia.SezioneImpostazioni = QStringLiteral("SEZ");
    griglia.SetSorgenteDati(&sorgente);
    sorgente.apri();

    // For this scope, queryGriglia is installed as the grid's Query hook.
    const platform::hooks::Sostituzione<grid::TQmtGrid::Query> query(queryGriglia); // as the library installs it
    QString titolo, lavoro, bin;
    int colonne = -1;
    bool eseguita = true;
    test::whenShown<TIBLQueryForm>([&](TIBLQueryForm *w) {
        titolo = w->windowTitle();
        lavoro = w->directoryLavoro();
        bin = w->directoryBin();
        colonne = w->interrogationModel().rowCount();
        eseguita = w->rispostaVisibile();
        w->reject();
    });
    // The fourth action of the grid's menu opens the query window.
    griglia.menu()->actions().at(3)->trigger();
    sorgente.chiudi();

    EXPECT_EQ(titolo, QStringLiteral("Query - Ditta: SEZ"));
    EXPECT_EQ(lavoro, QStringLiteral("L:\\lavoro\\"));
    EXPECT_EQ(bin, QStringLiteral("B:\\bin\\"));
    EXPECT_EQ(colonne, 6); // every column of the table, not of the grid's statement
    // Here the window opens without executing, unlike through ApriQuerySuTabella.
    EXPECT_FALSE(eseguita);
    EXPECT_TRUE(m_services.messages().texts().isEmpty());
}

TEST_F(QueryWindow, aUserNumberOpensTheUsersStoreAndFilesArchiveAndTempDir)
{
    test::TempDir host;
    app::DemoOptions demo;
    // A demo host folder with 10 rows, made the host folder until the test clears it.
    demo.hostDir = host.path() + QLatin1Char('/');
    demo.rows = 10;
    app::buildDemo(demo);
    platform::setHostDir(demo.hostDir);

    // User 1 has parameters in the demo host, so the window builds a parameter store.
    auto form = std::make_unique<TIBLQueryForm>(nullptr, 1, att(), tra(), QStringLiteral("DEMO"), m_dir.path(),
                                                m_dir.path(), QStringLiteral("CLIENTI"));
    params::TTabXForm *store = form->storeParametri();
    ASSERT_NE(store, nullptr);
    const QString archivio = store->CaricaParametro(QStringLiteral("Archivio"));
    EXPECT_FALSE(archivio.isEmpty());
    EXPECT_EQ(store->GetV(QStringLiteral("Archivio")), archivio);
    EXPECT_EQ(store->GetV(QStringLiteral("TempDir")),
              store->CaricaParametro(QStringLiteral("Directory tabelle temporanee")));
    EXPECT_EQ(form->CaricaParametro(QStringLiteral("Archivio")), archivio);
    // The form is released before the host folder is cleared.
    form.reset();
    platform::setHostDir(QString());
}

TEST_F(QueryWindow, aUserWhoseParametersCannotBeReadStillQueries)
{
    test::TempDir host;
    platform::setHostDir(host.path() + QLatin1Char('/'));
    // User 7 over an empty host folder has no readable parameters.
    auto form = std::make_unique<TIBLQueryForm>(nullptr, 7, att(), tra(), QStringLiteral("DEMO"), m_dir.path(),
                                                m_dir.path(), QStringLiteral("CLIENTI"));
    EXPECT_EQ(form->storeParametri(), nullptr);
    // CaricaParametro then returns empty text, and the window still runs queries.
    EXPECT_TRUE(form->CaricaParametro(QStringLiteral("Archivio")).isEmpty());
    form->show();
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    EXPECT_EQ(form->answerModel().rowCount(), 4);
    form.reset();
    platform::setHostDir(QString());
}

TEST(SettingsFile, theWindowsPathMeansTheLibrarySettings)
{
    // Only the given Windows path is replaced with the library's settings path; other paths pass
    // through unchanged.
    EXPECT_EQ(fileImpostazioniEffettivo(QStringLiteral("C:\\Windows\\ostrel.ini")),
              context::TTabForm::PercorsoFileImpostazioni());
    EXPECT_EQ(fileImpostazioniEffettivo(QStringLiteral("/tmp/altro.ini")), QStringLiteral("/tmp/altro.ini"));
}

// ---- the interrogation grid's rules ------------------------------------------

struct RowKindCase
{
    // The row's Mostra code.
    int mostra;
    bool editable;
    QColor background; // invalid: the grid's own
    // True when the expected background is the palette's Window colour.
    bool systemBackground = false;
};

class InterrogationRows : public ::testing::TestWithParam<RowKindCase>
{ };

TEST_P(InterrogationRows, editingAndColourFollowTheRowKind)
{
    TabIntTmp tab;
    tab.append(QStringLiteral("X"), GetParam().mostra, QStringLiteral("prima"));
    InterrogationModel model(tab);
    const QModelIndex cond = model.index(0, InterrogationModel::ColCondizione);
    // The editable flag and setData agree for the condition cell.
    EXPECT_EQ(bool(model.flags(cond) & Qt::ItemIsEditable), GetParam().editable);
    EXPECT_EQ(model.setData(cond, QStringLiteral("dopo")), GetParam().editable);
    EXPECT_EQ(tab.at(0).Condizione, GetParam().editable ? QStringLiteral("dopo") : QStringLiteral("prima"));
    // The name is not editable, and Mostra cannot be changed through setData.
    EXPECT_FALSE(model.flags(model.index(0, InterrogationModel::ColNome)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, InterrogationModel::ColMostra), 1));

    const QVariant bg = model.index(0, 0).data(Qt::BackgroundRole);
    if (GetParam().systemBackground) {
        EXPECT_EQ(bg.value<QBrush>().color(), QApplication::palette().color(QPalette::Window));
    } else if (GetParam().background.isValid()) {
        EXPECT_EQ(bg.value<QBrush>().color(), GetParam().background);
        EXPECT_EQ(model.index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
    } else {
        EXPECT_FALSE(bg.isValid());
    }

    // The program may edit any row while it says so.
    model.setModificaInterna(true);
    EXPECT_TRUE(model.setData(cond, QStringLiteral("interna")));
    // Even then, rows cannot be inserted.
    EXPECT_FALSE(model.insertRows(1, 1));
}

// Codes 0, 1, 5 and 6 are editable; 9, 3, 8, 7 and 4 are not. Backgrounds: 0 uses the grid's own,
// 1 the palette Window colour, 5 grey, 6 cyan, 9 and 3 red, 8 yellow, 7 and 4 magenta.
INSTANTIATE_TEST_SUITE_P(
    Kinds, InterrogationRows,
    ::testing::Values(RowKindCase{0, true, QColor()}, RowKindCase{1, true, QColor(), true},
                      RowKindCase{5, true, QColor(128, 128, 128)}, RowKindCase{6, true, QColor(Qt::cyan)},
                      RowKindCase{9, false, QColor(Qt::red)}, RowKindCase{3, false, QColor(Qt::red)},
                      RowKindCase{8, false, QColor(Qt::yellow)}, RowKindCase{7, false, QColor(255, 0, 255)},
                      RowKindCase{4, false, QColor(255, 0, 255)}));

// ---- drawing and single-record text rules --------------------------------------

struct GroupingCase
{
    double value;
    int grouping;
    const char *shown;
};

class Grouping : public ::testing::TestWithParam<GroupingCase>
{ };

TEST_P(Grouping, decimalCommaThousandsPointAndZeroAsEmpty)
{
    // testoRaggruppato formats a double by grouping code, with a decimal comma and thousands
    // points.
    EXPECT_EQ(testoRaggruppato(GetParam().value, GetParam().grouping), QString::fromUtf8(GetParam().shown));
}

// 999.999 rounds up and carries into 1.000,00. With codes 1 and 2 an exact zero is empty, while
// 0.4 under code 2 rounds to "0". Code 0 keeps 12.5 as "12,5" and shows zero as "0".
INSTANTIATE_TEST_SUITE_P(Cases, Grouping,
                         ::testing::Values(GroupingCase{1234.5, 1, "1.234,50"}, GroupingCase{1234.5, 2, "1.235"},
                                           GroupingCase{0.0, 1, ""}, GroupingCase{0.0, 2, ""},
                                           GroupingCase{-1234567.891, 1, "-1.234.567,89"},
                                           GroupingCase{999.999, 1, "1.000,00"}, GroupingCase{0.4, 2, "0"},
                                           GroupingCase{12.5, 0, "12,5"}, GroupingCase{0.0, 0, "0"}));

struct CellaCase
{
    const char *nome;
    db::Value value;
    int typeCode;
    int scale;
    int grouping;
    const char *shown;
};

void PrintTo(const CellaCase &c, std::ostream *os)
{
    *os << c.nome;
}

class CellText : public ::testing::TestWithParam<CellaCase>
{ };

TEST_P(CellText, numbersWithTheThousandsPointAndTheColumnsDecimals)
{
    const CellaCase &c = GetParam();
    db::Column column;
    column.typeCode = c.typeCode;
    column.scale = c.scale;
    // Precision 15 is given only to scaled columns; integer columns get 0.
    column.precision = c.scale ? 15 : 0;
    EXPECT_EQ(testoCella(c.value, column, c.grouping), QString::fromUtf8(c.shown));
}

// Decimal{2930000, 2} is 29300.00, shown as "29.300,00". Eighteen digits with scale 5 keep all
// five decimals, but grouping 1 cuts them to two. Plain integers and codes carry no point.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellText,
    ::testing::Values(
        CellaCase{"importo", db::Value(core::Decimal{2930000, 2}), db::TypeBigint, 2, 0, "29.300,00"},
        CellaCase{"importoNegativo", db::Value(core::Decimal{-123456789, 2}), db::TypeBigint, 2, 0, "-1.234.567,89"},
        CellaCase{"interoBreve", db::Value(qint64(999)), db::TypeInteger, 0, 0, "999"},
        // Codes, years, quantities: integers are written as they are.
        CellaCase{"intero", db::Value(qint64(209152)), db::TypeInteger, 0, 0, "209152"},
        CellaCase{"anno", db::Value(qint64(2024)), db::TypeSmallint, 0, 0, "2024"},
        CellaCase{"numericSenzaDecimali", db::Value(core::Decimal{19418, 0}), db::TypeBigint, 0, 0, "19418"},
        CellaCase{"importoDiciottoCifre", db::Value(core::Decimal{999999999999999999LL, 5}), db::TypeBigint, 5, 0,
                  "9.999.999.999.999,99999"},
        CellaCase{"importoDiciottoCifreRaggruppato", db::Value(core::Decimal{12345678901212345LL, 5}), db::TypeBigint,
                  5, 1, "123.456.789.012,12"},
        CellaCase{"virgolaMobileEnorme", db::Value(1.5e300), db::TypeDouble, 0, 1, "1,5E300"},
        CellaCase{"virgolaMobile", db::Value(1234.5), db::TypeDouble, 0, 0, "1.234,5"},
        CellaCase{"raggruppamentoUno", db::Value(1234.5), db::TypeDouble, 0, 1, "1.234,50"},
        CellaCase{"raggruppamentoDueZero", db::Value(0.0), db::TypeDouble, 0, 2, ""},
        CellaCase{"data", db::Value(QDate(2021, 6, 12)), db::TypeDate, 0, 0, "12/06/2021"},
        CellaCase{"testoConCifre", db::Value(QStringLiteral("20121")), db::TypeVarchar, 0, 0, "20121"}),
    [](const auto &info) { return std::string(info.param.nome); });

struct SplitCase
{
    QString text;
    QStringList lines;
};

class SplitText : public ::testing::TestWithParam<SplitCase>
{ };

TEST_P(SplitText, linesOfAtMostAHundredCharacters)
{
    // spezzaTesto splits at line ends and breaks at spaces past 100 characters.
    const QStringList got = spezzaTesto(GetParam().text);
    EXPECT_EQ(got, GetParam().lines);
    for (const QString &l : got)
        EXPECT_LE(l.size(), 100);
}

// An empty text gives one empty line. CR LF, CR or LF each end a line. 99 or 100 letters plus " b"
// break at the space. 250 letters with no space are cut at 100 and 200. Trailing empty lines are
// dropped, but one between "a" and "b" stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitText,
    ::testing::Values(
        SplitCase{QString(), {QString()}}, SplitCase{QStringLiteral("breve"), {QStringLiteral("breve")}},
        SplitCase{QStringLiteral("uno\r\ndue\rtre\nquattro"),
                  {QStringLiteral("uno"), QStringLiteral("due"), QStringLiteral("tre"), QStringLiteral("quattro")}},
        SplitCase{QString(99, QLatin1Char('a')) + QStringLiteral(" b"),
                  {QString(99, QLatin1Char('a')), QStringLiteral("b")}},
        SplitCase{QString(100, QLatin1Char('a')) + QStringLiteral(" b"),
                  {QString(100, QLatin1Char('a')), QStringLiteral("b")}},
        SplitCase{QString(250, QLatin1Char('x')),
                  {QString(100, QLatin1Char('x')), QString(100, QLatin1Char('x')), QString(50, QLatin1Char('x'))}},
        SplitCase{QStringLiteral("a\n\nb\n\n"), {QStringLiteral("a"), QString(), QStringLiteral("b")}}));

} // namespace
