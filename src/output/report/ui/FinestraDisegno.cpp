/*
 * Edits a report layout read from a file: ApriDisegno reads and parses the file, then runs a
 * FinestraDisegno over the parsed model. The dialog keeps its working copy in m_disegno, and each
 * control's handler writes straight into that copy and calls cambiato, which only raises the
 * modified flag. riempiColonne, riempiTesti and mostraTesto rebuild the controls from the copy
 * with m_riempiendo set, so the handlers ignore the signals that rebuilding raises. Text objects
 * are edited one at a time, through the list's current row. Salva writes the copy back to the
 * file, and Chiudi goes through reject, which offers to save unsaved changes.
 */
#include "output/report/ui/FinestraDisegno.h"

#include "core/TypedInput.h"
#include "platform/FileDialogs.h"
#include "platform/Messages.h"
#include "platform/OutputFile.h"
#include "platform/Services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vardof::output::report {

namespace {

// The position in this list is the alignment value stored in the model: the combo index 0, 1 or 2
// is written as it stands, and mostraTesto clamps a stored value to that range.
const QStringList &allineamenti()
{
    static const QStringList a{QStringLiteral("A sinistra"), QStringLiteral("Al centro"), QStringLiteral("A destra")};
    return a;
}

QString millimetri(int millesimi)
{
    // Turns thousandths of a millimetre into Italian text, with a decimal only when there is a
    // remainder: 15000 gives "15", 12500 gives "12,5", and 12345 gives "12,3" because only one
    // decimal is kept.
    return QLocale(QLocale::Italian).toString(millesimi / 1000.0, 'f', millesimi % 1000 == 0 ? 0 : 1);
}

// A width as the user types it, read as every decimal typed in the
// library is: "12,5", "12.5", and "1.500" as the table shows 1500.
std::optional<int> daMillimetri(const QString &testo)
{
    const std::optional<core::Decimal> letto = core::readDecimal(testo);
    if (!letto)
        return std::nullopt;
    const double mm = letto->toDouble();
    // Anything outside 0 to 2000 mm is refused here, and cellaCambiata turns the refusal into a
    // warning.
    if (mm < 0 || mm > 2000)
        return std::nullopt;
    // Stored in thousandths of a millimetre, rounded: 12.5 becomes 12500 and 12.3456 becomes
    // 12346.
    return int(std::lround(mm * 1000));
}

platform::FontChoice scelta(const FontModello &f)
{
    // The dialog works in whole points, so 10.5 points is offered as 11 (lround rounds halves away
    // from zero).
    return {f.nome, int(std::lround(f.punti)), f.grassetto, f.corsivo, f.sottolineato, f.barrato};
}

// `f` is taken by value, so any field the choice does not carry keeps the model's value. A point
// size of zero or less leaves the old size in place.
FontModello daScelta(const platform::FontChoice &c, FontModello f)
{
    f.nome = c.family;
    if (c.pointSize > 0)
        f.punti = c.pointSize;
    f.grassetto = c.bold;
    f.corsivo = c.italic;
    f.sottolineato = c.underline;
    f.barrato = c.strikeOut;
    return f;
}

QString descrizioneFont(const FontModello &f)
{
    // Only bold and italic are named; underline and strike-out do not show in the label.
    return f.nome + QLatin1Char(' ') + QString::number(f.punti)
           + (f.grassetto ? QStringLiteral(" grassetto") : QString())
           + (f.corsivo ? QStringLiteral(" corsivo") : QString());
}

QString nomeTesto(const TestoModello &t, int i, const QRect &elenco)
{
    // The list label is chosen by the first test that matches. Any line containing "Page" (in any
    // case) wins, then an exact "Titolo" or "Note", then a text placed above the list area.
    // Otherwise the label is a 1-based number, so the third text (i = 2) below the list is "Testo
    // 3".
    const QString tutto = t.righe.join(QLatin1Char(' '));
    if (tutto.contains(QLatin1String("Page"), Qt::CaseInsensitive))
        return QStringLiteral("Numero pagina");
    if (tutto.trimmed() == QLatin1String("Titolo"))
        return QStringLiteral("Titolo");
    if (tutto.trimmed() == QLatin1String("Note"))
        return QStringLiteral("Note");
    if (t.rect.top() < elenco.top())
        return QStringLiteral("Intestazione");
    return QStringLiteral("Testo %1").arg(i + 1);
}

} // namespace

