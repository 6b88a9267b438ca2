/*
 * Runs the dialog where the user picks a category field for x, a numeric field for y and
 * optionally further numeric fields, the chart texts and a chart type, then opens a chart window
 * over a point table written from the query's answer. ButtonGraficoClick opens the answer, turns
 * its columns into chart fields with campiGrafico and runs the dialog. Choosing further fields
 * puts the dialog into a choosing mode (facciaScelta); once confirmed, it switches from the x/y
 * chart types to the x/y/z ones. "Visualizza" writes the point table, remembers tables written
 * under another name, and opens a FinestraGrafico. Those tables are removed when the dialog closes
 * or is destroyed.
 */
#include "output/report/ui/grafico/TGraficoForm.h"

#include "output/report/SceltaGrafico.h"
#include "output/report/ui/grafico/FinestraGrafico.h"
#include "platform/LocalTable.h"
#include "platform/Messages.h"
#include "platform/widgets/Bottone.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vardof::output::report {

// Keeps numeric, text and date-like columns in their order and drops every other column. Each
// field is named by the column's alias, or by its name when the alias is empty. Only fields marked
// numerico are later offered for the y and further values.
QList<CampoGrafico> campiGrafico(const std::vector<db::Column> &colonne)
{
    QList<CampoGrafico> out;
    for (const db::Column &c : colonne) {
        const bool numerico = eNumerico(c);
        if (!numerico && !c.isText() && !c.isDateLike())
            continue;
        out.push_back({c.alias.isEmpty() ? c.name : c.alias, numerico});
    }
    return out;
}

// ---- RadioGroup ----------------------------------------------------------------

RadioGroup::RadioGroup(const QString &title, const QStringList &items, int columns, QWidget *parent)
    : QGroupBox(title, parent)
    , m_group(new QButtonGroup(this))
{
    auto *g = new QGridLayout(this);
    g->setContentsMargins(8, 4, 8, 4);
    g->setVerticalSpacing(2);
    // Buttons fill the grid column by column: rows is the item count divided by columns, rounded
    // up. For example, 11 items in 2 columns give 6 rows, so item 6 lands at row 0 of column 1.
    // Each button's id in the group is its index, which is what itemIndex returns.
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto *r = new QRadioButton(items.at(i), this);
        m_group->addButton(r, i);
        g->addWidget(r, i % rows, i / rows);
    }
}

int RadioGroup::itemIndex() const
{
    // Returns -1 while no button is checked.
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    // Any index outside 0..count()-1, such as -1, leaves the group with no choice.
    if (index >= 0 && index < count()) {
        m_group->button(index)->setChecked(true);
        return;
    }
    // An exclusive group never lets its last choice go by itself.
    m_group->setExclusive(false);
    for (QAbstractButton *b : m_group->buttons())
        b->setChecked(false);
    m_group->setExclusive(true);
}

int RadioGroup::count() const
{
    return int(m_group->buttons().size());
}

QRadioButton *RadioGroup::button(int i) const
{
    return qobject_cast<QRadioButton *>(m_group->button(i));
}

// ---- TGraficoForm ---------------------------------------------------------------

