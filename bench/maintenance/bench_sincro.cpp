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

// Destination files with forced writes off (gfix -write async), on request.
bool g_asyncWrites = false;

void makeDatabases(const bench::Target &t, int rows)
{
    for (const char *name : {"origine.fdb", "destinazione_base.fdb"}) {
        bench::createArticoli(t, QString::fromLatin1(name), rows, name[0] == 'o' ? 1 : 2,
                              QStringLiteral("Articolo numero"));
        if (g_asyncWrites)
            QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                                       QStringLiteral("-password"), t.login.last().section('=', 1),
                                                       QStringLiteral("-write"), QStringLiteral("async"),
                                                       t.prefix + t.file(QString::fromLatin1(name))});
    }
}

// The server's process, whose CPU counts with ours (0 embedded).
qint64 g_serverPid = 0;

// This process's CPU seconds and, through a server, the server's.
double cpuSeconds()
{
    return bench::cpuSeconds() + bench::cpuSecondsOf(g_serverPid);
}

// A fresh copy of the destination as it was made, for each run.
QString freshDestination(const bench::Target &t)
{
    const QString dest = t.file(QStringLiteral("destinazione.fdb"));
    bench::freshCopy(t.file(QStringLiteral("destinazione_base.fdb")), dest);
    return dest;
}

double runOnce(const bench::Target &t, TSincroDB::Metodo metodo, qint64 &copied, double &cpu)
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
    const double c0 = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    sincro.VerificaElaborazione();
    sincro.EseguiElaborazione();
    const double seconds = clock.nsecsElapsed() / 1e9;
    cpu = cpuSeconds() - c0;
    copied = sincro.righeCopiate();
    sincro.chiudi();
    return seconds;
}

// The floor: what any synchronisation must do here, with nothing spent on
// finding the missing keys (known beforehand: the destination holds the odd
// codes). The origin read through the same ordered cursor, each missing row
// inserted with one prepared insert, one commit.
double runFloor(const bench::Target &t, qint64 &copied, double &cpu)
{
    const QString dest = freshDestination(t);
    db::Attachment origin, destination;
    origin.connect(t.prefix + t.file(QStringLiteral("origine.fdb")), t.login);
    destination.connect(t.prefix + dest, t.login);
    db::Transaction ot(origin, {QStringLiteral("concurrency"), QStringLiteral("nowait")});
    db::Transaction dt(destination, {QStringLiteral("concurrency"), QStringLiteral("nowait")});
    const double c0 = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    db::Statement cursor(ot, QStringLiteral("SELECT * FROM ARTICOLI ORDER BY CODICE"), db::ParamStyle::AsWritten);
    db::Statement insert(dt,
                         QStringLiteral("INSERT INTO ARTICOLI(CODICE,DESCRIZIONE,UNITAMISURA,PREZZO,GIACENZA,DATAULTIMOCARICO) "
                                        "VALUES(?,?,?,?,?,?)"),
                         db::ParamStyle::AsWritten);
    insert.prepare();
    db::ResultSet rs = cursor.open();
    copied = 0;
    while (rs.next()) {
        if (rs.toInt64(0).value_or(1) % 2 != 0)
            continue;
        for (int i = 0; i < 6; ++i)
            insert.setParam(i, rs.value(i));
        insert.execute();
        ++copied;
    }
    rs.close();
    dt.commit();
    const double seconds = clock.nsecsElapsed() / 1e9;
    cpu = cpuSeconds() - c0;
    return seconds;
}

