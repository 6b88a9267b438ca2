// The registry's history layout and the classifications window, driven
// offscreen with scripted messages, file dialogs and clipboard: the record
// operations with their questions and refusals, the filters, closing while
// editing, and a stored query saved to a file (and the clipboard) and
// loaded back as a new one.

#include "ArchivioQuery.h"

#include "context/TTabForm.h"
#include "grid/ModelloGriglia.h"
#include "grid/ui/TQmtGrid.h"
#include "platform/Clipboard.h"
#include "platform/ScriptedFileDialogs.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"
#include "storedqueries/ui/TIBQGenForm.h"
#include "storedqueries/ui/TQueryClassForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

using namespace vardof;
using namespace vardof::storedqueries;
using namespace vardof::test;

namespace {

// Builds on FbFixture's database: it adds a context connected to that database, with its working,
// bin and temp paths under the fixture directory. m_services provides the scripted messages, file
// dialogs and clipboard for the whole test.
class Finestra : public FbFixture
{
protected:
    void SetUp() override
    {
        FbFixture::SetUp();
        m_context = std::make_unique<context::TTabForm>(m_dir.path() + QLatin1Char('/'));
        m_context->database().connect(dbPath(), adminParams());
        m_context->NomeProgetto = QStringLiteral("DEMO");
        m_context->Archivio = dbPath();
        m_context->DirectoryLavoro = m_dir.path() + QStringLiteral("/lavoro/");
        // Only the working directory is created, because saved definitions and qrydef.txt are
        // written there.
        QDir().mkpath(m_context->DirectoryLavoro);
        m_context->DirectoryBin = m_dir.path() + QStringLiteral("/bin/");
        m_context->DirectoryTemp = m_dir.path() + QStringLiteral("/temp/");
    }
    void TearDown() override
    {
        // The context goes first, so its connection is closed before the base fixture's teardown.
        m_context.reset();
        FbFixture::TearDown();
    }

    // Opens the history view on code 1. It pumps events at most five times until the history
    // layout is up; tests that depend on the layout assert it themselves.
    std::unique_ptr<TIBQGenForm> storico()
    {
        auto form = std::make_unique<TIBQGenForm>(m_context.get(), 1, TIBQGenForm::Mode::Storico);
        form->show();
        for (int i = 0; i < 5 && !form->layoutStorico(); ++i)
            QCoreApplication::processEvents();
        return form;
    }
    void riga(const QString &sql) { exec(sql); }
    // Builds the archive tables and fills them. Query 1 has Vendite and Mensili, query 2 has
    // Anagrafiche and query 3 has Vendite with no second classification. The two STOINT rows and
    // the STOASP row belong to query 1 (second column 1).
    void queryDemo()
    {
        preparaArchivio(att());
        for (const char *sql :
             {"INSERT INTO QUERYCLASS1 VALUES (1, 'Vendite')", "INSERT INTO QUERYCLASS1 VALUES (2, 'Anagrafiche')",
              "INSERT INTO QUERYCLASS2 VALUES (1, 'Mensili')",
              "INSERT INTO STOQUER (CODICE, TITOLO, TABELLA, CLASSIFICAZIONE1, CLASSIFICAZIONE2) VALUES (1, 'Uno', "
              "'CLIENTI', 'Vendite', 'Mensili')",
              "INSERT INTO STOQUER (CODICE, TITOLO, TABELLA, CLASSIFICAZIONE1) VALUES (2, 'Due', 'CLIENTI', "
              "'Anagrafiche')",
              "INSERT INTO STOQUER (CODICE, TITOLO, TABELLA, CLASSIFICAZIONE1) VALUES (3, 'Tre', 'CLIENTI', 'Vendite')",
              "INSERT INTO STOINT VALUES (0, 1, 1, 'CODICE', 1, '')",
              "INSERT INTO STOINT VALUES (0, 1, 2, 'CITTA', 1, 'ROMA')",
              "INSERT INTO STOASP VALUES (0, 1, 0, 'CODICE', 8, 1, 0, 0)"})
            exec(QString::fromUtf8(sql));
    }
    // Each count runs in a transaction of its own. A missing or non-integer result gives -1, which
    // never matches an expected count.
    qint64 conta(const QString &sql)
    {
        db::Transaction t(att());
        const db::FieldValue v = db::queryValue(t, sql);
        return v ? db::toInt64(*v).value_or(-1) : -1;
    }
    // These are the texts the scripted messages have shown so far, oldest first.
    QStringList testi() { return m_services.messages().texts(); }

