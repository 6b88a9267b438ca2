// The answer export against the bare minimum that writes the same output,
// in the same run, on the same answer:
//   - CSV: our text export (";", no header) against a bare loop that reads
//     the statement and writes each value's text joined by ";" with CR LF,
//     a value holding ";", a quote or a line break quoted;
//     the two files are compared byte for byte before any time is reported;
//   - XLSX: our export against libxlsxwriter alone writing the same cells
//     (numbers, dates with their format, text) in constant-memory mode.
// Each measurement runs in a child process of its own, so its peak resident
// memory (VmHWM) is its own; the answer is exported whole at two sizes to
// show that memory does not follow the answer.
//
//   bench_output [--rows N] [--rounds R] [--keep DIR] [--results bench/RESULTS.md]

#include "core/Cp1252.h"
#include "db/Attachment.h"
#include "db/ResultSet.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "output/Esportazione.h"
#include "support/Options.h"
#include "support/ResultsFile.h"
#include "support/Rounds.h"
#include "support/Stop.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>
#include <map>
#include <sys/resource.h>
#include <vector>

using namespace vardof;

namespace {

// The same SYSDBA login serves both the parent, which creates the database, and every child, which
// attaches to it.
QStringList login()
{
    return db::loginParams(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
}

// FIRST bounds the answer, so the smaller measurements read the first rows of the same table.
// ORDER BY ID gives the bare loop and our export the same row order, which the byte-for-byte CSV
// check needs.
QString selectSql(qint64 rows)
{
    return QStringLiteral("SELECT FIRST %1 ID, NOME, IMPORTO, QTA, DATA, NOTE FROM RIGHE ORDER BY ID").arg(rows);
}

// Builds a table whose values exercise the CSV quoting and encoding. NOME carries an accented
// letter. NOTE holds ";" and is NULL for every ID that is a multiple of 5, so rows 5, 10, 15…
// write an empty field.
void createDatabase(const QString &path, qint64 rows)
{
    db::Attachment a;
    a.create(path, login() << QStringLiteral("PAGE_SIZE 8192"));
    db::Transaction t(a);
    db::executeSql(t, QStringLiteral("CREATE TABLE RIGHE (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30), "
                                     "IMPORTO NUMERIC(15,2), QTA INTEGER, DATA DATE, NOTE VARCHAR(60))"));
    // The CREATE TABLE is committed before the fill, so the EXECUTE BLOCK runs in a second
    // transaction against a committed table.
    t.commit();
    db::Transaction t2(a);
    db::executeSql(t2, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                      "INSERT INTO RIGHE VALUES (:I, 'Cliente ' || :I || ' città', :I * 1.25 - 1000, "
                                      "MOD(:I, 97) - 40, DATEADD(MOD(:I, 3650) DAY TO DATE '2015-01-01'), "
                                      "IIF(MOD(:I, 5) = 0, NULL, 'nota; con punto e virgola ' || :I)); "
                                      "I = I + 1; END END")
                           .arg(rows));
    t2.commit();
    a.disconnect();
}

// Feedback for runs without a terminal. It drops lines and progress, never asks to interrupt, and
// answers Yes to any question after printing its text to stderr, so a child never waits for input.
class Silenzioso : public platform::RunFeedback
{
public:
    void line(const QString &) override { }
    void progress(int) override { }
    bool interruptRequested() override { return false; }
    platform::Answer ask(platform::MessageKind, const QString &text, platform::Buttons) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return platform::Answer::Yes;
    }
};

// ---- the children ------------------------------------------------------------------

