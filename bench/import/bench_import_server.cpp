// The CSV import through a Firebird server: the run with every line's
// statements sent on their own (one to three round trips a line) against
// the run with lines sent in blocks, on the same file and the same table,
// side by side in one run. (a) adding only, (b) adding and updating by key
// with half the keys already present. The embedded engine can be measured
// the same way (--embedded), and a raw prepared-insert loop beside them.
//
//   bench_import_server [--rows N] [--rounds R] [--embedded] [--raw]
//                       [--block N] [--only a|b] [--blocks-only] [--floor]
//                       [--disegni] [--dir FOLDER]
//
// Every variant runs once a round, the order reversed on odd rounds; the
// seconds are given as min / median / max with the load average.
//
// --block sets the lines per block (default: the run's own choice),
// --only keeps one variant, --blocks-only leaves out the one-by-one runs.
// --floor adds the engine's own work for the same rows, with no client at
// all: one server-side loop that inserts them (as the raw loop), one that
// updates or adds them by key (as (b)), values made inside the loop.
// --disegni adds the two designs of the by-key write on one client loop
// (runDesign).
// --dir puts the data file and the databases in FOLDER (a memory file
// system there takes the disk's waits out of the comparison; the server
// must be allowed to write there).
//
// The server is the one named by VARDOF_TEST_FB_PORT, VARDOF_TEST_FB_PASSWORD
// and VARDOF_TEST_FB_DIR (scripts/fbserver.sh starts one); its process is
// read from server.pid beside that folder, for its CPU time.

#include "db/Attachment.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "import/ImportRun.h"
#include "import/ImportValues.h"
#include "import/ScriptLoader.h"
#include "platform/TextFile.h"

#include "support/Databases.h"
#include "support/Options.h"
#include "support/ResultsFile.h"
#include "support/Stop.h"
#include "support/Usage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <vector>

using namespace vardof;

namespace {

using bench::Target;

struct Database
{
    db::Attachment att;
    std::unique_ptr<db::Transaction> tra;

    Database(const Target &t, const QString &file)
    {
        const QString path = QDir(t.dir).filePath(file);
        QFile::remove(path);
        att.create(t.prefix + path, t.login + QStringList{QStringLiteral("PAGE_SIZE 8192")});
        tra = std::make_unique<db::Transaction>(att);
        db::executeSql(*tra, QStringLiteral("CREATE TABLE LISTINO (CODICE VARCHAR(15) NOT NULL PRIMARY KEY, "
                                            "DESCRIZIONE VARCHAR(60), PREZZO NUMERIC(15,2), QTA INTEGER, DATA DATE, "
                                            "NOTE VARCHAR(40))"));
        tra->commit();
    }
    ~Database()
    {
        tra.reset();
        try {
            att.dropDatabase();
        } catch (...) {
        }
    }
};

// Every other key already there (inside the engine: not what is measured).
void preload(Database &d, qint64 rows)
{
    db::executeSql(
        *d.tra,
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                       "INSERT INTO LISTINO (CODICE, DESCRIZIONE) VALUES ('ART' || LPAD(:I, 8, '0'), 'vecchia'); "
                       "I = I + 2; END END")
            .arg(rows));
    d.tra->commit();
}

class Silent : public platform::RunFeedback
{
public:
    void line(const QString &) override { }
    void progress(int) override { }
    bool interruptRequested() override { return false; }
    platform::Answer ask(platform::MessageKind kind, const QString &t, platform::Buttons b) override
    {
        if (b == platform::Buttons::Ok && (kind == platform::Warning || kind == platform::Error))
            bench::failRun(t);
        return platform::Answer::Yes;
    }
};

struct Measure
{
    double wall = 0, cpu = 0, serverCpu = 0;
};