    platform::ScopedServices m_services;
    std::unique_ptr<context::TTabForm> m_context;
};

TEST_F(Finestra, historyOnADatabaseWithoutTablesCreatesThemAndNewGivesOne)
{
    auto form = storico();
    ASSERT_TRUE(form->layoutStorico());
    EXPECT_EQ(form->PanelAlto->height(), 228);
    EXPECT_TRUE(form->EditTabella->isHidden());
    EXPECT_FALSE(form->GridStorico->isHidden());
    // The history creates each of the five tables; each one is looked up by name in the Firebird
    // system table RDB$RELATIONS.
    for (const char *t : {"STOQUER", "STOINT", "STOASP", "QUERYCLASS1", "QUERYCLASS2"})
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='%1'").arg(t)), 1)
            << t;
    EXPECT_TRUE(form->codiciMostrati().isEmpty());
    form->ButtonNuovo->click();
    // State 2 is a new record. Its code is 1 because the table was empty.
    EXPECT_EQ(form->stato(), 2);
    EXPECT_EQ(form->Codice->text(), QStringLiteral("1"));
    EXPECT_FALSE(form->Tabella->isReadOnly());
    EXPECT_FALSE(form->ButtonNuovo->isEnabled());
    EXPECT_TRUE(form->ButtonMemorizza->isEnabled());
    form->Tabella->setText(QStringLiteral("CLIENTI"));
    form->Titolo->setText(QStringLiteral("Clienti dell'Aquila"));
    // The save question has no answer queued, and the row is stored anyway, as the count below
    // shows.
    form->ButtonMemorizza->click();
    EXPECT_EQ(form->stato(), 1);
    EXPECT_EQ(form->codiciMostrati(), QList<int>{1});
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER WHERE TITOLO='Clienti dell''Aquila'")), 1);
    EXPECT_EQ(testi(), QStringList{"Memorizzo le ultime modifiche?"});
}

TEST_F(Finestra, newThenCancelRemovesTheRowAgain)
{
    auto form = storico();
    form->ButtonNuovo->click();
    ASSERT_EQ(form->stato(), 2);
    // Nuovo already writes the row to STOQUER, which is why Annulla must delete it again (count 1,
    // then 0).
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER")), 1);
    form->ButtonAnnulla->click();
    EXPECT_EQ(form->stato(), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER")), 0);
    EXPECT_TRUE(form->codiciMostrati().isEmpty());
}

TEST_F(Finestra, saveAnsweredNoKeepsTheRowInEditAndClosingIsRefused)
{
    auto form = storico();
    form->ButtonNuovo->click();
    // Answering No to the save question keeps state 2 and adds the second message, asking the user
    // to press Annulla.
    m_services.messages().queueAnswer(platform::Answer::No);
    form->ButtonMemorizza->click();
    EXPECT_EQ(form->stato(), 2);
    EXPECT_EQ(testi(), (QStringList{"Memorizzo le ultime modifiche?",
                                    "Si prega di premere Annulla prima di abbandonare il record"}));
    m_services.messages().clear();
    // With a record in edit, both close() and reject() are refused, and each shows the same
    // message; that is why two identical texts are expected.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    // Esc is refused the same way.
    form->reject();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(testi(),
              QStringList(2, QStringLiteral("E' necessario memorizzare o annullare le modifiche in corso prima "
                                            "di chiudere la finestra")));
    // Once the edit is cancelled, the window can close.
    form->ButtonAnnulla->click();
    EXPECT_TRUE(form->close());
}

// A test case pairs the texts for the two filters with the codes the list should show.
struct CasoFiltroFinestra
{
    const char *filtro1;
    const char *filtro2;
    QList<int> codici;
};

class FiltriFinestra : public Finestra, public ::testing::WithParamInterface<CasoFiltroFinestra>
{ };

TEST_P(FiltriFinestra, theListShowsTheRowsOfTheChosenEntries)
{
    queryDemo();
    auto form = storico();
    // The first classification filter has three entries: the empty one and the two QUERYCLASS1
    // rows from queryDemo.
    EXPECT_EQ(form->FiltroClassificazione1->count(), 3); // the empty entry first
    EXPECT_EQ(form->FiltroClassificazione1->itemText(0), QString());
    form->FiltroClassificazione1->setCurrentText(QString::fromUtf8(GetParam().filtro1));
    form->FiltroClassificazione2->setCurrentText(QString::fromUtf8(GetParam().filtro2));
    EXPECT_EQ(form->codiciMostrati(), GetParam().codici);
}

// With the queryDemo data, no filter shows all three queries, Vendite shows 1 and 3, Anagrafiche
// shows 2, and Vendite with Mensili leaves only query 1.
INSTANTIATE_TEST_SUITE_P(Casi, FiltriFinestra,
                         ::testing::Values(CasoFiltroFinestra{"", "", {1, 2, 3}},
                                           CasoFiltroFinestra{"Vendite", "", {1, 3}},
                                           CasoFiltroFinestra{"Anagrafiche", "", {2}},
                                           CasoFiltroFinestra{"Vendite", "Mensili", {1}}));

TEST_F(Finestra, editChangesTheRowAndMemorizeGoesBackToTheFullList)
{
    queryDemo();
    auto form = storico();
    // The filter narrows the list to 1 and 3. After saving, the filter goes back to the empty
    // entry, so query 3 is still current even though its classification no longer matches Vendite.
    form->FiltroClassificazione1->setCurrentText(QStringLiteral("Vendite"));
    ASSERT_TRUE(form->posiziona(3));
    form->ButtonEdit->click();
    ASSERT_EQ(form->stato(), 0);
    EXPECT_EQ(form->PaginaClassificazione1->currentIndex(), 1);
    form->Titolo->setText(QStringLiteral("Tre bis"));
    form->ComboClassificazione1->setCurrentText(QStringLiteral("Anagrafiche"));
    form->ButtonMemorizza->click();
    EXPECT_EQ(form->stato(), 1);
    EXPECT_EQ(form->FiltroClassificazione1->currentIndex(), 0);
    EXPECT_EQ(form->codiciMostrati(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(form->codiceCorrente(), 3);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER WHERE CODICE=3 AND TITOLO='Tre bis' AND "
                                   "CLASSIFICAZIONE1='Anagrafiche'")),
              1);
}

// Renaming class 1 to Acquisti leaves query 3's stored 'Vendite' outside the combo's list; editing
// only the title must still write that value back unchanged.
TEST_F(Finestra, aClassificationNoLongerInItsListSurvivesAnEdit)
{
    queryDemo();
    exec(QStringLiteral("UPDATE QUERYCLASS1 SET DESCRIZIONE='Acquisti' WHERE CODICE=1"));
    auto form = storico();
    ASSERT_TRUE(form->posiziona(3));
    form->ButtonEdit->click();
    form->Titolo->setText(QStringLiteral("Tre bis"));
    form->ButtonMemorizza->click();
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER WHERE CODICE=3 AND CLASSIFICAZIONE1='Vendite'")), 1);
}

// The new row takes its classifications from the filters: Anagrafiche for the first and an empty
// second filter, stored as NULL. Its code is 4, the one after the highest existing code, 3.
TEST_F(Finestra, aNewRowTakesTheClassificationsOfTheFilters)
{
    queryDemo();
    auto form = storico();
    form->FiltroClassificazione1->setCurrentText(QStringLiteral("Anagrafiche"));
    form->ButtonNuovo->click();
    ASSERT_EQ(form->stato(), 2);
    EXPECT_EQ(form->ComboClassificazione1->currentText(), QStringLiteral("Anagrafiche"));
    EXPECT_EQ(form->ComboClassificazione2->currentText(), QString());
    form->Tabella->setText(QStringLiteral("CLIENTI"));
    form->ButtonMemorizza->click();
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER WHERE CODICE=4 AND CLASSIFICAZIONE1='Anagrafiche' "
                                   "AND CLASSIFICAZIONE2 IS NULL")),
              1);
}

