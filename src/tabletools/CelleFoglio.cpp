/*
 * Maps a spreadsheet row's cells to a table's columns and reads each cell by its column's type.
 * The constructor maps columns by position. A later call to intestazione with a header row may
 * replace that map with one by name. converti then uses the current map for each data row.
 */
#include "tabletools/CelleFoglio.h"

namespace vardof::tabletools {

CelleFoglio::CelleFoglio(const QStringList &nomi, std::vector<core::ValueType> tipi, bool perCampo)
    : m_nomi(nomi)
    , m_tipi(std::move(tipi))
    , m_perCampo(perCampo)
{
    // Column i takes cell i until a header replaces this map.
    for (int i = 0; i < nomi.size(); ++i)
        m_cella.push_back(i);
}

QString CelleFoglio::intestazione(const std::vector<sheets::Cella> &celle)
{
    // Starts at -1, so columns the header does not name take no cell and stay NULL.
    std::vector<int> mappa(size_t(m_nomi.size()), -1);
    bool qualcuno = false;
    for (size_t k = 0; k < celle.size(); ++k) {
        const QString nome = celle[k].testo.trimmed();
        if (nome.isEmpty())
            continue;
        int colonna = -1;
        for (int i = 0; i < m_nomi.size() && colonna < 0; ++i)
            if (m_nomi[i].compare(nome, Qt::CaseInsensitive) == 0)
                colonna = i;
        // An unknown name, or a second cell naming an already mapped column (such as "Nome" and
        // "NOME"), rejects the whole header and leaves the positional map.
        if (colonna < 0 || mappa[size_t(colonna)] >= 0)
            return QStringLiteral("L'intestazione del foglio non riporta i nomi dei campi della tabella (\"%1\"): "
                                  "le colonne sono importate nell'ordine dei campi")
                .arg(nome);
        mappa[size_t(colonna)] = int(k);
        qualcuno = true;
    }
    // A header whose cells are all empty keeps the positional map and returns no message.
    if (qualcuno) {
        m_cella = std::move(mappa);
        m_perNome = true;
    }
    return QString();
}

void CelleFoglio::converti(const std::vector<sheets::Cella> &celle, qint64 riga, const QString &tag,
                           std::vector<core::FieldValue> &valori, QStringList &rifiuti) const
{
    // Each value starts NULL, so every cell skipped below stores NULL.
    valori.assign(m_tipi.size(), core::FieldValue());
    for (size_t i = 0; i < m_tipi.size(); ++i) {
        const int k = m_cella[i];
        if (k < 0 || size_t(k) >= celle.size())
            continue;
        const sheets::Cella &c = celle[size_t(k)];
        const core::ValueType &tipo = m_tipi[i];
        if (c.tipo == sheets::Cella::Vuota || c.testo.isEmpty() || tipo.kind == core::ValueType::Binary)
            continue;
        QString testo = sheets::testoPerColonna(c, tipo.kind == core::ValueType::Date).toString();
        if (!tag.isEmpty() && tipo.kind == core::ValueType::Text)
            testo.replace(tag, QStringLiteral("\r\n"));
        core::TypedReading letto = core::readTyped(testo, tipo);
        if (letto.ok) {
            valori[i] = std::move(letto.value);
            continue;
        }
        const QString &nome = m_nomi[int(i)];
        // The column's value stays NULL; the message is worded per field or by the reading itself,
        // depending on m_perCampo.
        rifiuti << (m_perCampo ? QStringLiteral("Errore nel Campo %1 della riga %2: %3 (riga non importata)")
                                     .arg(nome)
                                     .arg(riga)
                                     .arg(letto.message())
                               : letto.message(nome));
    }
}

} // namespace vardof::tabletools
