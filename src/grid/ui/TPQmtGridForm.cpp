/*
 * Builds three dialogs for a grid's stored layout. The personalisation window reads the rows
 * through Personalizzazione into m_righe and shows them in a five-column table. Each edit of a
 * title, a visibility tick or a colour updates the matching entry of m_righe and writes it at once
 * with aggiorna. done then commits with conferma, however the window is closed. The m_caricamento
 * flag keeps the itemChanged signals the table raises while it is filled or coloured from being
 * taken as user edits. The warning dialog answers through Risposta, and the user-choice dialog
 * accepts only a whole number.
 */
#include "grid/ui/TPQmtGridForm.h"

#include "db/Error.h"
#include "grid/ModelloGriglia.h"
#include "grid/ui/TQmtGrid.h"
#include "platform/Hooks.h"
#include "platform/Messages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vardof::grid {

namespace {
// Joins the heading and the server's message with a carriage return, the line break the messages
// in these files use.
QString erroreConServer(const QString &testa, const db::Error &e)
{
    return testa + QLatin1Char('\r') + e.message();
}
} // namespace

// The key is stored as project, situation, user, not in the order of the parameters.
// m_personalizzazione is built from m_tabella and m_chiave, so it relies on those members being
// declared before it.
TPQmtGridForm::TPQmtGridForm(QWidget *owner, const QString &tabella, int progetto, int utente, int situazione,
                             db::Attachment &impostazioni)
    : QDialog(owner)
    , m_tabella(tabella.isEmpty() ? TabellaAspettoPredefinita : tabella)
    , m_chiave{progetto, situazione, utente}
    , m_db(impostazioni)
    , m_personalizzazione(std::make_unique<Personalizzazione>(impostazioni, m_tabella, m_chiave))
{
    setObjectName(QStringLiteral("PQmtGridForm"));
    // Five columns, in the order of the enum from ColNomeCampo to ColPosizione.
    DBGrid1 = new QTableWidget(0, 5, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("NomeCampo"), QStringLiteral("NomeColonna"),
                                        QStringLiteral("ColoreColonna"), QStringLiteral("Visibile"),
                                        QStringLiteral("Posizione")});
    DBGrid1->setColumnHidden(ColPosizione, true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setStretchLastSection(false);
    DBGrid1->setColumnWidth(ColNomeCampo, 150);
    DBGrid1->setColumnWidth(ColNomeColonna, 170);
    DBGrid1->setColumnWidth(ColColore, 90);
    DBGrid1->setColumnWidth(ColVisibile, 60);

    SpeedButton1 = new QPushButton(QStringLiteral("Cambia Colore"), this);
    ButtonColoreDefault = new QPushButton(QStringLiteral("Colore Default"), this);
    ButtonAspettoBase = new QPushButton(QStringLiteral("Aspetto Base"), this);
    ButtonAcqAspettoDa = new QPushButton(QStringLiteral("Acq. aspetto da"), this);
    ButtonChiudi = new QPushButton(QStringLiteral("Ch&iudi"), this);
    const struct
    {
        QWidget *w;
        const char *name;
    } nomi[] = {{SpeedButton1, "SpeedButton1"},
                {ButtonColoreDefault, "ButtonColoreDefault"},
                {ButtonAspettoBase, "ButtonAspettoBase"},
                {ButtonAcqAspettoDa, "ButtonAcqAspettoDa"},
                {ButtonChiudi, "ButtonChiudi"}};
    for (const auto &n : nomi)
        n.w->setObjectName(QLatin1String(n.name));
    // With no auto-default button, Enter pressed while a title is being edited does not also press
    // a button of the window.
    for (QPushButton *b : {SpeedButton1, ButtonColoreDefault, ButtonAspettoBase, ButtonAcqAspettoDa, ButtonChiudi})
        b->setAutoDefault(false);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(SpeedButton1);
    pulsanti->addWidget(ButtonColoreDefault);
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonAspettoBase);
    pulsanti->addWidget(ButtonAcqAspettoDa);
    pulsanti->addWidget(ButtonChiudi);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);
    layout->addLayout(pulsanti);
    resize(560, 380);

    connect(SpeedButton1, &QPushButton::clicked, this, &TPQmtGridForm::SpeedButton1Click);
    connect(ButtonColoreDefault, &QPushButton::clicked, this, &TPQmtGridForm::ButtonColoreDefaultClick);
    connect(ButtonChiudi, &QPushButton::clicked, this, &TPQmtGridForm::ButtonChiudiClick);
    // Title edits and ticks of the visibility box both arrive here. Changes the code itself makes
    // while m_caricamento is set are ignored.
    connect(DBGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_caricamento)
            rigaModificata(item->row());
    });

    CaricaGriglia();
}

