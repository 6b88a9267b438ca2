/*
 * Walks the arguments after the program name. A name that takes a value consumes the next word,
 * and a bare flag is stored with an empty value. Any other word marks the whole line invalid.
 * Required names are checked only when every word was valid. Any refusal prints the usage and
 * exits with status 2.
 */
#include "support/Options.h"

#include <cstdio>
#include <cstdlib>

namespace vardof::bench {

Options::Options(const QStringList &arguments, const char *usage, const QStringList &withValue,
                 const QStringList &flags, const QStringList &required)
    : m_usage(usage)
{
    bool valid = true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &word = arguments[i];
        // A value name given as the last word, with nothing after it, falls through to the invalid
        // branch. A repeated name overwrites its earlier value.
        if (withValue.contains(word) && i + 1 < arguments.size())
            m_values.insert(word, arguments[++i]);
        else if (flags.contains(word))
            m_values.insert(word, QString());
        else
            valid = false; // --help among them
    }
    if (valid)
        for (const QString &name : required)
            if (text(name).isEmpty()) {
                std::fprintf(stderr, "manca %s\n", qPrintable(name));
                valid = false;
                break;
            }
    if (!valid)
        refuse();
}

void Options::refuse() const
{
    std::fprintf(stderr, "%s\n", m_usage);
    std::exit(2);
}

QString Options::text(const QString &name, const QString &fallback) const
{
    return m_values.value(name, fallback);
}

int Options::number(const QString &name, int fallback) const
{
    const auto it = m_values.constFind(name);
    if (it == m_values.cend())
        return fallback;
    bool ok = false;
    const int value = it->toInt(&ok);
    // Zero, negative numbers and text that is not a number are all refused, not replaced by the
    // fallback.
    if (!ok || value < 1) {
        std::fprintf(stderr, "valore non valido per %s: \"%s\" (serve un numero intero da 1 in su)\n", qPrintable(name),
                     qPrintable(*it));
        refuse();
    }
    return value;
}

} // namespace vardof::bench
