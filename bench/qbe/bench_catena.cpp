// A step along a chain of queries over a million-row answer: the engine's
// move to the following query (the interrogation run, the answer table
// TMP_RSUCC... created and filled with INSERT ... SELECT, the stored rows of
// both queries written and the new one loaded) against the bare CREATE
// TABLE and INSERT ... SELECT of the same rows, in the same run. Each
// measurement runs in a child process of its own; rounds alternate the
// order. The table a measurement fills is dropped before its clock starts,
// in both variants.
//
//   bench_catena [--rows N] [--rounds R] [--results bench/RESULTS.md]

#include "db/Attachment.h"
#include "db/Catalog.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "db/ValueText.h"
#include "qbe/MotoreCatena.h"
#include "qbe/StoricoQuery.h"
#include "qbe/TIBFQuerForm.h"
#include "querystore/StoredQueryTables.h"
#include "support/Databases.h"
#include "support/Options.h"
#include "support/ResultsFile.h"
#include "support/Rounds.h"
#include "support/Stop.h"
#include "support/Usage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace vardof;

namespace {

// Measures, each time in a fresh child process, how long one step along the query chain takes
// compared with a bare CREATE TABLE plus INSERT ... SELECT of the same CLIENTI rows. The parent
// builds a temporary archive holding the customers and the stored-query tables. It runs one
// discarded warm-up child, then alternating rounds of both variants, each child being this same
// program started with --child and --db. A child starts its Cronometro only after dropping its
// target table, then prints wall milliseconds, processor seconds and the copied row count on one
// line. The parent turns the medians into a markdown section. kNudo names the bare variant's
// table.
const QString kNudo = QStringLiteral("TMP_NUDO");

// The archive of the customers and the tables of the stored queries.
void creaArchivio(const QString &path, int rows)
{
    // The stored-query tables are prepared in their own committed transaction, after the customers
    // exist, so the chain step finds them in every child.
    bench::createCustomers(path, rows);
    db::Attachment a = db::Attachment::attach(path, bench::login());
    db::Transaction t(a);
    platform::RecordingFeedback muto;
    querystore::PreparaTabelleQuery(t, muto);
    t.commit();
    a.disconnect();
}

// Returns -1 when the count query yields no value or the value cannot be read as a number, so a
// failed count shows up in the results instead of a plausible zero.
qint64 conta(db::Attachment &a, const QString &tabella)
{
    db::Transaction t(a);
    const db::FieldValue v = db::queryValue(t, QStringLiteral("SELECT COUNT(*) FROM ") + tabella);
    return v ? qint64(db::toDouble(*v).value_or(-1)) : -1;
}

// A missing table is not an error: the function returns quietly, so it can run before every
// measurement, including the first one on a fresh archive.
void elimina(db::Attachment &a, const QString &tabella)
{
    db::Transaction t(a);
    if (!db::catalog::relationExists(t, tabella))
        return;
    db::executeSql(t, QStringLiteral("DROP TABLE ") + tabella);
    t.commit();
}

// ---- child: one measurement ---------------------------------------------

// The clock of one measurement, started once its table is gone.
struct Cronometro
{
    // Wall-clock time and the process's processor time at start, read back by figlio once the
    // variant returns.
    QElapsedTimer timer;
    double cpu0 = 0;

