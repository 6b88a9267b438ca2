#pragma once

// The tags of an XML stream, found by bytes alone: for the passes that only
// need to know where rows start and end, or the names of the sheets, a
// full XML parse is several times slower than inflating the stream. Used
// only on what the workbook's writer produced (no DOCTYPE, no CDATA in the
// places looked at); the rows themselves are read by QXmlStreamReader.

#include <QByteArray>
#include <QByteArrayView>

class QIODevice;

namespace vardof::sheets {

class ScansioneTag
{
public:
    explicit ScansioneTag(QIODevice &sorgente) : m_sorgente(sorgente) { }

    // The next tag, without its "<" and ">" ("row r=\"3\"", "/row", "v");
    // false at the end of the stream. Comments and processing instructions
    // are given too: their names match nothing.
    bool prossimo(QByteArrayView &tag);

    // The local name of a tag ("table" of "table:table", "row" of
    // "/x:row"), and whether it ends an element ("/row") or is one whole
    // ("row r=\"2\"/").
    static QByteArrayView nome(QByteArrayView tag);
    static bool chiusura(QByteArrayView tag) { return !tag.isEmpty() && tag[0] == '/'; }
    static bool vuoto(QByteArrayView tag) { return !tag.isEmpty() && tag[tag.size() - 1] == '/'; }
    // The value of an attribute by its local name, entities not decoded;
    // `trovato` false when missing.
    static QByteArrayView attributo(QByteArrayView tag, QByteArrayView nome, bool *trovato = nullptr);
    // An attribute's value with the five XML entities decoded.
    static QString testoAttributo(QByteArrayView valore);

private:
    bool riempi();

    QIODevice &m_sorgente;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_finito = false;
};

} // namespace vardof::sheets
