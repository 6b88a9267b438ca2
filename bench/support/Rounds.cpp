/*
 * Measures a variant in a child copy of this program and reads the result back. The child times
 * its first screen with screenMeasure and prints it as one line with printScreenMeasure. The
 * parent reruns the executable through childWords and parses that line in childScreenMeasure.
 * screenRow then reduces the rounds of a variant to a table row of medians.
 */
#include "support/Rounds.h"

#include "support/ResultsFile.h"
#include "support/Stop.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cstdio>

namespace vardof::bench {

qint64 peakResidentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

QByteArrayList childWords(const QStringList &arguments, const QString &variant, int words)
{
    QProcess p;
    const bool ok = runChild(p, QCoreApplication::applicationFilePath(), arguments);
    const QByteArrayList parts = p.readAllStandardOutput().trimmed().split(' ');
    // A failed child or short output ends the run here, so callers may index the first `words`
    // parts without checking them again.
    if (!ok || parts.size() < words)
        failRun(
            QStringLiteral("variante %1 fallita: %2").arg(variant, QString::fromLocal8Bit(p.readAllStandardError())));
    return parts;
}

ScreenMeasure screenMeasure(const QElapsedTimer &timer, qint64 rows)
{
    ScreenMeasure m;
    m.ms = double(timer.nsecsElapsed()) / 1e6;
    m.rows = rows;
    m.rssKb = rssKb();
    return m;
}

void printScreenMeasure(const ScreenMeasure &m)
{
    // The order ms, rows, KB is the order in which childScreenMeasure parses the three words back.
    std::printf("%.3f %lld %lld\n", m.ms, static_cast<long long>(m.rows), static_cast<long long>(m.rssKb));
}

ScreenMeasure childScreenMeasure(const QStringList &arguments, const QString &variant)
{
    const QByteArrayList parts = childWords(arguments, variant, 3);
    return {parts[0].toDouble(), parts[1].toLongLong(), parts[2].toLongLong()};
}

QString screenRow(const QString &description, const std::vector<ScreenMeasure> &rounds)
{
    return QStringLiteral("| %1 | %2 | %3 | %4 |\n")
        .arg(description)
        .arg(rounds.empty() ? 0 : rounds.back().rows)
        .arg(medianOf(rounds, &ScreenMeasure::ms), 0, 'f', 1)
        .arg(medianOf(rounds, &ScreenMeasure::rssKb));
}

} // namespace vardof::bench