FinestraDisegno::FinestraDisegno(QWidget *parent, const QString &file, const ModelloReport &modello,
                                 Anteprima anteprima)
    : QDialog(parent)
    , m_file(file)
    , m_disegno(modello)
    , m_anteprima(std::move(anteprima))
{
    setObjectName(QStringLiteral("FinestraDisegno"));
    setWindowTitle(QStringLiteral("Edita report - ") + QFileInfo(file).fileName());
    resize(900, 640);
    auto *v = new QVBoxLayout(this);
    // Columns and texts share the height in the ratio 3 to 1.
    v->addLayout(creaPagina());
    v->addWidget(creaColonne(), 3);
    v->addWidget(creaTesti(), 1);
    v->addLayout(creaBottoni());

    // Filling comes before collega, so the values set while building reach no handler yet.
    riempiColonne();
    riempiTesti();
    collega();
}

// The orientation and the list's font.
QLayout *FinestraDisegno::creaPagina()
{
    auto *pagina = new QHBoxLayout;
    auto *orientamento = new QGroupBox(QStringLiteral("Orientamento"), this);
    auto *ho = new QHBoxLayout(orientamento);
    RadioVerticale = new QRadioButton(QStringLiteral("Verticale"), orientamento);
    RadioVerticale->setObjectName(QStringLiteral("RadioVerticale"));
    RadioOrizzontale = new QRadioButton(QStringLiteral("Orizzontale"), orientamento);
    RadioOrizzontale->setObjectName(QStringLiteral("RadioOrizzontale"));
    ho->addWidget(RadioVerticale);
    ho->addWidget(RadioOrizzontale);
    (m_disegno.orizzontale() ? RadioOrizzontale : RadioVerticale)->setChecked(true);
    pagina->addWidget(orientamento);
    ButtonFontElenco = new QPushButton(this);
    ButtonFontElenco->setObjectName(QStringLiteral("ButtonFontElenco"));
    // Without auto-default, pressing Enter while editing does not press this button.
    ButtonFontElenco->setAutoDefault(false);
    pagina->addWidget(ButtonFontElenco);
    pagina->addStretch();
    return pagina;
}

// The columns' table with "Su" and "Giù" beside it.
QWidget *FinestraDisegno::creaColonne()
{
    auto *gruppoColonne = new QGroupBox(QStringLiteral("Colonne"), this);
    auto *hc = new QHBoxLayout(gruppoColonne);
    TabellaColonne = new QTableWidget(0, 6, gruppoColonne);
    TabellaColonne->setObjectName(QStringLiteral("TabellaColonne"));
    // The labels must stay in the order of the column indices Titolo, Campo, Larghezza,
    // Allineamento, Visibile and Totale used throughout the file.
    TabellaColonne->setHorizontalHeaderLabels({QStringLiteral("Titolo"), QStringLiteral("Campo"),
                                               QStringLiteral("Larghezza (mm)"), QStringLiteral("Allineamento"),
                                               QStringLiteral("Visibile"), QStringLiteral("Totale")});
    TabellaColonne->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Su and Giù act on currentRow, so only one row can be selected at a time.
    TabellaColonne->setSelectionMode(QAbstractItemView::SingleSelection);
    TabellaColonne->horizontalHeader()->setSectionResizeMode(Campo, QHeaderView::Stretch);
    TabellaColonne->horizontalHeader()->setSectionResizeMode(Titolo, QHeaderView::Stretch);
    hc->addWidget(TabellaColonne, 1);
    auto *frecce = new QVBoxLayout;
    ButtonSu = new QPushButton(QStringLiteral("Su"), gruppoColonne);
    ButtonSu->setObjectName(QStringLiteral("ButtonSu"));
    ButtonGiu = new QPushButton(QStringLiteral("Giù"), gruppoColonne);
    ButtonGiu->setObjectName(QStringLiteral("ButtonGiu"));
    for (QPushButton *b : {ButtonSu, ButtonGiu}) {
        b->setAutoDefault(false);
        frecce->addWidget(b);
    }
    frecce->addStretch();
    hc->addLayout(frecce);
    return gruppoColonne;
}

