// Rows added and deleted in the table editor's grid, and what an action
// that reads the grid again does with what was not saved.
#include "FinestreFixture.h"

#include <QDialog>
#include <QEventLoop>
#include <QTimer>

using namespace vardof;
using namespace vardof::tabletools;
using vardof::tabletools::finestre::Finestre;

namespace {

class RigheEditor : public Finestre
{
protected:
    void tasto(TFormEdTab &w, int key, Qt::KeyboardModifiers mod = Qt::NoModifier)
    {
        QKeyEvent ev(QEvent::KeyPress, key, mod);
        QCoreApplication::sendEvent(w.DBGrid1, &ev);
    }
    void scrivi(TFormEdTab &w, int riga, int colonna, const QString &testo)
    {
        w.modello()->setData(w.modello()->index(riga, colonna), testo, Qt::EditRole);
    }
    // Leaves the current row for `riga`, as the user does with the mouse.
    void vaiA(TFormEdTab &w, int riga)
    {
        w.DBGrid1->setCurrentIndex(w.modello()->index(riga, 1));
        QCoreApplication::processEvents();
    }
    QString segno(TFormEdTab &w, int riga) { return w.modello()->headerData(riga, Qt::Vertical).toString(); }
    void apri(TFormEdTab &w)
    {
        w.ButtonSelezioneClick();
        QCoreApplication::processEvents(); // the count follows the first screen
        w.DBGrid1->setCurrentIndex(w.modello()->index(1, 1));
    }
};

TEST_F(RigheEditor, aNewRowIsInsertedWhenLeftAndCounted)
{
    TFormEdTab w(m_context.get(), 1);
    apri(w);
    tasto(w, Qt::Key_Insert);
    ASSERT_EQ(w.modello()->rowCount(), 4);
    EXPECT_EQ(w.DBGrid1->currentIndex().row(), 1) << "the new row comes before the current one";
    EXPECT_EQ(w.DBGrid1->currentIndex().column(), 0) << "and is typed from its first column";
    EXPECT_EQ(segno(w, 1), QStringLiteral("*"));
    scrivi(w, 1, 0, QStringLiteral("10"));
    scrivi(w, 1, 1, QStringLiteral("D'ANGELO"));
    // Nothing reaches the table while the row is being typed.
    EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI")), QStringList{QStringLiteral("3")});
    vaiA(w, 0);
    EXPECT_TRUE(msg().texts().isEmpty()) << msg().texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(valori(QStringLiteral("SELECT NOME || '|' || COALESCE(PUNTI, -1) FROM CLIENTI WHERE CODICE = 10")),
              QStringList{QStringLiteral("D'ANGELO|-1")});
    EXPECT_EQ(segno(w, 1), QString());
    EXPECT_EQ(w.Panel2->text(), QStringLiteral("Record presenti tabella CLIENTI : 4    "));
    // Saved, it is a row like the others: a cell is posted at once.
    scrivi(w, 1, 2, QStringLiteral("7"));
    EXPECT_EQ(valori(QStringLiteral("SELECT PUNTI FROM CLIENTI WHERE CODICE = 10")), QStringList{QStringLiteral("7")});
}

TEST_F(RigheEditor, aRefusedNewRowStaysWithWhatWasTypedUntilCorrected)
{
    TFormEdTab w(m_context.get(), 1);
    apri(w);
    tasto(w, Qt::Key_Insert);
    scrivi(w, 1, 1, QStringLiteral("SENZA CODICE"));
    vaiA(w, 3);
    ASSERT_EQ(msg().texts().size(), 1);
    EXPECT_TRUE(msg().texts()[0].startsWith(QStringLiteral("Inserimento della riga non riuscito\r")));
    EXPECT_TRUE(msg().texts()[0].contains(QStringLiteral("CODICE")))
        << "the server's reason: " << msg().texts()[0].toStdString();
    EXPECT_EQ(w.DBGrid1->currentIndex().row(), 1) << "back on the refused row";
    EXPECT_EQ(segno(w, 1), QStringLiteral("*"));
    EXPECT_EQ(w.modello()->data(w.modello()->index(1, 1)).toString(), QStringLiteral("SENZA CODICE"));
    EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI")), QStringList{QStringLiteral("3")});
    // The same key as another row: refused again, still kept.
    scrivi(w, 1, 0, QStringLiteral("2"));
    vaiA(w, 3);
    ASSERT_EQ(msg().texts().size(), 2);
    EXPECT_TRUE(msg().texts()[1].startsWith(QStringLiteral("Inserimento della riga non riuscito\r")));
    EXPECT_EQ(w.modello()->data(w.modello()->index(1, 1)).toString(), QStringLiteral("SENZA CODICE"));
    scrivi(w, 1, 0, QStringLiteral("20"));
    vaiA(w, 3);
    EXPECT_EQ(msg().texts().size(), 2);
    EXPECT_EQ(valori(QStringLiteral("SELECT NOME FROM CLIENTI WHERE CODICE = 20")),
              QStringList{QStringLiteral("SENZA CODICE")});
}

// Two rows with the same code after a refusal: the refused one shows what
// was typed, marked as not stored, the stored one what the table holds.
TEST_F(RigheEditor, aRefusedDuplicateKeyIsMarkedAndTheStoredRowShowsAsStored)
{
    const auto rosso = [](TFormEdTab &w, int riga, int colonna) {
        return w.modello()->data(w.modello()->index(riga, colonna), Qt::ForegroundRole).value<QBrush>().color()
               == QColor(Qt::red);
    };
    const auto testo = [](TFormEdTab &w, int riga, int colonna) {
        return w.modello()->data(w.modello()->index(riga, colonna)).toString();
    };
    TFormEdTab w(m_context.get(), 1);
    apri(w);
    tasto(w, Qt::Key_Insert); // before BIANCHI, code 2
    scrivi(w, 1, 0, QStringLiteral("2"));
    scrivi(w, 1, 1, QStringLiteral("NUOVO"));
    vaiA(w, 3);
    ASSERT_EQ(msg().texts().size(), 1);
    EXPECT_EQ(testo(w, 1, 0), QStringLiteral("2"));
    EXPECT_EQ(testo(w, 1, 1), QStringLiteral("NUOVO"));
    EXPECT_TRUE(rosso(w, 1, 0) && rosso(w, 1, 1));
    EXPECT_TRUE(w.modello()
                    ->data(w.modello()->index(1, 1), Qt::ToolTipRole)
                    .toString()
                    .startsWith(QStringLiteral("Inserimento della riga non riuscito\r")));
    EXPECT_EQ(testo(w, 2, 0), QStringLiteral("2"));
    EXPECT_EQ(testo(w, 2, 1), QStringLiteral("BIANCHI"));
    EXPECT_FALSE(rosso(w, 2, 0) || rosso(w, 2, 1));
    tasto(w, Qt::Key_Escape); // the refused row goes

    // A stored row given the code of another: the typed code stays, marked,
    // and the rest of the row and the other row show what is stored.
    ASSERT_EQ(w.modello()->rowCount(), 3);
    EXPECT_FALSE(w.modello()->setData(w.modello()->index(2, 0), QStringLiteral("1"), Qt::EditRole));
    EXPECT_EQ(testo(w, 2, 0), QStringLiteral("1"));
    EXPECT_TRUE(rosso(w, 2, 0));
    EXPECT_EQ(testo(w, 2, 1), QStringLiteral("O'NEIL"));
    EXPECT_FALSE(rosso(w, 2, 1));
    EXPECT_EQ(testo(w, 0, 0), QStringLiteral("1"));
    EXPECT_EQ(testo(w, 0, 1), QStringLiteral("ROSSI"));
    EXPECT_FALSE(rosso(w, 0, 0));
    EXPECT_EQ(valori(QStringLiteral("SELECT CODICE || NOME FROM CLIENTI ORDER BY CODICE")),
              (QStringList{QStringLiteral("1ROSSI"), QStringLiteral("2BIANCHI"), QStringLiteral("3O'NEIL")}));
}

TEST_F(RigheEditor, anUntouchedNewRowAndEscLeaveNothing)
{
    TFormEdTab w(m_context.get(), 1);
    apri(w);
    tasto(w, Qt::Key_Insert);
    vaiA(w, 3);
    EXPECT_EQ(w.modello()->rowCount(), 3);
    w.DBGrid1->setCurrentIndex(w.modello()->index(2, 1));
    tasto(w, Qt::Key_Down); // past the last row: a new row at the end
    ASSERT_EQ(w.modello()->rowCount(), 4);
    EXPECT_EQ(w.DBGrid1->currentIndex().row(), 3);
    tasto(w, Qt::Key_Down); // an empty new row is not followed by another
    EXPECT_EQ(w.modello()->rowCount(), 4);
    scrivi(w, 3, 1, QStringLiteral("VIA"));
    tasto(w, Qt::Key_Escape);
    EXPECT_EQ(w.modello()->rowCount(), 3);
    EXPECT_TRUE(msg().texts().isEmpty());
    EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI")), QStringList{QStringLiteral("3")});
}

TEST_F(RigheEditor, deletingAsksAndARefusalKeepsTheRow)
{
    exec(QStringLiteral("CREATE EXCEPTION E_PROTETTO 'Cliente protetto'"));
    exec(QStringLiteral("CREATE TRIGGER T_PROTETTO FOR CLIENTI BEFORE DELETE AS BEGIN "
                        "IF (OLD.CODICE = 1) THEN EXCEPTION E_PROTETTO; END"));
    TFormEdTab w(m_context.get(), 1);
    apri(w);
    msg().queueAnswer(platform::Answer::No);
    tasto(w, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(msg().texts(), QStringList{QStringLiteral("Cancellare la riga selezionata?")});
    EXPECT_EQ(w.modello()->rowCount(), 3);
    msg().queueAnswer(platform::Answer::Yes);
    tasto(w, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(w.modello()->rowCount(), 2);
    EXPECT_EQ(valori(QStringLiteral("SELECT CODICE FROM CLIENTI ORDER BY CODICE")),
              (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(w.Panel2->text(), QStringLiteral("Record presenti tabella CLIENTI : 2    "));
    EXPECT_EQ(w.modello()->data(w.modello()->index(1, 1)).toString(), QStringLiteral("O'NEIL"));
    EXPECT_EQ(w.DBGrid1->currentIndex().row(), 1) << "on the row that took the deleted one's place";

    msg().clear();
    w.DBGrid1->setCurrentIndex(w.modello()->index(0, 1));
    msg().queueAnswer(platform::Answer::Yes);
    EXPECT_FALSE(w.CancellaRiga());
    ASSERT_EQ(msg().texts().size(), 2);
    EXPECT_TRUE(msg().texts()[1].startsWith(QStringLiteral("Cancellazione della riga non riuscita\r")));
    EXPECT_TRUE(msg().texts()[1].contains(QStringLiteral("Cliente protetto")));
    EXPECT_EQ(w.modello()->rowCount(), 2);
    EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI")), QStringList{QStringLiteral("2")});
}

TEST_F(RigheEditor, withoutPrimaryKeyTheNewRowIsDeletedByItsDbKey)
{
    exec(QStringLiteral("CREATE TABLE DOPPI (A VARCHAR(5) NOT NULL, B INTEGER DEFAULT 5)"));
    exec(QStringLiteral("INSERT INTO DOPPI VALUES ('x', 1)"));
    m_tabellaScelta = QStringLiteral("DOPPI");
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    w.DBGrid1->setCurrentIndex(w.modello()->index(0, 1));
    const int riga = w.AggiungiRiga();
    ASSERT_EQ(riga, 1);
    scrivi(w, riga, 1, QStringLiteral("x"));
    scrivi(w, riga, 2, QStringLiteral("9"));
    scrivi(w, riga, 2, QString()); // typed, then emptied again
    ASSERT_TRUE(w.salvaRigheNuove());
    // The column left empty took the table's default, and the grid shows it.
    EXPECT_EQ(w.modello()->data(w.modello()->index(riga, 2)).toString(), QStringLiteral("5"));
    scrivi(w, riga, 2, QStringLiteral("1")); // now both rows are alike
    EXPECT_EQ(valori(QStringLiteral("SELECT A || B FROM DOPPI")),
              (QStringList{QStringLiteral("x1"), QStringLiteral("x1")}));
    w.DBGrid1->setCurrentIndex(w.modello()->index(riga, 1));
    msg().queueAnswer(platform::Answer::Yes);
    EXPECT_TRUE(w.CancellaRiga());
    EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM DOPPI")), QStringList{QStringLiteral("1")});
}

TEST_F(RigheEditor, unsavedRowsAreSavedBeforeTheGridReloadsOrTheWindowCloses)
{
    TFormEdTab w(m_context.get(), 1);
    apri(w);
    // A new row typed and not left: the filter's reload would lose it.
    w.AggiungiRiga();
    scrivi(w, 3, 0, QStringLiteral("30"));
    w.AnnullaFiltro();
    EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE CODICE = 30")),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(w.modello()->rowCount(), 4);

    // One the server refuses stops the reload and, on closing, asks.
    w.AggiungiRiga();
    scrivi(w, 4, 1, QStringLiteral("SENZA CODICE"));
    w.AnnullaFiltro();
    ASSERT_EQ(msg().texts().size(), 1);
    EXPECT_TRUE(msg().texts()[0].startsWith(QStringLiteral("Inserimento della riga non riuscito\r")));
    EXPECT_EQ(w.modello()->rowCount(), 5);
    // Closing asks whether to store or drop the edit: Cancel stays, Sì
    // tries to store it (refused again: the window stays), No drops it.
    const QString domanda = QStringLiteral("Ci sono modifiche in corso. Memorizzarle prima di chiudere?");
    msg().clear();
    msg().queueAnswer(platform::Answer::Cancel);
    EXPECT_FALSE(w.puoChiudere());
    ASSERT_EQ(msg().messages().size(), 1);
    EXPECT_EQ(msg().messages()[0],
              (platform::RecordedMessage{platform::Confirmation, QString(), domanda, platform::Buttons::YesNoCancel}));
    EXPECT_EQ(w.modello()->data(w.modello()->index(4, 1)).toString(), QStringLiteral("SENZA CODICE"));
    msg().queueAnswer(platform::Answer::Yes);
    EXPECT_FALSE(w.puoChiudere());
    EXPECT_TRUE(msg().texts().last().startsWith(QStringLiteral("Inserimento della riga non riuscito\r")));
    msg().queueAnswer(platform::Answer::No);
    EXPECT_TRUE(w.puoChiudere());

    // Closed by the title bar: asked once, and Cancel keeps it open.
    w.show();
    msg().clear();
    msg().queueAnswer(platform::Answer::Cancel);
    w.close();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(msg().texts().count(domanda), 1);
    msg().queueAnswer(platform::Answer::No);
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(msg().texts().count(domanda), 2);
    EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI")), QStringList{QStringLiteral("4")});
}

// The first row's NOME opened for typing; null when the grid opened no
// editor.
QLineEdit *modificaNome(TFormEdTab &w)
{
    const QModelIndex cella = w.modello()->index(0, 1);
    w.DBGrid1->setCurrentIndex(cella);
    w.DBGrid1->edit(cella);
    return w.DBGrid1->viewport()->findChild<QLineEdit *>();
}

// A cell being typed into when the editor closes: stored only on Sì,
// dropped on No (one closes to abandon a mistaken edit).
TEST_F(RigheEditor, closingWithACellBeingTypedIntoAsksToStoreOrDrop)
{
    for (const platform::Answer risposta : {platform::Answer::No, platform::Answer::Yes}) {
        TFormEdTab w(m_context.get(), 1);
        apri(w);
        w.show();
        QLineEdit *editor = modificaNome(w);
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("SBAGLIATO"));
        msg().clear();
        msg().queueAnswer(risposta);
        w.close();
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(msg().texts(),
                  QStringList{QStringLiteral("Ci sono modifiche in corso. Memorizzarle prima di chiudere?")});
        EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE NOME = 'SBAGLIATO'")),
                  QStringList{risposta == platform::Answer::Yes ? QStringLiteral("1") : QStringLiteral("0")});
    }
}

// The same with the question's box as a real one behaves: it takes the
// focus from the cell and runs the event loop while it waits. The cell
// must neither give its text to the row behind the question nor be gone
// under the answer (it was: No stored the text, and the window crashed).
TEST_F(RigheEditor, theQuestionsBoxTakingTheFocusChangesNothing)
{
    // Sì last: the row it stores would be the next round's.
    for (const platform::Answer risposta : {platform::Answer::No, platform::Answer::Cancel, platform::Answer::Yes}) {
        TFormEdTab w(m_context.get(), 1);
        apri(w);
        w.show();
        w.activateWindow();
        QLineEdit *editor = modificaNome(w);
        ASSERT_NE(editor, nullptr);
        editor->setFocus();
        editor->setText(QStringLiteral("SBAGLIATO"));
        QDialog riquadro(&w);
        msg().clear();
        msg().queueAnswer(risposta);
        msg().setWhileShown([&riquadro] {
            riquadro.show();
            riquadro.activateWindow();
            riquadro.setFocus();
            QEventLoop attesa;
            QTimer::singleShot(50, &attesa, &QEventLoop::quit);
            attesa.exec();
            riquadro.hide();
        });
        const bool chiude = w.puoChiudere();
        msg().setWhileShown({});
        EXPECT_EQ(chiude, risposta != platform::Answer::Cancel);
        EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE NOME = 'SBAGLIATO'")),
                  QStringList{risposta == platform::Answer::Yes ? QStringLiteral("1") : QStringLiteral("0")});
        if (risposta == platform::Answer::Cancel) {
            EXPECT_EQ(editor->text(), QStringLiteral("SBAGLIATO")) << "the cell goes on being typed into";
        }
    }
}

// An edited or inserted number shows at once as the rows read from the
// table do: a whole-number column (a quantity, a code) without the thousands
// point, which only amounts get; edited, it is typed back as it is.
TEST_F(RigheEditor, editedAndInsertedNumbersShowAsTheRowsReadDo)
{
    TFormEdTab w(m_context.get(), 1);
    apri(w);
    const QModelIndex punti = w.modello()->index(0, 2);
    ASSERT_TRUE(w.modello()->setData(punti, QStringLiteral("12345"), Qt::EditRole));
    EXPECT_EQ(w.modello()->data(punti, Qt::DisplayRole).toString(), QStringLiteral("12345"));
    EXPECT_EQ(w.modello()->data(punti, Qt::EditRole).toString(), QStringLiteral("12345"));
    const int riga = w.AggiungiRiga();
    scrivi(w, riga, 0, QStringLiteral("4000"));
    scrivi(w, riga, 2, QStringLiteral("1000000"));
    EXPECT_EQ(w.modello()->data(w.modello()->index(riga, 2), Qt::DisplayRole).toString(), QStringLiteral("1000000"));
    ASSERT_TRUE(w.salvaRigheNuove());
    EXPECT_EQ(w.modello()->data(w.modello()->index(riga, 2), Qt::DisplayRole).toString(), QStringLiteral("1000000"));
}

// An amount typed without decimals shows those its column keeps, as the
// rows read from the table do.
TEST_F(RigheEditor, anEditedAmountShowsItsColumnsDecimals)
{
    exec(QStringLiteral("CREATE TABLE IMPORTI (ID INTEGER NOT NULL PRIMARY KEY, FIDO NUMERIC(15,2))"));
    exec(QStringLiteral("INSERT INTO IMPORTI VALUES (1, 29300)"));
    m_tabellaScelta = QStringLiteral("IMPORTI");
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    const QModelIndex fido = w.modello()->index(0, 1);
    EXPECT_EQ(w.modello()->data(fido, Qt::DisplayRole).toString(), QStringLiteral("29.300,00"));
    for (const char *scritto : {"1234567", "1234567,5", "1.234.567,50"}) {
        ASSERT_TRUE(w.modello()->setData(fido, QString::fromUtf8(scritto), Qt::EditRole)) << scritto;
        EXPECT_EQ(w.modello()->data(fido, Qt::DisplayRole).toString(),
                  std::string(scritto) == "1234567" ? QStringLiteral("1.234.567,00") : QStringLiteral("1.234.567,50"))
            << scritto;
    }
}

// After a save the server refused, Esc gives up that row's edit only: the
// editor stays open, the row shows what the table holds.
TEST_F(RigheEditor, escAfterARefusedSaveCancelsTheRowEditOnly)
{
    TFormEdTab w(m_context.get(), 1);
    apri(w);
    w.show();
    const QModelIndex cella = w.modello()->index(0, 0);
    const QString prima = w.modello()->data(cella).toString();
    EXPECT_FALSE(w.modello()->setData(cella, QStringLiteral("non un numero"), Qt::EditRole));
    w.DBGrid1->setCurrentIndex(cella);
    msg().clear();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(w.DBGrid1, &esc);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(msg().texts().isEmpty()) << msg().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.modello()->data(cella).toString(), prima);
    EXPECT_FALSE(w.modello()->haModificheNonSalvate());

    // The same with the focus elsewhere after the error box: the window
    // itself hears the Esc.
    EXPECT_FALSE(w.modello()->setData(cella, QStringLiteral("di nuovo no"), Qt::EditRole));
    msg().clear();
    QKeyEvent escFinestra(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &escFinestra);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(msg().texts().isEmpty()) << msg().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.modello()->data(cella).toString(), prima);
    // Nothing pending: Esc closes, as before.
    QKeyEvent escChiude(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &escChiude);
    EXPECT_FALSE(w.isVisible());
}

