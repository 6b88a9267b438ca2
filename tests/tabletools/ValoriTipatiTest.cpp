// Values typed in the table tools as the screen shows them: dates day
// first, amounts with the decimal comma.
#include "FinestreFixture.h"

using namespace vardof;
using namespace vardof::tabletools;
using vardof::tabletools::finestre::Finestre;

namespace {

// Fixture that builds table ANAG with three rows: rows 1 and 2 carry an amount and a date, and row
// 3 has only its ID, so each test also shows how values are written over null cells.
class ValoriTipati : public Finestre
{
protected:
    // The base SetUp runs first so that exec has a database to work on; m_tabellaScelta then
    // points the forms at ANAG.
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
        // Null cells come back as the string '<null>' so they can be told apart from values; the
        // cast gives the server's own text, e.g. NUMERIC(15,2) 10 reads "10.00" and a date reads
        // "2020-05-20".
        return valori(QStringLiteral("SELECT COALESCE(CAST(%1 AS VARCHAR(30)), '<null>') FROM ANAG ORDER BY ID")
                          .arg(QLatin1String(campo)));
    }
    // Finds a column by its exact name with a linear scan of the grid source; returns -1 when no
    // column matches, which gives an invalid model index to callers.
    int indice(TFormEdTab &w, const char *campo)
    {
        for (int c = 0; c < w.sorgente()->numeroColonne(); ++c)
            if (w.sorgente()->colonna(c).name == QLatin1String(campo))
                return c;
        return -1;
    }
    void ripeti(TFormEdTab &w, const char *campo, const char *testo)
    {
        // Puts the grid cursor on row 0 of the column, queues the text as the answer to the input
        // prompt, then presses F3; only the column is taken from the cursor, since the test shows
        // every row changing.
        w.DBGrid1->setCurrentIndex(w.modello()->index(0, indice(w, campo)));
        msg().queueInput(QString::fromUtf8(testo));
        w.ButtonF3RipetiClick();
    }
};

// With no filter, F3 writes every row, row 3 included although its date was null; the four
// accepted calls make eight messages, a question and a count each.
TEST_F(ValoriTipati, f3ReadsTheTypedValueByTheColumnOnEveryRow)
{
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    ripeti(w, "DATAINSERIMENTO", "01/02/2024");
    EXPECT_EQ(colonna("DATAINSERIMENTO"), (QStringList{"2024-02-01", "2024-02-01", "2024-02-01"}));
    ripeti(w, "DATAINSERIMENTO", "15/03/2024");
    EXPECT_EQ(colonna("DATAINSERIMENTO"), (QStringList{"2024-03-15", "2024-03-15", "2024-03-15"}));
    ripeti(w, "FIDO", "1500,50");
    EXPECT_EQ(colonna("FIDO"), (QStringList{"1500.50", "1500.50", "1500.50"}));
    // The point is read as the thousands separator and the comma as the decimal one, so "1.234,50"
    // is stored as 1234.50.
    ripeti(w, "FIDO", "1.234,50");
    EXPECT_EQ(colonna("FIDO"), (QStringList{"1234.50", "1234.50", "1234.50"}));
    // Without a filter each one asks first (answered Sì) and tells the rows.
    QStringList attesi;
    for (int i = 0; i < 4; ++i)
        attesi << QStringLiteral("Il comando modifica tutte le righe della tabella ANAG (3). Continuare?")
               << QStringLiteral("Righe interessate: 3");
    EXPECT_EQ(msg().texts(), attesi);
    msg().clear();
    // The grid shows the stored date day first again on the last row, index 2.
    EXPECT_EQ(w.modello()->data(w.modello()->index(2, indice(w, "DATAINSERIMENTO"))).toString(),
              QStringLiteral("15/03/2024"));

    // Refused before any row is touched, with the reason.
    ripeti(w, "DATAINSERIMENTO", "31/02/2024");
    // Both values are refused, 31 February because it does not exist and "1500.50,1" by the number
    // rule; the checks below show the columns still hold the last accepted values.
    ripeti(w, "FIDO", "1500.50,1");
    EXPECT_EQ(
        msg().texts(),
        (QStringList{QStringLiteral("Valore non valido per il campo DATAINSERIMENTO: \"31/02/2024\" non è una data "
                                    "valida (gg/mm/aaaa)"),
                     QStringLiteral("Valore non valido per il campo FIDO: \"1500.50,1\" non è un numero (la virgola "
                                    "separa i decimali)")}));
    EXPECT_EQ(colonna("DATAINSERIMENTO"), (QStringList{"2024-03-15", "2024-03-15", "2024-03-15"}));
    EXPECT_EQ(colonna("FIDO"), (QStringList{"1234.50", "1234.50", "1234.50"}));
}

