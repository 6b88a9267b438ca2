/*
 * The search dialog of the grid and the radio group it is built from. GruppoOpzioni lays radio
 * buttons out in a grid with a given number of columns and emits scelta with the index of the
 * button turned on. TRQmtGridForm places its controls at fixed positions and switches between a
 * text box and two date boxes. The grid reads it through parametri() and memoria() and sets it up
 * through applicaOfferte and applicaMemoria. Typing asks for a search at once, except in Generica
 * mode, where only Esegui runs one. Enter and Escape in the entry boxes become the invio and esc
 * signals.
 */
#include "grid/ui/TRQmtGridForm.h"

#include "platform/widgets/TEditData.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace vardof::grid {

GruppoOpzioni::GruppoOpzioni(const QString &titolo, const QStringList &voci, int colonne, QWidget *parent)
    : QGroupBox(titolo, parent)
    , m_griglia(new QGridLayout(this))
{
    m_griglia->setContentsMargins(6, 2, 6, 2);
    m_griglia->setVerticalSpacing(0);
    setVoci(voci, colonne);
}

void GruppoOpzioni::setVoci(const QStringList &voci, int colonne)
{
    // The checked index is read before the buttons are deleted and set again on the new ones, so a
    // rebuild keeps the choice; an index past the new count leaves none checked.
    const int precedente = itemIndex();
    qDeleteAll(m_voci);
    m_voci.clear();
    for (int i = 0; i < voci.size(); ++i) {
        auto *b = new QRadioButton(voci[i], this);
        // Buttons fill row by row: with 3 columns, index 4 lands on row 1, column 1; a count of 0
        // or less is taken as 1, so the division is never by zero.
        m_griglia->addWidget(b, i / std::max(1, colonne), i % std::max(1, colonne));
        // i is captured by value, so each button reports its own position.
        connect(b, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                emit scelta(i);
        });
        m_voci << b;
    }
    setItemIndex(precedente);
}

QStringList GruppoOpzioni::voci() const
{
    QStringList v;
    for (QRadioButton *b : m_voci)
        v << b->text();
    return v;
}

int GruppoOpzioni::itemIndex() const
{
    for (int i = 0; i < m_voci.size(); ++i)
        if (m_voci[i]->isChecked())
            return i;
    return -1;
}