// The text objects' list and, for the one chosen, its lines, visibility,
// alignment and font.
QWidget *FinestraDisegno::creaTesti()
{
    auto *gruppoTesti = new QGroupBox(QStringLiteral("Testi"), this);
    auto *ht = new QHBoxLayout(gruppoTesti);
    ListaTesti = new QListWidget(gruppoTesti);
    ListaTesti->setObjectName(QStringLiteral("ListaTesti"));
    ListaTesti->setMaximumWidth(200);
    ht->addWidget(ListaTesti);
    auto *dettaglio = new QVBoxLayout;
    dettaglio->addWidget(new QLabel(QStringLiteral("Righe (un'espressione per riga):"), gruppoTesti));
    EditRigheTesto = new QPlainTextEdit(gruppoTesti);
    EditRigheTesto->setObjectName(QStringLiteral("EditRigheTesto"));
    EditRigheTesto->setMaximumHeight(80);
    dettaglio->addWidget(EditRigheTesto);
    auto *opzioniTesto = new QHBoxLayout;
    CheckTestoVisibile = new QCheckBox(QStringLiteral("Visibile"), gruppoTesti);
    CheckTestoVisibile->setObjectName(QStringLiteral("CheckTestoVisibile"));
    ComboAllineaTesto = new QComboBox(gruppoTesti);
    ComboAllineaTesto->setObjectName(QStringLiteral("ComboAllineaTesto"));
    ComboAllineaTesto->addItems(allineamenti());
    ButtonFontTesto = new QPushButton(gruppoTesti);
    ButtonFontTesto->setObjectName(QStringLiteral("ButtonFontTesto"));
    ButtonFontTesto->setAutoDefault(false);
    opzioniTesto->addWidget(CheckTestoVisibile);
    opzioniTesto->addWidget(new QLabel(QStringLiteral("Allineamento:"), gruppoTesti));
    opzioniTesto->addWidget(ComboAllineaTesto);
    opzioniTesto->addWidget(ButtonFontTesto);
    opzioniTesto->addStretch();
    dettaglio->addLayout(opzioniTesto);
    ht->addLayout(dettaglio, 1);
    return gruppoTesti;
}

// "Anteprima" at the left (only when the opener can print), "Salva" and
// "Chiudi" at the right.
QLayout *FinestraDisegno::creaBottoni()
{
    auto *bottoni = new QHBoxLayout;
    ButtonAnteprima = new QPushButton(QStringLiteral("&Anteprima"), this);
    ButtonAnteprima->setObjectName(QStringLiteral("ButtonAnteprima"));
    // Hidden when no preview callable was given, and ButtonAnteprimaClick checks the callable
    // again.
    ButtonAnteprima->setVisible(bool(m_anteprima));
    ButtonSalva = new QPushButton(QStringLiteral("&Salva"), this);
    ButtonSalva->setObjectName(QStringLiteral("ButtonSalva"));
    ButtonChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    ButtonChiudi->setObjectName(QStringLiteral("ButtonChiudi"));
    bottoni->addWidget(ButtonAnteprima);
    bottoni->addStretch();
    for (QPushButton *b : {ButtonAnteprima, ButtonSalva, ButtonChiudi}) {
        b->setAutoDefault(false);
        // Anteprima was already added before the stretch, so it stays at the left while the other
        // two go to the right.
        if (b != ButtonAnteprima)
            bottoni->addWidget(b);
    }
    return bottoni;
}