bool bareCsv(db::Transaction &t, qint64 rows, const QString &out)
{
    // Writes each row as text into a buffer. The buffer goes to the file whenever it reaches 64
    // KiB and once more at the end.
    db::Statement st(t, selectSql(rows), db::ParamStyle::AsWritten);
    db::ResultSet rs = st.open();
    QFile f(out);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray buffer;
    buffer.reserve(1 << 16);
    const int n = rs.columnCount();
    while (rs.next()) {
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                buffer += ';';
            // A value holding ";", a quote or a line break goes quoted, its
            // quotes doubled: the least a CSV reader needs.
            const QString v = rs.text(i);
            // Scans the value for any character that forces quoting and stops at the first one
            // found.
            bool quota = false;
            for (QChar c : v)
                if (c == u';' || c == u'"' || c == u'\r' || c == u'\n') {
                    quota = true;
                    break;
                }
            if (quota) {
                QString q = v;
                // Quotes are doubled before the value is wrapped. For example, `a"b;c` becomes
                // `"a""b;c"`.
                q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                buffer += '"';
                core::appendCp1252(q, buffer);
                buffer += '"';
            } else {
                core::appendCp1252(v, buffer);
            }
        }
        buffer += "\r\n";
        // The size is checked only after a whole row, so a write can be a little over 64 KiB.
        if (buffer.size() >= (1 << 16)) {
            f.write(buffer);
            buffer.clear();
        }
    }
    f.write(buffer);
    // The result rests on the final flush.
    return f.flush();
}

bool bareXlsx(db::Transaction &t, qint64 rows, const QString &out)
{
    db::Statement st(t, selectSql(rows), db::ParamStyle::AsWritten);
    db::ResultSet rs = st.open();
    // In constant-memory mode libxlsxwriter keeps little more than the current row, so rows must
    // be written in increasing order. Here they come from the ordered cursor. zip64 lets the
    // workbook pass the 4 GB zip limits.
    lxw_workbook_options o{};
    o.constant_memory = LXW_TRUE;
    o.use_zip64 = LXW_TRUE;
    const QByteArray name = QFile::encodeName(out);
    lxw_workbook *wb = workbook_new_opt(name.constData(), &o);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Dati");
    lxw_format *data = workbook_add_format(wb);
    format_set_num_format(data, "dd/mm/yyyy");
    lxw_format *dec = workbook_add_format(wb);
    format_set_num_format(dec, "0.00");
    const int n = rs.columnCount();
    for (int i = 0; i < n; ++i)
        worksheet_write_string(ws, 0, lxw_col_t(i), rs.columns()[size_t(i)].alias.toUtf8().constData(), nullptr);
    lxw_row_t r = 1;
    while (rs.next()) {
        for (int i = 0; i < n; ++i) {
            const db::FieldValue v = rs.value(i);
            // A NULL leaves its cell empty, so rows with a NULL NOTE have no cell in that column.
            if (!v)
                continue;
            // A scaled value here can only come from IMPORTO, NUMERIC(15,2), so it has two
            // decimals. A stored 12345 is written as 123.45 under the "0.00" format. An unscaled
            // integer is written plain.
            if (const qint64 *x = std::get_if<qint64>(&*v)) {
                const int scale = rs.columns()[size_t(i)].scale;
                worksheet_write_number(ws, r, lxw_col_t(i), scale ? double(*x) / 100.0 : double(*x),
                                       scale ? dec : nullptr);
            } else if (const db::Decimal *d = std::get_if<db::Decimal>(&*v)) {
                worksheet_write_number(ws, r, lxw_col_t(i), d->toDouble(), dec);
            } else if (const QDate *d = std::get_if<QDate>(&*v)) {
                // A date becomes a datetime at midnight, shown through the dd/mm/yyyy format.
                lxw_datetime dt{d->year(), d->month(), d->day(), 0, 0, 0};
                worksheet_write_datetime(ws, r, lxw_col_t(i), &dt, data);
            } else {
                // Any other value, such as the text columns, is written as its text in UTF-8.
                worksheet_write_string(ws, r, lxw_col_t(i), db::toText(*v).toUtf8().constData(), nullptr);
            }
        }
        ++r;
    }
    // The file is only finished by workbook_close, so success is judged on its result alone.
    return workbook_close(wb) == LXW_NO_ERROR;
}

// Runs our export on the same statement and transaction. The feedback is silent, and for CSV
// headers are skipped, to match what the bare loop writes.
bool ours(db::Transaction &t, qint64 rows, const QString &out, bool xlsx)
{
    output::RispostaDaEsportare r;
    r.sql = QStringList{selectSql(rows)};
    r.transazione = &t;
    Silenzioso fb;
    output::Esportatore esp(r, fb);
    if (xlsx)
        return esp.EsportaXlsx(out);
    output::OpzioniTesto o;
    o.saltaIntestazioni = true;
    // As the command line runs it without a terminal: no progress, no count.
    esp.setConteggio(false);
    return esp.EsportaTesto(out, o);
}

