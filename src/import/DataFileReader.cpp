/*
 * Reads an import file line by line, either as raw text or as the rows of a spreadsheet, behind
 * one set of calls. open() chooses the mode from the path. For text, readLine() scans each line's
 * bytes once: it counts ";" separators, flags control bytes and bytes above 0x7F, and measures the
 * digit groups of the last field before decoding. notaForma() keeps, for each field count, the
 * shortest form seen so far. contaRigheDati() runs first and finds the encoding that open() must
 * be given.
 */
#include "import/DataFileReader.h"

#include "core/Cp1252.h"

namespace vardof::importcsv {

bool DataFileReader::open(const QString &path, platform::TextEncoding codifica, bool saltaPrimaRiga,
                          const QString &foglio)
{
    // Dropping any earlier sheet reader sends readLine() down the text path when the same reader
    // is reopened on a text file.
    m_foglio.reset();
    m_rawStart = 0;
    if (sheets::eFoglio(path)) {
        m_foglio = std::make_unique<sheets::LettoreFoglio>();
        m_fuoriCp1252 = m_incompleta = m_ultimoPiuCorto = false;
        return m_foglio->apri(path, foglio);
    }
    m_codifica = codifica;
    m_saltaPrimaRiga = saltaPrimaRiga;
    // With -1 the first line can never have fewer separators than the line before it, so it is
    // never marked as cut short.
    m_separatoriPrecedente = -1;
    m_fuoriCp1252 = false;
    m_incompleta = false;
    m_ultimoPiuCorto = false;
    m_formeUltimo.clear();
    return m_reader.open(path);
}

bool DataFileReader::rigaFoglio()
{
    if (!m_foglio->leggiRiga(m_numeroRiga, m_celle))
        return false;
    m_fuoriCp1252 = false;
    for (const sheets::Cella &c : m_celle)
        if (c.tipo == sheets::Cella::Testo && !c.testo.isEmpty() && !core::isCp1252(c.testo))
            m_fuoriCp1252 = true;
    if (m_conservaGrezza) {
        // The row as a line of a ";" file: what the user would have typed.
        QString riga;
        for (size_t i = 0; i < m_celle.size(); ++i) {
            if (i)
                riga += u';';
            riga += m_celle[i].testo;
        }
        riga.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
        m_raw = core::toCp1252(riga);
    }
    return true;
}

bool DataFileReader::readLine(QString &line, bool &nonValida)
{
    if (m_foglio) {
        line.clear();
        nonValida = false;
        return rigaFoglio();
    }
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
    // The digit groups of the field being read: how many, and the length of
    // the last ("01/01/2026": three, four).
    int gruppi = 0;
    int ultimoGruppo = 0;
    bool inCifre = false;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = s[i];
        const bool cifra = c >= '0' && c <= '9';
        if (cifra) {
            // "12,50" gives two groups with a last group of 2, while "12,5" gives two groups with
            // a last group of 1.
            ultimoGruppo = inCifre ? ultimoGruppo + 1 : 1;
            gruppi += !inCifre;
        }
        inCifre = cifra;
        if (c >= 0x80) {
            alto = true;
        } else if (c == ';') {
            ++separatori;
            // A separator starts a new field, so the counts describe only the field after the last
            // ";".
            gruppi = ultimoGruppo = 0;
        } else if (c < 0x20 && c != '\t' && c != '\r') {
            // A CR here is a lone one of a LF file: data.
            nonValida = true;
        }
    }
    m_incompleta = !m_reader.lineEnded() && separatori < m_separatoriPrecedente;
    m_separatoriPrecedente = separatori;
    // The separator count is the index, so a form is compared only with lines that have the same
    // number of fields.
    if (!(m_saltaPrimaRiga && m_reader.lineNumber() == 1))
        notaForma(size_t(separatori), Forma{gruppi, ultimoGruppo});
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
        // Code-page text cannot hold a character outside CP1252, so m_fuoriCp1252 stays false.
        line = core::fromCp1252(std::string_view(dati, size_t(n)));
    }
    return true;
}

void DataFileReader::notaForma(size_t indice, Forma forma)
{
    // Compared with the lines before it whose last field was the same field
    // (as many fields as this line), then folded into them. An empty field
    // is the shortest form of all.
    const auto corta = [](Forma a, Forma b) {
        return a.gruppi < b.gruppi || (a.gruppi == b.gruppi && a.ultimo < b.ultimo);
    };
    m_ultimoPiuCorto = false;
    // The new slots get {-1, -1}, meaning no line has ended on that field yet.
    if (indice >= m_formeUltimo.size())
        m_formeUltimo.resize(indice + 1, Forma{-1, -1});
    Forma &minima = m_formeUltimo[indice];
    // Only a line with no line end is judged, but every line is folded into the minimum below. For
    // example, a minimum of {2,2} from "12,50" and a last line "12,5" giving {2,1} sets the flag.
    if (!m_reader.lineEnded())
        m_ultimoPiuCorto = minima.gruppi >= 0 && corta(forma, minima);
    if (minima.gruppi < 0 || corta(forma, minima))
        minima = forma;
}

FileDati esaminaFileDati(const QString &path, QString *errore)
{
    switch (platform::textFileKind(path, errore)) {
    case platform::TextFileKind::Text: return FileDati::Testo;
    case platform::TextFileKind::NotText: return FileDati::NonTesto;
    case platform::TextFileKind::Unreadable: break;
    }
    return FileDati::Illeggibile;
}

qint64 contaRigheDati(const QString &path, bool saltaPrimaRiga, platform::TextEncoding *codifica, const QString &foglio,
                      QString *errore)
{
    if (sheets::eFoglio(path)) {
        sheets::LettoreFoglio lettore;
        qint64 righe = lettore.apri(path, foglio) ? lettore.contaRighe() : -1;
        if (righe < 0) {
            if (errore)
                *errore = lettore.errore();
            return -1;
        }
        // The "> 0" test keeps an empty file at 0 rather than -1, which would mean unreadable.
        if (saltaPrimaRiga && righe > 0)
            --righe;
        return righe;
    }
    const platform::TextFileScan scan = platform::scanTextFile(path);
    // An unreadable text file returns -1 and leaves `errore` untouched, unlike a sheet.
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
