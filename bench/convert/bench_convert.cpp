// The fixed-length conversion against awk doing the same cuts, trims and
// checks on the same file, and against the floor of any program that reads
// the file and writes as much (iconv from CP1252 to UTF-8 of the same
// file), in the same run, rounds alternated.
//
//   bench_convert [--mb N] [--rounds R] [--awk PROGRAM] [--keep DIR] [--results bench/RESULTS.md]
//
// The file has 12 fields: text (with blanks to trim and the odd ";"),
// numbers (blank-padded, the odd one with a point), a date (the odd one not
// a date), a constant and empty fields. Both sides write the same
// destination and the same anomalies, which the runner compares byte for
// byte before it reports any time.

#include "convert/ConversionRun.h"
#include "support/Options.h"
#include "support/ResultsFile.h"
#include "support/SilentFeedback.h"
#include "support/Stop.h"
#include "support/Usage.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vardof;

namespace {

// Positions of the source line (1-based start, length).
const char *const kDefinition = "[LUNGHEZZAFISSA]\r\n"
                                "1;CODICE;1;15;A;\r\n"
                                "2;DESCRIZIONE;16;40;A;\r\n"
                                "3;UM;56;3;A;\r\n"
                                "4;PREZZO;59;12;N;\r\n"
                                "5;ALIQUOTA;71;5;N;\r\n"
                                "6;GIACENZA;76;12;N;\r\n"
                                "7;DATACARICO;88;10;D;\r\n"
                                "8;FORNITORE;Costante;'2061';A;\r\n"
                                "9;CODICEALT;0;0;A;\r\n"
                                "10;SCONTO;0;0;N;\r\n"
                                "11;CATEGORIA;98;6;A;\r\n"
                                "12;NOTE;104;30;A;\r\n";

// The same conversion in awk; run with LC_ALL=C so that positions are bytes.
const char *const kAwk = R"AWK(
function txt(v, name) {
    sub(/[\001- ]+$/, "", v)
    if (index(v, ";") > 0) {
        printf "Riga n. %d, Colonna %s, Il dato: \"%s\" contiente il carattere \";\". Verr\340 sostituito con \":\"\r\n", r, name, v > anomalie
        gsub(/;/, ":", v)
    }
    return v
}
function num(v, name) {
    gsub(/ /, "", v)
    if (v !~ /^[+-]?([0-9]+(,[0-9]*)?|,[0-9]+)([eE][+-]?[0-9]([0-9]?[0-9]?[0-9]?))?$/) {
        printf "Riga n. %d, Colonna %s, Il dato: \"%s\" non \350 numerico\r\n", r, name, v > anomalie
        v = "0"
    }
    return v
}
function dat(v, name) {
    gsub(/ /, "", v)
    if (v !~ /^[0-9][0-9]?\/[0-9][0-9]?\/([0-9][0-9]|[0-9][0-9][0-9][0-9])$/) {
        printf "Riga n. %d, Colonna %s, Il dato: \"%s\" non \350 una data\r\n", r, name, v > anomalie
        v = ""
    }
    return v
}
BEGIN { ORS = "\r\n" }
{
    sub(/\r$/, "")
    r++
    print txt(substr($0, 1, 15), "CODICE") ";" txt(substr($0, 16, 40), "DESCRIZIONE") ";" \
          txt(substr($0, 56, 3), "UM") ";" num(substr($0, 59, 12), "PREZZO") ";" \
          num(substr($0, 71, 5), "ALIQUOTA") ";" num(substr($0, 76, 12), "GIACENZA") ";" \
          dat(substr($0, 88, 10), "DATACARICO") ";2061;;0;" txt(substr($0, 98, 6), "CATEGORIA") ";" \
          txt(substr($0, 104, 30), "NOTE") ";"
}
)AWK";

// Pads with blanks on the right to exactly width bytes, cutting anything longer first, so every
// field keeps its fixed position; "ART12" at width 15 becomes "ART12" followed by ten blanks.
QByteArray padRight(const QByteArray &s, int width)
{
    return s.left(width).leftJustified(width, ' ');
}