// Runs one measurement inside the child. Only the export is timed; attaching and starting the
// transaction come before the timer. An unknown mode leaves ok false, and the child then exits
// with 1.
int child(const QString &mode, qint64 rows, const QString &dbPath, const QString &out)
{
    db::Attachment a = db::Attachment::attach(dbPath, login());
    db::Transaction t(a);
    t.start();
    QElapsedTimer timer;
    timer.start();
    bool ok = false;
    if (mode == QLatin1String("bare-csv"))
        ok = bareCsv(t, rows, out);
    else if (mode == QLatin1String("ours-csv"))
        ok = ours(t, rows, out, false);
    else if (mode == QLatin1String("bare-xlsx"))
        ok = bareXlsx(t, rows, out);
    else if (mode == QLatin1String("ours-xlsx"))
        ok = ours(t, rows, out, true);
    const qint64 ms = timer.elapsed();
    if (!ok)
        return 1;
    // Processor time of the whole process (the embedded engine's threads
    // included): on a shared machine it moves far less than the wall clock.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // The rusage user and system times are added and turned into milliseconds. For example, 2 s of
    // user time and 0.5 s of system time give 2000 + 500 = 2500 ms.
    const double cpu =
        (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
    // Prints three space-separated fields: wall ms, processor ms and peak resident KB. runMode
    // requires exactly these three.
    std::printf("%lld %.0f %lld\n", static_cast<long long>(ms), cpu, static_cast<long long>(bench::peakResidentKb()));
    return 0;
}

// One child's figures: wall ms, processor ms and peak resident KB.
struct Misura
{
    double ms = 0;
    double cpu = 0;
    qint64 kb = 0;
};

// Starts this same executable with --child. A failed child, or output that is not three fields,
// ends the run with the child's stderr in the message.
Misura runMode(const QString &mode, qint64 rows, const QString &dbPath, const QString &out)
{
    QProcess p;
    const bool ok = bench::runChild(p, QCoreApplication::applicationFilePath(),
                                    {QStringLiteral("--child"), mode, QString::number(rows), dbPath, out});
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    if (!ok || parts.size() != 3)
        bench::failRun(QStringLiteral("%1 fallito: %2").arg(mode, QString::fromLocal8Bit(p.readAllStandardError())));
    return {parts[0].toDouble(), parts[1].toDouble(), parts[2].toLongLong()};
}

// A SHA-256 of the whole file, in hex. Equal hashes stand for equal CSV bytes.
QByteArray hashOf(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

// ---- the parent, step by step ----------------------------------------------

struct Settings
{
    qint64 rows = 1000000;
    int rounds = 3;
    QString results;
    QString keep;
};

Settings readSettings(const QStringList &arguments)
{
    const bench::Options opzioni(
        arguments, "uso: bench_output [--rows N] [--rounds R] [--keep DIR] [--results FILE]",
        {QStringLiteral("--rows"), QStringLiteral("--rounds"), QStringLiteral("--results"), QStringLiteral("--keep")});
    Settings s;
    // At least 10 rows, so the tenth used by measureSmaller is at least one row.
    s.rows = std::max(10, opzioni.number(QStringLiteral("--rows"), 1000000));
    s.rounds = std::max(1, opzioni.number(QStringLiteral("--rounds"), 3));
    s.results = opzioni.text(QStringLiteral("--results"));
    s.keep = opzioni.text(QStringLiteral("--keep"));
    return s;
}

// The database of the answer in `dir`, made when it is not there yet (a
// folder kept from an earlier run keeps its database).
QString prepareDatabase(const QString &dir, qint64 rows)
{
    QDir().mkpath(dir);
    const QString dbPath = dir + QStringLiteral("/bench_output.fdb");
    if (!QFileInfo::exists(dbPath)) {
        std::fprintf(stderr, "creo %lld righe...\n", static_cast<long long>(rows));
        createDatabase(dbPath, rows);
    }
    return dbPath;
}

// The order of a round. Odd rounds run it reversed.
const QStringList kModes = {QStringLiteral("bare-csv"), QStringLiteral("ours-csv"), QStringLiteral("bare-xlsx"),
                            QStringLiteral("ours-xlsx")};

// The extension follows the mode, and the suffix goes before it. For example, mode "ours-xlsx"
// with suffix "-small" gives "ours-xlsx-small.xlsx".
QString outputFile(const QString &dir, const QString &mode, const QString &suffix = QString())
{
    return dir + QLatin1Char('/') + mode + suffix + (mode.endsWith(QLatin1String("xlsx")) ? ".xlsx" : ".csv");
}

// What the children measured, by mode: times of every round, and the peak
// memory at the whole answer, at a tenth and at half of it.
struct Figures
{
    // The maps are keyed by mode. The times keep every round, while the peak memory keeps one
    // figure per answer size.
    std::map<QString, std::vector<double>> tempi, cpu;
    std::map<QString, qint64> kbGrande, kbPiccolo, kbMedio;

    // operator[] may insert an empty entry, so these helpers cannot be const.
    double med(const QString &m) { return bench::median(tempi[m]); }
    double medCpu(const QString &m) { return bench::median(cpu[m]); }
};

// The two CSV files are the same bytes, or no time is reported.
void checkSameCsv(const QString &dir)
{
    // Compares the files last written by the two CSV modes in the same round.
    if (hashOf(dir + QStringLiteral("/bare-csv.csv")) != hashOf(dir + QStringLiteral("/ours-csv.csv")))
        bench::failRun(QStringLiteral("i due CSV differiscono"));
}

void runRounds(const Settings &s, const QString &dir, const QString &dbPath, Figures &f)
{
    for (int r = 0; r < s.rounds; ++r) {
        // The order turns every round, so that the machine's drift falls on
        // all modes alike.
        QStringList order = kModes;
        if (r % 2)
            std::reverse(order.begin(), order.end());
        for (const QString &m : order) {
            // Each round overwrites the previous round's output file for that mode.
            const Misura g = runMode(m, s.rows, dbPath, outputFile(dir, m));
            f.tempi[m].push_back(g.ms);
            f.cpu[m].push_back(g.cpu);
            // The memory at the whole answer is the largest peak over all rounds.
            f.kbGrande[m] = std::max(f.kbGrande[m], g.kb);
            std::fprintf(stderr, "round %d %s: %.0f ms, cpu %.0f ms, %lld KB\n", r + 1, qPrintable(m), g.ms, g.cpu,
                         static_cast<long long>(g.kb));
        }
        // Checked after every round, so a mismatch stops the run before any figure is written.
        checkSameCsv(dir);
    }
}

// Memory at smaller answers, to show that it does not follow the answer.
void measureSmaller(const Settings &s, const QString &dir, const QString &dbPath, Figures &f)
{
    // Both smaller sizes write to the same "-small" file, so the half-size run overwrites the
    // tenth. With 1000000 rows the answers are 100000 and 500000 rows.
    for (const QString &m : kModes) {
        const QString out = outputFile(dir, m, QStringLiteral("-small"));
        f.kbPiccolo[m] = runMode(m, s.rows / 10, dbPath, out).kb;
        f.kbMedio[m] = runMode(m, s.rows / 2, dbPath, out).kb;
    }
}

QString markdown(const Settings &s, const QString &dir, Figures &f)
{
    const qint64 rows = s.rows;
    const QFileInfo csvInfo(dir + QStringLiteral("/ours-csv.csv"));
    const QFileInfo xlsxInfo(dir + QStringLiteral("/ours-xlsx.xlsx"));
    // The ratios face opposite ways. For CSV, bare / ours is expected to be at least 0.8. For
    // XLSX, ours / bare is expected to be at most 1.5. The wall-clock ratios follow the same
    // directions.
    const double csvRatio = f.medCpu(QStringLiteral("bare-csv")) / f.medCpu(QStringLiteral("ours-csv"));
    const double xlsxRatio = f.medCpu(QStringLiteral("ours-xlsx")) / f.medCpu(QStringLiteral("bare-xlsx"));
    const double csvRatioWall = f.med(QStringLiteral("bare-csv")) / f.med(QStringLiteral("ours-csv"));
    const double xlsxRatioWall = f.med(QStringLiteral("ours-xlsx")) / f.med(QStringLiteral("bare-xlsx"));
    QString md;
    md += QStringLiteral("## Answer export: CSV and XLSX of a %1-row answer\n\n").arg(rows);
    md += QStringLiteral(
              "Machine: %1. Embedded engine, table RIGHE (integer, text with accents and \";\", NUMERIC(15,2), "
              "integer, date, text with one NULL in five), %2 rows, page cache warm. Each measurement in a "
              "child process of its own (peak resident memory VmHWM, engine and client library included); "
              "median of %3 alternating rounds. The two CSV files are compared byte for byte (%4 bytes) "
              "before any time is reported. Run: `build/bench/output/bench_output --results bench/RESULTS.md`.\n\n")
              .arg(bench::machineDescription())
              .arg(rows)
              .arg(s.rounds)
              .arg(csvInfo.size());
    // The peak columns run from the smallest answer to the whole one: tenth, half, then all rows.
    md += QStringLiteral("| what | wall ms | processor ms | peak KB at %1 rows | at %2 rows | at %3 rows |\n"
                         "|---|---:|---:|---:|---:|---:|\n")
              .arg(rows / 10)
              .arg(rows / 2)
              .arg(rows);
    // One table row per mode, each with its label. The mode strings must match kModes.
    const std::pair<const char *, const char *> righe[] = {
        {"bare-csv",
         "bare loop: statement rows as text joined by \";\" (quoted where a value needs it), CP1252, CR LF"},
        {"ours-csv", "our text export (\";\", no header; no row count, as `vardof query --esporta csv` off a "
                     "terminal), same bytes"},
        {"bare-xlsx", "libxlsxwriter alone, constant memory, the same cells"},
        {"ours-xlsx", "our XLSX export (the file then put in place)"},
    };
    for (const auto &[m, testo] : righe)
        md += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 |\n")
                  .arg(QString::fromUtf8(testo))
                  .arg(f.med(QString::fromLatin1(m)), 0, 'f', 0)
                  .arg(f.medCpu(QString::fromLatin1(m)), 0, 'f', 0)
                  .arg(f.kbPiccolo[QString::fromLatin1(m)])
                  .arg(f.kbMedio[QString::fromLatin1(m)])
                  .arg(f.kbGrande[QString::fromLatin1(m)]);
    md += QStringLiteral(
              "\nProcessor time: CSV bare / ours = %1 (target at least 0.8); XLSX ours / libxlsxwriter alone = %2 "
              "(target at most 1.5). Wall clock: %3 and %4. The workbook is %5 bytes.\n")
              .arg(csvRatio, 0, 'f', 2)
              .arg(xlsxRatio, 0, 'f', 2)
              .arg(csvRatioWall, 0, 'f', 2)
              .arg(xlsxRatioWall, 0, 'f', 2)
              .arg(xlsxInfo.size());
    return md;
}

} // namespace

// A child has exactly five arguments after the program name, the first being --child. Anything
// else runs the parent.
int main(int argc, char **argv)
{
    bench::stopOnSignals();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 5 && args.value(0) == QLatin1String("--child"))
        return child(args.value(1), args.value(2).toLongLong(), args.value(3), args.value(4));

    const Settings settings = readSettings(app.arguments());
    const bench::TempFolder tmp(QStringLiteral("bench_output"));
    // With --keep, the files stay in the given folder, and a database already there is reused.
    // Otherwise a temporary folder holds them.
    const QString dir = settings.keep.isEmpty() ? tmp.path() : settings.keep;
    const QString dbPath = prepareDatabase(dir, settings.rows);

    Figures figures;
    runRounds(settings, dir, dbPath, figures);
    measureSmaller(settings, dir, dbPath, figures);

    const QString md = markdown(settings, dir, figures);
    std::fputs(md.toUtf8().constData(), stdout);
    // A failed write of the results section makes the run exit with 1, after the table has already
    // been printed.
    if (!settings.results.isEmpty() && !bench::writeSection(settings.results, QStringLiteral("export"), md))
        return 1;
    return 0;
}
