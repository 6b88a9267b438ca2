// The table editor: its cells, bulk changes, filter and status line.
#include "FinestreFixture.h"

#include "qbe/ui/TRaggMesiForm.h"

using namespace vardof;
using namespace vardof::tabletools;
using vardof::tabletools::finestre::Finestre;

namespace {

// Each accepted grid edit goes through the model's setData and is expected to reach CLIENTI at
// once, since the SELECT right after it runs with no commit or reload step in between.
TEST_F(Finestre, editorEditsACellByKeyAndNumbersAColumn)
{
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    QCoreApplication::processEvents(); // the count follows the first screen
    // The text must match exactly, including the four trailing spaces; 3 is the number of rows
    // CLIENTI starts with in these tests.
    EXPECT_EQ(w.Panel2->text(), QStringLiteral("Record presenti tabella CLIENTI : 3    "));
    ASSERT_EQ(w.modello()->rowCount(), 3);
    // Exactly one popup action is expected, labelled for the NOTE column.
    EXPECT_EQ(w.PopupMenu->actions().size(), 1);
    EXPECT_EQ(w.PopupMenu->actions()[0]->text(), QStringLiteral("Edita campo NOTE"));
    // Row 1, column 1 is the second client's NOME by CODICE: BIANCHI before the edit, as the
    // untouched cases further down show, and VERDI after it.
    EXPECT_TRUE(w.modello()->setData(w.modello()->index(1, 1), QStringLiteral("VERDI"), Qt::EditRole));
    EXPECT_EQ(valori(QStringLiteral("SELECT NOME FROM CLIENTI ORDER BY CODICE")),
              (QStringList{QStringLiteral("ROSSI"), QStringLiteral("VERDI"), QStringLiteral("O'NEIL")}));
    // A value that does not convert stays on screen with the reason.
    EXPECT_FALSE(w.modello()->setData(w.modello()->index(0, 2), QStringLiteral("dieci"), Qt::EditRole));
    // The refused text stays in the cell instead of going back to the stored value, so the user
    // can correct it where it was typed.
    EXPECT_EQ(w.modello()->data(w.modello()->index(0, 2)).toString(), QStringLiteral("dieci"));
    // The reason is expected as the last recorded message, and it names the column, PUNTI.
    EXPECT_TRUE(msg().texts().last().startsWith(QStringLiteral("Valore non valido per il campo PUNTI")));

    m_services.messages().clear();
    // Column 2 is PUNTI; Generaprogressivo1Click numbers the column of the current cell.
    w.DBGrid1->setCurrentIndex(w.modello()->index(0, 2));
    // The callback runs when the numbering dialog appears, so it has to be registered before the
    // click that opens it.
    test::whenShown<TGenProForm>([](TGenProForm *d) {
        // The start value 100 gives the three rows by CODICE the values 100, 101 and 102, one step
        // per row.
        d->EditProgressivo->setText(QStringLiteral("100"));
        d->ButtonOkClick();
    });
    w.Generaprogressivo1Click();
    EXPECT_EQ(valori(QStringLiteral("SELECT PUNTI FROM CLIENTI ORDER BY CODICE")),
              (QStringList{QStringLiteral("100"), QStringLiteral("101"), QStringLiteral("102")}));
    // After numbering, the status line is expected in its "Record filtrati" form with the count 3,
    // not the form it showed on opening.
    EXPECT_EQ(w.Panel2->text(), QStringLiteral("Record filtrati: 3"));
}

// F3 writes one typed value into every row of the current column, and F5 pads that column with
// leading zeros to a typed length.
TEST_F(Finestre, editorF3AndF5OnTheSelectedColumn)
{
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    w.DBGrid1->setCurrentIndex(w.modello()->index(0, 1));
    // The queued text answers the input prompt that the F3 click opens.
    msg().queueInput(QStringLiteral("12"));
    w.ButtonF3RipetiClick();
    EXPECT_EQ(valori(QStringLiteral("SELECT DISTINCT NOME FROM CLIENTI")), QStringList{QStringLiteral("12")});
    // The current cell is set again before F5, so that F5 acts on NOME after F3 has run.
    w.DBGrid1->setCurrentIndex(w.modello()->index(0, 1));
    // Text that is not a plain number is refused with "Numero di zeri non valido", and the table
    // keeps "12", as the retry below shows.
    msg().queueInput(QStringLiteral("5; DROP TABLE CLIENTI"));
    w.BottonF5ZeriClick();
    EXPECT_TRUE(msg().texts().last().startsWith(QStringLiteral("Numero di zeri non valido")));
    msg().queueInput(QStringLiteral("5"));
    w.BottonF5ZeriClick();
    // "12" padded to a length of 5 gains three zeros and becomes "00012" in every row.
    EXPECT_EQ(valori(QStringLiteral("SELECT DISTINCT NOME FROM CLIENTI")), QStringList{QStringLiteral("00012")});
    // The grid shows the padded value as well, so the model is expected to be read again after the
    // bulk change.
    EXPECT_EQ(w.modello()->data(w.modello()->index(0, 1)).toString(), QStringLiteral("00012"));
}

// Without a filter F3 and F5 change rows the user does not see: asked first,
// naming the table and its rows, No by default; the rows changed told after.
struct CasoTuttaLaTabella
{
    // The case name, which the name generator of the instantiation below puts into the test name.
    const char *nome;
    // true runs F5 and false runs F3.
    bool f5;
    // The text queued for the value or length prompt.
    const char *scritto;
    // The answer given to the confirmation that names the whole table.
    platform::Answer risposta;
    const char *dopo; // the box after the change; nullptr: none
    QStringList nomi; // NOME by CODICE afterwards
};

// Joins the Finestre fixture's database and window setup to gtest's parameter access.
class TuttaLaTabella : public Finestre, public ::testing::WithParamInterface<CasoTuttaLaTabella>
{ };

TEST_P(TuttaLaTabella, askedWithTheCountAndToldAfter)
{
    const CasoTuttaLaTabella &c = GetParam();
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    w.DBGrid1->setCurrentIndex(w.modello()->index(0, 1));
    // Clearing the log first makes the confirmation message 0 in the list checked below.
    msg().clear();
    // Both the typed text and the confirmation answer are queued before the click, because the
    // click itself asks for them.
    msg().queueInput(QString::fromUtf8(c.scritto));
    msg().queueAnswer(c.risposta);
    if (c.f5)
        w.BottonF5ZeriClick();
    else
        w.ButtonF3RipetiClick();
    const QList<platform::RecordedMessage> m = msg().messages();
    ASSERT_GE(m.size(), 1);
    // The confirmation names the table and its row count (3), and its buttons are Yes/No with No
    // as the default.
    EXPECT_EQ(m[0], (platform::RecordedMessage{
                        platform::Confirmation, QString(),
                        QStringLiteral("Il comando modifica tutte le righe della tabella CLIENTI (3). Continuare?"),
                        platform::Buttons::YesNoDefaultNo}));
    // When the case expects a closing box, exactly two messages must be recorded; otherwise the
    // confirmation is the only one.
    if (c.dopo) {
        ASSERT_EQ(m.size(), 2);
        EXPECT_EQ(m[1].text, QString::fromUtf8(c.dopo));
    } else {
        EXPECT_EQ(m.size(), 1);
    }
    // COALESCE turns NULL into '<null>', so a NULL written by an empty F3 could not be mistaken
    // for an unchanged name.
    EXPECT_EQ(valori(QStringLiteral("SELECT COALESCE(NOME, '<null>') FROM CLIENTI ORDER BY CODICE")), c.nomi);
}

// F5Confirmed with a length of 6 pads only ROSSI (5 characters) to 0ROSSI, because BIANCHI (7) and
// O'NEIL (6) are already long enough, so one row is changed; with a length of 2 no name is
// shorter, and the box says so.
INSTANTIATE_TEST_SUITE_P(
    Casi, TuttaLaTabella,
    ::testing::Values(
        CasoTuttaLaTabella{"F3EmptyDeclined", false, "", platform::Answer::No, nullptr, {"ROSSI", "BIANCHI", "O'NEIL"}},
        CasoTuttaLaTabella{"F3Confirmed", false, "X", platform::Answer::Yes, "Righe interessate: 3", {"X", "X", "X"}},
        CasoTuttaLaTabella{"F5Declined", true, "7", platform::Answer::No, nullptr, {"ROSSI", "BIANCHI", "O'NEIL"}},
        CasoTuttaLaTabella{
            "F5Confirmed", true, "6", platform::Answer::Yes, "Righe interessate: 1", {"0ROSSI", "BIANCHI", "O'NEIL"}},
        // Every value is already as long: nothing changes, and it is said.
        CasoTuttaLaTabella{"F5ShorterThanTheValues",
                           true,
                           "2",
                           platform::Answer::Yes,
                           "Nessun valore del campo NOME è più corto di 2 caratteri: nessuna riga modificata",
                           {"ROSSI", "BIANCHI", "O'NEIL"}}),
    [](const auto &info) { return std::string(info.param.nome); });

// Every word a user reads is Italian, the dialogs' buttons included.
TEST_F(Finestre, numberingAndYearMonthDialogsSayAnnulla)
{
    // Both dialogs are built on their own from a list of columns, with no editor window or
    // database behind them.
    TGenProForm progressivo({QStringLiteral("PUNTI")}, QStringLiteral("PUNTI"));
    EXPECT_EQ(progressivo.ButtonCancel->text(), QStringLiteral("Annulla"));
    qbe::TRaggMesiForm mesi({QStringLiteral("DATA")});
    EXPECT_EQ(mesi.windowTitle(), QStringLiteral("Estrazione anni e mesi"));
    EXPECT_EQ(mesi.ButtonCancel->text(), QStringLiteral("Annulla"));
}

// A refused value as long as a page is shown by its start and its length.
TEST_F(Finestre, editorF3LongRefusedValueFitsItsBox)
{
    // A 5000-character value typed into PUNTI must be refused, and the refusal must fit in a
    // message box.
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    w.DBGrid1->setCurrentIndex(w.modello()->index(0, 2));
    msg().clear();
    msg().queueInput(QString(5000, QLatin1Char('z')));
    w.ButtonF3RipetiClick();
    ASSERT_EQ(msg().texts().size(), 1);
    // The message stays under 250 characters; the Italian thousands separator gives "5.000" for
    // the length.
    EXPECT_LT(msg().texts()[0].size(), 250);
    EXPECT_TRUE(msg().texts()[0].contains(QStringLiteral("... (5.000 caratteri)"))) << msg().texts()[0].toStdString();
    // All three PUNTI are still NULL, so the refused value was written to no row.
    EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE PUNTI IS NULL")),
              QStringList{QStringLiteral("3")});
}

