#include "output/Esportazione.h"

#include "db/Error.h"
#include "output/EsportazioneComune.h"
#include "platform/Formats.h"
#include "platform/HostPaths.h"
#include "platform/Process.h"
#include "platform/Services.h"
#include "platform/Shell.h"

#include <QFile>
#include <QFileInfo>

namespace vardof::output {

namespace {

const char *const kCodici[kTipiExport] = {"Testo",  "IB",          "Excel",          "ExcelX",
                                          "ExcelL", "ExcelLTesto", "LibreOfficeXLS", "LibreOfficeXLSX"};
const char *const kDidascalie[kTipiExport] = {"Formato Testo", "Tabella Interbase",       "Excel",
                                              "Excel X",       "Excel L",                 "Excel L testo",
                                              "LibreOffice Convert XLS", "LibreOffice Convert XLSX"};

// The folder of a target, for the work files beside it.
QString cartellaDi(const QString &target)
{
    const QString dir = QFileInfo(percorsoLocale(target)).absolutePath();
    return dir.isEmpty() ? QStringLiteral(".") : dir;
}

} // namespace

// ---- shared by the formats ---------------------------------------------------

QString percorsoLocale(const QString &path)
{
    return platform::toNativeLocal(path);
}

bool pubblica(const QString &sorgente, const QString &target, QString *errore)
{
    QFile in(sorgente);
    if (!in.open(QIODevice::ReadOnly)) {
        *errore = platform::outputFileError(target, in.errorString());
        return false;
    }
    platform::OutputFile out(target);
    if (!out.open()) {
        *errore = out.errorMessage();
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            *errore = platform::outputFileError(target, in.errorString());
            return false;
        }
        if (!out.write(chunk))
            break;
    }
    if (!out.commit()) {
        *errore = out.errorMessage();
        return false;
    }
    return true;
}

std::unique_ptr<platform::WorkFolder> cartellaLavoro(const QString &target, const QString &prefisso, QString *errore)
{
    auto dir = std::make_unique<platform::WorkFolder>(cartellaDi(target), prefisso);
    if (!dir->isValid()) {
        *errore = platform::outputFileError(target, dir->errorString());
        return nullptr;
    }
    return dir;
}

QString quotato(const QString &s)
{
    QString q = s;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString campoDelimitato(const QString &v, QChar separatore)
{
    for (QChar c : v)
        if (c == separatore || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return quotato(v);
    return v;
}

QString messaggioFileInUso(const QString &file)
{
    return QStringLiteral("File %1 aperto in un'altra sessione").arg(file);
}

// ---- types and names ---------------------------------------------------------

QString codiceTipo(TipoExport tipo)
{
    return QString::fromLatin1(kCodici[int(tipo)]);
}

std::optional<TipoExport> tipoDaCodice(const QString &codice)
{
    for (int i = 0; i < kTipiExport; ++i)
        if (codice == QLatin1String(kCodici[i]))
            return TipoExport(i);
    return std::nullopt;
}

QString didascaliaTipo(TipoExport tipo)
{
    return QString::fromLatin1(kDidascalie[int(tipo)]);
}

QString lettereColonna(int numero)
{
    QString out;
    while (numero > 0) {
        const int r = (numero - 1) % 26;
        out.prepend(QChar(char16_t(u'A' + r)));
        numero = (numero - 1) / 26;
    }
    return out;
}

QString rigaIntervallo(int colonne, qint64 ultimaRiga)
{
    return QStringLiteral("A2:") + lettereColonna(colonne) + QString::number(ultimaRiga);
}

bool fileInUso(const QString &path)
{
    return platform::heldByAnotherProgram(path);
}

// ---- exporter -------------------------------------------------------------

Esportatore::Esportatore(const RispostaDaEsportare &risposta, platform::RunFeedback &feedback)
    : m_risposta(risposta), m_fb(feedback)
{
}

bool Esportatore::fallito(const QString &messaggio)
{
    m_errore = messaggio;
    m_fb.tell(platform::Error, messaggio);
    return false;
}

bool Esportatore::interrotto()
{
    if (!m_fb.interruptRequested())
        return false;
    m_errore = kMsgEsportazioneInterrotta;
    m_fb.tell(platform::Warning, kMsgEsportazioneInterrotta);
    return true;
}

std::optional<qint64> Esportatore::limiteRighe(qint64 conteggio, qint64 righeFoglio, const QString &formato,
                                                int righeExtra)
{
    const qint64 limite = righeFoglio - righeExtra;
    if (conteggio <= limite)
        return -1;
    const QString testo =
        QStringLiteral("Ci sono %1 record da esportare. Il formato %2 può gestire fino a %3 righe: continuare lo stesso?")
            .arg(platform::formatFloat(QStringLiteral("###,###,##0"), double(conteggio)), formato,
                 platform::formatFloat(QStringLiteral("###,##0"), double(righeFoglio)));
    if (!m_fb.confirm(testo, platform::Warning)) {
        m_rinunciato = true;
        return std::nullopt;
    }
    return limite;
}

void Esportatore::inizia()
{
    m_errore.clear();
    m_rinunciato = false;
    m_righe = 0;
}

std::optional<Esportatore::Foglio> Esportatore::preparaFoglio(CursoreRisposta &cur, const QString &file,
                                                              qint64 righeFoglio, const QString &formato,
                                                              int righeExtra)
{
    Foglio f;
    f.totale = cur.conta();
    const std::optional<qint64> limite = limiteRighe(f.totale, righeFoglio, formato, righeExtra);
    if (!limite)
        return std::nullopt;
    f.limite = *limite;
    try {
        cur.apri();
    } catch (const db::Error &e) {
        fallito(QStringLiteral("Operazione fallita:\r") + e.message());
        return std::nullopt;
    }
    QString errore;
    f.lavoro = cartellaLavoro(file, QStringLiteral(".vardof-export-"), &errore);
    if (!f.lavoro) {
        fallito(errore);
        return std::nullopt;
    }
    return f;
}

bool Esportatore::scriviRighe(CursoreRisposta &cur, qint64 totale, qint64 limite, const std::function<bool()> &scrivi)
{
    m_fb.report(0, totale);
    while (limite < 0 || m_righe < limite) {
        try {
            if (!cur.prossima())
                break;
            if (!scrivi())
                return false;
        } catch (const db::Error &e) {
            return fallito(QStringLiteral("Operazione fallita:\r") + e.message());
        }
        ++m_righe;
        if (m_fb.step(m_righe, totale) && interrotto())
            return false;
    }
    return true;
}

bool apriRisultato(const QString &programma, const QString &file)
{
    if (programma.trimmed().isEmpty())
        return platform::shell().openFile(file);
    return platform::startDetachedProcess(programma, {percorsoLocale(file)});
}

} // namespace vardof::output
