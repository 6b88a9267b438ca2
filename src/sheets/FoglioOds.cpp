/*
 * Reads the sheets of an ODS workbook from its content.xml entry. apri opens the zip and scans
 * content.xml once with ScansioneTag to collect sheet names. inizia reopens the entry under a
 * QXmlStreamReader and skips to the table with the given index. prossima is then called
 * repeatedly: each call reads one table-row through riga, which reads every cell through cella.
 * Rows without a value are counted but not returned, and a row with number-rows-repeated is read
 * once and replayed from m_ripetuta. fallito turns a zip or XML failure into m_errore and drops
 * the reader, so later calls return false.
 */
#include "sheets/FoglioOds.h"

#include "core/CellFormat.h"
#include "sheets/ScansioneTag.h"

#include <QDateTime>
#include <QRegularExpression>

namespace vardof::sheets {

namespace {

// Repeated cells past this column are dropped.
constexpr int kColonneMassime = 16384;

// Matches the local name, whatever its namespace prefix. An absent attribute gives an empty view,
// which the callers read as 0 or an empty text.
QStringView attributo(const QXmlStreamAttributes &a, QLatin1StringView nome)
{
    for (const QXmlStreamAttribute &at : a)
        if (at.name() == nome)
            return at.value();
    return {};
}

// "PT10H30M00S" (a time, as ODF writes it) -> "10:30:00"; empty when the
// duration is no time of a day.
QString testoOra(QStringView durata)
{
    // Only a zero day part is accepted. "PT10H30M00S" captures 10, 30 and 00; seconds may have a
    // fraction.
    static const QRegularExpression forma(QStringLiteral("^-?P(?:0*D)?T(\\d+)H(\\d+)M(\\d+(?:[.,]\\d+)?)S$"));
    const QRegularExpressionMatch m = forma.match(durata.toString());
    if (!m.hasMatch())
        return QString();
    const int h = m.capturedView(1).toInt();
    const int mi = m.capturedView(2).toInt();
    // Fractional seconds are rounded, e.g. 59.6 becomes 60, which the range check then refuses.
    const int s = int(std::lround(m.capturedView(3).toString().replace(u',', u'.').toDouble()));
    if (h > 23 || mi > 59 || s > 59)
        return QString();
    return core::timeText(QTime(h, mi, s));
}

} // namespace

bool FoglioOds::apri(const QString &percorso, QString &errore)
{
    // m_zip stays open so that inizia can read content.xml again.
    if (!m_zip.apri(percorso)) {
        errore = QStringLiteral("archivio zip illeggibile o troncato");
        return false;
    }
    QIODevice *d = m_zip.apriVoce(QStringLiteral("content.xml"));
    if (!d) {
        errore = QStringLiteral("manca il contenuto (content.xml)");
        return false;
    }
    ScansioneTag s(*d);
    QByteArrayView tag;
    // Names are kept in document order, the same order in which inizia counts table elements.
    while (s.prossimo(tag)) {
        if (!ScansioneTag::chiusura(tag) && ScansioneTag::nome(tag) == "table")
            m_nomi << ScansioneTag::testoAttributo(ScansioneTag::attributo(tag, "name"));
    }
    // A damaged stream ends the scan as the end of the file would; the zip's reason tells them
    // apart.
    if (!m_zip.errore().isEmpty()) {
        errore = m_zip.errore();
        return false;
    }
    if (m_nomi.isEmpty()) {
        errore = QStringLiteral("la cartella di lavoro non ha fogli");
        return false;
    }
    return true;
}

bool FoglioOds::inizia(int indice, QString &errore)
{
    // Each start clears the row count and any pending repeats, so the first row of every sheet is
    // number 1.
    m_xml.reset();
    m_errore.clear();
    m_riga = 0;
    m_ripeti = 0;
    // Opening the entry again closes the previous device, so reading restarts from the top.
    QIODevice *d = m_zip.apriVoce(QStringLiteral("content.xml"));
    if (!d) {
        errore = QStringLiteral("manca il contenuto (content.xml)");
        return false;
    }
    m_xml = std::make_unique<QXmlStreamReader>(d);
    QXmlStreamReader &x = *m_xml;
    int tabella = 0;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement || x.name() != QLatin1String("table"))
            continue;
        // indice counts from 0; skipCurrentElement passes whole earlier tables, nested elements
        // included.
        if (tabella++ == indice)
            return true;
        x.skipCurrentElement();
    }
    // The loop also ends at a damaged stream; then the zip's reason replaces the missing-sheet
    // message.
    errore =
        m_zip.errore().isEmpty() ? QStringLiteral("manca il foglio \"%1\"").arg(m_nomi.value(indice)) : m_zip.errore();
    return false;
}

