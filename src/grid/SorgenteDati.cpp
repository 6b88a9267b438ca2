/*
 * Keeps the open and close cycle of a grid's source and its two kinds of rows. apri and chiudi
 * wrap the virtual eseguiApertura and eseguiChiusura with optional handlers and signals, and
 * m_aperta makes repeated calls do nothing. SorgenteQuery runs its text as a statement on the
 * attachment and transaction given to collega, and fetches rows in batches. TabellaMemoria holds
 * rows handed to it and shows them through m_vista, a list of indices rebuilt when the filter or
 * the sort changes.
 */
#include "grid/SorgenteDati.h"

#include "core/OrdineAlfabetico.h"
#include "db/Error.h"
#include "db/Statement.h"

#include <algorithm>
#include <stdexcept>

namespace vardof::grid {

// ---- any source ----------------------------------------------------------------

SorgenteDati::~SorgenteDati() = default;

void SorgenteDati::apri()
{
    if (m_aperta)
        return;
    if (primaDellApertura)
        primaDellApertura(*this);
    // If this throws, m_aperta stays false and neither aperta nor the after-handler runs.
    eseguiApertura();
    m_aperta = true;
    emit aperta();
    if (dopoLApertura)
        dopoLApertura(*this);
}

void SorgenteDati::chiudi()
{
    if (!m_aperta)
        return;
    // The signal and the before-handler run while the rows are still there.
    emit inChiusura();
    if (primaDellaChiusura)
        primaDellaChiusura(*this);
    chiudiSenzaGestori();
}

// Runs no handlers and cannot throw, so it is usable on failure paths; eseguiChiusura runs even
// when closed, but chiusa is emitted only after a real close.
void SorgenteDati::chiudiSenzaGestori() noexcept
{
    const bool eraAperta = m_aperta;
    m_aperta = false;
    eseguiChiusura();
    if (eraAperta)
        emit chiusa();
}

QString SorgenteDati::nomeCampo(int i) const
{
    const db::Column &c = colonna(i);
    return c.alias.isEmpty() ? c.name : c.alias;
}

QString SorgenteDati::origine(int i) const
{
    const db::Column &c = colonna(i);
    // A computed column with no relation gives empty; relation CLIENTI and name NOME give
    // "CLIENTI.NOME".
    if (c.relation.isEmpty() || c.name.isEmpty())
        return QString();
    return c.relation + QLatin1Char('.') + c.name;
}

int SorgenteDati::indiceCampo(const QString &nome) const
{
    // With duplicate names the first one wins.
    for (int i = 0; i < numeroColonne(); ++i)
        if (nomeCampo(i).compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::vector<db::Column> SorgenteDati::descrivi(const QString &) const
{
    return {};
}

// Sources without a statement ignore the text and return false.
bool SorgenteDati::riapriCon(const QString &)
{
    return false;
}

// ---- statement -----------------------------------------------------------------

SorgenteQuery::SorgenteQuery(QObject *parent) : SorgenteDati(parent) { }

SorgenteQuery::~SorgenteQuery()
{
    // Only releases the cursor and statement; no signal or handler runs during destruction.
    eseguiChiusura();
}

void SorgenteQuery::collega(db::Attachment &att, db::Transaction &tra)
{
    // The old cursor is released before the pointers change.
    chiudiSenzaGestori();
    m_att = &att;
    m_tra = &tra;
}

void SorgenteQuery::eseguiApertura()
{
    // Clears what a previous opening left behind.
    eseguiChiusura();
    if (!m_att || !m_tra)
        throw db::Error(QStringLiteral("La sorgente dati non è collegata a un database"));
    try {
        m_statement = std::make_unique<db::Statement>(
            *m_tra, testo(), m_parametri.empty() ? db::ParamStyle::AsWritten : db::ParamStyle::Named);
        for (const auto &[nome, valore] : m_parametri)
            m_statement->setParam(nome, valore);
        m_cursore = m_statement->open();
        m_colonne = m_cursore.columns();
        m_fine = false;
    } catch (...) {
        // Releases a half-built statement; the exception reaches apri, which leaves the source
        // closed.
        eseguiChiusura();
        throw;
    }
}

void SorgenteQuery::eseguiChiusura() noexcept
{
    // The cursor is closed before its statement, and m_fine makes leggiAltre return 0 until the
    // next opening.
    m_cursore.close();
    if (m_statement) {
        m_statement->close();
        m_statement.reset();
    }
    m_righe.clear();
    m_colonne.clear();
    m_fine = true;
}

bool SorgenteQuery::riapriCon(const QString &testo)
{
    // Both handler passes run, since this uses the full chiudi and apri.
    chiudi();
    setTesto(testo);
    apri();
    return true;
}

int SorgenteQuery::leggiAltre(int quante)
{
    if (!eAperta() || m_fine)
        return 0;
    int aggiunte = 0;
    try {
        while (aggiunte < quante) {
            if (!m_cursore.next()) {
                m_fine = true;
                break;
            }
            m_righe.append(m_cursore);
            ++aggiunte;
        }
    } catch (...) {
        // The rows already read are lost too, because eseguiChiusura clears m_righe.
        chiudiSenzaGestori();
        throw;
    }
    return aggiunte;
}

void SorgenteQuery::leggiTutte()
{
    const int prima = righeLette();
    // Fetches in batches of 4096 and emits righeAggiunte once, only if at least one row came.
    while (eAperta() && !m_fine)
        leggiAltre(4096);
    if (righeLette() != prima)
        emit righeAggiunte();
}

db::FieldValue SorgenteQuery::valore(int riga, int colonna) const
{
    // Only the column is checked here; a bad row index is left to m_righe.value.
    if (colonna < 0 || colonna >= numeroColonne())
        throw std::out_of_range("SorgenteQuery::valore");
    return m_righe.value(riga, colonna);
}

std::vector<db::Column> SorgenteQuery::descrivi(const QString &testo) const
{
    // The statement is prepared for its description, never opened, and is released on return.
    if (!m_att || !m_tra)
        return {};
    db::Statement st(*m_tra, testo, db::ParamStyle::AsWritten);
    return st.columns();
}

// ---- in-memory table -----------------------------------------------------------

TabellaMemoria::TabellaMemoria(QObject *parent) : SorgenteDati(parent) { }

void TabellaMemoria::setColonne(std::vector<db::Column> colonne)
{
    m_colonne = std::move(colonne);
}

void TabellaMemoria::aggiungiRiga(std::vector<db::FieldValue> riga)
{
    // Short rows are padded with default values and long ones are cut to the column count.
    riga.resize(m_colonne.size());
    m_righe.push_back(std::move(riga));
    if (eAperta())
        ricostruisci();
}

void TabellaMemoria::svuota()
{
    // Emits nothing and does not rebuild; the caller must reopen or refresh.
    m_righe.clear();
    m_vista.clear();
}

void TabellaMemoria::setFiltroAttivo(bool attivo)
{
    m_filtroAttivo = attivo;
    // Re-emitting aperta makes views reload; SessioneRicerca switches the filter off and on to
    // force this.
    if (eAperta()) {
        ricostruisci();
        emit aperta();
    }
}

void TabellaMemoria::ordina(const QStringList &campi, bool decrescente)
{
    m_ordine = campi;
    m_decrescente = decrescente;
    if (eAperta()) {
        ricostruisci();
        emit aperta();
    }
}

void TabellaMemoria::ricostruisci()
{
    m_vista.clear();
    // The filter applies only when it is both active and set.
    for (int i = 0; i < int(m_righe.size()); ++i)
        if (!m_filtroAttivo || !m_filtro || m_filtro(m_righe[size_t(i)]))
            m_vista.push_back(i);
    std::vector<int> indici;
    for (const QString &c : m_ordine) {
        // Unknown names are skipped; if none resolve, the view keeps insertion order.
        const int i = indiceCampo(c);
        if (i >= 0)
            indici.push_back(i);
    }
    if (indici.empty())
        return;
    // stable_sort keeps insertion order among equal rows, and decrescente reverses every key.
    std::stable_sort(m_vista.begin(), m_vista.end(), [&](int a, int b) {
        for (int c : indici) {
            const int r = core::confrontaValori(m_righe[size_t(a)][size_t(c)], m_righe[size_t(b)][size_t(c)]);
            if (r != 0)
                return m_decrescente ? r > 0 : r < 0;
        }
        return false;
    });
}

db::FieldValue TabellaMemoria::valore(int riga, int colonna) const
{
    // at() throws out_of_range for a bad row or column.
    return m_righe.at(size_t(m_vista.at(size_t(riga)))).at(size_t(colonna));
}

void TabellaMemoria::eseguiApertura()
{
    ricostruisci();
}

void TabellaMemoria::eseguiChiusura() noexcept
{
    // Closing drops only the view; the rows stay for the next opening.
    m_vista.clear();
}

} // namespace vardof::grid
