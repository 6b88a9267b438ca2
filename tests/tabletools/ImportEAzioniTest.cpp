// The work table from a file, the import window and the actions window.
#include "FinestreFixture.h"

using namespace vardof;
using namespace vardof::tabletools;
using vardof::tabletools::finestre::Finestre;

namespace {

TEST_F(Finestre, workTableFromAFileIsCreatedAndFilledThroughTheImportWindow)
{
    const QString file = m_dir.file(QStringLiteral("listino prezzi.csv"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("*A10_CODICE;A30_DESCRIZIONE;N2_PREZZO\r\nV1;Vite autofilettante zincata;0,25\r\nB1;Bullone;x\r\n");
    }
    TEdTabIBListTabForm lista(m_context.get());
    // The file is queued before the click, so the file dialog opened by ButtonImportTmpClick
    // returns it; the expected work table name is the file's base name without its space,
    // uppercased and prefixed with TMP_.
    m_services.fileDialogs().queueFile(file);
    lista.ButtonImportTmpClick();
    EXPECT_EQ(lista.tabellaScelta(), QStringLiteral("TMP_LISTINOPREZZI"));
    EXPECT_EQ(lista.fileImport(), file);

    // These fixture fields are set before the editor window is built, so that the import window it
    // opens gets the table and file chosen in the list.
    m_tabellaScelta = lista.tabellaScelta();
    m_fileScelto = file;
    TFormEdTab w(m_context.get(), 1);
    // The callback is registered before ButtonSelezioneClick opens the import window. File and
    // heading choice come from the list, so both controls are disabled. Closing the window after
    // the import lets ButtonSelezioneClick return.
    test::whenShown<TEdTabIBImportForm>([](TEdTabIBImportForm *d) {
        EXPECT_FALSE(d->ButtonFile->isEnabled());
        EXPECT_FALSE(d->CheckSaltaPrimaRiga->isEnabled());
        d->ButtonImportaClick();
        d->ButtonChiudi->click();
    });
    w.ButtonSelezioneClick();
    // "0,25" in the file is read back as 0.25: the comma decimal of the file becomes the server's
    // dot when PREZZO is cast to VARCHAR.
    EXPECT_EQ(valori(QStringLiteral("SELECT CODICE || ':' || COALESCE(CAST(PREZZO AS VARCHAR(20)), 'null') FROM "
                                    "TMP_LISTINOPREZZI ORDER BY CODICE")),
              QStringList{QStringLiteral("V1:0.25")}); // "x" is no price: its row is not stored
    EXPECT_TRUE(msg().texts().contains(
        QStringLiteral("Importazione effettuata\rRighe importate: 1\rRighe non importate: 1 (vedere il riepilogo)")))
        << msg().texts().join(QLatin1Char('|')).toStdString();
    // The status panel counts the rows in the table after the import, here the single accepted
    // row.
    EXPECT_EQ(w.Panel2->text(), QStringLiteral("Record presenti tabella TMP_LISTINOPREZZI : 1    "));
    // Opened empty, the grid measures its columns again on the rows imported.
    int descrizione = -1;
    // The column is found by its header text rather than by a fixed index, so the check does not
    // depend on the column order.
    for (int c = 0; c < w.DBGrid1->model()->columnCount(); ++c)
        if (w.DBGrid1->model()->headerData(c, Qt::Horizontal).toString() == QLatin1String("DESCRIZIONE"))
            descrizione = c;
    ASSERT_GE(descrizione, 0);
    // The column must be at least as wide as the longest imported value, which proves the widths
    // were measured after the rows arrived.
    EXPECT_GE(w.DBGrid1->columnWidth(descrizione),
              w.DBGrid1->fontMetrics().horizontalAdvance(QStringLiteral("Vite autofilettante zincata")));
}

// The end of an import says how it went: rows the server refused are
// counted, so that a run that stored nothing is not taken for a success.
struct EsitoImport
{
    const char *nome;
    // Appended to the fixed heading CODICE;NOME;PUNTI when the file is written.
    const char *dati; // the file, after its heading line
    platform::MessageKind tipo;
    const char *messaggio; // the last box shown
    const char *conteggio; // rows of CLIENTI afterwards
};

// Combines the window fixture with a gtest parameter, so each EsitoImport case runs as its own
// test.
class ImportEsito : public Finestre, public ::testing::WithParamInterface<EsitoImport>
{ };

TEST_P(ImportEsito, tellsHowManyRowsWereRefused)
{
    const EsitoImport &c = GetParam();
    const QString file = m_dir.file(QStringLiteral("clienti.csv"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The expected counts imply CLIENTI starts with 3 rows holding codes 1 and 2. Two new
        // codes give 5 rows, one clash with code 1 gives 4, and clashes on 1 and 2 give 3.
        f.write(QByteArray("CODICE;NOME;PUNTI\r\n") + c.dati);
    }
    TEdTabIBImportForm w(m_context.get(), QStringLiteral("CLIENTI"));
    w.EditFile->setText(file);
    // Answers the confirmation asked before the import starts.
    msg().queueAnswer(platform::Answer::Yes);
    w.ButtonImportaClick();
    const QList<platform::RecordedMessage> m = msg().messages();
    ASSERT_FALSE(m.isEmpty());
    EXPECT_EQ(m.last().kind, c.tipo);
    EXPECT_EQ(m.last().text, QString::fromUtf8(c.messaggio));
    EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI")), QStringList{QString::fromUtf8(c.conteggio)});
}

// The last argument names each generated test after the case's nome field.
INSTANTIATE_TEST_SUITE_P(
    Casi, ImportEsito,
    ::testing::Values(
        EsitoImport{"tutte", "4;VERDI;1\r\n5;NERI;2\r\n", platform::Information, "Importazione effettuata", "5"},
        EsitoImport{"una_rifiutata", "4;VERDI;1\r\n1;DOPPIO;2\r\n", platform::Warning,
                    "Importazione effettuata\rRighe importate: 1\rRighe non importate: 1 (vedere il riepilogo)", "4"},
        EsitoImport{"nessuna", "1;DOPPIO;1\r\n2;ANCHE;2\r\n", platform::Warning,
                    "Importazione effettuata\rRighe importate: 0\rRighe non importate: 2 (vedere il riepilogo)", "3"}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(Finestre, importStoppedSaysSoWithTheCounts)
{
    const QString file = m_dir.file(QStringLiteral("clienti.csv"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("CODICE;NOME;PUNTI\r\n4;VERDI;1\r\n5;NERI;2\r\n6;GIALLI;3\r\n");
    }
    TEdTabIBImportForm w(m_context.get(), QStringLiteral("CLIENTI"));
    w.EditFile->setText(file);
    msg().queueAnswer(platform::Answer::Yes); // Avviare l'importazione?
    msg().queueAnswer(platform::Answer::Yes); // Interrompere l'elaborazione?
    // Pressed as soon as the run lets input through, before its first row.
    QTimer::singleShot(0, w.ButtonInterrompi, &QPushButton::click);
    // The counts show the stop is honoured only after one row has gone in: 1 imported, 0 refused,
    // and CLIENTI grows from 3 to 4.
    w.ButtonImportaClick();
    const QList<platform::RecordedMessage> m = msg().messages();
    // Three boxes: the start confirmation, the stop confirmation and the final warning.
    ASSERT_EQ(m.size(), 3);
    EXPECT_EQ(m[2].kind, platform::Warning);
    EXPECT_EQ(m[2].text, QStringLiteral("Importazione interrotta\rRighe importate: 1\rRighe non importate: 0"));
    EXPECT_EQ(valori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI")), QStringList{QStringLiteral("4")});
}

TEST_F(Finestre, actionsAddCheckSaveAndLoad)
{
    TabellaEditor t(m_context->transaction(), QStringLiteral("CLIENTI"));
    // The window works on the editor's transaction and grid statement, and offers only the listed
    // columns as Campo1 choices.
    TAzioniForm w(t, t.statementGriglia(), {QStringLiteral("CODICE"), QStringLiteral("NOME")});
    w.ButtonAggiungiClick(); // code 0 without a column
    EXPECT_EQ(msg().texts(), QStringList{QStringLiteral("Specificare un valore per Campo1")});
    w.ComboCampo1->setCurrentText(QStringLiteral("NOME"));
    w.ButtonAggiungiClick();
    // Selects action number 5, which takes the two values below. The final check expects code 3's
    // NOME to read O´NEIL after the run.
    w.RadioAzioni->button(5)->setChecked(true);
    w.EditVal1->setText(QStringLiteral("'"));
    w.EditVal2->setText(QStringLiteral("´"));
    w.ButtonAggiungiClick();
    // Only two actions are stored, because the first click was refused and added nothing.
    ASSERT_EQ(w.sequenza().size(), 2u);
    EXPECT_EQ(w.GridRiepil->rowCount(), 2);
    const QString file = m_dir.file(QStringLiteral("azioni"));
    m_services.fileDialogs().queueFile(file);
    w.ButtonSalvaClick();
    // Saving appends .TXT to the chosen name.
    EXPECT_TRUE(QFile::exists(file + QStringLiteral(".TXT")));
    m_services.fileDialogs().queueFile(file + QStringLiteral(".TXT"));
    w.ButtonCaricaClick();
    // The count stays at 2 after loading, not 4, so loading replaces the sequence instead of
    // appending to it.
    EXPECT_EQ(w.sequenza().size(), 2u);
    // Confirms running the sequence.
    msg().queueAnswer(platform::Answer::Yes);
    w.ButtonEseguiClick();
    EXPECT_EQ(msg().texts().last(), QStringLiteral("Elaborazione completata"));
    EXPECT_EQ(valori(QStringLiteral("SELECT NOME FROM CLIENTI WHERE CODICE = 3")),
              QStringList{QStringLiteral("O´NEIL")});
}

} // namespace
