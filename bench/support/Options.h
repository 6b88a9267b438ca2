#pragma once

// The runners' command lines: "--name value" pairs and bare flags. A runner
// names what it takes and gives its usage line: --help, an unknown word or a
// name without its value, or a count that is not a number, prints that line
// and ends the runner with status 2 before anything is measured.

#include <QHash>
#include <QStringList>

namespace vardof::bench {

class Options
{
public:
    // `arguments` as QCoreApplication gives them: the program first. The
    // first of `required` not given is named ("manca NAME") before the usage,
    // also status 2.
    Options(const QStringList &arguments, const char *usage, const QStringList &withValue,
            const QStringList &flags = {}, const QStringList &required = {});

    // The last value given for `name`, or `fallback`.
    QString text(const QString &name, const QString &fallback = QString()) const;
    // A count (rows, rounds, megabytes): a value that is no whole number of
    // at least 1 names the option before the usage and ends the runner with
    // status 2, so that a mistyped number never starts a run of 0 rows.
    int number(const QString &name, int fallback) const;
    bool has(const QString &name) const { return m_values.contains(name); }

private:
    [[noreturn]] void refuse() const;

    const char *m_usage;
    QHash<QString, QString> m_values;
};

} // namespace vardof::bench
