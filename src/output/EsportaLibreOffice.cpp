// The spreadsheet exports LibreOffice converts: the answer written as a CSV
// in a work folder beside the target, then turned into XLS or XLSX
// (TSofficeConvertTo) and put in place.

#include "output/EsportazioneComune.h"

#include "core/CellFormat.h"
#include "output/TFileCSVWrite.h"

#include <QDateTime>
#include <QFileInfo>

#include <cmath>

namespace vardof::output {

namespace {

// The text of a value in the CSV handed to LibreOffice: numbers and
// dates bare (read as such), everything else quoted (read as text).
QByteArray testoCsvLibreOffice(const db::Column &c, const db::FieldValue &v)
{
    if (!v)
        return QByteArray();
    const db::Value &x = *v;
    if (const qint64 *i = std::get_if<qint64>(&x))
        return c.scale > 0 ? core::scaledText(*i, c.scale).toUtf8() : core::integerText(*i).toUtf8();
    if (const double *d = std::get_if<double>(&x)) {
        if (std::isfinite(*d))
            return core::numberText(*d).toUtf8();
    }
    if (const db::Decimal *dec = std::get_if<db::Decimal>(&x))
        return dec->toString(QLatin1Char(',')).toUtf8();
    if (const QDate *d = std::get_if<QDate>(&x))
        return d->toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    if (const QTime *t = std::get_if<QTime>(&x))
        return t->toString(QStringLiteral("hh:mm:ss")).toUtf8();
    if (const QDateTime *ts = std::get_if<QDateTime>(&x))
        return ts->toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
    QString s = db::toText(x);
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return (QLatin1Char('"') + s + QLatin1Char('"')).toUtf8();
}

} // namespace

bool Esportatore::verificaConvertitore(const QString &dirProgramma, const QString &file)
{
    const QString dir = verificaDirLibreOffice(dirProgramma);
    if (!dir.isEmpty())
        return fallito(dir);
    if (fileInUso(file))
        return fallito(messaggioFileInUso(file));
    return true;
}

bool Esportatore::converti(TSofficeConvertTo &conv)
{
    // LibreOffice works out of sight: the window stays alive and its stop
    // button is heard while it does.
    const bool ok = conv.Converti([this] {
        m_fb.keepAlive();
        return !m_fb.interruptRequested();
    });
    if (ok)
        return true;
    if (conv.interrotta()) {
        m_errore = kMsgEsportazioneInterrotta;
        m_fb.tell(platform::Warning, kMsgEsportazioneInterrotta);
        return false;
    }
    return fallito(conv.errore());
}

bool Esportatore::EsportaLibreOffice(int formato, const QString &file, bool intestazione, const QString &dirProgramma)
{
    inizia();
    TSofficeConvertTo conv;
    if (!dirProgramma.isEmpty())
        conv.DirProgramma = dirProgramma;
    conv.Formato = formato;
    conv.FileUscita = file;
    // A converter that cannot run is told before the answer is read.
    if (!verificaConvertitore(conv.DirProgramma, file))
        return false;

    CursoreRisposta cur(m_risposta);
    const std::optional<Foglio> foglio =
        preparaFoglio(cur, file, formato == 0 ? kRigheXls : kRigheXlsx,
                      formato == 0 ? QStringLiteral("XLS") : QStringLiteral("XLSX"), intestazione ? 2 : 1);
    if (!foglio)
        return false;
    const qint64 totale = foglio->totale;
    const qint64 limite = foglio->limite;
    conv.FileIngresso =
        foglio->lavoro->filePath(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) + QStringLiteral(".csv"));

