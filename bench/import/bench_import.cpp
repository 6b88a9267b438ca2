// The CSV import against a raw prepared-insert loop over the same rows, all
// in one run on the same machine and the same embedded engine: (a) adding
// only, (b) adding and updating by key with half the keys already present,
// (c) (b) with the duplicate check. Each is reported as rows/s and as a
// ratio to the raw loop.
//
//   bench_import [--benchmark_...]   VARDOF_BENCH_IMPORT_ROWS=N (default 1000000),
//                                    VARDOF_BENCH_IMPORT_ROUNDS=N (default 1)
//
// The engine's own floor for the same rows (no client at all) is measured
// by bench_import_server --embedded --floor.

#include "db/Attachment.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "import/ImportRun.h"
#include "import/ImportValues.h"
#include "import/ScriptLoader.h"
#include "platform/Formats.h"
#include "platform/TextFile.h"

#include "support/ResultsFile.h"
#include "support/Stop.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

using namespace vardof;

namespace {

// Measures a CSV import of a generated price list against a raw loop of prepared INSERTs over the
// same file, in rows per second. The data file is written once per process in a shared temporary
// folder. Each benchmark iteration builds a fresh database, may preload every other key, times
// only the load, and adds its rate to g_righeAlSecondo under its variant name. main registers the
// four benchmarks once per round in alternating order, runs them, then prints each variant's
// median rate and its ratio to the raw loop's median.
qint64 righeBench()
{
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so those
    // cases and any negative value fall back to 1000000.
    const qint64 n = qEnvironmentVariableIntValue("VARDOF_BENCH_IMPORT_ROWS");
    return n > 0 ? n : 1000000;
}

const vardof::bench::TempFolder &cartella()
{
    // The static local makes one folder per process, created at the first call and shared by the
    // data file, every database and the script.
    static const vardof::bench::TempFolder dir(QStringLiteral("bench_import"));
    return dir;
}

QString fileDati()
{
    return cartella().filePath(QStringLiteral("listino.csv"));
}

void scriviDati()
{
    // Every benchmark calls scriviDati, but only the first call writes the file; later ones reuse
    // it.
    static bool fatto = false;
    if (fatto)
        return;
    fatto = true;
    QFile f(fileDati());
    f.open(QIODevice::WriteOnly);
    QByteArray riga;
    for (qint64 i = 0; i < righeBench(); ++i) {
        // For i = 7 the line is ART00000007;Articolo di listino numero 7;7,17;7;08/03/2024;nota
        // followed by CRLF. The price uses a decimal comma, so splitting on ';' keeps it whole.
        riga = "ART" + QByteArray::number(i).rightJustified(8, '0') + ";Articolo di listino numero "
               + QByteArray::number(i) + ";" + QByteArray::number(i % 5000) + "," + QByteArray::number(10 + i % 90)
               + ";" + QByteArray::number(i % 1000) + ";" + QByteArray::number(1 + i % 28).rightJustified(2, '0')
               + "/03/2024;nota\r\n";
        f.write(riga);
    }
}

struct Database
{
    QString path;
    db::Attachment att;
    std::unique_ptr<db::Transaction> tra;

