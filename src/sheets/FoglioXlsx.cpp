/*
 * Reads an XLSX workbook from its zip archive, behind the SorgenteFoglio interface. apri runs
 * leggiCartella, which follows the package relations to the workbook part and collects the sheet
 * names and parts, the 1904 flag and the shared-strings and styles parts. It then loads in full
 * which cell formats show dates, and every shared string. inizia opens one sheet part as a stream
 * for ScansioneTag. prossima and ultimaRiga both drive riga, which reads one row element at a time
 * and hands each cell to cella, then tipizza. fallito ends every pass, telling a normal end from a
 * truncated part.
 */
#include "sheets/FoglioXlsx.h"

#include "sheets/ScansioneTag.h"

#include <QDateTime>
#include <QHash>
#include <QXmlStreamReader>

#include <string>

namespace vardof::sheets {

namespace {

// This is the number of columns an XLSX sheet can hold (A to XFD). A cell at or past it is
// dropped.
constexpr int kColonneMassime = 16384;

// "xl/worksheets/sheet1.xml" from the folder of the part that names it and
// the target its relations give.
QString risolvi(const QString &cartella, const QString &destinazione)
{
    // A target starting with "/" is taken from the package root: "/xl/styles.xml" gives
    // "xl/styles.xml".
    if (destinazione.startsWith(u'/'))
        return destinazione.mid(1);
    QStringList parti = cartella.isEmpty() ? QStringList() : cartella.split(u'/');
    // Segments are applied in order. From "xl", "../docProps/app.xml" drops "xl" and adds the
    // rest, giving "docProps/app.xml". A "." segment is ignored.
    for (const QString &p : destinazione.split(u'/')) {
        if (p == QLatin1String(".."))
            parti.removeLast();
        else if (p != QLatin1String("."))
            parti << p;
    }
    return parti.join(u'/');
}

// Relations of a part: id -> (type, target).
struct Relazione
{
    QString tipo;
    QString destinazione;
};

QHash<QString, Relazione> relazioni(const QByteArray &xml)
{
    QHash<QString, Relazione> r;
    QXmlStreamReader x(xml);
    // Relationship elements are gathered wherever they sit. A repeated Id keeps the last one,
    // because insert replaces. On malformed XML the reader reaches its end, and the relations read
    // so far are returned.
    while (x.readNextStartElement() || !x.atEnd()) {
        if (x.isStartElement() && x.name() == QLatin1String("Relationship")) {
            const QXmlStreamAttributes a = x.attributes();
            r.insert(a.value(QLatin1String("Id")).toString(),
                     Relazione{a.value(QLatin1String("Type")).toString(), a.value(QLatin1String("Target")).toString()});
        }
        if (x.atEnd())
            break;
    }
    return r;
}

// Excel writes characters XML cannot hold as "_x000D_".
QString senzaEscape(QString t)
{
    // Text with no "_x", the common case, is returned without a character-by-character pass.
    if (!t.contains(u'_') || !t.contains(QLatin1String("_x")))
        return t;
    QString r;
    r.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        // A match needs "_x", four characters and a closing "_". In "_x000D_", hex 000D is read as
        // 13 and becomes that one character, with i stepping over the six that follow. Four
        // characters that are not hex are copied as they stand.
        if (t[i] == u'_' && i + 6 < t.size() && t[i + 1] == u'x' && t[i + 6] == u'_') {
            bool ok = false;
            const ushort u = QStringView(t).mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                r += QChar(u);
                i += 6;
                continue;
            }
        }
        r += t[i];
    }
    return r;
}

