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

// The one-record print lists the field names down its first column and
// their values beside them: a name cut to "DE…" tells nothing, nor a value
// cut while the page has room. Each column takes its longest text as the
// print's letters write it (capitals are wider than the two millimetres a
// character of the layout is given), and 1 mm either side; what then
// passes the page is brought back by adattaAllaPagina.
std::vector<int> caratteriMisurati(SorgenteRisposta &s, const FontStampa &font)
{
    QImage foglio(1, 1, QImage::Format_RGB32);
    foglio.setDotsPerMeterX(47244); // 1200 dpi, as a printer measures
    foglio.setDotsPerMeterY(47244);
    MisuratoreDispositivo misura(&foglio);
    FontModello f;
    f.nome = font.nome;
    f.punti = font.punti;
    f.grassetto = font.grassetto;
    f.corsivo = font.corsivo;
    std::vector<int> massimi(s.campi().size(), 0);
    while (s.prossimo())
        for (size_t i = 0; i < massimi.size(); ++i)
            if (const std::optional<ValoreReport> v = s.campo(s.campi()[i].nome))
                massimi[i] = std::max(massimi[i], misura.larghezza(v->testo, f));
    // A tenth more than measured: the page's letters come out a little
    // wider than this measure of them (hinting, the layout's rounding of
    // the size).
    std::vector<int> caratteri;
    for (int m : massimi)
        caratteri.push_back((m + m / 10 + 2000 + 1999) / 2000);
    return caratteri;
}

} // namespace

QByteArray layoutAvanzatoRisposta(const RispostaDaEsportare &risposta, const OpzioniStampaRisposta &o, QString *errore)
{
    SorgenteRisposta s(risposta);
    if (!s.apri(errore))
        return {};
    OpzioniLayoutAvanzato l;
    l.campi = l.colonneGriglia = campiLayout(s.campi(), s.colonne());
    if (o.unRecord) {
        const std::vector<int> caratteri = caratteriMisurati(s, o.font);
        for (std::vector<CampoLayout> *c : {&l.campi, &l.colonneGriglia})
            for (size_t i = 0; i < c->size() && i < caratteri.size(); ++i)
                (*c)[i].larghezza = std::max((*c)[i].larghezza, caratteri[i]);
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
    return ScriviPdf(
        uscita, *modello,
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
