/*
 * Adds a linked table to the interrogation. The dialog opens compact, showing only the table
 * picker. Loading a table fills its columns, resets the pending TabellaDaAggiungere and expands
 * the join panel. The user then pairs linkable columns of the main side with columns of the new
 * table, marks which new columns to carry over in m_mostra (index for index with m_colonne), and
 * picks the join mode. Riporta hands the assembled table to aggiungiTabella and closes only if no
 * objection comes back; Annulla collapses the panel so another table can be picked.
 */
#include "qbe/ui/TIBAggForm.h"

#include "db/Error.h"
#include "entry/ui/TListTabForm.h"
#include "platform/Messages.h"
#include "qbe/ui/ElementiDialogo.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace vardof::qbe {

using namespace dialogo;

// The attachment and transaction are used only to list tables and read their columns; the result
// is written into tab.
TIBAggForm::TIBAggForm(const QString &ditta, db::Attachment &att, db::Transaction &tra, TabIntTmp &tab, QWidget *parent)
    : QDialog(parent)
    , m_att(att)
    , m_tra(tra)
    , m_tab(tab)
{
    setObjectName(QStringLiteral("TIBAggForm"));
    setWindowTitle(didascalia(QStringLiteral("Aggiungi tabella"), ditta));
    auto *l = new QVBoxLayout(this);
    auto *testa = new QHBoxLayout;
    ButtonNomeTabella = bottone(this, "ButtonNomeTabella", QStringLiteral("Tabella da aggiungere"));
    EditNomeTabella = new QLineEdit(this);
    EditNomeTabella->setObjectName(QStringLiteral("EditNomeTabella"));
    EditNomeTabella->setReadOnly(true);
    testa->addWidget(ButtonNomeTabella);
    testa->addWidget(EditNomeTabella, 1);
    l->addLayout(testa);

    PannelloJoin = new QWidget(this);
    PannelloJoin->setObjectName(QStringLiteral("PannelloJoin"));
    auto *pj = new QVBoxLayout(PannelloJoin);
    pj->setContentsMargins(0, 0, 0, 0);
    pj->addWidget(new QLabel(QStringLiteral("Impostazione Join"), PannelloJoin));
    auto *combo = new QGridLayout;
    combo->addWidget(new QLabel(QStringLiteral("Campi tabella principale"), PannelloJoin), 0, 0);
    combo->addWidget(new QLabel(QStringLiteral("Campi tabella collegata"), PannelloJoin), 0, 1);
    EditNomeCampiTabPrincipale = new QComboBox(PannelloJoin);
    EditNomeCampiTabPrincipale->setObjectName(QStringLiteral("EditNomeCampiTabPrincipale"));
    EditNomeCampiTabCollegata = new QComboBox(PannelloJoin);
    EditNomeCampiTabCollegata->setObjectName(QStringLiteral("EditNomeCampiTabCollegata"));
    combo->addWidget(EditNomeCampiTabPrincipale, 1, 0);
    combo->addWidget(EditNomeCampiTabCollegata, 1, 1);
    ButtonAggiungiAllaTab = bottone(PannelloJoin, "ButtonAggiungiAllaTab", QStringLiteral("Aggiungi alla tabella"));
    combo->addWidget(ButtonAggiungiAllaTab, 1, 2);
    pj->addLayout(combo);

    GridCollegamenti =
        lista(QStringLiteral("GridCollegamenti"),
              {QStringLiteral("Campo tabella principale"), QStringLiteral("Campo tabella collegata")}, PannelloJoin);
    // Widths are in average character widths so they follow the font. For example, a 7-pixel
    // character gives 25*7+8 = 183 pixels per column.
    const int carattere = fontMetrics().averageCharWidth();
    GridCollegamenti->setColumnWidth(0, 25 * carattere + 8);
    GridCollegamenti->setColumnWidth(1, 25 * carattere + 8);
    pj->addWidget(GridCollegamenti);
    pj->addWidget(navigatore(GridCollegamenti, PannelloJoin));

    // costruisciCampi must run before the connects below, because it creates GridCampi and the
    // buttons they attach to.
    pj->addLayout(costruisciCampi(), 1);
    l->addWidget(PannelloJoin, 1);

    auto *fondo = new QHBoxLayout;
    ButtonChiudi = bottone(this, "ButtonChiudi", QStringLiteral("Ch&iudi"));
    fondo->addStretch();
    fondo->addWidget(ButtonChiudi);
    l->addLayout(fondo);

    // A link may point at a column of the source table or at a reported
    // column of a table added before.
    EditNomeCampiTabPrincipale->addItems(colonneCollegabili(m_tab));
    EditNomeCampiTabPrincipale->setCurrentIndex(-1);

    connect(ButtonNomeTabella, &QPushButton::clicked, this, &TIBAggForm::ButtonNomeTabellaClick);
    connect(EditNomeTabella, &QLineEdit::textChanged, this, &TIBAggForm::EditNomeTabellaChange);
    connect(ButtonAggiungiAllaTab, &QPushButton::clicked, this, &TIBAggForm::ButtonAggiungiAllaTabClick);
    connect(ButtonSelezionaTutto, &QPushButton::clicked, this, &TIBAggForm::ButtonSelezionaTuttoClick);
    connect(ButtonDeselezionaTutto, &QPushButton::clicked, this, &TIBAggForm::ButtonDeselezionaTuttoClick);
    connect(ButtonAnnulla, &QPushButton::clicked, this, &TIBAggForm::ButtonAnnullaClick);
    connect(ButtonRiporta, &QPushButton::clicked, this, &TIBAggForm::ButtonRiportaClick);
    connect(ButtonChiudi, &QPushButton::clicked, this, &QDialog::reject);
    connect(GridCampi, &QTableWidget::cellDoubleClicked, this, [this] { SelezionaRigaInt(); });
    // The filter lets an F3 release on the column grid toggle the current row, the same as a
    // double-click.
    GridCampi->installEventFilter(this);
    // The dialog starts compact; the join panel appears only after a table has been loaded.
    comprimi();
}

