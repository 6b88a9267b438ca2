/*
 * Turns the values a spreadsheet stores into the texts that Cella carries. testoNumero rewrites a
 * stored decimal with a comma. It takes a quick path for plain decimals; otherwise it splits the
 * text with scomponi into digits and an exponent and rounds fractions to 15 significant digits
 * with arrotonda. cellaData turns a date serial of either date system into a date, time or
 * date-time text, using the core formatting behind testoData and testoDataOra.
 */
#include "sheets/Cella.h"

#include "core/CellFormat.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

namespace vardof::sheets {

namespace {

constexpr int kCifreFoglio = 15;

// The digits of a decimal, all of them, and where the point falls: the
// value is 0.<cifre> * 10^esponente.
struct Cifre
{
    bool negativo = false;
    QString cifre;
    int esponente = 0;
};

// Leading zeros are dropped; after the point they lower the exponent. Trace of "0.0125": cifre
// "125", esponente -1, so the value is 0.125 * 10^-1. Trace of "-1.25E-3": cifre "125", esponente
// -3 + 1 = -2, negative.
std::optional<Cifre> scomponi(QStringView t)
{
    Cifre c;
    c.cifre.reserve(t.size());
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        c.negativo = t[i++] == u'-';
    int prima = 0;
    bool punto = false;
    bool qualche = false;
    for (; i < t.size(); ++i) {
        const QChar ch = t[i];
        // ASCII digits only: isDigit also accepts digits of other scripts.
        if (ch.isDigit() && ch.unicode() < 128) {
            qualche = true;
            if (c.cifre.isEmpty() && ch == u'0') {
                if (punto)
                    --c.esponente; // a leading zero after the point
                continue;
            }
            c.cifre += ch;
            if (!punto)
                ++prima;
        } else if (ch == u'.' && !punto) {
            punto = true;
        } else {
            // Scanning stops at the first other character; only an exponent may follow it.
            break;
        }
    }
    if (!qualche)
        return std::nullopt;
    if (i < t.size()) {
        // Any other trailing text, as in "12abc", makes the whole value no number.
        if (t[i] != u'E' && t[i] != u'e')
            return std::nullopt;
        bool ok = false;
        const int e = t.mid(i + 1).toInt(&ok);
        // Exponents beyond ±400 are refused, which bounds the zeros the caller writes out.
        if (!ok || e > 400 || e < -400)
            return std::nullopt;
        c.esponente += e;
    }
    c.esponente += prima;
    while (c.cifre.endsWith(u'0'))
        c.cifre.chop(1);
    // An all-zero value ("0.000", "-0") has no digits left: it is zero, never negative.
    if (c.cifre.isEmpty()) {
        c.negativo = false;
        c.esponente = 0;
    }
    return c;
}

// Rounds to `n` significant digits, half away from zero, as a spreadsheet shows.
void arrotonda(Cifre &c, int n)
{
    if (c.cifre.size() <= n)
        return;
    // The digit just past the kept ones decides: 5 to 9 round up.
    const bool su = c.cifre[n].unicode() >= '5';
    c.cifre.truncate(n);
    if (su) {
        int k = n - 1;
        while (k >= 0 && c.cifre[k] == u'9') {
            c.cifre[k] = u'0';
            --k;
        }
        // The carry ran through every digit, e.g. fifteen 9s become "1" followed by zeros:
        // prepending and chopping keeps n digits, and the point moves one place.
        if (k < 0) {
            c.cifre.prepend(u'1');
            c.cifre.chop(1);
            ++c.esponente;
        } else {
            c.cifre[k] = QChar(c.cifre[k].unicode() + 1);
        }
    }
    while (c.cifre.endsWith(u'0'))
        c.cifre.chop(1);
}

} // namespace

std::optional<QString> testoNumero(QStringView memorizzato)
{
    // The common case, a plain decimal of at most 15 digits ("1500.5",
    // "-3", "0.25"): the point becomes the comma, without taking it apart.
    {
        // A leading minus is allowed here, but a plus sign is not; any such text goes to the slow
        // path.
        qsizetype i = !memorizzato.isEmpty() && memorizzato[0] == u'-' ? 1 : 0;
        const qsizetype inizio = i;
        qsizetype punto = -1;
        int cifre = 0;
        bool semplice = i < memorizzato.size();
        for (; i < memorizzato.size() && semplice; ++i) {
            const char16_t ch = memorizzato[i].unicode();
            if (ch >= u'0' && ch <= u'9')
                ++cifre;
            else if (ch == u'.' && punto < 0 && i > inizio)
                punto = i;
            else
                semplice = false;
        }
        // No leading zeros, no point at the end, digits a double keeps.
        semplice =
            semplice && cifre > 0 && cifre <= kCifreFoglio && punto != memorizzato.size() - 1
            && !(memorizzato[inizio] == u'0' && memorizzato.size() > inizio + 1 && memorizzato[inizio + 1] != u'.');
        if (semplice) {
            QString r = memorizzato.toString();
            // Only a fraction loses trailing zeros, e.g. "2.50" gives "2,5" and "3.00" gives "3";
            // a whole "1500" keeps its zeros.
            if (punto >= 0) {
                while (r.endsWith(u'0'))
                    r.chop(1);
                if (r.endsWith(u'.'))
                    r.chop(1);
                else
                    r[punto] = u',';
            }
            // "-0.0" trims to "-0", which is shown as "0".
            if (r == QLatin1String("-0"))
                r = QStringLiteral("0");
            return r;
        }
    }
    // Everything else lands here: exponents, more than 15 digits, leading zeros, a plus sign,
    // surrounding blanks.
    std::optional<Cifre> c = scomponi(memorizzato.trimmed());
    if (!c)
        return std::nullopt;
    if (c->cifre.isEmpty())
        return QStringLiteral("0");
    // Only a value with digits past the point is rounded. "0.30000000000000004" has cifre
    // "30000000000000004" and esponente 0, so it rounds to "3" and prints "0,3". A whole number
    // keeps every digit.
    if (c->esponente < int(c->cifre.size()))
        arrotonda(*c, kCifreFoglio);
    QString r;
    if (c->negativo)
        r += u'-';
    // For example, cifre "125" with esponente -2 gives "0,00125", and cifre "1" with esponente 22
    // (from "1E+21") gives 1 followed by 21 zeros.
    if (c->esponente <= 0) {
        r += QStringLiteral("0,") + QString(-c->esponente, u'0') + c->cifre;
    } else if (c->esponente >= c->cifre.size()) {
        r += c->cifre + QString(c->esponente - int(c->cifre.size()), u'0');
    } else {
        r += c->cifre.left(c->esponente) + u',' + c->cifre.mid(c->esponente);
    }
    return r;
}

QString testoData(const QDate &data)
{
    return core::dateText(data);
}

QString testoDataOra(const QDateTime &momento)
{
    return core::timestampText(momento);
}

bool cellaData(double seriale, bool sistema1904, ParteData parte, Cella &cella)
{
    // Negative, infinite, NaN and too-large serials are refused before any date is built.
    if (!std::isfinite(seriale) || seriale < 0 || seriale > 2958466.0)
        return false;
    // Whole seconds: the typed reading takes no fraction of them.
    qint64 secondi = qint64(std::llround(seriale * 86400.0));
    qint64 giorni = secondi / 86400;
    secondi %= 86400;
    QDate data;
    if (sistema1904) {
        data = QDate(1904, 1, 1).addDays(giorni);
    } else {
        // Day 60 is the 29/02/1900 that the 1900 system counts; a time-only format still reads its
        // seconds.
        if (giorni == 60 && parte != ParteData::Ora)
            return false;
        // Day 1 is 01/01/1900 from 31/12/1899. From day 61 the base is 30/12/1899, so day 61 is
        // 01/03/1900.
        data = giorni < 60 ? QDate(1899, 12, 31).addDays(giorni) : QDate(1899, 12, 30).addDays(giorni);
    }
    const QTime ora = QTime(0, 0).addSecs(int(secondi));
    switch (parte) {
    case ParteData::Ora:
        cella.tipo = Cella::Ora;
        cella.testo = core::timeText(ora);
        return true;
    case ParteData::Data:
        // A date format with a zero time gives a date alone; any seconds fall through to a date
        // and time.
        if (secondi == 0) {
            cella.tipo = Cella::Data;
            cella.testo = testoData(data);
            return true;
        }
        break; // a date that holds an hour all the same keeps it
    case ParteData::DataOra: break;
    }
    cella.tipo = Cella::DataOra;
    cella.testo = testoDataOra(QDateTime(data, ora));
    return data.isValid();
}

} // namespace vardof::sheets
