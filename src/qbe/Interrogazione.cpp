/*
 * Classifies the stored row-kind codes, keeps the in-memory interrogation rows ordered by Numero
 * together with a current-row index, and maps a column's type code, subtype, scale and precision
 * to a display class. The TabIntTmp mutators keep m_current inside the rows. append and
 * sortByNumero move it to 0 when rows appear, sortByNumero pulls it back after the table shrinks,
 * and setRighe and deselezionaTutto reset it. The per-index setters go through vector::at, so a
 * bad index throws std::out_of_range, while toggle answers false. TabellaSorgente pairs a table
 * name with its catalogue columns and finds one of them by exact name.
 */
#include "qbe/Interrogazione.h"

#include <algorithm>

namespace vardof::qbe {

bool eColonna(int m)
{
    return m == MostraNascosto || m == MostraVisibile || m == MostraVisibileGrigio || m == MostraVisibileUnione;
}

bool eVisibile(int m)
{
    return m == MostraVisibile || m == MostraVisibileGrigio || m == MostraVisibileUnione;
}

bool eTestata(int m)
{
    return m == MostraTestataLeft || m == MostraTestataRight;
}

bool eStrutturale(int m)
{
    return eTestata(m) || m == MostraCollegamento || m == MostraBlocco || m == MostraCatena;
}

int TabIntTmp::append(const QString &nome, int mostra, const QString &condizione)
{
    // The number continues from the last row, which is the largest while the rows stay sorted:
    // rows numbered 1, 2, 5 give 6, and an empty table starts at 1.
    const int numero = m_righe.empty() ? 1 : m_righe.back().Numero + 1;
    m_righe.push_back(RigaInt{numero, nome, mostra, condizione});
    if (m_current < 0)
        m_current = 0;
    // The new row has the largest Numero, so it stays last without a sort.
    return size() - 1;
}

void TabIntTmp::insert(const RigaInt &riga)
{
    m_righe.push_back(riga);
    // The sort is stable, so a row inserted with a Numero already present ends up after the rows
    // that had it.
    sortByNumero();
}

void TabIntTmp::setRighe(std::vector<RigaInt> righe)
{
    m_righe = std::move(righe);
    sortByNumero();
    m_current = m_righe.empty() ? -1 : 0;
}

void TabIntTmp::sortByNumero()
{
    std::stable_sort(m_righe.begin(), m_righe.end(),
                     [](const RigaInt &a, const RigaInt &b) { return a.Numero < b.Numero; });
    // This keeps the current row in range after the rows change; an empty table ends at -1.
    if (m_current >= size())
        m_current = size() - 1;
    if (m_current < 0 && !m_righe.empty())
        m_current = 0;
}

void TabIntTmp::setCondizione(int index, const QString &condizione)
{
    // The text is cut to kLunghezzaCondizione (1024) characters.
    m_righe.at(size_t(index)).Condizione = condizione.left(kLunghezzaCondizione);
}

void TabIntTmp::setMostra(int index, int mostra)
{
    m_righe.at(size_t(index)).Mostra = mostra;
}

void TabIntTmp::setNome(int index, const QString &nome)
{
    // The name is cut to kLunghezzaNome (40) characters.
    m_righe.at(size_t(index)).Nome = nome.left(kLunghezzaNome);
}

int TabIntTmp::indexOfNumero(int numero) const
{
    // This is a linear scan, and with duplicate numbers the first match wins.
    for (int i = 0; i < size(); ++i)
        if (m_righe[size_t(i)].Numero == numero)
            return i;
    return -1;
}

int TabIntTmp::indexOfNome(const QString &nome) const
{
    for (int i = 0; i < size(); ++i)
        if (m_righe[size_t(i)].Nome == nome)
            return i;
    return -1;
}

void TabIntTmp::selezionaTutto()
{
    // Only code 0 changes; codes 5 and 6 are already shown and structural codes are left as they
    // are.
    for (auto &r : m_righe)
        if (r.Mostra == MostraNascosto)
            r.Mostra = MostraVisibile;
}

void TabIntTmp::deselezionaTutto()
{
    for (auto &r : m_righe)
        if (r.Mostra == MostraVisibile)
            r.Mostra = MostraNascosto;
    // The current row goes back to the first row even though no row was removed.
    m_current = m_righe.empty() ? -1 : 0;
}

bool TabIntTmp::toggle(int index)
{
    if (index < 0 || index >= size())
        return false;
    auto &r = m_righe[size_t(index)];
    // Only codes 0 and 1 flip; every other code is left unchanged and the call answers false.
    if (r.Mostra == MostraNascosto) {
        r.Mostra = MostraVisibile;
        return true;
    }
    if (r.Mostra == MostraVisibile) {
        r.Mostra = MostraNascosto;
        return true;
    }
    return false;
}

namespace {

TipoCampo classe(int typeCode, int subType, int scale, int precision)
{
    switch (typeCode) {
    // Subtype 1 is a text blob, and any other subtype is binary.
    case db::TypeBlob: return subType == 1 ? TipoCampo::BlobTesto : TipoCampo::BlobBinario;
    case db::TypeDate:
    case db::TypeTimestamp: return TipoCampo::Data;
    case db::TypeTime: return TipoCampo::Ora;
    case db::TypeFloat:
    case db::TypeDouble: return TipoCampo::Virgola;
    case db::TypeSmallint:
    case db::TypeInteger:
    case db::TypeBigint:
        // For example, scale 6 gives Virgola, scale 2 gives Scalato, scale 0 with precision 12
        // gives Altro, and an INTEGER with precision 9 gives Intero.
        if (scale > 4)
            return TipoCampo::Virgola;
        if (scale > 0)
            return TipoCampo::Scalato;
        // A NUMERIC(10..18) without decimals lives in a BIGINT.
        if (typeCode == db::TypeBigint || precision > 9)
            return TipoCampo::Altro;
        return TipoCampo::Intero;
    default: return TipoCampo::Altro;
    }
}

} // namespace

TipoCampo classeCampo(const db::TableColumn &c)
{
    // Both overloads pass the same four fields, so a catalogue column and an answer column of one
    // type get the same class.
    return classe(c.typeCode, c.subType, c.scale, c.precision);
}

TipoCampo classeCampo(const db::Column &c)
{
    return classe(c.typeCode, c.subType, c.scale, c.precision);
}

TabellaSorgente TabellaSorgente::leggi(db::Attachment &att, db::Transaction &tra, const QString &nome)
{
    TabellaSorgente t;
    t.nome = nome;
    t.colonne = db::catalog::columns(att, tra, nome);
    return t;
}

const db::TableColumn *TabellaSorgente::colonna(const QString &nome) const
{
    // The comparison is exact and case-sensitive. The pointer returned points into colonne and
    // stays valid only while that vector is unchanged.
    for (const auto &c : colonne)
        if (c.name == nome)
            return &c;
    return nullptr;
}

} // namespace vardof::qbe
