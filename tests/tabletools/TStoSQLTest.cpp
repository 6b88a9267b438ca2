// "Esecuzioni SQL" and the result window.
#include "FinestreFixture.h"

using namespace vardof;
using namespace vardof::tabletools;
using vardof::tabletools::finestre::Finestre;

namespace {

TEST_F(Finestre, storedSqlNewSaveRunQueryAndUpdate)
{
    // The window is built on the fixture's context, and its title carries the company "DEMO" from
    // that context.
    TStoSQL w(m_context.get());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Esecuzioni SQL - Ditta: DEMO"));
    ASSERT_TRUE(w.funzionante());
    // The archive starts with no stored rows, so the first new row gets code 1 and the second new
    // row gets code 2.
    EXPECT_EQ(w.righe(), 0);
    w.ButtonNuovoClick();
    w.EditTitolo->setText(QStringLiteral("Prova")); // a row without a title is not stored
    EXPECT_EQ(w.EditCodice->text(), QStringLiteral("1"));
    EXPECT_TRUE(w.inModifica());
    // Executing is disabled while a row is being edited.
    EXPECT_FALSE(w.ButtonEsegui->isEnabled());
    w.EditTitolo->setText(QStringLiteral("Clienti"));
    w.MemoSQL->setPlainText(QStringLiteral("select * from CLIENTI"));
    // The handler is called directly even though the button is disabled. Its refusal box, "Si
    // prega di memorizzare le modifiche prima", is the first of the two texts checked at the end
    // of the test.
    w.ButtonEseguiClick(); // while editing: refused
    w.ButtonMemorizzaClick();
    EXPECT_FALSE(w.inModifica());
    // Saving ends editing and writes the row to STOSQL with the title typed last, "Clienti", not
    // the earlier "Prova".
    EXPECT_EQ(valori(QStringLiteral("SELECT TITOLO FROM STOSQL")), QStringList{QStringLiteral("Clienti")});
    // A query shows no box. Its text reaches the fixture's m_mostrate list unchanged, as the
    // result display receives it.
    w.ButtonEseguiClick();
    EXPECT_EQ(m_mostrate, QStringList{QStringLiteral("select * from CLIENTI")});

    // The second new row takes the next code, 2, one above the row already stored.
    w.ButtonNuovoClick();
    w.EditTitolo->setText(QStringLiteral("Prova")); // a row without a title is not stored
    EXPECT_EQ(w.EditCodice->text(), QStringLiteral("2"));
    w.MemoSQL->setPlainText(QStringLiteral("UPDATE CLIENTI SET PUNTI = 5 WHERE CODICE = 2"));
    w.ButtonMemorizzaClick();
    // After saving, codiceCorrente stays on the row just written.
    EXPECT_EQ(w.codiceCorrente(), 2);
    // An UPDATE is a command, so it runs in place. It sets PUNTI of customer 2 and reports one
    // changed row.
    w.ButtonEseguiClick();
    EXPECT_EQ(valori(QStringLiteral("SELECT PUNTI FROM CLIENTI WHERE CODICE = 2")), QStringList{QStringLiteral("5")});
    // Only two boxes appear in the whole test: the refusal while editing and the command's result.
    // The query run adds none.
    EXPECT_EQ(msg().texts(), (QStringList{QStringLiteral("Si prega di memorizzare le modifiche prima"),
                                          QStringLiteral("Script SQL eseguito correttamente\rRighe interessate: 1")}));
}

// A query is what the server says returns rows: a command word in an alias
// or a literal does not make it a command.
TEST_F(Finestre, storedSqlSelectWithCommandWordsShowsItsRows)
{
    TStoSQL w(m_context.get());
    // Both the alias CODICE_UPDATED and the literal 'UPDATE' contain a command word, yet the
    // statement must still be treated as a query.
    const QString testo = QStringLiteral("SELECT CODICE AS CODICE_UPDATED, 'UPDATE' AS K FROM CLIENTI");
    w.ButtonNuovoClick();
    w.EditTitolo->setText(QStringLiteral("Prova"));
    w.MemoSQL->setPlainText(testo);
    w.ButtonMemorizzaClick();
    // The boxes are cleared after saving, so only what Esegui shows is checked.
    msg().clear();
    w.ButtonEseguiClick();
    // The statement reaches the result display unchanged and no box is shown, so it was not run as
    // a command.
    EXPECT_EQ(m_mostrate, QStringList{testo});
    EXPECT_TRUE(msg().texts().isEmpty()) << msg().texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(Finestre, storedSqlBadStatementShowsTheServerMessageAndCommitsNothing)
{
    TStoSQL w(m_context.get());
    w.ButtonNuovoClick();
    w.EditTitolo->setText(QStringLiteral("Prova")); // a row without a title is not stored
    // NESSUNO is not a column of CLIENTI, so the server refuses the statement.
    w.MemoSQL->setPlainText(QStringLiteral("UPDATE CLIENTI SET NESSUNO = 1"));
    w.ButtonMemorizzaClick();
    w.ButtonEseguiClick();
    // Exactly one box appears: the failure, with no success box after it. Its text is the fixed
    // prefix followed by the server's message, which names the unknown column.
    ASSERT_EQ(msg().texts().size(), 1);
    EXPECT_TRUE(msg().texts()[0].startsWith(QStringLiteral("Esecuzione fallita. Controllare lo script SQL\r\n (")));
    EXPECT_TRUE(msg().texts()[0].contains(QStringLiteral("NESSUNO")));
}

TEST_F(Finestre, storedSqlWizardWhileBrowsingPutsTheRowInEditing)
{
    TStoSQL w(m_context.get());
    w.ButtonNuovoClick();
    w.EditTitolo->setText(QStringLiteral("Prova"));                   // a row without a title is not stored
    w.MemoSQL->setPlainText(QStringLiteral("SELECT * FROM CLIENTI")); // nor one without a text
    w.ButtonMemorizzaClick();
    // The Delete wizard is opened on a stored row that is only being browsed, not edited.
    w.ApriWizard(GruppoWizard::Delete);
    EXPECT_TRUE(w.PanelWizard->isEnabled());
    // The wizard group offers exactly three choices, and the second (index 1) is picked.
    const auto scelte = w.GroupWizard->findChildren<QAbstractButton *>();
    ASSERT_EQ(scelte.size(), 3);
    scelte[1]->setChecked(true);
    // Avanti writes the generated text into MemoSQL, disables the wizard panel and puts the row
    // into editing, which is why it can be saved next.
    w.ButtonAvantiClick();
    EXPECT_FALSE(w.PanelWizard->isEnabled());
    EXPECT_TRUE(w.inModifica());
    // The generated text separates lines with "\n" and leaves the placeholder "<Condizione>" for
    // the user to replace.
    EXPECT_EQ(w.MemoSQL->toPlainText(), QStringLiteral("DELETE FROM CLIENTI\nWHERE <Condizione>"));
    w.ButtonMemorizzaClick();
    // Once stored in STOSQL, the line break reads back as "\r". The CAST reads the SQL column as a
    // VARCHAR(100) for the comparison.
    EXPECT_EQ(valori(QStringLiteral("SELECT CAST(SQL AS VARCHAR(100)) FROM STOSQL")),
              QStringList{QStringLiteral("DELETE FROM CLIENTI\rWHERE <Condizione>")});
}

TEST_F(Finestre, storedSqlClosingWhileEditingIsRefused)
{
    TStoSQL w(m_context.get());
    w.ButtonNuovoClick();
    // close() during editing is refused with a box, and the window stays in editing.
    w.close();
    EXPECT_EQ(msg().texts(), QStringList{QStringLiteral(
                                 "Si prega di salvare o annullare le modifiche prima di chiudere la finestra")});
    // A Yes is queued for the box Annulla shows, so the cancel goes through.
    msg().queueAnswer(platform::Answer::Yes);
    w.ButtonAnnullaClick();
    EXPECT_FALSE(w.inModifica());
    // Cancelling the only, unsaved row leaves the archive empty again.
    EXPECT_EQ(w.righe(), 0);
    // With no rows, Elimina only shows a box and deletes nothing.
    w.ButtonEliminaClick();
    EXPECT_EQ(msg().texts().last(), QStringLiteral("Non ci sono record da cancellare!"));
}

TEST_F(Finestre, storedSqlAsksTheParametersBindsThemAndRemembersThem)
{
    TStoSQL w(m_context.get());
    w.ButtonNuovoClick();
    w.EditTitolo->setText(QStringLiteral("Prova")); // a row without a title is not stored
    // The statement has two named parameters, :NOME and :DA. The form shows one line for each, in
    // the order they appear in the text.
    w.MemoSQL->setPlainText(QStringLiteral("SELECT * FROM CLIENTI WHERE NOME = :NOME AND CODICE > :DA"));
    w.ButtonMemorizzaClick();
    QString titolo;
    // whenShown runs the lambda when the next Esegui opens the parameter dialog. The checks inside
    // it run before ButtonEseguiClick returns.
    test::whenShown<TParametriSQLForm>([&](TParametriSQLForm *d) {
        titolo = d->windowTitle();
        ASSERT_EQ(d->EditParametri.size(), 2u);
        // The apostrophe in O'NEIL travels as a bound value, so the statement text never has to
        // quote it.
        d->EditParametri[0]->setText(QStringLiteral("O'NEIL"));
        // DA is compared with CODICE, and "dieci" does not read as a whole number. OK is refused,
        // the dialog stays open and the box names both the parameter and the value.
        d->EditParametri[1]->setText(QStringLiteral("dieci"));
        d->ButtonOkClick(); // refused: stays open
        d->EditParametri[1]->setText(QStringLiteral("0"));
        d->ButtonOkClick();
    });
    // Esegui asks for the parameters before anything runs. The query is then shown with both
    // values bound.
    w.ButtonEseguiClick();
    EXPECT_EQ(titolo, QStringLiteral("Parametri della query - Ditta: DEMO"));
    EXPECT_EQ(msg().texts(),
              QStringList{QStringLiteral("Valore non valido per il parametro DA: \"dieci\" non è un numero intero")});
    ASSERT_EQ(m_mostrate.size(), 1);
    // m_parametriMostrati holds name/value pairs in the statement's order: NOME first, then DA.
    ASSERT_EQ(m_parametriMostrati.size(), 2u);
    EXPECT_EQ(m_parametriMostrati[0].first, QStringLiteral("NOME"));
    EXPECT_EQ(db::toText(m_parametriMostrati[0].second), QStringLiteral("O'NEIL"));
    // The second value is the corrected "0", not the refused "dieci".
    EXPECT_EQ(db::toText(m_parametriMostrati[1].second), QStringLiteral("0"));

    // Given up: nothing runs; the lines come back with the last values.
    QString ricordato;
    // On the next Esegui the dialog opens again already filled with the values last confirmed.
    // Annulla abandons the run.
    test::whenShown<TParametriSQLForm>([&](TParametriSQLForm *d) {
        ricordato = d->EditParametri[0]->text();
        d->ButtonAnnulla->click();
    });
    w.ButtonEseguiClick();
    EXPECT_EQ(ricordato, QStringLiteral("O'NEIL"));
    // Giving up shows nothing, so m_mostrate still holds only the first run.
    EXPECT_EQ(m_mostrate.size(), 1);

    // A command takes them too, instead of nulls.
    w.ButtonNuovoClick();
    w.EditTitolo->setText(QStringLiteral("Prova")); // a row without a title is not stored
    w.MemoSQL->setPlainText(QStringLiteral("UPDATE CLIENTI SET PUNTI = :PUNTI WHERE CODICE = :CODICE"));
    w.ButtonMemorizzaClick();
    test::whenShown<TParametriSQLForm>([](TParametriSQLForm *d) {
        // 7 goes to :PUNTI and 2 to :CODICE, following their order in the text.
        d->EditParametri[0]->setText(QStringLiteral("7"));
        d->EditParametri[1]->setText(QStringLiteral("2"));
        d->ButtonOkClick();
    });
    w.ButtonEseguiClick();
    EXPECT_EQ(msg().texts().last(), QStringLiteral("Script SQL eseguito correttamente\rRighe interessate: 1"));
    // Only customer 2 has PUNTI set afterwards, so the single result "2:7" shows both values were
    // bound.
    EXPECT_EQ(valori(QStringLiteral("SELECT CODICE || ':' || PUNTI FROM CLIENTI WHERE PUNTI IS NOT NULL")),
              QStringList{QStringLiteral("2:7")});
}

TEST_F(Finestre, resultWindowShowsAndCopiesAQueryWithParameters)
{
    // Parameters are passed as name/value pairs: NOME as text and C as a 64-bit integer. The WHERE
    // matches O'NEIL or customer 1, which gives two rows.
    TSelectRisForm ris(m_context.get(),
                       QStringLiteral("SELECT CODICE, NOME FROM CLIENTI WHERE NOME = :NOME OR CODICE = :C"), nullptr,
                       {{QStringLiteral("NOME"), db::FieldValue(QStringLiteral("O'NEIL"))},
                        {QStringLiteral("C"), db::Value(qint64(1))}});
    ris.apri();
    // fetchAll loads every row before rowCount is read.
    ris.GridRisultato->modello()->fetchAll();
    EXPECT_EQ(ris.GridRisultato->modello()->rowCount(), 2);
    int aperte = 0;
    // Sostituzione replaces TSelectRisForm::ApriQuery while apri is in scope, counting calls
    // instead of running the real one.
    const platform::hooks::Sostituzione<TSelectRisForm::ApriQuery> apri([&](TSelectRisForm &) { ++aperte; });
    // Elabora copies the result into TMP222 with the same bound values and calls ApriQuery exactly
    // once, without showing a box.
    ris.ButtonElaboraClick();
    EXPECT_EQ(aperte, 1);
    EXPECT_TRUE(msg().texts().isEmpty()) << msg().texts().join(QLatin1Char('\n')).toStdString();
    // Ordered by CODICE, ROSSI (customer 1) comes before O'NEIL.
    EXPECT_EQ(valori(QStringLiteral("SELECT NOME FROM TMP222 ORDER BY CODICE")),
              (QStringList{QStringLiteral("ROSSI"), QStringLiteral("O'NEIL")}));
}

TEST_F(Finestre, storedSqlCopiesAResultOnAnArchiveWhereTheTableAlreadyExisted)
{
    // As at every site: STOSQL is there before the window opens, and the
    // grid's layout tables are not.
    exec(creazioneStoSql().join(QLatin1Char('\n')));
    {
        // STOSQL already exists here, created from creazioneStoSql before the window is built, and
        // the window must still work.
        TStoSQL w(m_context.get());
        ASSERT_TRUE(w.funzionante());
        int aperte = 0;
        // The replacement covers both result windows created in the loop.
        const platform::hooks::Sostituzione<TSelectRisForm::ApriQuery> apri([&](TSelectRisForm &) { ++aperte; });
        // Two statements with different columns are copied in turn. The final check holds only the
        // second one's names, so each copy replaces what TMP222 held before.
        for (const char *sql : {"SELECT CODICE, NOME FROM CLIENTI", "SELECT NOME FROM CLIENTI WHERE CODICE > 1"}) {
            // Each result window takes the stored-SQL window as its parent.
            TSelectRisForm ris(m_context.get(), QString::fromLatin1(sql), &w);
            ris.apri();
            ris.ButtonElaboraClick();
        }
        EXPECT_EQ(aperte, 2);
        EXPECT_TRUE(msg().texts().isEmpty()) << msg().texts().join(QLatin1Char('\n')).toStdString();
    }
    // The entry commits the work transaction when the window has closed.
    EXPECT_NO_THROW(m_context->transaction().commit());
    EXPECT_EQ(valori(QStringLiteral("SELECT NOME FROM TMP222 ORDER BY NOME")),
              (QStringList{QStringLiteral("BIANCHI"), QStringLiteral("O'NEIL")}));
}

TEST_F(Finestre, storedSqlWithoutTitleOrTextIsNotStored)
{
    TStoSQL w(m_context.get());
    w.ButtonNuovoClick();
    // No title is typed, so saving is refused with "Specificare un titolo" and the row stays in
    // editing.
    w.MemoSQL->setPlainText(QStringLiteral("SELECT * FROM CLIENTI"));
    w.ButtonMemorizzaClick();
    EXPECT_TRUE(w.inModifica());
    w.EditTitolo->setText(QStringLiteral("Clienti"));
    // A text of only spaces and a newline counts as empty and gets "Specificare il testo SQL".
    w.MemoSQL->setPlainText(QStringLiteral("  \n "));
    w.ButtonMemorizzaClick();
    EXPECT_TRUE(w.inModifica());
    EXPECT_EQ(msg().texts(),
              (QStringList{QStringLiteral("Specificare un titolo"), QStringLiteral("Specificare il testo SQL")}));
    // Neither refused save wrote a row to STOSQL.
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
    // Used as the generated test name.
    const char *nome;
    // The statement typed into MemoSQL and saved before running.
    const char *testo;
    std::optional<platform::Answer> risposta; // to the question, when asked
    const char *messaggio;                    // the last box; nullptr: none after the question
    int clienti;                              // rows of CLIENTI afterwards
    int righeInPiu = 0;                       // rows added to CLIENTI beforehand
    bool blocco = false;                      // "Esegui block" instead of "Esegui"
};

// Parameterised form of the Finestre fixture: each instance runs one CasoComando.
class ComandoStoSql : public Finestre, public ::testing::WithParamInterface<CasoComando>
{ };

TEST_P(ComandoStoSql, saysTheRowsChangedAndAsksBeforeChangingThemAll)
{
    const CasoComando &c = GetParam();
    // Extra customers come from an EXECUTE BLOCK loop from code 10 to 9 + righeInPiu. For example,
    // 1500 adds codes 10 to 1509, which is 1500 rows named 'ALTRO'.
    if (c.righeInPiu)
        exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 10; BEGIN WHILE (I < %1) DO BEGIN "
                            "INSERT INTO CLIENTI (CODICE, NOME) VALUES (:I, 'ALTRO'); I = I + 1; END END")
                 .arg(10 + c.righeInPiu));
    TStoSQL w(m_context.get());
    w.ButtonNuovoClick();
    w.EditTitolo->setText(QStringLiteral("Prova"));
    w.MemoSQL->setPlainText(QString::fromUtf8(c.testo));
    w.ButtonMemorizzaClick();
    // The boxes are cleared after saving, so m holds only what the run shows.
    msg().clear();
    // An answer is queued only where a question is expected. A case that asks without one would
    // not match its expected boxes.
    if (c.risposta)
        msg().queueAnswer(*c.risposta);
    // CLIENTI starts with three rows, so prima is the count the question quotes: 3, or 1503 with
    // 1500 extra rows.
    const int prima = 3 + c.righeInPiu;
    if (c.blocco)
        w.ButtonEseguiBlockClick();
    else
        w.ButtonEseguiClick();
    const QList<platform::RecordedMessage> m = msg().messages();
    int i = 0;
    if (c.risposta) {
        ASSERT_GE(m.size(), 1);
        // The first box must be a Yes/No confirmation with No as default, naming the table and its
        // row count. 1503 is written "1.503" with a thousands point, while smaller counts appear
        // as plain numbers.
        EXPECT_EQ(m[0],
                  (platform::RecordedMessage{platform::Confirmation, QString(),
                                             QStringLiteral("Il comando modifica tutte le righe della tabella "
                                                            "CLIENTI (%1). Continuare?")
                                                 .arg(prima == 1503 ? QStringLiteral("1.503") : QString::number(prima)),
                                             platform::Buttons::YesNoDefaultNo}));
        // From here on, i indexes the box that follows the question.
        i = 1;
    }
    // With a message, exactly one box follows the question (if any). Without one, nothing follows:
    // a declined question ends the run.
    if (c.messaggio) {
        ASSERT_EQ(m.size(), i + 1);
        EXPECT_EQ(m[i].text, QString::fromUtf8(c.messaggio));
    } else {
        EXPECT_EQ(m.size(), i);
    }
    // The final row count of CLIENTI shows whether the command actually ran.
    EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI")), QStringList{QString::number(c.clienti)});
}

