/*
 * Reads what a measurement costs in processor time and load. It uses getrusage for this process
 * and its waited-for children, /proc/PID/stat for another process, and /proc/loadavg for the load.
 * Off Linux, or when a file cannot be read, the figures are 0, or "?" for the load text.
 */
#include "support/Usage.h"

#include <QFile>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace vardof::bench {

namespace {

#ifndef _WIN32
// User and system time of `who` (RUSAGE_SELF or RUSAGE_CHILDREN), in seconds.
double rusageSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    // Seconds and microseconds are summed apart, e.g. 1.6 s user and 0.5 s system give (1 + 0) +
    // (600000 + 500000) / 1e6 = 2.1 s.
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
#endif

} // namespace

double cpuSeconds()
{
#ifndef _WIN32
    return rusageSeconds(RUSAGE_SELF);
#else
    return 0;
#endif
}

double childrenCpuSeconds()
{
#ifndef _WIN32
    return rusageSeconds(RUSAGE_CHILDREN);
#else
    return 0;
#endif
}

double cpuSecondsOf(qint64 pid)
{
#ifndef _WIN32
    if (pid <= 0)
        return 0;
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The command name in parentheses may hold spaces: count from its end.
    const QByteArray s = f.readAll();
    const QList<QByteArray> parts = s.mid(s.lastIndexOf(')') + 2).split(' ');
    if (parts.size() < 13)
        return 0;
    // Fields 14 and 15 of the stat line, user and system time in clock ticks, are indexes 11 and
    // 12 counted from the state field. Dividing by _SC_CLK_TCK gives seconds, e.g. 250 ticks at
    // 100 per second = 2.5 s.
    return double(parts[11].toLongLong() + parts[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
#else
    Q_UNUSED(pid);
    return 0;
#endif
}

namespace {

QByteArray loadLine()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

double loadAverage()
{
    return loadLine().split(' ').value(0).toDouble();
}

QString loadAverages()
{
    const QByteArray line = loadLine();
    // Sections 0 to 2 keep the first three space-separated figures and drop the rest of the line.
    return line.isEmpty() ? QStringLiteral("?") : QString::fromLatin1(line).section(QLatin1Char(' '), 0, 2);
}

} // namespace vardof::bench
