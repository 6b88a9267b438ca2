#include "sheets/FoglioXlsx.h"

#include "sheets/ScansioneTag.h"

#include <QDateTime>
#include <QHash>

namespace vardof::sheets {

namespace {

constexpr int kColonneMassime = 16384;

// "xl/worksheets/sheet1.xml" from the folder of the part that names it and
// the target its relations give.
QString risolvi(const QString &cartella, const QString &destinazione)
{
    if (destinazione.startsWith(u'/'))
        return destinazione.mid(1);
    QStringList parti = cartella.isEmpty() ? QStringList() : cartella.split(u'/');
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
    if (!t.contains(QLatin1String("_x")))
        return t;
    QString r;
    r.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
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
    bool data = false, ora = false, mese = false;
    for (qsizetype i = 0; i < codice.size(); ++i) {
        const QChar c = codice[i];
        if (c == u';')
            break;
        if (c == u'"') {
            const qsizetype f = codice.indexOf(u'"', i + 1);
            i = f < 0 ? codice.size() : f;
            continue;
        }
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
            continue;
        }
        if (c == u'[') {
            const qsizetype f = codice.indexOf(u']', i + 1);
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
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return 1 + quint8(ParteData::Data);
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47))
        return 1 + quint8(ParteData::Ora);
    if (id == 22)
        return 1 + quint8(ParteData::DataOra);
    return 0;
}

// "BC12" -> 54 (from 0); -1 without letters.
int colonnaDa(QStringView riferimento)
{
    int c = 0;
    qsizetype i = 0;
    for (; i < riferimento.size() && riferimento[i].isLetter(); ++i)
        c = c * 26 + (riferimento[i].toUpper().unicode() - 'A' + 1);
    return i == 0 ? -1 : c - 1;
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
    const QString base = cartella.contains(u'/') ? cartella.left(cartella.lastIndexOf(u'/')) : QString();
    QStringList ids;
    QXmlStreamReader x(dati);
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = x.attributes();
        if (x.name() == QLatin1String("workbookPr")) {
            const QStringView v = a.value(QLatin1String("date1904"));
            m_1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (x.name() == QLatin1String("sheet")) {
            m_nomi << a.value(QLatin1String("name")).toString();
            QString id;
            for (const QXmlStreamAttribute &at : a)
                if (at.name() == QLatin1String("id"))
                    id = at.value().toString();
            ids << id;
        }
    }
    if (x.hasError()) {
        errore = QStringLiteral("cartella di lavoro non leggibile: %1").arg(x.errorString());
        return false;
    }
    const QString rel = (base.isEmpty() ? QString() : base + u'/') + QStringLiteral("_rels/")
                        + cartella.mid(cartella.lastIndexOf(u'/') + 1) + QStringLiteral(".rels");
    m_zip.leggiTutta(rel, dati);
    const QHash<QString, Relazione> r = relazioni(dati);
    for (const QString &id : std::as_const(ids))
        m_parti << risolvi(base, r.value(id).destinazione);
    for (const Relazione &v : r) {
        if (v.tipo.endsWith(QLatin1String("/sharedStrings")))
            m_stringhe = risolvi(base, v.destinazione);
        else if (v.tipo.endsWith(QLatin1String("/styles")))
            m_stili = risolvi(base, v.destinazione);
    }
    if (m_nomi.isEmpty()) {
        errore = QStringLiteral("la cartella di lavoro non ha fogli");
        return false;
    }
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
    if (m_stili.isEmpty() || !m_zip.contiene(m_stili))
        return true;
    if (!m_zip.leggiTutta(m_stili, dati)) {
        m_errore = m_zip.errore();
        return false;
    }
    QHash<int, quint8> propri;
    QXmlStreamReader x(dati);
    bool inCelle = false;
    while (!x.atEnd()) {
        const QXmlStreamReader::TokenType t = x.readNext();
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
    QXmlStreamReader x(d);
    QString corrente;
    int fonetica = 0;
    while (!x.atEnd()) {
        const QXmlStreamReader::TokenType t = x.readNext();
        if (t == QXmlStreamReader::StartElement) {
            if (x.name() == QLatin1String("si"))
                corrente.clear();
            else if (x.name() == QLatin1String("rPh"))
                ++fonetica;
            else if (x.name() == QLatin1String("t") && fonetica == 0)
                corrente += x.readElementText();
        } else if (t == QXmlStreamReader::EndElement) {
            if (x.name() == QLatin1String("si"))
                m_condivise.push_back(senzaEscape(corrente));
            else if (x.name() == QLatin1String("rPh"))
                --fonetica;
        }
    }
    if (x.hasError() || !m_zip.errore().isEmpty()) {
        m_errore = m_zip.errore().isEmpty() ? QStringLiteral("testi condivisi non leggibili: %1").arg(x.errorString())
                                            : m_zip.errore();
        return false;
    }
    return true;
}

bool FoglioXlsx::inizia(int indice, QString &errore)
{
    m_xml.reset();
    m_errore.clear();
    m_riga = 0;
    QIODevice *d = m_zip.apriVoce(m_parti.value(indice));
    if (!d) {
        errore = QStringLiteral("manca il foglio \"%1\"").arg(m_nomi.value(indice));
        return false;
    }
    m_xml = std::make_unique<QXmlStreamReader>(d);
    return true;
}

bool FoglioXlsx::fallito()
{
    if (!m_zip.errore().isEmpty())
        m_errore = m_zip.errore();
    else if (m_xml->hasError() && m_xml->error() != QXmlStreamReader::NoError)
        m_errore = QStringLiteral("foglio non leggibile alla riga %1: %2").arg(m_riga + 1).arg(m_xml->errorString());
    return false;
}

bool FoglioXlsx::prossima(qint64 &numero, std::vector<Cella> &celle)
{
    if (!m_xml)
        return false;
    QXmlStreamReader &x = *m_xml;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement || x.name() != QLatin1String("row"))
            continue;
        const QStringView r = x.attributes().value(QLatin1String("r"));
        m_riga = r.isEmpty() ? m_riga + 1 : r.toLongLong();
        for (Cella &c : celle)
            c.svuota();
        int usate = 0;
        int colonna = 0;
        bool conValore = false;
        while (!x.atEnd()) {
            const QXmlStreamReader::TokenType t = x.readNext();
            if (t == QXmlStreamReader::EndElement && x.name() == QLatin1String("row"))
                break;
            if (t == QXmlStreamReader::StartElement && x.name() == QLatin1String("c")) {
                cella(celle, colonna, conValore);
                usate = std::max(usate, colonna);
            }
        }
        if (x.hasError())
            return fallito();
        if (!conValore)
            continue;
        // The row ends at its last cell holding a value.
        while (usate > 0 && celle[size_t(usate - 1)].tipo == Cella::Vuota)
            --usate;
        celle.resize(size_t(usate));
        numero = m_riga;
        return true;
    }
    return fallito();
}