// While the actions or the quote replacement are open the grid behind them
// stays in view (a picture of it while its cursor is closed), headers too.
TEST_F(Finestre, editorGridStaysInViewBehindTheTools)
{
    TFormEdTab w(m_context.get(), 1);
    // The window is shown so that visibility and geometry checks on its children give real
    // results.
    w.show();
    w.ButtonSelezioneClick();
    QCoreApplication::processEvents();
    // The flags are captured inside the callbacks, because the picture exists only while the tool
    // dialogs are open.
    bool vistaAzioni = false, vistaApici = false;
    test::whenShown<TAzioniForm>([&](TAzioniForm *a) {
        // The picture is found by its object name; it must cover exactly DBGrid1's geometry and
        // hold a non-null pixmap.
        auto *foto = w.findChild<QLabel *>(QStringLiteral("GrigliaFerma"));
        vistaAzioni =
            foto && foto->isVisible() && !foto->pixmap().isNull() && foto->geometry() == w.DBGrid1->geometry();
        // Rejecting closes the actions window without running anything.
        a->reject();
    });
    w.Azioni1Click();
    test::whenShown<TSostApForm>([&](TSostApForm *d) {
        auto *foto = w.findChild<QLabel *>(QStringLiteral("GrigliaFerma"));
        vistaApici = foto && foto->isVisible() && !foto->pixmap().isNull();
        d->reject();
    });
    w.SostituzioneAccenti1Click();
    EXPECT_TRUE(vistaAzioni);
    EXPECT_TRUE(vistaApici);
    // Once both tools have closed, the picture label is expected to be destroyed, not just hidden.
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("GrigliaFerma")), nullptr) << "gone with the tool";
    // The grid is back with all three rows once the tools are gone.
    EXPECT_EQ(w.modello()->rowCount(), 3);
}