// "WhereOnlyInASubquery" still asks, because its WHERE filters the subquery, not CLIENTI. DDL
// reports success with no row count. "BlockOfPsqlRuns" deletes the customer whose code equals the
// row count (3), leaving 2 rows and no count line.
INSTANTIATE_TEST_SUITE_P(
    Casi, ComandoStoSql,
    ::testing::Values(CasoComando{"UpdateWithWhere", "UPDATE CLIENTI SET PUNTI = 5 WHERE CODICE > 1", std::nullopt,
                                  "Script SQL eseguito correttamente\rRighe interessate: 2", 3},
                      CasoComando{"InsertOneRow", "INSERT INTO CLIENTI (CODICE, NOME) VALUES (9, 'NERI')", std::nullopt,
                                  "Script SQL eseguito correttamente\rRighe interessate: 1", 4},
                      CasoComando{"DeleteAllDeclined", "DELETE FROM CLIENTI", platform::Answer::No, nullptr, 3},
                      CasoComando{"DeleteAllConfirmed", "DELETE FROM CLIENTI", platform::Answer::Yes,
                                  "Script SQL eseguito correttamente\rRighe interessate: 3", 0},
                      CasoComando{"UpdateAllWithThousands", "UPDATE CLIENTI SET PUNTI = 1", platform::Answer::Yes,
                                  "Script SQL eseguito correttamente\rRighe interessate: 1.503", 1503, 1500},
                      CasoComando{"WhereOnlyInASubquery",
                                  "UPDATE CLIENTI SET PUNTI = (SELECT COUNT(*) FROM RDB$DATABASE WHERE 1 = 1)",
                                  platform::Answer::No, nullptr, 3},
                      CasoComando{"DdlSaysNoCount", "CREATE TABLE NUOVA (A INTEGER)", std::nullopt,
                                  "Script SQL eseguito correttamente", 3},
                      // Lower case: the server, not the words, says it is a command.
                      CasoComando{"LowerCaseDeleteAsked", "delete from clienti", platform::Answer::No, nullptr, 3},
                      CasoComando{"LowerCaseUpdateRuns", "update clienti set punti = 2 where codice = 1", std::nullopt,
                                  "Script SQL eseguito correttamente\rRighe interessate: 1", 3},
                      CasoComando{"BlockDeleteAllDeclined", "delete from clienti", platform::Answer::No, nullptr, 3, 0,
                                  true},
                      CasoComando{"BlockUpdateAllDeclined", "UPDATE CLIENTI SET PUNTI = 22", platform::Answer::No,
                                  nullptr, 3, 0, true},
                      CasoComando{"BlockDeleteAllConfirmed", "delete from clienti", platform::Answer::Yes,
                                  "Script SQL eseguito correttamente\rRighe interessate: 3", 0, 0, true},
                      CasoComando{"BlockWithWhereNotAsked", "DELETE FROM CLIENTI WHERE CODICE = 1", std::nullopt,
                                  "Script SQL eseguito correttamente\rRighe interessate: 1", 2, 0, true},
                      CasoComando{"BlockOfPsqlRuns",
                                  "EXECUTE BLOCK AS DECLARE N INTEGER; BEGIN SELECT COUNT(*) FROM CLIENTI INTO :N; "
                                  "DELETE FROM CLIENTI WHERE CODICE = :N; END",
                                  std::nullopt, "Script SQL eseguito correttamente", 2, 0, true}),
    [](const auto &info) { return std::string(info.param.nome); });

} // namespace