// No row is positioned, so each of the four operations shows the same single message.
TEST_F(Finestra, recordOperationsWithoutARowAskForOne)
{
    auto form = storico();
    form->ButtonEdit->click();
    form->ButtonElimina->click();
    form->ButtonDuplica->click();
    form->ButtonGeneraQuery->click();
    EXPECT_EQ(testi(), QStringList(4, QStringLiteral("Selezionare un record")));
}

// The row disappears after it was positioned, so the edit is reported and the form stays at state
// 1.
TEST_F(Finestra, aRowDeletedElsewhereIsReportedOnEdit)
{
    queryDemo();
    auto form = storico();
    ASSERT_TRUE(form->posiziona(2));
    exec(QStringLiteral("DELETE FROM STOQUER WHERE CODICE=2"));
    form->ButtonEdit->click();
    EXPECT_EQ(form->stato(), 1);
    EXPECT_EQ(testi(), QStringList{"Record eliminato in un'altra sessione"});
}

// The queued Cancel stops the first delete. The second delete goes ahead, removing query 1
// together with its STOINT rows; all STOINT rows in queryDemo belong to query 1, so none remain.
TEST_F(Finestra, deleteAsksAndTakesTheQueryWithItsRows)
{
    queryDemo();
    auto form = storico();
    ASSERT_TRUE(form->posiziona(1));
    m_services.messages().queueAnswer(platform::Answer::Cancel);
    form->ButtonElimina->click();
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER WHERE CODICE=1")), 1);
    form->ButtonElimina->click();
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER WHERE CODICE=1")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOINT")), 0);
    EXPECT_EQ(testi(), QStringList(2, QStringLiteral("Confermare eliminazione record e relativa query collegata?")));
    EXPECT_EQ(form->codiciMostrati(), (QList<int>{2, 3}));
}

