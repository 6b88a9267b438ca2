#pragma once

// The runners' command lines: "--name value" pairs and bare flags. A runner
// names what it takes and gives its usage line: --help, an unknown word or a
// name without its value prints that line and ends the runner with status 2
// before anything is measured.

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
    int number(const QString &name, int fallback) const;
    bool has(const QString &name) const { return m_values.contains(name); }

private:
    QHash<QString, QString> m_values;
};

} // namespace vardof::bench
