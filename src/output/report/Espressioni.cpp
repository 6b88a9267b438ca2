/*
 * Evaluates a layout expression to the text it prints. valuta runs a Lettore, a recursive reader
 * that walks the string with a single cursor: espressione joins terms by "+", termine reads a
 * quoted text, a number, a call or a name, and funzione computes the built-in calls. Names are
 * resolved through the AmbienteEspressioni callback, and page numbers come from the same
 * environment. Numbers carry an exact decimal beside their double, and formattaMaschera rounds
 * from the exact text whenever the core can, so sums and masks keep digits past what a double
 * holds.
 */
#include "output/report/Espressioni.h"

#include "core/CellFormat.h"
#include "core/SommaEsatta.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vardof::output::report {

QString formattaMaschera(double valore, const QString &maschera)
{
    return formattaMaschera(QString(), valore, maschera);
}

// The decimals are the '#' after the first '.' of the mask, so "---,---,--&.##" gives 2 and "&"
// gives 0. The exact text is tried first, and the double is written only when roundedAmount
// returns an empty text.
QString formattaMaschera(const QString &esatto, double valore, const QString &maschera)
{
    const int punto = maschera.indexOf(QLatin1Char('.'));
    const int decimali = punto < 0 ? 0 : int(maschera.mid(punto + 1).count(QLatin1Char('#')));
    QString t = core::roundedAmount(esatto, decimali);
    if (t.isEmpty())
        t = core::amountText(valore, decimali);
    // When the mask has no ',', every point of the text is removed, since with the decimal comma
    // the points are thousands points. A text with an exponent is left as it is.
    if (!maschera.contains(QLatin1Char(',')) && !t.contains(QLatin1Char('E')))
        t.remove(QLatin1Char('.'));
    return t;
}

namespace {

// A number of an expression into an exact total: a value read from a row,
// a literal or an earlier sum by its exact form, a floating one as it is.
void aggiungi(core::SommaEsatta &somma, const ValoreReport &v)
{
    if (v.esatto)
        somma.aggiungi(v.esatto);
    else
        somma.aggiungi(core::Value(v.numero));
}

// "12.50" of an expression as the exact 12,50; nullopt past 18 digits.
std::optional<core::Decimal> letterale(const QString &t)
{
    // Each digit goes into units, and each digit after the point raises scale: "12.50" gives units
    // 1250 with scale 2, and "12." gives 12 with scale 0. A second point fails. The caller passes
    // only digits and points, as termine collects them.
    core::Decimal d;
    bool punto = false;
    int cifre = 0;
    for (const QChar c : t) {
        if (c == QLatin1Char('.')) {
            if (punto)
                return std::nullopt;
            punto = true;
            continue;
        }
        if (++cifre > 18)
            return std::nullopt;
        d.units = d.units * 10 + (c.unicode() - '0');
        d.scale += punto ? 1 : 0;
    }
    return d;
}

// Lettore holds references to the text and the environment, so it lives only within a call of
// valuta. The cursor i is advanced by every reading step, and errore keeps the first fault
// reported.
class Lettore
{
public:
    Lettore(const QString &t, const AmbienteEspressioni &a) : s(t), amb(a) { }

