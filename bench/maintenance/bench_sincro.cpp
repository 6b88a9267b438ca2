// Fast synchronisation: our way of finding the missing keys (the
// destination's engine, or the destination keys read beside the origin's)
// against one prepared count per origin row,
// on the same table, side by side in one run, through the embedded engine
// and through a Firebird server.
//
//   bench_sincro [--rows N] [--rounds R] [--scrittura-asincrona] [--senza-conteggio]
//                [--memoria [--chiave-testo] [--pagine N]] [--solo-server] [--results bench/RESULTS.md]
//
// Ours is the synchronisation as the run does it: the destination's engine
// copies the rows where it reaches the origin (here always), else the
// program does; "ours through the program" forces the second way.
// --memoria measures instead the peak resident memory of ours, and of ours
// through the program, each in a child process of its own (embedded only),
// at N rows: the figure that must not grow with N. With --chiave-testo the
// table is keyed by text; --pagine N gives both databases a page cache of N
// pages (the engine's own memory, which grows with the database up to it).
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
#include "support/ResultsFile.h"
#include "support/Rounds.h"
#include "support/Stop.h"
#include "support/Usage.h"

#include "core/TypedInput.h"
#include "db/Attachment.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "maintenance/TSincroDB.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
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
    bool memory = false;      // peak memory of ours in a child, instead of the rounds
    bool serverOnly = false;  // the embedded engine left out
    bool textKey = false;     // --memoria on a table keyed by text
    int pageBuffers = 0;      // the databases' page cache, in pages (0: the engine's default)
};

Settings readSettings(const QStringList &arguments)
{
    const bench::Options opzioni(
        arguments,
        "uso: bench_sincro [--rows N] [--rounds R] [--scrittura-asincrona] [--senza-conteggio] "
        "[--memoria [--chiave-testo] [--pagine N]] [--solo-server] [--results FILE]",
        {QStringLiteral("--rows"), QStringLiteral("--rounds"), QStringLiteral("--results"), QStringLiteral("--pagine")},
        {QStringLiteral("--scrittura-asincrona"), QStringLiteral("--senza-conteggio"), QStringLiteral("--memoria"),
         QStringLiteral("--solo-server"), QStringLiteral("--chiave-testo")});
    Settings s;
    s.rows = opzioni.number(QStringLiteral("--rows"), 1000000);
    s.rounds = std::max(1, opzioni.number(QStringLiteral("--rounds"), 1));
    s.results = opzioni.text(QStringLiteral("--results"));
    s.asyncWrites = opzioni.has(QStringLiteral("--scrittura-asincrona"));
    s.perRow = !opzioni.has(QStringLiteral("--senza-conteggio"));
    s.memory = opzioni.has(QStringLiteral("--memoria"));
    s.serverOnly = opzioni.has(QStringLiteral("--solo-server"));
    s.textKey = opzioni.has(QStringLiteral("--chiave-testo"));
    s.pageBuffers = opzioni.number(QStringLiteral("--pagine"), 0);
    return s;
}

// The same table keyed by a text of 11 characters ("A0000000001"), for the
// memory of a key the program asks the destination in blocks.
void createArticoliTesto(const bench::Target &t, const QString &name, int rows, int step)
{
    QFile::remove(t.file(name));
    db::Attachment att;
    att.create(t.prefix + t.file(name), t.login + QStringList{QStringLiteral("PAGE_SIZE 8192")});
    bench::exec(
        att, QStringLiteral("CREATE TABLE ARTICOLI (CODICE VARCHAR(11) NOT NULL PRIMARY KEY, DESCRIZIONE VARCHAR(60), "
                            "UNITAMISURA VARCHAR(3), PREZZO NUMERIC(15,2), GIACENZA NUMERIC(15,3), "
                            "DATAULTIMOCARICO DATE)"));
    bench::exec(att,
                QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                               "INSERT INTO ARTICOLI VALUES ('A' || LPAD(:I, 10, '0'), 'Articolo numero ' || :I, 'PZ', "
                               ":I * 0.37, :I * 0.001, DATEADD(MOD(:I, 3650) DAY TO DATE '2015-01-01')); "
                               "I = I + %2; END END")
                    .arg(rows)
                    .arg(step));
    att.disconnect();
}

void gfix(const bench::Target &t, const char *name, const QStringList &what)
{
    QProcess::execute(QStringLiteral("gfix"), QStringList{QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                                          QStringLiteral("-password"), t.login.last().section('=', 1)}
                                                  + what + QStringList{t.prefix + t.file(QString::fromLatin1(name))});
}

