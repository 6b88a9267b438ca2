// The windows over a work context on a fresh database, driven through
// their handlers with scripted boxes and file dialogs.
#include "qbe/TIBFQuerForm.h"
#include "qbe/ui/TIBLQueryForm.h"
#include "tabletools/ui/ModelloEditabile.h"
#include "tabletools/ui/StrumentiTabella.h"
#include "tabletools/ui/TEdTabIBImportForm.h"
#include "tabletools/ui/TFormEdTab.h"
#include "tabletools/ui/TParametriSQLForm.h"
#include "tabletools/ui/TStoSQL.h"

#include "context/WorkContext.h"
#include "db/ResultSet.h"
#include "db/Statement.h"
#include "grid/ModelloGriglia.h"
#include "grid/SorgenteDati.h"
#include "grid/ui/TQmtGrid.h"
#include "platform/ScriptedFileDialogs.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"
#include "support/FbFixture.h"
#include "support/ModalDialogs.h"
#include "tabletools/TabellaEditor.h"

#include <QAbstractButton>
#include <QBrush>
#include <QColor>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QPointer>
#include <QTimer>
#include <QHeaderView>
#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace vardof;
using namespace vardof::tabletools;

namespace {

// CLIENTI starts with three rows: 1 ROSSI with note "uno", 2 BIANCHI and 3 O'NEIL, all with NULL
// PUNTI. The work context is named DEMO, which is why window titles end in "Ditta: DEMO".
class Finestre : public test::FbFixture
{
protected:
    void SetUp() override
    {
        FbFixture::SetUp();
        exec(QStringLiteral("CREATE TABLE CLIENTI (CODICE INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20), "
                            "PUNTI INTEGER, NOTE BLOB SUB_TYPE 1)"));
        exec(QStringLiteral("INSERT INTO CLIENTI VALUES (1, 'ROSSI', NULL, 'uno')"));
        exec(QStringLiteral("INSERT INTO CLIENTI VALUES (2, 'BIANCHI', NULL, NULL)"));
        exec(QStringLiteral("INSERT INTO CLIENTI VALUES (3, 'O''NEIL', NULL, NULL)"));
        m_context = std::make_unique<context::TTabForm>(m_dir.path() + QLatin1Char('/'));
        m_context->NomeProgetto = QStringLiteral("DEMO");
        m_context->database().connect(dbPath(), test::adminParams());
        // Each set… call returns the hook it replaced. TearDown sets those back.
        m_vecchiaScelta = TStoSQL::setSceltaTabella(
            [](db::Attachment &, db::Transaction &, QWidget *) { return std::optional<QString>(QStringLiteral("CLIENTI")); });
        m_vecchioRisultato = TStoSQL::setMostraRisultato([this](TStoSQL &, const QString &sql, const ValoriParametri &p) {
            m_mostrate << sql;
            m_parametriMostrati = p;
        });
        // m_tabellaScelta and m_fileScelto are read when the editor asks, so a test sets them
        // before ButtonSelezioneClick.
        m_vecchiaTabella = TFormEdTab::setSceltaTabella([this](TFormEdTab &) -> std::optional<TFormEdTab::Scelta> {
            return TFormEdTab::Scelta{m_tabellaScelta, m_fileScelto};
        });
    }
    void TearDown() override
    {
        TStoSQL::setSceltaTabella(m_vecchiaScelta);
        TStoSQL::setMostraRisultato(m_vecchioRisultato);
        TFormEdTab::setSceltaTabella(m_vecchiaTabella);
        m_context.reset();
        FbFixture::TearDown();
    }
    // First column of every row, read through a fresh attachment, so it shows only committed data.
    // NULL becomes "<null>".
    QStringList valori(const QString &sql)
    {
        db::Attachment a = db::Attachment::attach(dbPath(), test::adminParams());
        db::Transaction t(a);
        db::Statement st(t, sql, db::ParamStyle::AsWritten);
        db::ResultSet rs = st.open();
        QStringList v;
        while (rs.next())
            v << (rs.isNull(0) ? QStringLiteral("<null>") : rs.text(0));
        return v;
    }
    // The scripted message service: it records every box and gives queued answers and inputs.
    platform::ScriptedMessages &msg() { return m_services.messages(); }