// The query form is built in its own block, so it is destroyed before F3; its condition on ID
// keeps rows 2 and 3, hence the two rows asserted below.
TEST_F(ValoriTipati, f3OnTheFilteredRowsOnly)
{
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    {
        qbe::TIBLQueryForm finestra(&w, 1, m_context->database(), m_context->transaction(), QStringLiteral("DEMO"),
                                    m_dir.path(), m_dir.path(), QStringLiteral("ANAG"));
        const int riga = finestra.tabIntTmp().indexOfNome(QStringLiteral("ID"));
        ASSERT_GE(riga, 0);
        finestra.tabIntTmp().setCondizione(riga, QStringLiteral("(XX.ID > 1)"));
        w.ButtonRitornaClick(finestra);
    }
    ASSERT_EQ(w.modello()->rowCount(), 2);
    ripeti(w, "DATAINSERIMENTO", "01/02/2024");
    // "1.500,5" reads as 1500.5 and the column scale writes it as 1500.50.
    ripeti(w, "FIDO", "1.500,5");
    // Under a filter nothing is asked; the rows changed are told.
    EXPECT_EQ(msg().texts(),
              (QStringList{QStringLiteral("Righe interessate: 2"), QStringLiteral("Righe interessate: 2")}));
    // Row 1 lies outside the filter and keeps the values it was inserted with.
    EXPECT_EQ(colonna("DATAINSERIMENTO"), (QStringList{"2020-05-20", "2024-02-01", "2024-02-01"}));
    EXPECT_EQ(colonna("FIDO"), (QStringList{"10.00", "1500.50", "1500.50"}));
}

// One cell edit case; nome names the test instance through the lambda at the end of the
// instantiation.
struct CasoCella
{
    const char *nome;
    const char *campo;
    const char *scritto;
    const char *atteso;  // row 1 as the server writes it
    const char *rifiuto; // the message; empty when posted
};

class CellaTipata : public ValoriTipati, public ::testing::WithParamInterface<CasoCella>
{ };

TEST_P(CellaTipata, isReadAsTheScreenShowsValues)
{
    const CasoCella &c = GetParam();
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    const QModelIndex cella = w.modello()->index(0, indice(w, c.campo));
    // The edit goes through the model as the grid would send it; the returned flag is false when
    // the value is refused.
    const bool postata = w.modello()->setData(cella, QString::fromUtf8(c.scritto), Qt::EditRole);
    EXPECT_EQ(colonna(c.campo).first(), QString::fromUtf8(c.atteso));
    // An empty rifiuto marks a case that must be posted.
    if (*c.rifiuto) {
        EXPECT_FALSE(postata);
        EXPECT_EQ(msg().texts(), QStringList{QString::fromUtf8(c.rifiuto)});
        // A refused text stays in the cell so it can be corrected in place.
        EXPECT_EQ(w.modello()->data(cella).toString(), QString::fromUtf8(c.scritto)) << "what was typed stays";
        return;
    }
    EXPECT_TRUE(postata);
    EXPECT_TRUE(msg().texts().isEmpty()) << msg().texts().join(QLatin1Char('\n')).toStdString();
}

// FIDO is NUMERIC(15,2), so "1,234" fails on its three decimals; "12.34,5" fails because its
// groups do not read as thousands; on refusal row 1 keeps 10.00 or its 2020 date, and NOME stays
// null.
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
        CasoCella{"TooManyDecimals", "FIDO", "1,234", "10.00",
                  "Valore non valido per il campo FIDO: \"1,234\" ha più di 2 decimali"},
        CasoCella{"DateRefused", "DATAINSERIMENTO", "31/02/2024", "2020-05-20",
                  "Valore non valido per il campo DATAINSERIMENTO: \"31/02/2024\" non è una data valida (gg/mm/aaaa)"},
        CasoCella{"TimestampDateAlone", "DATAORA", "15/03/2024", "2024-03-15 00:00:00.0000", ""},
        // Nothing is stored as "?" without a word.
        CasoCella{
            "NotCp1252", "NOME", "Caffè 漢", "<null>",
            "Valore non valido per il campo NOME: \"Caffè 漢\" contiene il carattere «漢» (U+6F22), che la codifica "
            "dell'archivio (CP1252) non può memorizzare"}),
    [](const auto &info) { return std::string(info.param.nome); });