Measure runImport(const Target &t, const QString &data, const QString &dir, const QStringList &script, bool withPreload,
                  int linesPerBlock, qint64 rows)
{
    Database d(t, QStringLiteral("bench_import.fdb"));
    if (withPreload)
        preload(d, rows);
    const QString scriptFile = QDir(dir).filePath(QStringLiteral("listino.txt"));
    QFile::remove(scriptFile);
    platform::writeTextLines(scriptFile, QStringList{"[SCRIPT]"} + script);
    importcsv::CaricamentoScript c;
    importcsv::ScriptLoader(*d.tra).carica(scriptFile, c);
    Silent sink;
    importcsv::OpzioniImport o;
    o.righePerBlocco = linesPerBlock;
    importcsv::ImportRun run(*d.tra, c.parametri, c.colonne, c.chiavi);
    Measure m;
    const double c0 = bench::cpuSeconds(), s0 = bench::cpuSecondsOf(t.serverPid);
    QElapsedTimer clock;
    clock.start();
    const importcsv::EsitoImport esito = run.esegui(data, false, sink, o);
    m.wall = double(clock.nsecsElapsed()) / 1e9;
    m.cpu = bench::cpuSeconds() - c0;
    m.serverCpu = bench::cpuSecondsOf(t.serverPid) - s0;
    if (esito != importcsv::EsitoImport::Completato || run.contatori().falliti != 0)
        bench::failRun(QStringLiteral("import not completed"));
    if (run.contatori().aggiunti + run.contatori().aggiornati != rows)
        bench::failRun(
            QStringLiteral("rows: %1 added, %2 updated").arg(run.contatori().aggiunti).arg(run.contatori().aggiornati));
    return m;
}

// The rows of bench::writeListino, made by the engine itself.
Measure runFloor(const Target &t, qint64 rows, bool byKey)
{
    Database d(t, QStringLiteral("bench_floor.fdb"));
    if (byKey)
        preload(d, rows);
    const QString values = QStringLiteral("('ART' || LPAD(:I, 8, '0'), 'Articolo di listino numero ' || :I, "
                                          "MOD(:I, 5000) + (10 + MOD(:I, 90)) / 100.00, MOD(:I, 1000), "
                                          "DATEADD(MOD(:I, 28) DAY TO DATE '2024-03-01'), 'nota')");
    const QString body =
        byKey ? QStringLiteral(
                    "K = 'ART' || LPAD(:I, 8, '0'); "
                    "UPDATE LISTINO SET CODICE = :K, DESCRIZIONE = 'Articolo di listino numero ' || :I, "
                    "PREZZO = MOD(:I, 5000) + (10 + MOD(:I, 90)) / 100.00, QTA = MOD(:I, 1000), "
                    "DATA = DATEADD(MOD(:I, 28) DAY TO DATE '2024-03-01'), NOTE = 'nota' WHERE CODICE = :K; "
                    "IF (ROW_COUNT = 0) THEN INSERT INTO LISTINO (CODICE, DESCRIZIONE, PREZZO, QTA, DATA, NOTE) "
                    "VALUES %1;")
                    .arg(values)
              : QStringLiteral("INSERT INTO LISTINO (CODICE, DESCRIZIONE, PREZZO, QTA, DATA, NOTE) VALUES %1;")
                    .arg(values);
    Measure m;
    const double c0 = bench::cpuSeconds(), s0 = bench::cpuSecondsOf(t.serverPid);
    QElapsedTimer clock;
    clock.start();
    db::executeSql(*d.tra, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE K VARCHAR(15); BEGIN "
                                          "WHILE (I < %1) DO BEGIN %2 I = I + 1; END END")
                               .arg(rows)
                               .arg(body));
    d.tra->commit();
    m.wall = double(clock.nsecsElapsed()) / 1e9;
    m.cpu = bench::cpuSeconds() - c0;
    m.serverCpu = bench::cpuSecondsOf(t.serverPid) - s0;
    return m;
}