    std::optional<ValoreReport> espressione()
    {
        auto v = termine();
        if (!v)
            return v;
        spazi();
        // A run of numbers is one exact total, however many digits it grows to.
        core::SommaEsatta somma;
        bool inSomma = false;
        while (i < s.size() && s[i] == QLatin1Char('+')) {
            ++i;
            auto w = termine();
            if (!w)
                return w;
            // Two numbers are summed; any other pair concatenates their texts, so "Tot. " + 5
            // gives "Tot. 5". Once the value is a text, every later term is appended to it as
            // text.
            if (v->tipo == ValoreReport::Numero && w->tipo == ValoreReport::Numero) {
                // Added exactly, written as the total of a column is: the
                // digits it has, no thousands points (a mask adds them).
                if (!inSomma) {
                    // The sum takes the first number only once. After that, v merely mirrors somma
                    // and carries no exact value, so adding it again would count the earlier terms
                    // twice. For 1.5 + 2.25 + 3, somma already holds 1.5 and 2.25, and then only 3
                    // is added.
                    somma = core::SommaEsatta();
                    aggiungi(somma, *v);
                    inSomma = true;
                }
                aggiungi(somma, *w);
                // The total's text is exact already: masks and str$ round from it.
                v = ValoreReport::diNumero(somma.comeDouble(), somma.testo());
            } else {
                v = ValoreReport::diTesto(v->testo + w->testo);
                inSomma = false;
            }
            spazi();
        }
        return v;
    }
    bool finito()
    {
        spazi();
        return i >= s.size();
    }
    QString errore;

private:
    void spazi()
    {
        while (i < s.size() && s[i].isSpace())
            ++i;
    }
    // Only the first fault is kept, so an unknown name deep inside Fstr$(...) is reported rather
    // than the failure of the arguments around it.
    std::optional<ValoreReport> fallisci(const QString &e)
    {
        if (errore.isEmpty())
            errore = e;
        return std::nullopt;
    }
    // Reads "(a, b, ...)" after a function name. A missing "(", or a list that ends without "," or
    // ")", fails without a message of its own; termine then supplies one.
    std::optional<std::vector<ValoreReport>> argomenti()
    {
        std::vector<ValoreReport> out;
        spazi();
        if (i >= s.size() || s[i] != QLatin1Char('('))
            return std::nullopt;
        ++i;
        spazi();
        if (i < s.size() && s[i] == QLatin1Char(')')) {
            ++i;
            return out;
        }
        for (;;) {
            auto v = espressione();
            if (!v)
                return std::nullopt;
            out.push_back(*v);
            spazi();
            if (i < s.size() && s[i] == QLatin1Char(',')) {
                ++i;
                continue;
            }
            if (i < s.size() && s[i] == QLatin1Char(')')) {
                ++i;
                return out;
            }
            return std::nullopt;
        }
    }
    std::optional<ValoreReport> termine()
    {
        spazi();
        if (i >= s.size())
            return fallisci(QStringLiteral("espressione incompleta"));
        const QChar c = s[i];
        // A quoted text ends at the next quote of the same kind, with no escape, so 'a "b" c'
        // keeps its double quotes.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int fine = int(s.indexOf(c, i + 1));
            if (fine < 0)
                return fallisci(QStringLiteral("testo senza virgolette di chiusura"));
            const QString t = s.mid(i + 1, fine - i - 1);
            i = fine + 1;
            return ValoreReport::diTesto(t);
        }
        if (c.isDigit()) {
            const int inizio = i;
            while (i < s.size() && (s[i].isDigit() || s[i] == QLatin1Char('.')))
                ++i;
            const QString t = s.mid(inizio, i - inizio);
            // The double serves the floating arithmetic and the exact decimal serves the masks. A
            // literal past 18 digits keeps only the double.
            ValoreReport n = ValoreReport::diNumero(t.toDouble(), t);
            if (const std::optional<core::Decimal> d = letterale(t))
                n.esatto = core::Value(*d);
            return n;
        }
        if (!(c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('@')))
            return fallisci(QStringLiteral("carattere inatteso \"%1\"").arg(c));
        const int inizio = i;
        while (i < s.size()
               && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('_') || s[i] == QLatin1Char('.')
                   || s[i] == QLatin1Char('$') || s[i] == QLatin1Char('@')))
            ++i;
        const QString nome = s.mid(inizio, i - inizio);
        int j = i;
        while (j < s.size() && s[j].isSpace())
            ++j;
        // Spaces before "(" are looked over with j alone, so after a plain name the cursor stays
        // right after it.
        if (j < s.size() && s[j] == QLatin1Char('(')) {
            auto args = argomenti();
            // A fault already in errore from inside the arguments is kept; only a bare syntax
            // failure gets the generic message.
            if (!args)
                return errore.isEmpty() ? fallisci(QStringLiteral("argomenti di %1 non leggibili").arg(nome))
                                        : std::nullopt;
            return funzione(nome, *args);
        }
        // Without a name callback, every name is unknown and the expression fails.
        auto v = amb.nome ? amb.nome(nome) : std::nullopt;
        if (!v)
            return fallisci(QStringLiteral("campo o variabile %1 sconosciuto").arg(nome));
        return v;
    }
    std::optional<ValoreReport> funzione(const QString &nome, const std::vector<ValoreReport> &a)
    {
        // Names match in any case (Fstr$ or FSTR$). A known name called with the wrong count of
        // arguments fails like an unknown one.
        const QString f = nome.toLower();
        if (f == QLatin1String("page") && a.empty())
            return ValoreReport::diNumero(amb.pagina, QString::number(amb.pagina));
        if (f == QLatin1String("page$") && a.empty())
            return ValoreReport::diTesto(QString::number(amb.pagina));
        if (f == QLatin1String("totalpages$") && a.empty())
            return ValoreReport::diTesto(QString::number(amb.pagineTotali));
        if (f == QLatin1String("fstr$") && a.size() >= 2) {
            // An empty field stays empty rather than printing as zero.
            if (a[0].tipo != ValoreReport::Numero)
                return ValoreReport::diTesto(a[0].testo.isEmpty() ? QString() : a[0].testo);
            // The text of a value read from a row or of a total is exact
            // (a plain decimal past what a double holds): rounded from it.
            return ValoreReport::diTesto(formattaMaschera(a[0].testo, a[0].numero, a[1].testo));
        }
        if (f == QLatin1String("str$") && !a.empty()) {
            // Rounded to its decimals as a mask without thousands points
            // rounds it, from the exact value when there is one.
            if (a[0].tipo != ValoreReport::Numero)
                return ValoreReport::diTesto(a[0].testo);
            // The third argument gives the decimals, clamped to 0..18. str$(x, 10, 2) builds the
            // mask "&.##", so x is rounded to two decimals with no thousands points.
            const int decimali = a.size() > 2 ? std::clamp(int(a[2].numero), 0, 18) : 0;
            const QString maschera =
                decimali > 0 ? QStringLiteral("&.") + QString(decimali, QLatin1Char('#')) : QStringLiteral("&");
            const QString esatto = a[0].esatto ? core::cellText(a[0].esatto) : a[0].testo;
            return ValoreReport::diTesto(formattaMaschera(esatto, a[0].numero, maschera));
        }
        return fallisci(QStringLiteral("funzione %1 non disponibile").arg(nome));
    }

    const QString &s;
    const AmbienteEspressioni &amb;
    int i = 0;
};

} // namespace

// The whole string must be one expression: "A B" reads A and then fails on the text left over, and
// that message replaces any other. Only the text of the value is returned.
std::optional<QString> valuta(const QString &espressione, const AmbienteEspressioni &ambiente, QString *errore)
{
    Lettore l(espressione, ambiente);
    auto v = l.espressione();
    if (v && !l.finito()) {
        v.reset();
        l.errore = QStringLiteral("testo in più dopo l'espressione");
    }
    if (!v) {
        if (errore)
            *errore = l.errore;
        return std::nullopt;
    }
    return v->testo;
}

} // namespace vardof::output::report
