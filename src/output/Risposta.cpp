/*
 * Shared helpers and a cursor for the exports of an answer. Width, grouping-code and type-code
 * rules turn a db::Column and a field's settings into display widths and texts.
 * sostituisciRitorniCapo and rtfInChiaro turn stored text into single-line or plain text; the
 * latter uses LettoreRtf, a one-pass reader that keeps a skip flag for each open group.
 * CursoreRisposta runs the answer's SQL with its bound parameters; apri() must come before
 * prossima() and the per-column readers, and it fixes the shown fields. conta() runs a separate
 * COUNT(*) statement over the same text and parameters.
 */
#include "output/Risposta.h"

#include "core/CellFormat.h"
#include "core/Cp1252.h"
#include "db/Error.h"
#include "db/ResultSet.h"
#include "db/Statement.h"
#include "platform/Formats.h"

#include <algorithm>
#include <memory>

namespace vardof::output {

// Text kinds take their declared length (1 when it is not positive). A scaled integer of any size
// takes 10, other integers go by their size, timestamps take 18 and every other kind 10.
int larghezzaPredefinita(const db::Column &c)
{
    switch (c.typeCode) {
    case db::TypeChar:
    case db::TypeVarchar: return c.length > 0 ? c.length : 1;
    case db::TypeSmallint: return c.scale > 0 ? 10 : 6;
    case db::TypeInteger: return c.scale > 0 ? 10 : 11;
    case db::TypeBigint: return c.scale > 0 ? 10 : 15;
    case db::TypeTimestamp: return 18;
    default: return 10;
    }
}

// Example: width 0 on an INTEGER without scale gives 11, and a label of 20 characters raises it to
// 20. An empty label falls back to the field name for the comparison.
int larghezzaCampo(const CampoEsportato &campo, const db::Column &colonna)
{
    const int w = campo.larghezza > 0 ? campo.larghezza : larghezzaPredefinita(colonna);
    const QString &label = campo.etichetta.isEmpty() ? campo.nome : campo.etichetta;
    return std::max(w, int(label.size()));
}

// The 0 of the default case covers blobs and any kind not listed; char and varchar give their
// declared length as it stands.
int larghezzaMassimaTesto(const db::Column &c)
{
    switch (c.typeCode) {
    case db::TypeChar:
    case db::TypeVarchar: return c.length;
    case db::TypeSmallint: return c.scale > 0 ? 8 : 6;
    case db::TypeInteger: return c.scale > 0 ? 13 : 11;
    case db::TypeBigint: return c.scale > 0 ? 21 : 20;
    case db::TypeFloat:
    case db::TypeDouble: return 23; // "-1,7976931348623157E308"
    case db::TypeDate: return 10;
    case db::TypeTime: return 8;
    case db::TypeTimestamp: return 19;
    case db::TypeBoolean: return 5;
    default: return 0;
    }
}

// Only the ones digit counts, after the sign and any digits from the hundred-thousands up are
// dropped: codice -10512 becomes 10512, whose ones digit is 2.
int raggruppamento(int codice)
{
    return std::abs(codice) % 100000 % 10;
}

// The tens digit, with the same handling of the sign and the high digits: 10512 has tens digit 1,
// so it gets a total; 10521 has 2 and does not.
bool conTotale(int codice)
{
    return std::abs(codice) % 100000 / 10 % 10 == 1;
}

bool eVirgola(const db::Column &c)
{
    return c.typeCode == db::TypeFloat || c.typeCode == db::TypeDouble || c.scale > 0;
}

bool eBlob(const db::Column &c)
{
    return c.typeCode == db::TypeBlob;
}

bool eNumerico(const db::Column &c)
{
    return c.isNumeric() || c.scale > 0;
}

// The value goes through a one-item exact sum only to test it for zero, so a zero of any numeric
// kind gives an empty text. Grouping 1 asks for two decimals, any other grouping for none.
QString testoRaggruppato(const db::Value &valore, int tipo)
{
    core::SommaEsatta zero;
    zero.aggiungi(valore);
    if (zero.zero())
        return QString();
    return core::amountText(valore, tipo == 1 ? 2 : 0);
}

// Grouping 1 or 2 rounds to two or zero decimals: an inexact sum is rounded through its double, an
// exact one from its decimal text. Any other grouping writes the sum's own text with thousands
// separators.
QString testoTotale(const core::SommaEsatta &totale, int tipo)
{
    if (totale.zero())
        return QString();
    if (tipo == 1 || tipo == 2) {
        if (!totale.esatta())
            return core::amountText(totale.comeDouble(), tipo == 1 ? 2 : 0);
        // Exact: rounded from its own text, which never passes through a double.
        return core::roundedAmount(totale.testo(), tipo == 1 ? 2 : 0);
    }
    return totale.testo(core::Grouping::Thousands);
}

// Example: a NOT NULL VARCHAR(30) gives "*A30", a nullable INTEGER with scale 2 gives "N2", and a
// nullable SMALLINT without scale gives "S". The star goes in front only when the column is not
// nullable.
QString codiceTipoCampo(const db::Column &c)
{
    QString code;
    switch (c.typeCode) {
    case db::TypeChar:
    case db::TypeVarchar: code = QStringLiteral("A%1").arg(c.length); break;
    case db::TypeSmallint: code = c.scale > 0 ? QStringLiteral("N%1").arg(c.scale) : QStringLiteral("S"); break;
    case db::TypeInteger:
    case db::TypeBigint: code = c.scale > 0 ? QStringLiteral("N%1").arg(c.scale) : QStringLiteral("I"); break;
    case db::TypeFloat:
    case db::TypeDouble: code = QStringLiteral("N"); break;
    case db::TypeDate: code = QStringLiteral("D"); break;
    case db::TypeTime: code = QStringLiteral("T"); break;
    case db::TypeTimestamp: code = QStringLiteral("TS"); break;
    case db::TypeBlob: code = QStringLiteral("M"); break;
    default: code = QStringLiteral("X");
    }
    return c.nullable ? code : QLatin1Char('*') + code;
}

// Text with no CR and no LF comes back as given. A CR directly followed by LF is one break, so
// "a\r\nb\nc" with " " becomes "a b c", not "a  b c".
QString sostituisciRitorniCapo(const QString &testo, const QString &sostituto)
{
    if (!testo.contains(QLatin1Char('\r')) && !testo.contains(QLatin1Char('\n')))
        return testo;
    QString out;
    out.reserve(testo.size());
    for (qsizetype i = 0; i < testo.size(); ++i) {
        const QChar ch = testo.at(i);
        if (ch == QLatin1Char('\r')) {
            out += sostituto;
            if (i + 1 < testo.size() && testo.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (ch == QLatin1Char('\n')) {
            out += sostituto;
        } else {
            out += ch;
        }
    }
    return out;
}

namespace {

// Destinations whose content is not text.
bool destinazioneSaltata(const QString &parola)
{
    // Built once, on the first call; contains() compares whole words, so a control word that only
    // begins with a listed name is not skipped.
    static const QStringList saltate = {QStringLiteral("fonttbl"),    QStringLiteral("colortbl"),
                                        QStringLiteral("stylesheet"), QStringLiteral("info"),
                                        QStringLiteral("pict"),       QStringLiteral("object"),
                                        QStringLiteral("header"),     QStringLiteral("footer"),
                                        QStringLiteral("listtable"),  QStringLiteral("listoverridetable"),
                                        QStringLiteral("themedata"),  QStringLiteral("colorschememapping"),
                                        QStringLiteral("datastore"),  QStringLiteral("latentstyles"),
                                        QStringLiteral("generator"),  QStringLiteral("xmlnstbl"),
                                        QStringLiteral("rsidtbl")};
    return saltate.contains(parola);
}

// One pass over a rich text, keeping the characters of the groups that
// hold text. A \uN character stands for itself; the `uc` characters after
// it are its stand-ins for older readers and are dropped.
class LettoreRtf
{
public:
    explicit LettoreRtf(const QString &testo) : m_t(testo), m_n(testo.size()) { }

    // '{' pushes a copy of the top flag, so a group nested in a skipped group stays skipped. '}'
    // pops, but never the base entry, so an unbalanced '}' leaves back() valid. A backslash as the
    // last character ends the reading. Bare CR and LF in the source are dropped: only \par and
    // \line make line breaks.
    QString leggi()
    {
        for (m_i = 0; m_i < m_n; ++m_i) {
            const QChar ch = m_t.at(m_i);
            if (ch == QLatin1Char('{'))
                m_salta.push_back(m_salta.back());
            else if (ch == QLatin1Char('}')) {
                if (m_salta.size() > 1)
                    m_salta.pop_back();
            } else if (ch == QLatin1Char('\\')) {
                if (m_i + 1 >= m_n)
                    break;
                controllo();
            } else if (ch != QLatin1Char('\r') && ch != QLatin1Char('\n')) {
                carattere(ch);
            }
        }
        // A paragraph mark closes the last paragraph too; the text does not end with it.
        while (m_out.endsWith(QStringLiteral("\r\n")))
            m_out.chop(2);
        return m_out;
    }

private:
    bool saltato() const { return m_salta.back(); }

    void carattere(QChar ch)
    {
        if (m_sostituti > 0)
            --m_sostituti;
        else if (!saltato())
            m_out += ch;
    }

    // The control sequence at m_i ('\' and at least one more character);
    // m_i ends on its last character.
    void controllo()
    {
        // An escaped backslash or brace is literal text, "\*" marks the current group as skipped,
        // and "\'" starts a hex byte. Any other non-letter is consumed with its one character; of
        // these only "\~" gives text, a non-breaking space. A letter starts a control word.
        const QChar next = m_t.at(m_i + 1);
        if (next == QLatin1Char('\\') || next == QLatin1Char('{') || next == QLatin1Char('}')) {
            if (!saltato())
                m_out += next;
            ++m_i;
        } else if (next == QLatin1Char('*')) {
            m_salta.back() = true;
            ++m_i;
        } else if (next == QLatin1Char('\'')) {
            esadecimale();
        } else if (!next.isLetter()) {
            if (next == QLatin1Char('~') && !saltato())
                m_out += QChar(0xA0);
            ++m_i;
        } else {
            parolaControllo();
        }
    }

    // \'hh: a CP1252 byte.
    void esadecimale()
    {
        // Both hex digits must lie inside the text; a bad or cut-short pair gives nothing. Either
        // way m_i moves to the second digit, and the loop's increment resumes after it.
        if (m_i + 3 < m_n) {
            bool ok = false;
            const int byte = m_t.mid(m_i + 2, 2).toInt(&ok, 16);
            if (ok && !saltato()) {
                if (m_sostituti > 0)
                    --m_sostituti;
                else
                    m_out += core::fromCp1252(QByteArray(1, char(byte)));
            }
        }
        m_i += 3;
    }

    // A control word, its number and the blank that ends it.
    void parolaControllo()
    {
        qsizetype j = m_i + 1;
        while (j < m_n && m_t.at(j).isLetter())
            ++j;
        const QString word = m_t.mid(m_i + 1, j - m_i - 1);
        qsizetype k = j;
        if (k < m_n && (m_t.at(k) == QLatin1Char('-') || m_t.at(k).isDigit())) {
            ++k;
            while (k < m_n && m_t.at(k).isDigit())
                ++k;
        }
        const QString param = m_t.mid(j, k - j);
        if (k < m_n && m_t.at(k) == QLatin1Char(' '))
            ++k;
        // One before the next unread character, because the loop in leggi() increments m_i.
        m_i = k - 1;
        // A listed destination is skipped even without a preceding "\*", and the rest of its group
        // goes with it.
        if (destinazioneSaltata(word)) {
            m_salta.back() = true;
            return;
        }
        if (saltato())
            return;
        if (word == QLatin1String("par") || word == QLatin1String("line"))
            m_out += QStringLiteral("\r\n");
        else if (word == QLatin1String("tab"))
            m_out += QLatin1Char('\t');
        else if (word == QLatin1String("uc"))
            m_uc = param.toInt();
        else if (word == QLatin1String("u")) {
            int code = param.toInt();
            // Code units above 32767 arrive as negative numbers: -3913 becomes 61623.
            if (code < 0)
                code += 65536;
            m_out += QChar(char16_t(code));
            m_sostituti = m_uc;
        }
    }

    const QString &m_t;
    const qsizetype m_n;
    qsizetype m_i = 0;
    QString m_out;
    std::vector<bool> m_salta{false}; // per open group: its text is not shown
    int m_uc = 1;                     // stand-ins after a \u character
    int m_sostituti = 0;              // stand-ins still to drop
};

} // namespace

QString rtfInChiaro(const QString &originale)
{
    // The acute accent is replaced in every text, RTF or not, before the prefix test.
    QString testo = originale;
    testo.replace(QChar(0xB4), QLatin1Char('\''));
    if (!testo.startsWith(QLatin1String("{\\rtf")))
        return testo;
    return LettoreRtf(testo).leggi();
}

// ---- cursor -------------------------------------------------------------

struct CursoreRisposta::Impl
{
    // Members are destroyed in reverse order, so the result set goes before the statement that
    // produced it.
    std::unique_ptr<db::Statement> statement;
    db::ResultSet cursor;
    std::vector<db::Column> columns;
};

// d is owned as a raw pointer and freed in the destructor. The answer is held by reference and
// must outlive the cursor.
CursoreRisposta::CursoreRisposta(const RispostaDaEsportare &risposta) : m_risposta(risposta), d(new Impl) { }

CursoreRisposta::~CursoreRisposta()
{
    delete d;
}

// Marker i takes parametri[i]; with no parameters nothing is bound.
void legaParametri(db::Statement &st, const RispostaDaEsportare &risposta)
{
    for (size_t i = 0; i < risposta.parametri.size(); ++i)
        st.setParam(int(i), risposta.parametri[i]);
}

// Every call builds a new statement and rebuilds the shown fields from the answer.
void CursoreRisposta::apri()
{
    if (!m_risposta.transazione)
        throw db::Error(QStringLiteral("nessuna risposta da esportare"));
    d->statement = std::make_unique<db::Statement>(*m_risposta.transazione, m_risposta.sql.join(QLatin1Char('\n')),
                                                   db::ParamStyle::AsWritten);
    legaParametri(*d->statement, m_risposta);
    d->cursor = d->statement->open();
    d->columns = d->cursor.columns();
    m_campi.clear();
    // When no fields are named, every column is shown under its alias, or else its name, with
    // width 0 and code 0. A listed field whose column is out of range is dropped without an error.
    if (m_risposta.campi.empty()) {
        for (int i = 0; i < int(d->columns.size()); ++i) {
            const db::Column &c = d->columns[size_t(i)];
            m_campi.push_back(CampoEsportato{i, c.alias.isEmpty() ? c.name : c.alias, {}, 0, 0});
        }
    } else {
        for (const CampoEsportato &c : m_risposta.campi)
            if (c.colonna >= 0 && c.colonna < int(d->columns.size()))
                m_campi.push_back(c);
    }
    // From here on, each field with a name also has a non-empty label.
    for (CampoEsportato &c : m_campi)
        if (c.etichetta.isEmpty())
            c.etichetta = c.nome;
}

bool CursoreRisposta::prossima()
{
    return d->cursor.next();
}

const std::vector<db::Column> &CursoreRisposta::colonne() const
{
    return d->columns;
}

db::FieldValue CursoreRisposta::valore(int colonna) const
{
    return d->cursor.value(colonna);
}

QString CursoreRisposta::testo(int colonna) const
{
    return d->cursor.text(colonna);
}

bool CursoreRisposta::nullo(int colonna) const
{
    return d->cursor.isNull(colonna);
}

// The count is -1 without a transaction, on any db::Error, with no row, for a NULL, or for a value
// that does not convert to a 64-bit integer.
qint64 CursoreRisposta::conta()
{
    if (!m_risposta.transazione)
        return -1;
    try {
        // The answer's text goes inside a derived table. The ")" on its own line keeps a trailing
        // "--" comment on the last line from hiding it.
        db::Statement st(*m_risposta.transazione,
                         QStringLiteral("SELECT COUNT(*) AS TOT FROM (\n") + m_risposta.sql.join(QLatin1Char('\n'))
                             + QStringLiteral("\n)"),
                         db::ParamStyle::AsWritten);
        legaParametri(st, m_risposta);
        db::ResultSet rs = st.open();
        const db::FieldValue v = rs.next() ? rs.value(0) : db::FieldValue();
        if (v)
            if (auto n = db::toInt64(*v))
                return *n;
    } catch (const db::Error &) {
        // The progress then runs without a total.
    }
    return -1;
}

} // namespace vardof::output