Measure runRaw(const Target &t, const QString &data, qint64)
{
    Database d(t, QStringLiteral("bench_raw.fdb"));
    Measure m;
    const double c0 = bench::cpuSeconds(), s0 = bench::cpuSecondsOf(t.serverPid);
    QElapsedTimer clock;
    clock.start();
    db::Statement ins(*d.tra,
                      QStringLiteral("INSERT INTO LISTINO (CODICE, DESCRIZIONE, PREZZO, QTA, DATA, NOTE) "
                                     "VALUES (?, ?, ?, ?, ?, ?)"),
                      db::ParamStyle::AsWritten);
    platform::TextLineReader r;
    r.open(data);
    QString line;
    while (r.readLine(line)) {
        const QStringList c = line.split(u';');
        ins.setParam(0, db::Value(c[0]));
        ins.setParam(1, db::Value(c[1]));
        ins.setParam(2, importcsv::convertiValore(c[2], importcsv::TipoDecimale));
        ins.setParam(3, importcsv::convertiValore(c[3], importcsv::TipoIntero));
        ins.setParam(4, importcsv::convertiValore(c[4], importcsv::TipoData));
        ins.setParam(5, db::Value(c[5]));
        ins.execute();
    }
    d.tra->commit();
    m.wall = double(clock.nsecsElapsed()) / 1e9;
    m.cpu = bench::cpuSeconds() - c0;
    m.serverCpu = bench::cpuSecondsOf(t.serverPid) - s0;
    return m;
}

// Two designs of the by-key write, measured on the same client loop (the
// file read and converted as the raw loop does, 64 lines a block, one round
// trip a block) so that only the server's side differs:
// - today's: per line UPDATE by the key, and INSERT when it touched no row,
//   as the import's blocks do (its per-line outcome is the ROW_COUNT);
// - the lines of a block inserted into a global temporary table (the
//   insert-only path), then one MERGE of that block's lines into LISTINO, in
//   the same block. The lines carry the block's number, indexed: a table
//   emptied after each MERGE keeps its deleted rows until the commit, and
//   every later MERGE read them all again (measured: 7 x the CPU at 20000
//   lines, growing with the square of the lines). Its figures are a floor
//   of the design: it gives back no per-line outcome at all.
QString designBlock(int lines, bool merge)
{
    const QString columns = QStringLiteral("CODICE, DESCRIZIONE, PREZZO, QTA, DATA, NOTE");
    const char *names[] = {"CODICE", "DESCRIZIONE", "PREZZO", "QTA", "DATA", "NOTE"};
    QStringList inputs, body;
    for (int r = 0; r < lines; ++r) {
        QStringList p;
        for (int c = 0; c < 6; ++c) {
            p << QStringLiteral(":P%1_%2").arg(r).arg(c);
            inputs << QStringLiteral("P%1_%2 TYPE OF COLUMN LISTINO.%3 = ?").arg(r).arg(c).arg(QLatin1String(names[c]));
        }
        if (merge)
            body << QStringLiteral("INSERT INTO LISTINO_LAVORO (LOTTO, %1) VALUES (:LOTTO, %2);")
                        .arg(columns, p.join(u','));
        else
            body << QStringLiteral(
                        "UPDATE LISTINO SET CODICE = %1, DESCRIZIONE = %2, PREZZO = %3, QTA = %4, DATA = %5, "
                        "NOTE = %6 WHERE CODICE = %1; IF (ROW_COUNT = 0) THEN INSERT INTO LISTINO (%7) "
                        "VALUES (%8);")
                        .arg(p[0], p[1], p[2], p[3], p[4], p[5], columns, p.join(u','));
    }
    if (merge)
        body << QStringLiteral("MERGE INTO LISTINO T USING (SELECT * FROM LISTINO_LAVORO WHERE LOTTO = :LOTTO) S "
                               "ON T.CODICE = S.CODICE "
                               "WHEN MATCHED THEN UPDATE SET T.DESCRIZIONE = S.DESCRIZIONE, T.PREZZO = S.PREZZO, "
                               "T.QTA = S.QTA, T.DATA = S.DATA, T.NOTE = S.NOTE "
                               "WHEN NOT MATCHED THEN INSERT (%1) VALUES (S.CODICE, S.DESCRIZIONE, S.PREZZO, S.QTA, "
                               "S.DATA, S.NOTE);")
                    .arg(columns);
    if (merge)
        inputs << QStringLiteral("LOTTO INTEGER = ?");
    return QStringLiteral("EXECUTE BLOCK (") + inputs.join(QStringLiteral(", ")) + QStringLiteral(") AS BEGIN ")
           + body.join(u' ') + QStringLiteral(" END");
}