// The part of a date a number format shows, or 0 for a number: its codes
// read outside quotes, escapes and brackets ([h] and [mm] are elapsed
// time, [Red] a colour); "m" is a month unless hours or seconds are shown.
quint8 parteDelFormato(QStringView codice)
{
    // Only the first section: the one for positive numbers. "General" is a
    // number however a writer spells it.
    if (codice.trimmed().compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return 0;
    // "m" alone can be a month or minutes, so it is only counted as a month after the loop, once
    // it is known whether hours or seconds appear.
    bool data = false, ora = false, mese = false;
    for (qsizetype i = 0; i < codice.size(); ++i) {
        const QChar c = codice[i];
        if (c == u';')
            break;
        if (c == u'"') {
            // Quoted literal text is skipped up to its closing quote, and the loop's ++i steps
            // past that quote. An unclosed quote ends the scan.
            const qsizetype f = codice.indexOf(u'"', i + 1);
            i = f < 0 ? codice.size() : f;
            continue;
        }
        if (c == u'\\' || c == u'_' || c == u'*') {
            // After a backslash, "_" or "*", the next character is a literal, a padding or a fill
            // character, so it is skipped rather than read as a code.
            ++i;
            continue;
        }
        if (c == u'[') {
            const qsizetype f = codice.indexOf(u']', i + 1);
            // "[h]:mm" gives "h", elapsed time. "[Red]" gives "red", which starts with none of h,
            // m or s and is ignored.
            const QString dentro = codice.mid(i + 1, f < 0 ? -1 : f - i - 1).toString().toLower();
            if (!dentro.isEmpty() && (dentro[0] == u'h' || dentro[0] == u'm' || dentro[0] == u's'))
                ora = true;
            i = f < 0 ? codice.size() : f;
            continue;
        }
        switch (c.toLower().unicode()) {
        case 'y':
        case 'd': data = true; break;
        case 'h':
        case 's': ora = true; break;
        case 'm': mese = true; break;
        default: break;
        }
    }
    // "yyyy-mm-dd" gives Data. "h:mm" sets ora and mese, so m counts as minutes and gives Ora.
    // "dd/mm/yyyy hh:mm" gives DataOra, and "0.00" gives 0.
    if (mese && !ora)
        data = true;
    if (data && ora)
        return 1 + quint8(ParteData::DataOra);
    if (data)
        return 1 + quint8(ParteData::Data);
    if (ora)
        return 1 + quint8(ParteData::Ora);
    return 0;
}

quint8 parteIncorporata(int id)
{
    // These are built-in format ids, which a cell format may use without a numFmt of its own. The
    // listed ranges are treated as dates or times; every other id is a number.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return 1 + quint8(ParteData::Data);
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47))
        return 1 + quint8(ParteData::Ora);
    if (id == 22)
        return 1 + quint8(ParteData::DataOra);
    return 0;
}

// "BC12" -> 54 (from 0); -1 without letters.
int colonnaDa(QByteArrayView riferimento)
{
    int c = 0;
    qsizetype i = 0;
    // At most four letters are read, in base 26 with A as 1. For "BC12", B gives 2, C gives 2*26+3
    // = 55, the digit stops the loop, and 55 - 1 = 54.
    for (; i < riferimento.size() && i < 4; ++i) {
        const char l = riferimento[i];
        if (l >= 'A' && l <= 'Z')
            c = c * 26 + (l - 'A' + 1);
        else if (l >= 'a' && l <= 'z')
            c = c * 26 + (l - 'a' + 1);
        else
            break;
    }
    // A reference without a leading letter gives -1, so the caller keeps the column it counted.
    return i == 0 ? -1 : c - 1;
}

// The kinds of value a cell's "t" names.
enum class TipoCella : quint8 { Numero, Condivisa, Testo, Booleano, Errore, DataIso };

TipoCella tipoCella(QByteArrayView t)
{
    // The "t" values are matched by name. An absent or unknown one, "n" included, is a number.
    if (ScansioneTag::chiamato(t, "s"))
        return TipoCella::Condivisa;
    if (ScansioneTag::chiamato(t, "inlineStr") || ScansioneTag::chiamato(t, "str"))
        return TipoCella::Testo;
    if (ScansioneTag::chiamato(t, "b"))
        return TipoCella::Booleano;
    if (ScansioneTag::chiamato(t, "e"))
        return TipoCella::Errore;
    if (ScansioneTag::chiamato(t, "d"))
        return TipoCella::DataIso;
    return TipoCella::Numero;
}

// A comment, a processing instruction or a CDATA section: no element.
bool nonElemento(QByteArrayView tag)
{
    return !tag.isEmpty() && (tag[0] == '!' || tag[0] == '?');
}