// The same fixed width as padRight, but the blanks go on the left, as the numeric fields are laid
// out; "4321,57" at width 12 gets five leading blanks, which both converters must strip before
// checking the number.
QByteArray padLeft(const QByteArray &s, int width)
{
    return s.left(width).rightJustified(width, ' ');
}

// About `megabytes` of supplier price list, always the same bytes.
qint64 writeSource(const QString &path, qint64 megabytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    // A fixed seed makes each run, on any machine, produce the same bytes for the same --mb, so
    // results of different runs describe the same input.
    QRandomGenerator random(20240325);
    static const char *const words[] = {"Vite", "Dado",  "Bullone",   "Rondella",  "zincato",
                                        "inox", "testa", "esagonale", "M6",        "M8",
                                        "x20",  "x40",   "Caff\xe8",  "confezione"};
    // Decimal megabytes. The loop stops on the first line that reaches the target, so the file
    // overshoots by less than one line. Each line is 135 bytes (133 of fields plus CR LF), so --mb
    // 100 gives 740,741 lines and 100,000,035 bytes.
    const qint64 target = megabytes * 1000 * 1000;
    QByteArray buffer;
    qint64 lines = 0;
    qint64 written = 0;
    while (written < target) {
        ++lines;
        QByteArray description;
        // Two to six words, each followed by a blank. The shortest possible description ("M6 M8 ")
        // is six bytes, so the insert at index 5 below is always in range, and padRight cuts the
        // longer ones to 40.
        const int count = 2 + random.bounded(5);
        for (int i = 0; i < count; ++i)
            description += QByteArray(words[random.bounded(14)]) + ' ';
        // Every 900th line gets a ";" inside the description, which the text check reports and
        // replaces with ":".
        if (lines % 900 == 0)
            description.insert(5, ';');
        QByteArray price =
            QByteArray::number(random.bounded(100000)) + ',' + QByteArray::number(10 + random.bounded(90));
        // Every 500th price has a point instead of the comma, so the numeric check rejects it,
        // writes 0 in its place and adds an anomaly line.
        if (lines % 500 == 0)
            price.replace(',', '.');
        // Day 1–28 and month 1–12 keep every generated date valid. Each part is zero-padded and
        // the year has four digits, so the field is always ten bytes, the width of the DATACARICO
        // cut.
        QByteArray date = QByteArray::number(1 + random.bounded(28)).rightJustified(2, '0') + '/'
                          + QByteArray::number(1 + random.bounded(12)).rightJustified(2, '0') + '/'
                          + QByteArray::number(2000 + random.bounded(25));
        // The non-date has the same ten bytes, so the fields after it do not shift. Together the
        // three cases give about 1/900 + 1/500 + 1/700 ≈ 0.0045 anomalous lines, the "1 line in
        // 220" that the report states.
        if (lines % 700 == 0)
            date = "xx/xx/xxxx";
        QByteArray line;
        // The field order and widths follow kDefinition: 15 + 40 + 3 + 12 + 5 + 12 + 10 + 6 + 30 =
        // 133 bytes before the CR LF.
        line += padRight("ART" + QByteArray::number(lines), 15);
        line += padRight(description, 40);
        line += padRight(random.bounded(2) ? "PZ" : "KG", 3);
        line += padLeft(price, 12);
        line += padLeft("22,00", 5);
        line += padLeft(QByteArray::number(random.bounded(5000)) + ",000", 12);
        line += date;
        line += padRight("CAT" + QByteArray::number(random.bounded(50)), 6);
        // Only lines whose number is not divisible by 3 carry a note; on the others the field is
        // 30 blanks, which trimming turns into an empty NOTE.
        line += padRight(lines % 3 ? QByteArray("Consegna in 5 giorni") : QByteArray(), 30);
        line += "\r\n";
        buffer += line;
        written += line.size();
        // Writes in pieces of just over 1 MiB, so memory stays bounded whatever --mb is; the last
        // partial buffer is written after the loop.
        if (buffer.size() > (1 << 20)) {
            file.write(buffer);
            buffer.clear();
        }
    }
    file.write(buffer);
    // The line count goes into the report table; the early -1 return means the file could not be
    // created.
    return lines;
}