    const auto &campi = cur.campi();
    const auto &colonne = cur.colonne();
    TFileCSVWrite csv(conv.FileIngresso);
    if (!csv.Open(true))
        return fallito(csv.errorMessage());
    if (intestazione) {
        const qint64 ultima = limite >= 0 ? limite + 2 : (totale >= 0 ? totale + 2 : 2);
        csv.ClearRow();
        csv.SetField(0, rigaIntervallo(int(campi.size()), ultima).toUtf8());
        csv.WriteRow();
    }
    csv.ClearRow();
    for (size_t i = 0; i < campi.size(); ++i)
        csv.SetFieldAsIs(int(i), quotato(campi[i].nome).toUtf8());
    csv.WriteRow();
    const bool scritte = scriviRighe(cur, totale, limite, [&] {
        csv.ClearRow();
        for (size_t i = 0; i < campi.size(); ++i)
            csv.SetFieldAsIs(int(i), testoCsvLibreOffice(colonne[size_t(campi[i].colonna)], cur.valore(campi[i].colonna)));
        return csv.WriteRow() || fallito(csv.errorMessage());
    });
    if (!scritte)
        return false;
    if (!csv.Close())
        return fallito(csv.errorMessage());
    if (!converti(conv))
        return false;
    m_fb.report(m_righe, totale < 0 ? m_righe : totale);
    return true;
}

bool Esportatore::EsportaExcelL(const QString &file, bool tuttoTesto, const OpzioniTesto &opzioni,
                                const QString &dirProgramma)
{
    inizia();
    TSofficeConvertTo conv;
    if (!dirProgramma.isEmpty())
        conv.DirProgramma = dirProgramma;
    conv.Formato = 0;
    conv.FileUscita = file;
    if (!verificaConvertitore(conv.DirProgramma, file))
        return false;

    CursoreRisposta cur(m_risposta);
    const std::optional<Foglio> foglio = preparaFoglio(cur, file, kRigheXls, QStringLiteral("XLS"), 1);
    if (!foglio)
        return false;
    const qint64 totale = foglio->totale;
    conv.FileIngresso = foglio->lavoro->filePath(QFileInfo(percorsoLocale(file)).completeBaseName() + QStringLiteral("utf8.csv"));

    const auto &campi = cur.campi();
    const auto &colonne = cur.colonne();
    OpzioniTesto o = opzioni;
    o.lunghezzaFissa = false;
    QStringList formati;
    std::vector<int> larghezze;
    for (size_t i = 0; i < campi.size(); ++i) {
        const db::Column &c = colonne[size_t(campi[i].colonna)];
        larghezze.push_back(larghezzaCampo(campi[i], c));
        formati << QString::number(i + 1) << (tuttoTesto || !eNumerico(c) ? QStringLiteral("2") : QStringLiteral("1"));
    }
    conv.FormatiColonne = formati.join(QLatin1Char('/'));
    // Every text quoted: a separator or a quote inside it stays in it.
    platform::OutputFile csv(conv.FileIngresso);
    if (!csv.open())
        return fallito(csv.errorMessage());
    QString riga;
    if (!o.saltaIntestazioni) {
        for (size_t i = 0; i < campi.size(); ++i) {
            const db::Column &c = colonne[size_t(campi[i].colonna)];
            if (i > 0)
                riga += QLatin1Char(';');
            riga += quotato(o.qualificaCampi ? codiceTipoCampo(c) + QLatin1Char('_') + campi[i].etichetta
                                             : campi[i].nome);
        }
        riga += QStringLiteral("\r\n");
        csv.write(riga.toUtf8());
    }
    const bool scritte = scriviRighe(cur, totale, foglio->limite, [&] {
        riga.clear();
        for (size_t i = 0; i < campi.size(); ++i) {
            const db::Column &c = colonne[size_t(campi[i].colonna)];
            QString v = testoCampoTesto(c, cur.valore(campi[i].colonna), campi[i].codice, larghezze[i], o);
            if (i > 0)
                riga += QLatin1Char(';');
            // A quoted field is read as text: numbers go bare.
            riga += eNumerico(c) && !tuttoTesto ? v.trimmed() : quotato(v);
        }
        riga += QStringLiteral("\r\n");
        return csv.write(riga.toUtf8()) || fallito(csv.errorMessage());
    });
    if (!scritte)
        return false;
    if (!csv.commit())
        return fallito(csv.errorMessage());
    if (!converti(conv))
        return false;
    m_fb.report(m_righe, totale < 0 ? m_righe : totale);
    return true;
}

} // namespace vardof::output
