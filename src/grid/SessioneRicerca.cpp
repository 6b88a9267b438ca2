#include "grid/SessioneRicerca.h"

#include "grid/RiscritturaSql.h"
#include "grid/SorgenteDati.h"

#include <algorithm>

namespace vardof::grid {

// ---- the source's columns as a statement names them -----------------------------

bool LimitiRicerca::consente(const SorgenteDati &sorgente, const QString &campo) const
{
    return tabellaPiccola || ogniCampo || !sorgente.righeSulServer() || indicizzati.contains(campo.toUpper());
}

bool unione(const SorgenteDati &sorgente, const QString &base)
{
    return sorgente.righeSulServer() && analizzaSql(base).unione;
}

QString origineEspressione(const SorgenteDati &sorgente, int colonna, const QString &base)
{
    // The server describes a union's columns by the first SELECT's tables
    // all the same: the derived table knows only their names.
    if (unione(sorgente, base))
        return QString();
    return sorgente.origine(colonna);
}

std::vector<CampoRisultato> campiRisultato(const SorgenteDati &sorgente, const QString &base)
{
    std::vector<CampoRisultato> campi;
    const bool perNome = unione(sorgente, base);
    for (const db::Column &c : sorgente.descrivi(base))
        campi.push_back(
            {c.alias.isEmpty() ? c.name : c.alias,
             perNome || c.relation.isEmpty() || c.name.isEmpty() ? QString() : c.relation + QLatin1Char('.') + c.name,
             c.isText() && c.charSet != 1 ? std::max(c.length, 1) : 0}); // OCTETS: bytes, no letters
    return campi;
}

// ---- the session -------------------------------------------------------------------

struct SessioneRicerca::Filtro
{
    QString campo;
    QString testo;
    bool upper = true;
    int tipo = MaggioreUguale;
};

SessioneRicerca::SessioneRicerca() : m_filtro(std::make_shared<Filtro>()) { }

QString SessioneRicerca::campo() const
{
    return m_filtro->campo;
}

OfferteDialogo SessioneRicerca::inizia(const SorgenteDati &sorgente, int colonna,
                                       const CampiPersonalizzati &personalizzati, const QString &base)
{
    const QString nome = sorgente.nomeCampo(colonna);
    m_filtro->campo = nome.toUpper();
    const std::optional<QString> personalizzata = personalizzati.espressione(nome);
    const QString origine = origineEspressione(sorgente, colonna, base);
    m_espressione = personalizzata ? *personalizzata : !origine.isEmpty() ? origine : m_filtro->campo;

    OfferteDialogo offerte;
    if (!sorgente.righeSulServer())
        return offerte;
    const ClasseCampo classe = classeCampo(sorgente.colonna(colonna));
    offerte.generica = true;
    offerte.dueTipi = classe == ClasseCampo::Numerico;
    offerte.modoData = eData(classe);
    offerte.senzaUpper = classe == ClasseCampo::BlobTesto;
    return offerte;
}

std::optional<EsitoRicerca> SessioneRicerca::dateRifiutate(const ParametriRicerca &p)
{
    if (!p.modoData || p.data1.trimmed().isEmpty())
        return std::nullopt;
    // A timestamp waits for a whole date: the search runs as it is typed.
    if (p.classe == ClasseCampo::Timestamp) {
        const std::optional<QDate> d = leggiData(p.data1);
        if (p.data1.trimmed().size() != 10 || !d || d->toJulianDay() <= QDate(1899, 12, 30).toJulianDay())
            return EsitoRicerca{};
    }
    for (const QString &data : {p.data1, p.data2})
        if (!data.trimmed().isEmpty() && !leggiData(data))
            return EsitoRicerca{false, QLatin1Char('\'') + data.trimmed() + QStringLiteral("' non è una data valida")};
    return std::nullopt;
}

QStringList SessioneRicerca::ordine(const SorgenteDati &sorgente, const ParametriRicerca &p,
                                    const BaseRicerca &base) const
{
    if (p.ordine != NessunOrdine)
        return ordineRicerca(p);
    // No order of its own: the grid's sort, as far as the result still has
    // its columns (a scratch description of the owner's statement).
    if (base.ordinamento.modo != ModoOrdinamento::Multiplo || base.orderBy)
        return righeOrderBy(base.ordinamento, campiRisultato(sorgente, base.sql), {});
    return {};
}

EsitoRicerca SessioneRicerca::applica(SorgenteDati &sorgente, ParametriRicerca p, const BaseRicerca &base)
{
    ricordaFiltro(p.testo, p.upper, p.tipo);
    p.espressione = m_espressione;
    const int colonna = sorgente.indiceCampo(m_filtro->campo);
    if (colonna >= 0) {
        const db::Column &c = sorgente.colonna(colonna);
        p.classe = classeCampo(c);
        // A personalised expression may be longer than its column: only the
        // column itself is cast to its length.
        if (c.isText() && c.charSet != 1 && !p.espressione.isEmpty() && p.espressione == sorgente.origine(colonna))
            p.caratteri = std::max(c.length, 1);
    }
    if (const std::optional<EsitoRicerca> rifiuto = dateRifiutate(p))
        return *rifiuto;
    if (condizioneVuota(p)) {
        annulla(sorgente, base.sql);
        return {};
    }
    const QString corpo = corpoCondizione(p);
    if (sorgente.righeSulServer())
        m_condizione = QStringList{corpo};
    sorgente.riapriCon(conOrdine(conCondizione(base.sql, {corpo}), ordine(sorgente, p, base)));

    // Rows held here: filtered on the remembered text, switched off and on
    // so that the rows are picked again, and sorted when asked.
    // The filter shares what it reads with the session, not the session
    // itself: a source may outlive its grid.
    sorgente.setFiltro([filtro = m_filtro, righe = &sorgente](const std::vector<db::FieldValue> &riga) {
        return accettaRiga(*filtro, *righe, riga);
    });
    sorgente.setFiltroAttivo(false);
    sorgente.setFiltroAttivo(true);
    if (p.ordine == OrdineCrescente || p.ordine == OrdineDecrescente)
        sorgente.ordina({m_filtro->campo}, p.ordine == OrdineDecrescente);
    return {true, {}};
}

void SessioneRicerca::generica(SorgenteDati &sorgente, const QString &testo, const QString &base)
{
    QStringList origini;
    // The columns of a union are named, not traced to a table.
    const bool perNome = unione(sorgente, base);
    for (int i = 0; i < sorgente.numeroColonne(); ++i)
        origini << (perNome ? QLatin1Char('"') + sorgente.nomeCampo(i) + QLatin1Char('"') : sorgente.origine(i));
    const QStringList corpo = corpoGenerica(origini, testo);
    m_condizione.clear();
    sorgente.riapriCon(conCondizione(base, corpo));
}

void SessioneRicerca::annulla(SorgenteDati &sorgente, const QString &base)
{
    m_condizione.clear();
    sorgente.riapriCon(base);
    sorgente.setFiltroAttivo(false);
}

void SessioneRicerca::ricordaFiltro(const QString &testo, bool upper, int tipo)
{
    m_filtro->testo = testo;
    m_filtro->upper = upper;
    m_filtro->tipo = tipo;
}

void SessioneRicerca::dimenticaCampo()
{
    m_filtro->campo.clear();
}

bool SessioneRicerca::FiltroRicerca(const SorgenteDati &sorgente, const std::vector<db::FieldValue> &riga) const
{
    return accettaRiga(*m_filtro, sorgente, riga);
}

bool SessioneRicerca::accettaRiga(const Filtro &filtro, const SorgenteDati &sorgente,
                                  const std::vector<db::FieldValue> &riga)
{
    if (filtro.campo.isEmpty())
        return false;
    const int i = sorgente.indiceCampo(filtro.campo);
    if (i < 0 || i >= int(riga.size()))
        return false;
    return accettaValore(db::toText(riga[size_t(i)]), filtro.testo, filtro.upper, filtro.tipo);
}

} // namespace vardof::grid
