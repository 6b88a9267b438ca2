#include "import/DataFileReader.h"

#include "core/Cp1252.h"

#include <QFile>


namespace vardof::importcsv {

bool DataFileReader::open(const QString &path, platform::TextEncoding codifica)
{
    m_codifica = codifica;
    m_separatoriPrecedente = -1;
    m_fuoriCp1252 = false;
    m_incompleta = false;
    return m_reader.open(path);
}

bool DataFileReader::readLine(QString &line, bool &nonValida)
{
    if (!m_reader.readRawLine(m_raw))
        return false;
    const bool utf8 = m_codifica == platform::TextEncoding::Utf8;
    qsizetype inizio = 0;
    if (utf8 && m_reader.lineNumber() == 1 && m_raw.startsWith("\xEF\xBB\xBF"))
        inizio = 3;
    m_rawStart = inizio;
    const auto *s = reinterpret_cast<const unsigned char *>(m_raw.constData()) + inizio;
    const qsizetype n = m_raw.size() - inizio;
    bool alto = false;
    qsizetype separatori = 0;
    nonValida = false;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = s[i];
        if (c >= 0x80)
            alto = true;
        else if (c == ';')
            ++separatori;
        else if (c < 0x20 && c != '\t')
            nonValida = true;
    }
    m_incompleta = !m_reader.lineEnded() && separatori < m_separatoriPrecedente;
    m_separatoriPrecedente = separatori;
    const char *dati = reinterpret_cast<const char *>(s);
    m_fuoriCp1252 = false;
    if (!alto) {
        // Assigned, not made anew: the caller's string keeps its storage
        // from line to line.
        line = QLatin1StringView(dati, n);
    } else if (utf8) {
        line = QString::fromUtf8(dati, n);
        m_fuoriCp1252 = !core::isCp1252(line);
    } else {
        line = core::fromCp1252(std::string_view(dati, size_t(n)));
    }
    return true;
}

FileDati esaminaFileDati(const QString &path, QString *errore)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (errore)
            *errore = f.errorString();
        return FileDati::Illeggibile;
    }
    const QByteArray blocco = f.read(64 * 1024);
    if (blocco.isEmpty() && f.error() != QFileDevice::NoError) {
        if (errore)
            *errore = f.errorString();
        return FileDati::Illeggibile;
    }
    qsizetype controlli = 0;
    for (const char ch : blocco) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0)
            return FileDati::NonTesto;
        // TAB, line ends, form feed and the old end-of-file mark are text.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A)
            ++controlli;
    }
    // Random bytes hold about one control byte in nine; text a stray one or
    // two, which its lines report.
    return controlli > 2 && controlli * 16 > blocco.size() ? FileDati::NonTesto : FileDati::Testo;
}

qint64 contaRigheDati(const QString &path, bool saltaPrimaRiga, platform::TextEncoding *codifica)
{
    const platform::TextFileScan scan = platform::scanTextFile(path);
    if (!scan.ok)
        return -1;
    if (codifica)
        *codifica = scan.encoding;
    qint64 righe = scan.lines;
    if (saltaPrimaRiga && righe > 0)
        --righe;
    return righe;
}

} // namespace vardof::importcsv