// The quote replacement tells how many rows it changed.
TEST_F(Finestre, quoteReplacementTellsTheRowsChanged)
{
    // The quote replacement is driven here from a TabellaEditor on the fixture's transaction, with
    // no editor window, using that editor's grid statement.
    TabellaEditor t(m_context->transaction(), QStringLiteral("CLIENTI"));
    TSostApForm w(&t, t.statementGriglia());
    // The Ok answer closes the completion box.
    msg().queueAnswer(platform::Answer::Ok);
    w.ButtonElaboraClick();
    // \r separates the lines of the message; one row is changed because only O'NEIL contains an
    // apostrophe.
    EXPECT_EQ(msg().texts().last(), QStringLiteral("Elaborazione completata.\rRighe interessate: 1"));
    // The apostrophe is expected to become an acute accent (´).
    EXPECT_EQ(valori(QStringLiteral("SELECT NOME FROM CLIENTI WHERE CODICE = 3")),
              QStringList{QStringLiteral("O´NEIL")});
}

// Actions on a filtered grid reach only the rows it shows, and say so.
TEST_F(Finestre, editorActionsOnAFilteredGridChangeOnlyTheFilteredRows)
{
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    {
        // The query window lives in a block, so it is destroyed right after ButtonRitornaClick
        // hands its filter back to the editor.
        qbe::TIBLQueryForm finestra(&w, 1, m_context->database(), m_context->transaction(), QStringLiteral("DEMO"),
                                    m_dir.path(), m_dir.path(), QStringLiteral("CLIENTI"));
        // A parenthesised comparison that uses the XX prefix as written; it keeps CODICE 2 and 3.
        finestra.tabIntTmp().setCondizione(finestra.tabIntTmp().indexOfNome(QStringLiteral("CODICE")),
                                           QStringLiteral("(XX.CODICE > 1)"));
        w.ButtonRitornaClick(finestra);
    }
    ASSERT_EQ(w.modello()->rowCount(), 2);
    QString etichetta;
    // The whole action sequence runs inside the callback, because TAzioniForm can only be driven
    // while it is open.
    test::whenShown<TAzioniForm>([&](TAzioniForm *a) {
        etichetta = a->LabelFiltro->text();
        a->ComboCampo1->setCurrentText(QStringLiteral("PUNTI"));
        a->RadioAzioni->button(1)->setChecked(true); // delete rows with PUNTI null
        a->ButtonAggiungiClick();
        // The first run is answered No; the confirmation reports only the filtered row count (2),
        // and nothing is deleted, as the count of 3 shows.
        msg().clear();
        msg().queueAnswer(platform::Answer::No);
        a->ButtonEseguiClick();
        EXPECT_EQ(
            msg().messages().value(0),
            (platform::RecordedMessage{platform::Confirmation, QString(),
                                       QStringLiteral("Sicuro di voler eseguire la sequenza di azioni?\rLe azioni "
                                                      "riguardano solo le righe filtrate della tabella CLIENTI (2)."),
                                       platform::Buttons::YesNoDefaultNo}));
        EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI")), QStringList{QStringLiteral("3")});
        // Answered Yes, the delete removes only the filtered rows 2 and 3; row 1 stays even though
        // its PUNTI is also NULL.
        msg().queueAnswer(platform::Answer::Yes);
        a->ButtonEseguiClick();
        a->reject();
    });
    w.Azioni1Click();
    EXPECT_EQ(etichetta,
              QStringLiteral("Filtro attivo: le azioni riguardano solo le righe filtrate della tabella CLIENTI"));
    EXPECT_EQ(valori(QStringLiteral("SELECT CODICE FROM CLIENTI")), QStringList{QStringLiteral("1")});
}