// Every action that reads the grid again, with a value the server refused
// on a stored row still on screen: asked first, No keeps the value and
// skips the action, Yes drops the value and the action takes place.
constexpr auto *kDomandaRicarica = "Ci sono modifiche non salvate che andranno perse. Continuare?";

struct AzioneRicarica
{
    const char *nome;
    int colonna;                                                  // the grid column chosen before the action
    std::function<QTimer *(platform::ScriptedMessages &)> avanti; // what it asks when it goes ahead
    std::function<void(TFormEdTab &)> esegui;
    const char *controllo;          // what the action changes in the table
    std::vector<const char *> dopo; // ... once it took place
    bool ricarica = true;           // false: its window is closed before anything is read again
};

enum class Situazione { RifiutoTenuto, RifiutoScartato, NienteRifiutato };

void PrintTo(const AzioneRicarica &a, std::ostream *os)
{
    *os << a.nome;
}

QTimer *nulla(platform::ScriptedMessages &)
{
    return nullptr;
}

template <typename T>
QTimer *chiudi(platform::ScriptedMessages &)
{
    return test::whenShown<T>([](T *d) { d->close(); });
}

const AzioneRicarica kAzioniRicarica[] = {
    {"AnnullaFiltro", 1, nulla, [](TFormEdTab &w) { w.AnnullaFiltro(); }, "SELECT COUNT(*) FROM CLIENTI", {"3"}},
    {"SelezioneTabella",
     1,
     nulla,
     [](TFormEdTab &w) { w.ButtonSelezioneClick(); },
     "SELECT COUNT(*) FROM CLIENTI",
     {"3"}},
    {"F3Ripeti",
     1,
     [](platform::ScriptedMessages &m) {
         m.queueInput(QStringLiteral("TUTTI"));
         return nullptr;
     },
     [](TFormEdTab &w) { w.ButtonF3RipetiClick(); },
     "SELECT NOME FROM CLIENTI ORDER BY CODICE",
     {"TUTTI", "TUTTI", "TUTTI"}},
    {"F5Zeri",
     1,
     [](platform::ScriptedMessages &m) {
         m.queueInput(QStringLiteral("8"));
         return nullptr;
     },
     [](TFormEdTab &w) { w.BottonF5ZeriClick(); },
     "SELECT NOME FROM CLIENTI ORDER BY CODICE",
     {"000ROSSI", "0BIANCHI", "00O'NEIL"}},
    {"AzzeraTabella",
     1,
     [](platform::ScriptedMessages &m) {
         m.queueAnswer(platform::Answer::Ok);
         return nullptr;
     },
     [](TFormEdTab &w) { w.AzzeraTabella1Click(); },
     "SELECT COUNT(*) FROM CLIENTI",
     {"0"}},
    {"GeneraProgressivo",
     2,
     [](platform::ScriptedMessages &) {
         return test::whenShown<TGenProForm>([](TGenProForm *d) {
             d->EditProgressivo->setText(QStringLiteral("100"));
             d->ButtonOkClick();
         });
     },
     [](TFormEdTab &w) { w.Generaprogressivo1Click(); },
     "SELECT PUNTI FROM CLIENTI ORDER BY CODICE",
     {"100", "101", "102"}},
    {"Import",
     1,
     chiudi<TEdTabIBImportForm>,
     [](TFormEdTab &w) { w.ButtonImportClick(); },
     "SELECT COUNT(*) FROM CLIENTI",
     {"3"},
     false},
    {"Azioni", 1, chiudi<TAzioniForm>, [](TFormEdTab &w) { w.Azioni1Click(); }, "SELECT COUNT(*) FROM CLIENTI", {"3"}},
    {"SostituzioneAccenti",
     1,
     chiudi<TSostApForm>,
     [](TFormEdTab &w) { w.SostituzioneAccenti1Click(); },
     "SELECT COUNT(*) FROM CLIENTI",
     {"3"}},
    {"Filtro",
     1,
     chiudi<qbe::TIBLQueryForm>,
     [](TFormEdTab &w) { w.ButtonFiltroClick(); },
     "SELECT COUNT(*) FROM CLIENTI",
     {"3"},
     false},
};

