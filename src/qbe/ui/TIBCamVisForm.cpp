/*
 * A two-stage dialog that chooses which columns of a query's tables are visible and then rewrites
 * the interrogation rows to match. The constructor builds the table list from the interrogation
 * and the source table. A double click or an F3 release toggles a table, and "Mostra campi" reads
 * the columns of the chosen tables, disables the table grid and shows the column panel. On that
 * panel each column's state is changed the same way or in bulk. "Aggiorna e chiudi" rebuilds the
 * interrogation rows from both lists, replaces the contents of m_tab and accepts the dialog.
 */
#include "qbe/ui/TIBCamVisForm.h"

#include "db/Error.h"
#include "platform/Messages.h"
#include "qbe/ui/ElementiDialogo.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace vardof::qbe {

using namespace dialogo;

TIBCamVisForm::TIBCamVisForm(const QString &ditta, const QString &tabellaSorgente, db::Attachment &att,
                             db::Transaction &tra, TabIntTmp &tab, QWidget *parent)
    : QDialog(parent)
    , m_att(att)
    , m_tra(tra)
    , m_tab(tab)
{
    setObjectName(QStringLiteral("TIBCamVisForm"));
    setWindowTitle(didascalia(QStringLiteral("Elaborazione Campi Visibili"), ditta));
    auto *l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("TABELLE QUERY:"), this));
    GridTabelle = lista(QStringLiteral("GridTabelle"),
                        {QStringLiteral("Tabella"), QStringLiteral("L"), QStringLiteral("S")}, this);
    // Widths are counted in average character widths plus 8 pixels. With 7-pixel characters, for
    // example, the table name column is 31*7+8 = 225 pixels wide.
    const int carattere = fontMetrics().averageCharWidth();
    GridTabelle->setColumnWidth(0, 31 * carattere + 8);
    GridTabelle->setColumnWidth(1, 3 * carattere + 8);
    GridTabelle->setColumnWidth(2, 3 * carattere + 8);
    l->addWidget(GridTabelle, 1);
    auto *b1 = new QHBoxLayout;
    ButtonMostraCampi = bottone(this, "ButtonMostraCampi", QStringLiteral("&Mostra campi"));
    ButtonChiudi = bottone(this, "ButtonChiudi", QStringLiteral("Ch&iudi"));
    b1->addWidget(ButtonMostraCampi);
    b1->addWidget(ButtonChiudi);
    l->addLayout(b1);

    PannelloCampi = new QWidget(this);
    PannelloCampi->setObjectName(QStringLiteral("PannelloCampi"));
    auto *pc = new QVBoxLayout(PannelloCampi);
    pc->setContentsMargins(0, 0, 0, 0);
    pc->addWidget(new QLabel(QStringLiteral("CAMPI TABELLE SELEZIONATE:"), PannelloCampi));
    GridCampi = lista(QStringLiteral("GridCampi"), {QStringLiteral("Campo"), QStringLiteral("S")}, PannelloCampi);
    GridCampi->setColumnWidth(0, 40 * carattere + 8);
    GridCampi->setColumnWidth(1, 3 * carattere + 8);
    pc->addWidget(GridCampi, 1);
    pc->addWidget(navigatore(GridCampi, PannelloCampi));
    auto *b2 = new QHBoxLayout;
    ButtonRendiVisibili = bottone(PannelloCampi, "ButtonRendiVisibili", QStringLiteral("Rendi tutto vis."));
    ButtonRendiInvisibili = bottone(PannelloCampi, "ButtonRendiInvisibili", QStringLiteral("Rendi tutto invis."));
    ButtonAggiorna = bottone(PannelloCampi, "ButtonAggiorna", QStringLiteral("Aggiorna e chiudi"));
    ButtonAnnulla = bottone(PannelloCampi, "ButtonAnnulla", QStringLiteral("Annulla e chiudi"));
    for (QPushButton *b : {ButtonRendiVisibili, ButtonRendiInvisibili, ButtonAggiorna, ButtonAnnulla})
        b2->addWidget(b);
    pc->addLayout(b2);
    l->addWidget(PannelloCampi, 3);
    // The column panel stays hidden until ButtonMostraCampiClick has read the columns.
    PannelloCampi->hide();

    // m_tabelle is built from the interrogation rows and the source table before the grid first
    // draws it.
    m_tabelle = RiempiTabCVTmp1(m_tab, tabellaSorgente);
    mostraTabelle();

    connect(ButtonMostraCampi, &QPushButton::clicked, this, &TIBCamVisForm::ButtonMostraCampiClick);
    connect(ButtonChiudi, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonAggiorna, &QPushButton::clicked, this, &TIBCamVisForm::ButtonAggiornaClick);
    // mostraCampi rebuilds every cell, so both bulk buttons save the current row first and set it
    // back afterwards.
    connect(ButtonRendiVisibili, &QPushButton::clicked, this, [this] {
        const int r = GridCampi->currentRow();
        rendiTuttoVisibile(m_campi);
        mostraCampi();
        GridCampi->setCurrentCell(r, 0);
    });
    connect(ButtonRendiInvisibili, &QPushButton::clicked, this, [this] {
        const int r = GridCampi->currentRow();
        rendiTuttoInvisibile(m_campi);
        mostraCampi();
        GridCampi->setCurrentCell(r, 0);
    });
    connect(GridTabelle, &QTableWidget::cellDoubleClicked, this, [this] { SelezionaRiga(); });
    connect(GridCampi, &QTableWidget::cellDoubleClicked, this, [this] { SelezionaRiga2(); });
    GridTabelle->installEventFilter(this);
    GridCampi->installEventFilter(this);
    // The dialog is centred at 250 by 300 for the table stage; ButtonMostraCampiClick centres it
    // again at 640 by 480.
    centra(this, 250, 300);
}

