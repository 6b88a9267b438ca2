// The query window on a large table: from the press of "&Esegui Query" to
// the first screen of the answer painted in the answer grid, and the
// resident memory right after, against a bare cursor that reads the first
// 100 rows of the same table in the same run. Each measurement runs in a
// child process of its own, so its resident memory is its own; rounds
// alternate the order.
//
//   bench_qbe_window --archivio PATH [--tabella CLIENTI] [--rounds R] [--results bench/RESULTS.md]
//
// PATH is an archive made by `vardof demo --rows 1000000` (dati/archivio.fdb).

#include "db/Attachment.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "qbe/TabRispTmp.h"
#include "qbe/ui/AnswerModel.h"
#include "qbe/ui/GrigliaQuery.h"
#include "qbe/ui/TIBLQueryForm.h"
#include "support/Databases.h"
#include "support/Options.h"
#include "support/ResultsFile.h"
#include "support/Rounds.h"
#include "support/Stop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace vardof;

namespace {

using Misura = bench::ScreenMeasure;

// ---- child: one measurement ---------------------------------------------

Misura cursoreNudo(db::Attachment &a, const QString &tabella)
{
    // Opens its own transaction. The timer starts before the statement is prepared, so preparing,
    // opening and fetching are all counted.
    db::Transaction t(a);
    QElapsedTimer timer;
    timer.start();
    db::Statement s(t, QStringLiteral("SELECT * FROM ") + tabella, db::ParamStyle::AsWritten);
    db::ResultSet rs = s.open();
    qint64 righe = 0;
    QString testo;
    // Stops at 100 rows or at the end of the result, whichever comes first. With a 40-row table,
    // righe ends at 40 and that is the count reported.
    while (righe < 100 && rs.next()) {
        // Every column of each row is turned into text, so the conversion cost is counted; testo
        // only keeps the last value.
        for (int i = 0; i < rs.columnCount(); ++i)
            testo = rs.text(i);
        ++righe;
    }
    // `t` is destroyed only after this return value is built, so ending the transaction is not
    // timed.
    return bench::screenMeasure(timer, righe);
}

// Builds the query window on the table and, when asked, sets two conditions. It then times the
// span from the click on the run button to an immediate repaint of the answer grid. The row count
// is what the answer table has fetched by then. The count becomes -1 if the answer face never
// became visible.
Misura finestra(db::Attachment &a, const QString &tabella, bool conCondizione)
{
    db::Transaction t(a);
    qbe::TIBLQueryForm form(nullptr, 0, a, t, QStringLiteral("DEMO"), QString(), QString(), tabella);
    form.show();
    // Lets the form finish showing before anything is set or timed, so building and laying out the
    // window stay outside the measurement.
    QCoreApplication::processEvents();
    if (conCondizione) {
        // Each condition is set on the form's working table by the column index looked up by name.
        // The second condition is a whole range expression, not a single value.
        qbe::TabIntTmp &tab = form.tabIntTmp();
        tab.setCondizione(tab.indexOfNome(QStringLiteral("CITTA")), QStringLiteral("milano"));
        tab.setCondizione(tab.indexOfNome(QStringLiteral("DATAINSERIMENTO")),
                          QStringLiteral("(DATAINSERIMENTO >= '01/01/2020' AND DATAINSERIMENTO <= '31/12/2020')"));
    }
    // Found before the clock starts: only the run is measured.
    auto *esegui = form.findChild<QPushButton *>(QStringLiteral("ButtonEseguiInterrogazione"));
    auto *griglia = form.findChild<qbe::GrigliaQuery *>(QStringLiteral("DBGrid2"));
    QElapsedTimer timer;
    timer.start();
    // The click is delivered at once, and whatever it posts runs in the processEvents that
    // follows, inside the timed span.
    esegui->click();
    // The first screen is on when the grid has painted its rows.
    QCoreApplication::processEvents();
    // `repaint()` paints the viewport right away instead of scheduling a paint, so the grid's
    // painting falls inside the measurement.
    griglia->viewport()->repaint();
    // `fetchedCount` is the number of rows read so far. Per the report text below, that is the
    // first batch, not the whole table.
    Misura m = bench::screenMeasure(timer, form.tabRispTmp().fetchedCount());
    // A run that didn't reach the answer face is marked with -1 rows, not reported as a fast
    // answer.
    if (!form.rispostaVisibile())
        m.rows = -1;
    return m;
}

// Window startup, the click and its events all happen before the timer starts. Only `fetchAll`,
// which reads the rest of the answer, is measured, and the row count is the total read.
Misura nRec(db::Attachment &a, const QString &tabella)
{
    db::Transaction t(a);
    qbe::TIBLQueryForm form(nullptr, 0, a, t, QStringLiteral("DEMO"), QString(), QString(), tabella);
    form.show();
    QCoreApplication::processEvents();
    form.findChild<QPushButton *>(QStringLiteral("ButtonEseguiInterrogazione"))->click();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    form.answerModel().fetchAll();
    return bench::screenMeasure(timer, form.tabRispTmp().fetchedCount());
}

// Child side. It attaches with the bench login, runs the one variant named and prints its
// measurement. An unknown variant returns status 2 and prints nothing.
int figlio(const QString &variante, const QString &path, const QString &tabella)
{
    db::Attachment a = db::Attachment::attach(path, bench::login());
    Misura m;
    if (variante == QLatin1String("cursore"))
        m = cursoreNudo(a, tabella);
    else if (variante == QLatin1String("finestra"))
        m = finestra(a, tabella, false);
    else if (variante == QLatin1String("condizione"))
        m = finestra(a, tabella, true);
    else if (variante == QLatin1String("nrec"))
        m = nRec(a, tabella);
    else
        return 2;
    // Printed to standard output, where the parent process reads it back.
    bench::printScreenMeasure(m);
    return 0;
}

// ---- parent ----------------------------------------------------------------

Misura esegui(const QString &variante, const QString &path, const QString &tabella)
{
    // Starts this same program again with --figlio. The child must also get --archivio, since
    // `main` requires it for every run.
    return bench::childScreenMeasure({QStringLiteral("--figlio"), variante, QStringLiteral("--archivio"), path,
                                      QStringLiteral("--tabella"), tabella},
                                     variante);
}

} // namespace

