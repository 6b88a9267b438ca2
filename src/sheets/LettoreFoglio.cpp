/*
 * Picks the format reader for a workbook and turns its sparse rows into the sheet's own numbered
 * rows. apri checks the file's leading bytes against its extension and refuses password-protected
 * files. It then creates the SorgenteFoglio for the format, chooses the sheet and calls riavvolgi
 * to position the source at that sheet's start. leggiRiga pulls rows from the source one ahead and
 * fills each gap with empty rows, while contaRighe runs a pass of its own and rewinds afterwards.
 * Every failure goes through fallito, which stores the Italian message and drops the source, so
 * later reads return false.
 */
#include "sheets/LettoreFoglio.h"

#include "sheets/ArchivioZip.h"
#include "sheets/FoglioOds.h"
#include "sheets/FoglioXls.h"
#include "sheets/FoglioXlsx.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace vardof::sheets {

namespace {

// The eight bytes a file must begin with to be read as XLS; they are also the precondition for the
// password scan.
constexpr char kOle[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// The format name put into the mismatch message; it is empty for Nessuno.
QString nomeFormato(FormatoFoglio f)
{
    switch (f) {
    case FormatoFoglio::Xlsx: return QStringLiteral("XLSX");
    case FormatoFoglio::Ods: return QStringLiteral("ODS");
    case FormatoFoglio::Xls: return QStringLiteral("XLS");
    case FormatoFoglio::Nessuno: break;
    }
    return QString();
}

// An OLE container holding "EncryptedPackage": an Office document saved
// with a password (its zip is inside, encrypted). The name stands in the
// container's directory in UTF-16.
bool pacchettoCifrato(QFile &f)
{
    static const QByteArray nome = QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
    // apri has already read the first eight bytes, so the scan restarts from the beginning of the
    // file.
    f.seek(0);
    QByteArray coda;
    while (!f.atEnd()) {
        QByteArray blocco = f.read(1 << 20);
        if (blocco.isEmpty())
            break;
        coda += blocco;
        if (coda.contains(nome))
            return true;
        // Only the last nome.size() bytes are carried into the next read, so a name split across
        // two 1 MiB blocks is still found while about one block is held.
        coda = coda.right(nome.size());
    }
    return false;
}

// ODF marks every encrypted entry in its manifest.
bool odsCifrato(ArchivioZip &zip)
{
    QByteArray manifest;
    zip.leggiTutta(QStringLiteral("META-INF/manifest.xml"), manifest);
    return manifest.contains("encryption-data");
}

} // namespace

FormatoFoglio formatoDaEstensione(const QString &percorso)
{
    const QString ext = QFileInfo(percorso).suffix().toLower();
    if (ext == QLatin1String("xlsx") || ext == QLatin1String("xlsm"))
        return FormatoFoglio::Xlsx;
    if (ext == QLatin1String("ods"))
        return FormatoFoglio::Ods;
    if (ext == QLatin1String("xls"))
        return FormatoFoglio::Xls;
    return FormatoFoglio::Nessuno;
}

LettoreFoglio::LettoreFoglio() = default;
LettoreFoglio::~LettoreFoglio() = default;

bool LettoreFoglio::fallito(const QString &motivo)
{
    m_errore = motivo;
    m_sorgente.reset();
    return false;
}

bool LettoreFoglio::apri(const QString &percorso, const QString &foglio)
{
    // Everything from a previous file is dropped first, so a reader can be reopened and a failure
    // leaves no stale sheets behind.
    m_sorgente.reset();
    m_fogli.clear();
    m_errore.clear();
    m_percorso = percorso;
    const FormatoFoglio formato = formatoDaEstensione(percorso);
    const QString tipo = nomeFormato(formato);
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return fallito(QStringLiteral("Impossibile leggere il file \"%1\": %2").arg(percorso, f.errorString()));
    const QByteArray testa = f.read(8);
    const bool ole = testa == QByteArray(kOle, 8);
    const bool zip = testa.startsWith("PK\x03\x04") || testa.startsWith("PK\x05\x06");
    const QString nonFormato =
        QStringLiteral("Il file \"%1\" non è un file %2: il contenuto non corrisponde all'estensione")
            .arg(percorso, tipo);
    const QString cifrato =
        QStringLiteral("Il file \"%1\" è protetto da password: salvarlo senza password e ripetere l'importazione")
            .arg(percorso);
    // This check comes before the extension test because a workbook saved with a password is an
    // OLE container whatever its extension; otherwise an encrypted .xlsx would be reported as not
    // XLSX.
    if (ole && pacchettoCifrato(f))
        return fallito(cifrato);
    f.close();
    // XLS needs the OLE signature and every other extension needs a zip header; an empty file gets
    // its own message because testa is then empty.
    if (formato == FormatoFoglio::Xls ? !ole : !zip)
        return fallito(testa.isEmpty() ? QStringLiteral("Il file \"%1\" è vuoto").arg(percorso) : nonFormato);
    QString motivo;
    if (formato == FormatoFoglio::Ods) {
        ArchivioZip prova;
        QByteArray tipoMime;
        // mimetype must start with the spreadsheet type, and this is a prefix test. When the zip
        // does not open here, the checks are passed by and the failure is left to the reader's own
        // apri.
        if (prova.apri(percorso)
            && (!prova.leggiTutta(QStringLiteral("mimetype"), tipoMime)
                || !tipoMime.startsWith("application/vnd.oasis.opendocument.spreadsheet")))
            return fallito(nonFormato);
        if (prova.apri(percorso) && odsCifrato(prova))
            return fallito(cifrato);
        m_sorgente = std::make_unique<FoglioOds>();
    } else if (formato == FormatoFoglio::Xlsx) {
        ArchivioZip prova;
        if (prova.apri(percorso) && !prova.contiene(QStringLiteral("[Content_Types].xml")))
            return fallito(nonFormato);
        m_sorgente = std::make_unique<FoglioXlsx>();
    } else if (formato == FormatoFoglio::Xls) {
        m_sorgente = std::make_unique<FoglioXls>();
    } else {
        return fallito(QStringLiteral("Il file \"%1\" non è un foglio di calcolo (xlsx, ods, xls)").arg(percorso));
    }
    // A source reports encryption it finds itself with the reason text "cifrato", which maps to
    // the same message as the checks above.
    if (!m_sorgente->apri(percorso, motivo))
        return fallito(motivo == QLatin1String("cifrato")
                           ? cifrato
                           : QStringLiteral("Il file \"%1\" è danneggiato o incompleto: %2").arg(percorso, motivo));
    m_fogli = m_sorgente->fogli();
    m_indice = -1;
    if (foglio.isEmpty()) {
        m_indice = 0;
    } else {
        // A name match wins over a number: with sheets "A", "2", "B", foglio "2" picks index 1 and
        // foglio "3" picks index 2.
        for (int i = 0; i < m_fogli.size() && m_indice < 0; ++i)
            if (m_fogli[i].compare(foglio, Qt::CaseInsensitive) == 0)
                m_indice = i;
        bool numero = false;
        const int n = foglio.toInt(&numero);
        if (m_indice < 0 && numero && n >= 1 && n <= m_fogli.size())
            m_indice = n - 1;
    }
    if (m_indice < 0)
        return fallito(QStringLiteral("Il foglio \"%1\" non c'è nel file \"%2\" (fogli: %3)")
                           .arg(foglio, percorso, m_fogli.join(QStringLiteral(", "))));
    // riavvolgi starts the chosen sheet, so a sheet that cannot be started makes apri itself fail.
    return riavvolgi();
}

bool LettoreFoglio::riavvolgi()
{
    if (!m_sorgente)
        return false;
    // Numbering restarts at 1, and any row read ahead is dropped.
    m_prossimaRiga = 1;
    m_inAttesa = false;
    m_errore.clear();
    QString motivo;
    if (!m_sorgente->inizia(m_indice, motivo))
        return fallito(QStringLiteral("Il file \"%1\" è danneggiato o incompleto: %2").arg(m_percorso, motivo));
    return true;
}

bool LettoreFoglio::leggiRiga(qint64 &numero, std::vector<Cella> &celle)
{
    if (!m_sorgente)
        return false;
    if (!m_inAttesa) {
        qint64 n = 0;
        if (!m_sorgente->prossima(n, m_attesa)) {
            if (!m_sorgente->errore().isEmpty())
                m_errore = QStringLiteral("Il file \"%1\" è danneggiato o incompleto: %2")
                               .arg(m_percorso, m_sorgente->errore());
            return false;
        }
        // Trace with source rows 2 and 5: the calls give 1 (empty), 2, 3 (empty), 4 (empty), then
        // 5. std::max keeps the numbers rising even if the source repeats a number or goes back.
        m_numeroAttesa = std::max(n, m_prossimaRiga);
        m_inAttesa = true;
    }
    if (m_prossimaRiga < m_numeroAttesa) {
        // An empty row between two with values.
        numero = m_prossimaRiga++;
        for (Cella &c : celle)
            c.svuota();
        celle.clear();
        return true;
    }
    // The caller's previous vector goes back into m_attesa, where the next prossima call fills it.
    std::swap(celle, m_attesa);
    numero = m_numeroAttesa;
    m_prossimaRiga = numero + 1;
    m_inAttesa = false;
    return true;
}

qint64 LettoreFoglio::contaRighe()
{
    if (!m_sorgente)
        return -1;
    const qint64 n = m_sorgente->ultimaRiga(m_indice);
    if (n < 0) {
        const QString motivo = m_sorgente->errore();
        fallito(QStringLiteral("Il file \"%1\" è danneggiato o incompleto: %2").arg(m_percorso, motivo));
        return -1;
    }
    // ultimaRiga has read through the sheet, so the source is rewound for leggiRiga to start again
    // at row 1; this also clears m_errore.
    if (!riavvolgi())
        return -1;
    return n;
}

QStringList LettoreFoglio::elencoFogli(const QString &percorso, QString *errore)
{
    // A temporary reader on the first sheet: a workbook whose first sheet cannot be started is
    // reported as a failure here too.
    LettoreFoglio l;
    if (!l.apri(percorso)) {
        if (errore)
            *errore = l.errore();
        return {};
    }
    return l.fogli();
}

} // namespace vardof::sheets