class RicaricaConRifiuti : public RigheEditor,
                           public ::testing::WithParamInterface<std::tuple<AzioneRicarica, Situazione>>
{ };

TEST_P(RicaricaConRifiuti, askBeforeDroppingWhatTheServerRefused)
{
    const auto &[azione, situazione] = GetParam();
    exec(QStringLiteral("ALTER TABLE CLIENTI ADD CONSTRAINT PUNTI_POSITIVI CHECK (PUNTI IS NULL OR PUNTI >= 0)"));
    TFormEdTab w(m_context.get(), 1);
    apri(w);
    const QStringList prima = valori(QString::fromUtf8(azione.controllo));
    if (situazione != Situazione::NienteRifiutato) {
        scrivi(w, 1, 2, QStringLiteral("-5"));
        ASSERT_EQ(msg().texts().size(), 1) << "the server's refusal is shown";
        EXPECT_TRUE(msg().texts()[0].contains(QStringLiteral("PUNTI_POSITIVI"))) << msg().texts()[0].toStdString();
        ASSERT_EQ(w.modello()->data(w.modello()->index(1, 2)).toString(), QStringLiteral("-5"));
        msg().clear();
    }
    const bool avanti = situazione != Situazione::RifiutoTenuto;
    if (situazione != Situazione::NienteRifiutato)
        msg().queueAnswer(avanti ? platform::Answer::Yes : platform::Answer::No);
    // Kept: no dialog of the action may open (one that did is closed, so
    // that the test fails instead of waiting for it).
    bool apertoDialogo = false;
    const QPointer<QTimer> dialogo =
        avanti ? azione.avanti(msg()) : test::whenShown<QDialog>([&apertoDialogo](QDialog *d) {
            apertoDialogo = true;
            d->close();
        });
    w.DBGrid1->setCurrentIndex(w.modello()->index(0, azione.colonna));
    azione.esegui(w);
    delete dialogo.data(); // a dialog not shown leaves its timer behind
    EXPECT_FALSE(apertoDialogo) << "the action went ahead";

    const QStringList domande = msg().texts().filter(QString::fromUtf8(kDomandaRicarica));
    EXPECT_EQ(domande.size(), situazione == Situazione::NienteRifiutato ? 0 : 1)
        << msg().texts().join('|').toStdString();
    if (!msg().texts().isEmpty() && situazione != Situazione::NienteRifiutato) {
        EXPECT_EQ(msg().texts()[0], QString::fromUtf8(kDomandaRicarica)) << "asked before anything else";
    }
    QStringList dopo;
    for (const char *v : azione.dopo)
        dopo << QString::fromUtf8(v);
    if (avanti) {
        EXPECT_EQ(valori(QString::fromUtf8(azione.controllo)), dopo);
        if (azione.ricarica && w.modello()->rowCount() > 1) {
            EXPECT_NE(w.modello()->data(w.modello()->index(1, 2)).toString(), QStringLiteral("-5"));
        }
    } else {
        EXPECT_EQ(valori(QString::fromUtf8(azione.controllo)), prima);
        EXPECT_EQ(w.modello()->data(w.modello()->index(1, 2)).toString(), QStringLiteral("-5"))
            << "what was typed stays";
        EXPECT_TRUE(w.modello()->haModificheNonSalvate());
    }
    EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE PUNTI < 0")), QStringList{QStringLiteral("0")});
}

