// The grid's print: the columns of its stored layout (visible ones, in
// position order, widths from pixels), the command text, the layout file
// that exists only while the preview runs, the preview's pages.

#include "OutputDb.h"

#include "db/Statement.h"
#include "output/report/TQmtGridStampa.h"
#include "output/report/ui/FinestraAnteprima.h"
#include "output/report/ui/FinestraDisegno.h"
#include "output/report/ui/TStQmtGridForm.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

using namespace vardof;
using namespace vardof::output::report;

namespace {

// Fixture on the test database reached through att(). The first test to run creates STOASP1 and
// fills it with a stored grid layout. Every test then prints through a TQmtGridStampa that riempi
// points at those rows.
class StampaGriglia : public test::OutputDb
{
protected:
    void SetUp() override
    {
        OutputDb::SetUp();
        // Static, so the table is created and filled once for the whole run. Later tests find the
        // rows left by the first, and none of them changes those rows.
        static bool creata = false;
        if (!creata) {
            db::Transaction t(att());
            db::executeSql(t, QStringLiteral("CREATE TABLE STOASP1 (CODICEPROGETTO INTEGER, CODICESITUAZIONE INTEGER, "
                                             "CODICEUTENTE INTEGER, NOMECAMPO VARCHAR(31), NOMECOLONNA VARCHAR(60), "
                                             "LARGHEZZA INTEGER, VISIBILE SMALLINT, POSIZIONE INTEGER)"));
            // The CREATE is committed on its own, and the rows go in through a second transaction
            // started after it.
            t.commit();
            // The fourth row belongs to user 8 and has POSIZIONE 0 like IMPORTO; it must stay out
            // of user 7's columns.
            db::Transaction u(att());
            // Project 526, situation 3, user 7: NOME hidden, IMPORTO before ID.
            for (const char *sql : {"INSERT INTO STOASP1 VALUES (526, 3, 7, 'ID', 'Codice', 76, 1, 2)",
                                    "INSERT INTO STOASP1 VALUES (526, 3, 7, 'NOME', 'Nome', 300, 0, 1)",
                                    "INSERT INTO STOASP1 VALUES (526, 3, 7, 'IMPORTO', 'Importo', 189, 1, 0)",
                                    "INSERT INTO STOASP1 VALUES (526, 3, 8, 'NOTE', 'Note', 189, 1, 0)"})
                db::executeSql(u, QString::fromUtf8(sql));
            u.commit();
            creata = true;
        }
    }

    // Points the print at the seeded layout (526, 3, 7), at a SELECT and a title, at the test's
    // output folder for its layout file, and at att() for the STOASP1 rows.
    void riempi(TQmtGridStampa &s)
    {
        s.CodiceProgetto = 526;
        s.CodiceSituazione = 3;
        s.Utente = 7;
        s.NomeTitolo = QStringLiteral("PROVA");
        s.TestoSQL = QStringLiteral("SELECT * FROM PROVA ORDER BY ID");
        s.DirBin = m_out.path();
        s.DatabaseImpostazioni = &att();
    }
};

} // namespace

// Of user 7's three rows, NOME has VISIBILE 0, so two columns remain. Ordering by POSIZIONE gives
// IMPORTO (0) before ID (2), and user 8's NOTE never enters.
TEST_F(StampaGriglia, readsTheVisibleColumnsInPositionOrder)
{
    TQmtGridStampa s;
    riempi(s);
    const auto c = s.colonne();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].nomeCampo, QStringLiteral("IMPORTO"));
    // The width comes straight from the stored LARGHEZZA, 189.
    EXPECT_EQ(c[0].larghezzaPixel, 189);
    // The second column is ID, and it carries its stored title rather than its field name.
    EXPECT_EQ(c[1].nomeColonna, QStringLiteral("Codice"));
}

TEST_F(StampaGriglia, namesItsLayoutOnceAndBuildsTheCommandText)
{
    // A fixed time makes the name predictable: year, month, day, hours, minutes, seconds and
    // three-digit milliseconds run together, so 8:05:09.042 ends the name in 080509042.
    TQmtGridStampa s(QDateTime(QDate(2026, 12, 10), QTime(8, 5, 9, 42)));
    riempi(s);
    EXPECT_EQ(s.nomeFileLayout(), QStringLiteral("StQmtGrid_20261210080509042.LST"));
    // The path is DirBin, then a report folder, then the name. testoComando below embeds this same
    // path, so the name stays the same across calls.
    EXPECT_EQ(s.percorsoLayout(), m_out.path() + QStringLiteral("/report/StQmtGrid_20261210080509042.LST"));
    // With true, the command asks for a direct preview, and the title is Stampa followed by
    // NomeTitolo.
    EXPECT_EQ(s.testoComando(true),
              QStringLiteral("<QMTForm><SQLStampa>SELECT * FROM PROVA ORDER BY ID</SQLStampa><NomeReport>")
                  + s.percorsoLayout()
                  + QStringLiteral("</NomeReport><TitoloStampa>Stampa PROVA</TitoloStampa>"
                                   "<AnteprimaDiretta>1</AnteprimaDiretta></QMTForm>"));
    // With false, the last element asks to edit the report directly instead.
    EXPECT_TRUE(s.testoComando(false).endsWith(QStringLiteral("<EditaReportDiretto>1</EditaReportDiretto></QMTForm>")));
}

