#pragma once

// The total of a column as the outputs print it (the report's totals, the
// text pages' closing line, the query window's immediate sum). Exact
// decimals and integers are added exactly, beyond what one INT64 holds
// (a column of NUMERIC(18,5) amounts near 10^13 overflows a double's 15
// digits long before it overflows the total), at the largest scale seen;
// as soon as a floating value joins, the total is a double like it.

#include "core/CellFormat.h"
#include "core/Value.h"

#include <QString>

namespace vardof::core {

class SommaEsatta
{
public:
    // NULLs, texts, dates and the rest add nothing.
    void aggiungi(const FieldValue &valore);
    void aggiungi(const Value &valore);

    bool zero() const;
    // No floating value was added: the text is exact to the last digit.
    bool esatta() const { return m_esatta; }
    // The digits after the comma the total keeps: the largest scale added.
    int scala() const { return m_scala; }
    double comeDouble() const { return m_double; }
    // The total as cellText writes a value: exact totals with their scale
    // ("10.123.456.789.012,12344"), a floating one as numberText.
    QString testo(Grouping grouping = Grouping::None) const;

private:
    void aggiungiUnita(qint64 unita, int scala);
    void scala10();

    // value = (m_alto * 10^18 + m_basso) / 10^m_scala, each part with its own
    // sign until the text is written.
    qint64 m_alto = 0;
    qint64 m_basso = 0;
    int m_scala = 0;
    bool m_esatta = true;
    double m_double = 0;
};

} // namespace vardof::core
