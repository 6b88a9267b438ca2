#pragma once

// Each benchmark runner owns one section of bench/RESULTS.md, between the
// markers <!-- NAME:begin --> and <!-- NAME:end -->, and rewrites only that.

#include <QString>

#include <vector>

namespace vardof::bench {

bool writeSection(const QString &resultsFile, const QString &name, const QString &markdown);

// "Debian 12, 2 cores, <cpu model>" for the heading of a section.
QString machineDescription();

// Resident memory of this process in KB (VmRSS), 0 where unknown.
qint64 rssKb();

// The middle value of the rounds of one variant; the mean of the two middle
// ones for an even count.
double median(std::vector<double> values);

// "min / median / max (cpu)" of the seconds of a variant's rounds, two
// decimals each; "-" for a variant that was not run.
QString spread(const std::vector<double> &seconds, double cpu);

} // namespace vardof::bench