Measure runDesign(const Target &t, const QString &data, qint64 rows, bool merge)
{
    Database d(t, QStringLiteral("bench_design.fdb"));
    preload(d, rows);
    if (merge) {
        db::executeSql(
            *d.tra,
            QStringLiteral("CREATE GLOBAL TEMPORARY TABLE LISTINO_LAVORO (LOTTO INTEGER, CODICE VARCHAR(15) NOT NULL, "
                           "DESCRIZIONE VARCHAR(60), PREZZO NUMERIC(15,2), QTA INTEGER, DATA DATE, "
                           "NOTE VARCHAR(40)) ON COMMIT DELETE ROWS"));
        d.tra->commit();
        db::executeSql(*d.tra, QStringLiteral("CREATE INDEX LISTINO_LAVORO_LOTTO ON LISTINO_LAVORO (LOTTO)"));
        d.tra->commit();
    }
    constexpr int kLines = 64;
    Measure m;
    const double c0 = bench::cpuSeconds(), s0 = bench::cpuSecondsOf(t.serverPid);
    QElapsedTimer clock;
    clock.start();
    db::Statement full(*d.tra, designBlock(kLines, merge), db::ParamStyle::AsWritten);
    full.prepare();
    const int rest = int(rows % kLines);
    std::unique_ptr<db::Statement> last;
    if (rest > 0)
        last = std::make_unique<db::Statement>(*d.tra, designBlock(rest, merge), db::ParamStyle::AsWritten);
    platform::TextLineReader r;
    r.open(data);
    QString line;
    qint64 done = 0;
    while (r.readLine(line)) {
        db::Statement &s = rows - (done - done % kLines) < kLines ? *last : full;
        const int at = int(done % kLines) * 6;
        const QStringList c = line.split(u';');
        s.setParam(at, db::Value(c[0]));
        s.setParam(at + 1, db::Value(c[1]));
        s.setParam(at + 2, importcsv::convertiValore(c[2], importcsv::TipoDecimale));
        s.setParam(at + 3, importcsv::convertiValore(c[3], importcsv::TipoIntero));
        s.setParam(at + 4, importcsv::convertiValore(c[4], importcsv::TipoData));
        s.setParam(at + 5, db::Value(c[5]));
        ++done;
        if (done % kLines == 0 || done == rows) {
            if (merge)
                s.setParam(int((done - 1) % kLines + 1) * 6, db::Value(qint64(done / kLines)));
            s.execute();
        }
    }
    d.tra->commit();
    m.wall = double(clock.nsecsElapsed()) / 1e9;
    m.cpu = bench::cpuSeconds() - c0;
    m.serverCpu = bench::cpuSecondsOf(t.serverPid) - s0;
    db::Transaction check(d.att);
    const db::FieldValue n = db::queryValue(check, QStringLiteral("SELECT COUNT(*) FROM LISTINO WHERE NOTE = 'nota'"));
    if (!n || db::toInt64(*n).value_or(0) != rows)
        bench::failRun(QStringLiteral("by-key design: the table does not hold every line"));
    return m;
}

// ---- the run, step by step -------------------------------------------------

struct Settings
{
    qint64 rows = 100000;
    int rounds = 1;
    bool embedded = false;
    bool raw = false;
    bool blocksOnly = false;
    bool floor = false;
    bool designs = false; // the two by-key designs on the same client loop
    int block = 0;        // lines per block, 0: the run's own choice
    QString only;         // "a" or "b": that variant alone
    QString where;        // the folder of the data file and the databases
};