// QT_QPA_PLATFORM falls back to offscreen only when it is unset, so the window can be built
// without a display. An explicit setting is kept.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::stopOnSignals();
    QApplication app(argc, argv);
    // --figlio is accepted as a value option so that the parent and its children share one parser.
    // --archivio is the only required name.
    const bench::Options opzioni(app.arguments(),
                                 "uso: bench_qbe_window --archivio PATH [--tabella T] [--rounds R] [--results FILE]",
                                 {QStringLiteral("--archivio"), QStringLiteral("--tabella"), QStringLiteral("--rounds"),
                                  QStringLiteral("--results"), QStringLiteral("--figlio")},
                                 {}, {QStringLiteral("--archivio")});
    const QString path = opzioni.text(QStringLiteral("--archivio"));
    const QString tabella = opzioni.text(QStringLiteral("--tabella"), QStringLiteral("CLIENTI"));
    const int rounds = std::max(1, opzioni.number(QStringLiteral("--rounds"), 5));
    const QString risultati = opzioni.text(QStringLiteral("--results"));
    const QString figlioDi = opzioni.text(QStringLiteral("--figlio"));
    // A non-empty --figlio makes this process a child. It measures one variant and returns,
    // skipping the rounds and the report.
    if (!figlioDi.isEmpty())
        return figlio(figlioDi, path, tabella);

    // Warm the page cache once.
    esegui(QStringLiteral("cursore"), path, tabella);

    // nrec is kept out of the alternating rounds because it reads every row, so it is run once
    // afterwards.
    const QStringList varianti{QStringLiteral("cursore"), QStringLiteral("finestra"), QStringLiteral("condizione")};
    std::map<QString, std::vector<Misura>> misure =
        bench::alternatingRounds<Misura>(varianti, rounds, [&](const QString &v) { return esegui(v, path, tabella); });
    // `operator[]` creates the nrec entry, which ends up with one measurement.
    misure[QStringLiteral("nrec")].push_back(esegui(QStringLiteral("nrec"), path, tabella));

    auto riga = [&](const QString &v, const QString &descrizione) { return bench::screenRow(descrizione, misure[v]); };
    QString md;
    md += QStringLiteral("## Query window: \"&Esegui Query\" to the first screen painted\n\n");
    // The two-string arg fills %1 with the machine and %2 with the table, and the following arg
    // fills %3 with the rounds. For example, 5 rounds gives "median of 5 alternating rounds".
    md += QStringLiteral("Machine: %1. Embedded engine, table %2 of `vardof demo --rows 1000000` (1000000 rows), page "
                         "cache warm. The window (TIBLQueryForm, offscreen) is built and shown first; the time runs "
                         "from the click on \"&Esegui Query\" (rollback, new transaction, composition, execution, "
                         "switch to the answer face) until the answer grid has fetched and painted its first screen. "
                         "Each measurement in a child process of its own (resident memory is that process's VmRSS "
                         "right after, Qt, engine and client library included); median of %3 alternating rounds. "
                         "Run: `build/bench/qbe/bench_qbe_window --archivio /tmp/qbedemo1m/dati/archivio.fdb "
                         "--results bench/RESULTS.md`.\n\n")
              .arg(bench::machineDescription(), tabella)
              .arg(rounds);
    md += QStringLiteral("| what | rows read | ms | resident KB |\n|---|---:|---:|---:|\n");
    md += riga(QStringLiteral("cursore"),
               QStringLiteral("bare cursor: SELECT * FROM %1, first 100 rows as text").arg(tabella));
    md += riga(QStringLiteral("finestra"),
               QStringLiteral("window: \"&Esegui Query\" to the first screen, every column shown"));
    md += riga(QStringLiteral("condizione"),
               QStringLiteral("window: the same with CITTA \"milano\" and a 2020 date range"));
    md += riga(QStringLiteral("nrec"),
               QStringLiteral("window: \"N.Rec.\" after the first screen (whole answer, one run)"));
    md += QStringLiteral("\nThe grid reads one batch of 256 rows when the answer face opens and more only as it is "
                         "scrolled, so the first screen does not depend on the size of the table: the few "
                         "milliseconds over the bare cursor are the transaction restart, the composition and the "
                         "painting of the grid. With a condition the server reads until it has found 256 matching "
                         "rows (CITTA has no index). Only \"N.Rec.\" and other whole-answer operations read every "
                         "row.\n");
    // The report is always printed. It is written to the results file only with --results, and a
    // failed write is reported on stderr while the exit status stays 0.
    std::printf("%s", qPrintable(md));
    if (!risultati.isEmpty() && !bench::writeSection(risultati, QStringLiteral("qbe-window"), md))
        std::fprintf(stderr, "impossibile scrivere %s\n", qPrintable(risultati));
    return 0;
}
