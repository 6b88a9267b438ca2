/*
 * Finds XML markup in a QIODevice stream by scanning bytes in a growing buffer. prossimo looks for
 * the next "<" and asks fine where that piece ends. It then hands back views into m_buffer for the
 * tag and for the text before it. When the end is not yet in the buffer, riempi drops the bytes
 * already given out, appends the next 256 KiB block, and the search resumes. Because riempi moves
 * and shrinks the buffer, the views from one call become invalid on the next; the static helpers
 * take a single tag apart and decode character data into a QString.
 */
#include "sheets/ScansioneTag.h"

#include <QIODevice>
#include <QString>

#include <cstring>

namespace vardof::sheets {

namespace {

// UTF-8 appended; plain ASCII, the common case, without a string between.
void aggiungiUtf8(QString &testo, QByteArrayView dati)
{
    // Any byte at or above 0x80 sends the whole slice through the UTF-8 decoder; otherwise the
    // bytes are appended as Latin-1, which gives the same characters for ASCII.
    for (const char c : dati)
        if (static_cast<unsigned char>(c) >= 0x80) {
            testo += QString::fromUtf8(dati);
            return;
        }
    testo += QLatin1StringView(dati);
}

} // namespace

bool ScansioneTag::riempi()
{
    if (m_finito)
        return false;
    // What the last piece was given from is gone; what follows is kept.
    m_buffer.remove(0, m_testoDa);
    // m_pos shifts by the same amount so it still points at the same byte: with m_testoDa 1000 and
    // m_pos 1200, the search resumes at 200.
    m_pos -= m_testoDa;
    m_testoDa = 0;
    const qsizetype prima = m_buffer.size();
    constexpr qsizetype kBlocco = 256 * 1024;
    // The buffer grows by one block and is then cut to what read returned. A read of 0 or -1 marks
    // the stream finished, so every later call returns false at once.
    m_buffer.resize(prima + kBlocco);
    const qint64 n = m_sorgente.read(m_buffer.data() + prima, kBlocco);
    m_buffer.resize(prima + std::max<qint64>(n, 0));
    if (n <= 0)
        m_finito = true;
    return n > 0;
}

qsizetype ScansioneTag::fine(qsizetype apre) const
{
    const char *b = m_buffer.constData();
    const qsizetype n = m_buffer.size();
    // p is the byte after "<"; with nothing after it, the end cannot be known yet.
    const qsizetype p = apre + 1;
    if (p >= n)
        return -1;
    const QByteArrayView tutto(b, n);
    const auto inizia = [&](QByteArrayView s) { return tutto.sliced(p).startsWith(s); };
    if (b[p] == '!') {
        if (n - p < 8 && !m_finito)
            return -1; // not yet known whether a comment or a CDATA section
        if (inizia("!--")) {
            const qsizetype f = tutto.indexOf("-->", p + 3);
            // f points at the first "-" of "-->", so f + 2 is its ">"; a "<!" that is neither a
            // comment nor CDATA falls through to the quote-aware loop below.
            return f < 0 ? -1 : f + 2;
        }
        if (inizia("![CDATA[")) {
            const qsizetype f = tutto.indexOf("]]>", p + 8);
            return f < 0 ? -1 : f + 2;
        }
    } else if (b[p] == '?') {
        const qsizetype f = tutto.indexOf("?>", p + 1);
        // f points at the "?" of "?>", so f + 1 is its ">".
        return f < 0 ? -1 : f + 1;
    }
    // A ">" inside a quoted value does not end the tag: each quote is
    // jumped to its closing one.
    for (qsizetype i = p; i < n; ++i) {
        const char c = b[i];
        if (c == '>')
            return i;
        if (c == '"' || c == '\'') {
            const void *chiusa = std::memchr(b + i + 1, c, size_t(n - i - 1));
            // An unclosed quote means the closing one may still be in the next block.
            if (!chiusa)
                return -1;
            i = static_cast<const char *>(chiusa) - b;
        }
    }
    return -1;
}

bool ScansioneTag::prossimo(QByteArrayView &tag)
{
    for (;;) {
        const char *b = m_buffer.constData();
        const qsizetype resto = m_buffer.size() - m_pos;
        // Most tags follow the one before at once ("</v></c><c").
        const char *apre = resto <= 0        ? nullptr
                           : b[m_pos] == '<' ? b + m_pos
                                             : static_cast<const char *>(std::memchr(b + m_pos, '<', size_t(resto)));
        if (apre) {
            const qsizetype a = apre - b;
            const qsizetype f = fine(a);
            // The text runs from the end of the last piece up to this "<", and the tag excludes
            // both brackets: "<v>" at a = 10 with f = 12 gives tag "v" of length 1.
            if (f >= 0) {
                m_testo = QByteArrayView(b + m_testoDa, a - m_testoDa);
                tag = QByteArrayView(apre + 1, f - a - 1);
                m_pos = m_testoDa = f + 1;
                return true;
            }
            // In this case m_pos stays on the "<", so after riempi the same piece is tried again
            // from its start.
            m_pos = a; // the piece goes on in the next block
        } else {
            m_pos = m_buffer.size();
        }
        if (!riempi()) {
            // troncato is set only when a "<" was found without its end; plain text trailing at
            // the end is not a truncation.
            m_troncato = apre != nullptr;
            m_testo = {};
            return false;
        }
    }
}

// Skips a leading "/" and keeps only what follows the last ":" before the first space or "/":
// "/x:row" gives "row", and "row r=\"2\"/" gives "row".
QByteArrayView ScansioneTag::nome(QByteArrayView tag)
{
    const char *p = tag.data();
    const char *fine = p + tag.size();
    if (p < fine && *p == '/')
        ++p;
    const char *inizio = p;
    for (; p < fine; ++p) {
        const char c = *p;
        if (c == ':')
            inizio = p + 1;
        else if (c == ' ' || c == '/' || c == '\t' || c == '\n' || c == '\r')
            break;
    }
    return QByteArrayView(inizio, p - inizio);
}

bool ScansioneTag::prossimoAttributo(QByteArrayView tag, qsizetype &pos, QByteArrayView &nome, QByteArrayView &valore)
{
    const auto spazio = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    const char *b = tag.data();
    const qsizetype n = tag.size();
    qsizetype i = pos;
    // pos 0 means this is the first call, so the element's own name is skipped up to the first
    // whitespace.
    if (i == 0) // past the tag's own name
        while (i < n && !spazio(b[i]))
            ++i;
    for (;;) {
        while (i < n && spazio(b[i]))
            ++i;
        const qsizetype inizio = i;
        qsizetype locale = i;
        while (i < n && b[i] != '=' && !spazio(b[i])) {
            // locale moves past each ":" so the prefix is dropped, as nome does for tags.
            if (b[i] == ':')
                locale = i + 1;
            ++i;
        }
        const qsizetype fineNome = i;
        while (i < n && spazio(b[i]))
            ++i;
        if (i >= n || b[i] != '=')
            return false; // the end of the tag ("/"), or no attribute
        ++i;
        while (i < n && spazio(b[i]))
            ++i;
        if (i >= n || (b[i] != '"' && b[i] != '\''))
            return false;
        // The value ends at the next quote of the same kind, so a value in double quotes may hold
        // single quotes.
        const void *chiusa = std::memchr(b + i + 1, b[i], size_t(n - i - 1));
        if (!chiusa)
            return false;
        const qsizetype f = static_cast<const char *>(chiusa) - b;
        if (fineNome > inizio) {
            nome = QByteArrayView(b + locale, fineNome - locale);
            valore = QByteArrayView(b + i + 1, f - i - 1);
            // pos is left just after the closing quote, where the next call resumes.
            pos = f + 1;
            return true;
        }
        i = f + 1; // a value without a name: skipped
    }
}

// A linear scan from the first attribute; the first one whose local name matches is returned.
QByteArrayView ScansioneTag::attributo(QByteArrayView tag, QByteArrayView nome, bool *trovato)
{
    if (trovato)
        *trovato = false;
    qsizetype pos = 0;
    QByteArrayView chiave, valore;
    while (prossimoAttributo(tag, pos, chiave, valore)) {
        if (chiave == nome) {
            if (trovato)
                *trovato = true;
            return valore;
        }
    }
    return {};
}

QString ScansioneTag::testoAttributo(QByteArrayView valore)
{
    QString t;
    aggiungiTesto(t, valore);
    return t;
}

void ScansioneTag::aggiungiTesto(QString &testo, QByteArrayView dati)
{
    // da marks the first byte not yet appended, so plain runs are copied in one piece by copia
    // rather than byte by byte.
    qsizetype da = 0;
    const auto copia = [&](qsizetype fino) {
        if (fino > da)
            aggiungiUtf8(testo, dati.sliced(da, fino - da));
    };
    for (qsizetype i = 0; i < dati.size(); ++i) {
        const char c = dati[i];
        if (c == '\r') {
            copia(i);
            testo += u'\n';
            // A "\r\n" pair gives a single "\n" because the "\n" is skipped.
            if (i + 1 < dati.size() && dati[i + 1] == '\n')
                ++i;
            da = i + 1;
        } else if (c == '&') {
            // The ";" must come within 12 bytes of the "&": "&amp;" has it 4 bytes on, while a
            // lone "&" in text is left as it stands.
            const qsizetype pv = dati.indexOf(';', i + 1);
            if (pv < 0 || pv - i > 12)
                continue; // no entity: kept as it stands
            const QByteArrayView nome = dati.sliced(i + 1, pv - i - 1);
            char32_t u = 0;
            if (nome == "amp")
                u = '&';
            else if (nome == "lt")
                u = '<';
            else if (nome == "gt")
                u = '>';
            else if (nome == "quot")
                u = '"';
            else if (nome == "apos")
                u = '\'';
            else if (nome.startsWith('#')) {
                bool ok = false;
                const uint v = nome.startsWith("#x") || nome.startsWith("#X")
                                   ? nome.sliced(2).toByteArray().toUInt(&ok, 16)
                                   : nome.sliced(1).toByteArray().toUInt(&ok, 10);
                // Numeric references that are zero, above 0x10FFFF or in the surrogate block stay
                // undecoded, as do unknown names such as "&nbsp;".
                if (ok && v > 0 && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF))
                    u = v;
            }
            if (u == 0)
                continue;
            copia(i);
            testo += QString::fromUcs4(&u, 1);
            i = pv;
            da = i + 1;
        }
    }
    // When nothing was decoded or turned, the whole slice is appended in one step.
    if (da == 0)
        aggiungiUtf8(testo, dati);
    else
        copia(dati.size());
}

} // namespace vardof::sheets