std::string nomeRicarica(const ::testing::TestParamInfo<std::tuple<AzioneRicarica, Situazione>> &info)
{
    static const char *const situazioni[] = {"tenuto", "scartato", "nienteRifiutato"};
    return std::string(std::get<0>(info.param).nome) + "_" + situazioni[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Azioni, RicaricaConRifiuti,
                         ::testing::Combine(::testing::ValuesIn(kAzioniRicarica),
                                            ::testing::Values(Situazione::RifiutoTenuto, Situazione::RifiutoScartato,
                                                              Situazione::NienteRifiutato)),
                         nomeRicarica);

// The widths the user gave the columns survive every action that reads the
// grid again.
class RicaricaLarghezze : public RigheEditor, public ::testing::WithParamInterface<AzioneRicarica>
{ };

TEST_P(RicaricaLarghezze, keepTheColumnWidths)
{
    const AzioneRicarica &azione = GetParam();
    TFormEdTab w(m_context.get(), 1);
    apri(w);
    w.DBGrid1->setColumnWidth(1, 237);
    w.DBGrid1->setColumnWidth(2, 61);
    const QPointer<QTimer> dialogo = azione.avanti(msg());
    w.DBGrid1->setCurrentIndex(w.modello()->index(0, azione.colonna));
    azione.esegui(w);
    delete dialogo.data();
    QCoreApplication::processEvents();
    ASSERT_GE(w.modello()->columnCount(), 3);
    EXPECT_EQ(w.DBGrid1->columnWidth(1), 237);
    EXPECT_EQ(w.DBGrid1->columnWidth(2), 61);
}

// Choosing a table measures its columns anew.
std::vector<AzioneRicarica> azioniSullaStessaTabella()
{
    std::vector<AzioneRicarica> v;
    for (const AzioneRicarica &a : kAzioniRicarica)
        if (std::string_view(a.nome) != "SelezioneTabella")
            v.push_back(a);
    return v;
}

INSTANTIATE_TEST_SUITE_P(Azioni, RicaricaLarghezze, ::testing::ValuesIn(azioniSullaStessaTabella()),
                         [](const ::testing::TestParamInfo<AzioneRicarica> &info) {
                             return std::string(info.param.nome);
                         });

} // namespace
