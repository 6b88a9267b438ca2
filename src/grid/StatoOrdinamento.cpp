/*
 * Keeps a grid's sort state in step with its stored layout and its statement. A layout is read by
 * first deciding the mode with modoDaRighe and then filling the keys with caricaChiavi, which
 * leaves no key while the mode is undecided. codiceOrdinamento writes each field's code back.
 * clickTitolo changes the state on a title double-click, and righeOrderBy turns the keys in force
 * into ORDER BY lines matched against the result's fields.
 */
#include "grid/StatoOrdinamento.h"

#include <algorithm>
#include <cstdlib>

namespace vardof::grid {

// Exact, case-sensitive, first match; chiaveDaRiga and clickTitolo store names upper-cased, so
// callers pass upper-case names.
int StatoOrdinamento::indiceInLista(const QString &nome) const
{
    for (size_t i = 0; i < lista.size(); ++i)
        if (lista[i].nome == nome)
            return int(i);
    return -1;
}

std::vector<ChiaveOrdinamento> StatoOrdinamento::chiavi() const
{
    if (modo == ModoOrdinamento::Multiplo)
        return lista;
    if (modo == ModoOrdinamento::Singolo && singola)
        return {*singola};
    return {};
}

// The first case-blind match wins; a match beyond the end of decodifica gives an empty string,
// which is still a value, so contiene is true for it.
std::optional<QString> CampiPersonalizzati::espressione(const QString &campo) const
{
    for (int i = 0; i < campi.size(); ++i)
        if (campi[i].compare(campo, Qt::CaseInsensitive) == 0)
            return i < decodifica.size() ? decodifica[i] : QString();
    return std::nullopt;
}

// Example: Nome with origin clienti.nome and no personalised entry gives CLIENTI.NOME; with an
// empty origin it gives Nome.
QString espressioneOrdinamento(const QString &campo, const QString &origine, const CampiPersonalizzati &personalizzati)
{
    if (const std::optional<QString> p = personalizzati.espressione(campo))
        return *p;
    if (!origine.isEmpty())
        return origine.toUpper();
    return campo;
}

// Example: in the list [NOME ascending, CITTA descending] NOME gets 10 and CITTA -20; undecided
// mode gives no field a code.
std::optional<int> codiceOrdinamento(const StatoOrdinamento &stato, const QString &nome)
{
    if (stato.modo == ModoOrdinamento::Singolo) {
        if (stato.singola && stato.singola->nome == nome)
            return stato.singola->direzione;
        return std::nullopt;
    }
    if (stato.modo == ModoOrdinamento::Multiplo) {
        const int k = stato.indiceInLista(nome);
        if (k < 0)
            return std::nullopt;
        const int codice = 10 * k + 10;
        return stato.lista[size_t(k)].direzione == Decrescente ? -codice : codice;
    }
    return std::nullopt;
}

// Single-key codes are 1 and 2 and list codes start at 10; rows without a code are skipped, and no
// rows at all give single mode.
ModoOrdinamento modoDaRighe(const std::vector<RigaOrdinamento> &righe)
{
    for (const RigaOrdinamento &r : righe)
        if (r.ordinamento && std::abs(*r.ordinamento) > 2)
            return ModoOrdinamento::Multiplo;
    return ModoOrdinamento::Singolo;
}

namespace {
ChiaveOrdinamento chiaveDaRiga(const RigaOrdinamento &r, int direzione, const CampiPersonalizzati &personalizzati)
{
    ChiaveOrdinamento k;
    k.nome = r.nomeCampo.toUpper();
    k.espressione = espressioneOrdinamento(r.nomeCampo, r.origine, personalizzati);
    k.colonna = r.posizione;
    k.direzione = direzione;
    return k;
}
} // namespace

void caricaChiavi(StatoOrdinamento &stato, const std::vector<RigaOrdinamento> &righe,
                  const CampiPersonalizzati &personalizzati)
{
    // Cleared first so no key of an earlier layout survives; undecided mode returns with none.
    stato.singola.reset();
    stato.lista.clear();
    if (stato.modo == ModoOrdinamento::Singolo) {
        for (const RigaOrdinamento &r : righe) {
            if (!r.ordinamento)
                continue;
            // Only the first row carrying a code counts: 0 there means no key, and the function
            // returns either way.
            if (*r.ordinamento != 0) {
                // Code 2 or any negative code descends: 1 and 30 ascend, -10 descends.
                const int direzione = *r.ordinamento == Decrescente || *r.ordinamento < 0 ? Decrescente : Crescente;
                stato.singola = chiaveDaRiga(r, direzione, personalizzati);
            }
            return;
        }
        return;
    }
    if (stato.modo != ModoOrdinamento::Multiplo)
        return;
    std::vector<RigaOrdinamento> ordinate;
    for (const RigaOrdinamento &r : righe)
        if (r.ordinamento && *r.ordinamento != 0)
            ordinate.push_back(r);
    // Sorted by absolute value, so -10 comes before 20; the sort is stable, so equal codes keep
    // the rows' order.
    std::stable_sort(ordinate.begin(), ordinate.end(), [](const RigaOrdinamento &a, const RigaOrdinamento &b) {
        return std::abs(*a.ordinamento) < std::abs(*b.ordinamento);
    });
    for (const RigaOrdinamento &r : ordinate) {
        if (int(stato.lista.size()) >= MassimoChiavi)
            break;
        stato.lista.push_back(chiaveDaRiga(r, *r.ordinamento < 1 ? Decrescente : Crescente, personalizzati));
    }
}

bool clickTitolo(StatoOrdinamento &stato, const CampoCliccato &campo, bool ctrl,
                 const CampiPersonalizzati &personalizzati, const std::function<bool(const QString &)> &consentito)
{
    // Kept whole so that a refusal restores mode and keys together.
    const StatoOrdinamento prima = stato;
    if (stato.modo == ModoOrdinamento::Indeciso)
        stato.modo = ModoOrdinamento::Singolo;
    // Ctrl in single mode starts the list with the former key; a plain click in list mode keeps
    // the list's first key as the single one.
    if (ctrl && stato.modo == ModoOrdinamento::Singolo) {
        stato.modo = ModoOrdinamento::Multiplo;
        stato.lista.clear();
        if (stato.singola)
            stato.lista.push_back(*stato.singola);
        stato.singola.reset();
    } else if (!ctrl && stato.modo == ModoOrdinamento::Multiplo) {
        stato.modo = ModoOrdinamento::Singolo;
        stato.singola.reset();
        if (!stato.lista.empty())
            stato.singola = stato.lista.front();
        stato.lista.clear();
    }

    const QString nome = campo.nome.toUpper();
    ChiaveOrdinamento chiave;
    chiave.nome = nome;
    chiave.espressione = espressioneOrdinamento(campo.nome, campo.origine, personalizzati);
    chiave.colonna = campo.colonna;
    if (stato.modo == ModoOrdinamento::Singolo) {
        // Only a click on the field that is already ascending descends: three clicks on NOME give
        // ascending, descending, ascending.
        chiave.direzione = stato.singola && stato.singola->nome == nome && stato.singola->direzione == Crescente
                               ? Decrescente
                               : Crescente;
        stato.singola = chiave;
    } else {
        const int k = stato.indiceInLista(nome);
        // A field already in the list flips in place; a new one is appended, or left out once
        // MassimoChiavi keys are held.
        if (k >= 0) {
            chiave.direzione = stato.lista[size_t(k)].direzione == Crescente ? Decrescente : Crescente;
            stato.lista[size_t(k)] = chiave;
        } else if (int(stato.lista.size()) < MassimoChiavi) {
            stato.lista.push_back(chiave);
        }
    }
    // Checked after the change; an empty function allows any field.
    if (consentito && !consentito(nome)) {
        stato = prima;
        return false;
    }
    return true;
}

namespace {

// A name the result gives a computed column, as ORDER BY must write it.
QString nomeSql(const QString &nome)
{
    // A name of only upper-case letters, digits, _ and $ stays bare; any other is quoted with
    // inner quotes doubled, so Totale becomes "Totale".
    for (QChar c : nome)
        if (!(c.isUpper() || c.isDigit() || c == QLatin1Char('_') || c == QLatin1Char('$')))
            return QLatin1Char('"') + QString(nome).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    return nome;
}

} // namespace

// Example: (CLIENTI.NOME, 40) gives CAST(CLIENTI.NOME AS VARCHAR(40) CHARACTER SET WIN1252)
// COLLATE WIN_PTBR; the length is clamped to 1..32765, so 0 gives 1.
QString espressioneAlfabetica(const QString &espressione, int caratteri)
{
    // WIN_PTBR is the one collation of WIN1252 blind to case and accents;
    // the Italian alphabet has no letter of its own for it to misplace.
    return QStringLiteral("CAST(%1 AS VARCHAR(%2) CHARACTER SET WIN1252) COLLATE WIN_PTBR")
        .arg(espressione)
        .arg(std::clamp(caratteri, 1, 32765));
}

QStringList righeOrderBy(const StatoOrdinamento &stato, const std::vector<CampoRisultato> &risultato,
                         const CampiPersonalizzati &personalizzati)
{
    QStringList righe;
    for (const ChiaveOrdinamento &k : stato.chiavi()) {
        QString espressione;
        if (personalizzati.contiene(k.nome)) {
            espressione = k.espressione;
        } else {
            for (const CampoRisultato &r : risultato) {
                // An exact match with the upper-cased origin the key holds; only fields with a
                // length, the text ones, get the collation.
                if (!r.origine.isEmpty() && r.origine == k.espressione) {
                    espressione = r.caratteri > 0 ? espressioneAlfabetica(k.espressione, r.caratteri) : k.espressione;
                    break;
                }
            }
            if (espressione.isEmpty()) {
                for (const CampoRisultato &r : risultato) {
                    if (r.origine.isEmpty() && r.nome.compare(k.espressione, Qt::CaseInsensitive) == 0) {
                        espressione = nomeSql(r.nome);
                        break;
                    }
                }
            }
        }
        // A key matched by nothing is dropped; ORDER BY goes to the first key actually written, so
        // a dropped first key leaves no leading comma.
        if (espressione.isEmpty())
            continue;
        QString riga = (righe.isEmpty() ? QStringLiteral("ORDER BY ") : QStringLiteral(",")) + espressione;
        if (k.direzione == Decrescente)
            riga += QLatin1String(" DESC");
        righe << riga;
    }
    return righe;
}

// Spaces are stripped and empty fields dropped: table T with A and " B " gives ORDER BY T.A,T.B.
QString orderByChiavePrimaria(const QString &tabella, const QStringList &campiChiave)
{
    QStringList voci;
    for (QString campo : campiChiave) {
        campo.remove(QLatin1Char(' '));
        if (!campo.isEmpty())
            voci << tabella + QLatin1Char('.') + campo;
    }
    return voci.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + voci.join(QLatin1Char(','));
}

} // namespace vardof::grid