    explicit Database(const QString &nome)
    {
        path = cartella().filePath(nome);
        QFile::remove(path);
        att.create(path, db::loginParams(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"))
                             << QStringLiteral("PAGE_SIZE 8192"));
        // The transaction stays open, so the preload and the measured work reuse it after the
        // CREATE is committed.
        tra = std::make_unique<db::Transaction>(att);
        db::executeSql(*tra, QStringLiteral("CREATE TABLE LISTINO (CODICE VARCHAR(15) NOT NULL PRIMARY KEY, "
                                            "DESCRIZIONE VARCHAR(60), PREZZO NUMERIC(15,2), QTA INTEGER, DATA DATE, "
                                            "NOTE VARCHAR(40))"));
        tra->commit();
    }
    ~Database()
    {
        // The transaction is released before the drop.
        tra.reset();
        // Any failure to drop is swallowed, because an exception escaping a destructor would end
        // the program.
        try {
            att.dropDatabase();
        } catch (...) {
        }
    }
};

// Every other key already in the table, so that (b) and (c) update half
// the lines and add the other half.
void precarica(Database &d)
{
    // Only CODICE and DESCRIZIONE are set. Keys follow the file's format, so i = 4 gives
    // ART00000004: even-numbered lines find their key and odd ones do not.
    db::Statement ins(*d.tra, QStringLiteral("INSERT INTO LISTINO (CODICE, DESCRIZIONE) VALUES (:CODICE, 'vecchia')"));
    for (qint64 i = 0; i < righeBench(); i += 2) {
        ins.setParam(0, db::Value(QStringLiteral("ART") + QString::number(i).rightJustified(8, u'0')));
        ins.execute();
    }
    // One commit covers all the preloaded rows, before the import's clock starts.
    d.tra->commit();
}

// Rates are kept by variant name, one per iteration; main uses the entry grezzo as the base of
// every ratio.
std::map<std::string, std::vector<double>> g_righeAlSecondo;

void registra(benchmark::State &state, const char *nome, double secondi)
{
    // This is needed because each benchmark is registered with UseManualTime. The rate divides the
    // full row count by the time, so 1000000 rows in 4 s gives 250000.
    state.SetIterationTime(secondi);
    const double rs = double(righeBench()) / secondi;
    state.counters["righe_s"] = rs;
    g_righeAlSecondo[nome].push_back(rs);
}

// The floor: the same file read through the same buffered reader, the same
// fields converted, one prepared INSERT executed per line.
void BM_InsertGrezzo(benchmark::State &state)
{
    scriviDati();
    // Creating the database is outside the clock. Preparing the INSERT, reading, converting and
    // the final commit are inside it.
    for (auto _ : state) {
        Database d(QStringLiteral("grezzo.fdb"));
        QElapsedTimer t;
        t.start();
        db::Statement ins(*d.tra,
                          QStringLiteral("INSERT INTO LISTINO (CODICE, DESCRIZIONE, PREZZO, QTA, DATA, NOTE) "
                                         "VALUES (?, ?, ?, ?, ?, ?)"),
                          db::ParamStyle::AsWritten);
        platform::TextLineReader r;
        r.open(fileDati());
        QString riga;
        while (r.readLine(riga)) {
            // Each line has six fields; the price's decimal comma is not a separator.
            const QStringList c = riga.split(u';');
            ins.setParam(0, db::Value(c[0]));
            ins.setParam(1, db::Value(c[1]));
            ins.setParam(2, importcsv::convertiValore(c[2], importcsv::TipoDecimale));
            ins.setParam(3, importcsv::convertiValore(c[3], importcsv::TipoIntero));
            ins.setParam(4, importcsv::convertiValore(c[4], importcsv::TipoData));
            ins.setParam(5, db::Value(c[5]));
            ins.execute();
        }
        d.tra->commit();
        registra(state, "grezzo", double(t.nsecsElapsed()) / 1e9);
    }
}

class SinkSilenzioso : public platform::RunFeedback
{
public:
    void line(const QString &) override { }
    void progress(int) override { }
    bool interruptRequested() override { return false; }
    platform::Answer ask(platform::MessageKind kind, const QString &t, platform::Buttons b) override
    {
        // Only warnings and errors shown with a single OK button are printed. Every question is
        // answered Yes, so the run never stops to ask.
        if (b == platform::Buttons::Ok && (kind == platform::Warning || kind == platform::Error))
            std::fprintf(stderr, "%s\n", qPrintable(t));
        return platform::Answer::Yes;
    }
};

void eseguiImport(benchmark::State &state, const char *nome, const QStringList &script, bool conPrecarico)
{
    scriviDati();
    for (auto _ : state) {
        Database d(QStringLiteral("%1.fdb").arg(QString::fromLatin1(nome)));
        if (conPrecarico)
            precarica(d);
        QFile::remove(cartella().filePath(QStringLiteral("listino.txt")));
        // The script is written anew each iteration: [SCRIPT] followed by the variant's lines.
        platform::writeTextLines(cartella().filePath(QStringLiteral("listino.txt")), QStringList{"[SCRIPT]"} + script);
        importcsv::CaricamentoScript c;
        importcsv::ScriptLoader(*d.tra).carica(cartella().filePath(QStringLiteral("listino.txt")), c);
        // An invalid script ends the whole run instead of timing nothing.
        if (!c.valido)
            vardof::bench::failRun(QStringLiteral("script non valido"));
        SinkSilenzioso sink;
        importcsv::ImportRun run(*d.tra, c.parametri, c.colonne, c.chiavi);
        QElapsedTimer t;
        // Only esegui is timed; the database, the preload and loading the script are outside the
        // clock.
        t.start();
        const importcsv::EsitoImport esito = run.esegui(fileDati(), false, sink);
        // The time is recorded before the outcome is checked. An incomplete import, or any failed
        // row, then ends the run.
        registra(state, nome, double(t.nsecsElapsed()) / 1e9);
        if (esito != importcsv::EsitoImport::Completato || run.contatori().falliti != 0)
            vardof::bench::failRun(QStringLiteral("importazione non completata"));
    }
}

void BM_ImportSoloAggiunta(benchmark::State &state)
{
    // Variant (a): adding only, into an empty table.
    eseguiImport(state, "a_aggiunta", {"TABELLADESTINAZIONE=LISTINO", "AGGIORNA=NO"}, false);
}

void BM_ImportAggiornaAggiungi(benchmark::State &state)
{
    // Variant (b): the same target without AGGIORNA=NO, over a table with half its keys preloaded.
    eseguiImport(state, "b_aggiorna_aggiungi", {"TABELLADESTINAZIONE=LISTINO"}, true);
}

void BM_ImportConDuplicati(benchmark::State &state)
{
    // Variant (c): like (b), plus CONTROLLODUPLICATI=SI.
    eseguiImport(state, "c_duplicati", {"TABELLADESTINAZIONE=LISTINO", "CONTROLLODUPLICATI=SI"}, true);
}

} // namespace

int main(int argc, char **argv)
{
    // Rounds alternate the four variants, so that a busy moment of the
    // machine falls on all of them alike; the median of the rounds counts.
    const char *const uso = "uso: bench_import [--benchmark_filter=...] [--benchmark_...] "
                            "(VARDOF_BENCH_IMPORT_ROWS, VARDOF_BENCH_IMPORT_ROUNDS)";
    // Any argument that is --help, or that does not start with --benchmark_, prints the usage and
    // exits with 2 before anything runs.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strncmp(argv[i], "--benchmark_", 12) != 0) {
            std::fprintf(stderr, "%s\n", uso);
            return 2;
        }
    vardof::bench::stopOnSignals();
    // Unset or 0 rounds gives one round.
    const int giri = std::max(1, qEnvironmentVariableIntValue("VARDOF_BENCH_IMPORT_ROUNDS"));
    using Misura = void (*)(benchmark::State &);
    const std::pair<const char *, Misura> varianti[] = {{"BM_InsertGrezzo", BM_InsertGrezzo},
                                                        {"BM_ImportSoloAggiunta", BM_ImportSoloAggiunta},
                                                        {"BM_ImportAggiornaAggiungi", BM_ImportAggiornaAggiungi},
                                                        {"BM_ImportConDuplicati", BM_ImportConDuplicati}};
    for (int g = 0; g < giri; ++g) {
        // The order turns every round.
        for (int k = 0; k < 4; ++k) {
            // An even g runs raw, a, b, c and an odd g runs c, b, a, raw. Each registration is one
            // iteration, timed manually in seconds, so three rounds register twelve runs.
            const auto &[nome, misura] = varianti[g % 2 ? 3 - k : k];
            benchmark::RegisterBenchmark(nome, misura)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
        }
    }
    // Initialize consumes the --benchmark_ flags; any that remain unrecognised are rejected with
    // the usage.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        std::fprintf(stderr, "%s\n", uso);
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto grezzo = g_righeAlSecondo.find("grezzo");
    // If a filter left out the raw loop there is no base, so nothing more is printed.
    if (grezzo == g_righeAlSecondo.end())
        return 0;
    // Each ratio is a variant's median rate over the raw loop's median: 150000 against 200000
    // prints 0.75.
    const double base = vardof::bench::median(grezzo->second);
    std::printf("\nrighe: %lld, giri: %d (mediana)\n", static_cast<long long>(righeBench()), giri);
    // The map prints the variants in name order, so the raw loop comes last with a ratio of 1.00.
    for (const auto &[nome, rs] : g_righeAlSecondo)
        std::printf("%-22s %12.0f righe/s  rapporto %.2f\n", nome.c_str(), vardof::bench::median(rs),
                    vardof::bench::median(rs) / base);
    return 0;
}
