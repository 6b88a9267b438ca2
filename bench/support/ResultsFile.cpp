/*
 * Produces the pieces of a benchmark report. writeSection splices one named block, delimited by
 * begin and end HTML comments, into a Markdown file: it replaces the old block in place or appends
 * a new one. The other functions give the figures written in such blocks, and the /proc readers
 * give an empty model or 0 when the file cannot be read or lacks the line.
 */
#include "support/ResultsFile.h"

#include <QFile>
#include <QSysInfo>
#include <QThread>

#include <algorithm>

namespace vardof::bench {

bool writeSection(const QString &resultsFile, const QString &name, const QString &markdown)
{
    QString text;
    QFile in(resultsFile);
    // An absent or unreadable file leaves text empty, and the block then becomes the whole file.
    if (in.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(in.readAll());
    in.close();
    const QString begin = QStringLiteral("<!-- %1:begin -->").arg(name);
    const QString end = QStringLiteral("<!-- %1:end -->").arg(name);
    const QString block = begin + QLatin1Char('\n') + markdown.trimmed() + QLatin1Char('\n') + end;
    const qsizetype b = text.indexOf(begin);
    const qsizetype e = text.indexOf(end);
    // Only a begin marker followed by its end marker is replaced, markers included; in every other
    // case the block is appended after a blank line.
    if (b >= 0 && e > b)
        text.replace(b, e + end.size() - b, block);
    else
        text += (text.isEmpty() || text.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n"))
                + QLatin1Char('\n') + block + QLatin1Char('\n');
    QFile out(resultsFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    out.write(text.toUtf8());
    return true;
}

QString machineDescription()
{
    QString cpu;
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("model name")) {
                // The first model name line wins; its value is whatever follows its first colon,
                // trimmed.
                cpu = QString::fromLatin1(line.mid(line.indexOf(':') + 1)).trimmed();
                break;
            }
    }
    return QStringLiteral("%1, %2 cores%3")
        .arg(QSysInfo::prettyProductName())
        .arg(QThread::idealThreadCount())
        .arg(cpu.isEmpty() ? QString() : QStringLiteral(", ") + cpu);
}

qint64 rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // Example: {3, 1, 2} sorts to {1, 2, 3} and gives 2; {4, 1, 3, 2} sorts to {1, 2, 3, 4} and
    // gives (2 + 3) / 2 = 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString spread(const std::vector<double> &seconds, double cpu)
{
    if (seconds.empty())
        return QStringLiteral("-");
    const auto [lo, hi] = std::minmax_element(seconds.begin(), seconds.end());
    return QStringLiteral("%1 / %2 / %3 (%4)")
        .arg(*lo, 0, 'f', 2)
        .arg(median(seconds), 0, 'f', 2)
        .arg(*hi, 0, 'f', 2)
        .arg(cpu, 0, 'f', 2);
}

} // namespace vardof::bench