void GruppoOpzioni::setItemIndex(int indice)
{
    if (indice >= 0 && indice < m_voci.size()) {
        m_voci[indice]->setChecked(true);
        return;
    }
    // No choice: every button off.
    for (QRadioButton *b : m_voci) {
        // A checked auto-exclusive button cannot be turned off directly, so exclusivity is lifted
        // while each one is unchecked.
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

QRadioButton *GruppoOpzioni::voce(int indice) const
{
    // An index out of range gives nullptr, including -1 for no choice.
    return indice >= 0 && indice < m_voci.size() ? m_voci[indice] : nullptr;
}

TRQmtGridForm::TRQmtGridForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RQmtGridForm"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The size is fixed and every control is placed by absolute geometry, so moving one means
    // changing its rectangle by hand.
    setFixedSize(262, 183);

    Label1 = new QLabel(QStringLiteral("Stringa di ricerca"), this);
    Label1->setGeometry(8, 2, 200, 18);
    EditStringa = new QLineEdit(this);
    EditStringa->setGeometry(8, 20, 200, 22);
    ButtonAggRete = new QPushButton(QStringLiteral("&+"), this);
    ButtonAggRete->setGeometry(214, 20, 40, 22);
    EditData1 = new platform::TEditData(this);
    // The first date box takes exactly the place of the text box; only one of the two is shown at
    // a time.
    EditData1->setGeometry(EditStringa->geometry());
    EditData1->hide();
    Label2 = new QLabel(QStringLiteral("e (facoltativo):"), this);
    Label2->setGeometry(8, 46, 90, 20);
    Label2->hide();
    EditData2 = new platform::TEditData(this);
    EditData2->setGeometry(100, 45, 108, 22);
    EditData2->hide();
    EditUpper = new QCheckBox(QStringLiteral("Upper"), this);
    EditUpper->setGeometry(200, 46, 60, 20);
    EditUpper->setChecked(true);
    EditTipoRicerca =
        new GruppoOpzioni(QStringLiteral(" Tipo ricerca "),
                          {QStringLiteral(">="), QStringLiteral("LIKE %%"), QStringLiteral("LIKE %")}, 3, this);
    EditTipoRicerca->setGeometry(8, 68, 246, 40);
    // The defaults are the first search type and the second ordering choice.
    EditTipoRicerca->setItemIndex(0);
    EditOrdinamento =
        new GruppoOpzioni(QStringLiteral(" Tipo ordinamento "),
                          {QStringLiteral("No"), QStringLiteral("Cresc."), QStringLiteral("Decres.")}, 3, this);
    EditOrdinamento->setGeometry(8, 110, 246, 40);
    EditOrdinamento->setItemIndex(1);
    EditGenerica = new QCheckBox(QStringLiteral("Generica"), this);
    EditGenerica->setGeometry(8, 156, 100, 22);
    // Generica stays disabled until applicaOfferte offers it.
    EditGenerica->setEnabled(false);
    ButtonEsegui = new QPushButton(QStringLiteral("Esegui"), this);
    ButtonEsegui->setGeometry(180, 156, 74, 22);
    ButtonEsegui->setEnabled(false);
    // With auto-default off, Enter clicks neither button; it reaches the grid only as invio.
    ButtonEsegui->setAutoDefault(false);
    ButtonAggRete->setAutoDefault(false);

    const struct
    {
        QWidget *w;
        const char *name;
    } nomi[] = {{Label1, "Label1"},
                {EditStringa, "EditStringa"},
                {ButtonAggRete, "ButtonAggRete"},
                {EditData1, "EditData1"},
                {EditData2, "EditData2"},
                {Label2, "Label2"},
                {EditUpper, "EditUpper"},
                {EditTipoRicerca, "EditTipoRicerca"},
                {EditOrdinamento, "EditOrdinamento"},
                {EditGenerica, "EditGenerica"},
                {ButtonEsegui, "ButtonEsegui"}};
    for (const auto &n : nomi)
        n.w->setObjectName(QLatin1String(n.name));

    EditStringa->installEventFilter(this);
    EditData1->installEventFilter(this);
    EditData2->installEventFilter(this);
    // Each edit asks for a new search, except in Generica mode, where the text waits for Esegui.
    connect(EditStringa, &QLineEdit::textChanged, this, [this] {
        if (!m_generica)
            emit ricercaRichiesta();
    });
    connect(ButtonAggRete, &QPushButton::clicked, this, &TRQmtGridForm::ricercaRichiesta);
    connect(ButtonEsegui, &QPushButton::clicked, this, &TRQmtGridForm::esegui);
    connect(EditGenerica, &QCheckBox::toggled, this, &TRQmtGridForm::cambiaGenerica);
}

void TRQmtGridForm::setModoData(bool data)
{
    m_modoData = data;
    EditStringa->setVisible(!data);
    EditData1->setVisible(data);
    EditData2->setVisible(data);
    Label2->setVisible(data);
    EditTipoRicerca->setVisible(!data);
    // The label text changes only when entering date mode; turning it off does not restore the
    // text.
    if (data) {
        Label1->setText(QStringLiteral("Inserisci una data compresa tra:"));
        EditData1->setFocus();
    }
}

void TRQmtGridForm::applicaOfferte(const OfferteDialogo &offerte)
{
    if (offerte.generica)
        EditGenerica->setEnabled(true);
    if (offerte.dueTipi) {
        // The choice remembered stays, but numbers cannot start with a text.
        const int scelta = EditTipoRicerca->itemIndex();
        // The third choice is dropped. A remembered IniziaCon becomes MaggioreUguale, and any
        // other index is kept.
        EditTipoRicerca->setVoci({QStringLiteral(">="), QStringLiteral("LIKE %%")}, 2);
        EditTipoRicerca->setItemIndex(scelta == IniziaCon ? MaggioreUguale : scelta);
    }
    if (offerte.modoData)
        setModoData(true);
    if (offerte.senzaUpper)
        EditUpper->setChecked(false);
}

MemoriaDialogo TRQmtGridForm::memoria() const
{
    MemoriaDialogo m;
    m.posX = x();
    m.posY = y();
    // Only the position and the three choices are remembered, not the text; -1 (nothing checked)
    // is restored as nothing checked.
    m.tipo = EditTipoRicerca->itemIndex();
    m.upper = EditUpper->isChecked();
    m.ordine = EditOrdinamento->itemIndex();
    return m;
}

void TRQmtGridForm::applicaMemoria(const MemoriaDialogo &memoria)
{
    move(memoria.posX, memoria.posY);
    EditTipoRicerca->setItemIndex(memoria.tipo);
    EditUpper->setChecked(memoria.upper);
    EditOrdinamento->setItemIndex(memoria.ordine);
}

void TRQmtGridForm::centraSulloSchermo()
{
    // Without a primary screen the dialog stays where it is.
    if (QScreen *schermo = QGuiApplication::primaryScreen()) {
        const QRect area = schermo->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

ParametriRicerca TRQmtGridForm::parametri() const
{
    ParametriRicerca p;
    p.testo = EditStringa->text();
    p.upper = EditUpper->isChecked();
    p.tipo = EditTipoRicerca->itemIndex();
    p.ordine = EditOrdinamento->itemIndex();
    // All fields are returned whatever the mode; modoData tells the reader whether to use testo or
    // the two dates.
    p.modoData = m_modoData;
    p.data1 = EditData1->text();
    p.data2 = EditData2->text();
    return p;
}

void TRQmtGridForm::cambiaGenerica(bool attiva)
{
    m_generica = attiva;
    if (attiva) {
        // The title is saved so that unticking restores it. The text box is shown even in date
        // mode, because the all-fields search takes text.
        m_titoloPrecedente = windowTitle();
        setWindowTitle(QStringLiteral("Ricerca su TUTTI i campi"));
        EditStringa->show();
        EditData1->hide();
    } else {
        setWindowTitle(m_titoloPrecedente);
        // Back to the field search as it was opened.
        EditStringa->setVisible(!m_modoData);
        EditData1->setVisible(m_modoData);
    }
    // While Generica is on, Esegui is the only control that runs a search; the other options are
    // disabled.
    EditTipoRicerca->setEnabled(!attiva);
    EditUpper->setEnabled(!attiva);
    ButtonAggRete->setEnabled(!attiva);
    EditOrdinamento->setEnabled(!attiva);
    ButtonEsegui->setEnabled(attiva);
}

bool TRQmtGridForm::eventFilter(QObject *watched, QEvent *event)
{
    // The text box is not filtered in Generica mode, so there Enter falls to keyPressEvent and
    // Escape to the dialog's own handling.
    if (event->type() == QEvent::KeyPress && (watched == EditStringa || watched == EditData1 || watched == EditData2)
        && !(watched == EditStringa && m_generica)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            emit invio();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            emit esc();
            return true;
        }
        // An apostrophe would end the quoted literal of the statement.
        if (key->text() == QLatin1String("'")) {
            // The apostrophe is replaced at the cursor by an acute accent (U+00B4) and the key is
            // consumed.
            static_cast<QLineEdit *>(watched)->insert(QString(QChar(0x00B4)));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TRQmtGridForm::keyPressEvent(QKeyEvent *event)
{
    // Enter belongs to the boxes; the dialog has no default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter is swallowed so the dialog is never accepted and closed by it; other keys, Escape
        // included, go to QDialog.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vardof::grid
