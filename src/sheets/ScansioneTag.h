#pragma once

// The markup of an XML stream found by bytes alone, for the parts of a
// workbook that are large and plain (a sheet's rows, its shared strings):
// a full XML parse costs several times the inflating of the stream. Each
// step gives one piece of markup and the character data before it; a tag
// ends at the first ">" outside its quoted attribute values, a comment at
// "-->", a processing instruction at "?>", a CDATA section at "]]>". What
// is not looked for is not checked: the zip's checksum guards the bytes,
// and the readers check that the parts they need are there and closed.

#include <QByteArray>
#include <QByteArrayView>

#include <cstring>

class QIODevice;
class QString;

namespace vardof::sheets {

class ScansioneTag
{
public:
    explicit ScansioneTag(QIODevice &sorgente) : m_sorgente(sorgente) { }

    // The next piece of markup, without its "<" and ">" ("row r=\"3\"",
    // "/row", "v", "!-- a comment --", "![CDATA[text]]"); false at the end
    // of the stream, or when it ends inside a piece (troncato()). The view
    // and testo() hold until the next call.
    bool prossimo(QByteArrayView &tag);
    // The character data between the previous piece and this one, as
    // stored: entities not decoded, line ends not turned.
    QByteArrayView testo() const { return m_testo; }
    // The stream ended inside a piece of markup.
    bool troncato() const { return m_troncato; }

    // The local name of a tag ("table" of "table:table", "row" of
    // "/x:row"), and whether it ends an element ("/row") or is one whole
    // ("row r=\"2\"/"). Comments, processing instructions and CDATA
    // sections have names no element has ("!--", "?xml", "![CDATA[").
    static QByteArrayView nome(QByteArrayView tag);
    // A name against a literal, compared in place: the names of a sheet
    // are compared millions of times.
    template <qsizetype N>
    static bool chiamato(QByteArrayView nome, const char (&letterale)[N])
    {
        return nome.size() == N - 1 && std::memcmp(nome.data(), letterale, N - 1) == 0;
    }
    static bool stessoNome(QByteArrayView nome, QByteArrayView altro)
    {
        return nome.size() == altro.size() && std::memcmp(nome.data(), altro.data(), size_t(nome.size())) == 0;
    }
    static bool chiusura(QByteArrayView tag) { return !tag.isEmpty() && tag[0] == '/'; }
    static bool vuoto(QByteArrayView tag) { return !tag.isEmpty() && tag[tag.size() - 1] == '/'; }
    // A CDATA section, and its text (taken as it stands).
    static bool cdata(QByteArrayView tag) { return tag.startsWith("![CDATA["); }
    static QByteArrayView testoCdata(QByteArrayView tag) { return tag.sliced(8, tag.size() - 10); }
    // The attributes of a tag one after the other, from `pos` 0: the
    // local name and the value (entities not decoded); false after the last.
    static bool prossimoAttributo(QByteArrayView tag, qsizetype &pos, QByteArrayView &nome, QByteArrayView &valore);
    // The value of an attribute by its local name, entities not decoded;
    // `trovato` false when missing.
    static QByteArrayView attributo(QByteArrayView tag, QByteArrayView nome, bool *trovato = nullptr);
    // An attribute's value with the five XML entities decoded.
    static QString testoAttributo(QByteArrayView valore);
    // Character data (UTF-8) appended to `testo` as an XML parser gives
    // it: the five entities and the numeric references decoded, "\r\n"
    // and a lone "\r" read as "\n".
    static void aggiungiTesto(QString &testo, QByteArrayView dati);

private:
    bool riempi();
    // Where the piece of markup opened at `apre` ends (its ">"), or -1
    // when the buffer holds no end yet.
    qsizetype fine(qsizetype apre) const;

    QIODevice &m_sorgente;
    QByteArray m_buffer;
    qsizetype m_pos = 0;     // where the search for the next "<" goes on
    qsizetype m_testoDa = 0; // where the data after the last piece starts
    QByteArrayView m_testo;
    bool m_finito = false;
    bool m_troncato = false;
};

} // namespace vardof::sheets