void FoglioXlsx::cella(std::vector<Cella> &celle, int &colonna, bool &conValore)
{
    QXmlStreamReader &x = *m_xml;
    const QXmlStreamAttributes a = x.attributes();
    const QStringView rif = a.value(QLatin1String("r"));
    const int daRif = rif.isEmpty() ? -1 : colonnaDa(rif);
    if (daRif >= 0)
        colonna = daRif;
    // Copied: the attributes point into the reader's buffer, which the
    // cell's own elements overwrite.
    const QString tipo = a.value(QLatin1String("t")).toString();
    const int stile = a.value(QLatin1String("s")).toInt();
    QString valore;
    bool haValore = false;
    while (!x.atEnd()) {
        const QXmlStreamReader::TokenType t = x.readNext();
        if (t == QXmlStreamReader::EndElement && x.name() == QLatin1String("c"))
            break;
        if (t != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == QLatin1String("v")) {
            valore = x.readElementText();
            haValore = true;
        } else if (x.name() == QLatin1String("is")) {
            haValore = true;
            int fonetica = 0;
            while (!x.atEnd()) {
                const QXmlStreamReader::TokenType u = x.readNext();
                if (u == QXmlStreamReader::EndElement && x.name() == QLatin1String("is"))
                    break;
                if (u == QXmlStreamReader::StartElement && x.name() == QLatin1String("rPh"))
                    ++fonetica;
                else if (u == QXmlStreamReader::EndElement && x.name() == QLatin1String("rPh"))
                    --fonetica;
                else if (u == QXmlStreamReader::StartElement && x.name() == QLatin1String("t") && fonetica == 0)
                    valore += x.readElementText();
            }
            valore = senzaEscape(valore);
        } else {
            x.skipCurrentElement(); // a formula: its cached value is the cell's
        }
    }
    const int qui = colonna++;
    if (!haValore || qui >= kColonneMassime)
        return;
    conValore = true;
    if (size_t(qui) >= celle.size())
        celle.resize(size_t(qui) + 1);
    Cella &c = celle[size_t(qui)];
    if (tipo == QLatin1String("s")) {
        bool ok = false;
        const qsizetype i = valore.toLongLong(&ok);
        c.tipo = Cella::Testo;
        c.testo = ok && i >= 0 && size_t(i) < m_condivise.size() ? m_condivise[size_t(i)] : QString();
    } else if (tipo == QLatin1String("inlineStr") || tipo == QLatin1String("str")) {
        c.tipo = Cella::Testo;
        c.testo = senzaEscape(valore);
    } else if (tipo == QLatin1String("b")) {
        c.tipo = Cella::Booleano;
        c.testo = valore.trimmed() == QLatin1String("1") || valore.trimmed() == QLatin1String("true")
                      ? QStringLiteral("1")
                      : QStringLiteral("0");
    } else if (tipo == QLatin1String("e")) {
        c.tipo = Cella::Errore;
        c.testo = valore;
    } else if (tipo == QLatin1String("d")) {
        // An ISO 8601 date, as some writers store it.
        const QDateTime m = QDateTime::fromString(valore, Qt::ISODate);
        c.tipo = valore.contains(u'T') ? Cella::DataOra : Cella::Data;
        c.testo = !m.isValid() ? valore : c.tipo == Cella::Data ? testoData(m.date()) : testoDataOra(m);
    } else if (valore.isEmpty()) {
        c.svuota();
    } else {
        const quint8 parte = size_t(stile) < m_formatiData.size() ? m_formatiData[size_t(stile)] : 0;
        bool ok = false;
        const double seriale = parte ? valore.toDouble(&ok) : 0;
        if (!(parte && ok && cellaData(seriale, m_1904, ParteData(parte - 1), c))) {
            if (std::optional<QString> n = testoNumero(valore)) {
                c.tipo = Cella::Numero;
                c.testo = std::move(*n);
            } else {
                c.tipo = Cella::Testo;
                c.testo = valore;
            }
        }
    }
}