    void avvia()
    {
        // The processor time is taken before the wall clock starts, so both cover the same work.
        cpu0 = bench::cpuSeconds();
        timer.start();
    }
};

// The bare copy: CREATE TABLE and INSERT ... SELECT of every row.
QString copiaNuda(db::Attachment &a, Cronometro &c)
{
    // The drop happens before avvia, so removing a previous round's table is never timed.
    elimina(a, kNudo);
    c.avvia();
    db::Transaction t(a);
    db::executeSql(t, QStringLiteral("CREATE TABLE TMP_NUDO (CODICE INTEGER, RAGIONESOCIALE VARCHAR(60), INDIRIZZO "
                                     "VARCHAR(60), CAP VARCHAR(5), CITTA VARCHAR(40), PROVINCIA VARCHAR(2), ZONA "
                                     "VARCHAR(5), PARTITAIVA VARCHAR(11), FIDO NUMERIC(18,4), DATAINSERIMENTO DATE, "
                                     "NOTE BLOB SUB_TYPE 1)"));
    // The CREATE is committed before the INSERT runs, so the rows go into a table that already
    // exists as committed. The clock covers both statements, just as the chain step's time covers
    // creating its answer table.
    t.commit();
    db::executeSql(t, QStringLiteral("INSERT INTO TMP_NUDO SELECT * FROM CLIENTI"));
    t.commit();
    return kNudo;
}

// The engine's step from level 0 to the following query; the answer table
// it filled, or an empty name when the step did not succeed.
QString passoCatena(db::Attachment &a, Cronometro &c)
{
    qbe::TabIntTmp tab;
    qbe::TabRispTmp risposta;
    qbe::SessioneQuery sessione;
    // The same pair of values is passed to SalvaInterrogazioneSuStorico below, so the saved
    // level-0 interrogation and the session refer to the same stored entry.
    sessione.setChiaveStorico(0, 5);
    db::Transaction lavoro(a);
    // Two transactions on one attachment, one for the work and one for the stored queries. Both
    // are passed to the engine in that order, and the second is also given to StoricoQuery and
    // MotoreCatena.
    db::Transaction storico(a);
    platform::MessageBoxFeedback avvisi;
    qbe::TIBFQuerForm motore(1, a, lavoro, a, storico, tab, QStringLiteral("CLIENTI"), sessione, QString(),
                             QStringLiteral("DEMO"), avvisi);
    qbe::StoricoQuery st(storico);
    motore.RiempiTabIntTmp(tab, QStringLiteral("CLIENTI"));
    // Every column shown, no condition, no following query yet.
    st.SalvaInterrogazioneSuStorico(0, 5, tab);
    // The answer table that level 0 will fill is looked up and dropped before the clock starts, so
    // a table left by an earlier round neither fails the step nor adds a drop to its time.
    const QString tabella = motore.nomeTabellaRisposta(0);
    elimina(a, tabella);
    qbe::MotoreCatena catena(motore, st, storico, tab, risposta, QStringLiteral("CLIENTI"), sessione);
    c.avvia();
    // Success needs both the Fatto outcome and the chain actually standing at level 1. Otherwise
    // the engine's last error goes to stderr and the empty name makes figlio exit with status 1.
    if (catena.PassaAQuerySuccessiva() != qbe::MotoreCatena::Esito::Fatto || catena.livello() != 1) {
        std::fprintf(stderr, "passo non riuscito: %s\n", qPrintable(motore.ultimoErrore()));
        return QString();
    }
    return tabella;
}

int figlio(const QString &variante, const QString &path)
{
    db::Attachment a = db::Attachment::attach(path, bench::login());
    Cronometro c;
    // Only "nudo" selects the bare copy; any other variant name runs the chain step.
    const QString tabella = variante == QLatin1String("nudo") ? copiaNuda(a, c) : passoCatena(a, c);
    if (tabella.isEmpty())
        return 1;
    // The clock is read before conta runs, so counting the rows is not part of the measurement.
    // For example, 2 500 000 000 ns prints as 2500.000.
    const double ms = c.timer.nsecsElapsed() / 1e6;
    const double secondi = bench::cpuSeconds() - c.cpu0;
    // This single line of three words is the child's whole report: milliseconds, processor seconds
    // and rows, in the order lancia reads them.
    std::printf("%.3f %.3f %lld\n", ms, secondi, (long long)conta(a, tabella));
    return 0;
}

struct Misura
{
    double ms = 0;
    double cpu = 0;
    qint64 righe = 0;
};

Misura lancia(const QString &variante, const QString &path)
{
    const QByteArrayList parti =
        bench::childWords({QStringLiteral("--child"), variante, QStringLiteral("--db"), path}, variante, 3);
    // The words are indexed 0 to 2 in the order figlio prints them. The count of 3 is passed to
    // childWords along with the variant name.
    return {parti[0].toDouble(), parti[1].toDouble(), parti[2].toLongLong()};
}

// ---- parent: the run, step by step -----------------------------------------

struct Impostazioni
{
    int righe = 1000000;
    int giri = 3;
    QString risultati;
    // Set only when the parent launches this process; an empty value means this process is the
    // parent.
    QString figlio; // the variant this process measures, as a child
    QString db;     // the child's archive
};

Impostazioni leggiImpostazioni(const QStringList &argomenti)
{
    const bench::Options opzioni(argomenti, "uso: bench_catena [--rows N] [--rounds R] [--results FILE]",
                                 {QStringLiteral("--rows"), QStringLiteral("--rounds"), QStringLiteral("--results"),
                                  QStringLiteral("--child"), QStringLiteral("--db")});
    Impostazioni i;
    i.righe = opzioni.number(QStringLiteral("--rows"), 1000000);
    // Rounds are clamped to at least one, so --rounds 0 or a negative value still runs one round
    // of each variant.
    i.giri = std::max(1, opzioni.number(QStringLiteral("--rounds"), 3));
    i.risultati = opzioni.text(QStringLiteral("--results"));
    i.figlio = opzioni.text(QStringLiteral("--child"));
    i.db = opzioni.text(QStringLiteral("--db"));
    return i;
}

const QStringList kVarianti{QStringLiteral("nudo"), QStringLiteral("passo")};

// What the children measured, by variant, and the load around the rounds.
struct Misure
{
    // operator[] in the accessors below adds an empty vector for an unknown variant name.
    std::map<QString, std::vector<Misura>> perVariante;
    QString caricoPrima;
    QString caricoDopo;