TEST_F(Finestre, editorFilterFromTheQueryWindowLimitsTheGridAndTheBulkChanges)
{
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    {
        qbe::TIBLQueryForm finestra(&w, 1, m_context->database(), m_context->transaction(), QStringLiteral("DEMO"),
                                    m_dir.path(), m_dir.path(), QStringLiteral("CLIENTI"));
        // The index is that of the NOME row in the query window's field list, which setCondizione
        // addresses.
        const int riga = finestra.tabIntTmp().indexOfNome(QStringLiteral("NOME"));
        ASSERT_GE(riga, 0);
        // A plain value with no parentheses, taken as a value condition on NOME; it matches only
        // ROSSI.
        finestra.tabIntTmp().setCondizione(riga, QStringLiteral("ROSSI"));
        w.ButtonRitornaClick(finestra);
    }
    // A non-empty righeFiltro shows the editor now holds a filter.
    ASSERT_EQ(w.righeFiltro().size() > 0, true);
    // filtrato looks at the grid statement; if the check fails, the statement is printed line by
    // line.
    EXPECT_TRUE(TabellaEditor::filtrato(w.statementGriglia()))
        << w.statementGriglia().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(w.modello()->rowCount(), 1);
    w.DBGrid1->setCurrentIndex(w.modello()->index(0, 2));
    msg().queueInput(QStringLiteral("9"));
    // With a filter, F3 writes only the row shown: ROSSI gets 9, and the other two rows stay NULL,
    // shown here as 0.
    w.ButtonF3RipetiClick();
    EXPECT_EQ(valori(QStringLiteral("SELECT COALESCE(PUNTI, 0) FROM CLIENTI ORDER BY CODICE")),
              (QStringList{QStringLiteral("9"), QStringLiteral("0"), QStringLiteral("0")}));
    // Dropping the filter reloads all three rows and puts the status line back in its count form.
    w.AnnullaFiltro();
    EXPECT_TRUE(w.righeFiltro().empty());
    EXPECT_EQ(w.modello()->rowCount(), 3);
    EXPECT_EQ(w.Panel2->text(), QStringLiteral("Record presenti tabella CLIENTI : 3    "));
}