namespace {

using platform::bottone;

// Sets the object name and returns the same widget, so a call can be nested in an expression.
QWidget *nominato(QWidget *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

// Creates a widget of the given class as a child of padre, which owns it, and names it.
template <class Controllo>
Controllo *controllo(QWidget *padre, const char *nome)
{
    auto *c = new Controllo(padre);
    nominato(c, nome);
    return c;
}

} // namespace

TGraficoForm::TGraficoForm(QWidget *owner, const QString &ditta, const QString &dirBin, const QString &dirLavoro,
                           SorgenteStampa &risposta, const QList<CampoGrafico> &campi)
    : QDialog(owner)
    , m_ditta(ditta)
    , m_dirBin(dirBin)
    , m_dirLavoro(dirLavoro)
    , m_risposta(risposta)
    , m_campi(campi)
{
    setObjectName(QStringLiteral("TGraficoForm"));
    setWindowTitle(QStringLiteral("Elaborazione grafici"));

    creaCampi();
    creaTesti();
    creaTipi();
    creaBottoni();

    // Layout: the two fields and the further ones on top; below them the
    // texts of the chart (or, while choosing further fields, the
    // candidates with OK and Cancel); the chart types; the buttons.
    auto *l = new QVBoxLayout(this);
    l->addLayout(disponiCampi());
    l->addLayout(disponiTesti());
    l->addLayout(disponiTipi());
    l->addLayout(disponiFondo());
    l->addStretch();
    // m_normale collects the widgets hidden while further fields are chosen; disponiTesti has
    // already added the text buttons and edits.
    m_normale << RadioGroup1 << RadioGroup2 << RadioGroup3 << RadioGroup4 << ButtonVisualizza << ButtonChiudi;

    for (const CampoGrafico &c : std::as_const(m_campi))
        EditDescrizione1->addItem(c.nome);
    // Filling an empty combo box selects its first item, so the selection is cleared afterwards.
    // Connecting in collega only after this keeps EditDescrizione1Change from running during
    // construction.
    EditDescrizione1->setCurrentIndex(-1);
    collega();

    // The dialog is at least 540 pixels wide and is centred on the owner's screen, or on the
    // primary screen when there is no owner.
    resize(sizeHint().expandedTo(QSize(540, 0)));
    if (const QScreen *s = owner ? owner->screen() : QApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TGraficoForm::creaCampi()
{
    EditDescrizione1 = controllo<QComboBox>(this, "EditDescrizione1");
    EditValore = controllo<QComboBox>(this, "EditValore");
    ButtonCampiValoriAggiuntivi =
        bottone(this, "ButtonCampiValoriAggiuntivi", QStringLiteral("&Campi valori aggiunti"));
    // ListBox1 shows the further fields that have been chosen. It stays disabled outside the
    // choosing mode.
    ListBox1 = controllo<QListWidget>(this, "ListBox1");
    ListBox1->setEnabled(false);
    ListBox1->setFixedHeight(65);
    // ListBox2 lists the candidate further fields, several at a time. It is shown only in the
    // choosing mode.
    ListBox2 = controllo<QListWidget>(this, "ListBox2");
    ListBox2->setSelectionMode(QAbstractItemView::MultiSelection);
    ListBox2->setMinimumSize(225, 200);
    ListBox2->hide();
}

void TGraficoForm::creaTesti()
{
    ButtonTitolo = bottone(this, "ButtonTitolo", QStringLiteral("&Titolo grafico"));
    ButtonDescrAsseX = bottone(this, "ButtonDescrAsseX", QStringLiteral("Descrizione asse &x"));
    ButtonDescrAsseY = bottone(this, "ButtonDescrAsseY", QStringLiteral("Descrizione asse &y"));
    ButtonDescrAsseZ = bottone(this, "ButtonDescrAsseZ", QStringLiteral("Descrizione asse &z"));
    EditTitolo = controllo<QLineEdit>(this, "EditTitolo");
    EditDescrAsseX = controllo<QLineEdit>(this, "EditDescrAsseX");
    EditDescrAsseY = controllo<QLineEdit>(this, "EditDescrAsseY");
    EditDescrAsseZ = controllo<QLineEdit>(this, "EditDescrAsseZ");
}

void TGraficoForm::creaTipi()
{
    RadioGroup1 = new RadioGroup(QStringLiteral("Tipo grafico (valori x/y)"),
                                 {QStringLiteral("Normale"), QStringLiteral("Normale 3D"), QStringLiteral("A linee"),
                                  QStringLiteral("A barre"), QStringLiteral("A torta")},
                                 1, this);
    nominato(RadioGroup1, "RadioGroup1");
    RadioGroup2 = new RadioGroup(QStringLiteral("Tipo grafico (valori x/y/z)"),
                                 {QStringLiteral("Normale"), QStringLiteral("Normale 3D"), QStringLiteral("In pila"),
                                  QStringLiteral("In pila 3D"), QStringLiteral("Percentuali"),
                                  QStringLiteral("Percentuali 3D"), QStringLiteral("A linee"), QStringLiteral("Area"),
                                  QStringLiteral("A barre 3D"), QStringLiteral("A torta con torte a dim. fissa"),
                                  QStringLiteral("A torta con torte a dim. proporz.")},
                                 2, this);
    nominato(RadioGroup2, "RadioGroup2");
    // The x/y/z types become available only once further fields are chosen (ButtonOKClick).
    RadioGroup2->setEnabled(false);
    RadioGroup3 = new RadioGroup(QStringLiteral("Orientamento"),
                                 {QStringLiteral("Orizzontale"), QStringLiteral("Verticale")}, 2, this);
    nominato(RadioGroup3, "RadioGroup3");
    // Horizontal is the default orientation. ButtonVisualizzaClick reads index 1 as vertical.
    RadioGroup3->setItemIndex(0);
    RadioGroup4 =
        new RadioGroup(QStringLiteral("Ordinamento"), {QStringLiteral("Ordina"), QStringLiteral("Originale")}, 2, this);
    nominato(RadioGroup4, "RadioGroup4");
    // Sorting is the default. Index 1 ("Originale") is passed on as keeping the original row
    // order.
    RadioGroup4->setItemIndex(0);
}

void TGraficoForm::creaBottoni()
{
    ButtonVisualizza = bottone(this, "ButtonVisualizza", QStringLiteral("&Visualizza"));
    ButtonChiudi = bottone(this, "ButtonChiudi", QStringLiteral("Ch&iudi"));
    ButtonOK = bottone(this, "ButtonOK", QStringLiteral("OK"));
    ButtonCancel = bottone(this, "ButtonCancel", QStringLiteral("Cancel"));
    ButtonOK->hide();
    ButtonCancel->hide();
}

QLayout *TGraficoForm::disponiCampi()
{
    auto *campiG = new QGridLayout;
    campiG->setColumnStretch(0, 1);
    campiG->setColumnStretch(1, 1);
    campiG->setHorizontalSpacing(40);
    campiG->addWidget(new QLabel(QStringLiteral("Campo descrizione asse x:"), this), 0, 0);
    campiG->addWidget(new QLabel(QStringLiteral("Campo valori asse y:"), this), 0, 1);
    campiG->addWidget(EditDescrizione1, 1, 0);
    campiG->addWidget(EditValore, 1, 1);
    campiG->addWidget(ButtonCampiValoriAggiuntivi, 2, 0, Qt::AlignTop);
    campiG->addWidget(ListBox1, 2, 1);
    return campiG;
}

// The texts of the chart, each button putting the cursor in its text; in
// the same place, while further fields are chosen, the candidates with OK
// and Cancel.
QLayout *TGraficoForm::disponiTesti()
{
    auto *testi = new QGridLayout;
    const std::pair<QPushButton *, QLineEdit *> righe[] = {{ButtonTitolo, EditTitolo},
                                                           {ButtonDescrAsseX, EditDescrAsseX},
                                                           {ButtonDescrAsseY, EditDescrAsseY},
                                                           {ButtonDescrAsseZ, EditDescrAsseZ}};
    int r = 0;
    for (const auto &riga : righe) {
        // A named copy: older compilers do not capture structured bindings.
        QPushButton *b = riga.first;
        QLineEdit *e = riga.second;
        testi->addWidget(b, r, 0);
        testi->addWidget(e, r, 1);
        // The lambda captures the edit pointer itself, so each button focuses its own row's edit.
        connect(b, &QPushButton::clicked, e, [e] { e->setFocus(); });
        m_normale << b << e;
        ++r;
    }
    testi->setColumnStretch(1, 1);
    auto *sceltaB = new QVBoxLayout;
    sceltaB->addWidget(ButtonOK);
    sceltaB->addWidget(ButtonCancel);
    sceltaB->addStretch();
    // The candidates and OK/Cancel occupy the same four rows as the texts. facciaScelta decides
    // which of the two are visible.
    testi->addWidget(ListBox2, 0, 0, 4, 1);
    testi->addLayout(sceltaB, 0, 1, 4, 1);
    return testi;
}

// The two groups of chart types side by side.
QLayout *TGraficoForm::disponiTipi()
{
    auto *tipi = new QHBoxLayout;
    tipi->addWidget(RadioGroup1);
    tipi->addWidget(RadioGroup2, 1);
    return tipi;
}

// Orientation and order, with "&Visualizza" and "Ch&iudi" at the right.
QLayout *TGraficoForm::disponiFondo()
{
    auto *fondo = new QHBoxLayout;
    fondo->addWidget(RadioGroup3);
    fondo->addWidget(RadioGroup4);
    fondo->addStretch();
    auto *azioni = new QVBoxLayout;
    azioni->addStretch();
    auto *azioniR = new QHBoxLayout;
    azioniR->addWidget(ButtonVisualizza);
    azioniR->addWidget(ButtonChiudi);
    azioni->addLayout(azioniR);
    fondo->addLayout(azioni);
    return fondo;
}

void TGraficoForm::collega()
{
    connect(EditDescrizione1, &QComboBox::currentIndexChanged, this, &TGraficoForm::EditDescrizione1Change);
    connect(EditValore, &QComboBox::currentIndexChanged, this, &TGraficoForm::EditValoreChange);
    connect(ButtonCampiValoriAggiuntivi, &QPushButton::clicked, this, &TGraficoForm::ButtonCampiValoriAggiuntiviClick);
    connect(ButtonOK, &QPushButton::clicked, this, &TGraficoForm::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TGraficoForm::ButtonCancelClick);
    connect(ButtonVisualizza, &QPushButton::clicked, this, &TGraficoForm::ButtonVisualizzaClick);
    connect(ButtonChiudi, &QPushButton::clicked, this, &QDialog::reject);
}

TGraficoForm::~TGraficoForm()
{
    // Runs again after done has run; by then m_alternative is empty, so nothing further is
    // removed.
    liberaTabelle();
}

FinestraGrafico *TGraficoForm::ultimoGrafico() const
{
    return m_ultimo.data();
}

// Tables are released before the dialog closes, whatever the result (accept, reject or "Ch&iudi").
void TGraficoForm::done(int esito)
{
    liberaTabelle();
    QDialog::done(esito);
}

void TGraficoForm::liberaTabelle()
{
    // A table under another name is this window's own: it goes with it,
    // unless another copy of the system has taken it up meanwhile.
    if (!m_tabellaUsata)
        return;
    platform::ILocalTables &tabelle = platform::localTables();
    // A table that cannot be opened exclusively is left in place and is still dropped from the
    // list below.
    for (const QString &percorso : m_alternative) {
        if (auto t = tabelle.openExclusive(percorso)) {
            t->close();
            t.reset();
            tabelle.remove(percorso);
        }
    }
    m_alternative.clear();
}

void TGraficoForm::svuotaAggiuntivi()
{
    // With no further fields chosen, the enabled state of the type groups is left as it is.
    if (ListBox1->count() == 0)
        return;
    ListBox1->clear();
    RadioGroup1->setEnabled(true);
    RadioGroup2->setEnabled(false);
}

void TGraficoForm::EditDescrizione1Change()
{
    const QString x = EditDescrizione1->currentText();
    {
        // The blocker keeps EditValoreChange from running while EditValore is cleared and
        // refilled. That handler would otherwise overwrite the y text and clear the further fields
        // midway.
        const QSignalBlocker blocco(EditValore);
        EditValore->clear();
        // The y choices are the numeric fields other than the one chosen for x, so x and y are
        // never the same field.
        for (const CampoGrafico &c : std::as_const(m_campi))
            if (c.numerico && c.nome != x)
                EditValore->addItem(c.nome);
        // The user must pick y again after every change of x.
        EditValore->setCurrentIndex(-1);
    }
    svuotaAggiuntivi();
    EditDescrAsseX->setText(x);
    EditDescrAsseY->clear();
}

void TGraficoForm::EditValoreChange()
{
    // The y axis text follows the chosen y field. A changed y also drops the further fields,
    // because they were picked from the choices other than the old y.
    EditDescrAsseY->setText(EditValore->currentText());
    svuotaAggiuntivi();
}

void TGraficoForm::facciaScelta(bool scelta)
{
    for (QWidget *w : std::as_const(m_normale))
        w->setVisible(!scelta);
    ListBox2->setVisible(scelta);
    ButtonOK->setVisible(scelta);
    ButtonCancel->setVisible(scelta);
    // EditValore is locked while the candidates are shown, because they were built excluding its
    // current item.
    ListBox1->setEnabled(scelta);
    EditValore->setEnabled(!scelta);
}

void TGraficoForm::ButtonCampiValoriAggiuntiviClick()
{
    // Both fields must be chosen first; the candidates depend on both.
    if (EditValore->currentIndex() < 0 || EditDescrizione1->currentIndex() < 0) {
        platform::warning(QStringLiteral("Impostare prima i Campi relativi alle coordinate X e Y"));
        return;
    }
    facciaScelta(true);
    ListBox2->clear();
    // The candidates are the y choices other than the current y. The x field was already excluded
    // when EditValore was filled.
    for (int i = 0; i < EditValore->count(); ++i)
        if (i != EditValore->currentIndex())
            ListBox2->addItem(EditValore->itemText(i));
    ListBox2->setFocus();
}

void TGraficoForm::ButtonOKClick()
{
    // The chosen fields replace the earlier ones, in the candidates' order.
    ListBox1->clear();
    for (int i = 0; i < ListBox2->count(); ++i)
        if (ListBox2->item(i)->isSelected())
            ListBox1->addItem(ListBox2->item(i)->text());
    facciaScelta(false);
    if (ListBox1->count() > 0) {
        // With further fields present, only the x/y/z types apply, and the x/y choice is cleared
        // so no stale type is read.
        RadioGroup1->setItemIndex(-1);
        RadioGroup1->setEnabled(false);
        RadioGroup2->setEnabled(true);
    } else {
        RadioGroup1->setEnabled(true);
        RadioGroup2->setEnabled(false);
        RadioGroup2->setItemIndex(-1);
    }
}

void TGraficoForm::ButtonCancelClick()
{
    // Leaves the earlier further fields and the type groups unchanged.
    facciaScelta(false);
}

void TGraficoForm::ButtonVisualizzaClick()
{
    if (EditDescrizione1->currentIndex() < 0 || EditValore->currentIndex() < 0) {
        platform::warning(
            QStringLiteral("Dati non sufficienti per la creazione del grafico!\rVerificare e correggere"));
        return;
    }
    // Whether RadioGroup1 is enabled decides between x/y and x/y/z charts.
    const bool xy = RadioGroup1->isEnabled();
    if ((xy && RadioGroup1->itemIndex() < 0) || (!xy && RadioGroup2->isEnabled() && RadioGroup2->itemIndex() < 0)) {
        platform::warning(QStringLiteral("Selezionare il tipo grafico da visualizzare!"));
        return;
    }
    if (!xy && !RadioGroup2->isEnabled())
        return; // neither group offered: nothing to choose from

    // The y field comes first, followed by the further fields in ListBox1's order.
    QStringList valori{EditValore->currentText()};
    for (int i = 0; i < ListBox1->count(); ++i)
        valori << ListBox1->item(i)->text();

    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString motivo;
    const bool scritta = ScriviTabellaPunti(m_risposta, EditDescrizione1->currentText(), valori,
                                            RadioGroup4->itemIndex() == 1, m_dirLavoro, m_tabella, &motivo);
    QApplication::restoreOverrideCursor();
    // Set even when writing fails, so a table created under another name is still removed. Only a
    // name other than kGraftmp (case-insensitive) is recorded for removal.
    m_tabellaUsata = true;
    if (m_tabella.nome.compare(kGraftmp, Qt::CaseInsensitive) != 0)
        m_alternative.insert(m_tabella.percorso);
    if (!scritta) {
        platform::error(QStringLiteral("Impossibile creare il grafico:\r") + motivo);
        return;
    }

    m_modello =
        modelloGrafico(!xy, xy ? RadioGroup1->itemIndex() : RadioGroup2->itemIndex(), RadioGroup3->itemIndex() == 1);
    const std::optional<SceltaGrafico> scelta = sceltaGrafico(m_modello);
    // A model without a chart choice opens no window and shows no message.
    if (!scelta)
        return;
    // The window is a child of this dialog. Its points come from the table just written, in the
    // order chosen with RadioGroup4.
    auto *finestra = new FinestraGrafico(
        this, *scelta, raccogliPunti(m_tabella.punti, RadioGroup4->itemIndex() == 1),
        testiGrafico(EditTitolo->text(), EditDescrAsseX->text(), EditDescrAsseY->text(), EditDescrAsseZ->text()));
    finestra->show();
    // Remembered so that ultimoGrafico can return the window opened most recently.
    m_ultimo = finestra;
}

// ---- "&Grafico" of the query window ------------------------------------------

void ButtonGraficoClick(QWidget *owner, ContestoGrafico &c)
{
    // The answer source lives on the stack. The dialog, declared after it, keeps a reference to it
    // and is destroyed first.
    SorgenteRisposta risposta(c.risposta);
    QString motivo;
    if (!risposta.apri(&motivo)) {
        platform::error(QStringLiteral("Impossibile leggere la risposta della query:\r") + motivo);
        return;
    }
    const QList<CampoGrafico> campi = campiGrafico(risposta.colonne());
    TGraficoForm finestra(owner, c.ditta, c.dirBin, c.dirLavoro, risposta, campi);
    finestra.setFont(c.font);
    // A set esegui callback runs the dialog in place of the modal exec.
    if (c.esegui)
        c.esegui(finestra);
    else
        finestra.exec();
}

} // namespace vardof::output::report
