// Fast synchronisation: our way of finding the missing keys (the
// destination keys read once) against one prepared count per origin row,
// on the same table, side by side in one run, through the embedded engine
// and through a Firebird server.
//
//   bench_sincro [--rows N] [--rounds R] [--scrittura-asincrona] [--senza-conteggio]
//                [--results bench/RESULTS.md]
//
// --senza-conteggio leaves out the per-row count (through a server it takes
// minutes a round, and the targets are against the floors).
//
// Two floors beside them: the client floor (the origin read through the
// same ordered cursor, each missing row inserted by one prepared insert, the
// missing keys known beforehand) and the engine's own copy of exactly the
// missing rows, with no client at all: one EXECUTE BLOCK in the destination
// reading the origin's missing rows as an external data source and
// inserting them.
//
// The table has N rows (default 1000000); the destination starts with every
// other row, so half of the origin is copied. Each round restores the
// destination file and runs every variant, the order reversed every other round.
// The server variant runs when VARDOF_TEST_FB_PORT, VARDOF_TEST_FB_PASSWORD
// and VARDOF_TEST_FB_DIR name a server (scripts/fbserver.sh starts one).

#include "support/Databases.h"
#include "support/Options.h"
#include "support/Stop.h"
#include "support/ResultsFile.h"
#include "support/Usage.h"

#include "core/TypedInput.h"
#include "db/Attachment.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "maintenance/SincroDB.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vardof;
using namespace vardof::maintenance;

namespace {

struct Settings
{
    int rows = 1000000;
    int rounds = 1;
    QString results;
    bool asyncWrites = false; // destination files with forced writes off (gfix -write async)
    bool perRow = true;       // the per-row count measured too
};

Settings readSettings(const QStringList &arguments)
{
    const bench::Options opzioni(arguments,
                                 "uso: bench_sincro [--rows N] [--rounds R] [--scrittura-asincrona] [--senza-conteggio] [--results FILE]",
                                 {QStringLiteral("--rows"), QStringLiteral("--rounds"), QStringLiteral("--results")},
                                 {QStringLiteral("--scrittura-asincrona"), QStringLiteral("--senza-conteggio")});
    Settings s;
    s.rows = opzioni.number(QStringLiteral("--rows"), 1000000);
    s.rounds = std::max(1, opzioni.number(QStringLiteral("--rounds"), 1));
    s.results = opzioni.text(QStringLiteral("--results"));
    s.asyncWrites = opzioni.has(QStringLiteral("--scrittura-asincrona"));
    s.perRow = !opzioni.has(QStringLiteral("--senza-conteggio"));
    return s;
}

void makeDatabases(const bench::Target &t, int rows, bool asyncWrites)
{
    for (const char *name : {"origine.fdb", "destinazione_base.fdb"}) {
        bench::createArticoli(t, QString::fromLatin1(name), rows, name[0] == 'o' ? 1 : 2,
                              QStringLiteral("Articolo numero"));
        if (asyncWrites)
            QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                                       QStringLiteral("-password"), t.login.last().section('=', 1),
                                                       QStringLiteral("-write"), QStringLiteral("async"),
                                                       t.prefix + t.file(QString::fromLatin1(name))});
    }
}

void removeDatabases(const bench::Target &t)
{
    for (const char *name : {"origine.fdb", "destinazione_base.fdb", "destinazione.fdb"})
        QFile::remove(t.file(QString::fromLatin1(name)));
}

// This process's CPU seconds and, through a server, the server's.
double cpuSeconds(const bench::Target &t)
{
    return bench::cpuSeconds() + bench::cpuSecondsOf(t.serverPid);
}

// A fresh copy of the destination as it was made, for each run.
QString freshDestination(const bench::Target &t)
{
    const QString dest = t.file(QStringLiteral("destinazione.fdb"));
    bench::freshCopy(t.file(QStringLiteral("destinazione_base.fdb")), dest);
    return dest;
}

// One run of a variant: its seconds, its CPU seconds and the rows it copied.
struct Run
{
    double seconds = 0;
    double cpu = 0;
    qint64 copied = 0;
};