// The engine's floor: the missing rows (the even codes) copied by the
// engine itself, inside the destination, the origin read as an external
// data source of the same engine; no row passes through a client.
double runEngineCopy(const bench::Target &t, qint64 &copied, double &cpu)
{
    const QString dest = freshDestination(t);
    db::Attachment destination;
    destination.connect(t.prefix + dest, t.login);
    db::Transaction dt(destination, {QStringLiteral("concurrency"), QStringLiteral("nowait")});
    const auto quoted = [](QString text) { return text.replace(QLatin1Char('\''), QStringLiteral("''")); };
    const QString user = t.login.value(0).section(QLatin1Char('='), 1);
    const QString password = t.login.value(1).section(QLatin1Char('='), 1);
    const QString sql =
        QStringLiteral("EXECUTE BLOCK RETURNS (N INTEGER) AS "
                       "DECLARE C INTEGER; DECLARE D VARCHAR(60); DECLARE U VARCHAR(3); DECLARE P NUMERIC(15,2); "
                       "DECLARE G NUMERIC(15,3); DECLARE A DATE; "
                       "BEGIN N = 0; "
                       "FOR EXECUTE STATEMENT 'SELECT CODICE, DESCRIZIONE, UNITAMISURA, PREZZO, GIACENZA, "
                       "DATAULTIMOCARICO FROM ARTICOLI WHERE MOD(CODICE, 2) = 0 ORDER BY CODICE' "
                       "ON EXTERNAL DATA SOURCE '%1' AS USER '%2' PASSWORD '%3' "
                       "INTO :C, :D, :U, :P, :G, :A DO BEGIN "
                       "INSERT INTO ARTICOLI (CODICE, DESCRIZIONE, UNITAMISURA, PREZZO, GIACENZA, DATAULTIMOCARICO) "
                       "VALUES (:C, :D, :U, :P, :G, :A); N = N + 1; END "
                       "SUSPEND; END")
            .arg(quoted(t.file(QStringLiteral("origine.fdb"))), quoted(user), quoted(password));
    const double c0 = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    {
        db::Statement copy(dt, sql, db::ParamStyle::AsWritten);
        db::ResultSet rs = copy.open();
        copied = rs.next() ? rs.toInt64(0).value_or(0) : 0;
        rs.close();
    }
    dt.commit();
    const double seconds = clock.nsecsElapsed() / 1e9;
    cpu = cpuSeconds() - c0;
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    bench::stopOnSignals();
    QCoreApplication app(argc, argv);
    const bench::Options opzioni(app.arguments(),
                                 "uso: bench_sincro [--rows N] [--rounds R] [--scrittura-asincrona] [--senza-conteggio] [--results FILE]",
                                 {QStringLiteral("--rows"), QStringLiteral("--rounds"), QStringLiteral("--results")},
                                 {QStringLiteral("--scrittura-asincrona"), QStringLiteral("--senza-conteggio")});
    const int rows = opzioni.number(QStringLiteral("--rows"), 1000000);
    const int rounds = std::max(1, opzioni.number(QStringLiteral("--rounds"), 1));
    const QString results = opzioni.text(QStringLiteral("--results"));
    g_asyncWrites = opzioni.has(QStringLiteral("--scrittura-asincrona"));
    const bool perRow = !opzioni.has(QStringLiteral("--senza-conteggio"));

    const bench::TempFolder tmp(QStringLiteral("bench_sincro"));
    std::vector<bench::Target> targets{bench::embeddedTarget(tmp.path())};
    if (const auto server = bench::serverTarget())
        targets.push_back(*server);

    QString table = QStringLiteral(
        "| engine | rows (origin / destination before) | copied | per-row count s (CPU) | ours s (CPU) | speed-up | "
        "client floor s (CPU) | engine copy s (CPU) | ours / engine copy (CPU) | load |\n"
        "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const bench::Target &t : targets) {
        g_serverPid = t.serverPid;
        std::fprintf(stderr, "%s: preparing %d rows...\n", qPrintable(t.label), rows);
        makeDatabases(t, rows);
        // Four variants per round (three without the per-row count), the
        // order reversed every other round.
        constexpr int kVariants = 4;
        std::vector<double> wall[kVariants], cpu[kVariants];
        qint64 copied[kVariants] = {0, 0, 0, 0};
        const char *names[kVariants] = {"per-row count", "ours", "client floor", "engine copy"};
        const QString loadBefore = bench::loadAverages();
        for (int r = 0; r < rounds; ++r) {
            for (int k = 0; k < kVariants; ++k) {
                const int v = r % 2 ? kVariants - 1 - k : k;
                if (v == 0 && !perRow)
                    continue;
                double c = 0;
                const double s = v == 3   ? runEngineCopy(t, copied[v], c)
                                 : v == 2 ? runFloor(t, copied[v], c)
                                          : runOnce(t, v == 1 ? TSincroDB::Metodo::Confronto : TSincroDB::Metodo::ConteggioPerRiga,
                                                    copied[v], c);
                wall[v].push_back(s);
                cpu[v].push_back(c);
                std::fprintf(stderr, "  %s: %.2f s (CPU %.2f s), load %s\n", names[v], s, c,
                             qPrintable(bench::loadAverages()));
            }
        }
        const QString loadAfter = bench::loadAverages();
        for (int v = perRow ? 1 : 2; v < kVariants; ++v)
            if (copied[v] != copied[1] || copied[v] == 0)
                bench::failRun(QStringLiteral("copied rows differ: %1 / %2 / %3 / %4")
                                   .arg(copied[0])
                                   .arg(copied[1])
                                   .arg(copied[2])
                                   .arg(copied[3]));
        double w[kVariants], c[kVariants];
        for (int v = 0; v < kVariants; ++v) {
            w[v] = vardof::bench::median(wall[v]);
            c[v] = vardof::bench::median(cpu[v]);
        }
        const auto spread = [&](int v) {
            if (wall[v].empty())
                return QStringLiteral("-");
            const auto [lo, hi] = std::minmax_element(wall[v].begin(), wall[v].end());
            return QStringLiteral("%1 / %2 / %3 (%4)")
                .arg(*lo, 0, 'f', 2)
                .arg(w[v], 0, 'f', 2)
                .arg(*hi, 0, 'f', 2)
                .arg(c[v], 0, 'f', 2);
        };
        table += QStringLiteral("| %1 | %2 / %3 | %4 | %5 | %6 | %7 | %8 | %9 | %10 (%11) | %12 to %13 |\n")
                     .arg(t.label)
                     .arg(rows)
                     .arg((rows + 1) / 2)
                     .arg(copied[1])
                     .arg(spread(0))
                     .arg(spread(1))
                     .arg(perRow ? QString::number(w[0] / w[1], 'f', 1) : QStringLiteral("-"))
                     .arg(spread(2))
                     .arg(spread(3))
                     .arg(w[1] / w[3], 0, 'f', 2)
                     .arg(c[1] / std::max(1e-9, c[3]), 0, 'f', 2)
                     .arg(loadBefore, loadAfter);
        for (const char *name : {"origine.fdb", "destinazione_base.fdb", "destinazione.fdb"})
            QFile::remove(t.file(QString::fromLatin1(name)));
    }
    std::fputs(table.toLocal8Bit().constData(), stdout);

    if (!results.isEmpty()) {
        const QString section =
            QStringLiteral("## Fast synchronisation: missing keys found in one pass against one count per row\n\n"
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
                .arg(rounds)
                .arg(rows)
            + table
            + QStringLiteral(
                "\nClient floor: the origin read through the same ordered cursor and each missing row inserted with one "
                "prepared insert, the missing keys known beforehand (nothing spent on finding them), one commit. "
                "Engine copy: exactly the missing rows copied by the engine itself, one EXECUTE BLOCK in the "
                "destination reading them from the origin as an external data source (FOR EXECUTE STATEMENT ... ON "
                "EXTERNAL), one commit; no row passes through a client. Target: ours at most 1.2 x the engine copy. CPU is this process's (the embedded engine "
                "included) plus, through the server, the server process's. On a shared machine the wall-clock "
                "figures carry the other work's noise (and the disk flush of each commit); the CPU figures do not.\n");
        bench::writeSection(results, QStringLiteral("maintenance"), section);
    }
    return 0;
}