Settings readSettings(const QStringList &arguments)
{
    const bench::Options opzioni(arguments,
                                 "uso: bench_import_server [--rows N] [--rounds R] [--embedded] [--raw] [--block N] "
                                 "[--only a|b] [--blocks-only] [--floor] [--disegni] [--dir CARTELLA]",
                                 {QStringLiteral("--rows"), QStringLiteral("--rounds"), QStringLiteral("--block"),
                                  QStringLiteral("--only"), QStringLiteral("--dir")},
                                 {QStringLiteral("--embedded"), QStringLiteral("--raw"),
                                  QStringLiteral("--blocks-only"), QStringLiteral("--floor"),
                                  QStringLiteral("--disegni")});
    Settings s;
    s.rows = std::max(2, opzioni.number(QStringLiteral("--rows"), 100000));
    s.rounds = std::max(1, opzioni.number(QStringLiteral("--rounds"), 1));
    s.embedded = opzioni.has(QStringLiteral("--embedded"));
    s.raw = opzioni.has(QStringLiteral("--raw"));
    s.blocksOnly = opzioni.has(QStringLiteral("--blocks-only"));
    s.floor = opzioni.has(QStringLiteral("--floor"));
    s.designs = opzioni.has(QStringLiteral("--disegni"));
    s.block = opzioni.has(QStringLiteral("--block")) ? std::max(2, opzioni.number(QStringLiteral("--block"), 2)) : 0;
    s.only = opzioni.text(QStringLiteral("--only"));
    s.where = opzioni.text(QStringLiteral("--dir"));
    return s;
}

// The folder of the run's files; the databases go there too when embedded
// or when the folder was named.
void placeFiles(const bench::TempFolder &tmp, const Settings &s, Target &t)
{
    if (!s.where.isEmpty()) // the server's own user creates its databases there
        QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadOther | QFileDevice::WriteOther
                                              | QFileDevice::ExeOther);
    if (s.embedded || !s.where.isEmpty())
        t.dir = tmp.path();
}

// One variant of the run and what it measured, once a round.
struct Variant
{
    QString name;
    std::function<Measure()> run;
    std::vector<Measure> rounds;
};

std::vector<Variant> chooseVariants(const Settings &s, const Target &t, const QString &data, const QString &dir)
{
    const qint64 rows = s.rows;
    std::vector<Variant> variants;
    if (s.raw)
        variants.push_back({QStringLiteral("raw prepared-insert loop"), [=] { return runRaw(t, data, rows); }, {}});
    if (s.floor) {
        variants.push_back({QStringLiteral("engine alone: insert"), [=] { return runFloor(t, rows, false); }, {}});
        variants.push_back(
            {QStringLiteral("engine alone: update or insert by key"), [=] { return runFloor(t, rows, true); }, {}});
    }
    if (s.designs) {
        variants.push_back({QStringLiteral("by key, client loop: UPDATE + INSERT blocks"),
                            [=] { return runDesign(t, data, rows, false); },
                            {}});
        variants.push_back({QStringLiteral("by key, client loop: temporary table + MERGE blocks"),
                            [=] { return runDesign(t, data, rows, true); },
                            {}});
    }
    const QStringList insertOnly{QStringLiteral("TABELLADESTINAZIONE=LISTINO"), QStringLiteral("AGGIORNA=NO")};
    const QStringList byKey{QStringLiteral("TABELLADESTINAZIONE=LISTINO")};
    for (const QString &v : {QStringLiteral("a"), QStringLiteral("b")}) {
        if (!s.only.isEmpty() && s.only != v)
            continue;
        const bool a = v == QLatin1String("a");
        const QString name =
            a ? QStringLiteral("(a) insert only (AGGIORNA=NO)") : QStringLiteral("(b) update/insert by key");
        const QStringList script = a ? insertOnly : byKey;
        if (!s.blocksOnly)
            variants.push_back({name + QStringLiteral(", one by one"),
                                [=] { return runImport(t, data, dir, script, !a, 1, rows); },
                                {}});
        const int block = s.block;
        variants.push_back(
            {name + QStringLiteral(", blocks"), [=] { return runImport(t, data, dir, script, !a, block, rows); }, {}});
    }
    return variants;
}

