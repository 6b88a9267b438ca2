/*
 * Builds a dialog with one labelled line for each ":NAME" parameter, filled from the texts given
 * last time and hinted by each parameter's column kind. OK converts every line through
 * valoreParametro and accepts only when all of them convert, keeping the name/value pairs in name
 * order. testi() reads the raw lines back so the caller can fill them again next time.
 * EditParametri, m_nomi and m_tipi are indexed by the same position, and the constructor keeps
 * them the same length.
 */
#include "tabletools/ui/TParametriSQLForm.h"

#include "platform/Messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vardof::tabletools {

namespace {

// A hint beside the line for the kinds whose typing is not obvious.
QString suggerimento(const db::Column &tipo)
{
    // Dates, times and timestamps get a format hint and other numeric kinds a generic one; every
    // other kind gets an empty placeholder, so no hint shows.
    switch (tipo.typeCode) {
    case db::TypeDate: return QStringLiteral("gg/mm/aaaa");
    case db::TypeTime: return QStringLiteral("hh:mm:ss");
    case db::TypeTimestamp: return QStringLiteral("gg/mm/aaaa hh:mm:ss");
    default: return tipo.isNumeric() ? QStringLiteral("numero") : QString();
    }
}

} // namespace

TParametriSQLForm::TParametriSQLForm(const QStringList &nomi, const std::vector<db::Column> &tipi,
                                     const QString &progetto, const QHash<QString, QString> &precedenti,
                                     QWidget *parent)
    : QDialog(parent)
    , m_nomi(nomi)
    , m_tipi(tipi)
{
    setObjectName(QStringLiteral("TParametriSQLForm"));
    setWindowTitle(QStringLiteral("Parametri della query - Ditta: ") + progetto);
    // Makes m_tipi exactly as long as nomi: a shorter list is padded with default columns and a
    // longer one is cut, so m_tipi[i] is valid for every name index both here and in
    // ButtonOkClick.
    m_tipi.resize(size_t(nomi.size()));
    auto *l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Valori dei parametri (vuoto = NULL):"), this));
    auto *campi = new QFormLayout;
    for (qsizetype i = 0; i < nomi.size(); ++i) {
        // A name missing from precedenti gets an empty QString from value(), so its line starts
        // empty and stays null if left that way.
        auto *e = new QLineEdit(precedenti.value(nomi[i]), this);
        e->setObjectName(QStringLiteral("EditParametro_") + nomi[i]);
        e->setPlaceholderText(suggerimento(m_tipi[size_t(i)]));
        e->setMinimumWidth(260);
        campi->addRow(QLatin1Char(':') + nomi[i], e);
        EditParametri.push_back(e);
    }
    l->addLayout(campi);
    ButtonOk = new QPushButton(QStringLiteral("OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    // As default button, OK is pressed by Enter in any line; autoDefault off keeps Annulla from
    // ever taking that role.
    ButtonOk->setDefault(true);
    ButtonAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    ButtonAnnulla->setObjectName(QStringLiteral("ButtonAnnulla"));
    ButtonAnnulla->setAutoDefault(false);
    auto *b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(ButtonOk);
    b->addWidget(ButtonAnnulla);
    l->addLayout(b);
    connect(ButtonOk, &QPushButton::clicked, this, &TParametriSQLForm::ButtonOkClick);
    connect(ButtonAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    // With no names there are no lines, and the dialog shows only the label and the buttons.
    if (!EditParametri.empty()) {
        EditParametri.front()->setFocus();
        EditParametri.front()->selectAll();
    }
}

void TParametriSQLForm::ButtonOkClick()
{
    // Builds into a local vector, so m_valori changes only when every line converted; a failed
    // attempt leaves the earlier values in place.
    ValoriParametri valori;
    for (qsizetype i = 0; i < m_nomi.size(); ++i) {
        const QString testo = EditParametri[size_t(i)]->text();
        // The column kind at the same index decides how the text is read; a failed reading tests
        // false and carries the reason in message().
        const core::TypedReading v = valoreParametro(m_tipi[size_t(i)], testo);
        if (!v) {
            // ""31/02/2024" non è una data valida (gg/mm/aaaa)": the text and why.
            platform::warning(QStringLiteral("Valore non valido per il parametro %1: %2").arg(m_nomi[i], v.message()));
            EditParametri[size_t(i)]->setFocus();
            return;
        }
        valori.emplace_back(m_nomi[i], v.value);
    }
    m_valori = std::move(valori);
    accept();
}

// Reads the lines as they are now, whether or not OK succeeded.
QHash<QString, QString> TParametriSQLForm::testi() const
{
    QHash<QString, QString> t;
    for (qsizetype i = 0; i < m_nomi.size(); ++i)
        t.insert(m_nomi[i], EditParametri[size_t(i)]->text());
    return t;
}

} // namespace vardof::tabletools