    double ms(const QString &v) { return bench::medianOf(perVariante[v], &Misura::ms); }
    double cpu(const QString &v) { return bench::medianOf(perVariante[v], &Misura::cpu); }
    // The row count comes from the first round only, taken as the same for every round; no rounds
    // yields 0.
    qint64 righe(const QString &v) { return perVariante[v].empty() ? 0 : perVariante[v].front().righe; }
};

Misure misuraTutto(const QString &path, int giri)
{
    Misure m;
    m.caricoPrima = bench::loadAverages();
    // The warm-up child's figures are discarded. It only brings the archive's pages into the cache
    // before the timed rounds.
    lancia(QStringLiteral("nudo"), path); // warm the page cache once
    // Each round's figures also go to stderr as they arrive, so a long run shows progress before
    // the table is printed.
    m.perVariante = bench::alternatingRounds<Misura>(kVarianti, giri, [&](const QString &v) {
        const Misura misura = lancia(v, path);
        std::fprintf(stderr, "%s: %.0f ms, %.2f s CPU, %lld righe\n", qPrintable(v), misura.ms, misura.cpu,
                     (long long)misura.righe);
        return misura;
    });
    // The load averages before and after the rounds go into the report, for judging how busy the
    // machine was.
    m.caricoDopo = bench::loadAverages();
    return m;
}

// The table of medians, then every round's figures.
QString tabella(Misure &m)
{
    QString md = QStringLiteral("| what | rows copied | wall s | processor s |\n|---|---:|---:|---:|\n");
    // Medians are stored in milliseconds and shown in seconds with two decimals. For example, a
    // median of 1834.2 ms prints as 1.83.
    md += QStringLiteral("| bare CREATE TABLE + INSERT ... SELECT | %1 | %2 | %3 |\n")
              .arg(m.righe(QStringLiteral("nudo")))
              .arg(m.ms(QStringLiteral("nudo")) / 1000.0, 0, 'f', 2)
              .arg(m.cpu(QStringLiteral("nudo")), 0, 'f', 2);
    md += QStringLiteral("| chain step (PassaAQuerySuccessiva) | %1 | %2 | %3 |\n")
              .arg(m.righe(QStringLiteral("passo")))
              .arg(m.ms(QStringLiteral("passo")) / 1000.0, 0, 'f', 2)
              .arg(m.cpu(QStringLiteral("passo")), 0, 'f', 2);
    md += QStringLiteral("\nEach round, wall s / processor s:");
    for (const QString &v : kVarianti) {
        md += QStringLiteral(" %1").arg(v == QLatin1String("nudo") ? QStringLiteral("bare") : QStringLiteral("step"));
        for (const Misura &g : m.perVariante[v])
            md += QStringLiteral(" %1/%2").arg(g.ms / 1000.0, 0, 'f', 2).arg(g.cpu, 0, 'f', 2);
        // Each variant's list of rounds ends with ';'. The chop below removes the last one, so the
        // text can continue with the sentence sezione appends. For example, " bare 1.20/0.90
        // 1.25/0.91; step 1.40/1.00".
        md += QLatin1Char(';');
    }
    md.chop(1);
    return md;
}

QString sezione(const Impostazioni &imp, Misure &m)
{
    const double nudoMs = m.ms(QStringLiteral("nudo")), passoMs = m.ms(QStringLiteral("passo"));
    const double nudoCpu = m.cpu(QStringLiteral("nudo")), passoCpu = m.cpu(QStringLiteral("passo"));
    QString md;
    md += QStringLiteral("## Chained queries: one step over a million-row answer\n\n");
    md += QStringLiteral("Machine: %1. Embedded engine, table CLIENTI of the demo layout (11 columns, a text blob "
                         "on one row in ten) with %2 rows. A chain step is the engine's move to the following "
                         "query from level 0 (`MotoreCatena::PassaAQuerySuccessiva`: the interrogation with every "
                         "column shown run, the answer table TMP_RSUCC0001_0000 created and filled with INSERT ... "
                         "SELECT of the answer's statement in a transaction of its own, the stored rows of both "
                         "queries written and the new one loaded); the bare variant is CREATE TABLE and INSERT INTO "
                         "... SELECT * FROM CLIENTI. The table each fills is dropped before its clock starts. Each "
                         "measurement in a child process of its own; median of %3 alternating rounds; processor "
                         "time is the child's (client and embedded server threads). Load average %4 before, %5 "
                         "after. Run: `nice -n 0 build/bench/qbe/bench_catena --results bench/RESULTS.md`.\n\n")
              .arg(vardof::bench::machineDescription())
              .arg(imp.righe)
              .arg(imp.giri)
              .arg(m.caricoPrima, m.caricoDopo);
    md += tabella(m);
    md += QStringLiteral(". The disk is shared with other builds, so wall-clock time of a single round varies "
                         "widely; processor time is the steadier figure.\n");
    // A zero median for the bare copy gives a ratio of 0 instead of a division by zero.
    const double rapporto = nudoMs > 0 ? passoMs / nudoMs : 0;
    const double rapportoCpu = nudoCpu > 0 ? passoCpu / nudoCpu : 0;
    md += QStringLiteral("\nThe step costs %1 x the bare copy in wall-clock time and %2 x in processor time "
                         "(target: within 1.2 x): %3.\n")
              .arg(rapporto, 0, 'f', 2)
              .arg(rapportoCpu, 0, 'f', 2)
              .arg(rapporto <= 1.2 ? QStringLiteral("reached") : QStringLiteral("not reached"));
    return md;
}

} // namespace

