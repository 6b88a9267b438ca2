// The three maintenance windows, offscreen, with scripted answers.

#include "WindowFixture.h"
#include "maintenance/ArchivioLavori.h"
#include "maintenance/TSincroDB.h"
#include "maintenance/ui/TAggFDBFDBForm.h"
#include "maintenance/ui/TAggSincroDBFastForm.h"
#include "maintenance/ui/TCancellaTabelleTmpForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using namespace vardof;
using namespace vardof::maintenance;
using namespace vardof::test;
using platform::Answer;

namespace {

TEST_F(WindowTest, updateScriptIsWrittenSavedCheckedAndRun)
{
    // The source gets two clients and the destination already holds client 2 under another name,
    // so one run has to update one row and add the other.
    exec("CREATE TABLE CLIENTI (CODICE INTEGER NOT NULL PRIMARY KEY, RAGIONESOCIALE VARCHAR(60))");
    exec("INSERT INTO CLIENTI VALUES (1, 'L''Orefice')");
    exec("INSERT INTO CLIENTI VALUES (2, 'Rossi')");
    execOn(m_dest, "CREATE TABLE CLIENTI (CODICE INTEGER NOT NULL PRIMARY KEY, RAGIONESOCIALE VARCHAR(60))");
    execOn(m_dest, "INSERT INTO CLIENTI VALUES (2, 'vecchia')");

    {
        // Constructing the window is enough to create the STOAGGFDBFDB table in the attachment
        // database, as the count on the next lines checks.
        TAggFDBFDBForm form(m_context.get(), 1);
        EXPECT_EQ(form.windowTitle(), "Aggiornamenti da FDB a FDB - Ditta: DEMO");
        EXPECT_EQ(count(att(), "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='STOAGGFDBFDB'"), 1);

        // With no row in edit, saving only reports that there is nothing to save.
        form.ButtonMemorizza->click();
        EXPECT_EQ(texts().last(), "Non ci sono modifiche da salvare");

        // On an empty list the new row is proposed with code 1, and the grid and close button stay
        // disabled for as long as the row is in edit.
        form.ButtonNuovo->click();
        EXPECT_EQ(form.EditCodice->text(), "1");
        EXPECT_FALSE(form.GridAgg->isEnabled());
        EXPECT_FALSE(form.ButtonChiudi->isEnabled());
        EXPECT_TRUE(form.MemoScript->isEnabled());

        // A blocking problem: the user keeps editing.
        m_services.messages().queueAnswer(Answer::No);
        form.EditArchivioTabellaFDB2->setText(m_destPath);
        form.ButtonMemorizza->click();
        EXPECT_EQ(texts().last(),
                  "Segnalazioni bloccanti:\n\nNon è stato scritto uno script\n\nSalvare comunque le modifiche?");
        EXPECT_TRUE(form.editing());

        // Closing while a row is in edit is refused with a message instead of closing.
        form.close();
        EXPECT_EQ(texts().last(), "Si prega di salvare o annullare le modifiche prima di chiudere la finestra");

        form.EditTitolo->setText("Clienti");
        form.EditTabellaFDB1->setText("CLIENTI");
        form.EditTabellaFDB2->setText("CLIENTI");
        // Each script line maps a destination column to a source column, and the bracketed lines
        // switch on adding missing rows and updating existing ones.
        form.MemoScript->setPlainText("CODICE=CODICE\nRAGIONESOCIALE=RAGIONESOCIALE\n(AGGIUNGI=SI)\n(AGGIORNA=SI)");
        // The message count is taken before saving so the check below proves that a correct script
        // raises no question at all.
        const int before = int(texts().size());
        form.ButtonMemorizza->click();
        EXPECT_EQ(texts().size(), before); // nothing to ask for a correct script
        EXPECT_FALSE(form.editing());
        EXPECT_EQ(form.GridAgg->rowCount(), 1);
        // Saving stores only the script, so the destination still holds its single old row.
        EXPECT_EQ(count(m_dest, "SELECT COUNT(*) FROM CLIENTI"), 1); // saving wrote nothing there
        {
            // Every column title is whole (NOMETABELLAFDB1 was cut).
            const QFontMetrics titles(form.GridAgg->horizontalHeader()->font());
            for (int c = 0; c < form.GridAgg->columnCount(); ++c) {
                const QString title = form.GridAgg->horizontalHeaderItem(c)->text();
                EXPECT_GE(form.GridAgg->columnWidth(c), titles.horizontalAdvance(title)) << title.toStdString();
            }
        }

        form.ButtonControllo->click();
        EXPECT_EQ(texts().last(), "Lo script è formalmente corretto");

        // With logModale cleared, the test reads the run's log from memo() once the click returns.
        form.logModale = false;
        form.ButtonElabora->click();
        // contains rather than last, because the run's confirmation question is followed by other
        // messages.
        EXPECT_TRUE(texts().contains("Eseguire l'elaborazione?"));
        const QString log = form.memo()->Memo->toPlainText();
        // Worked numbers: client 2 exists in both databases and is updated, client 1 exists only
        // in the source and is added, so 1 + 1 = 2 records with none failed.
        EXPECT_TRUE(
            log.contains("Record aggiornati: 1\nRecord aggiunti: 1\nRecord falliti: 0\nTotale record elaborati: 2"))
            << log.toStdString();
        EXPECT_EQ(form.memo()->windowTitle(), "Note - Ditta: DEMO");
        // Once the run has ended, the log window's cancel button is disabled.
        EXPECT_FALSE(form.memo()->ButtonAnnulla->isEnabled());
    }
    // Closing the window committed what the run wrote.
    EXPECT_EQ(column(m_dest, "SELECT RAGIONESOCIALE FROM CLIENTI ORDER BY CODICE"),
              (QStringList{"L'Orefice", "Rossi"}));
}

TEST_F(WindowTest, updateScriptListDeleteAndCancel)
{
    TAggFDBFDBForm form(m_context.get(), 1);
    // Deleting and running on an empty list each answer with a message and do nothing.
    form.ButtonElimina->click();
    EXPECT_EQ(texts().last(), "Non ci sono record da cancellare!");
    form.logModale = false;
    form.ButtonElabora->click();
    EXPECT_EQ(texts().last(), "La tabella è vuota: si prega di inserire almeno un record");

    form.ButtonNuovo->click();
    form.EditTitolo->setText("da annullare");
    // The unqueued confirmation is accepted, so the new row is dropped and the grid stays empty.
    form.ButtonAnnulla->click();
    EXPECT_EQ(texts().last(), "Sicuro di voler annullare le modifiche?");
    EXPECT_FALSE(form.editing());
    EXPECT_EQ(form.GridAgg->rowCount(), 0);

    form.ButtonNuovo->click();
    form.EditTitolo->setText("da tenere");
    form.ButtonMemorizza->click(); // blocking problems, saved anyway (Yes)
    EXPECT_EQ(form.GridAgg->rowCount(), 1);
    form.ButtonNuovo->click();
    // With one stored row of code 1, the next new row proposes code 2.
    EXPECT_EQ(form.EditCodice->text(), "2");
    form.ButtonAnnulla->click();

    // Once confirmed, the delete empties both the grid and the stored table.
    form.ButtonElimina->click();
    EXPECT_EQ(texts().last(), "Sicuro di voler cancellare il record selezionato?");
    EXPECT_EQ(form.GridAgg->rowCount(), 0);
    EXPECT_EQ(count(att(), "SELECT COUNT(*) FROM STOAGGFDBFDB"), 0);
}

TEST_F(WindowTest, synchronisationIsStoredAndRunLikeTheCommandLine)
{
    const char *ordini = "CREATE TABLE ORDINI (NUMERO INTEGER NOT NULL PRIMARY KEY, DATAORDINE DATE, CLIENTE INTEGER, "
                         "TOTALE NUMERIC(15,2), STATO CHAR(1), NOTE BLOB SUB_TYPE 1)";
    exec(ordini);
    execOn(m_dest, ordini);
    // Three hundred source orders numbered 1 to 300, while the destination already has order 5
    // with a different STATO.
    exec("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 300) DO BEGIN INSERT INTO ORDINI VALUES "
         "(:I, DATE '2024-01-01' + :I, MOD(:I, 40), :I * 1.5, 'A', 'ordine ' || :I); I = I + 1; END END");
    execOn(m_dest, "INSERT INTO ORDINI (NUMERO, STATO) VALUES (5, 'X')");

    TAggSincroDBFastForm form(m_context.get(), 1);
    // The same opener is given to the command-line run below, so both runs reach the same database
    // files.
    form.setOpener(testOpener());
    EXPECT_EQ(form.windowTitle(), "Sincro database - Ditta: DEMO");
    form.ButtonElabora->click();
    EXPECT_EQ(texts().last(), "Nessuna elaborazione da eseguire");

    form.ButtonNuovo->click();
    EXPECT_EQ(form.EditCodice->text(), "1");
    // A new synchronisation starts enabled and copies missing records by default.
    EXPECT_EQ(form.ComboTipoElab->currentText(), kTipoRecordMancanti);
    EXPECT_TRUE(form.CheckAbilitata->isChecked());
    // The destination table cannot be picked before a destination database is set.
    form.ButtonTabDestinazione->click();
    EXPECT_EQ(texts().last(), "Database destinazione non impostato");
    form.EditTitolo->setText("Ordini");
    form.EditDBOrigine->setText(dbPath());
    form.EditTabOrigine->setText("ORDINI");
    form.EditDBDestinazione->setText(m_destPath);
    form.EditTabDestinazione->setText("ORDINI");
    form.ButtonMemorizza->click();
    EXPECT_FALSE(form.editing());
    EXPECT_EQ(form.GridSto->rowCount(), 1);

    form.ButtonElabora->click();
    EXPECT_EQ(form.ultimoEsito(), EsitoSincro::Completata);
    EXPECT_TRUE(texts().contains("Trovate 1 elaborazioni da eseguire: avviare l'esecuzione?"));
    // Worked numbers: 300 source orders minus order 5, which the destination already has, gives
    // 299 copied rows.
    EXPECT_EQ(texts().last(), "Elaborazione completata\nRighe copiate: 299");
    EXPECT_TRUE(form.ButtonElabora->isEnabled());
    EXPECT_EQ(count(m_dest, "SELECT COUNT(*) FROM ORDINI"), 300);
    // Order 5 is counted as present and is left as it was, not overwritten.
    EXPECT_EQ(column(m_dest, "SELECT STATO FROM ORDINI WHERE NUMERO = 5"), QStringList{"X"});

    // The same stored synchronisation, run as `vardof sync` runs it, copies
    // the same rows into a fresh destination.
    const QString dump = "SELECT NUMERO || '|' || COALESCE(DATAORDINE,'') || '|' || COALESCE(TOTALE,'') || '|' || "
                         "COALESCE(NOTE,'') FROM ORDINI ORDER BY NUMERO";
    // NULLs are mapped to empty strings in the dump because a NULL would otherwise turn the whole
    // concatenated row into NULL; order 5 has such NULLs.
    const QStringList byWindow = column(m_dest, dump);
    // Order 5 is kept so the second run must again skip it and copy the other 299.
    execOn(m_dest, "DELETE FROM ORDINI WHERE NUMERO <> 5");
    RecordingReporter r;
    EXPECT_EQ(eseguiSincronizzazioni(tra(), testOpener(), r, &r), EsitoSincro::Completata);
    EXPECT_EQ(column(m_dest, dump), byWindow);
}

// Types as the keyboard does, so the field's own limits apply.
void digita(QLineEdit *edit, const QString &testo)
{
    for (const QChar c : testo) {
        // A key press with key code 0 carries the character only as event text, and no release
        // event is sent.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &press);
    }
}

// A value the server refuses at the save (a path longer than its column):
// the message says what failed before the server's reason, and the row
// stays in edit for the user to correct. A title cannot be typed longer
// than its column in the first place.
TEST_F(WindowTest, aRefusedSaveIsNamedAndTheRowStaysInEdit)
{
    // The path is made longer than its column can hold by two hundred repeated characters, so the
    // server refuses it when the row is saved.
    const QString lungo = m_dir.path() + '/' + QString(200, QLatin1Char('x')) + ".fdb";
    const QString titolo(60, QLatin1Char('t'));
    const QString lead = "Errore interno durante il salvataggio delle modifiche:\n";
    {
        TAggFDBFDBForm form(m_context.get(), 1);
        form.ButtonNuovo->click();
        digita(form.EditTitolo, titolo);
        // Typing 60 characters leaves 40 in the title field, so the stored title can never exceed
        // its column.
        EXPECT_EQ(form.EditTitolo->text(), titolo.left(40));
        form.EditArchivioTabellaFDB2->setText(lungo);
        form.ButtonMemorizza->click(); // blocking problems, saved anyway (Yes)
        EXPECT_TRUE(texts().last().startsWith(lead)) << texts().last().toStdString();
        // The message carries more than the lead line, namely the server's own reason.
        EXPECT_GT(texts().last().size(), lead.size());
        EXPECT_TRUE(form.editing());
        // Once the path is corrected, the same row saves and only the 40-character title is
        // stored.
        form.EditArchivioTabellaFDB2->setText(m_destPath);
        form.ButtonMemorizza->click();
        EXPECT_FALSE(form.editing());
        EXPECT_EQ(column(att(), "SELECT TITOLO FROM STOAGGFDBFDB"), QStringList{titolo.left(40)});
    }
    {
        TAggSincroDBFastForm form(m_context.get(), 1);
        form.ButtonNuovo->click();
        digita(form.EditTitolo, titolo);
        EXPECT_EQ(form.EditTitolo->text(), titolo.left(40));
        form.EditDBOrigine->setText(lungo);
        // The synchronisation window needs no save-anyway answer here, and its refused save is
        // reported the same way.
        form.ButtonMemorizza->click();
        EXPECT_TRUE(texts().last().startsWith(lead)) << texts().last().toStdString();
        EXPECT_TRUE(form.editing());
    }
}

TEST_F(WindowTest, cleanupCountsDropsAndAnswersWhenIdle)
{
    // Through the window's own connection: a table another attachment has
    // touched is in use there and cannot be dropped.
    for (const char *t : {"TMP_A", "TMP_B", "TMP222"})
        execOn(m_context->database(), QStringLiteral("CREATE TABLE %1 (X INTEGER)").arg(QString::fromLatin1(t)));
    TCancellaTabelleTmpForm form(m_context.get());
    EXPECT_EQ(form.windowTitle(), "Cancellazione tabelle TMP - Ditta: DEMO");
    // TMP222 is not counted, so the underscore in TMP_ is matched as itself and not as a wildcard.
    EXPECT_EQ(form.LabelNumeroTotale->text(), "2");
    // Stopping while idle only reports that nothing is running.
    form.ButtonFerma->click();
    EXPECT_EQ(texts().last(), "Nessuna elaborazione in corso");

    form.ButtonProcedi->click();
    // The whole message list: the idle stop, the start confirmation, then the completion notice.
    EXPECT_EQ(texts(),
              (QStringList{"Nessuna elaborazione in corso", "Avviare l'elaborazione?", "Elaborazione completata"}));
    EXPECT_EQ(form.LabelNumeroTotale->text(), "0");
    // After the run the count drops to zero and the progress group is hidden again.
    EXPECT_TRUE(form.GroupProgresso->isHidden());
    form.ButtonProcedi->click();
    EXPECT_EQ(texts().last(), "Nessuna tabella TMP_ da eliminare");
}

TEST_F(WindowTest, cleanupGoesPastWhatCannotBeDroppedAndNamesItAtTheEnd)
{
    for (const char *sql : {"CREATE TABLE BASE (X INTEGER)", "CREATE TABLE TMP_A (X INTEGER)",
                            "CREATE VIEW TMP_V AS SELECT X FROM BASE", "CREATE TABLE TMP_Z (X INTEGER)"})
        execOn(m_context->database(), QString::fromLatin1(sql));
    TCancellaTabelleTmpForm form(m_context.get());
    // The view TMP_V is counted along with the two TMP_ tables, while BASE is not.
    EXPECT_EQ(form.LabelNumeroTotale->text(), "3");
    form.ButtonProcedi->click();
    const QList<platform::RecordedMessage> m = m_services.messages().messages();
    // Exactly two messages, the start confirmation and the final report, so the failed drop
    // interrupted nothing along the way.
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m[1].kind, platform::Warning);
    // The report gives the drop counts and then names the object that was not dropped, its
    // position in the run and the run's size, followed by the server's reason.
    EXPECT_TRUE(m[1].text.startsWith("Elaborazione completata\nTabelle eliminate: 2\nTabelle non eliminate: 1\n"
                                     "TMP_V (n° 2 di 3): "))
        << m[1].text.toStdString();
    // The one object left is the view.
    EXPECT_EQ(form.LabelNumeroTotale->text(), "1");
    // The next run meets only the view, and says so again.
    form.ButtonProcedi->click();
    EXPECT_TRUE(texts().last().startsWith("Elaborazione completata\nTabelle eliminate: 0\nTabelle non eliminate: 1\n"
                                          "TMP_V (n° 1 di 1): "))
        << texts().last().toStdString();
}