    platform::ScopedServices m_services;
    std::unique_ptr<context::TTabForm> m_context;
    // The hooks in place before SetUp, kept to set back in TearDown.
    TStoSQL::SceltaTabella m_vecchiaScelta;
    TStoSQL::MostraRisultato m_vecchioRisultato;
    TFormEdTab::SceltaTabella m_vecchiaTabella;
    // SQL of every stored query whose result was to be shown.
    QStringList m_mostrate;
    // The parameters bound to the last of them.
    ValoriParametri m_parametriMostrati;
    QString m_tabellaScelta = QStringLiteral("CLIENTI");
    QString m_fileScelto;
};

TEST_F(Finestre, StoredSqlNewSaveRunQueryAndUpdate)
{
    TStoSQL w(m_context.get());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Esecuzioni SQL - Ditta: DEMO"));
    ASSERT_TRUE(w.funzionante());
    EXPECT_EQ(w.righe(), 0);
    // On an empty STOSQL the new row gets code 1. The second new row below gets 2, so codes follow
    // the stored rows.
    w.ButtonNuovoClick();
    w.EditTitolo->setText(QStringLiteral("Prova")); // a row without a title is not stored
    EXPECT_EQ(w.EditCodice->text(), QStringLiteral("1"));
    EXPECT_TRUE(w.inModifica());
    // While the row is being edited, Esegui is disabled.
    EXPECT_FALSE(w.ButtonEsegui->isEnabled());
    w.EditTitolo->setText(QStringLiteral("Clienti"));
    w.MemoSQL->setPlainText(QStringLiteral("select * from CLIENTI"));
    // The handler is still called. It refuses with "Si prega di memorizzare le modifiche prima",
    // the first of the two boxes checked at the end.
    w.ButtonEseguiClick(); // while editing: refused
    w.ButtonMemorizzaClick();
    EXPECT_FALSE(w.inModifica());
    EXPECT_EQ(valori(QStringLiteral("SELECT TITOLO FROM STOSQL")), QStringList{QStringLiteral("Clienti")});
    // A SELECT is not executed here: it goes to the MostraRisultato hook, which records its text.
    // No box is shown.
    w.ButtonEseguiClick();
    EXPECT_EQ(m_mostrate, QStringList{QStringLiteral("select * from CLIENTI")});

    w.ButtonNuovoClick();
    w.EditTitolo->setText(QStringLiteral("Prova")); // a row without a title is not stored
    EXPECT_EQ(w.EditCodice->text(), QStringLiteral("2"));
    w.MemoSQL->setPlainText(QStringLiteral("UPDATE CLIENTI SET PUNTI = 5 WHERE CODICE = 2"));
    w.ButtonMemorizzaClick();
    EXPECT_EQ(w.codiceCorrente(), 2);
    // An UPDATE runs and reports the rows changed. The change is committed, since valori reads it
    // from another attachment.
    w.ButtonEseguiClick();
    EXPECT_EQ(valori(QStringLiteral("SELECT PUNTI FROM CLIENTI WHERE CODICE = 2")), QStringList{QStringLiteral("5")});
    EXPECT_EQ(msg().texts(), (QStringList{QStringLiteral("Si prega di memorizzare le modifiche prima"),
                                          QStringLiteral("Script SQL eseguito correttamente\rRighe interessate: 1")}));
}

TEST_F(Finestre, StoredSqlBadStatementShowsTheServerMessageAndCommitsNothing)
{
    TStoSQL w(m_context.get());
    w.ButtonNuovoClick();
    w.EditTitolo->setText(QStringLiteral("Prova")); // a row without a title is not stored
    w.MemoSQL->setPlainText(QStringLiteral("UPDATE CLIENTI SET NESSUNO = 1"));
    w.ButtonMemorizzaClick();
    w.ButtonEseguiClick();
    // Exactly one box: the fixed prefix, a CR LF and " (", then the server's text, which names the
    // unknown column.
    ASSERT_EQ(msg().texts().size(), 1);
    EXPECT_TRUE(msg().texts()[0].startsWith(QStringLiteral("Esecuzione fallita. Controllare lo script SQL\r\n (")));
    EXPECT_TRUE(msg().texts()[0].contains(QStringLiteral("NESSUNO")));
}

TEST_F(Finestre, StoredSqlWizardWhileBrowsingPutsTheRowInEditing)
{
    TStoSQL w(m_context.get());
    w.ButtonNuovoClick();
    w.EditTitolo->setText(QStringLiteral("Prova")); // a row without a title is not stored
    w.MemoSQL->setPlainText(QStringLiteral("SELECT * FROM CLIENTI")); // nor one without a text
    w.ButtonMemorizzaClick();
    // The wizard panel for a delete offers three choices. The second, once Avanti is pressed,
    // writes a DELETE template into the memo.
    w.ApriWizard(GruppoWizard::Delete);
    EXPECT_TRUE(w.PanelWizard->isEnabled());
    const auto scelte = w.GroupWizard->findChildren<QAbstractButton *>();
    ASSERT_EQ(scelte.size(), 3);
    scelte[1]->setChecked(true);
    w.ButtonAvantiClick();
    EXPECT_FALSE(w.PanelWizard->isEnabled());
    // A row that was only being browsed goes into editing when the wizard writes into it.
    EXPECT_TRUE(w.inModifica());
    EXPECT_EQ(w.MemoSQL->toPlainText(), QStringLiteral("DELETE FROM CLIENTI\nWHERE <Condizione>"));
    w.ButtonMemorizzaClick();
    // Typed with \n in the memo, the text is stored with \r between its lines.
    EXPECT_EQ(valori(QStringLiteral("SELECT CAST(SQL AS VARCHAR(100)) FROM STOSQL")),
              QStringList{QStringLiteral("DELETE FROM CLIENTI\rWHERE <Condizione>")});
}

TEST_F(Finestre, StoredSqlClosingWhileEditingIsRefused)
{
    TStoSQL w(m_context.get());
    w.ButtonNuovoClick();
    // Closing while a new row is open is refused with a box.
    w.close();
    EXPECT_EQ(msg().texts(),
              QStringList{QStringLiteral("Si prega di salvare o annullare le modifiche prima di chiudere la finestra")});
    // Annulla asks for confirmation. The Yes queued here drops the new row, leaving no rows at
    // all.
    msg().queueAnswer(platform::Answer::Yes);
    w.ButtonAnnullaClick();
    EXPECT_FALSE(w.inModifica());
    EXPECT_EQ(w.righe(), 0);
    // With no rows, Elimina only says there is nothing to delete.
    w.ButtonEliminaClick();
    EXPECT_EQ(msg().texts().last(), QStringLiteral("Non ci sono record da cancellare!"));
}

TEST_F(Finestre, StoredSqlAsksTheParametersBindsThemAndRemembersThem)
{
    TStoSQL w(m_context.get());
    w.ButtonNuovoClick();
    w.EditTitolo->setText(QStringLiteral("Prova")); // a row without a title is not stored
    w.MemoSQL->setPlainText(QStringLiteral("SELECT * FROM CLIENTI WHERE NOME = :NOME AND CODICE > :DA"));
    w.ButtonMemorizzaClick();
    QString titolo;
    // The handler is armed before the click, because ButtonEseguiClick returns only once the
    // dialog has closed. The dialog has one line per parameter, in the order they appear in the
    // text: NOME, then DA.
    test::whenShown<TParametriSQLForm>([&](TParametriSQLForm *d) {
        titolo = d->windowTitle();
        ASSERT_EQ(d->EditParametri.size(), 2u);
        d->EditParametri[0]->setText(QStringLiteral("O'NEIL"));
        d->EditParametri[1]->setText(QStringLiteral("dieci"));
        // DA is compared with the integer CODICE, so "dieci" is refused with the box checked below
        // and the dialog stays open. The corrected "0" is accepted.
        d->ButtonOkClick(); // refused: stays open
        d->EditParametri[1]->setText(QStringLiteral("0"));
        d->ButtonOkClick();
    });
    w.ButtonEseguiClick();
    EXPECT_EQ(titolo, QStringLiteral("Parametri della query - Ditta: DEMO"));
    EXPECT_EQ(msg().texts(), QStringList{QStringLiteral("Valore non valido per il parametro DA: \"dieci\" non è un numero intero")});
    ASSERT_EQ(m_mostrate.size(), 1);
    // The parameters reach the result hook as name and value pairs. The apostrophe in O'NEIL is
    // part of the bound value.
    ASSERT_EQ(m_parametriMostrati.size(), 2u);
    EXPECT_EQ(m_parametriMostrati[0].first, QStringLiteral("NOME"));
    EXPECT_EQ(db::toText(m_parametriMostrati[0].second), QStringLiteral("O'NEIL"));
    EXPECT_EQ(db::toText(m_parametriMostrati[1].second), QStringLiteral("0"));

    // Given up: nothing runs; the lines come back with the last values.
    QString ricordato;
    // The second run reopens the dialog with the values of the first. Annulla runs nothing, so
    // m_mostrate keeps its one entry.
    test::whenShown<TParametriSQLForm>([&](TParametriSQLForm *d) {
        ricordato = d->EditParametri[0]->text();
        d->ButtonAnnulla->click();
    });
    w.ButtonEseguiClick();
    EXPECT_EQ(ricordato, QStringLiteral("O'NEIL"));
    EXPECT_EQ(m_mostrate.size(), 1);

    // A command takes them too, instead of nulls.
    w.ButtonNuovoClick();
    w.EditTitolo->setText(QStringLiteral("Prova")); // a row without a title is not stored
    w.MemoSQL->setPlainText(QStringLiteral("UPDATE CLIENTI SET PUNTI = :PUNTI WHERE CODICE = :CODICE"));
    w.ButtonMemorizzaClick();
    // An UPDATE gets its parameters the same way. PUNTI 7 for CODICE 2 changes one row.
    test::whenShown<TParametriSQLForm>([](TParametriSQLForm *d) {
        d->EditParametri[0]->setText(QStringLiteral("7"));
        d->EditParametri[1]->setText(QStringLiteral("2"));
        d->ButtonOkClick();
    });
    w.ButtonEseguiClick();
    EXPECT_EQ(msg().texts().last(), QStringLiteral("Script SQL eseguito correttamente\rRighe interessate: 1"));
    EXPECT_EQ(valori(QStringLiteral("SELECT CODICE || ':' || PUNTI FROM CLIENTI WHERE PUNTI IS NOT NULL")),
              QStringList{QStringLiteral("2:7")});
}

TEST_F(Finestre, ResultWindowShowsAndCopiesAQueryWithParameters)
{
    // Two parameters of different kinds: NOME as a FieldValue text and C as an integer Value.
    // CODICE 1 matches ROSSI and the name matches O'NEIL, so the grid holds 2 rows.
    TSelectRisForm ris(m_context.get(), QStringLiteral("SELECT CODICE, NOME FROM CLIENTI WHERE NOME = :NOME OR CODICE = :C"),
                       nullptr, {{QStringLiteral("NOME"), db::FieldValue(QStringLiteral("O'NEIL"))},
                                 {QStringLiteral("C"), db::Value(qint64(1))}});
    ris.apri();
    ris.GridRisultato->modello()->fetchAll();
    EXPECT_EQ(ris.GridRisultato->modello()->rowCount(), 2);
    int aperte = 0;
    // The hook that opens the copied result is replaced by a counter, so nothing opens. The
    // previous hook is set back right after the click.
    const TSelectRisForm::ApriQuery vecchia = TSelectRisForm::setApriQuery([&](TSelectRisForm &) { ++aperte; });
    ris.ButtonElaboraClick();
    TSelectRisForm::setApriQuery(vecchia);
    EXPECT_EQ(aperte, 1);
    EXPECT_TRUE(msg().texts().isEmpty()) << msg().texts().join(QLatin1Char('\n')).toStdString();
    // Elabora copies the result into TMP222. In CODICE order that is ROSSI (1), then O'NEIL (3).
    EXPECT_EQ(valori(QStringLiteral("SELECT NOME FROM TMP222 ORDER BY CODICE")),
              (QStringList{QStringLiteral("ROSSI"), QStringLiteral("O'NEIL")}));
}

TEST_F(Finestre, StoredSqlCopiesAResultOnAnArchiveWhereTheTableAlreadyExisted)
{
    // As at every site: STOSQL is there before the window opens, and the
    // grid's layout tables are not.
    exec(creazioneStoSql().join(QLatin1Char('\n')));
    {
        TStoSQL w(m_context.get());
        ASSERT_TRUE(w.funzionante());
        int aperte = 0;
        const TSelectRisForm::ApriQuery vecchia = TSelectRisForm::setApriQuery([&](TSelectRisForm &) { ++aperte; });
        // Two copies in a row into TMP222, each from a result window whose parent is the stored
        // SQL window.
        for (const char *sql : {"SELECT CODICE, NOME FROM CLIENTI", "SELECT NOME FROM CLIENTI WHERE CODICE > 1"}) {
            TSelectRisForm ris(m_context.get(), QString::fromLatin1(sql), &w);
            ris.apri();
            ris.ButtonElaboraClick();
        }
        TSelectRisForm::setApriQuery(vecchia);
        EXPECT_EQ(aperte, 2);
        EXPECT_TRUE(msg().texts().isEmpty()) << msg().texts().join(QLatin1Char('\n')).toStdString();
    }
    // The entry commits the work transaction when the window has closed.
    EXPECT_NO_THROW(m_context->transaction().commit());
    // Only the second query's rows remain, BIANCHI and O'NEIL with CODICE > 1, so the second copy
    // replaced the first instead of adding to it.
    EXPECT_EQ(valori(QStringLiteral("SELECT NOME FROM TMP222 ORDER BY NOME")),
              (QStringList{QStringLiteral("BIANCHI"), QStringLiteral("O'NEIL")}));
}

TEST_F(Finestre, StoredSqlWithoutTitleOrTextIsNotStored)
{
    TStoSQL w(m_context.get());
    w.ButtonNuovoClick();
    w.MemoSQL->setPlainText(QStringLiteral("SELECT * FROM CLIENTI"));
    // No title: refused with "Specificare un titolo", and the row stays in editing.
    w.ButtonMemorizzaClick();
    EXPECT_TRUE(w.inModifica());
    w.EditTitolo->setText(QStringLiteral("Clienti"));
    // Text of only blanks and newlines counts as no text.
    w.MemoSQL->setPlainText(QStringLiteral("  \n "));
    w.ButtonMemorizzaClick();
    EXPECT_TRUE(w.inModifica());
    // Neither attempt stored anything. Once both are given, the row is stored and editing ends.
    EXPECT_EQ(msg().texts(), (QStringList{QStringLiteral("Specificare un titolo"), QStringLiteral("Specificare il testo SQL")}));
    EXPECT_TRUE(valori(QStringLiteral("SELECT TITOLO FROM STOSQL")).isEmpty());
    w.MemoSQL->setPlainText(QStringLiteral("SELECT * FROM CLIENTI"));
    w.ButtonMemorizzaClick();
    EXPECT_FALSE(w.inModifica());
    EXPECT_EQ(valori(QStringLiteral("SELECT TITOLO FROM STOSQL")), QStringList{QStringLiteral("Clienti")});
}

// "Esegui" of a command: how many rows it changed, and a question before one
// that changes every row of its table.
struct CasoComando
{
    // Test name suffix.
    const char *nome;
    // The SQL stored and executed.
    const char *testo;
    std::optional<platform::Answer> risposta; // to the question, when asked
    const char *messaggio;                    // the last box; nullptr: none after the question
    int clienti;                              // rows of CLIENTI afterwards
    int righeInPiu = 0;                       // rows added to CLIENTI beforehand
};

// The Finestre fixture, one instance per command case.
class ComandoStoSql : public Finestre, public ::testing::WithParamInterface<CasoComando>
{
};

TEST_P(ComandoStoSql, saysTheRowsChangedAndAsksBeforeChangingThemAll)
{
    const CasoComando &c = GetParam();
    // Adds righeInPiu rows with CODICE 10 onward. For 1500 the loop runs I = 10 … 1509, giving
    // 1503 rows in all.
    if (c.righeInPiu)
        exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 10; BEGIN WHILE (I < %1) DO BEGIN "
                            "INSERT INTO CLIENTI (CODICE, NOME) VALUES (:I, 'ALTRO'); I = I + 1; END END")
                 .arg(10 + c.righeInPiu));
    TStoSQL w(m_context.get());
    w.ButtonNuovoClick();
    w.EditTitolo->setText(QStringLiteral("Prova"));
    w.MemoSQL->setPlainText(QString::fromUtf8(c.testo));
    w.ButtonMemorizzaClick();
    // Drops the boxes of storing the row, so only those of Esegui are counted.
    msg().clear();
    if (c.risposta)
        msg().queueAnswer(*c.risposta);
    w.ButtonEseguiClick();
    const QList<platform::RecordedMessage> m = msg().messages();
    int i = 0;
    // When an answer is queued the question must come first: a Confirmation with no title, Yes and
    // No buttons, and No as default.
    if (c.risposta) {
        ASSERT_GE(m.size(), 1);
        EXPECT_EQ(m[0], (platform::RecordedMessage{platform::Confirmation, QString(),
                                                   QStringLiteral("Il comando modifica tutte le righe della tabella "
                                                                  "CLIENTI. Continuare?"),
                                                   platform::Buttons::YesNoDefaultNo}));
        i = 1;
    }
    // After the question, or without one, exactly one more box or none. None follows when the
    // answer was No.
    if (c.messaggio) {
        ASSERT_EQ(m.size(), i + 1);
        EXPECT_EQ(m[i].text, QString::fromUtf8(c.messaggio));
    } else {
        EXPECT_EQ(m.size(), i);
    }
    EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI")), QStringList{QString::number(c.clienti)});
}