// Goes past the element just opened (`tag`, not one whole), its own
// elements included.
bool salta(ScansioneTag &s, QByteArrayView tag)
{
    // The name is copied because the scanner's later reads may reuse the bytes tag points into.
    const std::string nome(ScansioneTag::nome(tag).data(), size_t(ScansioneTag::nome(tag).size()));
    int livello = 1;
    QByteArrayView t;
    while (s.prossimo(t)) {
        // Only tags with this name change the depth, self-closing ones excluded, so a nested
        // element of the same name is matched to its own closing tag. For "<f><f></f></f>" the
        // depth goes 2, 1, 0.
        if (nonElemento(t) || ScansioneTag::vuoto(t)
            || !ScansioneTag::stessoNome(ScansioneTag::nome(t), QByteArrayView(nome)))
            continue;
        livello += ScansioneTag::chiusura(t) ? -1 : 1;
        if (livello == 0)
            return true;
    }
    // The stream ended before the matching closing tag.
    return false;
}

// The text of the element just opened, up to its closing tag `chiude`
// (an element holding text only: a value, a run's text).
bool testoElemento(ScansioneTag &s, QByteArrayView chiude, QString &testo)
{
    QByteArrayView t;
    while (s.prossimo(t)) {
        // The text before each tag is appended, so text split by comments, CDATA or other tags is
        // joined. Only the closing tag named chiude ends the read.
        ScansioneTag::aggiungiTesto(testo, s.testo());
        if (ScansioneTag::cdata(t))
            testo += QString::fromUtf8(ScansioneTag::testoCdata(t));
        else if (ScansioneTag::chiusura(t) && ScansioneTag::stessoNome(ScansioneTag::nome(t), chiude))
            return true;
    }
    return false;
}

// The text of a string item just opened (an "si" of the shared strings,
// an "is" of a cell), up to its closing tag `chiude`: its runs' texts
// joined, the phonetic reading ("rPh") left out.
bool testoRicco(ScansioneTag &s, QByteArrayView chiude, QString &testo)
{
    // fonetica counts the open rPh elements. A "t" inside one is never passed to testoElemento, so
    // its text is dropped.
    int fonetica = 0;
    QByteArrayView t;
    while (s.prossimo(t)) {
        if (nonElemento(t) || ScansioneTag::vuoto(t))
            continue;
        const QByteArrayView n = ScansioneTag::nome(t);
        if (ScansioneTag::chiusura(t)) {
            if (ScansioneTag::stessoNome(n, chiude))
                return true;
            if (ScansioneTag::chiamato(n, "rPh"))
                --fonetica;
        } else if (ScansioneTag::chiamato(n, "rPh")) {
            ++fonetica;
        } else if (ScansioneTag::chiamato(n, "t") && fonetica == 0) {
            if (!testoElemento(s, "t", testo))
                return false;
        }
    }
    return false;
}

} // namespace

bool FoglioXlsx::apri(const QString &percorso, QString &errore)
{
    if (!m_zip.apri(percorso)) {
        errore = QStringLiteral("archivio zip illeggibile o troncato");
        return false;
    }
    return leggiCartella(errore);
}

bool FoglioXlsx::leggiCartella(QString &errore)
{
    QByteArray dati;
    // This is the path used when the root relations are missing or name no main document. When
    // they name several, the last one wins.
    QString cartella = QStringLiteral("xl/workbook.xml");
    if (m_zip.leggiTutta(QStringLiteral("_rels/.rels"), dati)) {
        for (const Relazione &r : relazioni(dati))
            if (r.tipo.endsWith(QLatin1String("/officeDocument")))
                cartella = risolvi(QString(), r.destinazione);
    }
    if (!m_zip.leggiTutta(cartella, dati)) {
        errore = m_zip.errore().isEmpty() ? QStringLiteral("manca la cartella di lavoro (%1)").arg(cartella)
                                          : m_zip.errore();
        return false;
    }
    // "xl/workbook.xml" gives "xl", the folder its relations' targets are resolved from.
    const QString base = cartella.contains(u'/') ? cartella.left(cartella.lastIndexOf(u'/')) : QString();
    QStringList ids;
    QXmlStreamReader x(dati);
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = x.attributes();
        if (x.name() == QLatin1String("workbookPr")) {
            const QStringView v = a.value(QLatin1String("date1904"));
            // Only "1" or "true" selects the 1904 date system, which cellaData is given when
            // turning serials into dates.
            m_1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (x.name() == QLatin1String("sheet")) {
            m_nomi << a.value(QLatin1String("name")).toString();
            QString id;
            // The relation id is matched by local name, so any namespace prefix on "id" is
            // accepted.
            for (const QXmlStreamAttribute &at : a)
                if (at.name() == QLatin1String("id"))
                    id = at.value().toString();
            // ids stays parallel to m_nomi, with an empty id for a sheet without one, so index i
            // of m_parti is the part of sheet i.
            ids << id;
        }
    }
    if (x.hasError()) {
        errore = QStringLiteral("cartella di lavoro non leggibile: %1").arg(x.errorString());
        return false;
    }
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels".
    const QString rel = (base.isEmpty() ? QString() : base + u'/') + QStringLiteral("_rels/")
                        + cartella.mid(cartella.lastIndexOf(u'/') + 1) + QStringLiteral(".rels");
    m_zip.leggiTutta(rel, dati);
    const QHash<QString, Relazione> r = relazioni(dati);
    for (const QString &id : std::as_const(ids))
        m_parti << risolvi(base, r.value(id).destinazione);
    for (const Relazione &v : r) {
        // The shared strings and the styles are found by relation type, not by a fixed part name.
        if (v.tipo.endsWith(QLatin1String("/sharedStrings")))
            m_stringhe = risolvi(base, v.destinazione);
        else if (v.tipo.endsWith(QLatin1String("/styles")))
            m_stili = risolvi(base, v.destinazione);
    }
    if (m_nomi.isEmpty()) {
        errore = QStringLiteral("la cartella di lavoro non ha fogli");
        return false;
    }
    // leggiStili and leggiStringhe report through m_errore, which is copied to the caller.
    if (!leggiStili() || !leggiStringhe()) {
        errore = m_errore;
        return false;
    }
    return true;
}