// The status line tells what the grid holds, whatever changed it.
TEST_F(Finestre, editorStatusLineFollowsTheGridThroughFilterActionsAndEmptying)
{
    // Builds a query window, sets a NOME condition on it and returns the filter; the window is
    // destroyed when the lambda ends.
    const auto filtra = [&](TFormEdTab &w, const char *nome) {
        qbe::TIBLQueryForm finestra(&w, 1, m_context->database(), m_context->transaction(), QStringLiteral("DEMO"),
                                    m_dir.path(), m_dir.path(), QStringLiteral("CLIENTI"));
        finestra.tabIntTmp().setCondizione(finestra.tabIntTmp().indexOfNome(QStringLiteral("NOME")),
                                           QString::fromUtf8(nome));
        w.ButtonRitornaClick(finestra);
    };
    // The expected status text for n rows, including its four trailing spaces.
    const auto stato = [](int n) { return QStringLiteral("Record presenti tabella CLIENTI : %1    ").arg(n); };
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Panel2->text(), stato(3));
    // "SS" is expected to leave exactly one row.
    filtra(w, "SS");
    ASSERT_EQ(w.modello()->rowCount(), 1);
    EXPECT_EQ(w.Panel2->text(), stato(1));

    // The actions window closed without running: the grid is read again,
    // still filtered.
    QString titolo;
    test::whenShown<TAzioniForm>([&titolo](TAzioniForm *a) {
        titolo = a->windowTitle();
        a->reject();
    });
    w.Azioni1Click();
    EXPECT_EQ(titolo, QStringLiteral("Azioni sulla tabella CLIENTI - Ditta: DEMO"));
    EXPECT_EQ(w.modello()->rowCount(), 1);
    EXPECT_EQ(w.Panel2->text(), stato(1));

    // A condition that matches nothing gives an empty grid, and the status line must then say 0
    // instead of keeping the old count.
    filtra(w, "NESSUNO");
    EXPECT_EQ(w.modello()->rowCount(), 0);
    EXPECT_EQ(w.Panel2->text(), stato(0));

    // Emptying names the table, keeps the rows on Enter, and leaves an empty grid.
    w.AnnullaFiltro();
    EXPECT_EQ(w.Panel2->text(), stato(3));
    msg().clear();
    // Answered No first: the single confirmation names the table, No is the default, and all three
    // rows stay.
    msg().queueAnswer(platform::Answer::No);
    w.AzzeraTabella1Click();
    ASSERT_EQ(msg().messages().size(), 1);
    EXPECT_EQ(msg().messages()[0],
              (platform::RecordedMessage{platform::Confirmation, QString(),
                                         QStringLiteral("Conferma eliminazione di tutti i dati della tabella CLIENTI?"),
                                         platform::Buttons::YesNoDefaultNo}));
    EXPECT_EQ(w.modello()->rowCount(), 3);
    msg().queueAnswer(platform::Answer::Yes);
    // Answered Yes, the table is emptied, and the grid and the status line both show 0.
    w.AzzeraTabella1Click();
    EXPECT_EQ(w.modello()->rowCount(), 0);
    EXPECT_EQ(w.Panel2->text(), stato(0));
}

