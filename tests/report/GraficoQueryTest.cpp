// "&Grafico" of the query window, offscreen on an answer of the archive:
// the chart window opens over the answer with the query window's font and
// charts it. With VARDOF_GRAFICI_DIR set, pictures of the windows are kept
// there to be looked at.

#include "FinestraProva.h"

#include "output/report/ui/grafico/FinestraGrafico.h"
#include "output/report/ui/grafico/TGraficoForm.h"
#include "platform/LocalTable.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"
#include "qbe/ui/TIBLQueryForm.h"
#include "support/ModalDialogs.h"

#include <QChart>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

using namespace vardof;
using namespace vardof::output::report;

namespace {

// Drives the query window's chart button end to end, offscreen. The fixture opens an answer, and
// whenShown catches the chart form when it appears. Inside that callback the test plays the user:
// it picks NOME and IMPORTO, adds an extra value field and draws the chart, saving what it sees
// into locals that are checked once the click returns. Local tables are swapped for scripted ones
// around the run, so the point table the chart writes can be looked up afterwards. foto saves
// window pictures only when the environment variable names a folder.
class GraficoQuery : public test::FinestraProva
{
protected:
    // Saves a picture of w as <nome>.png in the folder named by VARDOF_GRAFICI_DIR, for looking at
    // by eye; it checks nothing.
    void foto(QWidget *w, const char *nome)
    {
        // Without the variable nothing is grabbed, so ordinary runs write no files.
        if (!qEnvironmentVariableIsSet("VARDOF_GRAFICI_DIR"))
            return;
        w->grab().save(qEnvironmentVariable("VARDOF_GRAFICI_DIR") + QLatin1Char('/') + QLatin1String(nome)
                       + QStringLiteral(".png"));
    }
};

} // namespace

TEST_F(GraficoQuery, theChartWindowChartsTheAnswer)
{
    platform::ScopedServices servizi;
    auto tabelle = std::make_shared<platform::ScriptedLocalTables>();
    // setLocalTables returns the tables in use; they are kept here so they can be put back after
    // the click.
    auto prima = platform::setLocalTables(tabelle);
    const auto finestra = apriRisposta();
    qbe::TIBLQueryForm &w = *finestra;
    ASSERT_TRUE(w.rispostaVisibile());
    auto *grafico = w.findChild<QPushButton *>(QStringLiteral("ButtonGrafico"));
    ASSERT_NE(grafico, nullptr);
    ASSERT_TRUE(grafico->isEnabled());

    // aperta and serie act as sentinels: if the form never shows, aperta stays false, and if no
    // chart is drawn, serie stays -1. The checks below then catch either case.
    bool aperta = false;
    QStringList x;
    int serie = -1;
    // The callback is registered before the click. It does all the user's work on the open form
    // and closes it with ButtonChiudi at its end.
    test::whenShown<TGraficoForm>([&](TGraficoForm *f) {
        aperta = true;
        EXPECT_EQ(f->parentWidget(), &w);
        EXPECT_EQ(f->font(), w.font());
        for (int i = 0; i < f->EditDescrizione1->count(); ++i)
            x << f->EditDescrizione1->itemText(i);
        // Fields are chosen by their text rather than by index, so the order of the lists does not
        // change what is charted.
        f->EditDescrizione1->setCurrentIndex(f->EditDescrizione1->findText(QStringLiteral("NOME")));
        f->EditValore->setCurrentIndex(f->EditValore->findText(QStringLiteral("IMPORTO")));
        foto(f, "finestra_grafici");
        f->ButtonCampiValoriAggiuntivi->click();
        // Selects the first entry of the extra value fields. ButtonOK then confirms the choice
        // before the chart is drawn.
        f->ListBox2->item(0)->setSelected(true);
        foto(f, "finestra_grafici_scelta");
        f->ButtonOK->click();
        f->RadioGroup2->setItemIndex(0);
        f->ButtonVisualizza->click();
        // ultimoGrafico can be null when no chart window was opened, and serie then keeps -1.
        if (FinestraGrafico *g = f->ultimoGrafico()) {
            serie = int(g->dati().serie.size());
            foto(g, "stampa_grafico");
        }
        f->ButtonChiudi->click();
    });
    grafico->click();
    // The previous tables are put back before the checks run.
    platform::setLocalTables(prima);
    EXPECT_TRUE(aperta);
    EXPECT_EQ(x, (QStringList{"ID", "NOME", "IMPORTO", "QTA", "PREZZO", "DATA", "ORA", "MOMENTO"}));
    EXPECT_EQ(serie, 2);
    // On failure, the stream prints every message joined by '|', so the unexpected text can be
    // seen.
    EXPECT_TRUE(servizi.messages().texts().isEmpty())
        << servizi.messages().texts().join(QLatin1Char('|')).toStdString();
    // The standard point table stays in the working folder.
    EXPECT_TRUE(tabelle->exists(m_out.path() + QStringLiteral("/QUERY/RISPTMP/GRAFTMP/GRAFTMP.DB")));
    // Closes the query window that the fixture opened.
    w.ButtonChiudiClick();
}