TEST_F(WindowTest, cleanupStopsBetweenTwoTablesAndRefusesToCloseMeanwhile)
{
    for (const char *t : {"TMP_1", "TMP_2", "TMP_3", "TMP_4"})
        execOn(m_context->database(), QStringLiteral("CREATE TABLE %1 (X INTEGER)").arg(QString::fromLatin1(t)));
    TCancellaTabelleTmpForm form(m_context.get());
    // The window is shown so the clicks queued below run while the processing lets events through.
    form.show();
    // Pressed while the run lets input through before its first table: only
    // the stop button is there to press.
    QTimer::singleShot(0, &form, [&form] {
        form.ButtonChiudi->click();
        form.ButtonProcedi->click();
        form.ButtonFerma->click();
    });
    form.ButtonProcedi->click();
    // The close and second start clicks add no message, so only the start question, the stop
    // question and the stop notice appear.
    EXPECT_EQ(texts(),
              (QStringList{"Avviare l'elaborazione?", "Fermare l'elaborazione in corso?", "Elaborazione fermata"}));
    // The stop took effect before the first table, so all four are still counted.
    EXPECT_EQ(form.LabelNumeroTotale->text(), "4");
    EXPECT_FALSE(form.inElaborazione());
}

} // namespace

namespace {

TEST(TMemoFormTest, interruptAsksAndIsSetOnlyOnYes)
{
    platform::ScopedServices services;
    TMemoForm memo(QStringLiteral("DEMO"));
    // Preparing for a run turns the cancel button into an interrupt button and clears any earlier
    // interrupt request.
    memo.preparaElaborazione();
    EXPECT_EQ(memo.ButtonAnnulla->text(), "Interrompi");
    services.messages().queueAnswer(Answer::No);
    // The queued No leaves the request unset, while the second click takes the unqueued answer and
    // sets it.
    memo.ButtonAnnulla->click();
    EXPECT_FALSE(memo.interruzioneRichiesta());
    memo.ButtonAnnulla->click();
    EXPECT_TRUE(memo.interruzioneRichiesta());
    EXPECT_EQ(services.messages().texts(),
              (QStringList{"Interrompere l'elaborazione?", "Interrompere l'elaborazione?"}));
    // A new preparation clears the request set by the previous run.
    memo.preparaElaborazione();
    EXPECT_FALSE(memo.interruzioneRichiesta());
}

} // namespace