TEST_F(Finestre, editorFilterTypedAsABareComparisonGetsAHintAndStaysOpen)
{
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    qbe::TIBLQueryForm finestra(&w, 1, m_context->database(), m_context->transaction(), QStringLiteral("DEMO"),
                                m_dir.path(), m_dir.path(), QStringLiteral("CLIENTI"));
    const int riga = finestra.tabIntTmp().indexOfNome(QStringLiteral("NOME"));
    // The condition starts with an operator and has no parentheses.
    finestra.tabIntTmp().setCondizione(riga, QStringLiteral("= 'ROSSI'"));
    // The query window is shown so that moving its current row updates the example label.
    finestra.show();
    // The panel shows how a comparison on the current row's column is written.
    auto *griglia = finestra.findChild<QTableView *>(QStringLiteral("DBGrid1"));
    auto *esempio = finestra.findChild<QLabel *>(QStringLiteral("LabelConfronto"));
    ASSERT_TRUE(griglia && esempio);
    // Selecting the NOME row makes the label show how a comparison on NOME is written.
    griglia->setCurrentIndex(griglia->model()->index(riga, 0));
    EXPECT_EQ(esempio->text(), QStringLiteral("(NOME = 'valore')"));
    // Returning with the bare comparison only brings up the hint: the window stays open and no
    // filter is applied.
    w.ButtonRitornaClick(finestra);
    EXPECT_EQ(msg().texts(),
              QStringList{QStringLiteral("La condizione del campo NOME (= 'ROSSI') inizia con un operatore: così viene "
                                         "cercata come testo e non trova righe.\nUn confronto si scrive tra parentesi "
                                         "con il nome del campo, ad esempio (NOME = 'ROSSI')")});
    EXPECT_TRUE(finestra.isVisible());
    EXPECT_TRUE(w.righeFiltro().empty());
    EXPECT_EQ(w.modello()->rowCount(), 3);
    // Written as the hint says, it filters.
    finestra.tabIntTmp().setCondizione(riga, QStringLiteral("(NOME = 'ROSSI')"));
    w.ButtonRitornaClick(finestra);
    EXPECT_EQ(w.modello()->rowCount(), 1);
    // Once the filter is accepted, the query window closes.
    EXPECT_FALSE(finestra.isVisible());
}