Run runSincro(const bench::Target &t, TSincroDB::Metodo metodo)
{
    const QString dest = freshDestination(t);

    const QStringList login = t.login;
    const QString prefix = t.prefix;
    TSincroDB sincro([login, prefix](db::Attachment &att, const QString &dir, const QString &file) {
        att.connect(prefix + dir + file, login);
        return true;
    });
    sincro.setMetodo(metodo);
    sincro.carica({1, QString(), kTipoRecordMancanti, t.file(QStringLiteral("origine.fdb")),
                   QStringLiteral("ARTICOLI"), dest, QStringLiteral("ARTICOLI")});
    const double c0 = cpuSeconds(t);
    QElapsedTimer clock;
    clock.start();
    sincro.VerificaElaborazione();
    sincro.EseguiElaborazione();
    Run run;
    run.seconds = clock.nsecsElapsed() / 1e9;
    run.cpu = cpuSeconds(t) - c0;
    run.copied = sincro.righeCopiate();
    sincro.chiudi();
    return run;
}

// The floor: what any synchronisation must do here, with nothing spent on
// finding the missing keys (known beforehand: the destination holds the odd
// codes). The origin read through the same ordered cursor, each missing row
// inserted with one prepared insert, one commit.
Run runFloor(const bench::Target &t)
{
    const QString dest = freshDestination(t);
    db::Attachment origin, destination;
    origin.connect(t.prefix + t.file(QStringLiteral("origine.fdb")), t.login);
    destination.connect(t.prefix + dest, t.login);
    db::Transaction ot(origin, {QStringLiteral("concurrency"), QStringLiteral("nowait")});
    db::Transaction dt(destination, {QStringLiteral("concurrency"), QStringLiteral("nowait")});
    const double c0 = cpuSeconds(t);
    QElapsedTimer clock;
    clock.start();
    db::Statement cursor(ot, QStringLiteral("SELECT * FROM ARTICOLI ORDER BY CODICE"), db::ParamStyle::AsWritten);
    db::Statement insert(dt,
                         QStringLiteral("INSERT INTO ARTICOLI(CODICE,DESCRIZIONE,UNITAMISURA,PREZZO,GIACENZA,DATAULTIMOCARICO) "
                                        "VALUES(?,?,?,?,?,?)"),
                         db::ParamStyle::AsWritten);
    insert.prepare();
    db::ResultSet rs = cursor.open();
    Run run;
    while (rs.next()) {
        if (rs.toInt64(0).value_or(1) % 2 != 0)
            continue;
        for (int i = 0; i < 6; ++i)
            insert.setParam(i, rs.value(i));
        insert.execute();
        ++run.copied;
    }
    rs.close();
    dt.commit();
    run.seconds = clock.nsecsElapsed() / 1e9;
    run.cpu = cpuSeconds(t) - c0;
    return run;
}

// The engine's floor: the missing rows (the even codes) copied by the
// engine itself, inside the destination, the origin read as an external
// data source of the same engine; no row passes through a client.
Run runEngineCopy(const bench::Target &t)
{
    const QString dest = freshDestination(t);
    db::Attachment destination;
    destination.connect(t.prefix + dest, t.login);
    db::Transaction dt(destination, {QStringLiteral("concurrency"), QStringLiteral("nowait")});
    const QString user = t.login.value(0).section(QLatin1Char('='), 1);
    const QString password = t.login.value(1).section(QLatin1Char('='), 1);
    const QString sql =
        QStringLiteral("EXECUTE BLOCK RETURNS (N INTEGER) AS "
                       "DECLARE C INTEGER; DECLARE D VARCHAR(60); DECLARE U VARCHAR(3); DECLARE P NUMERIC(15,2); "
                       "DECLARE G NUMERIC(15,3); DECLARE A DATE; "
                       "BEGIN N = 0; "
                       "FOR EXECUTE STATEMENT 'SELECT CODICE, DESCRIZIONE, UNITAMISURA, PREZZO, GIACENZA, "
                       "DATAULTIMOCARICO FROM ARTICOLI WHERE MOD(CODICE, 2) = 0 ORDER BY CODICE' "
                       "ON EXTERNAL DATA SOURCE %1 AS USER %2 PASSWORD %3 "
                       "INTO :C, :D, :U, :P, :G, :A DO BEGIN "
                       "INSERT INTO ARTICOLI (CODICE, DESCRIZIONE, UNITAMISURA, PREZZO, GIACENZA, DATAULTIMOCARICO) "
                       "VALUES (:C, :D, :U, :P, :G, :A); N = N + 1; END "
                       "SUSPEND; END")
            .arg(core::quotedLiteral(t.file(QStringLiteral("origine.fdb"))), core::quotedLiteral(user),
                 core::quotedLiteral(password));
    const double c0 = cpuSeconds(t);
    QElapsedTimer clock;
    clock.start();
    Run run;
    {
        db::Statement copy(dt, sql, db::ParamStyle::AsWritten);
        db::ResultSet rs = copy.open();
        run.copied = rs.next() ? rs.toInt64(0).value_or(0) : 0;
        rs.close();
    }
    dt.commit();
    run.seconds = clock.nsecsElapsed() / 1e9;
    run.cpu = cpuSeconds(t) - c0;
    return run;
}

