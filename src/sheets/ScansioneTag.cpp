#include "sheets/ScansioneTag.h"

#include <QIODevice>
#include <QString>

#include <cstring>

namespace vardof::sheets {

bool ScansioneTag::riempi()
{
    if (m_finito)
        return false;
    m_buffer.remove(0, m_pos);
    m_pos = 0;
    const qsizetype prima = m_buffer.size();
    constexpr qsizetype kBlocco = 256 * 1024;
    m_buffer.resize(prima + kBlocco);
    const qint64 n = m_sorgente.read(m_buffer.data() + prima, kBlocco);
    m_buffer.resize(prima + std::max<qint64>(n, 0));
    if (n <= 0)
        m_finito = true;
    return n > 0;
}

bool ScansioneTag::prossimo(QByteArrayView &tag)
{
    for (;;) {
        const char *inizio = m_buffer.constData() + m_pos;
        const qsizetype resto = m_buffer.size() - m_pos;
        const char *apre = static_cast<const char *>(std::memchr(inizio, '<', size_t(resto)));
        if (apre) {
            const qsizetype a = apre - m_buffer.constData();
            const char *chiude = static_cast<const char *>(std::memchr(apre, '>', size_t(m_buffer.size() - a)));
            if (chiude) {
                const qsizetype c = chiude - m_buffer.constData();
                tag = QByteArrayView(apre + 1, c - a - 1);
                m_pos = c + 1;
                return true;
            }
            m_pos = a; // the tag goes on in the next block
        } else {
            m_pos = m_buffer.size();
        }
        if (!riempi())
            return false;
    }
}

QByteArrayView ScansioneTag::nome(QByteArrayView tag)
{
    if (!tag.isEmpty() && tag[0] == '/')
        tag = tag.sliced(1);
    qsizetype fine = 0;
    while (fine < tag.size() && tag[fine] != ' ' && tag[fine] != '\t' && tag[fine] != '\n' && tag[fine] != '\r'
           && tag[fine] != '/')
        ++fine;
    const QByteArrayView n = tag.first(fine);
    const qsizetype due = n.lastIndexOf(':');
    return due >= 0 ? n.sliced(due + 1) : n;
}

QByteArrayView ScansioneTag::attributo(QByteArrayView tag, QByteArrayView nome, bool *trovato)
{
    if (trovato)
        *trovato = false;
    qsizetype i = 0;
    while (i < tag.size()) {
        const qsizetype uguale = tag.indexOf('=', i);
        if (uguale < 0 || uguale + 1 >= tag.size())
            return {};
        qsizetype k = uguale;
        while (k > 0 && (tag[k - 1] == ' ' || tag[k - 1] == '\t' || tag[k - 1] == '\n' || tag[k - 1] == '\r'))
            --k;
        qsizetype s = k;
        while (s > 0 && tag[s - 1] != ' ' && tag[s - 1] != '\t' && tag[s - 1] != '\n' && tag[s - 1] != '\r')
            --s;
        QByteArrayView chiave = tag.sliced(s, k - s);
        if (const qsizetype due = chiave.lastIndexOf(':'); due >= 0)
            chiave = chiave.sliced(due + 1);
        qsizetype v = uguale + 1;
        while (v < tag.size() && tag[v] != '"' && tag[v] != '\'')
            ++v;
        if (v >= tag.size())
            return {};
        const char q = tag[v];
        const qsizetype fine = tag.indexOf(q, v + 1);
        if (fine < 0)
            return {};
        if (chiave == nome) {
            if (trovato)
                *trovato = true;
            return tag.sliced(v + 1, fine - v - 1);
        }
        i = fine + 1;
    }
    return {};
}

QString ScansioneTag::testoAttributo(QByteArrayView valore)
{
    QString t = QString::fromUtf8(valore);
    if (!t.contains(u'&'))
        return t;
    t.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&apos;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    return t;
}

} // namespace vardof::sheets