// Which plain conditions are comparisons typed without their parentheses.
struct CasoConfronto
{
    // The condition text given to the ZONA field.
    const char *condizione;
    // Whether a hint is expected for that text.
    bool suggerito;
};

// A plain parameterised test, since suggerimentoConfronto needs only a TabIntTmp and no database.
class SuggerimentoConfronto : public ::testing::TestWithParam<CasoConfronto>
{ };

TEST_P(SuggerimentoConfronto, onlyForATextStartingWithAnOperator)
{
    // A one-field table, with ZONA visible and the case's condition.
    qbe::TabIntTmp tab;
    tab.append(QStringLiteral("ZONA"), qbe::MostraVisibile, QString::fromUtf8(GetParam().condizione));
    // A non-empty result means a hint is given.
    EXPECT_EQ(!qbe::suggerimentoConfronto(tab).isEmpty(), GetParam().suggerito) << GetParam().condizione;
}

// Only whole operator words count: "like" in lower case and " >100" with a leading space get a
// hint, while LIKELY, ISOLA, NOTE, "IN CORSO" and the empty text get none.
INSTANTIATE_TEST_SUITE_P(Condizioni, SuggerimentoConfronto,
                         ::testing::Values(CasoConfronto{"= 'SU'", true}, CasoConfronto{" >100", true},
                                           CasoConfronto{"<> 'NO'", true}, CasoConfronto{"like 'A%'", true},
                                           CasoConfronto{"IS NOT NULL", true}, CasoConfronto{"starting 'S'", true},
                                           CasoConfronto{"(ZONA = 'SU')", false}, CasoConfronto{"SU", false},
                                           CasoConfronto{"IN CORSO", false}, CasoConfronto{"NOTE", false},
                                           CasoConfronto{"LIKELY", false}, CasoConfronto{"ISOLA", false},
                                           CasoConfronto{"", false}));