// PERCORSO names a file that does not exist. After confirmation the delete stops with a message
// and the row stays.
TEST_F(Finestra, deleteOfAQueryOfAMissingArchiveDeletesNothing)
{
    queryDemo();
    exec(QStringLiteral("UPDATE STOQUER SET PERCORSO='/non/esiste.fdb' WHERE CODICE=2"));
    auto form = storico();
    ASSERT_TRUE(form->posiziona(2));
    form->ButtonElimina->click();
    EXPECT_EQ(testi(), (QStringList{"Confermare eliminazione record e relativa query collegata?",
                                    QString::fromUtf8("L'archivio \"/non/esiste.fdb\" non è stato trovato")}));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER WHERE CODICE=2")), 1);
}

// No to the first question leaves three rows. The second duplicates query 1 as code 4 together
// with its two STOINT rows, and the save question becomes the third message.
TEST_F(Finestra, duplicateAsksThenShowsTheCopy)
{
    queryDemo();
    auto form = storico();
    ASSERT_TRUE(form->posiziona(1));
    m_services.messages().queueAnswer(platform::Answer::No);
    form->ButtonDuplica->click();
    EXPECT_EQ(form->codiciMostrati().size(), 3);
    form->ButtonDuplica->click();
    EXPECT_EQ(form->codiciMostrati(), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(form->codiceCorrente(), 4);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOINT WHERE CODICE2=4")), 2);
    EXPECT_EQ(testi(), (QStringList{"Duplico la query selezionata?", "Duplico la query selezionata?",
                                    "Memorizzo le ultime modifiche?"}));
}

// Code 2 is refused because it is taken and code 7 is accepted, with the STOINT rows following it.
// A cancelled input (nullopt) leaves 7 in place.
TEST_F(Finestra, renumberAsksForTheNewCodeAndRefusesATakenOne)
{
    queryDemo();
    auto form = storico();
    ASSERT_TRUE(form->posiziona(1));
    m_services.messages().queueInput(QStringLiteral("2"));
    form->Riassegnanumeroquery1->trigger();
    EXPECT_EQ(testi(), QStringList{QString::fromUtf8("Il numero 2 è già di un'altra query: indicarne un altro")});
    EXPECT_EQ(form->codiceCorrente(), 1);
    m_services.messages().queueInput(QStringLiteral("7"));
    form->Riassegnanumeroquery1->trigger();
    EXPECT_EQ(form->codiceCorrente(), 7);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOINT WHERE CODICE2=7")), 2);
    m_services.messages().queueInput(std::nullopt);
    form->Riassegnanumeroquery1->trigger();
    EXPECT_EQ(form->codiceCorrente(), 7);
    const auto inputs = m_services.messages().inputs();
    ASSERT_FALSE(inputs.isEmpty());
    EXPECT_EQ(inputs[0].caption, QStringLiteral("Query"));
    EXPECT_EQ(inputs[0].prompt, QStringLiteral("Inserire il nuovo codice"));
}

// Code 3 now also has STOASP and STOINT rows. The refusal shows one message only and leaves the
// grid, the current code and query 1's rows (CODICE1 0, CODICE2 1) as they were.
TEST_F(Finestra, aCodeTakenEverywhereIsOneMessageAndTheGridStaysAsItWas)
{
    queryDemo();
    exec(QStringLiteral("INSERT INTO STOASP VALUES (0, 3, 0, 'CODICE', 8, 1, 0, 0)"));
    exec(QStringLiteral("INSERT INTO STOINT VALUES (0, 3, 1, 'CODICE', 1, '')"));
    auto form = storico();
    ASSERT_TRUE(form->posiziona(1));
    const QList<int> prima = form->codiciMostrati();
    m_services.messages().queueInput(QStringLiteral("3"));
    form->Riassegnanumeroquery1->trigger();
    EXPECT_EQ(testi(), QStringList{QString::fromUtf8("Il numero 3 è già di un'altra query: indicarne un altro")});
    EXPECT_EQ(form->codiciMostrati(), prima);
    EXPECT_EQ(form->codiceCorrente(), 1);
    EXPECT_EQ(form->GridStorico->model()->rowCount(), 3);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOINT WHERE CODICE1=0 AND CODICE2=1")), 2);
}

// The file dialog returns a name without an extension, and the file is written with .txt. Loading
// it back creates code 4 with query 1's title and its two STOINT rows.
TEST_F(Finestra, aQuerySavedToAFileComesBackAsANewQuery)
{
    queryDemo();
    auto form = storico();
    ASSERT_TRUE(form->posiziona(1));
    const QString file = m_context->DirectoryLavoro + QStringLiteral("clienti");
    m_services.fileDialogs().queueFile(file);
    form->SalvaQuerySuFile->trigger();
    EXPECT_EQ(testi(), QStringList{"Creato file per esportazione."});
    ASSERT_TRUE(QFile::exists(file + QStringLiteral(".txt")));

    m_services.messages().clear();
    m_services.fileDialogs().queueFile(file + QStringLiteral(".txt"));
    form->CaricaQueryDaFile->trigger();
    EXPECT_EQ(testi(), (QStringList{"Memorizzo le ultime modifiche?", "Importazione completa."}));
    EXPECT_EQ(form->codiceCorrente(), 4);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOINT WHERE CODICE2=4")), 2);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER WHERE CODICE=4 AND TITOLO='Uno'")), 1);
}