bool TIBCamVisForm::eventFilter(QObject *watched, QEvent *event)
{
    // An F3 release on either grid acts like a double click on that grid's current row, and the
    // event is consumed. Every other event goes on to QDialog.
    if (rilascioF3(event)) {
        if (watched == GridTabelle) {
            SelezionaRiga();
            return true;
        }
        if (watched == GridCampi) {
            SelezionaRiga2();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TIBCamVisForm::mostraTabelle()
{
    // The current row survives the redraw. When there is none (-1), std::max makes the first row
    // current.
    const int corrente = GridTabelle->currentRow();
    GridTabelle->setRowCount(int(m_tabelle.size()));
    const QColor scelto = palette().color(QPalette::Window);
    for (int i = 0; i < int(m_tabelle.size()); ++i) {
        const TabellaCV &t = m_tabelle[size_t(i)];
        // Only tables whose Selezione is 1 take the window colour as background.
        const QColor sfondo = t.Selezione == 1 ? scelto : QColor();
        cella(GridTabelle, i, 0, t.NomeTabella, sfondo);
        cella(GridTabelle, i, 1, t.Lettera, sfondo);
        cella(GridTabelle, i, 2, QString::number(t.Selezione), sfondo);
    }
    GridTabelle->setCurrentCell(std::max(0, corrente), 0);
}

void TIBCamVisForm::SelezionaRiga()
{
    // Once the columns are on screen the table choice is frozen, because m_campi was built from
    // it.
    if (m_campiMostrati)
        return;
    const int r = GridTabelle->currentRow();
    if (r < 0 || r >= int(m_tabelle.size()))
        return;
    // The value flips between 1 and 0, and any value other than 1 becomes 1.
    m_tabelle[size_t(r)].Selezione = m_tabelle[size_t(r)].Selezione == 1 ? 0 : 1;
    mostraTabelle();
}

void TIBCamVisForm::ButtonMostraCampiClick()
{
    // At least one table must have Selezione 1; otherwise a warning shows and nothing changes.
    bool scelta = false;
    for (const TabellaCV &t : m_tabelle)
        scelta = scelta || t.Selezione == 1;
    if (!scelta) {
        platform::warning(kMsgSelezionareTabella);
        return;
    }
    // Each table's columns are read through the callback. On a db::Error the assignment never
    // happens, so m_campi stays as it was and the dialog remains at the table stage.
    try {
        m_campi = RiempiTabCVTmp2(m_tabelle, m_tab,
                                  [this](const QString &tabella) { return colonneDiTabella(m_att, m_tra, tabella); });
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Impossibile leggere le colonne delle tabelle scelte"), e.message());
        return;
    }
    // From here on SelezionaRiga does nothing, and the table buttons stay hidden.
    m_campiMostrati = true;
    ButtonMostraCampi->hide();
    ButtonChiudi->hide();
    GridTabelle->setEnabled(false);
    PannelloCampi->show();
    mostraCampi();
    GridCampi->setCurrentCell(0, 0);
    centra(this, 640, 480);
}

void TIBCamVisForm::mostraCampi()
{
    GridCampi->setRowCount(int(m_campi.size()));
    for (int i = 0; i < int(m_campi.size()); ++i) {
        const CampoCV &c = m_campi[size_t(i)];
        QColor sfondo;
        // Red marks CampoTestata, green CampoInUso and the window colour CampoPresente; any other
        // state gets a default QColor.
        if (c.Selezione == CampoTestata)
            sfondo = Qt::red;
        else if (c.Selezione == CampoInUso)
            sfondo = QColor(0, 255, 0);
        else if (c.Selezione == CampoPresente)
            sfondo = palette().color(QPalette::Window);
        cella(GridCampi, i, 0, c.NomeCampo, sfondo);
        cella(GridCampi, i, 1, QString::number(c.Selezione), sfondo);
    }
}

void TIBCamVisForm::SelezionaRiga2()
{
    const int r = GridCampi->currentRow();
    if (r < 0 || r >= int(m_campi.size()))
        return;
    // The state change itself is made by qbe::SelezionaRiga2 on the row's CampoCV; the grid then
    // redraws and keeps the same row.
    qbe::SelezionaRiga2(m_campi[size_t(r)]);
    mostraCampi();
    GridCampi->setCurrentCell(r, 0);
}

void TIBCamVisForm::ButtonAggiornaClick()
{
    // The new rows are computed before m_tab is cleared, because RiempiTabIntTmp2 reads m_tab.
    std::vector<RigaInt> nuove = RiempiTabIntTmp2(m_tab, m_tabelle, m_campi);
    m_tab.clear();
    m_tab.setRighe(std::move(nuove));
    accept();
}

} // namespace vardof::qbe