// One variant run: its wall-clock seconds and its processor seconds (ours
// in this process, the tools' as children waited for).
struct Timing
{
    double seconds = 0;
    double cpu = 0;
};

Timing runOurs(const QString &source, const QString &destination)
{
    // The processor time is sampled before the options are built and read again right after
    // Converti returns, so it brackets the same work as the wall clock.
    const double c0 = bench::cpuSeconds();
    convert::ConversionOptions options;
    options.source = source;
    options.destination = destination;
    bench::SilentFeedback sink;
    QElapsedTimer timer;
    timer.start();
    const auto result = convert::Converti(options, sink);
    const Timing t{timer.nsecsElapsed() / 1e9, bench::cpuSeconds() - c0};
    // A conversion that did not complete is passed to failRun with its error text.
    if (!result.completed)
        bench::failRun(QStringLiteral("conversione non completata: %1").arg(result.error));
    return t;
}

// Forced to disk, as our output files are before they are put in place.
void forceToDisk(const QString &path)
{
    // The file is opened read-only just to get a descriptor for fsync. If it cannot be opened, as
    // when awk wrote no anomalies, nothing is forced and no error is raised.
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        ::fsync(f.handle());
}

Timing runAwk(const QString &awk, const QString &program, const QString &source, const QString &destination,
              const QString &anomalies, bool durable = false)
{
    // awk creates the anomalies file only when it writes its first anomaly, so a run without
    // anomalies would otherwise leave the previous run's file behind to be compared.
    QFile::remove(anomalies);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the child's environment changes; this process keeps its own locale.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(env);
    // The converted lines that awk prints go to the destination through standard output; the
    // anomalies go to the file that -v passes in the anomalie variable.
    process.setStandardOutputFile(destination);
    // The children's processor time counts only children that have been waited for, so the
    // difference covers this awk process once runChild is done with it.
    const double c0 = bench::childrenCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    const bool ok = bench::runChild(
        process, awk,
        {QStringLiteral("-v"), QStringLiteral("anomalie=") + anomalies, QStringLiteral("-f"), program, source});
    // The fsync falls inside the timed span, so the durable rows include the cost of flushing both
    // outputs.
    if (durable) {
        forceToDisk(destination);
        forceToDisk(anomalies);
    }
    const Timing t{timer.nsecsElapsed() / 1e9, bench::childrenCpuSeconds() - c0};
    if (!ok)
        bench::failRun(awk + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAllStandardError()));
    return t;
}

// The floor: one pass that reads every byte of the file and writes a
// converted copy of it, iconv from CP1252 to UTF-8.
Timing runIconv(const QString &iconv, const QString &source, const QString &destination, bool durable = false)
{
    QProcess process;
    process.setStandardOutputFile(destination);
    const double c0 = bench::childrenCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    const bool ok = bench::runChild(
        process, iconv,
        {QStringLiteral("-f"), QStringLiteral("CP1252"), QStringLiteral("-t"), QStringLiteral("UTF-8"), source});
    // As with awk, the flush falls inside the timed span.
    if (durable)
        forceToDisk(destination);
    const Timing t{timer.nsecsElapsed() / 1e9, bench::childrenCpuSeconds() - c0};
    if (!ok)
        bench::failRun(iconv + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAllStandardError()));
    return t;
}

// A hex SHA-1 serves only to compare two files for equality. A missing or unreadable file gives an
// empty digest, so two missing files compare equal.
QByteArray digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&file);
    return hash.result().toHex();
}

// ---- the run, step by step -------------------------------------------------

struct Settings
{
    qint64 megabytes = 100;
    int rounds = 3;
    QString awk;     // the program run
    QString awkName; // as it names itself ("GNU Awk 5.2.1"), for the table
    QString iconv;
    // A folder for the run's files in place of the temporary one; when it is empty, the temporary
    // folder is used.
    QString keep;
    // The results file whose "convert" section receives the table; when it is empty, the table is
    // only printed.
    QString results;
};