// The list is closed while a loaded definition is written and its question
// is asked: the grid keeps showing what it showed behind the box, and
// shows the list again once it is read anew.
class MessaggiGuardati : public platform::IMessages
{
public:
    // Each text shown passes to m_guarda and then goes to the wrapped service, which still
    // supplies the answer. Input calls are forwarded unchanged.
    MessaggiGuardati(std::shared_ptr<platform::IMessages> dietro, std::function<void(const QString &)> guarda)
        : m_dietro(std::move(dietro))
        , m_guarda(std::move(guarda))
    {
    }
    platform::Answer show(platform::MessageKind kind, const QString &caption, const QString &text,
                          platform::Buttons buttons) override
    {
        m_guarda(text);
        return m_dietro->show(kind, caption, text, buttons);
    }
    std::optional<QString> input(const QString &caption, const QString &prompt, const QString &valore) override
    {
        return m_dietro->input(caption, prompt, valore);
    }

private:
    std::shared_ptr<platform::IMessages> m_dietro;
    std::function<void(const QString &)> m_guarda;
};

TEST_F(Finestra, theGridStaysInViewBehindTheQuestionOfALoad)
{
    queryDemo();
    auto form = storico();
    ASSERT_TRUE(form->posiziona(1));
    auto *griglia = form->findChild<grid::TQmtGrid *>(QStringLiteral("GridStorico"));
    ASSERT_NE(griglia, nullptr);
    const QString file = m_context->DirectoryLavoro + QStringLiteral("clienti");
    m_services.fileDialogs().queueFile(file);
    form->SalvaQuerySuFile->trigger();

    bool chiesto = false;
    // The scripted service is taken out here (the call returns it), then wrapped, and put back on
    // the line after the load.
    auto scripted = platform::setMessages(nullptr);
    // The checks run only while the save question of the load is on screen; every other message
    // passes straight through.
    platform::setMessages(std::make_shared<MessaggiGuardati>(scripted, [&](const QString &testo) {
        if (testo != QLatin1String("Memorizzo le ultime modifiche?"))
            return;
        chiesto = true;
        // The list is closed for the write...
        EXPECT_EQ(griglia->modello()->rowCount(), 0);
        // ...and its picture stands in its place, headers included.
        auto *foto = griglia->findChild<QLabel *>(QStringLiteral("FotoGriglia"));
        // Inside the lambda, a failed ASSERT returns only from the lambda, not from the test.
        ASSERT_NE(foto, nullptr);
        EXPECT_TRUE(foto->isVisible());
        EXPECT_EQ(foto->geometry(), griglia->rect());
        EXPECT_FALSE(foto->pixmap().isNull());
        EXPECT_TRUE(griglia->isVisible());
        EXPECT_TRUE(griglia->updatesEnabled());
    }));
    m_services.fileDialogs().queueFile(file + QStringLiteral(".txt"));
    form->CaricaQueryDaFile->trigger();
    // The fixture's scripted service is restored before the final checks, so nothing after the
    // load goes through the wrapper.
    platform::setMessages(scripted);
    EXPECT_TRUE(chiesto);
    // After the load, the picture of the grid is gone and the list shows all four queries.
    EXPECT_EQ(griglia->findChild<QLabel *>(QStringLiteral("FotoGriglia")), nullptr);
    EXPECT_EQ(griglia->modello()->rowCount(), 4);
    EXPECT_EQ(form->codiceCorrente(), 4);
}