TPQmtGridForm::~TPQmtGridForm() = default;

void TPQmtGridForm::CaricaGriglia()
{
    // Set for the whole filling, so each setItem and setCheckState below writes nothing back to
    // the database.
    m_caricamento = true;
    m_righe = m_personalizzazione->carica();
    DBGrid1->setRowCount(int(m_righe.size()));
    for (int i = 0; i < int(m_righe.size()); ++i) {
        const RigaPersonalizzazione &r = m_righe[size_t(i)];
        // The field name and the colour cells have no ItemIsEditable flag: only the title is typed
        // in, and colours change only through the two colour buttons.
        auto *nome = new QTableWidgetItem(r.nomeCampo);
        nome->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        DBGrid1->setItem(i, ColNomeCampo, nome);
        DBGrid1->setItem(i, ColNomeColonna, new QTableWidgetItem(r.nomeColonna));
        auto *colore = new QTableWidgetItem;
        colore->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        DBGrid1->setItem(i, ColColore, colore);
        auto *visibile = new QTableWidgetItem;
        visibile->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // A missing value counts as visible. For example, nullopt or 2 is ticked, and only 0 is
        // unticked.
        visibile->setCheckState(r.visibile.value_or(1) != 0 ? Qt::Checked : Qt::Unchecked);
        DBGrid1->setItem(i, ColVisibile, visibile);
        DBGrid1->setItem(i, ColPosizione,
                         new QTableWidgetItem(r.posizione ? QString::number(*r.posizione) : QString()));
        mostraColore(i);
    }
    // The first row's title becomes current, so the colour buttons have a row to act on at once.
    if (!m_righe.empty())
        DBGrid1->setCurrentCell(0, ColNomeColonna);
    m_caricamento = false;
}

void TPQmtGridForm::mostraColore(int riga)
{
    const std::optional<int> v = m_righe[size_t(riga)].colore;
    // A colour of 0, or none at all, is shown as the palette's base colour rather than as black.
    const QColor c = v && *v != 0 ? coloreDa(*v) : palette().color(QPalette::Base);
    // The flag is saved and put back, not simply cleared. Called during loading it stays set, and
    // called after a button press it returns to false. In both cases setBackground's itemChanged
    // writes nothing.
    const bool caricamento = m_caricamento;
    m_caricamento = true;
    DBGrid1->item(riga, ColColore)->setBackground(c);
    m_caricamento = caricamento;
}

void TPQmtGridForm::rigaModificata(int riga)
{
    // Rows outside m_righe or without their cells are ignored.
    if (riga < 0 || riga >= int(m_righe.size()) || !DBGrid1->item(riga, ColNomeColonna)
        || !DBGrid1->item(riga, ColVisibile))
        return;
    RigaPersonalizzazione &r = m_righe[size_t(riga)];
    // Both editable cells are read again whichever one changed, so the row always holds the
    // table's current title and tick.
    r.nomeColonna = DBGrid1->item(riga, ColNomeColonna)->text();
    r.visibile = DBGrid1->item(riga, ColVisibile)->checkState() == Qt::Checked ? 1 : 0;
    scrivi(riga);
}

void TPQmtGridForm::scrivi(int riga)
{
    try {
        // On failure the edit stays in m_righe and in the table even though it was not written.
        m_personalizzazione->aggiorna(m_righe[size_t(riga)]);
    } catch (const db::Error &e) {
        platform::error(erroreConServer(QStringLiteral("Errore durante la scrittura dell'aspetto griglia:"), e));
    }
}

void TPQmtGridForm::SpeedButton1Click()
{
    // currentRow is -1 when no cell is current, and then nothing happens.
    const int riga = DBGrid1->currentRow();
    if (riga < 0 || riga >= int(m_righe.size()))
        return;
    const std::optional<int> v = m_righe[size_t(riga)].colore;
    const std::optional<QColor> scelto =
        platform::hooks::di<TQmtGrid::SceltaColore>()(v && *v ? coloreDa(*v) : QColor(), this);
    if (!scelto)
        return;
    // Converted back to the integer form the layout row stores.
    m_righe[size_t(riga)].colore = valoreColore(*scelto);
    mostraColore(riga);
    scrivi(riga);
}

