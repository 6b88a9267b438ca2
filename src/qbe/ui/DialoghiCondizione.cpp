/*
 * Builds the condition helper dialogs and turns their input into condition text through the checks
 * and builders of qbe/Aiuti. Each dialog lays out named controls and wires OK and Cancel through
 * the local okCancel. Most dialogs override accept so that OK validates first. A refusal either
 * keeps the dialog open (the type choice, the extraction, a CAST without a field) or warns and
 * closes as rejected with an empty condition (a refused range, an empty formula). The opener reads
 * condizione() only after an accepted exec. TFormuleForm opens TSceltaTipoForm from its own accept
 * to turn a CAST formula into its final text.
 */
#include "qbe/ui/DialoghiCondizione.h"

#include "platform/Messages.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace vardof::qbe {

namespace {

QPushButton *bottone(QWidget *parent, const char *nome, const QString &testo)
{
    auto *b = new QPushButton(testo, parent);
    b->setObjectName(QLatin1String(nome));
    // A focused button that is not auto-default does not take Enter, so Enter reaches the single
    // default button set by okCancel.
    b->setAutoDefault(false);
    return b;
}

// Returns the row for the caller to add to its layout; ok and cancel are written through the
// references, so the dialog's own button fields point at the new buttons.
QHBoxLayout *okCancel(QDialog *d, QPushButton *&ok, QPushButton *&cancel, const QString &testoOk = QStringLiteral("OK"))
{
    ok = bottone(d, "ButtonOk", testoOk);
    cancel = bottone(d, "ButtonCancel", QStringLiteral("Cancel"));
    // OK is the default button: Enter in a field presses it and so runs the dialog's accept.
    ok->setDefault(true);
    auto *l = new QHBoxLayout;
    l->addStretch();
    l->addWidget(ok);
    l->addWidget(cancel);
    // QDialog::accept is virtual, so a click on OK runs the dialog's own accept override, with its
    // checks, rather than closing at once.
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    return l;
}

} // namespace

// ---- TRangeForm ----------------------------------------------------------------