// The clipboard text starts with the definition header. Loading from the clipboard passes through
// qrydef.txt in the working directory and adds code 4.
TEST_F(Finestra, theClipboardCarriesAQueryToo)
{
    queryDemo();
    auto form = storico();
    ASSERT_TRUE(form->posiziona(1));
    form->CopiaQueryInRitaglio->trigger();
    EXPECT_EQ(testi(), QStringList{"Copia in ritaglio effettuata!"});
    EXPECT_TRUE(m_services.clipboard().text().startsWith(QStringLiteral("Definizione query.\r\n")));
    m_services.messages().clear();
    form->CaricaQueryDaRitaglio->trigger();
    EXPECT_EQ(testi(), (QStringList{"Memorizzo le ultime modifiche?", "Importazione completa."}));
    EXPECT_TRUE(QFile::exists(m_context->DirectoryLavoro + QStringLiteral("qrydef.txt")));
    EXPECT_EQ(form->codiciMostrati(), (QList<int>{1, 2, 3, 4}));
}

// The file has headers but no end, so the second message reports it as incomplete and no query is
// added.
TEST_F(Finestra, aBrokenFileIsReportedAndAddsNothing)
{
    queryDemo();
    auto form = storico();
    const QString file = m_context->DirectoryLavoro + QStringLiteral("rotto.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<TESTAFILE>\r\n<TESTAQUERY>\r\n<query=1;X;CLIENTI;;;;;>\r\n<TESTAPASSO>\r\n");
    }
    m_services.fileDialogs().queueFile(file);
    form->CaricaQueryDaFile->trigger();
    ASSERT_EQ(testi().size(), 2);
    EXPECT_TRUE(testi()[1].startsWith(QStringLiteral("File di importazione query non completo.")));
    EXPECT_EQ(form->codiciMostrati(), (QList<int>{1, 2, 3}));
    m_services.messages().clear();
    m_services.fileDialogs().queueFile(m_context->DirectoryLavoro + QStringLiteral("manca.txt"));
    form->CaricaQueryDaFile->trigger();
    EXPECT_EQ(testi(), QStringList{"Impossibile aprire file \"" + m_context->DirectoryLavoro + "manca.txt\"!"});
    // A file that opens but is no text is told as such, not as unopenable.
    const QString binario = m_context->DirectoryLavoro + QStringLiteral("binario.txt");
    {
        QFile f(binario);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The length 28 is given explicitly because the literal contains NUL bytes: 13 for the
        // first line, 3 NULs and 12 for the end line.
        f.write(QByteArray("<TESTAFILE>\r\n\0\0\0<FINEFILE>\r\n", 28));
    }
    m_services.messages().clear();
    m_services.fileDialogs().queueFile(binario);
    form->CaricaQueryDaFile->trigger();
    EXPECT_EQ(testi(), QStringList{QString::fromUtf8(
                           "Il file non è un file di testo (contiene byte nulli): nessuna query importata.")});
    EXPECT_EQ(form->codiciMostrati(), (QList<int>{1, 2, 3}));
}