qint64 FoglioXlsx::ultimaRiga(int indice)
{
    m_errore.clear();
    QIODevice *d = m_zip.apriVoce(m_parti.value(indice));
    if (!d) {
        m_errore = QStringLiteral("manca il foglio \"%1\"").arg(m_nomi.value(indice));
        return -1;
    }
    // By bytes: a row counts when one of its cells holds a value (a "v" or
    // an "is" element), as prossima() reads them.
    ScansioneTag s(*d);
    QByteArrayView tag;
    qint64 riga = 0, ultima = 0;
    bool inRiga = false, conValore = false;
    while (s.prossimo(tag)) {
        const QByteArrayView n = ScansioneTag::nome(tag);
        if (n == "row") {
            if (ScansioneTag::chiusura(tag)) {
                if (inRiga && conValore)
                    ultima = riga;
                inRiga = false;
                continue;
            }
            bool c = false;
            const QByteArrayView r = ScansioneTag::attributo(tag, "r", &c);
            riga = c ? r.toByteArray().toLongLong() : riga + 1;
            inRiga = !ScansioneTag::vuoto(tag);
            conValore = false;
        } else if (inRiga && !ScansioneTag::chiusura(tag) && (n == "v" || n == "is")) {
            conValore = true;
        }
    }
    if (!m_zip.errore().isEmpty()) {
        m_errore = m_zip.errore();
        return -1;
    }
    return ultima;
}

} // namespace vardof::sheets