// The stored statement has four parameters, filled in their order in the text: FIDO, DATA, ORA,
// ID.
TEST_F(ValoriTipati, storedSqlParametersAreReadAsTheScreenShowsValues)
{
    TStoSQL w(m_context.get());
    w.ButtonNuovoClick();
    w.EditTitolo->setText(QStringLiteral("Prova")); // a row without a title is not stored
    w.MemoSQL->setPlainText(
        QStringLiteral("UPDATE ANAG SET FIDO = :FIDO, DATAINSERIMENTO = :DATA, DATAORA = :ORA WHERE ID = :ID"));
    w.ButtonMemorizzaClick();
    const auto esegui = [&](const char *fido, const char *data, const char *ora, const char *id,
                            const char *correzione = nullptr) {
        // The handler must be registered before ButtonEseguiClick, because it is run when that
        // call shows the parameter dialog.
        test::whenShown<TParametriSQLForm>([=](TParametriSQLForm *d) {
            ASSERT_EQ(d->EditParametri.size(), 4u);
            d->EditParametri[0]->setText(QString::fromUtf8(fido));
            d->EditParametri[1]->setText(QString::fromUtf8(data));
            d->EditParametri[2]->setText(QString::fromUtf8(ora));
            d->EditParametri[3]->setText(QString::fromUtf8(id));
            d->ButtonOkClick();
            // The first OK is refused on the date and the dialog stays open; the corrected date is
            // then put into the same field and OK is pressed again.
            if (correzione) {
                d->EditParametri[1]->setText(QString::fromUtf8(correzione));
                d->ButtonOkClick();
            }
            // Closes the dialog if the OK presses left it open.
            if (d->isVisible())
                d->reject();
        });
        w.ButtonEseguiClick();
    };
    // Run one writes row 1 after the date is corrected to 01/02/2024; run two writes row 2; row 3
    // is never named and stays null.
    esegui("1.234,50", "31/02/2024", "15/03/2024", "1", "01/02/2024");
    esegui("1500,50", "15/03/2024", "01/02/2024 08:30", "2");
    // One refusal from run one, then one success per run, each success text joining its two lines
    // with a carriage return.
    EXPECT_EQ(
        msg().texts(),
        (QStringList{QStringLiteral("Valore non valido per il parametro DATA: \"31/02/2024\" non è una data valida "
                                    "(gg/mm/aaaa)"),
                     QStringLiteral("Script SQL eseguito correttamente\rRighe interessate: 1"),
                     QStringLiteral("Script SQL eseguito correttamente\rRighe interessate: 1")}));
    EXPECT_EQ(colonna("FIDO"), (QStringList{"1234.50", "1500.50", "<null>"}));
    EXPECT_EQ(colonna("DATAINSERIMENTO"), (QStringList{"2024-02-01", "2024-03-15", "<null>"}));
    // A date alone is that day at midnight for a parameter.
    EXPECT_EQ(colonna("DATAORA"), (QStringList{"2024-03-15 00:00:00.0000", "2024-02-01 08:30:00.0000", "<null>"}));
}

TEST_F(ValoriTipati, actionsCompareAndWriteDatesAndAmountsAsTyped)
{
    // The action form works on ANAG through a TabellaEditor and is offered three columns to choose
    // from.
    TabellaEditor t(m_context->transaction(), QStringLiteral("ANAG"));
    TAzioniForm w(t, t.statementGriglia(),
                  {QStringLiteral("ID"), QStringLiteral("FIDO"), QStringLiteral("DATAINSERIMENTO")});
    // Each call picks an action by its code, fills in the column and both values, and adds the
    // action to the list run by ButtonEseguiClick.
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
    // After the run only IDs 2 and 3 are left, and row 2 holds the date typed day first.
    EXPECT_EQ(colonna("DATAINSERIMENTO"), (QStringList{"2024-02-01", "<null>"}));
    EXPECT_EQ(colonna("FIDO"), (QStringList{"20.00", "<null>"}));
    EXPECT_EQ(valori(QStringLiteral("SELECT ID FROM ANAG ORDER BY ID")), (QStringList{"2", "3"}));

    // A value that does not read stops the run; nothing of it stays.
    msg().clear();
    aggiungi(3, "FIDO", "20", "1.500,5");
    // There is no month 13, so this second run fails; the FIDO action added before it is undone
    // too, and row 2 keeps 20.00.
    aggiungi(3, "DATAINSERIMENTO", "01/02/2024", "15/13/2024");
    msg().queueAnswer(platform::Answer::Yes);
    w.ButtonEseguiClick();
    EXPECT_EQ(msg().texts().last(),
              QStringLiteral("Elaborazione fallita\rValore non valido per il campo DATAINSERIMENTO: "
                             "\"15/13/2024\" non è una data valida (gg/mm/aaaa)"));
    EXPECT_EQ(colonna("FIDO"), (QStringList{"20.00", "<null>"}));
}

TEST_F(ValoriTipati, countsHaveTheThousandsPoint)
{
    // Adds IDs 4 to 1234, that is 1231 rows, which with the three from SetUp makes 1234.
    exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 4; BEGIN WHILE (I <= 1234) DO BEGIN "
                        "INSERT INTO ANAG (ID) VALUES (:I); I = I + 1; END END"));
    TFormEdTab w(m_context.get(), 1);
    w.ButtonSelezioneClick();
    QCoreApplication::processEvents(); // the count follows the first screen
    // The count is shown with the thousands point and a trailing pad of four spaces.
    EXPECT_EQ(w.Panel2->text(), QStringLiteral("Record presenti tabella ANAG : 1.234    "));
    // A row deleted in the grid is counted off the shown number.
    w.DBGrid1->setCurrentIndex(w.modello()->index(0, 0));
    msg().queueAnswer(platform::Answer::Yes);
    // The queued Yes answers the delete question, and the call returns true once the row is gone.
    ASSERT_TRUE(w.CancellaRiga());
    EXPECT_EQ(w.Panel2->text(), QStringLiteral("Record presenti tabella ANAG : 1.233    "));
    // Clearing the filter leaves the count at 1.233, so the deletion is kept in the total too.
    w.AnnullaFiltro();
    EXPECT_EQ(w.Panel2->text(), QStringLiteral("Record presenti tabella ANAG : 1.233    "));
}

} // namespace