bool FoglioXlsx::leggiStili()
{
    m_formatiData.clear();
    QByteArray dati;
    // A workbook without a styles part is read with every number shown as a number.
    if (m_stili.isEmpty() || !m_zip.contiene(m_stili))
        return true;
    if (!m_zip.leggiTutta(m_stili, dati)) {
        m_errore = m_zip.errore();
        return false;
    }
    // Custom formats are filed by id as they are met. The cellXfs lookup uses them in the same
    // pass, so a format counts only if its numFmt comes earlier, as the schema places numFmts
    // before cellXfs.
    QHash<int, quint8> propri;
    QXmlStreamReader x(dati);
    bool inCelle = false;
    while (!x.atEnd()) {
        const QXmlStreamReader::TokenType t = x.readNext();
        // inCelle is true only between the cellXfs tags. This keeps out the xf entries of
        // cellStyleXfs, which a cell's "s" does not index.
        if (t == QXmlStreamReader::EndElement && x.name() == QLatin1String("cellXfs"))
            inCelle = false;
        if (t != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = x.attributes();
        if (x.name() == QLatin1String("numFmt")) {
            propri.insert(a.value(QLatin1String("numFmtId")).toInt(),
                          parteDelFormato(a.value(QLatin1String("formatCode"))));
        } else if (x.name() == QLatin1String("cellXfs")) {
            inCelle = true;
        } else if (inCelle && x.name() == QLatin1String("xf")) {
            const int id = a.value(QLatin1String("numFmtId")).toInt();
            // An entry's position is its xf's index within cellXfs, which is what a cell's "s"
            // gives. A custom format overrides a built-in format with the same id.
            m_formatiData.push_back(propri.contains(id) ? propri.value(id) : parteIncorporata(id));
        }
    }
    return true;
}

bool FoglioXlsx::leggiStringhe()
{
    m_condivise.clear();
    if (m_stringhe.isEmpty() || !m_zip.contiene(m_stringhe))
        return true;
    QIODevice *d = m_zip.apriVoce(m_stringhe);
    if (!d) {
        m_errore = m_zip.errore();
        return false;
    }
    ScansioneTag s(*d);
    QByteArrayView tag;
    QString corrente;
    // chiusi records the end of sst, by its closing tag or a self-closing sst. Without it the part
    // ended early.
    bool chiusi = false;
    while (s.prossimo(tag)) {
        if (nonElemento(tag) || ScansioneTag::chiusura(tag)) {
            chiusi = chiusi || ScansioneTag::chiamato(ScansioneTag::nome(tag), "sst");
            continue;
        }
        const QByteArrayView n = ScansioneTag::nome(tag);
        if (ScansioneTag::chiamato(n, "sst") && ScansioneTag::vuoto(tag)) {
            chiusi = true;
        } else if (ScansioneTag::chiamato(n, "si")) {
            corrente.clear();
            // A failed read of an item ends the loop, and with chiusi still false, the error below
            // follows.
            if (!ScansioneTag::vuoto(tag) && !testoRicco(s, "si", corrente))
                break;
            // An item's index is its order among the "si", which is how a cell of type "s" refers
            // to it. An empty <si/> still takes a place.
            m_condivise.push_back(senzaEscape(corrente));
        }
    }
    if (!m_zip.errore().isEmpty() || !chiusi) {
        // The message gives how many items were read before the part stopped.
        m_errore = m_zip.errore().isEmpty()
                       ? QStringLiteral("i testi condivisi si interrompono dopo il %1°").arg(m_condivise.size())
                       : m_zip.errore();
        return false;
    }
    return true;
}

FoglioXlsx::FoglioXlsx() = default;
FoglioXlsx::~FoglioXlsx() = default;

bool FoglioXlsx::apriFoglio(int indice)
{
    // State is reset first, so after a failed open, prossima returns false at once.
    m_scansione.reset();
    m_errore.clear();
    m_riga = 0;
    m_datiChiusi = false;
    // An index outside the list gives an empty part path.
    QIODevice *d = m_zip.apriVoce(m_parti.value(indice));
    if (!d) {
        m_errore = QStringLiteral("manca il foglio \"%1\"").arg(m_nomi.value(indice));
        return false;
    }
    m_scansione = std::make_unique<ScansioneTag>(*d);
    // A part in another encoding than UTF-8 (which every writer uses) is
    // told, not misread.
    QByteArrayView tag;
    // The first tag is usually the XML declaration. The text before it is where a UTF-16 byte
    // order mark would sit.
    if (m_scansione->prossimo(tag)) {
        const QByteArrayView prima = m_scansione->testo();
        const QByteArray codifica = ScansioneTag::nome(tag) == "?xml"
                                        ? ScansioneTag::attributo(tag, "encoding").toByteArray().toUpper()
                                        : QByteArray();
        // FF FE and FE FF are the UTF-16 byte order marks. A declared encoding other than UTF-8 is
        // refused the same way.
        if (prima.startsWith("\xFF\xFE") || prima.startsWith("\xFE\xFF")
            || (!codifica.isEmpty() && codifica != "UTF-8")) {
            m_errore = QStringLiteral("il foglio \"%1\" non è scritto in UTF-8").arg(m_nomi.value(indice));
            m_scansione.reset();
            return false;
        }
        // Normally riga sets m_datiChiusi, as it meets the sheetData tags.
        if (ScansioneTag::chiamato(ScansioneTag::nome(tag), "sheetData"))
            m_datiChiusi = ScansioneTag::vuoto(tag);
    }
    return true;
}

bool FoglioXlsx::inizia(int indice, QString &errore)
{
    if (apriFoglio(indice))
        return true;
    errore = m_errore;
    return false;
}

bool FoglioXlsx::fallito()
{
    // A zip error takes precedence. Otherwise, a truncated scan or a sheetData never closed is
    // reported with the last row reached. When neither holds, the part ended after </sheetData>,
    // and m_errore stays empty: a normal end. The scanner is dropped either way, so later calls to
    // prossima return false.
    if (!m_zip.errore().isEmpty())
        m_errore = m_zip.errore();
    else if (m_scansione && (m_scansione->troncato() || !m_datiChiusi))
        m_errore = QStringLiteral("il foglio si interrompe dopo la riga %1").arg(m_riga);
    m_scansione.reset();
    return false;
}

bool FoglioXlsx::prossima(qint64 &numero, std::vector<Cella> &celle)
{
    if (!m_scansione)
        return false;
    bool conValore = false;
    while (riga(&celle, conValore)) {
        if (conValore) {
            // This is the sheet's own row number from 1, so gaps show: data in rows 1 and 5 gives
            // 1, then 5.
            numero = m_riga;
            return true;
        }
    }
    return false;
}

bool FoglioXlsx::riga(std::vector<Cella> *celle, bool &conValore)
{
    ScansioneTag &s = *m_scansione;
    QByteArrayView tag;
    while (s.prossimo(tag)) {
        if (nonElemento(tag))
            continue;
        const QByteArrayView n = ScansioneTag::nome(tag);
        if (ScansioneTag::chiamato(n, "sheetData")) {
            // An opening sheetData sets false, and a closing or self-closing one sets true, which
            // is what fallito reads once the stream ends.
            m_datiChiusi = ScansioneTag::chiusura(tag) || ScansioneTag::vuoto(tag);
            continue;
        }
        // Every tag but an opening row, such as cols, mergeCells or closing tags, is passed over.
        if (!ScansioneTag::chiamato(n, "row") || ScansioneTag::chiusura(tag))
            continue;
        bool numerata = false;
        const QByteArrayView r = ScansioneTag::attributo(tag, "r", &numerata);
        // Without "r", a row follows the previous one: after row 7, an unnumbered row is 8.
        m_riga = numerata ? r.toLongLong() : m_riga + 1;
        conValore = false;
        // Cells left from the previous row are emptied in place, keeping the vector's storage.
        // cella grows the vector as needed.
        if (celle)
            for (Cella &c : *celle)
                c.svuota();
        // A self-closing row has no cells, so conValore stays false and prossima skips it.
        if (ScansioneTag::vuoto(tag))
            return true;
        int usate = 0;
        // Columns count from 0. A cell without "r" takes the column after the previous cell.
        int colonna = 0;
        bool chiusa = false;
        while (!chiusa && s.prossimo(tag)) {
            if (nonElemento(tag))
                continue;
            const QByteArrayView m = ScansioneTag::nome(tag);
            if (ScansioneTag::chiusura(tag)) {
                chiusa = ScansioneTag::chiamato(m, "row");
            } else if (ScansioneTag::chiamato(m, "c")) {
                if (!cella(tag, celle, colonna, conValore))
                    return fallito();
                // After a cell, colonna is one past that cell's column, so usate ends one past the
                // last cell seen.
                usate = std::max(usate, colonna);
            }
        }
        // The stream ended inside a row.
        if (!chiusa)
            return fallito();
        if (celle) {
            // The row ends at its last cell holding a value.
            usate = std::min(usate, int(celle->size()));
            // With cells at A, B and D, and D without a value, usate is 4 and is trimmed to 2.
            while (usate > 0 && (*celle)[size_t(usate - 1)].tipo == Cella::Vuota)
                --usate;
            celle->resize(size_t(usate));
        }
        return true;
    }
    // No further row was found. fallito tells a normal end from a failure.
    return fallito();
}

bool FoglioXlsx::cella(QByteArrayView tag, std::vector<Cella> *celle, int &colonna, bool &conValore)
{
    ScansioneTag &s = *m_scansione;
    TipoCella tipo = TipoCella::Numero;
    int stile = 0;
    qsizetype pos = 0;
    QByteArrayView chiave, valore;
    while (ScansioneTag::prossimoAttributo(tag, pos, chiave, valore)) {
        if (ScansioneTag::chiamato(chiave, "r")) {
            // An "r" without letters keeps the column counted so far.
            if (const int c = colonnaDa(valore); c >= 0)
                colonna = c;
        } else if (ScansioneTag::chiamato(chiave, "t")) {
            tipo = tipoCella(valore);
        } else if (ScansioneTag::chiamato(chiave, "s")) {
            stile = valore.toInt();
        }
    }
    // colonna moves on even when this cell is later dropped.
    const int qui = colonna++;
    // A self-closing cell has no value and only takes its column.
    if (ScansioneTag::vuoto(tag))
        return true;
    // From here on the tag's bytes may be gone: the scanner moves on.
    bool haValore = false;
    // m_valore is reused from cell to cell. resize(0) keeps its storage.
    m_valore.resize(0);
    QByteArrayView t;
    for (;;) {
        if (!s.prossimo(t))
            return false;
        if (nonElemento(t))
            continue;
        const QByteArrayView n = ScansioneTag::nome(t);
        if (ScansioneTag::chiusura(t)) {
            if (ScansioneTag::chiamato(n, "c"))
                break;
            continue;
        }
        const bool intero = ScansioneTag::vuoto(t);
        if (ScansioneTag::chiamato(n, "v") || ScansioneTag::chiamato(n, "is")) {
            // A "v" or an "is", even an empty one, marks the cell as holding a value. Rows are
            // returned by this rule, and ultimaRiga counts them by it too.
            haValore = true;
            if (intero)
                continue;
            // When only counting, the value is skipped unread. A "v" is plain text; an "is" is
            // rich text whose runs are joined.
            if (!celle                           ? !salta(s, t)
                : ScansioneTag::chiamato(n, "v") ? !testoElemento(s, "v", m_valore)
                                                 : !testoRicco(s, "is", m_valore))
                return false;
        } else if (!intero && !salta(s, t)) {
            return false; // a formula: its cached value is the cell's
        }
    }
    // A cell without a value, or past the column limit, does not make its row count.
    if (!haValore || qui >= kColonneMassime)
        return true;
    conValore = true;
    if (!celle)
        return true;
    // The vector grows to reach this column. Columns skipped on the way stay empty.
    if (size_t(qui) >= celle->size())
        celle->resize(size_t(qui) + 1);
    tipizza((*celle)[size_t(qui)], quint8(tipo), stile, m_valore);
    return true;
}

void FoglioXlsx::tipizza(Cella &c, quint8 tipo, int stile, const QString &valore) const
{
    switch (TipoCella(tipo)) {
    case TipoCella::Condivisa: {
        bool ok = false;
        const qsizetype i = valore.toLongLong(&ok);
        c.tipo = Cella::Testo;
        // An index that is not a number, or past the shared strings, gives empty text.
        c.testo = ok && i >= 0 && size_t(i) < m_condivise.size() ? m_condivise[size_t(i)] : QString();
        return;
    }
    case TipoCella::Testo:
        c.tipo = Cella::Testo;
        // Inline and formula strings are unescaped here. Shared strings were unescaped when they
        // were loaded.
        c.testo = senzaEscape(valore);
        return;
    case TipoCella::Booleano:
        c.tipo = Cella::Booleano;
        // Only "1" or "true" gives "1". Anything else gives "0".
        c.testo = valore.trimmed() == QLatin1String("1") || valore.trimmed() == QLatin1String("true")
                      ? QStringLiteral("1")
                      : QStringLiteral("0");
        return;
    case TipoCella::Errore:
        c.tipo = Cella::Errore;
        c.testo = valore;
        return;
    case TipoCella::DataIso: {
        // An ISO 8601 date, as some writers store it.
        const QDateTime m = QDateTime::fromString(valore, Qt::ISODate);
        // A "T" decides the kind: "yyyy-MM-dd" gives Data, and "yyyy-MM-ddTHH:mm:ss" gives
        // DataOra. Text that does not parse is kept as it stands, with the kind chosen here.
        c.tipo = valore.contains(u'T') ? Cella::DataOra : Cella::Data;
        c.testo = !m.isValid() ? valore : c.tipo == Cella::Data ? testoData(m.date()) : testoDataOra(m);
        return;
    }
    case TipoCella::Numero: break;
    }
    // A number cell with empty text, such as one holding "<v/>", is left empty.
    if (valore.isEmpty()) {
        c.svuota();
        return;
    }
    // A style index past the cellXfs list, or a workbook without styles, shows a plain number.
    const quint8 parte = size_t(stile) < m_formatiData.size() ? m_formatiData[size_t(stile)] : 0;
    bool ok = false;
    const double seriale = parte ? valore.toDouble(&ok) : 0;
    // parte holds 1 + ParteData, hence the - 1. When cellaData declines the serial, the value is
    // read as a number.
    if (parte && ok && cellaData(seriale, m_1904, ParteData(parte - 1), c))
        return;
    // A value testoNumero does not accept is kept as text.
    if (std::optional<QString> n = testoNumero(valore)) {
        c.tipo = Cella::Numero;
        c.testo = std::move(*n);
    } else {
        c.tipo = Cella::Testo;
        c.testo = valore;
    }
}

qint64 FoglioXlsx::ultimaRiga(int indice)
{
    // The same pass as the rows', without their values: a row counts when
    // one of its cells holds a value (a "v" or an "is").
    if (!apriFoglio(indice))
        return -1;
    // The result is 0 when no row holds a value, and -1 when the sheet cannot be opened or the
    // pass fails.
    qint64 ultima = 0;
    bool conValore = false;
    while (riga(nullptr, conValore))
        if (conValore)
            ultima = m_riga;
    // fallito sets m_errore only on a failure, so an empty one means the pass reached a normal
    // end.
    return m_errore.isEmpty() ? ultima : -1;
}

} // namespace vardof::sheets
