/*
 * Turns an answer into chart point rows and keeps them in a local table. scriviPunti walks the
 * source once for each value field, after a counting pass when the answer's order must be kept,
 * and hands each point to a callback. ScriviTabellaPunti uses that callback to fill the point
 * table, then reads the rows back as the chart's data. The other functions map a chart type to its
 * template name, and wrap or unwrap the title and axis texts as formula literals.
 */
#include "output/report/PuntiGrafico.h"

#include "core/TypedInput.h"
#include "output/PagineTesto.h"
#include "platform/HostPaths.h"

#include <QDir>

namespace vardof::output::report {

int cifrePrefisso(qint64 record)
{
    // The width follows the record count, not the position, so every prefix of one answer has the
    // same width and orders by its characters as by position: 150 records give "001." to "150.".
    // Zero records fall in the first case, with 2 digits.
    return record <= 99 ? 2 : record > 999 ? 4 : 3;
}

QString prefissoOrdine(qint64 posizione, qint64 record)
{
    // Pads with '0' to the width from cifrePrefisso; a longer number is not cut. For example,
    // position 7 of 1200 records gives "0007.".
    return QStringLiteral("%1.").arg(posizione, cifrePrefisso(record), 10, QLatin1Char('0'));
}

QString senzaPrefissoOrdine(const QString &testo)
{
    // Only ASCII digits count, so a text that opens with other Unicode digits is never taken for a
    // prefix.
    qsizetype cifre = 0;
    while (cifre < testo.size() && testo.at(cifre).isDigit() && testo.at(cifre).unicode() < 128)
        ++cifre;
    // The text needs at least two digits and then a dot: "01.Bari" gives "Bari", while "5.Bari"
    // (one digit) and "123" (no dot) come back whole.
    if (cifre >= 2 && cifre < testo.size() && testo.at(cifre) == QLatin1Char('.'))
        return testo.mid(cifre + 1);
    return testo;
}

bool scriviPunti(SorgenteStampa &risposta, const QString &campoX, const QStringList &campiValore, bool originale,
                 const std::function<bool(const PuntoGrafico &)> &punto, QString *errore)
{
    // The prefix width depends on the total, which is known only after a whole pass, so this pass
    // must end before the first point is made.
    qint64 record = 0;
    if (originale) {
        if (!risposta.apri(errore))
            return false;
        while (risposta.prossimo())
            ++record;
    }
    // Each value field opens the source again and walks every record. n restarts at 1, so the same
    // record gets the same prefix in every series and its points meet in one category.
    for (const QString &campo : campiValore) {
        if (!risposta.apri(errore))
            return false;
        qint64 n = 0;
        while (risposta.prossimo()) {
            ++n;
            const auto x = risposta.campo(campoX);
            const auto y = risposta.campo(campo);
            // A field missing from the answer stops the run at the first record; the x field is
            // named when both are missing.
            if (!x || !y) {
                if (errore)
                    *errore = QStringLiteral("campo %1 non presente nella risposta").arg(!x ? campoX : campo);
                return false;
            }
            PuntoGrafico p;
            // In full: a cut category would merge two x values that only
            // differ after the cut, summing their values under one label.
            p.descrizione1 = (originale ? prefissoOrdine(n, record) : QString()) + x->testo;
            p.descrizione2 = campo;
            // A value that is not a number (text, date, empty) counts as 0.
            p.valore = y->tipo == ValoreReport::Numero ? y->numero : 0;
            // When the callback returns false the run ends. The callback sets its own reason;
            // ScriviTabellaPunti gives it the same motivo.
            if (!punto(p))
                return false;
        }
    }
    return true;
}

QString modelloGrafico(bool xyz, int tipo, bool verticale)
{
    struct M
    {
        const char *orizzontale, *verticale;
    };
    static const M xy[] = {{"QGr01N.RPT", "QGr01VN.RPT"},
                           {"QGr02N3.RPT", "QGr02VN3.RPT"},
                           {"QGr03L.RPT", "QGr03VL.RPT"},
                           {"QGr04B3.RPT", "QGr04B3.RPT"},
                           {"QGr05T.RPT", "QGr05T.RPT"}};
    static const M z[] = {
        {"QGr11N.RPT", "QGr11VN.RPT"},   {"QGr12N3.RPT", "QGr12VN3.RPT"}, {"QGr13P.RPT", "QGr13VP.RPT"},
        {"QGr14P3.RPT", "QGr14VP3.RPT"}, {"QGr15P.RPT", "QGr15VP.RPT"},   {"QGr16P3.RPT", "QGr16VP3.RPT"},
        {"QGr17L.RPT", "QGr17VL.RPT"},   {"QGr18A.RPT", "QGr18VA.RPT"},   {"QGr19B.RPT", "QGr19B.RPT"},
        {"QGr20TF.RPT", "QGr20TF.RPT"},  {"QGr21TP.RPT", "QGr21TP.RPT"}};
    // There are five x/y templates and eleven x/y/z ones; a tipo outside the chosen table gives an
    // empty name.
    const M *t = xyz ? z : xy;
    const int n = xyz ? int(std::size(z)) : int(std::size(xy));
    if (tipo < 0 || tipo >= n)
        return QString();
    return QLatin1String(verticale ? t[tipo].verticale : t[tipo].orizzontale);
}

QString formulaTitolo(const QString &titolo)
{
    // An apostrophe is doubled inside the quotes, so "L'anno" becomes "'L''anno'". No title gives
    // a literal with a trailing blank.
    return titolo.isEmpty() ? QStringLiteral("'Senza titolo '")
                            : QLatin1Char('\'') + core::doubledQuotes(titolo) + QLatin1Char('\'');
}

QString formulaAsse(const QString &asse, const QString &testo)
{
    // An empty axis text gives a literal of one blank, which testiGrafico reads back as no axis
    // text. For example, "Anno" on "Y" gives "'Asse Y: Anno'".
    return testo.isEmpty() ? QStringLiteral("' '")
                           : QStringLiteral("'Asse %1: ").arg(asse) + core::doubledQuotes(testo) + QLatin1Char('\'');
}

QString testoFormula(const QString &formula)
{
    // A lone apostrophe is shorter than two characters and is not taken for a literal.
    if (formula.size() < 2 || !formula.startsWith(QLatin1Char('\'')) || !formula.endsWith(QLatin1Char('\'')))
        return formula;
    // "'L''anno'" gives "L'anno": the outer apostrophes go, and each doubled one becomes one.
    return formula.mid(1, formula.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
}

QString cartellaPuntiGrafico(const QString &dirLavoro)
{
    return platform::ensureTrailingSeparator(dirLavoro) + QStringLiteral("QUERY/RISPTMP/GRAFTMP");
}

platform::LocalTableLayout layoutPuntiGrafico()
{
    platform::LocalTableLayout l;
    l.fields = {{QStringLiteral("Descrizione1"), platform::LocalField::Text, 20},
                {QStringLiteral("Descrizione2"), platform::LocalField::Text, 20},
                {QStringLiteral("Valore"), platform::LocalField::Float, 0}};
    return l;
}

bool ScriviTabellaPunti(SorgenteStampa &risposta, const QString &campoX, const QStringList &campiValore, bool originale,
                        const QString &dirLavoro, TabellaPunti &esito, QString *errore)
{
    const QString cartella = cartellaPuntiGrafico(dirLavoro);
    // VerificaTabellaLibera may replace nome with an alternative and may hand back the table
    // already open.
    QString nome = kGraftmp;
    std::unique_ptr<platform::ILocalTable> tabella;
    const StatoTabella stato = VerificaTabellaLibera(cartella, nome, tabella);
    // The name and path are set before any failure, so a caller can delete the table even after an
    // error.
    esito.nome = nome;
    esito.percorso = cartella + QLatin1Char('/') + nome;
    esito.punti.clear();
    auto fallisci = [&](const QString &motivo) {
        if (errore)
            *errore = motivo;
        return false;
    };
    // Any state other than an existing free table, or no table object, leads to a new table at
    // esito.percorso.
    if (stato != StatoTabella::EsisteLibera || !tabella) {
        tabella.reset();
        QDir().mkpath(cartella); // a failure shows at the creation
        QString motivo;
        tabella = platform::localTables().create(esito.percorso, layoutPuntiGrafico(), &motivo);
        if (!tabella)
            return fallisci(QStringLiteral("Impossibile creare la tabella \"%1\": %2").arg(esito.percorso, motivo));
    }
    // The table is emptied even when just created, so rows left by an earlier run never join these
    // points.
    if (!tabella->empty())
        return fallisci(
            QStringLiteral("Impossibile svuotare la tabella \"%1\": %2").arg(esito.percorso, tabella->errorString()));
    QString motivo;
    qsizetype scritte = 0;
    // The same motivo takes scriviPunti's own reasons (source not opening, missing field) and the
    // append failure set in the callback.
    const bool scritti = scriviPunti(
        risposta, campoX, campiValore, originale,
        [&](const PuntoGrafico &p) {
            if (tabella->append({QVariant(p.descrizione1), QVariant(p.descrizione2), QVariant(p.valore)})) {
                ++scritte;
                return true;
            }
            motivo = QStringLiteral("Impossibile scrivere la tabella \"%1\": %2")
                         .arg(esito.percorso, tabella->errorString());
            return false;
        },
        &motivo);
    if (!scritti)
        return fallisci(motivo);
    const QList<QVariantList> righe = tabella->rows();
    if (righe.size() != scritte) // a read that stopped half way
        return fallisci(QStringLiteral("Impossibile leggere la tabella \"%1\": %2")
                            .arg(esito.percorso, tabella->errorString().isEmpty() ? QStringLiteral("righe mancanti")
                                                                                  : tabella->errorString()));
    esito.punti.reserve(righe.size());
    for (const QVariantList &r : righe) {
        // A row with fewer than three values is skipped, so punti can hold fewer entries than
        // scritte.
        if (r.size() < 3)
            continue;
        esito.punti.push_back({r.at(0).toString(), r.at(1).toString(), r.at(2).toDouble()});
    }
    // Only the success path closes the table explicitly; on failure paths the table is left to
    // tabella's destruction.
    tabella->close();
    return true;
}

} // namespace vardof::output::report