// Every variant once a round, the order reversed on odd rounds; the load
// averages before and after.
std::pair<QString, QString> runRounds(std::vector<Variant> &variants, int rounds)
{
    const QString loadBefore = bench::loadAverages();
    for (int r = 0; r < rounds; ++r)
        for (size_t k = 0; k < variants.size(); ++k) {
            Variant &v = variants[r % 2 ? variants.size() - 1 - k : k];
            const Measure m = v.run();
            v.rounds.push_back(m);
            std::fprintf(stderr, "  %s: %.2f s (cpu %.2f, server %.2f), load %s\n", qPrintable(v.name), m.wall, m.cpu,
                         m.serverCpu, qPrintable(bench::loadAverages()));
        }
    return {loadBefore, bench::loadAverages()};
}

// The table on standard output; the median seconds of each variant by name.
std::map<QString, double> printTable(const Target &t, const Settings &s, const std::vector<Variant> &variants,
                                     const std::pair<QString, QString> &load)
{
    std::map<QString, double> medians;
    std::printf("%s, %lld lines, %d round(s) alternated, load average %s before, %s after\n"
                "| variant | rows/s (median) | wall s min / median / max | client CPU s | server CPU s |\n"
                "|---|---:|---:|---:|---:|\n",
                qPrintable(t.label), static_cast<long long>(s.rows), s.rounds, qPrintable(load.first),
                qPrintable(load.second));
    for (const Variant &v : variants) {
        std::vector<double> w, c, sv;
        for (const Measure &m : v.rounds)
            w.push_back(m.wall), c.push_back(m.cpu), sv.push_back(m.serverCpu);
        const double med = bench::median(w);
        medians[v.name] = med;
        std::printf("| %s | %.0f | %.2f / %.2f / %.2f | %.2f | %.2f |\n", qPrintable(v.name), double(s.rows) / med,
                    *std::min_element(w.begin(), w.end()), med, *std::max_element(w.begin(), w.end()), bench::median(c),
                    bench::median(sv));
    }
    return medians;
}

// Each comparison whose two variants were run, as the ratio of their medians.
void printRatios(const std::map<QString, double> &medians)
{
    const auto ratio = [&](const char *what, const QString &ours, const QString &base) {
        if (medians.count(ours) && medians.count(base))
            std::printf("%s: %.2f\n", what, medians.at(ours) / medians.at(base));
    };
    ratio("(a) blocks / engine alone inserting (target <= 1.2)",
          QStringLiteral("(a) insert only (AGGIORNA=NO), blocks"), QStringLiteral("engine alone: insert"));
    ratio("(b) blocks / engine alone by key (target <= 1.2)", QStringLiteral("(b) update/insert by key, blocks"),
          QStringLiteral("engine alone: update or insert by key"));
    ratio("(a) one by one / blocks", QStringLiteral("(a) insert only (AGGIORNA=NO), one by one"),
          QStringLiteral("(a) insert only (AGGIORNA=NO), blocks"));
    ratio("(b) one by one / blocks", QStringLiteral("(b) update/insert by key, one by one"),
          QStringLiteral("(b) update/insert by key, blocks"));
    ratio("(a) blocks / raw loop", QStringLiteral("(a) insert only (AGGIORNA=NO), blocks"),
          QStringLiteral("raw prepared-insert loop"));
}

} // namespace

int main(int argc, char **argv)
{
    bench::stopOnSignals();
    QCoreApplication app(argc, argv);
    const Settings settings = readSettings(app.arguments());

    std::optional<Target> target = settings.embedded ? bench::embeddedTarget(QString()) : bench::serverTarget();
    if (!target) {
        std::fprintf(stderr,
                     "no server named (VARDOF_TEST_FB_PORT, VARDOF_TEST_FB_DIR); --embedded for the embedded engine\n");
        return 1;
    }
    const bench::TempFolder tmp(QStringLiteral("bench_import_server"), settings.where);
    placeFiles(tmp, settings, *target);
    const QString data = tmp.filePath(QStringLiteral("listino.csv"));
    bench::writeListino(data, settings.rows, false);

    std::vector<Variant> variants = chooseVariants(settings, *target, data, tmp.path());
    const std::pair<QString, QString> load = runRounds(variants, settings.rounds);
    printRatios(printTable(*target, settings, variants, load));
    return 0;
}