void TPQmtGridForm::ButtonColoreDefaultClick()
{
    const int riga = DBGrid1->currentRow();
    if (riga < 0 || riga >= int(m_righe.size()))
        return;
    // An empty colour is shown as the base colour and written as absent.
    m_righe[size_t(riga)].colore.reset();
    mostraColore(riga);
    scrivi(riga);
}

void TPQmtGridForm::annullaModifiche()
{
    // m_righe and the table still show the old rows until CaricaGriglia is called again.
    m_personalizzazione->annulla();
}

void TPQmtGridForm::ButtonChiudiClick()
{
    // accept goes through done, so this button commits as well.
    accept();
}

void TPQmtGridForm::done(int result)
{
    // Closing by the title bar keeps the rows already written, as "Ch&iudi" does.
    try {
        // Committed on every close, also on reject or Escape. A failed commit is reported and the
        // window still closes.
        m_personalizzazione->conferma();
    } catch (const db::Error &e) {
        platform::error(erroreConServer(QStringLiteral("Errore durante la scrittura dell'aspetto griglia:"), e));
    }
    QDialog::done(result);
}

// ---- warning -------------------------------------------------------------------

TAvQmtGrForm::TAvQmtGrForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AvQmtGrForm"));
    setWindowTitle(QStringLiteral("Avviso"));
    auto *testo = new QLabel(QStringLiteral("ATTENZIONE CON QUESTA OPERAZIONE SI PERDONO TUTTE LE PERSONALIZZAZIONI "
                                            "DELL'ASPETTO DELLA GRIGLIA.\r\nPREMERE CANCEL SE NON SI STA CAPENDO COSA "
                                            "SI STA FACENDO"),
                             this);
    testo->setObjectName(QStringLiteral("LabelAvviso"));
    testo->setWordWrap(true);
    testo->setAlignment(Qt::AlignCenter);
    testo->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    auto *icona = new QLabel(this);
    icona->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    // OK is the default button, so Enter answers 1. Closing by the title bar leaves Risposta at
    // its initial 2.
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    auto *alto = new QHBoxLayout;
    alto->addWidget(icona, 0, Qt::AlignTop);
    alto->addWidget(testo, 1);
    auto *basso = new QHBoxLayout;
    basso->addStretch();
    basso->addWidget(ButtonOK);
    basso->addWidget(ButtonCancel);
    basso->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(alto);
    layout->addLayout(basso);
    resize(440, 160);
    connect(ButtonOK, &QPushButton::clicked, this, [this] {
        Risposta = 1;
        accept();
    });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] {
        Risposta = 2;
        reject();
    });
}

// ---- choice of a user ----------------------------------------------------------

TAcqAspettoDaQmtGridForm::TAcqAspettoDaQmtGridForm(const QList<int> &utenti, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AcqAspettoDaQmtGridForm"));
    setWindowTitle(QStringLiteral("Informazione richiesta"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *testo = new QLabel(QStringLiteral("Inserire id utente da cui acquisire aspetto griglia:"), this);
    ComboUtente = new QComboBox(this);
    ComboUtente->setObjectName(QStringLiteral("ComboUtente"));
    for (int u : utenti)
        ComboUtente->addItem(QString::number(u));
    // No entry is current at first. The combo's text is then empty, utente() is nullopt, and
    // Conferma warns until a user is picked.
    ComboUtente->setCurrentIndex(-1);
    ButtonConferma = new QPushButton(QStringLiteral("Conferma"), this);
    ButtonConferma->setObjectName(QStringLiteral("ButtonConferma"));
    ButtonConferma->setDefault(true);
    ButtonAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    ButtonAnnulla->setObjectName(QStringLiteral("ButtonAnnulla"));
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonConferma);
    pulsanti->addWidget(ButtonAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(testo);
    layout->addWidget(ComboUtente);
    layout->addLayout(pulsanti);
    connect(ButtonConferma, &QPushButton::clicked, this, &TAcqAspettoDaQmtGridForm::ButtonConfermaClick);
    connect(ButtonAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<int> TAcqAspettoDaQmtGridForm::utente() const
{
    bool ok = false;
    // A text of " 7 " gives 7. An empty or non-numeric text gives nullopt.
    const int u = ComboUtente->currentText().trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return u;
}

void TAcqAspettoDaQmtGridForm::ButtonConfermaClick()
{
    // Without a valid user the window stays open after the warning.
    if (!utente()) {
        platform::warning(QStringLiteral("E' necessario inserire l'id utente"));
        return;
    }
    accept();
}

} // namespace vardof::grid