// The command line, and the tools it names or the PATH holds; false, with
// the reason on standard error, when a tool is missing.
bool readSettings(const QStringList &arguments, Settings &s)
{
    const bench::Options opzioni(
        arguments, "uso: bench_convert [--mb N] [--rounds R] [--awk PROGRAMMA] [--keep DIR] [--results FILE]",
        {QStringLiteral("--mb"), QStringLiteral("--rounds"), QStringLiteral("--awk"), QStringLiteral("--keep"),
         QStringLiteral("--results")});
    // Values below 1 are raised to 1, so --mb 0 still writes one megabyte and --rounds 0 still
    // runs one round.
    s.megabytes = std::max(1, opzioni.number(QStringLiteral("--mb"), 100));
    s.rounds = std::max(1, opzioni.number(QStringLiteral("--rounds"), 3));
    s.awk = opzioni.text(QStringLiteral("--awk"));
    s.results = opzioni.text(QStringLiteral("--results"));
    s.keep = opzioni.text(QStringLiteral("--keep"));
    // Without --awk, gawk is taken before mawk when both are on the PATH.
    if (s.awk.isEmpty()) {
        s.awk = QStandardPaths::findExecutable(QStringLiteral("gawk"));
        if (s.awk.isEmpty())
            s.awk = QStandardPaths::findExecutable(QStringLiteral("mawk"));
    }
    if (s.awk.isEmpty()) {
        std::fprintf(stderr, "nessun awk trovato (gawk o mawk)\n");
        return false;
    }
    s.iconv = QStandardPaths::findExecutable(QStringLiteral("iconv"));
    if (s.iconv.isEmpty()) {
        std::fprintf(stderr, "iconv non trovato\n");
        return false;
    }
    // The table name is the first line that --version prints, cut at its first comma and trimmed;
    // when nothing comes back, the program path stands in.
    QProcess version;
    version.start(s.awk, {QStringLiteral("--version")});
    version.waitForFinished();
    s.awkName = QString::fromLocal8Bit(version.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
    s.awkName = s.awkName.section(QLatin1Char(','), 0, 0).trimmed();
    if (s.awkName.isEmpty())
        s.awkName = s.awk;
    return true;
}

// The files of one run, all in one folder.
struct Files
{
    QString dir;
    QString source;
    QString oursOut;
    QString awkOut;
    QString awkAnomalies;
    QString iconvOut;
    QString program;
    qint64 lines = 0;
    qint64 bytes = 0;
};

// The definition our conversion reads, the awk program, and the source file.
Files prepareFiles(const QString &dir, qint64 megabytes)
{
    // Every path lives in the one folder. The definition is written there as listino.conf but is
    // not kept in Files, and checkSameResults looks in the same folder for Anomalie.txt.
    Files f;
    f.dir = dir;
    f.source = dir + QStringLiteral("/listino.txt");
    f.oursOut = dir + QStringLiteral("/ours.dat");
    f.awkOut = dir + QStringLiteral("/awk.dat");
    f.awkAnomalies = dir + QStringLiteral("/awk-anomalie.txt");
    f.iconvOut = dir + QStringLiteral("/iconv.txt");
    f.program = dir + QStringLiteral("/converti.awk");
    {
        QFile def(dir + QStringLiteral("/listino.conf"));
        QFile prog(f.program);
        if (!def.open(QIODevice::WriteOnly) || !prog.open(QIODevice::WriteOnly))
            bench::failRun(QStringLiteral("impossibile scrivere in %1").arg(dir));
        def.write(kDefinition);
        prog.write(kAwk);
    }
    f.lines = writeSource(f.source, megabytes);
    // The size is read back from the file itself, so MB and MB/s in the table use the real byte
    // count rather than the target.
    f.bytes = QFile(f.source).size();
    return f;
}

// kVariants is the count: it sizes the per-variant arrays and bounds the round loop. The order
// here is the order of an even round.
enum Variant { Ours, Awk, AwkDurable, Iconv, IconvDurable, kVariants };
const char *const kVariantNames[kVariants] = {"ours", "awk", "awk forced to disk", "iconv", "iconv forced to disk"};

struct Rounds
{
    // One entry per round for each variant, indexed by Variant, in the order the rounds ran.
    std::vector<double> times[kVariants];
    std::vector<double> cpu[kVariants];
    QString loadBefore;
    QString loadAfter;

    double medianTime(int v) const { return bench::median(times[v]); }
    double medianCpu(int v) const { return bench::median(cpu[v]); }
};

Timing runVariant(int v, const Settings &s, const Files &f)
{
    // Both awk variants write the same files, and so do both iconv variants, so the files compared
    // at the end are those of whichever variant of each pair ran last.
    switch (v) {
    case Ours: return runOurs(f.source, f.oursOut);
    case Awk:
    case AwkDurable: return runAwk(s.awk, f.program, f.source, f.awkOut, f.awkAnomalies, v == AwkDurable);
    default: return runIconv(s.iconv, f.source, f.iconvOut, v == IconvDurable);
    }
}

// Every variant once a round, the order reversed on odd rounds.
Rounds runRounds(const Settings &s, const Files &f)
{
    Rounds r;
    r.loadBefore = bench::loadAverages();
    for (int round = 0; round < s.rounds; ++round) {
        for (int k = 0; k < kVariants; ++k) {
            // Round 0 runs ours, awk, awk forced to disk, iconv, iconv forced to disk; round 1
            // runs them backwards. Over an even number of rounds, each variant runs first as often
            // as it runs last.
            const int v = round % 2 ? kVariants - 1 - k : k;
            const Timing t = runVariant(v, s, f);
            r.times[v].push_back(t.seconds);
            r.cpu[v].push_back(t.cpu);
            // Progress goes to standard error, so standard output carries only the markdown.
            std::fprintf(stderr, "round %d: %s %.3f s (CPU %.3f s), load %s\n", round + 1, kVariantNames[v], t.seconds,
                         t.cpu, qPrintable(bench::loadAverages()));
        }
    }
    r.loadAfter = bench::loadAverages();
    return r;
}

// Ours and awk wrote the same destination and the same anomalies, or no
// time is reported.
void checkSameResults(const Files &f)
{
    // The files compared are those left by the last runs of ours and of awk, after all rounds.
    const bool sameOutput = digest(f.oursOut) == digest(f.awkOut);
    // The anomalies from ours are expected as Anomalie.txt in the run folder; awk's are in
    // awk-anomalie.txt.
    const bool sameAnomalies = digest(f.dir + QStringLiteral("/Anomalie.txt")) == digest(f.awkAnomalies);
    if (!sameOutput || !sameAnomalies)
        bench::failRun(QStringLiteral("risultati diversi (destinazione %1, anomalie %2)")
                           .arg(sameOutput ? QStringLiteral("uguale") : QStringLiteral("diversa"),
                                sameAnomalies ? QStringLiteral("uguali") : QStringLiteral("diverse")));
}

QString markdown(const Settings &s, const Files &f, const Rounds &r)
{
    // Fills the cells headed "s min / median / max (median CPU s)" from the round times and the
    // median processor time of one variant.
    const auto spread = [&](int v) { return bench::spread(r.times[v], r.medianCpu(v)); };
    // Decimal MB per second from the real file size: 100,000,035 bytes in 0.5 s gives 200 MB/s.
    const auto mbPerSecond = [&](double seconds) { return f.bytes / 1e6 / seconds; };
    // Awk rows divide awk's median by ours, so 2.0 s against 0.5 s shows "4.0 x faster". Iconv
    // rows divide ours by iconv, so 0.55 s against 0.5 s shows 1.10, just at the 1.1 target.
    const double o = r.medianTime(Ours), a = r.medianTime(Awk), ad = r.medianTime(AwkDurable);
    const double i = r.medianTime(Iconv), id = r.medianTime(IconvDurable);
    // Each arg call fills the lowest-numbered placeholder still left, at every place it occurs. So
    // all three %4 get the awk name, the two-argument call fills %6 and %7, and %22 in the iconv
    // row is filled by the last call. The MB figure uses integer division, so 100,000,035 bytes
    // shows as 100.
    return QStringLiteral(
               "## File conversion against awk and against iconv\n\n"
               "Machine: %1. A fixed-length price list of %2 MB (%3 lines of 133 characters), 12 fields: "
               "five text fields trimmed and checked for \";\", three numbers and a date checked "
               "(blanks removed), a constant and two empty fields; about 1 line in 220 carries an anomaly. "
               "The same cuts, trims, checks and anomaly lines written by %4 (`LC_ALL=C`, one "
               "process reading the file and writing the destination and the anomalies); both "
               "outputs compared byte for byte (identical). The floor: `iconv -f CP1252 -t UTF-8` of the "
               "same file, one pass reading every byte and writing a converted copy. Ours is the whole run "
               "of the window, line count pass and Anomalie.txt included. Seconds as min / median / max of "
               "%5 rounds, the five variants in an order reversed every round, file in the page cache; load "
               "average %6 before, %7 after. Run: `build/bench/convert/bench_convert --results "
               "bench/RESULTS.md` (`--awk mawk` to compare with mawk).\n\n"
               "| what | s min / median / max (median CPU s) | MB/s (median) | ours against it (median) | target |\n"
               "|---|---:|---:|---:|---:|\n"
               "| ours: fixed-length, 12 fields, output forced to disk | %8 | %9 | | |\n"
               "| %4, the same conversion | %10 | %11 | %12 x faster | >= 3 x faster |\n"
               "| %4, its two outputs then forced to disk as ours are | %13 | %14 | %15 x faster | |\n"
               "| iconv CP1252 to UTF-8 (floor) | %16 | %17 | %18 x its time (CPU %22 x) | <= 1.1 x |\n"
               "| iconv, its output then forced to disk | %19 | %20 | %21 x its time | |\n\n"
               "CPU: ours is this process's processor time, the tools' their own as children. "
               "Ours forces its output to disk before putting it in place (a completed file survives a "
               "crash); awk and iconv leave theirs in the page cache, so the rows forced to disk compare the "
               "same durable result.\n")
        .arg(bench::machineDescription())
        .arg(f.bytes / 1000000)
        .arg(f.lines)
        .arg(s.awkName)
        .arg(s.rounds)
        .arg(r.loadBefore, r.loadAfter)
        .arg(spread(Ours))
        .arg(mbPerSecond(o), 0, 'f', 0)
        .arg(spread(Awk))
        .arg(mbPerSecond(a), 0, 'f', 0)
        .arg(a / o, 0, 'f', 1)
        .arg(spread(AwkDurable))
        .arg(mbPerSecond(ad), 0, 'f', 0)
        .arg(ad / o, 0, 'f', 1)
        .arg(spread(Iconv))
        .arg(mbPerSecond(i), 0, 'f', 0)
        .arg(o / i, 0, 'f', 2)
        .arg(spread(IconvDurable))
        .arg(mbPerSecond(id), 0, 'f', 0)
        .arg(o / id, 0, 'f', 2)
        .arg(r.medianCpu(Ours) / std::max(1e-9, r.medianCpu(Iconv)), 0, 'f', 2);
}

} // namespace

int main(int argc, char **argv)
{
    bench::stopOnSignals();
    QCoreApplication app(argc, argv);
    Settings settings;
    if (!readSettings(app.arguments(), settings))
        return 1;
    // With --keep the files go to that folder instead, and nothing here removes them after the
    // run.
    const bench::TempFolder temp(QStringLiteral("bench_convert"));
    const Files files = prepareFiles(settings.keep.isEmpty() ? temp.path() : settings.keep, settings.megabytes);
    const Rounds rounds = runRounds(settings, files);
    // The check runs before anything is printed, so a mismatch produces no table.
    checkSameResults(files);

    const QString md = markdown(settings, files, rounds);
    std::printf("%s\n", md.toUtf8().constData());
    // A failure to write the results file is only reported; the exit status stays 0.
    if (!settings.results.isEmpty() && !bench::writeSection(settings.results, QStringLiteral("convert"), md))
        std::fprintf(stderr, "impossibile scrivere %s\n", settings.results.toLocal8Bit().constData());
    return 0;
}
