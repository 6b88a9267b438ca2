// A 6-column answer printed to PDF: our engine (layout written and read
// back, paginator, drawing page by page) against the naive Qt way (the
// rows as one HTML table in a QTextDocument printed to a QPdfWriter).
// Each measurement runs in a child process of its own, so its peak
// resident memory (VmHWM) is its own. The rows are generated, the same for
// both, so the figures are the printing alone.
//
//   bench_report [--righe N] [--giri R] [--results bench/RESULTS.md]

#include "support/Options.h"
#include "support/ResultsFile.h"
#include "support/Rounds.h"
#include "support/Stop.h"

#include "output/report/LayoutLst.h"
#include "output/report/StampaReport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>
#include <ctime>

using namespace vardof::output::report;

namespace {

// These helpers depend only on the row index, so both printing modes get identical data.
QString nome(int i)
{
    return QStringLiteral("Cliente numero %1 S.r.l.").arg(i);
}
QString citta(int i)
{
    // Cycles with period three: row 3 is Forlì, 4 is Bolzano and 5 is Pavia.
    return i % 3 == 0 ? QStringLiteral("Forlì") : i % 3 == 1 ? QStringLiteral("Bolzano") : QStringLiteral("Pavia");
}
double importo(int i)
{
    // For i = 9: 9 * 12.5 = 112.5, plus (9 mod 7) * 0.25 = 0.5, gives 113.0.
    return i * 12.5 + (i % 7) * 0.25;
}
QString data(int i)
{
    // 2024 has 366 days, so i mod 366 covers the whole year. Row 365 is 31/12/2024 and row 366
    // wraps back to 01/01/2024.
    return QDate(2024, 1, 1).addDays(i % 366).toString(QStringLiteral("dd/MM/yyyy"));
}

// Row source for the report engine. `apri` rewinds it, `prossimo` advances to the next row index,
// and `campo` answers for the current row.
class Generate : public SorgenteStampa
{
public:
    explicit Generate(int n) : m_n(n) { }
    bool apri(QString *) override
    {
        m_i = 0;
        return true;
    }
    // Pre-increment makes the first call land on row 1. With n = 3 the calls see rows 1, 2 and 3,
    // and the fourth call returns false.
    bool prossimo() override { return ++m_i <= m_n; }
    std::optional<ValoreReport> campo(const QString &c) const override
    {
        // Field names are matched exactly, and any other name gives nullopt.
        if (c == QLatin1String("CODICE"))
            return ValoreReport::diNumero(m_i, QString::number(m_i));
        if (c == QLatin1String("NOME"))
            return ValoreReport::diTesto(nome(m_i));
        if (c == QLatin1String("CITTA"))
            return ValoreReport::diTesto(citta(m_i));
        if (c == QLatin1String("DATA"))
            return ValoreReport::diTesto(data(m_i));
        if (c == QLatin1String("IMPORTO"))
            return ValoreReport::diNumero(importo(m_i), QString());
        if (c == QLatin1String("PEZZI"))
            return ValoreReport::diNumero(m_i % 100, QString::number(m_i % 100));
        return std::nullopt;
    }
    // The two totalled fields match the bold totals row that the HTML mode adds.
    QStringList campiConTotale() const override { return {QStringLiteral("IMPORTO"), QStringLiteral("PEZZI")}; }

private:
    int m_n, m_i = 0;
};

// `std::clock` counts processor time used by the whole process, so this figure also includes the
// time before the wall timer started.
double cpuMs()
{
    return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

// One measurement; prints "wall_ms cpu_ms pages peak_kb bytes".
int figlio(const QString &modo, int righe, const QString &file)
{
    // The wall timer covers building the document and writing the whole PDF in either mode.
    QElapsedTimer t;
    t.start();
    int pagine = 0;
    if (modo == QLatin1String("nostro")) {
        OpzioniLayoutAvanzato o;
        o.campi = o.colonneGriglia = {CampoLayout{QStringLiteral("CODICE"), TipoCampo::Intero, 0, 7, 0},
                                      CampoLayout{QStringLiteral("NOME"), TipoCampo::Testo, 0, 30, 0},
                                      CampoLayout{QStringLiteral("CITTA"), TipoCampo::Testo, 0, 10, 0},
                                      CampoLayout{QStringLiteral("DATA"), TipoCampo::Data, 0, 10, 0},
                                      CampoLayout{QStringLiteral("IMPORTO"), TipoCampo::Virgola, 0, 14, 11},
                                      CampoLayout{QStringLiteral("PEZZI"), TipoCampo::Intero, 0, 6, 12}};
        // The layout is written out as LST text and parsed back, so that round trip is part of the
        // measured time.
        const auto m = LeggiLayout(CreaFileLSTAvanzato(o));
        Generate g(righe);
        const DatiStampa d{QStringLiteral("Clienti"), QStringLiteral("Tutti"), true};
        QString e;
        // The callback gets the engine's measurer and page delivery, and runs the advanced print
        // over the generator. On failure the error goes to stderr and no result line is printed.
        if (!ScriviPdf(
                file, *m,
                [&](Misuratore &mis, const Impaginatore::Consegna &c, int, QString *err, int *n) {
                    return StampaAvanzata(*m, g, d, mis, c, nullptr, err, n);
                },
                &e, &pagine)) {
            std::fprintf(stderr, "%s\n", qPrintable(e));
            return 1;
        }
    } else {
        // The whole answer is built as one HTML string before the document parses it.
        QString html =
            QStringLiteral("<h3>Clienti</h3><p>Tutti</p><table border=1 cellspacing=0 cellpadding=2 width=100%>"
                           "<thead><tr><th>CODICE</th><th>NOME</th><th>CITTA</th><th>DATA</th><th>IMPORTO</th>"
                           "<th>PEZZI</th></tr></thead>");
        // Totals are summed in the same loop so the last row matches the engine's totals.
        double tot = 0, pezzi = 0;
        for (int i = 1; i <= righe; ++i) {
            tot += importo(i);
            pezzi += i % 100;
            // `arg(i)` fills %1, the four-string arg fills %2 to %5, and the last arg fills %6.
            html +=
                QStringLiteral("<tr><td align=right>%1</td><td>%2</td><td>%3</td><td>%4</td><td align=right>%5</td>"
                               "<td align=right>%6</td></tr>")
                    .arg(i)
                    .arg(nome(i), citta(i), data(i), formattaMaschera(importo(i), QStringLiteral("---,---,---,--&.##")))
                    .arg(i % 100);
        }
        html += QStringLiteral("<tr><td></td><td></td><td></td><td></td><td align=right><b>%1</b></td><td "
                               "align=right><b>%2</b></td></tr></table>")
                    .arg(formattaMaschera(tot, QStringLiteral("---,---,---,--&.##")),
                         formattaMaschera(pezzi, QStringLiteral("---,---,---,---")));
        // A4 at 600 dpi, the same settings described in the report text.
        QPdfWriter pdf(file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setResolution(600);
        QTextDocument doc;
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(8);
        doc.setDefaultFont(f);
        doc.setHtml(html);
        html.clear();
        doc.print(&pdf);
        // This is the document's own page count. The parent replaces it with the count read from
        // the file when pdfinfo runs.
        pagine = doc.pageCount();
    }
    const qint64 wall = t.elapsed();
    // The five fields are printed in the order `misura` reads them: wall ms, processor ms, pages,
    // peak KB and file bytes.
    std::printf("%lld %.0f %d %lld %lld\n", static_cast<long long>(wall), cpuMs(), pagine,
                static_cast<long long>(vardof::bench::peakResidentKb()),
                static_cast<long long>(QFileInfo(file).size()));
    return 0;
}

// One child's result: wall and processor milliseconds, pages, peak resident KB and PDF size in
// bytes.
struct Misura
{
    double wall = 0, cpu = 0;
    int pagine = 0;
    qint64 picco = 0;
    qint64 byte = 0;
};

// Runs this program as a child for one mode and parses its five-field line. A failed run or a
// malformed line goes to `failRun` with the child's stderr. The PDF is deleted after reading so
// each run writes a new file.
Misura misura(const QString &programma, const QString &modo, int righe, const QString &file)
{
    QProcess p;
    const bool ok =
        vardof::bench::runChild(p, programma, {QStringLiteral("--figlio"), modo, QString::number(righe), file});
    const QStringList v = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    if (!ok || v.size() != 5)
        vardof::bench::failRun(
            QStringLiteral("%1 fallito: %2").arg(modo, QString::fromLocal8Bit(p.readAllStandardError())));
    Misura m;
    m.wall = v[0].toDouble();
    m.cpu = v[1].toDouble();
    m.pagine = v[2].toInt();
    m.picco = v[3].toLongLong();
    m.byte = v[4].toLongLong();
    // The pages of the file itself (QTextDocument counts its own layout).
    QProcess info;
    // pdfinfo is optional: if it can't be run, the child's count stays. Its "Pages:" line is six
    // characters before the number.
    if (vardof::bench::runChild(info, QStringLiteral("pdfinfo"), {file}))
        for (const QString &r : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (r.startsWith(QLatin1String("Pages:")))
                m.pagine = r.mid(6).trimmed().toInt();
    QFile::remove(file);
    return m;
}

} // namespace

// The child command line is exactly five words (program, --figlio, mode, rows, file). It is
// checked before Options, which would refuse it.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    vardof::bench::stopOnSignals();
    QGuiApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() == 5 && a.value(1) == QLatin1String("--figlio"))
        return figlio(a.value(2), a.value(3).toInt(), a.value(4));
    const vardof::bench::Options opzioni(
        a, "uso: bench_report [--righe N] [--giri R] [--results FILE]",
        {QStringLiteral("--righe"), QStringLiteral("--giri"), QStringLiteral("--results")});
    // At least 10 rows, so the smaller size righe / 10 is never zero. The default 100000 gives
    // runs of 10000 rows and then 100000.
    const int righe = std::max(10, opzioni.number(QStringLiteral("--righe"), 100000));
    const int giri = std::max(1, opzioni.number(QStringLiteral("--giri"), 3));
    const QString risultati = opzioni.text(QStringLiteral("--results"));
    const vardof::bench::TempFolder tmp(QStringLiteral("bench_report"));
    QString tabella = QStringLiteral("| what | rows | pages | wall ms | processor ms | pages per second (processor) | "
                                     "peak KB | PDF bytes |\n|---|---:|---:|---:|---:|---:|---:|---:|\n");
    for (int n : {righe / 10, righe}) {
        std::vector<double> wn, cn, wh, ch;
        Misura ultimoN, ultimoH;
        for (int g = 0; g < giri; ++g) {
            // The order turns every round.
            const auto nostro = [&] {
                ultimoN = misura(app.applicationFilePath(), QStringLiteral("nostro"), n,
                                 tmp.filePath(QStringLiteral("n.pdf")));
            };
            const auto html = [&] {
                ultimoH =
                    misura(app.applicationFilePath(), QStringLiteral("html"), n, tmp.filePath(QStringLiteral("h.pdf")));
            };
            // On odd rounds the HTML mode runs first, so neither mode always benefits from running
            // second.
            if (g % 2) {
                html();
                nostro();
            } else {
                nostro();
                html();
            }
            // Wall and processor times are kept for every round and reported as medians. Pages,
            // peak and bytes come only from each mode's last round.
            wn.push_back(ultimoN.wall);
            cn.push_back(ultimoN.cpu);
            wh.push_back(ultimoH.wall);
            ch.push_back(ultimoH.cpu);
        }
        // Pages per second come from processor time: 50 pages in 2000 ms gives 25.0. A zero time
        // prints 0 instead of dividing.
        auto riga = [&](const char *cosa, const Misura &m, double w, double c) {
            tabella += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 |\n")
                           .arg(QLatin1String(cosa))
                           .arg(n)
                           .arg(m.pagine)
                           .arg(w, 0, 'f', 0)
                           .arg(c, 0, 'f', 0)
                           .arg(c > 0 ? m.pagine * 1000.0 / c : 0, 0, 'f', 1)
                           .arg(m.picco)
                           .arg(m.byte);
        };
        riga("our engine: layout, paginator, page by page to QPdfWriter", ultimoN, vardof::bench::median(wn),
             vardof::bench::median(cn));
        riga("naive Qt: one HTML table in QTextDocument, print() to QPdfWriter", ultimoH, vardof::bench::median(wh),
             vardof::bench::median(ch));
        std::fprintf(stderr, "%d righe misurate\n", n);
    }
    std::printf("%s", qPrintable(tabella));
    const QString testo =
        QStringLiteral("## Report engine: a 6-column answer to PDF\n\nMachine: ") + vardof::bench::machineDescription()
        + QStringLiteral(
              ". Generated rows (integer, text, text with accents, date, amount totalled with two decimals, "
              "integer totalled), A4 portrait, 600 dpi; each measurement in a child process of its own "
              "(peak resident memory VmHWM); median of %1 alternating rounds. Run: `build/bench/report/bench_report "
              "--results bench/RESULTS.md`.\n\n")
              .arg(giri)
        + tabella;
    // The section is written only with --results, and the result of the write is not checked.
    if (!risultati.isEmpty())
        vardof::bench::writeSection(risultati, QStringLiteral("report"), testo);
    return 0;
}