TRangeForm::TRangeForm(const QString &nome, const core::ValueType &tipo, QWidget *parent)
    : QDialog(parent)
    , m_nome(nome)
    , m_tipo(tipo)
{
    setObjectName(QStringLiteral("TRangeForm"));
    setWindowTitle(QStringLiteral("Range Valori"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Inserisci i valori dell' intervallo"), this));
    auto *griglia = new QGridLayout;
    // DATE and TIMESTAMP columns get TEditData boxes. Both kinds are held as QLineEdit pointers,
    // so accept reads text() the same way for either.
    const bool data = tipo.kind == core::ValueType::Date || tipo.kind == core::ValueType::Timestamp;
    EditDa = data ? new TEditData(this) : new QLineEdit(this);
    EditA = data ? new TEditData(this) : new QLineEdit(this);
    EditDa->setObjectName(QStringLiteral("EditDa"));
    EditA->setObjectName(QStringLiteral("EditA"));
    griglia->addWidget(new QLabel(QStringLiteral("iniziale:"), this), 0, 0);
    griglia->addWidget(EditDa, 0, 1);
    griglia->addWidget(new QLabel(QStringLiteral("finale  :"), this), 1, 0);
    griglia->addWidget(EditA, 1, 1);
    layout->addLayout(griglia);
    layout->addLayout(okCancel(this, ButtonOk, ButtonCancel));
    setMinimumWidth(280);
}

void TRangeForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus goes to the start value each time the dialog is shown, after the base class has
    // handled the show.
    EditDa->setFocus();
}

void TRangeForm::accept()
{
    // testoRange checks both bounds against the column's type and against each other; on success
    // the result carries the condition text, and on refusal it carries the reason.
    const EsitoAiuto esito = testoRange(m_nome, EditDa->text(), EditA->text(), m_tipo);
    if (!esito) {
        platform::warning(esito.messaggio);
        // A refused range clears the condition and closes as rejected, so the opener's Accepted
        // check fails and the row keeps its old condition.
        m_condizione.clear();
        QDialog::reject();
        return;
    }
    // The condition is dereferenced only after the result has tested true.
    m_condizione = *esito.condizione;
    QDialog::accept();
}

// ---- TSceltaTipoForm -------------------------------------------------------------

TSceltaTipoForm::TSceltaTipoForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TSceltaTipoForm"));
    setWindowTitle(QStringLiteral("Informazione richiesta"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Inserire il tipo dato da abbinare a CAST:"), this));
    ComboTipo = new QComboBox(this);
    ComboTipo->setObjectName(QStringLiteral("ComboTipo"));
    ComboTipo->addItems(tipiCast());
    // No type is preselected (index -1), so currentText stays empty until the user picks one, and
    // accept refuses an untouched choice.
    ComboTipo->setCurrentIndex(-1);
    layout->addWidget(ComboTipo);
    layout->addLayout(okCancel(this, ButtonOk, ButtonCancel));
}

QString TSceltaTipoForm::tipo() const
{
    return ComboTipo->currentText();
}

void TSceltaTipoForm::accept()
{
    // An empty choice warns and returns without closing, so the user can still pick a type or
    // cancel.
    if (tipo().isEmpty()) {
        platform::warning(kMsgTipoCast);
        return;
    }
    QDialog::accept();
}

// ---- TFormuleForm ------------------------------------------------------------------

TFormuleForm::TFormuleForm(const QStringList &campi, const QString &corrente, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormuleForm"));
    setWindowTitle(QStringLiteral("Inserisci Formule"));
    auto *layout = new QHBoxLayout(this);
    auto *sinistra = new QVBoxLayout;
    EditNomiCampi = new QComboBox(this);
    EditNomiCampi->setObjectName(QStringLiteral("EditNomiCampi"));
    EditNomiCampi->addItems(campi);
    // indexOf gives -1 when corrente is not among campi, which leaves the combo with no current
    // field.
    EditNomiCampi->setCurrentIndex(campi.indexOf(corrente));
    sinistra->addWidget(EditNomiCampi);
    ButtonAggiungiCampo = bottone(this, "ButtonAggiungiCampo", QStringLiteral("Aggiungi campo alla formula"));
    sinistra->addWidget(ButtonAggiungiCampo);
    sinistra->addWidget(new QLabel(QStringLiteral("Formula:"), this));
    EditFormula = new QLineEdit(this);
    EditFormula->setObjectName(QStringLiteral("EditFormula"));
    sinistra->addWidget(EditFormula);
    sinistra->addWidget(new QLabel(QStringLiteral("Nome campo di risposta:"), this));
    EditNome = new QLineEdit(this);
    EditNome->setObjectName(QStringLiteral("EditNome"));
    sinistra->addWidget(EditNome);
    sinistra->addStretch();
    sinistra->addLayout(okCancel(this, ButtonOk, ButtonCancel));
    layout->addLayout(sinistra, 1);

    auto *guida = new QLabel(QStringLiteral("Operatori tra numeri: x+y, x-y, x/y, x*y\n"
                                            "Operatori tra date: x+n, x-n\n"
                                            "Operatori tra stringhe: x||y, UPPER()\n"
                                            "\n"
                                            "Funzioni: SUM, COUNT, MIN, MAX, AVG, COALESCE, CAST\n"
                                            "\n"
                                            "Funzioni procedurali: SUMNOGROUP, SOMMAPROG, INTEROQMT\n"
                                            "* Le funzioni procedurali non sono implementate avvalendosi del solo motore\n"
                                            "Parametri SOMMAPROG: (CampoDaSommare,CampoOrdinamento1,..CampoOrdinamentoN)"),
                             this);
    guida->setObjectName(QStringLiteral("PanelGuida"));
    guida->setFrameShape(QFrame::StyledPanel);
    guida->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    guida->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(guida);

    connect(ButtonAggiungiCampo, &QPushButton::clicked, this,
            [this] { EditFormula->setText(EditFormula->text() + EditNomiCampi->currentText()); });
}

void TFormuleForm::accept()
{
    QString formula = EditFormula->text();
    // A CAST formula is not kept as typed: its text is rebuilt from the chosen field and the type
    // picked in TSceltaTipoForm.
    if (eFormulaCast(formula)) {
        const QString campo = EditNomiCampi->currentText();
        // Without a chosen field, the warning keeps the formula dialog open for a choice.
        if (campo.isEmpty()) {
            platform::warning(kMsgCastSenzaCampo);
            return;
        }
        TSceltaTipoForm scelta(this);
        // Cancelling the type choice returns without closing the formula dialog, so the user can
        // retry or cancel.
        if (scelta.exec() != QDialog::Accepted)
            return;
        formula = formulaCast(campo, scelta.tipo());
    } else if (formula.trimmed().isEmpty()) {
        platform::warning(kMsgFormulaVuota);
        m_condizione.clear();
        QDialog::reject();
        return;
    }
    // The result name is trimmed; the formula goes to testoFormula as typed, or as formulaCast
    // built it.
    m_condizione = testoFormula(formula, EditNome->text().trimmed());
    QDialog::accept();
}

// ---- TRaggMesiForm ------------------------------------------------------------------

TRaggMesiForm::TRaggMesiForm(const QStringList &campiData, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TRaggMesiForm"));
    setWindowTitle(QStringLiteral("Estrazione anni e mesi"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Selezione campo data"), this));
    ComboCampo = new QComboBox(this);
    ComboCampo->setObjectName(QStringLiteral("ComboCampo"));
    ComboCampo->addItems(campiData);
    layout->addWidget(ComboCampo);
    auto *gruppo = new QGroupBox(QStringLiteral("Dato da estrarre:"), this);
    auto *g = new QHBoxLayout(gruppo);
    RadioAnno = new QRadioButton(QStringLiteral("Anno"), gruppo);
    RadioAnno->setObjectName(QStringLiteral("RadioAnno"));
    RadioMese = new QRadioButton(QStringLiteral("Mese"), gruppo);
    RadioMese->setObjectName(QStringLiteral("RadioMese"));
    g->addWidget(RadioAnno);
    g->addWidget(RadioMese);
    layout->addWidget(gruppo);
    layout->addWidget(new QLabel(QStringLiteral("Nome campo di risposta:"), this));
    EditNome = new QLineEdit(this);
    EditNome->setObjectName(QStringLiteral("EditNome"));
    layout->addWidget(EditNome);
    layout->addLayout(okCancel(this, ButtonOk, ButtonCancel));
    // Choosing Anno or Mese fills in a default result name only while the name is empty, so
    // switching never overwrites a name already typed or proposed.
    for (QRadioButton *r : {RadioAnno, RadioMese})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on && EditNome->text().isEmpty())
                EditNome->setText(nomeEstrazione(dato()));
        });
}

DatoEstratto TRaggMesiForm::dato() const
{
    // With neither button checked the value is Nessuno, and that is what verificaEstrazione and
    // nomeEstrazione receive.
    return RadioAnno->isChecked() ? DatoEstratto::Anno
           : RadioMese->isChecked() ? DatoEstratto::Mese
                                    : DatoEstratto::Nessuno;
}

void TRaggMesiForm::accept()
{
    const QString campo = ComboCampo->currentText();
    const QString nome = EditNome->text().trimmed();
    // An empty message means the field, choice and name passed; any message is shown and the
    // dialog stays open for correction.
    const QString messaggio = verificaEstrazione(campo, dato(), nome);
    if (!messaggio.isEmpty()) {
        platform::warning(messaggio);
        return;
    }
    m_condizione = testoEstrazione(campo, dato(), nome);
    QDialog::accept();
}

// ---- TEditCondForm --------------------------------------------------------------------

TEditCondForm::TEditCondForm(const QString &condizione, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TEditCondForm"));
    setWindowTitle(QStringLiteral("EDITAZIONE CONDIZIONE QUERY"));
    auto *layout = new QVBoxLayout(this);
    Memo = new QPlainTextEdit(condizione, this);
    Memo->setObjectName(QStringLiteral("Memo"));
    // At most as long as a condition: what is typed beyond is taken back.
    connect(Memo, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = Memo->toPlainText();
        // Typing or pasting past the limit cuts the text to kLunghezzaCondizione characters and
        // moves the cursor to the end. setPlainText raises textChanged again, but the cut text no
        // longer passes the test, so the loop stops.
        if (t.size() > kLunghezzaCondizione) {
            Memo->setPlainText(t.left(kLunghezzaCondizione));
            Memo->moveCursor(QTextCursor::End);
        }
    });
    layout->addWidget(Memo);
    layout->addLayout(okCancel(this, ButtonOk, ButtonCancel));
    resize(520, 260);
}

QString TEditCondForm::condizione() const
{
    // The dialog has no accept override: any text within the length cap is taken, and testoEditor
    // produces the value the opener writes.
    return testoEditor(Memo->toPlainText());
}

} // namespace vardof::qbe