QHBoxLayout *TIBAggForm::costruisciCampi()
{
    const int carattere = fontMetrics().averageCharWidth();
    auto *campi = new QHBoxLayout;
    auto *sinistra = new QVBoxLayout;
    sinistra->addWidget(new QLabel(QStringLiteral("Campi da riportare:"), PannelloJoin));
    GridCampi = lista(QStringLiteral("GridCampi"), {QStringLiteral("Campo"), QStringLiteral("M")}, PannelloJoin);
    // Integer arithmetic: with a 7-pixel character, 40*7/2+40 = 180 pixels for the name column.
    GridCampi->setColumnWidth(0, 40 * carattere / 2 + 40);
    GridCampi->setColumnWidth(1, 3 * carattere + 8);
    sinistra->addWidget(GridCampi);
    sinistra->addWidget(navigatore(GridCampi, PannelloJoin));
    campi->addLayout(sinistra, 1);
    auto *destra = new QVBoxLayout;
    ButtonSelezionaTutto = bottone(PannelloJoin, "ButtonSelezionaTutto", QStringLiteral("&Seleziona Tutto"));
    ButtonDeselezionaTutto = bottone(PannelloJoin, "ButtonDeselezionaTutto", QStringLiteral("&Deseleziona Tutto"));
    destra->addWidget(ButtonSelezionaTutto);
    destra->addWidget(ButtonDeselezionaTutto);
    auto *gruppo = new QGroupBox(QStringLiteral("Modalità Join"), PannelloJoin);
    gruppo->setObjectName(QStringLiteral("RadioModalitaJoin"));
    auto *lg = new QVBoxLayout(gruppo);
    RadioLeft = new QRadioButton(QStringLiteral("Left"), gruppo);
    RadioRight = new QRadioButton(QStringLiteral("Right (con buchi)"), gruppo);
    RadioLeftCondizioniPrima = new QRadioButton(QStringLiteral("Left (con condizioni prima)"), gruppo);
    RadioLeft->setObjectName(QStringLiteral("RadioLeft"));
    RadioRight->setObjectName(QStringLiteral("RadioRight"));
    RadioLeftCondizioniPrima->setObjectName(QStringLiteral("RadioLeftCondizioniPrima"));
    // Left is preselected, and modo also falls back to Left when neither of the other two is
    // checked.
    RadioLeft->setChecked(true);
    lg->addWidget(RadioLeft);
    lg->addWidget(RadioRight);
    lg->addWidget(RadioLeftCondizioniPrima);
    destra->addWidget(gruppo);
    auto *nota = new QLabel(QStringLiteral("Nota: nel terzo caso le condizioni prima possono filtrare vari record in "
                                           "tabella2, aumentando il numero buchi finale sui campi provenienti da "
                                           "tabella2"),
                            PannelloJoin);
    nota->setWordWrap(true);
    destra->addWidget(nota);
    destra->addStretch();
    ButtonAnnulla = bottone(PannelloJoin, "ButtonAnnulla", QStringLiteral("&Annulla"));
    ButtonRiporta = bottone(PannelloJoin, "ButtonRiporta", QStringLiteral("&Riporta"));
    destra->addWidget(ButtonAnnulla);
    destra->addWidget(ButtonRiporta);
    campi->addLayout(destra);
    return campi;
}