// In QueryGenerica mode the form opens on the table selection. ButtonStorico switches to the
// history and ButtonChiudiStorico switches back, showing EditTabella again and hiding the grid.
TEST_F(Finestra, closingTheHistoryGoesBackToTheTableSelection)
{
    queryDemo();
    auto form = std::make_unique<TIBQGenForm>(m_context.get(), 1, TIBQGenForm::Mode::QueryGenerica);
    form->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->layoutStorico());
    form->ButtonStorico->click();
    ASSERT_TRUE(form->layoutStorico());
    EXPECT_EQ(form->codiciMostrati().size(), 3);
    form->ButtonChiudiStorico->click();
    EXPECT_FALSE(form->layoutStorico());
    EXPECT_FALSE(form->EditTabella->isHidden());
    EXPECT_TRUE(form->GridStorico->isVisibleTo(form.get()) == false);
}

// ---- classifications window ---------------------------------------------------------

class FinestraClassi : public Finestra
{
protected:
    // Opens the classifications window for table n (1 or 2), with 1 as its first argument, and
    // pumps events once.
    std::unique_ptr<TQueryClassForm> apri(int n)
    {
        auto form = std::make_unique<TQueryClassForm>(1, n, m_context.get());
        form->show();
        QCoreApplication::processEvents();
        return form;
    }
    using Righe = QList<QPair<int, QString>>;
};

// On first opening the window creates the table. Nuovo then asks for a description, and "Vendite"
// becomes code 1.
TEST_F(FinestraClassi, theFirstOpeningCreatesTheTableAndNewGivesCodeOne)
{
    auto form = apri(1);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Classificazioni 1 - Ditta: DEMO"));
    EXPECT_TRUE(form->tabellaPronta());
    EXPECT_TRUE(form->righe().isEmpty());
    m_services.messages().queueInput(QStringLiteral("Vendite"));
    form->ButtonNuovo->click();
    EXPECT_EQ(form->righe(), (Righe{{1, "Vendite"}}));
    EXPECT_EQ(form->CODICE->text(), QStringLiteral("1"));
    EXPECT_EQ(form->DESCRIZIONE->text(), QStringLiteral("Vendite"));
    const auto inputs = m_services.messages().inputs();
    ASSERT_EQ(inputs.size(), 1);
    EXPECT_EQ(inputs[0].caption, QStringLiteral("Nuovo"));
    EXPECT_EQ(inputs[0].prompt, QStringLiteral("Descrizione (max 20 car.)"));
}

// Table 2 is created beforehand through CheckTabQueryClass with a recording feedback. Codes 1, 2
// and 5 exist, so the new one is 6, not the gap 3. The input is asked again after each refusal:
// empty, 21 characters, "O'Neil" (refused against the stored O´Neil) and "Vendite". Only "VENDITE"
// is accepted, which is five inputs and four messages.
TEST_F(FinestraClassi, newTakesTheNextCodeAndAsksAgainUntilAccepted)
{
    platform::RecordingFeedback muto;
    CheckTabQueryClass(tra(), 2, muto);
    tra().commit();
    exec(QString::fromUtf8("INSERT INTO QUERYCLASS2 VALUES (1, 'Vendite')"));
    exec(QString::fromUtf8("INSERT INTO QUERYCLASS2 VALUES (2, 'O´Neil')"));
    exec(QString::fromUtf8("INSERT INTO QUERYCLASS2 VALUES (5, 'Acquisti')"));
    auto form = apri(2);
    for (const char *t : {"", "123456789012345678901", "O'Neil", "Vendite"})
        m_services.messages().queueInput(QString::fromUtf8(t));
    m_services.messages().queueInput(QStringLiteral("VENDITE"));
    form->ButtonNuovo->click();
    EXPECT_EQ(testi(), (QStringList{"Inserire una descrizione",
                                    QString::fromUtf8("La descrizione non può superare i 20 caratteri"),
                                    QString::fromUtf8("Descrizione già utilizzata"),
                                    QString::fromUtf8("Descrizione già utilizzata")}));
    const auto inputs = m_services.messages().inputs();
    ASSERT_EQ(inputs.size(), 5);
    // The dialog comes back with what was typed.
    EXPECT_EQ(inputs[2].defaultValue, QStringLiteral("123456789012345678901"));
    EXPECT_EQ(form->CODICE->text(), QStringLiteral("6"));
    EXPECT_EQ(form->DESCRIZIONE->text(), QStringLiteral("VENDITE"));
}

