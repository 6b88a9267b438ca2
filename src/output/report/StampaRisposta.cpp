#include "output/report/StampaRisposta.h"

#include "db/Error.h"

#include <QDate>
#include <QImage>

#include <algorithm>

namespace vardof::output::report {

std::vector<CampoLayout> campiLayout(const std::vector<CampoEsportato> &campi, const std::vector<db::Column> &colonne)
{
    std::vector<CampoLayout> out;
    for (const CampoEsportato &c : campi) {
        if (c.colonna < 0 || c.colonna >= int(colonne.size()))
            continue;
        const db::Column &col = colonne[size_t(c.colonna)];
        out.push_back(CampoLayout{c.nome, tipoCampo(col), col.scale,
                                  c.larghezza > 0 ? c.larghezza : larghezzaPredefinita(col), c.codice});
    }
    return out;
}

std::optional<std::vector<CampoLayout>> campiStampaRisposta(const RispostaDaEsportare &risposta, QString *errore)
{
    SorgenteRisposta s(risposta);
    if (!s.apri(errore))
        return std::nullopt;
    return campiLayout(s.campi(), s.colonne());
}

QString messaggioColonneFuori(const QStringList &colonne)
{
    return QStringLiteral("Le colonne non entrano nella pagina: ") + colonne.join(QStringLiteral(", "));
}

namespace {

// The one-record print lists the field names down its first column: a name
// cut to "DE…" tells nothing, so the column takes the longest name as the
// print's letters write it (capitals are wider than the two millimetres a
// character of the layout is given), and 1 mm either side.
int caratteriNomi(SorgenteRisposta &s, const FontStampa &font)
{
    if (s.campi().empty())
        return 0;
    QImage foglio(1, 1, QImage::Format_RGB32);
    foglio.setDotsPerMeterX(47244); // 1200 dpi, as a printer measures
    foglio.setDotsPerMeterY(47244);
    MisuratoreDispositivo misura(&foglio);
    FontModello f;
    f.nome = font.nome;
    f.punti = font.punti;
    f.grassetto = font.grassetto;
    f.corsivo = font.corsivo;
    const QString campo = s.campi().front().nome;
    int massimo = 0;
    while (s.prossimo())
        if (const std::optional<ValoreReport> v = s.campo(campo))
            massimo = std::max(massimo, misura.larghezza(v->testo, f));
    return (massimo + 2000 + 1999) / 2000;
}

} // namespace

QByteArray layoutAvanzatoRisposta(const RispostaDaEsportare &risposta, const OpzioniStampaRisposta &o, QString *errore)
{
    SorgenteRisposta s(risposta);
    if (!s.apri(errore))
        return {};
    OpzioniLayoutAvanzato l;
    l.campi = l.colonneGriglia = campiLayout(s.campi(), s.colonne());
    if (o.unRecord && !l.campi.empty()) {
        const int nomi = caratteriNomi(s, o.font);
        for (std::vector<CampoLayout> *c : {&l.campi, &l.colonneGriglia})
            c->front().larghezza = std::max(c->front().larghezza, nomi);
    }
    l.unRecord = o.unRecord;
    l.orizzontale = o.orizzontale;
    l.numeraPagine = o.dati.numeraPagine;
    l.memoEstesi = o.memoEstesi;
    l.font = o.font;
    return CreaFileLSTAvanzato(l);
}

bool StampaRispostaPdf(const RispostaDaEsportare &risposta, const QString &uscita, const OpzioniStampaRisposta &o,
                       QString *errore, platform::RunFeedback *feedback, const QByteArray &layout, int *pagine)
{
    const QByteArray testo = layout.isEmpty() ? layoutAvanzatoRisposta(risposta, o, errore) : layout;
    if (testo.isEmpty())
        return false;
    QString motivo;
    const auto modello = LeggiLayout(testo, &motivo);
    if (!modello) {
        if (errore)
            *errore = motivo;
        return false;
    }
    SorgenteRisposta sorgente(risposta);
    return ScriviPdf(uscita, *modello,
                     [&](Misuratore &misura, const Impaginatore::Consegna &consegna, int totali, QString *e, int *n) {
                         DatiStampa d = o.dati;
                         d.pagineTotali = totali;
                         return StampaAvanzata(*modello, sorgente, d, misura, consegna, feedback, e, n);
                     },
                     errore, pagine, feedback);
}

QString titoloStampa(const QString &ditta, const QString &tabella)
{
    return QStringLiteral("Ditta: ") + ditta + QStringLiteral(" Tabella: ") + tabella + QStringLiteral("  Data: ")
           + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace vardof::output::report