void FinestraDisegno::collega()
{
    connect(RadioOrizzontale, &QRadioButton::toggled, this, [this](bool o) {
        // The exclusive pair raises toggled on this radio for both choices (false when Verticale
        // is picked). The equality test keeps a repeated value from marking the report as changed.
        if (m_riempiendo || o == m_disegno.orizzontale())
            return;
        m_disegno.setOrizzontale(o);
        cambiato();
    });
    // This covers the text cells and the two checkbox columns; the alignment combos are connected
    // row by row in riempiColonne.
    connect(TabellaColonne, &QTableWidget::itemChanged, this, &FinestraDisegno::cellaCambiata);
    connect(ButtonSu, &QPushButton::clicked, this, &FinestraDisegno::ButtonSuClick);
    connect(ButtonGiu, &QPushButton::clicked, this, &FinestraDisegno::ButtonGiuClick);
    connect(ButtonFontElenco, &QPushButton::clicked, this, &FinestraDisegno::ButtonFontElencoClick);
    connect(ButtonFontTesto, &QPushButton::clicked, this, &FinestraDisegno::ButtonFontTestoClick);
    connect(ListaTesti, &QListWidget::currentRowChanged, this, [this] { mostraTesto(); });
    connect(EditRigheTesto, &QPlainTextEdit::textChanged, this, &FinestraDisegno::testoCambiato);
    connect(CheckTestoVisibile, &QCheckBox::toggled, this, [this](bool on) {
        const int i = ListaTesti->currentRow();
        if (m_riempiendo || i < 0)
            return;
        m_disegno.testi()[size_t(i)].visibile = on;
        cambiato();
    });
    connect(ComboAllineaTesto, &QComboBox::currentIndexChanged, this, [this](int a) {
        const int i = ListaTesti->currentRow();
        // An index of -1 comes from a combo with no current entry and is ignored.
        if (m_riempiendo || i < 0 || a < 0)
            return;
        m_disegno.testi()[size_t(i)].allinea = a;
        cambiato();
    });
    connect(ButtonAnteprima, &QPushButton::clicked, this, &FinestraDisegno::ButtonAnteprimaClick);
    connect(ButtonSalva, &QPushButton::clicked, this, &FinestraDisegno::ButtonSalvaClick);
    // Closing goes through reject, so unsaved edits are offered for saving.
    connect(ButtonChiudi, &QPushButton::clicked, this, &FinestraDisegno::reject);
}

void FinestraDisegno::riempiColonne()
{
    // The guard makes cellaCambiata and impostaAllineamento ignore every signal that building the
    // rows emits.
    m_riempiendo = true;
    const int corrente = TabellaColonne->currentRow();
    // Emptying the table first discards the old items and the row combos before the new ones are
    // made.
    TabellaColonne->setRowCount(0);
    const int n = m_disegno.colonne();
    TabellaColonne->setRowCount(n);
    for (int k = 0; k < n; ++k) {
        TabellaColonne->setItem(k, Titolo, new QTableWidgetItem(m_disegno.titolo(k)));
        TabellaColonne->setItem(k, Campo, new QTableWidgetItem(m_disegno.campo(k)));
        TabellaColonne->setItem(k, Larghezza, new QTableWidgetItem(millimetri(m_disegno.larghezza(k))));
        auto *combo = new QComboBox(TabellaColonne);
        combo->addItems(allineamenti());
        combo->setCurrentIndex(m_disegno.allinea(k));
        // At each change, the handler looks for the row that holds this combo and passes that row
        // to impostaAllineamento.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo](int a) {
            for (int r = 0; r < TabellaColonne->rowCount(); ++r)
                if (TabellaColonne->cellWidget(r, Allineamento) == combo)
                    impostaAllineamento(r, a);
        });
        TabellaColonne->setCellWidget(k, Allineamento, combo);
        auto *vis = new QTableWidgetItem;
        vis->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        vis->setCheckState(m_disegno.visibile(k) ? Qt::Checked : Qt::Unchecked);
        TabellaColonne->setItem(k, Visibile, vis);
        auto *tot = new QTableWidgetItem;
        // A column that cannot be totalled still shows its state, but it is only selectable, so
        // the user cannot toggle it.
        tot->setFlags(m_disegno.puoTotale(k) ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable
                                             : Qt::ItemIsSelectable);
        tot->setCheckState(m_disegno.totale(k) ? Qt::Checked : Qt::Unchecked);
        TabellaColonne->setItem(k, Totale, tot);
    }
    // The earlier selection comes back only if that row still exists after the rebuild.
    if (corrente >= 0 && corrente < n)
        TabellaColonne->selectRow(corrente);
    ButtonFontElenco->setText(QStringLiteral("Font elenco: ") + descrizioneFont(m_disegno.font()));
    m_riempiendo = false;
}

void FinestraDisegno::riempiTesti()
{
    m_riempiendo = true;
    const int corrente = ListaTesti->currentRow();
    ListaTesti->clear();
    const auto &testi = m_disegno.testi();
    for (int i = 0; i < int(testi.size()); ++i)
        ListaTesti->addItem(nomeTesto(testi[size_t(i)], i, m_disegno.modello().elenco));
    // The guard is lowered before the row is set, because mostraTesto raises and lowers it itself.
    m_riempiendo = false;
    // The earlier row is kept when it still exists, otherwise the first text is used, or none: row
    // 2 of 5 stays 2, row 4 with 3 texts becomes 0, and no texts gives -1.
    ListaTesti->setCurrentRow(corrente >= 0 && corrente < ListaTesti->count() ? corrente : (testi.empty() ? -1 : 0));
    // Called directly because no currentRowChanged handler exists while the constructor runs, and
    // moving from -1 to -1 emits nothing.
    mostraTesto();
}

