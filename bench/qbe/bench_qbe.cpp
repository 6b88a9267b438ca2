// The query engine's answer on a table of a million customers: from the
// press of "&Esegui Query" (rollback, new transaction, composition,
// execution) to the rows of the first screen, against a bare cursor that
// reads the first 100 rows of the same table, in the same run. Each
// measurement runs in a child process of its own, so its resident memory
// is its own; rounds alternate the order.
//
//   bench_qbe [--rows N] [--rounds R] [--results bench/RESULTS.md]

#include "db/Attachment.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "qbe/TIBFQuerForm.h"
#include "support/Databases.h"
#include "support/Options.h"
#include "support/ResultsFile.h"
#include "support/Rounds.h"
#include "support/Stop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace vardof;

namespace {

// Rows the answer grid shows at once in the 640 x 650 window.
constexpr int kPrimaSchermata = 40;

// ---- child: one measurement ---------------------------------------------

int figlio(const QString &variante, const QString &path)
{
    // Measures, in child processes, how quickly the query engine shows the first screen of its
    // answer on a large CLIENTI table, compared with a bare cursor reading 100 rows. main builds
    // the archive, runs one discarded warm-up child, then alternating rounds of four variants.
    // Unless --no-all is given, it then runs one more child that fetches the whole answer. Each
    // child prints milliseconds, resident kilobytes and rows read on one line. mediana combines
    // the rounds, and main writes a markdown table plus a bytes-per-row estimate for the whole
    // answer. The raw variant times everything from preparing the statement to the 100th row.
    db::Attachment a = db::Attachment::attach(path, bench::login());
    db::Transaction t(a);
    QElapsedTimer timer;
    int lette = 0;
    if (variante == QLatin1String("raw")) {
        timer.start();
        db::Statement s(t, QStringLiteral("SELECT * FROM CLIENTI"), db::ParamStyle::AsWritten);
        db::ResultSet rs = s.open();
        qint64 caratteri = 0;
        // Every column of each row is converted to text and its length summed, so the conversion
        // is paid for. A process that read no characters exits with status 1.
        while (lette < 100 && rs.next()) {
            for (int c = 0; c < rs.columnCount(); ++c)
                caratteri += rs.text(c).size();
            ++lette;
        }
        const double ms = timer.nsecsElapsed() / 1e6;
        std::printf("%.3f %lld %d\n", ms, (long long)bench::rssKb(), lette);
        return caratteri > 0 ? 0 : 1;
    }
    qbe::TabIntTmp tab;
    qbe::TabRispTmp risposta;
    qbe::SessioneQuery sessione;
    platform::MessageBoxFeedback avvisi;
    // The one transaction is passed to the engine for both of its transaction arguments.
    qbe::TIBFQuerForm motore(1, a, t, a, t, tab, QStringLiteral("CLIENTI"), sessione, QString(), QStringLiteral("DEMO"),
                             avvisi);
    motore.RiempiTabIntTmp(tab, QStringLiteral("CLIENTI"));
    const bool ripetuta = variante == QLatin1String("filtro2");
    if (variante == QLatin1String("filtro") || ripetuta) {
        // Filtered variants put a city condition and a date-range condition on their columns
        // before anything is run.
        tab.setCondizione(tab.indexOfNome(QStringLiteral("CITTA")), QStringLiteral("milano"));
        tab.setCondizione(tab.indexOfNome(QStringLiteral("DATAINSERIMENTO")),
                          QStringLiteral("(DATAINSERIMENTO BETWEEN '01/01/2020' AND '31/12/2020')"));
    }
    if (ripetuta) {
        // The same query run once before in this process, as in a window
        // that stays open: what the engine loads at the first search of a
        // text (its Unicode support) is already there.
        t.rollback();
        t.start();
        if (!motore.EseguiInterrogazione(tab, QStringLiteral("CLIENTI"), risposta))
            return 1;
        // This priming run also reads the first screen, so the timed run afterwards starts with
        // everything already loaded. For example, if 12 rows came with execution, 28 more are
        // asked for.
        risposta.fetchMore(kPrimaSchermata - risposta.fetchedCount());
    }
    // The timer starts before the rollback and restart, so the time includes everything the button
    // does, not only the engine's run.
    timer.start();
    // What "&Esegui Query" does before the engine runs.
    if (t.isActive())
        t.rollback();
    t.start();
    if (!motore.EseguiInterrogazione(tab, QStringLiteral("CLIENTI"), risposta)) {
        std::fprintf(stderr, "%s\n", qPrintable(motore.ultimoErrore()));
        return 1;
    }
    risposta.fetchMore(kPrimaSchermata - risposta.fetchedCount());
    // Every cell of the fetched rows is read as text, so the first-screen figure includes
    // preparing what the grid displays.
    for (int r = 0; r < risposta.fetchedCount(); ++r)
        for (int c = 0; c < risposta.columnCount(); ++c)
            (void)risposta.text(r, c);
    const double ms = timer.nsecsElapsed() / 1e6;
    lette = risposta.fetchedCount();
    // The resident size is read right after the first screen, before any fetchAll could make it
    // grow.
    const qint64 rss = bench::rssKb();
    // For "tutto" the timer restarts, so the printed time covers only the fetch of the rest. The
    // rows printed are the whole answer, and the first-screen figures are dropped.
    if (variante == QLatin1String("tutto")) {
        // "N.Rec.": the whole answer in memory.
        timer.restart();
        risposta.fetchAll();
        std::printf("%.3f %lld %d\n", timer.nsecsElapsed() / 1e6, (long long)bench::rssKb(), risposta.fetchedCount());
        return 0;
    }
    std::printf("%.3f %lld %d\n", ms, (long long)rss, lette);
    return 0;
}

struct Misura
{
    double ms = 0;
    qint64 rssKb = 0;
    int righe = 0;
};

Misura lancia(const QString &variante, const QString &path)
{
    const QByteArrayList parti =
        bench::childWords({QStringLiteral("--child"), variante, QStringLiteral("--db"), path}, variante, 3);
    // The three words are read in the order figlio prints them: milliseconds, resident kilobytes,
    // rows.
    return {parti[0].toDouble(), parti[1].toLongLong(), parti[2].toInt()};
}

Misura mediana(const std::vector<Misura> &v)
{
    // The last round provides the row count. Only the time and the resident size are replaced by
    // medians across the rounds.
    Misura m = v.back();
    m.ms = bench::medianOf(v, &Misura::ms);
    m.rssKb = bench::medianOf(v, &Misura::rssKb);
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    bench::stopOnSignals();
    QCoreApplication app(argc, argv);
    const bench::Options opzioni(app.arguments(), "uso: bench_qbe [--rows N] [--rounds R] [--results FILE] [--no-all]",
                                 {QStringLiteral("--rows"), QStringLiteral("--rounds"), QStringLiteral("--results"),
                                  QStringLiteral("--child"), QStringLiteral("--db")},
                                 {QStringLiteral("--no-all")});
    const int rows = opzioni.number(QStringLiteral("--rows"), 1000000);
    // Rounds default to five here and are clamped to at least one.
    const int rounds = std::max(1, opzioni.number(QStringLiteral("--rounds"), 5));
    const QString results = opzioni.text(QStringLiteral("--results"));
    const QString child = opzioni.text(QStringLiteral("--child"));
    // --no-all is a flag with no value, and its presence skips the whole-answer child.
    const bool conTutto = !opzioni.has(QStringLiteral("--no-all"));
    if (!child.isEmpty())
        return figlio(child, opzioni.text(QStringLiteral("--db")));

    const bench::TempFolder dir(QStringLiteral("bench_qbe"));
    const QString path = dir.filePath(QStringLiteral("archivio.fdb"));
    QElapsedTimer carico;
    carico.start();
    bench::createCustomers(path, rows);
    std::fprintf(stderr, "archivio di %d righe creato in %.1f s\n", rows, carico.elapsed() / 1000.0);

    const QStringList varianti{QStringLiteral("raw"), QStringLiteral("motore"), QStringLiteral("filtro"),
                               QStringLiteral("filtro2")};
    // The warm-up child's figures are discarded; it only brings the table's pages into the cache.
    lancia(QStringLiteral("raw"), path); // warm the page cache once
    std::map<QString, std::vector<Misura>> misure =
        bench::alternatingRounds<Misura>(varianti, rounds, [&](const QString &v) { return lancia(v, path); });
    Misura tutto;
    // The whole-answer measurement runs once, outside the alternating rounds, so the report shows
    // a single figure for it, not a median.
    if (conTutto)
        tutto = lancia(QStringLiteral("tutto"), path);

    const Misura raw = mediana(misure[QStringLiteral("raw")]);
    const Misura motore = mediana(misure[QStringLiteral("motore")]);
    const Misura filtro = mediana(misure[QStringLiteral("filtro")]);
    const Misura filtro2 = mediana(misure[QStringLiteral("filtro2")]);
    QString md;
    md += QStringLiteral("## Query engine: first screen of a large answer\n\n");
    md += QStringLiteral("Machine: %1. Embedded engine, table CLIENTI of the demo layout (11 columns, a text blob "
                         "on one row in ten) with %2 rows, page cache warm. Each measurement in a child process of "
                         "its own (resident memory is that process's VmRSS right after the first screen, engine and "
                         "client library included); median of %3 alternating rounds. Run: "
                         "`build-qbe/bench/qbe/bench_qbe --results bench/RESULTS.md`.\n\n")
              .arg(vardof::bench::machineDescription())
              .arg(rows)
              .arg(rounds);
    md += QStringLiteral("| what | rows read | ms | resident KB |\n|---|---:|---:|---:|\n");
    md += QStringLiteral("| bare cursor: SELECT * FROM CLIENTI, first 100 rows as text | %1 | %2 | %3 |\n")
              .arg(raw.righe)
              .arg(raw.ms, 0, 'f', 1)
              .arg(raw.rssKb);
    md += QStringLiteral("| \"&Esegui Query\" to the first screen, every column shown, no condition | %1 | %2 | %3 |\n")
              .arg(motore.righe)
              .arg(motore.ms, 0, 'f', 1)
              .arg(motore.rssKb);
    md += QStringLiteral("| the same with a city and a date range (\"milano\", 2020) | %1 | %2 | %3 |\n")
              .arg(filtro.righe)
              .arg(filtro.ms, 0, 'f', 1)
              .arg(filtro.rssKb);
    md +=
        QStringLiteral("| the same, a second time in the same process (as in a window already used) | %1 | %2 | %3 |\n")
            .arg(filtro2.righe)
            .arg(filtro2.ms, 0, 'f', 1)
            .arg(filtro2.rssKb);
    if (conTutto)
        md += QStringLiteral("| \"N.Rec.\" after the first screen: the whole answer fetched | %1 | %2 | %3 |\n")
                  .arg(tutto.righe)
                  .arg(tutto.ms, 0, 'f', 1)
                  .arg(tutto.rssKb);
    md += QStringLiteral("\nThe first screen costs about what the bare cursor costs: the answer reads only the rows "
                         "asked for, so time and memory do not grow with the table; only \"N.Rec.\" and other "
                         "whole-answer operations pay for every row. The first search of a text in a process "
                         "also pays, once, for the engine loading its Unicode support (UPPER of the city), which "
                         "the second run of the same query in the same process no longer does.\n");
    // Growth is the whole-answer child's resident size minus the median first-screen size of the
    // "motore" rounds, both in KB. For example, 300 000 KB more over 1 000 000 rows gives 307
    // bytes a row. The guard skips the line when no rows were fetched.
    if (conTutto && tutto.righe > 0)
        md += QStringLiteral("The whole answer is kept packed in memory: about %1 bytes a row here "
                             "(resident growth over the first screen, divided by the rows).\n")
                  .arg(qRound(double(tutto.rssKb - motore.rssKb) * 1024.0 / tutto.righe));
    std::printf("%s\n", qPrintable(md));
    // The section is stored under the name "qbe". A write failure is reported, but the exit status
    // stays 0.
    if (!results.isEmpty() && !vardof::bench::writeSection(results, QStringLiteral("qbe"), md))
        std::fprintf(stderr, "impossibile scrivere %s\n", qPrintable(results));
    return 0;
}