// The window is named after the one whose grid is printed, not after the
// grid's table (STOQUER in the stored-query registry).
TEST_F(StampaGriglia, isCaptionedAfterTheWindowOfTheGrid)
{
    TQmtGridStampa s;
    riempi(s);
    s.NomeTitolo = QStringLiteral("STOQUER");
    QWidget registro;
    registro.setWindowTitle(QStringLiteral("Query Generica - Ditta: DEMO"));
    // With a parent window, the caption is Stampa - followed by that window's title; without one,
    // it falls back to Stampa and NomeTitolo.
    EXPECT_EQ(TStQmtGridForm(&registro, s).windowTitle(), QStringLiteral("Stampa - Query Generica - Ditta: DEMO"));
    EXPECT_EQ(TStQmtGridForm(nullptr, s).windowTitle(), QStringLiteral("Stampa STOQUER"));
}

TEST_F(StampaGriglia, previewsTheRowsAndLeavesNoLayoutFile)
{
    // Collects the messages the form would show, so the test can require that none appears.
    platform::ScopedServices servizi;
    TQmtGridStampa s;
    riempi(s);
    TStQmtGridForm finestra(nullptr, s);
    finestra.EditIntestazione1->setText(QStringLiteral("Prove"));
    finestra.CheckNumeraPagine->setChecked(true);
    bool esisteDurante = false;
    int pagine = -1;
    QByteArray layout;
    // esegui stands in for running the preview. It is called while the preview is open, so the
    // layout file is read at that moment.
    finestra.esegui = [&](FinestraAnteprima &a) {
        QFile f(s.percorsoLayout());
        esisteDurante = f.open(QIODevice::ReadOnly);
        layout = f.readAll();
        pagine = a.pagine();
        return 0;
    };
    finestra.ButtonAnteprimaClick();
    EXPECT_TRUE(servizi.messages().texts().isEmpty())
        << servizi.messages().texts().join(QLatin1Char('|')).toStdString();
    // The layout existed while the preview ran, carried the heading typed into EditIntestazione1,
    // and listed IMPORTO but not the hidden NOME.
    EXPECT_TRUE(esisteDurante);
    EXPECT_EQ(pagine, 1);
    EXPECT_TRUE(layout.contains("Text=\"Prove\""));
    EXPECT_TRUE(layout.contains("Text=IMPORTO"));
    EXPECT_FALSE(layout.contains("Text=NOME"));
    // Once the preview returns, the layout file is gone.
    EXPECT_FALSE(QFile::exists(s.percorsoLayout()));
}

TEST_F(StampaGriglia, aStatementTheServerRefusesIsToldAndLeavesNoLayoutFile)
{
    platform::ScopedServices servizi;
    TQmtGridStampa s;
    riempi(s);
    // A table the database does not have, so the statement fails before any preview.
    s.TestoSQL = QStringLiteral("SELECT * FROM NON_ESISTE");
    TStQmtGridForm finestra(nullptr, s);
    int anteprime = 0;
    finestra.esegui = [&](FinestraAnteprima &) { return ++anteprime; };
    finestra.ButtonAnteprimaClick();
    // The preview is never reached; the counter would have risen on the first call.
    EXPECT_EQ(anteprime, 0);
    const QStringList testi = servizi.messages().texts();
    // Exactly one message: the access-error text, a carriage return, then the server's text, which
    // names the missing table.
    ASSERT_EQ(testi.size(), 1);
    EXPECT_TRUE(testi[0].startsWith(QStringLiteral("Errore nell'accesso alla stampa:\r"))) << testi[0].toStdString();
    EXPECT_TRUE(testi[0].contains(QStringLiteral("NON_ESISTE"))) << testi[0].toStdString();
    EXPECT_FALSE(QFile::exists(s.percorsoLayout()));
}

// "Apri editazione report": our designer on the grid's layout, its preview
// printing the rows as edited; the layout goes when the designer closes.
TEST_F(StampaGriglia, theDesignerOpensTheLayoutAndPreviewsItsEdits)
{
    platform::ScopedServices servizi;
    TQmtGridStampa s;
    riempi(s);
    TStQmtGridForm finestra(nullptr, s);
    finestra.EditIntestazione1->setText(QStringLiteral("Prove"));
    QString aperto;
    int pagine = -1;
    // eseguiDisegno stands in for running the designer; the cast proves the dialog handed over is
    // a FinestraDisegno.
    finestra.eseguiDisegno = [&](QDialog &d) {
        auto *f = qobject_cast<FinestraDisegno *>(&d);
        EXPECT_TRUE(f);
        if (!f)
            return 0;
        // Captured for the later check that the designer worked on percorsoLayout itself.
        aperto = f->file();
        EXPECT_TRUE(QFile::exists(aperto));
        // One row per visible column of the stored layout.
        EXPECT_EQ(f->TabellaColonne->rowCount(), 2);
        f->TabellaColonne->item(1, FinestraDisegno::Titolo)->setText(QStringLiteral("Numero"));
        // The designer's preview goes through finestra.esegui as well, which records the pages.
        f->ButtonAnteprima->click();
        return 0;
    };
    finestra.esegui = [&](FinestraAnteprima &a) {
        pagine = a.pagine();
        return 0;
    };
    finestra.AzioneEditaReport->trigger();
    EXPECT_EQ(aperto, s.percorsoLayout());
    EXPECT_EQ(pagine, 1);
    EXPECT_TRUE(servizi.messages().texts().isEmpty())
        << servizi.messages().texts().join(QLatin1Char('|')).toStdString();
    // Closing the designer removed the layout file.
    EXPECT_FALSE(QFile::exists(s.percorsoLayout()));
}