void FinestraDisegno::mostraTesto()
{
    // Loading the fields under the guard keeps testoCambiato and the check and combo handlers from
    // writing the shown values back into the model.
    m_riempiendo = true;
    const int i = ListaTesti->currentRow();
    const bool c = i >= 0 && i < int(m_disegno.testi().size());
    for (QWidget *w :
         std::initializer_list<QWidget *>{EditRigheTesto, CheckTestoVisibile, ComboAllineaTesto, ButtonFontTesto})
        w->setEnabled(c);
    if (c) {
        const TestoModello &t = m_disegno.testi()[size_t(i)];
        EditRigheTesto->setPlainText(t.righe.join(QLatin1Char('\n')));
        CheckTestoVisibile->setChecked(t.visibile);
        // The combo has three entries, so a stored value out of range is shown as the nearest end.
        ComboAllineaTesto->setCurrentIndex(std::clamp(t.allinea, 0, 2));
        ButtonFontTesto->setText(QStringLiteral("Font: ") + descrizioneFont(t.font));
    } else {
        // With no valid text, the check and combo keep their last values but stay disabled.
        EditRigheTesto->clear();
        ButtonFontTesto->setText(QStringLiteral("Font"));
    }
    m_riempiendo = false;
}

void FinestraDisegno::cambiato()
{
    // This is the only effect of an edit here; reject reads the flag and ButtonSalvaClick clears
    // it.
    m_modificato = true;
}

void FinestraDisegno::cellaCambiata(QTableWidgetItem *item)
{
    if (m_riempiendo || !item)
        return;
    const int k = item->row();
    switch (item->column()) {
    case Titolo: m_disegno.setTitolo(k, item->text()); break;
    // The field name is trimmed, while the title keeps its spaces.
    case Campo: m_disegno.setCampo(k, item->text().trimmed()); break;
    case Larghezza:
        if (auto w = daMillimetri(item->text()))
            m_disegno.setLarghezza(k, *w);
        else
            platform::warning(QStringLiteral("Larghezza non valida: indicare i millimetri (da 0 a 2000)"));
        break;
    case Visibile: m_disegno.setVisibile(k, item->checkState() == Qt::Checked); break;
    case Totale: m_disegno.setTotale(k, item->checkState() == Qt::Checked); break;
    // The Allineamento column holds a combo widget, not an item, and goes through
    // impostaAllineamento.
    default: return;
    }
    cambiato();
    // What the model made of it (a refused width, a total that follows
    // its field) is what the table shows.
    QMetaObject::invokeMethod(
        this, [this] { riempiColonne(); }, Qt::QueuedConnection);
}

// Writes the alignment, then shows the model's value in the combo with its signals blocked, so
// setting the index does not call this function again.
void FinestraDisegno::impostaAllineamento(int k, int allinea)
{
    if (m_riempiendo || k < 0 || k >= m_disegno.colonne())
        return;
    m_disegno.setAllinea(k, allinea);
    if (auto *c = qobject_cast<QComboBox *>(TabellaColonne->cellWidget(k, Allineamento))) {
        const QSignalBlocker blocco(c);
        c->setCurrentIndex(m_disegno.allinea(k));
    }
    cambiato();
}

void FinestraDisegno::testoCambiato()
{
    const int i = ListaTesti->currentRow();
    if (m_riempiendo || i < 0 || i >= int(m_disegno.testi().size()))
        return;
    // Each keystroke replaces the text's lines. Trailing blank lines are dropped but inner ones
    // are kept: "A\n\nB\n\n" gives ["A", "", "B"], and an empty editor gives no lines.
    QStringList righe = EditRigheTesto->toPlainText().split(QLatin1Char('\n'));
    while (!righe.isEmpty() && righe.last().trimmed().isEmpty())
        righe.removeLast();
    m_disegno.testi()[size_t(i)].righe = righe;
    cambiato();
}