// ---- the run, step by step -------------------------------------------------

enum Variant { PerRowCount, Ours, ClientFloor, EngineCopy, kVariants };
const char *const kVariantNames[kVariants] = {"per-row count", "ours", "client floor", "engine copy"};

Run runVariant(int v, const bench::Target &t)
{
    switch (v) {
    case EngineCopy:
        return runEngineCopy(t);
    case ClientFloor:
        return runFloor(t);
    case Ours:
        return runSincro(t, TSincroDB::Metodo::Confronto);
    default:
        return runSincro(t, TSincroDB::Metodo::ConteggioPerRiga);
    }
}

// The rounds on one engine: seconds and CPU of every run, the rows each
// variant copied last.
struct Rounds
{
    std::vector<double> wall[kVariants];
    std::vector<double> cpu[kVariants];
    qint64 copied[kVariants] = {0, 0, 0, 0};
    QString loadBefore;
    QString loadAfter;

    double medianWall(int v) const { return bench::median(wall[v]); }
    double medianCpu(int v) const { return bench::median(cpu[v]); }
};

// Four variants per round (three without the per-row count), the order
// reversed every other round.
Rounds runRounds(const bench::Target &t, const Settings &s)
{
    Rounds r;
    r.loadBefore = bench::loadAverages();
    for (int round = 0; round < s.rounds; ++round) {
        for (int k = 0; k < kVariants; ++k) {
            const int v = round % 2 ? kVariants - 1 - k : k;
            if (v == PerRowCount && !s.perRow)
                continue;
            const Run run = runVariant(v, t);
            r.copied[v] = run.copied;
            r.wall[v].push_back(run.seconds);
            r.cpu[v].push_back(run.cpu);
            std::fprintf(stderr, "  %s: %.2f s (CPU %.2f s), load %s\n", kVariantNames[v], run.seconds, run.cpu,
                         qPrintable(bench::loadAverages()));
        }
    }
    r.loadAfter = bench::loadAverages();
    return r;
}

// Every variant measured copied the same rows, and some, or no time is
// reported.
void checkSameCopies(const Rounds &r, bool perRow)
{
    for (int v = perRow ? PerRowCount + 1 : ClientFloor; v < kVariants; ++v)
        if (r.copied[v] != r.copied[Ours] || r.copied[v] == 0)
            bench::failRun(QStringLiteral("copied rows differ: %1 / %2 / %3 / %4")
                               .arg(r.copied[0])
                               .arg(r.copied[1])
                               .arg(r.copied[2])
                               .arg(r.copied[3]));
}