bool FoglioOds::fallito()
{
    // The zip's reason comes first, then the XML error with its row. With neither, m_errore stays
    // empty and the sheet simply ends.
    if (!m_zip.errore().isEmpty())
        m_errore = m_zip.errore();
    else if (m_xml->hasError())
        m_errore = QStringLiteral("foglio non leggibile alla riga %1: %2").arg(m_riga + 1).arg(m_xml->errorString());
    m_xml.reset();
    return false;
}

bool FoglioOds::prossima(qint64 &numero, std::vector<Cella> &celle)
{
    // Copies of a repeated row come first, each with the next number, before any more XML is read.
    if (m_ripeti > 0) {
        --m_ripeti;
        celle = m_ripetuta;
        numero = ++m_riga;
        return true;
    }
    if (!m_xml)
        return false;
    QXmlStreamReader &x = *m_xml;
    while (!x.atEnd()) {
        const QXmlStreamReader::TokenType t = x.readNext();
        if (t == QXmlStreamReader::EndElement && x.name() == QLatin1String("table")) {
            m_xml.reset(); // the end of the sheet
            return false;
        }
        if (t != QXmlStreamReader::StartElement || x.name() != QLatin1String("table-row"))
            continue;
        // Defaults to 1 when the attribute is absent or unreadable.
        const qint64 volte =
            std::max<qint64>(1, attributo(x.attributes(), QLatin1StringView("number-rows-repeated")).toLongLong());
        bool conValore = false;
        if (!riga(celle, conValore))
            return fallito();
        // Empty rows still advance the count by all their repeats. For example, from the start, an
        // empty row repeated 1000 times followed by a filled row gives that row number 1001.
        if (!conValore) {
            m_riga += volte;
            continue;
        }
        numero = ++m_riga;
        // Three repeats return one row now and two more from m_ripetuta.
        if (volte > 1) {
            m_ripeti = volte - 1;
            m_ripetuta = celle;
        }
        return true;
    }
    // Reached when the document ends before the table closes.
    return fallito();
}

bool FoglioOds::riga(std::vector<Cella> &celle, bool &conValore)
{
    QXmlStreamReader &x = *m_xml;
    // celle holds one entry per column only up to the last cell with a value. Earlier empty
    // columns stay as default Vuota cells, and trailing empty ones add nothing.
    celle.clear();
    qint64 colonna = 0;
    while (!x.atEnd()) {
        const QXmlStreamReader::TokenType t = x.readNext();
        if (t == QXmlStreamReader::EndElement && x.name() == QLatin1String("table-row"))
            return true;
        if (t != QXmlStreamReader::StartElement)
            continue;
        // covered-table-cell is the hidden part of a merged cell.
        const bool coperta = x.name() == QLatin1String("covered-table-cell");
        if (!coperta && x.name() != QLatin1String("table-cell"))
            continue;
        const qint64 volte =
            std::max<qint64>(1, attributo(x.attributes(), QLatin1StringView("number-columns-repeated")).toLongLong());
        Cella c;
        if (coperta)
            x.skipCurrentElement(); // a merged cell's hidden part: empty
        else
            cella(c);
        if (c.tipo != Cella::Vuota) {
            conValore = true;
            // A value repeated from column 2 three times fills columns 2, 3 and 4.
            for (qint64 k = 0; k < volte && colonna < kColonneMassime; ++k, ++colonna) {
                if (size_t(colonna) >= celle.size())
                    celle.resize(size_t(colonna) + 1);
                celle[size_t(colonna)] = c;
            }
        } else {
            colonna += volte;
        }
    }
    return !x.hasError();
}