void makeDatabases(const bench::Target &t, const Settings &s)
{
    for (const char *name : {"origine.fdb", "destinazione_base.fdb"}) {
        const int step = name[0] == 'o' ? 1 : 2;
        if (s.textKey)
            createArticoliTesto(t, QString::fromLatin1(name), s.rows, step);
        else
            bench::createArticoli(t, QString::fromLatin1(name), s.rows, step, QStringLiteral("Articolo numero"));
        if (s.asyncWrites)
            gfix(t, name, {QStringLiteral("-write"), QStringLiteral("async")});
        // Kept in the database's header: every copy of it opens with it.
        if (s.pageBuffers > 0)
            gfix(t, name, {QStringLiteral("-buffers"), QString::number(s.pageBuffers)});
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
    bool inTheEngine = false; // the way ours went
};

Run runSincroOn(const bench::Target &t, const QString &dest, TSincroDB::Metodo metodo)
{
    const QStringList login = t.login;
    const QString prefix = t.prefix;
    TSincroDB sincro([login, prefix](db::Attachment &att, const QString &dir, const QString &file) {
        att.connect(prefix + dir + file, login);
        return true;
    });
    sincro.setMetodo(metodo);
    sincro.carica({1, QString(), kTipoRecordMancanti, t.file(QStringLiteral("origine.fdb")), QStringLiteral("ARTICOLI"),
                   dest, QStringLiteral("ARTICOLI")});
    const double c0 = cpuSeconds(t);
    QElapsedTimer clock;
    clock.start();
    sincro.VerificaElaborazione();
    sincro.EseguiElaborazione();
    Run run;
    run.seconds = clock.nsecsElapsed() / 1e9;
    run.cpu = cpuSeconds(t) - c0;
    run.copied = sincro.righeCopiate();
    run.inTheEngine = sincro.percorso() == TSincroDB::Percorso::Motore;
    sincro.chiudi();
    return run;
}

Run runSincro(const bench::Target &t, TSincroDB::Metodo metodo)
{
    return runSincroOn(t, freshDestination(t), metodo);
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
    db::Transaction ot(origin, db::TransactionOptions::noWait());
    db::Transaction dt(destination, db::TransactionOptions::noWait());
    const double c0 = cpuSeconds(t);
    QElapsedTimer clock;
    clock.start();
    db::Statement cursor(ot, QStringLiteral("SELECT * FROM ARTICOLI ORDER BY CODICE"), db::ParamStyle::AsWritten);
    db::Statement insert(
        dt,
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
Run runEngineCopy(const bench::Target &t, bool findMissing)
{
    const QString dest = freshDestination(t);
    db::Attachment destination;
    destination.connect(t.prefix + dest, t.login);
    db::Transaction dt(destination, db::TransactionOptions::noWait());
    const QString user = t.login.value(0).section(QLatin1Char('='), 1);
    const QString password = t.login.value(1).section(QLatin1Char('='), 1);
    const QString sql =
        QStringLiteral("EXECUTE BLOCK RETURNS (N INTEGER) AS "
                       "DECLARE C INTEGER; DECLARE D VARCHAR(60); DECLARE U VARCHAR(3); DECLARE P NUMERIC(15,2); "
                       "DECLARE G NUMERIC(15,3); DECLARE A DATE; "
                       "BEGIN N = 0; "
                       "FOR EXECUTE STATEMENT 'SELECT CODICE, DESCRIZIONE, UNITAMISURA, PREZZO, GIACENZA, "
                       "DATAULTIMOCARICO FROM ARTICOLI %4 ORDER BY CODICE' "
                       "ON EXTERNAL DATA SOURCE %1 AS USER %2 PASSWORD %3 "
                       "INTO :C, :D, :U, :P, :G, :A DO %5BEGIN "
                       "INSERT INTO ARTICOLI (CODICE, DESCRIZIONE, UNITAMISURA, PREZZO, GIACENZA, DATAULTIMOCARICO) "
                       "VALUES (:C, :D, :U, :P, :G, :A); N = N + 1; END "
                       "SUSPEND; END")
            .arg(core::quotedLiteral(t.file(QStringLiteral("origine.fdb"))), core::quotedLiteral(user),
                 core::quotedLiteral(password), findMissing ? QString() : QStringLiteral("WHERE MOD(CODICE, 2) = 0"),
                 findMissing ? QStringLiteral("IF (NOT EXISTS (SELECT 1 FROM ARTICOLI WHERE CODICE = :C)) THEN ")
                             : QString());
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

enum Variant { PerRowCount, Ours, Program, ClientFloor, EngineCopy, EngineFinding, kVariants };
const char *const kVariantNames[kVariants] = {"per-row count", "ours",        "ours through the program",
                                              "client floor",  "engine copy", "engine finding the missing rows"};

Run runVariant(int v, const bench::Target &t)
{
    switch (v) {
    case EngineCopy: return runEngineCopy(t, false);
    case EngineFinding: return runEngineCopy(t, true);
    case ClientFloor: return runFloor(t);
    case Ours: return runSincro(t, TSincroDB::Metodo::NelMotore);
    case Program: return runSincro(t, TSincroDB::Metodo::Confronto);
    default: return runSincro(t, TSincroDB::Metodo::ConteggioPerRiga);
    }
}

// The rounds on one engine: seconds and CPU of every run, the rows each
// variant copied last.
struct Rounds
{
    std::vector<double> wall[kVariants];
    std::vector<double> cpu[kVariants];
    qint64 copied[kVariants] = {};
    bool oursInTheEngine = true; // every run of ours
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
            if (v == Ours)
                r.oursInTheEngine = r.oursInTheEngine && run.inTheEngine;
            r.wall[v].push_back(run.seconds);
            r.cpu[v].push_back(run.cpu);
            std::fprintf(stderr, "  %s: %.2f s (CPU %.2f s)%s, load %s\n", kVariantNames[v], run.seconds, run.cpu,
                         v == Ours ? (run.inTheEngine ? " in the engine" : " through the program") : "",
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
            bench::failRun(QStringLiteral("copied rows differ: %1 / %2 / %3 / %4 / %5 / %6")
                               .arg(r.copied[0])
                               .arg(r.copied[1])
                               .arg(r.copied[2])
                               .arg(r.copied[3])
                               .arg(r.copied[4])
                               .arg(r.copied[5]));
}

QString tableRow(const bench::Target &t, const Settings &s, const Rounds &r)
{
    const auto spread = [&](int v) { return bench::spread(r.wall[v], r.medianCpu(v)); };
    const auto ratio = [&](int v, int floor) {
        return QStringLiteral("%1 (%2)")
            .arg(r.medianWall(v) / r.medianWall(floor), 0, 'f', 2)
            .arg(r.medianCpu(v) / std::max(1e-9, r.medianCpu(floor)), 0, 'f', 2);
    };
    return QStringLiteral("| %1 | %2 / %3 | %4 | %5 | %6 | %7 | %8 | %9 | %10 | %11 | %12 | %13 | %14 | %15 to %16 |\n")
        .arg(t.label)
        .arg(s.rows)
        .arg((s.rows + 1) / 2)
        .arg(r.copied[Ours])
        .arg(r.oursInTheEngine ? QStringLiteral("engine") : QStringLiteral("program"))
        .arg(spread(Ours))
        .arg(spread(EngineCopy))
        .arg(ratio(Ours, EngineCopy))
        .arg(spread(EngineFinding))
        .arg(ratio(Ours, EngineFinding))
        .arg(spread(Program))
        .arg(ratio(Program, EngineCopy))
        .arg(spread(ClientFloor))
        .arg(s.perRow ? spread(PerRowCount) : QStringLiteral("-"))
        .arg(r.loadBefore, r.loadAfter);
}

const char *const kTableHead =
    "| engine | rows (origin / destination before) | copied | ours' way | ours s (CPU) | engine copy s (CPU) | "
    "ours / engine copy, wall (CPU) | engine finding the missing rows s (CPU) | ours / engine finding, wall (CPU) | "
    "ours through the program s (CPU) | through the program / engine copy, wall (CPU) | "
    "client floor s (CPU) | per-row count s (CPU) | load before to after |\n"
    "|---|---:|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|\n";

// The section of RESULTS.md: how it was measured, the table, the floors.
QString section(const Settings &s, const QString &table)
{
    return QStringLiteral("## Fast synchronisation against the engine's own copy of the missing rows\n\n"
                          "Machine: %1. Table ARTICOLI (INTEGER key, VARCHAR(60), VARCHAR(3), NUMERIC(15,2), "
                          "NUMERIC(15,3), DATE); the destination holds every other row, so half the origin is "
                          "copied. Every variant runs on a fresh copy of the same destination file (forced writes "
                          "on, as created) and copies the same rows (checked). Ours: the whole synchronisation as "
                          "the run does it (check, count of the origin for the progress, copy, commit); its way is "
                          "the one it took in every round. Ours through the program: the same with the copy forced "
                          "through the program (the destination keys read in order beside the origin's, the ordered "
                          "origin read on a second thread, the missing rows sent in blocks of inserts). Seconds as min "
                          "/ median / max of %2 "
                          "alternating round(s), the median's CPU in parentheses. Server: the private Firebird 3 "
                          "SuperServer of scripts/fbserver.sh over localhost TCP. Run: `bench_sincro --rows %3 "
                          "--rounds %2 --results bench/RESULTS.md`.\n\n")
               .arg(bench::machineDescription())
               .arg(s.rounds)
               .arg(s.rows)
           + table
           + QStringLiteral(
               "\nClient floor: the origin read through the same ordered cursor and each missing row inserted with one "
               "prepared insert, the missing keys known beforehand (nothing spent on finding them), one commit. "
               "Engine copy: exactly the missing rows copied by the engine itself, one EXECUTE BLOCK in the "
               "destination reading them from the origin as an external data source (FOR EXECUTE STATEMENT ... ON "
               "EXTERNAL), one commit; no row passes through a client. Engine finding the missing rows: the same block "
               "reading every origin row and inserting those whose key the destination lacks (NOT EXISTS on its "
               "primary key), the engine's own way to the rows without knowing them beforehand. Target: ours at most "
               "1.2 x the engine copy. CPU "
               "is this process's (the embedded engine included) plus, through the server, the server process's.\n");
}

// ---- peak memory, each variant in a child process of its own --------------------

// The child: one synchronisation of `dest` from the folder's origin, then
// "seconds cpu peakKB copied engine|program" on its standard output.
int memoryChild(const QStringList &a)
{
    const bench::Target t = bench::embeddedTarget(a.value(2));
    const bool program = a.value(4) == QLatin1String("program");
    const Run run = runSincroOn(t, a.value(3), program ? TSincroDB::Metodo::Confronto : TSincroDB::Metodo::NelMotore);
    std::printf("%.3f %.3f %lld %lld %s\n", run.seconds, run.cpu, static_cast<long long>(bench::peakResidentKb()),
                static_cast<long long>(run.copied), run.inTheEngine ? "engine" : "program");
    return 0;
}

void measureMemory(const bench::Target &t, const Settings &s)
{
    for (const char *way : {"engine", "program"}) {
        const QString dest = freshDestination(t);
        QProcess p;
        const bool ok = bench::runChild(p, QCoreApplication::applicationFilePath(),
                                        {QStringLiteral("--figlio-memoria"), t.dir, dest, QString::fromLatin1(way)});
        const QList<QByteArray> w = p.readAllStandardOutput().trimmed().split(' ');
        if (!ok || w.size() != 5)
            bench::failRun(QStringLiteral("misura della memoria fallita: %1")
                               .arg(QString::fromLocal8Bit(p.readAllStandardError())));
        std::printf("| %d | %s | %s | %s s (CPU %s s) | %s KB | %s |\n", s.rows, way, w[4].constData(),
                    w[0].constData(), w[1].constData(), w[2].constData(), w[3].constData());
    }
}

} // namespace

int main(int argc, char **argv)
{
    bench::stopOnSignals();
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--figlio-memoria") == 0)
        return memoryChild(app.arguments());
    const Settings settings = readSettings(app.arguments());

    const bench::TempFolder tmp(QStringLiteral("bench_sincro"));
    std::vector<bench::Target> targets{bench::embeddedTarget(tmp.path())};
    if (const auto server = bench::serverTarget())
        targets.push_back(*server);
    if (settings.serverOnly && !settings.memory) {
        if (targets.size() < 2)
            bench::failRun(
                QStringLiteral("nessun server: VARDOF_TEST_FB_PORT, VARDOF_TEST_FB_PASSWORD, VARDOF_TEST_FB_DIR"));
        targets.erase(targets.begin());
    }

    if (settings.memory) {
        std::printf("| rows | asked | way taken | time | peak resident | copied |\n|---:|---|---|---:|---:|---:|\n");
        std::fprintf(stderr, "load %s\n", qPrintable(bench::loadAverages()));
        makeDatabases(targets.front(), settings);
        measureMemory(targets.front(), settings);
        removeDatabases(targets.front());
        std::fprintf(stderr, "load %s\n", qPrintable(bench::loadAverages()));
        return 0;
    }
    QString table = QString::fromLatin1(kTableHead);
    for (const bench::Target &t : targets) {
        std::fprintf(stderr, "%s: preparing %d rows...\n", qPrintable(t.label), settings.rows);
        makeDatabases(t, settings);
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