QString tableRow(const bench::Target &t, const Settings &s, const Rounds &r)
{
    const auto spread = [&](int v) { return bench::spread(r.wall[v], r.medianCpu(v)); };
    return QStringLiteral("| %1 | %2 / %3 | %4 | %5 | %6 | %7 | %8 | %9 | %10 (%11) | %12 to %13 |\n")
        .arg(t.label)
        .arg(s.rows)
        .arg((s.rows + 1) / 2)
        .arg(r.copied[Ours])
        .arg(spread(PerRowCount))
        .arg(spread(Ours))
        .arg(s.perRow ? QString::number(r.medianWall(PerRowCount) / r.medianWall(Ours), 'f', 1) : QStringLiteral("-"))
        .arg(spread(ClientFloor))
        .arg(spread(EngineCopy))
        .arg(r.medianWall(Ours) / r.medianWall(EngineCopy), 0, 'f', 2)
        .arg(r.medianCpu(Ours) / std::max(1e-9, r.medianCpu(EngineCopy)), 0, 'f', 2)
        .arg(r.loadBefore, r.loadAfter);
}

// The section of RESULTS.md: how it was measured, the table, the floors.
QString section(const Settings &s, const QString &table)
{
    return QStringLiteral("## Fast synchronisation: missing keys found in one pass against one count per row\n\n"
                          "Machine: %1. Table ARTICOLI (INTEGER key, VARCHAR(60), VARCHAR(3), NUMERIC(15,2), "
                          "NUMERIC(15,3), DATE); the destination holds every other row, so half the origin is "
                          "copied. Both methods run the whole synchronisation (check, ordered origin cursor, "
                          "inserts, commit) on a fresh copy of the same destination file and copy the same rows. "
                          "Per-row count: the method as first written, one prepared count and, when missing, one "
                          "prepared insert per origin row. Ours: the destination keys read once and looked up in "
                          "memory, the missing rows sent in blocks of inserts. Destination files as created "
                          "(forced writes on). Seconds as min / median / max of %2 "
                          "alternating round(s), the median's CPU in parentheses. Server: the private Firebird 3 SuperServer of scripts/fbserver.sh "
                          "over localhost TCP. Run: `bench_sincro --rows %3 --rounds %2 --results bench/RESULTS.md`.\n\n")
               .arg(bench::machineDescription())
               .arg(s.rounds)
               .arg(s.rows)
        + table
        + QStringLiteral(
            "\nClient floor: the origin read through the same ordered cursor and each missing row inserted with one "
            "prepared insert, the missing keys known beforehand (nothing spent on finding them), one commit. "
            "Engine copy: exactly the missing rows copied by the engine itself, one EXECUTE BLOCK in the "
            "destination reading them from the origin as an external data source (FOR EXECUTE STATEMENT ... ON "
            "EXTERNAL), one commit; no row passes through a client. Target: ours at most 1.2 x the engine copy. CPU is this process's (the embedded engine "
            "included) plus, through the server, the server process's. On a shared machine the wall-clock "
            "figures carry the other work's noise (and the disk flush of each commit); the CPU figures do not.\n");
}

} // namespace

int main(int argc, char **argv)
{
    bench::stopOnSignals();
    QCoreApplication app(argc, argv);
    const Settings settings = readSettings(app.arguments());

    const bench::TempFolder tmp(QStringLiteral("bench_sincro"));
    std::vector<bench::Target> targets{bench::embeddedTarget(tmp.path())};
    if (const auto server = bench::serverTarget())
        targets.push_back(*server);

    QString table = QStringLiteral(
        "| engine | rows (origin / destination before) | copied | per-row count s (CPU) | ours s (CPU) | speed-up | "
        "client floor s (CPU) | engine copy s (CPU) | ours / engine copy (CPU) | load |\n"
        "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const bench::Target &t : targets) {
        std::fprintf(stderr, "%s: preparing %d rows...\n", qPrintable(t.label), settings.rows);
        makeDatabases(t, settings.rows, settings.asyncWrites);
        const Rounds rounds = runRounds(t, settings);
        checkSameCopies(rounds, settings.perRow);
        table += tableRow(t, settings, rounds);
        removeDatabases(t);
    }
    std::fputs(table.toLocal8Bit().constData(), stdout);

    if (!settings.results.isEmpty())
        bench::writeSection(settings.results, QStringLiteral("maintenance"), section(settings, table));
    return 0;
}
