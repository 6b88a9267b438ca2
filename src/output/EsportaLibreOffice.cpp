// The spreadsheet exports LibreOffice converts: the answer written in a
// work folder beside the target (our XLSX, or for "Excel L" a CSV), then
// turned into XLS or XLSX (TSofficeConvertTo) and put in place.

#include "output/EsportaLibreOffice.h"

#include "output/EsportazioneComune.h"

#include <QDir>
#include <QFileInfo>

namespace vardof::output {

bool EsportaLibreOffice::verificaConvertitore(const QString &dirProgramma, const QString &file)
{
    const QString dir = verificaDirLibreOffice(dirProgramma);
    if (!dir.isEmpty())
        return fallito(dir);
    if (fileInUso(file))
        return fallito(messaggioFileInUso(file));
    return true;
}

bool EsportaLibreOffice::converti(TSofficeConvertTo &conv)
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

bool EsportaLibreOffice::esegui(int formato, const QString &file, bool intestazione, const QString &dirProgramma)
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
    QString primaRiga;
    if (intestazione) {
        const qint64 ultima = limite >= 0 ? limite + 2 : (totale >= 0 ? totale + 2 : 2);
        primaRiga = rigaIntervallo(int(cur.campi().size()), ultima);
    }
    // Our own workbook first, so that an XLS looks as our XLSX does (dates
    // dd/mm/yyyy, amounts #,##0.00, a bold header); LibreOffice only
    // changes its format. It writes into a folder of its own: an XLSX
    // converted to XLSX would otherwise land on its source.
    conv.FileIngresso = scriviCartella(cur, *foglio, file, primaRiga);
    if (conv.FileIngresso.isEmpty())
        return false;
    conv.CartellaUscita = foglio->lavoro->filePath(QStringLiteral("convertito"));
    if (!QDir().mkpath(conv.CartellaUscita))
        return fallito(platform::outputFileError(file, QStringLiteral("impossibile creare la cartella di lavoro")));
    if (!converti(conv))
        return false;
    m_fb.report(m_righe, totale < 0 ? m_righe : totale);
    return true;
}

bool EsportaLibreOffice::excelL(const QString &file, bool tuttoTesto, const OpzioniTesto &opzioni,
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
    conv.FileIngresso =
        foglio->lavoro->filePath(QFileInfo(percorsoLocale(file)).completeBaseName() + QStringLiteral("utf8.csv"));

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
            riga +=
                quotato(o.qualificaCampi ? codiceTipoCampo(c) + QLatin1Char('_') + campi[i].etichetta : campi[i].nome);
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