// A cancelled input (nullopt) adds no row and shows no message.
TEST_F(FinestraClassi, cancelAddsNothing)
{
    auto form = apri(1);
    m_services.messages().queueInput(std::nullopt);
    form->ButtonNuovo->click();
    EXPECT_TRUE(form->righe().isEmpty());
    EXPECT_TRUE(testi().isEmpty());
}

// Keeping its own description is accepted silently. Renaming to Acquisti updates queries 1 and 3,
// which had Vendite, and the value in use then blocks the delete.
TEST_F(FinestraClassi, editRenamesAndCarriesTheNewTextToTheStoredQueries)
{
    queryDemo();
    auto form = apri(1);
    ASSERT_TRUE(form->posiziona(1));
    m_services.messages().queueInput(QStringLiteral("Vendite"));
    form->ButtonEdit->click();
    EXPECT_TRUE(testi().isEmpty()); // its own description is accepted
    m_services.messages().queueInput(QStringLiteral("Acquisti"));
    form->ButtonEdit->click();
    EXPECT_EQ(form->righe(), (Righe{{1, "Acquisti"}, {2, "Anagrafiche"}}));
    EXPECT_EQ(form->CODICE->text(), QStringLiteral("1"));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER WHERE CLASSIFICAZIONE1='Vendite'")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER WHERE CLASSIFICAZIONE1='Acquisti'")), 2);
    EXPECT_EQ(m_services.messages().inputs()[1].caption, QStringLiteral("Modifica"));
    EXPECT_EQ(m_services.messages().inputs()[1].defaultValue, QStringLiteral("Vendite"));
    // Renamed, the value is still in use: deleting it is refused.
    form->ButtonElimina->click();
    EXPECT_EQ(testi(), QStringList{"Descrizione utilizzata nello storico"});
    EXPECT_EQ(form->righe(), (Righe{{1, "Acquisti"}, {2, "Anagrafiche"}}));
}

// Code 1 is used by stored queries, so its delete is refused. Code 3 is free: No keeps it, and the
// next delete, with no answer queued, removes it.
TEST_F(FinestraClassi, deleteRefusesAValueInUseAndAsksForTheOthers)
{
    queryDemo();
    exec(QStringLiteral("INSERT INTO QUERYCLASS1 VALUES (3, 'Libera')"));
    auto form = apri(1);
    ASSERT_TRUE(form->posiziona(1));
    form->ButtonElimina->click();
    EXPECT_EQ(testi(), QStringList{"Descrizione utilizzata nello storico"});
    m_services.messages().clear();
    ASSERT_TRUE(form->posiziona(3));
    m_services.messages().queueAnswer(platform::Answer::No);
    form->ButtonElimina->click();
    EXPECT_EQ(form->righe().size(), 3);
    form->ButtonElimina->click();
    EXPECT_EQ(form->righe(), (Righe{{1, "Vendite"}, {2, "Anagrafiche"}}));
    EXPECT_EQ(testi(), QStringList(2, QStringLiteral("Eliminare la classificazione selezionata?")));
}

// With no row positioned, edit and delete each show one message.
TEST_F(FinestraClassi, withoutARowEditAndDeleteAskForOne)
{
    auto form = apri(2);
    form->ButtonEdit->click();
    form->ButtonElimina->click();
    EXPECT_EQ(testi(), QStringList(2, QStringLiteral("Selezionare una classificazione")));
}

// Without a connection the table is not ready, and Nuovo adds nothing.
TEST_F(FinestraClassi, aContextWithoutConnectionShowsAnEmptyWindow)
{
    m_context->database().disconnect();
    auto form = apri(1);
    EXPECT_FALSE(form->tabellaPronta());
    form->ButtonNuovo->click();
    EXPECT_TRUE(form->righe().isEmpty());
}

} // namespace
