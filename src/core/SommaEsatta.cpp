/*
 * Keeps a running column total in two forms at once. One is an exact sum, split into a high and a
 * low base-10^18 part, at the largest scale seen. The other is a plain double, updated by every
 * numeric add. The first floating value marks the total inexact for good; from then on zero() and
 * testo() read the double.
 */
#include "core/SommaEsatta.h"

#include <cstdlib>
#include <variant>

namespace vardof::core {

namespace {

constexpr qint64 kBase = 1000000000000000000LL; // 10^18

} // namespace

void SommaEsatta::aggiungi(const FieldValue &valore)
{
    if (valore)
        aggiungi(*valore);
}

void SommaEsatta::aggiungi(const Value &valore)
{
    if (const auto *i = std::get_if<qint64>(&valore)) {
        aggiungiUnita(*i, 0);
        m_double += double(*i);
    } else if (const auto *d = std::get_if<Decimal>(&valore)) {
        aggiungiUnita(d->units, d->scale);
        m_double += d->toDouble();
    } else if (const auto *f = std::get_if<double>(&valore)) {
        m_esatta = false;
        m_double += *f;
    }
}

bool SommaEsatta::zero() const
{
    return m_esatta ? m_alto == 0 && m_basso == 0 : m_double == 0;
}

void SommaEsatta::scala10()
{
    // basso * 10 could leave the range of an INT64: its top digit moves up.
    const qint64 riporto = m_basso / (kBase / 10);
    // Example: basso = 5·10^17 + 3 gives riporto 5 and a new basso of 30. Division truncates
    // toward zero, so a negative basso gives a negative digit and remainder, and both parts keep
    // its sign.
    m_alto = m_alto * 10 + riporto;
    m_basso = (m_basso % (kBase / 10)) * 10;
    ++m_scala;
}

void SommaEsatta::aggiungiUnita(qint64 unita, int scala)
{
    if (scala < 0)
        return; // never read from a column; not worth a rule of its own
    // The total is raised first, so a value with more decimals than any before it rescales
    // everything added so far.
    while (m_scala < scala)
        scala10();
    // A value with fewer decimals than the total (not in one column) is
    // raised to the total's scale through the same steps.
    SommaEsatta parte;
    parte.m_alto = unita / kBase;
    parte.m_basso = unita % kBase;
    parte.m_scala = scala;
    while (parte.m_scala < m_scala)
        parte.scala10();
    m_alto += parte.m_alto;
    m_basso += parte.m_basso;
    // Both lows were inside ±10^18, so their sum lies within ±2·10^18, and one carry brings it
    // back into range.
    if (m_basso >= kBase) {
        m_basso -= kBase;
        ++m_alto;
    } else if (m_basso <= -kBase) {
        m_basso += kBase;
        --m_alto;
    }
}

QString SommaEsatta::testo(Grouping grouping) const
{
    if (!m_esatta)
        return grouping == Grouping::Thousands ? groupedText(numberText(m_double)) : numberText(m_double);
    qint64 alto = m_alto, basso = m_basso;
    // Before printing, both parts are brought to one sign: alto 1 with basso -3 becomes alto 0
    // with basso 10^18 - 3.
    if (alto > 0 && basso < 0) {
        --alto;
        basso += kBase;
    } else if (alto < 0 && basso > 0) {
        ++alto;
        basso -= kBase;
    }
    const bool negativo = alto < 0 || basso < 0;
    QString cifre = alto == 0 ? QString::number(std::llabs(basso))
                              : QString::number(std::llabs(alto))
                                    + QString::number(std::llabs(basso)).rightJustified(18, QLatin1Char('0'));
    if (m_scala > 0) {
        // Too few digits for the scale get leading zeros: "5" at scale 2 becomes "005", then
        // "0,05".
        if (cifre.size() <= m_scala)
            cifre = QString(m_scala - cifre.size() + 1, QLatin1Char('0')) + cifre;
        cifre.insert(cifre.size() - m_scala, QLatin1Char(','));
    }
    if (negativo)
        cifre.prepend(QLatin1Char('-'));
    return grouping == Grouping::Thousands && m_scala > 0 ? groupedText(cifre) : cifre;
}

} // namespace vardof::core