void FoglioOds::cella(Cella &c)
{
    QXmlStreamReader &x = *m_xml;
    // A copy is kept because reading on moves the reader past this element's attributes; tipo
    // views into it.
    const QXmlStreamAttributes a = x.attributes();
    const QStringView tipo = attributo(a, QLatin1StringView("value-type"));
    QString testo;
    int paragrafi = 0;
    int profondita = 0;
    while (!x.atEnd()) {
        const QXmlStreamReader::TokenType t = x.readNext();
        if (t == QXmlStreamReader::EndElement) {
            // Depth counts the elements opened inside the cell; an end tag at depth 0 is the
            // cell's own and ends it.
            if (profondita-- == 0)
                break;
            continue;
        }
        if (t == QXmlStreamReader::Characters && profondita > 0) {
            testo += x.text();
            continue;
        }
        if (t != QXmlStreamReader::StartElement)
            continue;
        const QStringView n = x.name();
        // Annotations are skipped whole, so their text stays out of the cell's.
        if (n == QLatin1String("annotation")) {
            x.skipCurrentElement();
            continue;
        }
        ++profondita;
        // Paragraphs after the first are joined with a newline, and s stands for c spaces (at
        // least one).
        if (n == QLatin1String("p") && paragrafi++ > 0)
            testo += u'\n';
        else if (n == QLatin1String("s"))
            testo += QString(std::max(1, attributo(x.attributes(), QLatin1StringView("c")).toInt()), u' ');
        else if (n == QLatin1String("tab"))
            testo += u'\t';
        else if (n == QLatin1String("line-break"))
            testo += u'\n';
    }
    // Typed values come from the attributes rather than from the shown text; one that does not
    // parse falls through to the text below.
    if (tipo == QLatin1String("float") || tipo == QLatin1String("percentage") || tipo == QLatin1String("currency")) {
        if (std::optional<QString> n = testoNumero(attributo(a, QLatin1StringView("value")))) {
            c.tipo = Cella::Numero;
            c.testo = std::move(*n);
            return;
        }
    } else if (tipo == QLatin1String("date")) {
        const QString v = attributo(a, QLatin1StringView("date-value")).toString();
        const QDateTime m = QDateTime::fromString(v, Qt::ISODate);
        if (m.isValid() || QDate::fromString(v, Qt::ISODate).isValid()) {
            // A value with a 'T' is a date and time even at midnight; testoPerColonna trims it for
            // date columns.
            c.tipo = v.contains(u'T') ? Cella::DataOra : Cella::Data;
            c.testo = c.tipo == Cella::Data ? testoData(QDate::fromString(v, Qt::ISODate)) : testoDataOra(m);
            return;
        }
    } else if (tipo == QLatin1String("time")) {
        const QString o = testoOra(attributo(a, QLatin1StringView("time-value")));
        if (!o.isEmpty()) {
            c.tipo = Cella::Ora;
            c.testo = o;
            return;
        }
    } else if (tipo == QLatin1String("boolean")) {
        c.tipo = Cella::Booleano;
        // Any value but "true" gives "0".
        c.testo = attributo(a, QLatin1StringView("boolean-value")) == QLatin1String("true") ? QStringLiteral("1")
                                                                                            : QStringLiteral("0");
        return;
    } else if (tipo == QLatin1String("string")) {
        const QStringView s = attributo(a, QLatin1StringView("string-value"));
        c.tipo = Cella::Testo;
        // string-value, when present, wins over the paragraph text.
        c.testo = s.isEmpty() ? testo : s.toString();
        return;
    }
    // An unknown type, or a typed value that failed, becomes text even when that text is empty.
    // Only a cell with neither a type nor text stays Vuota, which riga counts as empty.
    if (!testo.isEmpty() || !tipo.isEmpty()) {
        c.tipo = Cella::Testo;
        c.testo = testo;
    }
}

} // namespace vardof::sheets
