/*
 * Asks which field to number and the integer to start from. The field combo is filled with the
 * given candidate fields and is editable. The start box begins at "1". OK checks both inputs and
 * closes the dialog only when they pass; campo() and partenza() then give the accepted values to
 * the caller.
 */
#include "tabletools/ui/TGenProForm.h"

#include "core/TypedInput.h"
#include "platform/Messages.h"
#include "tabletools/ui/Bottone.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vardof::tabletools {

// Reads the text as a bigint through core::readTyped. It returns nullopt both when the reading
// fails and when it succeeds with no value, so callers test one optional for both cases.
std::optional<qint64> TGenProForm::numeroIntero(const QString &testo)
{
    const core::TypedReading r = core::readTyped(testo, core::ValueType::bigint());
    if (!r || !r.value)
        return std::nullopt;
    return std::get<qint64>(*r.value);
}

TGenProForm::TGenProForm(const QStringList &candidati, const QString &preselezione, QWidget *parent)
    : QDialog(parent)
    , m_candidati(candidati)
{
    setObjectName(QStringLiteral("TGenProForm"));
    setWindowTitle(QStringLiteral("Genera progressivo"));
    ComboCampo = new QComboBox(this);
    ComboCampo->setObjectName(QStringLiteral("ComboCampo"));
    ComboCampo->setEditable(true);
    ComboCampo->addItems(candidati);
    // A preselection outside the candidates leaves the combo empty, so OK then demands an explicit
    // choice.
    ComboCampo->setCurrentText(candidati.contains(preselezione) ? preselezione : QString());
    EditProgressivo = new QLineEdit(QStringLiteral("1"), this);
    EditProgressivo->setObjectName(QStringLiteral("EditProgressivo"));
    auto *bCampo = bottone(this, "ButtonCampo", QStringLiteral("Scegliere un campo"));
    auto *bValore = bottone(this, "ButtonValore", QStringLiteral("Specificare il valore di partenza"));
    ButtonOk = bottone(this, "ButtonOk", QStringLiteral("Ok"));
    ButtonCancel = bottone(this, "ButtonCancel", QStringLiteral("Annulla"));
    auto *l = new QVBoxLayout(this);
    auto *r1 = new QHBoxLayout;
    r1->addWidget(bCampo);
    r1->addWidget(ComboCampo, 1);
    auto *r2 = new QHBoxLayout;
    r2->addWidget(bValore);
    r2->addWidget(EditProgressivo, 1);
    auto *r3 = new QHBoxLayout;
    r3->addStretch(1);
    r3->addWidget(ButtonOk);
    r3->addWidget(ButtonCancel);
    l->addLayout(r1);
    l->addLayout(r2);
    l->addLayout(r3);
    connect(bCampo, &QPushButton::clicked, ComboCampo, [this] { ComboCampo->setFocus(); });
    connect(bValore, &QPushButton::clicked, EditProgressivo, [this] { EditProgressivo->setFocus(); });
    connect(ButtonOk, &QPushButton::clicked, this, &TGenProForm::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TGenProForm::campo() const
{
    return ComboCampo->currentText();
}
qint64 TGenProForm::partenza() const
{
    // Falls back to 0 for text that is not an integer. After OK has accepted the dialog,
    // numeroIntero has already read this text successfully, so the fallback does not apply then.
    return numeroIntero(EditProgressivo->text()).value_or(0);
}

void TGenProForm::ButtonOkClick()
{
    // The checks run in order: empty start, empty field, field not among the candidates, start not
    // an integer. The first one that fails shows its warning and returns, leaving the dialog open.
    if (EditProgressivo->text().trimmed().isEmpty()) {
        platform::warning(QStringLiteral("Specificare un progressivo di partenza"));
        return;
    }
    if (ComboCampo->currentText().isEmpty()) {
        platform::warning(QStringLiteral("Specificare un campo"));
        return;
    }
    // The combo is editable, so a typed name must still match a candidate exactly.
    if (!m_candidati.contains(ComboCampo->currentText())) {
        platform::warning(QStringLiteral("Scegliere un campo tra quelli proposti"));
        return;
    }
    if (!numeroIntero(EditProgressivo->text())) {
        platform::warning(QStringLiteral("Per il progressivo di partenza è richiesto un numero valido"));
        return;
    }
    accept();
}

} // namespace vardof::tabletools