TEST_F(Finestre, editorWithoutNotNullColumnsWarnsAndStaysReadOnly)
{
    // LIBERA has no NOT NULL column.
    exec(QStringLiteral("CREATE TABLE LIBERA (A VARCHAR(5))"));
    exec(QStringLiteral("INSERT INTO LIBERA VALUES ('x')"));
    // The table is chosen by its lower-case name, which still opens LIBERA.
    m_tabellaScelta = QStringLiteral("libera");
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    EXPECT_EQ(msg().texts(), QStringList{QStringLiteral("Attenzione: data l'assenza della chiave primaria, non sarà "
                                                        "possibile modificare i dati sulla griglia")});
    EXPECT_EQ(w.modello()->rowCount(), 1);
    // Without a usable key the cells are not editable, though the row is shown.
    EXPECT_FALSE(w.modello()->flags(w.modello()->index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(Finestre, editorOnATableWithoutPrimaryKeyHidesTheDbKeyAndEditsOneRow)
{
    // DOPPI has a NOT NULL column but no primary key, and it gets two identical rows.
    exec(QStringLiteral("CREATE TABLE DOPPI (A VARCHAR(5) NOT NULL, B INTEGER)"));
    exec(QStringLiteral("INSERT INTO DOPPI VALUES ('x', 1)"));
    exec(QStringLiteral("INSERT INTO DOPPI VALUES ('x', 1)"));
    m_tabellaScelta = QStringLiteral("DOPPI");
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    // Three columns: a hidden first one, then A and B.
    ASSERT_EQ(w.modello()->columnCount(), 3);
    EXPECT_TRUE(w.DBGrid1->isColumnHidden(0));
    EXPECT_FALSE(w.DBGrid1->isColumnHidden(1));
    // Two identical rows: only the one edited changes.
    EXPECT_TRUE(w.modello()->setData(w.modello()->index(1, 2), QStringLiteral("2"), Qt::EditRole));
    EXPECT_EQ(valori(QStringLiteral("SELECT B FROM DOPPI ORDER BY B")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

// The window commits the work it leaves pending when it goes; a commit the
// server refuses is told, and the host's context goes on in a clean
// transaction instead of one that can never be committed.
TEST_F(Finestre, editorClosingWhenTheCommitIsRefusedSaysSoAndRollsBack)
{
    db::Transaction &tra = m_context->transaction();
    // Each statement is committed on its own; on commit the trigger raises the exception whenever
    // BLOCCO holds a row.
    for (const char *ddl :
         {"CREATE TABLE BLOCCO (X INTEGER)", "CREATE EXCEPTION CONFERMA_RIFIUTATA 'conferma rifiutata dal server'",
          "CREATE TRIGGER RIFIUTA_CONFERMA ON TRANSACTION COMMIT AS BEGIN "
          "IF (EXISTS(SELECT 1 FROM BLOCCO)) THEN EXCEPTION CONFERMA_RIFIUTATA; END"}) {
        db::executeSql(tra, QString::fromUtf8(ddl));
        tra.commit();
    }
    {
        // The window lives in this block, so its destruction at the closing brace is what commits
        // the pending work.
        TFormEdTab w(m_context.get(), 1);
        w.ButtonSelezioneClick();
        QCoreApplication::processEvents(); // the count follows the first screen
        EXPECT_TRUE(w.modello()->setData(w.modello()->index(1, 1), QStringLiteral("VERDI"), Qt::EditRole));
        // Pending when the window goes: the commit will be refused.
        db::executeSql(tra, QStringLiteral("INSERT INTO BLOCCO VALUES (1)"));
        // Clearing here leaves only the messages produced by closing the window.
        msg().clear();
    }
    // Exactly one message is expected, and it must be an Error.
    const QList<platform::RecordedMessage> m = msg().messages();
    ASSERT_EQ(m.size(), 1) << msg().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m[0].kind, platform::Error);
    // A fixed Italian text comes first, then \r, then the server's exception text.
    EXPECT_TRUE(m[0].text.startsWith(QStringLiteral("Conferma delle modifiche alla chiusura non riuscita: le modifiche "
                                                    "non ancora confermate sono state annullate\r")))
        << m[0].text.toStdString();
    EXPECT_TRUE(m[0].text.contains(QStringLiteral("conferma rifiutata dal server"))) << m[0].text.toStdString();
    // After the rollback the transaction is no longer active.
    EXPECT_FALSE(tra.isActive());
    // The BLOCCO insert was rolled back, so BLOCCO is empty again.
    EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM BLOCCO")), QStringList{QStringLiteral("0")});
    // The cell posted before stays: it was committed with its row.
    EXPECT_EQ(valori(QStringLiteral("SELECT NOME FROM CLIENTI WHERE CODICE = 2")),
              QStringList{QStringLiteral("VERDI")});
    // The context goes on: its next work commits.
    db::executeSql(tra, QStringLiteral("INSERT INTO CLIENTI (CODICE, NOME) VALUES (9, 'NERI')"));
    // This commit succeeds because BLOCCO is empty, so the trigger does not raise; 4 is the three
    // first rows plus NERI.
    tra.commit();
    EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI")), QStringList{QStringLiteral("4")});
}

// Closed with nothing refused, nothing is said and the work is kept.
TEST_F(Finestre, editorClosingCommitsWhatIsPending)
{
    db::Transaction &tra = m_context->transaction();
    {
        TFormEdTab w(m_context.get(), 1);
        w.ButtonSelezioneClick();
        QCoreApplication::processEvents();
        // Work left pending in the shared transaction when the window goes.
        db::executeSql(tra, QStringLiteral("INSERT INTO CLIENTI (CODICE, NOME) VALUES (9, 'NERI')"));
        msg().clear();
    }
    // A commit that succeeds says nothing.
    EXPECT_TRUE(msg().texts().isEmpty()) << msg().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(tra.isActive());
    // NERI is kept as the fourth row, and the transaction is left inactive.
    EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI")), QStringList{QStringLiteral("4")});
}

} // namespace