void TIBAggForm::comprimi()
{
    m_espansa = false;
    PannelloJoin->hide();
    // Clearing the minimum height lets the window shrink back after the panel is hidden.
    setMinimumHeight(0);
    centra(this, 560, 120);
}

void TIBAggForm::espandi()
{
    m_espansa = true;
    PannelloJoin->show();
    centra(this, 640, 535, 157);
}

bool TIBAggForm::eventFilter(QObject *watched, QEvent *event)
{
    // rilascioF3 picks out the F3 release. Returning true consumes it, so the grid never sees that
    // key.
    if (watched == GridCampi && rilascioF3(event)) {
        SelezionaRigaInt();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TIBAggForm::ButtonNomeTabellaClick()
{
    EditNomeTabella->setFocus();
    entry::TListTabForm picker(m_att, m_tra, this);
    picker.exec();
    // Only a Risposta of 1 counts as a confirmed pick; anything else leaves the current table as
    // it is.
    if (picker.Risposta != 1)
        return;
    const QString nome = picker.tabellaScelta();
    if (nome.isEmpty())
        return;
    // The same table picked again after "&Annulla" starts its links afresh:
    // the name does not change, so the field tells nothing by itself.
    if (nome == EditNomeTabella->text())
        EditNomeTabellaChange();
    else
        EditNomeTabella->setText(nome);
}

void TIBAggForm::EditNomeTabellaChange()
{
    // Clearing the field for a duplicate fires textChanged again. This flag stops that nested call
    // from running the whole handler a second time with an empty name.
    if (m_inCambio)
        return;
    // The linked-column selection is cleared first, so even the early returns below leave no stale
    // choice.
    EditNomeCampiTabCollegata->setCurrentIndex(-1);
    const QString nome = EditNomeTabella->text();
    // An empty name only returns focus to the field; links, columns and the panel are left as they
    // were.
    if (nome.isEmpty()) {
        EditNomeTabella->setFocus();
        return;
    }
    // For a table already present, the field is cleared and loaded state stays untouched, so the
    // panel keeps what it showed before.
    if (tabellaGiaPresente(m_tab, nome)) {
        platform::warning(kMsgTabellaPresente);
        m_inCambio = true;
        EditNomeTabella->clear();
        m_inCambio = false;
        return;
    }
    QStringList colonne;
    // If reading the columns fails, the panel is not expanded and the previously loaded columns
    // remain.
    try {
        colonne = colonneDiTabella(m_att, m_tra, nome);
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Impossibile aprire la tabella ") + nome, e.message());
        return;
    }
    EditNomeCampiTabCollegata->clear();
    EditNomeCampiTabCollegata->addItems(colonne);
    EditNomeCampiTabCollegata->setCurrentIndex(-1);
    // A fresh TabellaDaAggiungere drops any links of an earlier table. m_mostra is sized to the
    // columns with every entry 0, so nothing is carried over until marked.
    m_tabella = TabellaDaAggiungere{};
    m_tabella.nome = nome;
    m_colonne = colonne;
    m_mostra.assign(size_t(colonne.size()), 0);
    mostraCollegamenti();
    mostraCampi();
    espandi();
}

void TIBAggForm::ButtonAggiungiAllaTabClick()
{
    // Both combos need a selection; otherwise the click is silently ignored.
    if (EditNomeCampiTabPrincipale->currentIndex() < 0 || EditNomeCampiTabCollegata->currentIndex() < 0)
        return;
    m_tabella.aggiungiCollegamento(EditNomeCampiTabPrincipale->currentText(), EditNomeCampiTabCollegata->currentText());
    mostraCollegamenti();
}

void TIBAggForm::mostraCollegamenti()
{
    // The grid is rebuilt entirely from m_tabella.collegamenti, so it always mirrors the links
    // held there.
    GridCollegamenti->setRowCount(int(m_tabella.collegamenti.size()));
    for (int i = 0; i < int(m_tabella.collegamenti.size()); ++i) {
        cella(GridCollegamenti, i, 0, m_tabella.collegamenti[size_t(i)].first);
        cella(GridCollegamenti, i, 1, m_tabella.collegamenti[size_t(i)].second);
    }
}

void TIBAggForm::mostraCampi()
{
    // The current row is remembered and restored, so a toggle leaves the cursor on the same row
    // after the redraw.
    const int corrente = GridCampi->currentRow();
    GridCampi->setRowCount(int(m_colonne.size()));
    const QColor scelto = palette().color(QPalette::Window);
    for (int i = 0; i < int(m_colonne.size()); ++i) {
        // A marked column shows 1 in the M column and the window colour as its background; an
        // unmarked one shows 0 with the default colour.
        const bool si = m_mostra[size_t(i)] == 1;
        cella(GridCampi, i, 0, m_colonne[i], si ? scelto : QColor());
        cella(GridCampi, i, 1, QString::number(m_mostra[size_t(i)]), si ? scelto : QColor());
    }
    if (corrente >= 0 && corrente < GridCampi->rowCount())
        GridCampi->setCurrentCell(corrente, 0);
}

void TIBAggForm::SelezionaRigaInt()
{
    const int r = GridCampi->currentRow();
    if (r < 0 || r >= int(m_mostra.size()))
        return;
    // A row at 1 becomes 0; any other value becomes 1.
    m_mostra[size_t(r)] = m_mostra[size_t(r)] == 1 ? 0 : 1;
    mostraCampi();
}

void TIBAggForm::ButtonSelezionaTuttoClick()
{
    std::fill(m_mostra.begin(), m_mostra.end(), 1);
    mostraCampi();
}

void TIBAggForm::ButtonDeselezionaTuttoClick()
{
    std::fill(m_mostra.begin(), m_mostra.end(), 0);
    mostraCampi();
}

void TIBAggForm::ButtonAnnullaClick()
{
    // Only the linked combo is cleared: the name field and m_tabella are kept, which is why
    // picking the same name again has to call EditNomeTabellaChange explicitly.
    EditNomeCampiTabCollegata->clear();
    comprimi();
}

ModoJoin TIBAggForm::modo() const
{
    if (RadioRight->isChecked())
        return ModoJoin::Right;
    if (RadioLeftCondizioniPrima->isChecked())
        return ModoJoin::LeftCondizioniPrima;
    return ModoJoin::Left;
}

void TIBAggForm::ButtonRiportaClick()
{
    // Working on a copy means a refused table leaves m_tabella unchanged and the dialog open for
    // corrections.
    TabellaDaAggiungere t = m_tabella;
    t.nome = EditNomeTabella->text();
    t.modo = modo();
    t.colonne.clear();
    // Columns are taken only when the field still names the table whose columns were loaded. For
    // example, after a duplicate cleared the field, the name is empty, differs from the loaded
    // one, and t.colonne stays empty.
    if (t.nome == m_tabella.nome)
        for (int i = 0; i < int(m_colonne.size()); ++i)
            if (m_mostra[size_t(i)] == 1)
                t.colonne << m_colonne[i];
    // A non-empty text from aggiungiTabella is a refusal: it is shown as a warning and the dialog
    // stays open.
    const QString rifiuto = aggiungiTabella(m_tab, t);
    if (!rifiuto.isEmpty()) {
        platform::warning(rifiuto);
        return;
    }
    m_tabella = t;
    accept();
}

} // namespace vardof::qbe