// The count uses the thousands point ("1.503"). A WHERE found only inside a subquery still asks.
// DDL reports no row count.
INSTANTIATE_TEST_SUITE_P(
    Casi, ComandoStoSql,
    ::testing::Values(
        CasoComando{"UpdateWithWhere", "UPDATE CLIENTI SET PUNTI = 5 WHERE CODICE > 1", std::nullopt,
                    "Script SQL eseguito correttamente\rRighe interessate: 2", 3},
        CasoComando{"InsertOneRow", "INSERT INTO CLIENTI (CODICE, NOME) VALUES (9, 'NERI')", std::nullopt,
                    "Script SQL eseguito correttamente\rRighe interessate: 1", 4},
        CasoComando{"DeleteAllDeclined", "DELETE FROM CLIENTI", platform::Answer::No, nullptr, 3},
        CasoComando{"DeleteAllConfirmed", "DELETE FROM CLIENTI", platform::Answer::Yes,
                    "Script SQL eseguito correttamente\rRighe interessate: 3", 0},
        CasoComando{"UpdateAllWithThousands", "UPDATE CLIENTI SET PUNTI = 1", platform::Answer::Yes,
                    "Script SQL eseguito correttamente\rRighe interessate: 1.503", 1503, 1500},
        CasoComando{"WhereOnlyInASubquery",
                    "UPDATE CLIENTI SET PUNTI = (SELECT COUNT(*) FROM RDB$DATABASE WHERE 1 = 1)", platform::Answer::No,
                    nullptr, 3},
        CasoComando{"DdlSaysNoCount", "CREATE TABLE NUOVA (A INTEGER)", std::nullopt,
                    "Script SQL eseguito correttamente", 3}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(Finestre, EditorEditsACellByKeyAndNumbersAColumn)
{
    // The second argument is 1 in every editor test here.
    TFormEdTab w(m_context.get(), 1);
    // The table comes from the TFormEdTab choice hook: CLIENTI.
    w.ButtonSelezioneClick();
    QCoreApplication::processEvents(); // the count follows the first screen
    EXPECT_EQ(w.Panel2->text(), QStringLiteral("Record presenti tabella CLIENTI : 3    "));
    ASSERT_EQ(w.modello()->rowCount(), 3);
    // One menu entry per blob column; CLIENTI has only NOTE.
    EXPECT_EQ(w.PopupMenu->actions().size(), 1);
    EXPECT_EQ(w.PopupMenu->actions()[0]->text(), QStringLiteral("Edita campo NOTE"));
    // Row 1 is BIANCHI, code 2. The post is committed at once, as the outside read shows.
    EXPECT_TRUE(w.modello()->setData(w.modello()->index(1, 1), QStringLiteral("VERDI"), Qt::EditRole));
    EXPECT_EQ(valori(QStringLiteral("SELECT NOME FROM CLIENTI ORDER BY CODICE")),
              (QStringList{QStringLiteral("ROSSI"), QStringLiteral("VERDI"), QStringLiteral("O'NEIL")}));
    // A value that does not convert stays on screen with the reason.
    EXPECT_FALSE(w.modello()->setData(w.modello()->index(0, 2), QStringLiteral("dieci"), Qt::EditRole));
    EXPECT_EQ(w.modello()->data(w.modello()->index(0, 2)).toString(), QStringLiteral("dieci"));
    EXPECT_TRUE(msg().texts().last().startsWith(QStringLiteral("Valore non valido per il campo PUNTI")));

    m_services.messages().clear();
    // The current cell picks the column to number: PUNTI.
    w.DBGrid1->setCurrentIndex(w.modello()->index(0, 2));
    test::whenShown<TGenProForm>([](TGenProForm *d) {
        d->EditProgressivo->setText(QStringLiteral("100"));
        d->ButtonOkClick();
    });
    // From 100 upward in CODICE order: 100, 101, 102. Afterwards the status line shows the
    // filtered count form.
    w.Generaprogressivo1Click();
    EXPECT_EQ(valori(QStringLiteral("SELECT PUNTI FROM CLIENTI ORDER BY CODICE")),
              (QStringList{QStringLiteral("100"), QStringLiteral("101"), QStringLiteral("102")}));
    EXPECT_EQ(w.Panel2->text(), QStringLiteral("Record filtrati: 3"));
}

TEST_F(Finestre, EditorF3AndF5OnTheSelectedColumn)
{
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    w.DBGrid1->setCurrentIndex(w.modello()->index(0, 1));
    // F3 asks for a value and writes it into the current column (NOME) on every row.
    msg().queueInput(QStringLiteral("12"));
    w.ButtonF3RipetiClick();
    EXPECT_EQ(valori(QStringLiteral("SELECT DISTINCT NOME FROM CLIENTI")), QStringList{QStringLiteral("12")});
    w.DBGrid1->setCurrentIndex(w.modello()->index(0, 1));
    // The F5 input must be a number of characters. This text is refused with a box and nothing is
    // changed.
    msg().queueInput(QStringLiteral("5; DROP TABLE CLIENTI"));
    w.BottonF5ZeriClick();
    EXPECT_TRUE(msg().texts().last().startsWith(QStringLiteral("Numero di zeri non valido")));
    msg().queueInput(QStringLiteral("5"));
    // 5 pads each NOME on the left with zeros to five characters: "12" becomes "00012". The grid
    // is read again and shows it.
    w.BottonF5ZeriClick();
    EXPECT_EQ(valori(QStringLiteral("SELECT DISTINCT NOME FROM CLIENTI")), QStringList{QStringLiteral("00012")});
    EXPECT_EQ(w.modello()->data(w.modello()->index(0, 1)).toString(), QStringLiteral("00012"));
}

TEST_F(Finestre, EditorFilterFromTheQueryWindowLimitsTheGridAndTheBulkChanges)
{
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    {
        // The query window built directly over CLIENTI, as the editor's filter uses it.
        qbe::TIBLQueryForm finestra(&w, 1, m_context->database(), m_context->transaction(), QStringLiteral("DEMO"),
                                    m_dir.path(), m_dir.path(), QStringLiteral("CLIENTI"));
        const int riga = finestra.tabIntTmp().indexOfNome(QStringLiteral("NOME"));
        ASSERT_GE(riga, 0);
        finestra.tabIntTmp().setCondizione(riga, QStringLiteral("ROSSI"));
        // Returning with a condition on NOME makes the editor's grid statement filtered and leaves
        // one row, ROSSI.
        w.ButtonRitornaClick(finestra);
    }
    ASSERT_EQ(w.righeFiltro().size() > 0, true);
    EXPECT_TRUE(TabellaEditor::filtrato(w.statementGriglia())) << w.statementGriglia().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(w.modello()->rowCount(), 1);
    w.DBGrid1->setCurrentIndex(w.modello()->index(0, 2));
    msg().queueInput(QStringLiteral("9"));
    // F3 writes only the filtered rows: codes 2 and 3 keep NULL PUNTI, read as 0 here.
    w.ButtonF3RipetiClick();
    EXPECT_EQ(valori(QStringLiteral("SELECT COALESCE(PUNTI, 0) FROM CLIENTI ORDER BY CODICE")),
              (QStringList{QStringLiteral("9"), QStringLiteral("0"), QStringLiteral("0")}));
    // Clearing the filter reloads all three rows and brings back the table count on the status
    // line.
    w.AnnullaFiltro();
    EXPECT_TRUE(w.righeFiltro().empty());
    EXPECT_EQ(w.modello()->rowCount(), 3);
    EXPECT_EQ(w.Panel2->text(), QStringLiteral("Record presenti tabella CLIENTI : 3    "));
}

// The status line tells what the grid holds, whatever changed it.
TEST_F(Finestre, EditorStatusLineFollowsTheGridThroughFilterActionsAndEmptying)
{
    // Builds a query window over CLIENTI, puts a NOME condition and returns it to the editor.
    const auto filtra = [&](TFormEdTab &w, const char *nome) {
        qbe::TIBLQueryForm finestra(&w, 1, m_context->database(), m_context->transaction(), QStringLiteral("DEMO"),
                                    m_dir.path(), m_dir.path(), QStringLiteral("CLIENTI"));
        finestra.tabIntTmp().setCondizione(finestra.tabIntTmp().indexOfNome(QStringLiteral("NOME")),
                                           QString::fromUtf8(nome));
        w.ButtonRitornaClick(finestra);
    };
    const auto stato = [](int n) { return QStringLiteral("Record presenti tabella CLIENTI : %1    ").arg(n); };
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Panel2->text(), stato(3));
    // "SS" finds only ROSSI: a plain text is matched as contained in the name.
    filtra(w, "SS");
    ASSERT_EQ(w.modello()->rowCount(), 1);
    EXPECT_EQ(w.Panel2->text(), stato(1));

    // The actions window closed without running: the grid is read again,
    // still filtered.
    QString titolo;
    test::whenShown<TAzioniForm>([&titolo](TAzioniForm *a) {
        titolo = a->windowTitle();
        // Rejecting the actions window runs nothing, but the grid is read again and keeps the
        // filter.
        a->reject();
    });
    w.Azioni1Click();
    EXPECT_EQ(titolo, QStringLiteral("Azioni sulla tabella CLIENTI - Ditta: DEMO"));
    EXPECT_EQ(w.modello()->rowCount(), 1);
    EXPECT_EQ(w.Panel2->text(), stato(1));

    // A filter with no match leaves an empty grid, and the status line says 0.
    filtra(w, "NESSUNO");
    EXPECT_EQ(w.modello()->rowCount(), 0);
    EXPECT_EQ(w.Panel2->text(), stato(0));

    // Emptying names the table, keeps the rows on Enter, and leaves an empty grid.
    w.AnnullaFiltro();
    EXPECT_EQ(w.Panel2->text(), stato(3));
    msg().clear();
    msg().queueAnswer(platform::Answer::No);
    // The question names the table and defaults to No. With No the three rows stay.
    w.AzzeraTabella1Click();
    ASSERT_EQ(msg().messages().size(), 1);
    EXPECT_EQ(msg().messages()[0],
              (platform::RecordedMessage{platform::Confirmation, QString(),
                                         QStringLiteral("Conferma eliminazione di tutti i dati della tabella CLIENTI?"),
                                         platform::Buttons::YesNoDefaultNo}));
    EXPECT_EQ(w.modello()->rowCount(), 3);
    msg().queueAnswer(platform::Answer::Yes);
    // With Yes, CLIENTI is emptied and the grid with it.
    w.AzzeraTabella1Click();
    EXPECT_EQ(w.modello()->rowCount(), 0);
    EXPECT_EQ(w.Panel2->text(), stato(0));
}

TEST_F(Finestre, EditorFilterTypedAsABareComparisonGetsAHintAndStaysOpen)
{
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    qbe::TIBLQueryForm finestra(&w, 1, m_context->database(), m_context->transaction(), QStringLiteral("DEMO"),
                                m_dir.path(), m_dir.path(), QStringLiteral("CLIENTI"));
    const int riga = finestra.tabIntTmp().indexOfNome(QStringLiteral("NOME"));
    finestra.tabIntTmp().setCondizione(riga, QStringLiteral("= 'ROSSI'"));
    // Shown, so that isVisible below tells whether the return closed it.
    finestra.show();
    // The panel shows how a comparison on the current row's column is written.
    auto *griglia = finestra.findChild<QTableView *>(QStringLiteral("DBGrid1"));
    auto *esempio = finestra.findChild<QLabel *>(QStringLiteral("LabelConfronto"));
    ASSERT_TRUE(griglia && esempio);
    // Choosing the NOME row makes the panel show the comparison for that column.
    griglia->setCurrentIndex(griglia->model()->index(riga, 0));
    EXPECT_EQ(esempio->text(), QStringLiteral("(NOME = 'valore')"));
    // The condition starts with an operator, so the return shows the hint, applies no filter and
    // keeps the window visible.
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
    EXPECT_FALSE(finestra.isVisible());
}

// Which plain conditions are comparisons typed without their parentheses.
struct CasoConfronto
{
    // Put as the condition of a single visible column, ZONA.
    const char *condizione;
    // Whether suggerimentoConfronto must return a hint.
    bool suggerito;
};

// Pure function test: no database is needed.
class SuggerimentoConfronto : public ::testing::TestWithParam<CasoConfronto>
{
};

// A non-empty result is a hint. Only a leading operator or operator word counts, leading blanks
// allowed. Words that merely begin with the same letters, "IN CORSO", a parenthesised comparison
// or an empty text give none.
TEST_P(SuggerimentoConfronto, onlyForATextStartingWithAnOperator)
{
    qbe::TabIntTmp tab;
    tab.append(QStringLiteral("ZONA"), qbe::MostraVisibile, QString::fromUtf8(GetParam().condizione));
    EXPECT_EQ(!qbe::suggerimentoConfronto(tab).isEmpty(), GetParam().suggerito) << GetParam().condizione;
}

INSTANTIATE_TEST_SUITE_P(Condizioni, SuggerimentoConfronto,
                         ::testing::Values(CasoConfronto{"= 'SU'", true}, CasoConfronto{" >100", true},
                                           CasoConfronto{"<> 'NO'", true}, CasoConfronto{"like 'A%'", true},
                                           CasoConfronto{"IS NOT NULL", true}, CasoConfronto{"starting 'S'", true},
                                           CasoConfronto{"(ZONA = 'SU')", false}, CasoConfronto{"SU", false},
                                           CasoConfronto{"IN CORSO", false}, CasoConfronto{"NOTE", false},
                                           CasoConfronto{"LIKELY", false}, CasoConfronto{"ISOLA", false},
                                           CasoConfronto{"", false}));

TEST_F(Finestre, EditorWithoutNotNullColumnsWarnsAndStaysReadOnly)
{
    // No primary key and no NOT NULL column.
    exec(QStringLiteral("CREATE TABLE LIBERA (A VARCHAR(5))"));
    exec(QStringLiteral("INSERT INTO LIBERA VALUES ('x')"));
    // Lowercase: the table is still found and its one row is shown.
    m_tabellaScelta = QStringLiteral("libera");
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    // A single warning, and every cell is read-only.
    EXPECT_EQ(msg().texts(), QStringList{QStringLiteral("Attenzione: data l'assenza della chiave primaria, non sarà "
                                                        "possibile modificare i dati sulla griglia")});
    EXPECT_EQ(w.modello()->rowCount(), 1);
    EXPECT_FALSE(w.modello()->flags(w.modello()->index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(Finestre, EditorOnATableWithoutPrimaryKeyHidesTheDbKeyAndEditsOneRow)
{
    // No primary key, but one NOT NULL column.
    exec(QStringLiteral("CREATE TABLE DOPPI (A VARCHAR(5) NOT NULL, B INTEGER)"));
    exec(QStringLiteral("INSERT INTO DOPPI VALUES ('x', 1)"));
    exec(QStringLiteral("INSERT INTO DOPPI VALUES ('x', 1)"));
    m_tabellaScelta = QStringLiteral("DOPPI");
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    // An added column 0, hidden, comes before A and B, so B is column 2.
    ASSERT_EQ(w.modello()->columnCount(), 3);
    EXPECT_TRUE(w.DBGrid1->isColumnHidden(0));
    EXPECT_FALSE(w.DBGrid1->isColumnHidden(1));
    // Two identical rows: only the one edited changes.
    EXPECT_TRUE(w.modello()->setData(w.modello()->index(1, 2), QStringLiteral("2"), Qt::EditRole));
    EXPECT_EQ(valori(QStringLiteral("SELECT B FROM DOPPI ORDER BY B")), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

// ---- values typed as the screen shows them ----------------------------------------

class ValoriTipati : public Finestre
{
protected:
    // ANAG has a primary key, a two-decimal amount, a date, a timestamp and a text. Row 3 is all
    // NULL, and the editor picks ANAG.
    void SetUp() override
    {
        Finestre::SetUp();
        exec(QStringLiteral("CREATE TABLE ANAG (ID INTEGER NOT NULL PRIMARY KEY, FIDO NUMERIC(15,2), "
                            "DATAINSERIMENTO DATE, DATAORA TIMESTAMP, NOME VARCHAR(10))"));
        exec(QStringLiteral("INSERT INTO ANAG VALUES (1, 10, '2020-05-20', NULL, NULL)"));
        exec(QStringLiteral("INSERT INTO ANAG VALUES (2, 20, '2020-05-21', NULL, NULL)"));
        exec(QStringLiteral("INSERT INTO ANAG VALUES (3, NULL, NULL, NULL, NULL)"));
        m_tabellaScelta = QStringLiteral("ANAG");
    }
    // The column as the server writes it, by ID.
    QStringList colonna(const char *campo)
    {
        // Values as the server casts them to text, by ID: "10.00" for an amount, "2020-05-20" for
        // a date, "<null>" for NULL.
        return valori(QStringLiteral("SELECT COALESCE(CAST(%1 AS VARCHAR(30)), '<null>') FROM ANAG ORDER BY ID")
                          .arg(QLatin1String(campo)));
    }
    int indice(TFormEdTab &w, const char *campo)
    {
        // Position of the named column in the grid source, or -1 when there is none.
        for (int c = 0; c < w.sorgente()->columnCount(); ++c)
            if (w.sorgente()->colonna(c).name == QLatin1String(campo))
                return c;
        return -1;
    }
    void ripeti(TFormEdTab &w, const char *campo, const char *testo)
    {
        // Puts the current cell on row 0 of the column, queues the typed text, then runs F3 on it.
        w.DBGrid1->setCurrentIndex(w.modello()->index(0, indice(w, campo)));
        msg().queueInput(QString::fromUtf8(testo));
        w.ButtonF3RipetiClick();
    }
};

TEST_F(ValoriTipati, F3ReadsTheTypedValueByTheColumnOnEveryRow)
{
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    // Day first: "01/02/2024" is 1 February, "15/03/2024" 15 March.
    ripeti(w, "DATAINSERIMENTO", "01/02/2024");
    EXPECT_EQ(colonna("DATAINSERIMENTO"), (QStringList{"2024-02-01", "2024-02-01", "2024-02-01"}));
    ripeti(w, "DATAINSERIMENTO", "15/03/2024");
    EXPECT_EQ(colonna("DATAINSERIMENTO"), (QStringList{"2024-03-15", "2024-03-15", "2024-03-15"}));
    // The comma separates the decimals and the point groups the thousands: "1.234,50" is 1234.50.
    ripeti(w, "FIDO", "1500,50");
    EXPECT_EQ(colonna("FIDO"), (QStringList{"1500.50", "1500.50", "1500.50"}));
    ripeti(w, "FIDO", "1.234,50");
    EXPECT_EQ(colonna("FIDO"), (QStringList{"1234.50", "1234.50", "1234.50"}));
    EXPECT_TRUE(msg().texts().isEmpty()) << msg().texts().join(QLatin1Char('\n')).toStdString();
    // The grid shows the stored date back in the typed form.
    EXPECT_EQ(w.modello()->data(w.modello()->index(2, indice(w, "DATAINSERIMENTO"))).toString(), QStringLiteral("15/03/2024"));

    // Refused before any row is touched, with the reason.
    ripeti(w, "DATAINSERIMENTO", "31/02/2024");
    ripeti(w, "FIDO", "1500.50,1");
    EXPECT_EQ(msg().texts(),
              (QStringList{QStringLiteral("Valore non valido per il campo DATAINSERIMENTO: \"31/02/2024\" non è una data "
                                          "valida (gg/mm/aaaa)"),
                           QStringLiteral("Valore non valido per il campo FIDO: \"1500.50,1\" non è un numero (la virgola "
                                          "separa i decimali)")}));
    EXPECT_EQ(colonna("DATAINSERIMENTO"), (QStringList{"2024-03-15", "2024-03-15", "2024-03-15"}));
    EXPECT_EQ(colonna("FIDO"), (QStringList{"1234.50", "1234.50", "1234.50"}));
}

TEST_F(ValoriTipati, F3OnTheFilteredRowsOnly)
{
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    {
        // The condition is written with XX before the column name. It keeps IDs 2 and 3.
        qbe::TIBLQueryForm finestra(&w, 1, m_context->database(), m_context->transaction(), QStringLiteral("DEMO"),
                                    m_dir.path(), m_dir.path(), QStringLiteral("ANAG"));
        const int riga = finestra.tabIntTmp().indexOfNome(QStringLiteral("ID"));
        ASSERT_GE(riga, 0);
        finestra.tabIntTmp().setCondizione(riga, QStringLiteral("(XX.ID > 1)"));
        w.ButtonRitornaClick(finestra);
    }
    ASSERT_EQ(w.modello()->rowCount(), 2);
    // Only the two filtered rows change. ID 1 keeps 2020-05-20 and 10.00, and "1.500,5" is stored
    // as 1500.50.
    ripeti(w, "DATAINSERIMENTO", "01/02/2024");
    ripeti(w, "FIDO", "1.500,5");
    EXPECT_TRUE(msg().texts().isEmpty()) << msg().texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(colonna("DATAINSERIMENTO"), (QStringList{"2020-05-20", "2024-02-01", "2024-02-01"}));
    EXPECT_EQ(colonna("FIDO"), (QStringList{"10.00", "1500.50", "1500.50"}));
}

struct CasoCella
{
    // Test name suffix.
    const char *nome;
    // The ANAG column of row 0, ID 1.
    const char *campo;
    // What the user types.
    const char *scritto;
    const char *atteso;  // row 1 as the server writes it
    const char *rifiuto; // the message; empty when posted
};

// ValoriTipati's ANAG, one instance per typed cell.
class CellaTipata : public ValoriTipati, public ::testing::WithParamInterface<CasoCella>
{
};

TEST_P(CellaTipata, IsReadAsTheScreenShowsValues)
{
    const CasoCella &c = GetParam();
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    // Row 0 is ID 1: FIDO 10.00, DATAINSERIMENTO 2020-05-20, DATAORA and NOME NULL. A refused post
    // leaves these values, as the atteso fields show.
    const QModelIndex cella = w.modello()->index(0, indice(w, c.campo));
    const bool postata = w.modello()->setData(cella, QString::fromUtf8(c.scritto), Qt::EditRole);
    EXPECT_EQ(colonna(c.campo).first(), QString::fromUtf8(c.atteso));
    // A refusal must give exactly its one box and keep the typed text in the cell.
    if (*c.rifiuto) {
        EXPECT_FALSE(postata);
        EXPECT_EQ(msg().texts(), QStringList{QString::fromUtf8(c.rifiuto)});
        EXPECT_EQ(w.modello()->data(cella).toString(), QString::fromUtf8(c.scritto)) << "what was typed stays";
        return;
    }
    EXPECT_TRUE(postata);
    EXPECT_TRUE(msg().texts().isEmpty()) << msg().texts().join(QLatin1Char('\n')).toStdString();
}

// "1,234" has three decimals for a NUMERIC(15,2). A date alone in a timestamp means midnight. A
// character the archive's CP1252 cannot hold is refused, naming the character and its code point.
INSTANTIATE_TEST_SUITE_P(
    Casi, CellaTipata,
    ::testing::Values(
        CasoCella{"DecimalComma", "FIDO", "12345,67", "12345.67", ""},
        CasoCella{"ThousandsPoint", "FIDO", "1.234,50", "1234.50", ""},
        CasoCella{"DayUpTo12", "DATAINSERIMENTO", "01/02/2024", "2024-02-01", ""},
        CasoCella{"DayAbove12", "DATAINSERIMENTO", "15/03/2024", "2024-03-15", ""},
        CasoCella{"Timestamp", "DATAORA", "15/03/2024 10:30", "2024-03-15 10:30:00.0000", ""},
        CasoCella{"AmountRefused", "FIDO", "12.34,5", "10.00",
                  "Valore non valido per il campo FIDO: \"12.34,5\" non è un numero (la virgola separa i decimali)"},
        CasoCella{"TooManyDecimals", "FIDO", "1,234", "10.00", "Valore non valido per il campo FIDO: \"1,234\" ha più di 2 decimali"},
        CasoCella{"DateRefused", "DATAINSERIMENTO", "31/02/2024", "2020-05-20",
                  "Valore non valido per il campo DATAINSERIMENTO: \"31/02/2024\" non è una data valida (gg/mm/aaaa)"},
        CasoCella{"TimestampDateAlone", "DATAORA", "15/03/2024", "2024-03-15 00:00:00.0000", ""},
        // Nothing is stored as "?" without a word.
        CasoCella{"NotCp1252", "NOME", "Caffè 漢", "<null>",
                  "Valore non valido per il campo NOME: \"Caffè 漢\" contiene il carattere «漢» (U+6F22), che la codifica "
                  "dell'archivio (CP1252) non può memorizzare"}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(ValoriTipati, StoredSqlParametersAreReadAsTheScreenShowsValues)
{
    TStoSQL w(m_context.get());
    w.ButtonNuovoClick();
    w.EditTitolo->setText(QStringLiteral("Prova")); // a row without a title is not stored
    // Four parameters, in the order FIDO, DATA, ORA, ID, matching the four lines the dialog must
    // show.
    w.MemoSQL->setPlainText(
        QStringLiteral("UPDATE ANAG SET FIDO = :FIDO, DATAINSERIMENTO = :DATA, DATAORA = :ORA WHERE ID = :ID"));
    w.ButtonMemorizzaClick();
    // Fills the four lines and presses OK. With a correction, the first OK is expected to be
    // refused and DATA is typed again. A dialog still open is rejected, so the click returns.
    const auto esegui = [&](const char *fido, const char *data, const char *ora, const char *id,
                            const char *correzione = nullptr) {
        test::whenShown<TParametriSQLForm>([=](TParametriSQLForm *d) {
            ASSERT_EQ(d->EditParametri.size(), 4u);
            d->EditParametri[0]->setText(QString::fromUtf8(fido));
            d->EditParametri[1]->setText(QString::fromUtf8(data));
            d->EditParametri[2]->setText(QString::fromUtf8(ora));
            d->EditParametri[3]->setText(QString::fromUtf8(id));
            d->ButtonOkClick();
            if (correzione) {
                d->EditParametri[1]->setText(QString::fromUtf8(correzione));
                d->ButtonOkClick();
            }
            if (d->isVisible())
                d->reject();
        });
        w.ButtonEseguiClick();
    };
    // ID 1: "31/02/2024" is refused, then "01/02/2024" runs. DATAORA "15/03/2024" becomes
    // 2024-03-15 00:00.
    esegui("1.234,50", "31/02/2024", "15/03/2024", "1", "01/02/2024");
    // ID 2 on the first try: 1500.50, 2024-03-15 and 08:30 on 1 February.
    esegui("1500,50", "15/03/2024", "01/02/2024 08:30", "2");
    EXPECT_EQ(msg().texts(),
              (QStringList{QStringLiteral("Valore non valido per il parametro DATA: \"31/02/2024\" non è una data valida "
                                          "(gg/mm/aaaa)"),
                           QStringLiteral("Script SQL eseguito correttamente\rRighe interessate: 1"),
                           QStringLiteral("Script SQL eseguito correttamente\rRighe interessate: 1")}));
    EXPECT_EQ(colonna("FIDO"), (QStringList{"1234.50", "1500.50", "<null>"}));
    EXPECT_EQ(colonna("DATAINSERIMENTO"), (QStringList{"2024-02-01", "2024-03-15", "<null>"}));
    // A date alone is that day at midnight for a parameter.
    EXPECT_EQ(colonna("DATAORA"), (QStringList{"2024-03-15 00:00:00.0000", "2024-02-01 08:30:00.0000", "<null>"}));
}

TEST_F(ValoriTipati, ActionsCompareAndWriteDatesAndAmountsAsTyped)
{
    TabellaEditor t(m_context->transaction(), QStringLiteral("ANAG"));
    // Actions over ANAG through a TabellaEditor on the work transaction. Only the three listed
    // columns can be chosen.
    TAzioniForm w(t, t.statementGriglia(), {QStringLiteral("ID"), QStringLiteral("FIDO"), QStringLiteral("DATAINSERIMENTO")});
    // Selects the numbered action, the column and the two values, then adds the step to the
    // sequence.
    const auto aggiungi = [&](int codice, const char *campo, const char *v1, const char *v2) {
        w.RadioAzioni->button(codice)->setChecked(true);
        w.ComboCampo1->setCurrentText(QString::fromUtf8(campo));
        w.EditVal1->setText(QString::fromUtf8(v1));
        w.EditVal2->setText(QString::fromUtf8(v2));
        w.ButtonAggiungiClick();
    };
    aggiungi(3, "DATAINSERIMENTO", "21/05/2020", "01/02/2024");
    aggiungi(3, "FIDO", "10", "1.234,50");
    aggiungi(2, "DATAINSERIMENTO", "20/05/2020", "");
    msg().queueAnswer(platform::Answer::Yes);
    w.ButtonEseguiClick();
    EXPECT_EQ(msg().texts().last(), QStringLiteral("Elaborazione completata"));
    // After the run ID 1 is gone. ID 2's date went from 2020-05-21 to 2024-02-01, and its FIDO
    // 20.00 is untouched. ID 3 stays all NULL.
    EXPECT_EQ(colonna("DATAINSERIMENTO"), (QStringList{"2024-02-01", "<null>"}));
    EXPECT_EQ(colonna("FIDO"), (QStringList{"20.00", "<null>"}));
    EXPECT_EQ(valori(QStringLiteral("SELECT ID FROM ANAG ORDER BY ID")), (QStringList{"2", "3"}));

    // A value that does not read stops the run; nothing of it stays.
    msg().clear();
    // The first step reads, the second has month 13. The run fails on it, and FIDO keeps 20.00, so
    // the first step's change did not stay.
    aggiungi(3, "FIDO", "20", "1.500,5");
    aggiungi(3, "DATAINSERIMENTO", "01/02/2024", "15/13/2024");
    msg().queueAnswer(platform::Answer::Yes);
    w.ButtonEseguiClick();
    EXPECT_EQ(msg().texts().last(), QStringLiteral("Elaborazione fallita\rValore non valido per il campo DATAINSERIMENTO: "
                                                   "\"15/13/2024\" non è una data valida (gg/mm/aaaa)"));
    EXPECT_EQ(colonna("FIDO"), (QStringList{"20.00", "<null>"}));
}

TEST_F(ValoriTipati, CountsHaveTheThousandsPoint)
{
    // IDs 4 to 1234 added, so ANAG has 1234 rows.
    exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 4; BEGIN WHILE (I <= 1234) DO BEGIN "
                        "INSERT INTO ANAG (ID) VALUES (:I); I = I + 1; END END"));
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    QCoreApplication::processEvents(); // the count follows the first screen
    // The count is written with the thousands point.
    EXPECT_EQ(w.Panel2->text(), QStringLiteral("Record presenti tabella ANAG : 1.234    "));
    // A row deleted in the grid is counted off the shown number.
    w.DBGrid1->setCurrentIndex(w.modello()->index(0, 0));
    msg().queueAnswer(platform::Answer::Yes);
    ASSERT_TRUE(w.CancellaRiga());
    EXPECT_EQ(w.Panel2->text(), QStringLiteral("Record presenti tabella ANAG : 1.233    "));
    w.AnnullaFiltro();
    // Reloading reads the count again, still 1233.
    EXPECT_EQ(w.Panel2->text(), QStringLiteral("Record presenti tabella ANAG : 1.233    "));
}

// ---- rows added and deleted in the editor's grid -------------------------------

class RigheEditor : public Finestre
{
protected:
    // Sends the key straight to the grid and returns once it is handled.
    void tasto(TFormEdTab &w, int key, Qt::KeyboardModifiers mod = Qt::NoModifier)
    {
        QKeyEvent ev(QEvent::KeyPress, key, mod);
        QCoreApplication::sendEvent(w.DBGrid1, &ev);
    }
    void scrivi(TFormEdTab &w, int riga, int colonna, const QString &testo)
    {
        // Writes one cell through the model, as an edit does. The result is not checked here.
        w.modello()->setData(w.modello()->index(riga, colonna), testo, Qt::EditRole);
    }
    // Leaves the current row for `riga`, as the user does with the mouse.
    void vaiA(TFormEdTab &w, int riga)
    {
        // processEvents lets the grid act on leaving its row, which is when a new row is posted.
        w.DBGrid1->setCurrentIndex(w.modello()->index(riga, 1));
        QCoreApplication::processEvents();
    }
    // The row header: "*" while a row is new and not stored, empty once it is.
    QString segno(TFormEdTab &w, int riga) { return w.modello()->headerData(riga, Qt::Vertical).toString(); }
    void apri(TFormEdTab &w)
    {
        // The current row is then 1, BIANCHI, the row Insert and Ctrl+Delete act on.
        w.ButtonSelezioneClick();
        QCoreApplication::processEvents(); // the count follows the first screen
        w.DBGrid1->setCurrentIndex(w.modello()->index(1, 1));
    }
};

TEST_F(RigheEditor, ANewRowIsInsertedWhenLeftAndCounted)
{
    TFormEdTab w(m_context.get(), 1);
    apri(w);
    // Insert puts an empty new row before the current one, at index 1, with the cursor on column
    // 0.
    tasto(w, Qt::Key_Insert);
    ASSERT_EQ(w.modello()->rowCount(), 4);
    EXPECT_EQ(w.DBGrid1->currentIndex().row(), 1) << "the new row comes before the current one";
    EXPECT_EQ(w.DBGrid1->currentIndex().column(), 0) << "and is typed from its first column";
    EXPECT_EQ(segno(w, 1), QStringLiteral("*"));
    scrivi(w, 1, 0, QStringLiteral("10"));
    scrivi(w, 1, 1, QStringLiteral("D'ANGELO"));
    // Nothing reaches the table while the row is being typed.
    EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI")), QStringList{QStringLiteral("3")});
    // Leaving the row inserts it. PUNTI, not typed, is NULL, read here as -1.
    vaiA(w, 0);
    EXPECT_TRUE(msg().texts().isEmpty()) << msg().texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(valori(QStringLiteral("SELECT NOME || '|' || COALESCE(PUNTI, -1) FROM CLIENTI WHERE CODICE = 10")),
              QStringList{QStringLiteral("D'ANGELO|-1")});
    EXPECT_EQ(segno(w, 1), QString());
    // The count takes in the inserted row: 4.
    EXPECT_EQ(w.Panel2->text(), QStringLiteral("Record presenti tabella CLIENTI : 4    "));
    // Saved, it is a row like the others: a cell is posted at once.
    scrivi(w, 1, 2, QStringLiteral("7"));
    EXPECT_EQ(valori(QStringLiteral("SELECT PUNTI FROM CLIENTI WHERE CODICE = 10")), QStringList{QStringLiteral("7")});
}

TEST_F(RigheEditor, ARefusedNewRowStaysWithWhatWasTypedUntilCorrected)
{
    TFormEdTab w(m_context.get(), 1);
    apri(w);
    tasto(w, Qt::Key_Insert);
    // CODICE is NOT NULL, so leaving the row gets the server's refusal, which names the column.
    scrivi(w, 1, 1, QStringLiteral("SENZA CODICE"));
    vaiA(w, 3);
    ASSERT_EQ(msg().texts().size(), 1);
    EXPECT_TRUE(msg().texts()[0].startsWith(QStringLiteral("Inserimento della riga non riuscito\r")));
    EXPECT_TRUE(msg().texts()[0].contains(QStringLiteral("CODICE"))) << "the server's reason: " << msg().texts()[0].toStdString();
    // The cursor goes back to the refused row. It keeps its mark and what was typed, and nothing
    // is inserted.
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
    // Code 20 is free. The row is inserted with no further box, so the message count stays 2.
    scrivi(w, 1, 0, QStringLiteral("20"));
    vaiA(w, 3);
    EXPECT_EQ(msg().texts().size(), 2);
    EXPECT_EQ(valori(QStringLiteral("SELECT NOME FROM CLIENTI WHERE CODICE = 20")), QStringList{QStringLiteral("SENZA CODICE")});
}

// Two rows with the same code after a refusal: the refused one shows what
// was typed, marked as not stored, the stored one what the table holds.
TEST_F(RigheEditor, ARefusedDuplicateKeyIsMarkedAndTheStoredRowShowsAsStored)
{
    // True when the cell's foreground is red, the mark of a refused value.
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
    // Leaving the new row with code 2 is refused: duplicate key.
    vaiA(w, 3);
    ASSERT_EQ(msg().texts().size(), 1);
    EXPECT_EQ(testo(w, 1, 0), QStringLiteral("2"));
    EXPECT_EQ(testo(w, 1, 1), QStringLiteral("NUOVO"));
    // Both cells of the refused row are red and carry the refusal in their tooltip. Row 2, the
    // stored BIANCHI with the same code, is not marked.
    EXPECT_TRUE(rosso(w, 1, 0) && rosso(w, 1, 1));
    EXPECT_TRUE(w.modello()->data(w.modello()->index(1, 1), Qt::ToolTipRole).toString().startsWith(
        QStringLiteral("Inserimento della riga non riuscito\r")));
    EXPECT_EQ(testo(w, 2, 0), QStringLiteral("2"));
    EXPECT_EQ(testo(w, 2, 1), QStringLiteral("BIANCHI"));
    EXPECT_FALSE(rosso(w, 2, 0) || rosso(w, 2, 1));
    // Esc drops the refused new row, leaving three rows.
    tasto(w, Qt::Key_Escape); // the refused row goes

    // A stored row given the code of another: the typed code stays, marked,
    // and the rest of the row and the other row show what is stored.
    ASSERT_EQ(w.modello()->rowCount(), 3);
    // Stored O'NEIL given code 1, ROSSI's: refused. Only the typed cell keeps "1" in red; NOME and
    // ROSSI's row show what is stored.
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

TEST_F(RigheEditor, AnUntouchedNewRowAndEscLeaveNothing)
{
    TFormEdTab w(m_context.get(), 1);
    apri(w);
    tasto(w, Qt::Key_Insert);
    // A new row left untouched disappears without being posted.
    vaiA(w, 3);
    EXPECT_EQ(w.modello()->rowCount(), 3);
    w.DBGrid1->setCurrentIndex(w.modello()->index(2, 1));
    // Down from the last row appends a new row and moves onto it.
    tasto(w, Qt::Key_Down); // past the last row: a new row at the end
    ASSERT_EQ(w.modello()->rowCount(), 4);
    EXPECT_EQ(w.DBGrid1->currentIndex().row(), 3);
    tasto(w, Qt::Key_Down); // an empty new row is not followed by another
    EXPECT_EQ(w.modello()->rowCount(), 4);
    scrivi(w, 3, 1, QStringLiteral("VIA"));
    // Esc drops a new row even after something was typed into it. No box is shown and nothing
    // reaches the table.
    tasto(w, Qt::Key_Escape);
    EXPECT_EQ(w.modello()->rowCount(), 3);
    EXPECT_TRUE(msg().texts().isEmpty());
    EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI")), QStringList{QStringLiteral("3")});
}

TEST_F(RigheEditor, DeletingAsksAndARefusalKeepsTheRow)
{
    // The trigger refuses any delete of CODICE 1 with the exception's message.
    exec(QStringLiteral("CREATE EXCEPTION E_PROTETTO 'Cliente protetto'"));
    exec(QStringLiteral("CREATE TRIGGER T_PROTETTO FOR CLIENTI BEFORE DELETE AS BEGIN "
                        "IF (OLD.CODICE = 1) THEN EXCEPTION E_PROTETTO; END"));
    TFormEdTab w(m_context.get(), 1);
    apri(w);
    msg().queueAnswer(platform::Answer::No);
    // Ctrl+Delete asks first. With No the row stays.
    tasto(w, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(msg().texts(), QStringList{QStringLiteral("Cancellare la riga selezionata?")});
    EXPECT_EQ(w.modello()->rowCount(), 3);
    msg().queueAnswer(platform::Answer::Yes);
    // With Yes, BIANCHI (code 2) is deleted. The count drops to 2 and O'NEIL takes index 1.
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
    // ROSSI, code 1: the question, then the refusal carrying the trigger's message. The row stays.
    EXPECT_FALSE(w.CancellaRiga());
    ASSERT_EQ(msg().texts().size(), 2);
    EXPECT_TRUE(msg().texts()[1].startsWith(QStringLiteral("Cancellazione della riga non riuscita\r")));
    EXPECT_TRUE(msg().texts()[1].contains(QStringLiteral("Cliente protetto")));
    EXPECT_EQ(w.modello()->rowCount(), 2);
    EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI")), QStringList{QStringLiteral("2")});
}

TEST_F(RigheEditor, WithoutPrimaryKeyTheNewRowIsDeletedByItsDbKey)
{
    // No primary key; B defaults to 5.
    exec(QStringLiteral("CREATE TABLE DOPPI (A VARCHAR(5) NOT NULL, B INTEGER DEFAULT 5)"));
    exec(QStringLiteral("INSERT INTO DOPPI VALUES ('x', 1)"));
    m_tabellaScelta = QStringLiteral("DOPPI");
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    w.DBGrid1->setCurrentIndex(w.modello()->index(0, 1));
    // AggiungiRiga appends at the end: after the single row it returns 1.
    const int riga = w.AggiungiRiga();
    ASSERT_EQ(riga, 1);
    scrivi(w, riga, 1, QStringLiteral("x"));
    scrivi(w, riga, 2, QStringLiteral("9"));
    // A column typed and emptied again counts as not given, so the insert leaves it to the
    // default.
    scrivi(w, riga, 2, QString()); // typed, then emptied again
    ASSERT_TRUE(w.salvaRigheNuove());
    // The column left empty took the table's default, and the grid shows it.
    EXPECT_EQ(w.modello()->data(w.modello()->index(riga, 2)).toString(), QStringLiteral("5"));
    // Once B is 1, the rows are identical, and only the hidden key tells them apart.
    scrivi(w, riga, 2, QStringLiteral("1")); // now both rows are alike
    EXPECT_EQ(valori(QStringLiteral("SELECT A || B FROM DOPPI")), (QStringList{QStringLiteral("x1"), QStringLiteral("x1")}));
    w.DBGrid1->setCurrentIndex(w.modello()->index(riga, 1));
    msg().queueAnswer(platform::Answer::Yes);
    // The delete removes one of the two identical rows, the one selected.
    EXPECT_TRUE(w.CancellaRiga());
    EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM DOPPI")), QStringList{QStringLiteral("1")});
}

TEST_F(RigheEditor, UnsavedRowsAreSavedBeforeTheGridReloadsOrTheWindowCloses)
{
    TFormEdTab w(m_context.get(), 1);
    apri(w);
    // A new row typed and not left: the filter's reload would lose it.
    w.AggiungiRiga();
    scrivi(w, 3, 0, QStringLiteral("30"));
    // The reload first inserts the pending row, so code 30 exists and the grid keeps 4 rows.
    w.AnnullaFiltro();
    EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE CODICE = 30")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(w.modello()->rowCount(), 4);

    // One the server refuses stops the reload and, on closing, asks.
    w.AggiungiRiga();
    scrivi(w, 4, 1, QStringLiteral("SENZA CODICE"));
    // The server refuses it. The reload is not done, and the row stays with what was typed: 5
    // rows.
    w.AnnullaFiltro();
    ASSERT_EQ(msg().texts().size(), 1);
    EXPECT_TRUE(msg().texts()[0].startsWith(QStringLiteral("Inserimento della riga non riuscito\r")));
    EXPECT_EQ(w.modello()->rowCount(), 5);
    msg().queueAnswer(platform::Answer::No);
    // With No, the window cannot close and the row is kept. With Yes it may close.
    EXPECT_FALSE(w.puoChiudere());
    EXPECT_EQ(msg().texts().last(), QStringLiteral("Ci sono modifiche non salvate che andranno perse. Chiudere comunque?"));
    EXPECT_EQ(w.modello()->data(w.modello()->index(4, 1)).toString(), QStringLiteral("SENZA CODICE"));
    msg().queueAnswer(platform::Answer::Yes);
    EXPECT_TRUE(w.puoChiudere());

    // Closed by the title bar: asked once, and No keeps it open.
    w.show();
    msg().clear();
    msg().queueAnswer(platform::Answer::No);
    // Closing by close() goes through the same question once per attempt. No keeps it visible, and
    // Yes closes it.
    w.close();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(msg().texts().count(QStringLiteral("Ci sono modifiche non salvate che andranno perse. Chiudere comunque?")), 1);
    msg().queueAnswer(platform::Answer::Yes);
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(msg().texts().count(QStringLiteral("Ci sono modifiche non salvate che andranno perse. Chiudere comunque?")), 2);
}

// Every action that reads the grid again, with a value the server refused
// on a stored row still on screen: asked first, No keeps the value and
// skips the action, Yes drops the value and the action takes place.
constexpr auto *kDomandaRicarica = "Ci sono modifiche non salvate che andranno perse. Continuare?";

// An action of the editor that reads the grid again, with the answers it needs to go ahead.
struct AzioneRicarica
{
    // Test name part, also printed by PrintTo.
    const char *nome;
    int colonna;                                    // the grid column chosen before the action
    std::function<QTimer *(platform::ScriptedMessages &)> avanti; // what it asks when it goes ahead
    std::function<void(TFormEdTab &)> esegui;
    const char *controllo;                          // what the action changes in the table
    std::vector<const char *> dopo;                 // ... once it took place
    bool ricarica = true;                           // false: its window is closed before anything is read again
};

// RifiutoTenuto answers No to the question, RifiutoScartato answers Yes, and NienteRifiutato has
// no refused value and so no question. nomeRicarica names them in this order.
enum class Situazione { RifiutoTenuto, RifiutoScartato, NienteRifiutato };

// Lets gtest print a parameter as the action's name.
void PrintTo(const AzioneRicarica &a, std::ostream *os)
{
    *os << a.nome;
}

// The action needs no answer and opens no dialog.
QTimer *nulla(platform::ScriptedMessages &)
{
    return nullptr;
}

// The action opens a window of type T, which is closed as soon as it shows, so its own work is not
// done.
template<typename T>
QTimer *chiudi(platform::ScriptedMessages &)
{
    return test::whenShown<T>([](T *d) { d->close(); });
}

// Each action with its check. F5 to 8 characters pads ROSSI (5) with three zeros and BIANCHI (7)
// with one. GeneraProgressivo works on PUNTI, so its column is 2.
const AzioneRicarica kAzioniRicarica[] = {
    {"AnnullaFiltro", 1, nulla, [](TFormEdTab &w) { w.AnnullaFiltro(); }, "SELECT COUNT(*) FROM CLIENTI", {"3"}},
    {"SelezioneTabella", 1, nulla, [](TFormEdTab &w) { w.ButtonSelezioneClick(); }, "SELECT COUNT(*) FROM CLIENTI",
     {"3"}},
    {"F3Ripeti", 1,
     [](platform::ScriptedMessages &m) {
         m.queueInput(QStringLiteral("TUTTI"));
         return nullptr;
     },
     [](TFormEdTab &w) { w.ButtonF3RipetiClick(); }, "SELECT NOME FROM CLIENTI ORDER BY CODICE",
     {"TUTTI", "TUTTI", "TUTTI"}},
    {"F5Zeri", 1,
     [](platform::ScriptedMessages &m) {
         m.queueInput(QStringLiteral("8"));
         return nullptr;
     },
     [](TFormEdTab &w) { w.BottonF5ZeriClick(); }, "SELECT NOME FROM CLIENTI ORDER BY CODICE",
     {"000ROSSI", "0BIANCHI", "00O'NEIL"}},
    {"AzzeraTabella", 1,
     [](platform::ScriptedMessages &m) {
         m.queueAnswer(platform::Answer::Ok);
         return nullptr;
     },
     [](TFormEdTab &w) { w.AzzeraTabella1Click(); }, "SELECT COUNT(*) FROM CLIENTI", {"0"}},
    {"GeneraProgressivo", 2,
     [](platform::ScriptedMessages &) {
         return test::whenShown<TGenProForm>([](TGenProForm *d) {
             d->EditProgressivo->setText(QStringLiteral("100"));
             d->ButtonOkClick();
         });
     },
     [](TFormEdTab &w) { w.Generaprogressivo1Click(); }, "SELECT PUNTI FROM CLIENTI ORDER BY CODICE",
     {"100", "101", "102"}},
    {"Import", 1, chiudi<TEdTabIBImportForm>, [](TFormEdTab &w) { w.ButtonImportClick(); },
     "SELECT COUNT(*) FROM CLIENTI", {"3"}, false},
    {"Azioni", 1, chiudi<TAzioniForm>, [](TFormEdTab &w) { w.Azioni1Click(); }, "SELECT COUNT(*) FROM CLIENTI", {"3"}},
    {"SostituzioneAccenti", 1, chiudi<TSostApForm>, [](TFormEdTab &w) { w.SostituzioneAccenti1Click(); },
     "SELECT COUNT(*) FROM CLIENTI", {"3"}},
    {"Filtro", 1, chiudi<qbe::TIBLQueryForm>, [](TFormEdTab &w) { w.ButtonFiltroClick(); },
     "SELECT COUNT(*) FROM CLIENTI", {"3"}, false},
};

// Every action of kAzioniRicarica under each Situazione.
class RicaricaConRifiuti : public RigheEditor,
                           public ::testing::WithParamInterface<std::tuple<AzioneRicarica, Situazione>>
{
};

TEST_P(RicaricaConRifiuti, askBeforeDroppingWhatTheServerRefused)
{
    const auto &[azione, situazione] = GetParam();
    // Makes -5 in PUNTI a value the server refuses.
    exec(QStringLiteral("ALTER TABLE CLIENTI ADD CONSTRAINT PUNTI_POSITIVI CHECK (PUNTI IS NULL OR PUNTI >= 0)"));
    TFormEdTab w(m_context.get(), 1);
    apri(w);
    // The checked query as it reads before anything is typed.
    const QStringList prima = valori(QString::fromUtf8(azione.controllo));
    if (situazione != Situazione::NienteRifiutato) {
        // Row 1 is stored BIANCHI. The refused -5 stays on screen, with one box naming the
        // constraint.
        scrivi(w, 1, 2, QStringLiteral("-5"));
        ASSERT_EQ(msg().texts().size(), 1) << "the server's refusal is shown";
        EXPECT_TRUE(msg().texts()[0].contains(QStringLiteral("PUNTI_POSITIVI"))) << msg().texts()[0].toStdString();
        ASSERT_EQ(w.modello()->data(w.modello()->index(1, 2)).toString(), QStringLiteral("-5"));
        msg().clear();
    }
    const bool avanti = situazione != Situazione::RifiutoTenuto;
    // The answer to the question that a refused value on screen must raise.
    if (situazione != Situazione::NienteRifiutato)
        msg().queueAnswer(avanti ? platform::Answer::Yes : platform::Answer::No);
    // Kept: no dialog of the action may open (one that did is closed, so
    // that the test fails instead of waiting for it).
    bool apertoDialogo = false;
    // Going ahead, the action gets what it asks for. Kept, any dialog is closed and noted, because
    // the action must not start.
    const QPointer<QTimer> dialogo = avanti ? azione.avanti(msg()) : test::whenShown<QDialog>([&apertoDialogo](QDialog *d) {
        apertoDialogo = true;
        d->close();
    });
    w.DBGrid1->setCurrentIndex(w.modello()->index(0, azione.colonna));
    azione.esegui(w);
    // If the timer is already gone, the QPointer is null and the delete does nothing.
    delete dialogo.data(); // a dialog not shown leaves its timer behind
    EXPECT_FALSE(apertoDialogo) << "the action went ahead";

    // One question exactly when a refused value is on screen, and it must be the first box shown.
    const QStringList domande = msg().texts().filter(QString::fromUtf8(kDomandaRicarica));
    EXPECT_EQ(domande.size(), situazione == Situazione::NienteRifiutato ? 0 : 1) << msg().texts().join('|').toStdString();
    if (!msg().texts().isEmpty() && situazione != Situazione::NienteRifiutato)
        EXPECT_EQ(msg().texts()[0], QString::fromUtf8(kDomandaRicarica)) << "asked before anything else";
    QStringList dopo;
    for (const char *v : azione.dopo)
        dopo << QString::fromUtf8(v);
    // Gone ahead: the table reads as dopo, and after a reload row 1 no longer shows -5. Kept: the
    // table is unchanged, and -5 is still on screen and unsaved.
    if (avanti) {
        EXPECT_EQ(valori(QString::fromUtf8(azione.controllo)), dopo);
        if (azione.ricarica && w.modello()->rowCount() > 1)
            EXPECT_NE(w.modello()->data(w.modello()->index(1, 2)).toString(), QStringLiteral("-5"));
    } else {
        EXPECT_EQ(valori(QString::fromUtf8(azione.controllo)), prima);
        EXPECT_EQ(w.modello()->data(w.modello()->index(1, 2)).toString(), QStringLiteral("-5")) << "what was typed stays";
        EXPECT_TRUE(w.modello()->haModificheNonSalvate());
    }
    // In every case -5 never reached the table.
    EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE PUNTI < 0")), QStringList{QStringLiteral("0")});
}

std::string nomeRicarica(const ::testing::TestParamInfo<std::tuple<AzioneRicarica, Situazione>> &info)
{
    // Indexed by the Situazione value, so this array follows the enum's order.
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
{
};

// Widths set by hand on NOME and PUNTI must be the same after the action and its reload.
TEST_P(RicaricaLarghezze, keepTheColumnWidths)
{
    const AzioneRicarica &azione = GetParam();
    TFormEdTab w(m_context.get(), 1);
    apri(w);
    w.DBGrid1->setColumnWidth(1, 237);
    w.DBGrid1->setColumnWidth(2, 61);
    // The answers the action needs to go ahead, as in RicaricaConRifiuti.
    const QPointer<QTimer> dialogo = azione.avanti(msg());
    w.DBGrid1->setCurrentIndex(w.modello()->index(0, azione.colonna));
    azione.esegui(w);
    delete dialogo.data();
    // Lets any width change queued by the reload happen before the widths are read.
    QCoreApplication::processEvents();
    ASSERT_GE(w.modello()->columnCount(), 3);
    EXPECT_EQ(w.DBGrid1->columnWidth(1), 237);
    EXPECT_EQ(w.DBGrid1->columnWidth(2), 61);
}

// Choosing a table measures its columns anew.
std::vector<AzioneRicarica> azioniSullaStessaTabella()
{
    // Every action except choosing the table again.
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

TEST_F(Finestre, WorkTableFromAFileIsCreatedAndFilledThroughTheImportWindow)
{
    // The space in the file name does not reach the table name: TMP_LISTINOPREZZI.
    const QString file = m_dir.file(QStringLiteral("listino prezzi.csv"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A heading line, then two rows. The second row's "x" is no price.
        f.write("*A10_CODICE;A30_DESCRIZIONE;N2_PREZZO\r\nV1;Vite;0,25\r\nB1;Bullone;x\r\n");
    }
    TEdTabIBListTabForm lista(m_context.get());
    m_services.fileDialogs().queueFile(file);
    // The file comes from the scripted file dialog. The window makes the work table and keeps its
    // name and file for the editor.
    lista.ButtonImportTmpClick();
    EXPECT_EQ(lista.tabellaScelta(), QStringLiteral("TMP_LISTINOPREZZI"));
    EXPECT_EQ(lista.fileImport(), file);

    m_tabellaScelta = lista.tabellaScelta();
    // With a file chosen, opening the table in the editor opens the import window on it.
    m_fileScelto = file;
    TFormEdTab w(m_context.get(), 1);
    test::whenShown<TEdTabIBImportForm>([](TEdTabIBImportForm *d) {
        // The file is already given, so choosing another and skipping the first line are disabled.
        EXPECT_FALSE(d->ButtonFile->isEnabled());
        EXPECT_FALSE(d->CheckSaltaPrimaRiga->isEnabled());
        d->ButtonImportaClick();
        d->ButtonChiudi->click();
    });
    w.ButtonSelezioneClick();
    EXPECT_EQ(valori(QStringLiteral("SELECT CODICE || ':' || COALESCE(CAST(PREZZO AS VARCHAR(20)), 'null') FROM "
                                    "TMP_LISTINOPREZZI ORDER BY CODICE")),
              QStringList{QStringLiteral("V1:0.25")}); // "x" is no price: its row is not stored
    EXPECT_TRUE(msg().texts().contains(
        QStringLiteral("Importazione effettuata\rRighe importate: 1\rRighe non importate: 1 (vedere il riepilogo)")))
        << msg().texts().join(QLatin1Char('|')).toStdString();
    // The editor then shows the work table and its single row.
    EXPECT_EQ(w.Panel2->text(), QStringLiteral("Record presenti tabella TMP_LISTINOPREZZI : 1    "));
}

// The end of an import says how it went: rows the server refused are
// counted, so that a run that stored nothing is not taken for a success.
struct EsitoImport
{
    // Test name suffix.
    const char *nome;
    const char *dati;      // the file, after its heading line
    platform::MessageKind tipo;
    const char *messaggio; // the last box shown
    const char *conteggio; // rows of CLIENTI afterwards
};

// The Finestre fixture, one instance per import outcome.
class ImportEsito : public Finestre, public ::testing::WithParamInterface<EsitoImport>
{
};

TEST_P(ImportEsito, tellsHowManyRowsWereRefused)
{
    const EsitoImport &c = GetParam();
    const QString file = m_dir.file(QStringLiteral("clienti.csv"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The heading names CLIENTI's columns. The rows follow it.
        f.write(QByteArray("CODICE;NOME;PUNTI\r\n") + c.dati);
    }
    TEdTabIBImportForm w(m_context.get(), QStringLiteral("CLIENTI"));
    w.EditFile->setText(file);
    // Yes to the question before importing.
    msg().queueAnswer(platform::Answer::Yes);
    w.ButtonImportaClick();
    const QList<platform::RecordedMessage> m = msg().messages();
    ASSERT_FALSE(m.isEmpty());
    // Only the last box is checked: its kind and text tell whether any row was refused.
    EXPECT_EQ(m.last().kind, c.tipo);
    EXPECT_EQ(m.last().text, QString::fromUtf8(c.messaggio));
    EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI")), QStringList{QString::fromUtf8(c.conteggio)});
}

// Code 1 and code 2 already exist, so those rows are refused. All refused still says "Importazione
// effettuata", but as a Warning with 0 imported.
INSTANTIATE_TEST_SUITE_P(Casi, ImportEsito, ::testing::Values(
    EsitoImport{"tutte", "4;VERDI;1\r\n5;NERI;2\r\n", platform::Information, "Importazione effettuata", "5"},
    EsitoImport{"una_rifiutata", "4;VERDI;1\r\n1;DOPPIO;2\r\n", platform::Warning,
                "Importazione effettuata\rRighe importate: 1\rRighe non importate: 1 (vedere il riepilogo)", "4"},
    EsitoImport{"nessuna", "1;DOPPIO;1\r\n2;ANCHE;2\r\n", platform::Warning,
                "Importazione effettuata\rRighe importate: 0\rRighe non importate: 2 (vedere il riepilogo)", "3"}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(Finestre, ImportStoppedSaysSoWithTheCounts)
{
    const QString file = m_dir.file(QStringLiteral("clienti.csv"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Three rows with new codes.
        f.write("CODICE;NOME;PUNTI\r\n4;VERDI;1\r\n5;NERI;2\r\n6;GIALLI;3\r\n");
    }
    TEdTabIBImportForm w(m_context.get(), QStringLiteral("CLIENTI"));
    w.EditFile->setText(file);
    msg().queueAnswer(platform::Answer::Yes); // Avviare l'importazione?
    msg().queueAnswer(platform::Answer::Yes); // Interrompere l'elaborazione?
    // Pressed as soon as the run lets input through, before its first row.
    QTimer::singleShot(0, w.ButtonInterrompi, &QPushButton::click);
    w.ButtonImportaClick();
    const QList<platform::RecordedMessage> m = msg().messages();
    // The start question, the stop question and the final warning.
    ASSERT_EQ(m.size(), 3);
    EXPECT_EQ(m[2].kind, platform::Warning);
    // The stop is reported as a Warning with its counts. One row went in, so CLIENTI has 4.
    EXPECT_EQ(m[2].text, QStringLiteral("Importazione interrotta\rRighe importate: 1\rRighe non importate: 0"));
    EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI")), QStringList{QStringLiteral("4")});
}

TEST_F(Finestre, ActionsAddCheckSaveAndLoad)
{
    TabellaEditor t(m_context->transaction(), QStringLiteral("CLIENTI"));
    TAzioniForm w(t, t.statementGriglia(), {QStringLiteral("CODICE"), QStringLiteral("NOME")});
    // Without a column the step is refused with a box.
    w.ButtonAggiungiClick(); // code 0 without a column
    EXPECT_EQ(msg().texts(), QStringList{QStringLiteral("Specificare un valore per Campo1")});
    w.ComboCampo1->setCurrentText(QStringLiteral("NOME"));
    w.ButtonAggiungiClick();
    // A step on NOME with the apostrophe and the acute accent as its two values.
    w.RadioAzioni->button(5)->setChecked(true);
    w.EditVal1->setText(QStringLiteral("'"));
    w.EditVal2->setText(QStringLiteral("´"));
    w.ButtonAggiungiClick();
    ASSERT_EQ(w.sequenza().size(), 2u);
    EXPECT_EQ(w.GridRiepil->rowCount(), 2);
    const QString file = m_dir.file(QStringLiteral("azioni"));
    m_services.fileDialogs().queueFile(file);
    // The file dialog gives the name without an extension, and the file is written with ".TXT"
    // added.
    w.ButtonSalvaClick();
    EXPECT_TRUE(QFile::exists(file + QStringLiteral(".TXT")));
    m_services.fileDialogs().queueFile(file + QStringLiteral(".TXT"));
    // Loading the saved file gives back the two steps.
    w.ButtonCaricaClick();
    EXPECT_EQ(w.sequenza().size(), 2u);
    msg().queueAnswer(platform::Answer::Yes);
    // With Yes the sequence runs. O'NEIL becomes O´NEIL.
    w.ButtonEseguiClick();
    EXPECT_EQ(msg().texts().last(), QStringLiteral("Elaborazione completata"));
    EXPECT_EQ(valori(QStringLiteral("SELECT NOME FROM CLIENTI WHERE CODICE = 3")), QStringList{QStringLiteral("O´NEIL")});
}

} // namespace