int main(int argc, char **argv)
{
    bench::stopOnSignals();
    QCoreApplication app(argc, argv);
    const Impostazioni imp = leggiImpostazioni(app.arguments());
    // In child mode the program measures one variant and exits, without building an archive or
    // printing a section.
    if (!imp.figlio.isEmpty())
        return figlio(imp.figlio, imp.db);

    // The archive lives in a temporary folder created for this run, and every child receives its
    // path through --db.
    const bench::TempFolder dir(QStringLiteral("bench_catena"));
    const QString path = dir.filePath(QStringLiteral("archivio.fdb"));
    QElapsedTimer tempo;
    tempo.start();
    creaArchivio(path, imp.righe);
    std::fprintf(stderr, "archivio di %d righe creato in %.1f s\n", imp.righe, tempo.elapsed() / 1000.0);

    Misure misure = misuraTutto(path, imp.giri);
    const QString md = sezione(imp, misure);
    std::printf("%s\n", qPrintable(md));
    // The section is written only when --results is given. A write failure is reported on stderr,
    // but the exit status stays 0.
    if (!imp.risultati.isEmpty() && !vardof::bench::writeSection(imp.risultati, QStringLiteral("chain"), md))
        std::fprintf(stderr, "impossibile scrivere %s\n", qPrintable(imp.risultati));
    return 0;
}