void FinestraDisegno::ButtonSuClick()
{
    const int k = TabellaColonne->currentRow();
    // A value of -1 (no row) and 0 (the first row) both stop here.
    if (k <= 0)
        return;
    m_disegno.sposta(k, k - 1);
    cambiato();
    riempiColonne();
    // Selects the moved row at its new place, overriding the old index that riempiColonne
    // restored.
    TabellaColonne->selectRow(k - 1);
}

void FinestraDisegno::ButtonGiuClick()
{
    const int k = TabellaColonne->currentRow();
    // The last row cannot move down, and -1 means no row is selected.
    if (k < 0 || k + 1 >= m_disegno.colonne())
        return;
    m_disegno.sposta(k, k + 1);
    cambiato();
    riempiColonne();
    TabellaColonne->selectRow(k + 1);
}

void FinestraDisegno::ButtonFontElencoClick()
{
    const auto f = platform::fileDialogs().chooseFont(scelta(m_disegno.font()));
    // No value means the font dialog was cancelled; nothing changes and the report is not marked
    // as changed.
    if (!f)
        return;
    m_disegno.setFont(daScelta(*f, m_disegno.font()));
    cambiato();
    // The rebuild also refreshes the "Font elenco" label on its button.
    riempiColonne();
}

void FinestraDisegno::ButtonFontTestoClick()
{
    const int i = ListaTesti->currentRow();
    if (i < 0 || i >= int(m_disegno.testi().size()))
        return;
    // Taken by reference, so the chosen font goes straight into the model; mostraTesto then
    // refreshes the label.
    TestoModello &t = m_disegno.testi()[size_t(i)];
    const auto f = platform::fileDialogs().chooseFont(scelta(t.font));
    if (!f)
        return;
    t.font = daScelta(*f, t.font);
    cambiato();
    mostraTesto();
}

// Returns whether the file was written, so reject can keep the window open when saving fails.
bool FinestraDisegno::ButtonSalvaClick()
{
    QString motivo;
    const QByteArray testo = ScriviLayoutModello(m_disegno.modello(), &motivo);
    // An empty result from ScriviLayoutModello counts as a failure, with its reason in `motivo`.
    if (testo.isEmpty()) {
        platform::error(QStringLiteral("Impossibile salvare il report \"") + m_file + QStringLiteral("\":\r") + motivo);
        return false;
    }
    if (!platform::OutputFile::writeAll(m_file, testo, &motivo)) {
        platform::error(QStringLiteral("Impossibile salvare il report \"") + m_file + QStringLiteral("\":\r") + motivo);
        return false;
    }
    // The flag is cleared only after a full write; both failures leave the report marked as
    // changed.
    m_modificato = false;
    return true;
}

void FinestraDisegno::ButtonAnteprimaClick()
{
    if (m_anteprima)
        m_anteprima(this, m_disegno.modello());
}

void FinestraDisegno::reject()
{
    if (m_modificato) {
        const platform::Answer a = platform::confirmYesNoCancel(QStringLiteral("Salvare le modifiche al report?"));
        // Cancel keeps the window open, and so does Yes when the save fails. No closes and drops
        // the edits.
        if (a == platform::Answer::Cancel)
            return;
        if (a == platform::Answer::Yes && !ButtonSalvaClick())
            return;
    }
    QDialog::reject();
}

void ApriDisegno(QWidget *owner, const QString &file, FinestraDisegno::Anteprima anteprima,
                 const std::function<int(QDialog &)> &esegui)
{
    // Each failure (missing file, unreadable file, layout that will not parse) shows its own
    // message and returns without opening the window.
    QFile f(file);
    if (!f.exists()) {
        platform::warning(QStringLiteral("Attenzione: file ") + file
                          + QStringLiteral(" non trovato, impossibile continuare"));
        return;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        platform::error(QStringLiteral("Impossibile leggere il report \"") + file + QStringLiteral("\":"),
                        f.errorString());
        return;
    }
    QString motivo;
    const auto modello = LeggiLayout(f.readAll(), &motivo);
    f.close();
    if (!modello) {
        platform::error(QStringLiteral("Il file ") + file + QStringLiteral(" non è un report modificabile:\r")
                        + motivo);
        return;
    }
    // The window lives only for this call. When a runner is given, it takes the place of exec.
    FinestraDisegno finestra(owner, file, *modello, std::move(anteprima));
    if (esegui)
        esegui(finestra);
    else
        finestra.exec();
}

} // namespace vardof::output::report
