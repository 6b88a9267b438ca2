// The table tools against the bare client work they stand on, in one run on
// the same machine and the same embedded engine:
//  - table import of a ";" file (TImportFile, the whole run of the import
//    window: count pass, conversions, per-line messages, commit) against a
//    bare loop reading the same file through the same reader, converting
//    the same fields and executing one prepared INSERT per line;
//  - the table editor's first screen on a table of a million rows (the
//    window offscreen: table chosen, grid statement opened, the rows of the
//    first screen read as the view shows them) against a bare cursor's
//    first screen (SELECT *, the same number of rows as text).
//
//   bench_tabletools [--rows N] [--rounds R] [--results bench/RESULTS.md]
//     (VARDOF_BENCH_TABLETOOLS_ROWS and VARDOF_BENCH_TABLETOOLS_ROUNDS give
//     the defaults, else 1000000 rows and 3 rounds)

#include "context/TTabForm.h"
#include "db/Attachment.h"
#include "db/ResultSet.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "platform/Formats.h"
#include "platform/Hooks.h"
#include "platform/RunFeedback.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"
#include "platform/TextFile.h"
#include "tabletools/ImportTabella.h"
#include "tabletools/ui/ModelloEditabile.h"
#include "tabletools/ui/TFormEdTab.h"

#include "support/Databases.h"
#include "support/Options.h"
#include "support/ResultsFile.h"
#include "support/SilentFeedback.h"
#include "support/Stop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <utility>
#include <vector>

using namespace vardof;

namespace {

// The rows of the file and the rounds of the import, set once in main from --rows, --rounds or the
// environment, and never below 1.
qint64 g_righe = 1000000;
int g_giri = 3;

qint64 righe()
{
    return g_righe;
}

int giri()
{
    return g_giri;
}

// Unset, non-numeric, zero and negative values all give the default, since
// qEnvironmentVariableIntValue returns 0 for the first two.
int numeroDa(const char *variabile, int predefinito)
{
    const int n = qEnvironmentVariableIntValue(variabile);
    return n > 0 ? n : predefinito;
}

const char *kCreazione = "CREATE TABLE LISTINO (CODICE VARCHAR(15) NOT NULL PRIMARY KEY, DESCRIZIONE VARCHAR(60), "
                         "PREZZO DECIMAL(15,2), QTA INTEGER, DATA DATE, NOTE VARCHAR(40))";

// One database with an empty LISTINO table, created on construction and dropped on destruction, so
// every import round starts from the same empty table.
struct Database
{
    QString path;
    db::Attachment att;
    std::unique_ptr<db::Transaction> tra;
    Database(const QString &p) : path(p)
    {
        // A file left at the same path by an earlier round is removed before the database is
        // created there.
        QFile::remove(path);
        att.create(path, bench::login() << QStringLiteral("PAGE_SIZE 8192"));
        tra = std::make_unique<db::Transaction>(att);
        db::executeSql(*tra, QString::fromLatin1(kCreazione));
        tra->commit();
    }
    ~Database()
    {
        // The transaction goes before the drop, and any exception from the drop is swallowed so
        // that the destructor never throws.
        tra.reset();
        try {
            att.dropDatabase();
        } catch (...) {
        }
    }
};

// The bare loop: the same reader, the same conversions, one prepared insert.
double bare(const QString &file, const QString &dbPath)
{
    Database d(dbPath);
    QElapsedTimer t;
    // Timing starts after the database and its table exist; the prepare, the insert loop and the
    // commit are all inside the figure.
    t.start();
    db::Statement ins(*d.tra,
                      QStringLiteral("INSERT INTO LISTINO (CODICE, DESCRIZIONE, PREZZO, QTA, DATA, NOTE) "
                                     "VALUES (?, ?, ?, ?, ?, ?)"),
                      db::ParamStyle::AsWritten);
    platform::TextLineReader reader(64 * 1024);
    reader.open(file);
    QString riga;
    // The header line is read and discarded.
    reader.readLine(riga);
    while (reader.readLine(riga)) {
        // Fields 0 to 5 go, in order, to the six columns of LISTINO.
        const QStringList f = riga.split(QLatin1Char(';'));
        ins.setParam(0, db::FieldValue(f[0]));
        ins.setParam(1, db::FieldValue(f[1]));
        ins.setParam(2, db::FieldValue(db::Value(*platform::strToFloat(f[2]))));
        ins.setParam(3, db::FieldValue(db::Value(qint64(*platform::strToInt(f[3])))));
        ins.setParam(4, db::FieldValue(db::Value(*platform::strToDate(f[4]))));
        ins.setParam(5, db::FieldValue(f[5]));
        ins.execute();
    }
    d.tra->commit();
    return t.elapsed() / 1000.0;
}

double nostro(const QString &file, const QString &dbPath)
{
    Database d(dbPath);
    QElapsedTimer t;
    t.start();
    tabletools::OpzioniImport o;
    o.tabella = QStringLiteral("LISTINO");
    o.file = file;
    bench::SilentFeedback fb;
    tabletools::TImportFile imp(*d.tra, o, fb);
    // A verification error, or an imported count other than righe(), fails the whole run and
    // quotes the import's last feedback line.
    if (imp.VerificaImportazione() != 0 || imp.EseguiImportazione() != righe())
        bench::failRun(QStringLiteral("import incompleto: %1").arg(fb.last));
    return t.elapsed() / 1000.0;
}

// The rows read by both first screens, the bare cursor's and the editor's.
constexpr int kRigheSchermo = 40;

double cursoreNudo(const QString &dbPath)
{
    db::Attachment att = db::Attachment::attach(dbPath, bench::login());
    db::Transaction tra(att);
    QElapsedTimer t;
    t.start();
    // Preparing, opening and reading 40 rows as text are timed; attaching and starting the
    // transaction are not.
    db::Statement st(tra, QStringLiteral("SELECT * FROM LISTINO"), db::ParamStyle::AsWritten);
    db::ResultSet rs = st.open();
    QString tutto;
    for (int r = 0; r < kRigheSchermo && rs.next(); ++r)
        for (int c = 0; c < rs.columnCount(); ++c)
            tutto += rs.text(c);
    const double ms = t.nsecsElapsed() / 1e6;
    // An empty screen adds 1e9 ms, a figure that roundsFirstScreen treats as a failed round.
    return ms + (tutto.isEmpty() ? 1e9 : 0);
}

double primoSchermo(const QString &dbPath, const QString &dir)
{
    context::TTabForm contesto(dir + QLatin1Char('/'));
    contesto.database().connect(dbPath, bench::login());
    // The hook answers the editor's table choice with LISTINO, so ButtonSelezioneClick opens that
    // table without asking.
    platform::hooks::installa<tabletools::TFormEdTab::SceltaTabella>([](tabletools::TFormEdTab &) {
        return std::optional<tabletools::TFormEdTab::Scelta>(
            tabletools::TFormEdTab::Scelta{QStringLiteral("LISTINO"), QString()});
    });
    // The window is built before the timer starts, so only choosing the table and reading the rows
    // are timed.
    tabletools::TFormEdTab w(&contesto, 1);
    QElapsedTimer t;
    t.start();
    w.ButtonSelezioneClick();
    QString tutto;
    // Rows are read through the model's data(), as a view reads them, and bounded by the model's
    // row count.
    for (int r = 0; r < kRigheSchermo && r < w.modello()->rowCount(); ++r)
        for (int c = 0; c < w.modello()->columnCount(); ++c)
            tutto += w.modello()->data(w.modello()->index(r, c)).toString();
    const double ms = t.nsecsElapsed() / 1e6;
    return ms + (tutto.isEmpty() ? 1e9 : 0);
}

// Alternating rounds of the bare loop and of the import: the medians in seconds.
std::pair<double, double> roundsImport(const QString &file, const bench::TempFolder &dir)
{
    std::vector<double> nudi, nostri;
    // With 3 rounds the order is bare then ours, ours then bare, and bare then ours again.
    for (int g = 0; g < giri(); ++g) {
        // The order turns every round.
        if (g % 2) {
            // Each call creates and drops its own database at a fixed path, so no round sees
            // another's rows.
            nostri.push_back(nostro(file, dir.filePath(QStringLiteral("nostro.fdb"))));
            nudi.push_back(bare(file, dir.filePath(QStringLiteral("bare.fdb"))));
        } else {
            nudi.push_back(bare(file, dir.filePath(QStringLiteral("bare.fdb"))));
            nostri.push_back(nostro(file, dir.filePath(QStringLiteral("nostro.fdb"))));
        }
        std::fprintf(stderr, "import round %d: bare %.2f s, ours %.2f s\n", g + 1, nudi.back(), nostri.back());
    }
    return {bench::median(nudi), bench::median(nostri)};
}

// The table of the first screens, filled by the import.
void fillLarge(const QString &grande, const QString &file)
{
    Database d(grande);
    tabletools::OpzioniImport o;
    o.tabella = QStringLiteral("LISTINO");
    o.file = file;
    bench::SilentFeedback fb;
    tabletools::TImportFile imp(*d.tra, o, fb);
    imp.VerificaImportazione();
    imp.EseguiImportazione();
    d.tra->commit();
    // Kept for the rounds that follow: not dropped with the object.
    d.tra.reset();
    // After disconnecting, emptying the path and replacing the attachment, the destructor's drop
    // acts on an empty attachment instead of grande.fdb.
    d.att.disconnect();
    d.path.clear();
    d.att = db::Attachment();
}

// Alternating rounds of the bare cursor and of the editor: the medians in ms.
std::pair<double, double> roundsFirstScreen(const QString &grande, const bench::TempFolder &dir)
{
    std::vector<double> cursori, schermi;
    // The count is 2 × giri() + 1, always odd: with 3 giri it is 7 rounds, whose median is the
    // fourth sorted value.
    for (int g = 0; g < 2 * giri() + 1; ++g) {
        if (g % 2) {
            schermi.push_back(primoSchermo(grande, dir.path()));
            cursori.push_back(cursoreNudo(grande));
        } else {
            cursori.push_back(cursoreNudo(grande));
            schermi.push_back(primoSchermo(grande, dir.path()));
        }
        // A figure of 1e9 or more is the empty-screen marker from cursoreNudo or primoSchermo.
        if (cursori.back() >= 1e9 || schermi.back() >= 1e9)
            bench::failRun(QStringLiteral("primo schermo vuoto"));
        std::fprintf(stderr, "first screen round %d: bare cursor %.1f ms, editor %.1f ms\n", g + 1, cursori.back(),
                     schermi.back());
    }
    return {bench::median(cursori), bench::median(schermi)};
}

QString section(double sNudo, double sNostro, double msCursore, double msSchermo)
{
    // Example: a bare cursor of 5.0 ms gives a limit of 2 × 5.0 + 20 = 30.0 ms.
    const double limite = 2 * msCursore + 20;
    const QString n = QString::number(righe());
    QString md;
    md += QStringLiteral("## Table tools: table import and the editor's first screen\n\n");
    md +=
        QStringLiteral("Machine: ") + bench::machineDescription()
        + QStringLiteral(". Embedded engine, RelWithDebInfo, PAGE_SIZE 8192, table LISTINO (CODICE VARCHAR(15) primary "
                         "key, DESCRIZIONE VARCHAR(60), PREZZO DECIMAL(15,2), QTA INTEGER, DATA DATE, NOTE "
                         "VARCHAR(40)), a \";\" file of ")
        + n
        + QStringLiteral(
            " lines after a header line, in the page cache. The bare loop reads the file through the same "
            "buffered reader, converts the same fields and executes one prepared INSERT per line in one "
            "transaction; ours is the whole run of the import window's engine (count pass, per-field "
            "conversion by the catalogue's types, the commit), each on a fresh database. The first screens "
            "are read on a table of ")
        + n
        + QStringLiteral(
              " rows: the bare cursor opens SELECT * and reads 40 rows as text; the editor is the window "
              "(offscreen, already open) choosing the table, which reads the catalogue, opens its ordered grid "
              "statement, sizes its columns and shows 40 rows; the row count of the status line follows the first "
              "screen. Medians of %1 "
              "alternating import rounds and %2 first-screen rounds. Run: `build/bench/tabletools/"
              "bench_tabletools --results bench/RESULTS.md`.\n\n")
              .arg(giri())
              .arg(2 * giri() + 1);
    md += QStringLiteral("| what | bare | ours | ratio | target |\n|---|---:|---:|---:|---:|\n");
    // Rows per second is rows over median seconds, e.g. 1000000 / 4.0 s = 250000. The ratio is
    // bare seconds over ours, which equals our rate over the bare rate. So 0.8 means the import
    // runs at 80% of the bare loop's rate.
    md += QStringLiteral("| table import, %1 lines (rows/s) | %2 | %3 | %4 | >= 0.8 |\n")
              .arg(n)
              .arg(qRound64(righe() / sNudo))
              .arg(qRound64(righe() / sNostro))
              .arg(QString::number(sNudo / sNostro, 'f', 2));
    md += QStringLiteral("| first screen on %1 rows (ms) | %2 | %3 | limit %4 ms | <= 2 x bare + 20 ms |\n")
              .arg(n)
              .arg(QString::number(msCursore, 'f', 1))
              .arg(QString::number(msSchermo, 'f', 1))
              .arg(QString::number(limite, 'f', 1));
    return md;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication exists, so the windows are created offscreen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // This call comes first, before QApplication or the engine can start a thread, as
    // stopOnSignals requires.
    bench::stopOnSignals();
    QApplication app(argc, argv);
    const bench::Options opzioni(app.arguments(), "uso: bench_tabletools [--rows N] [--rounds R] [--results FILE]",
                                 {QStringLiteral("--rows"), QStringLiteral("--rounds"), QStringLiteral("--results")});
    // The option comes first, then the environment variable, then 1000000; std::max keeps at least
    // one row, and one round below.
    g_righe = std::max(1, opzioni.number(QStringLiteral("--rows"), numeroDa("VARDOF_BENCH_TABLETOOLS_ROWS", 1000000)));
    g_giri = std::max(1, opzioni.number(QStringLiteral("--rounds"), numeroDa("VARDOF_BENCH_TABLETOOLS_ROUNDS", 3)));
    const QString results = opzioni.text(QStringLiteral("--results"));
    platform::setLibraryFormats();
    platform::ScopedServices servizi;
    // Declared after QApplication, so the folder and its databases are removed before the
    // application object goes.
    const bench::TempFolder dir(QStringLiteral("bench_tabletools"));
    const QString file = dir.filePath(QStringLiteral("listino.csv"));
    // One file serves every import round and also the filling of grande.fdb.
    bench::writeListino(file, righe(), true);

    const auto [sNudo, sNostro] = roundsImport(file, dir);
    // One table of a million rows for the first screens.
    const QString grande = dir.filePath(QStringLiteral("grande.fdb"));
    fillLarge(grande, file);
    const auto [msCursore, msSchermo] = roundsFirstScreen(grande, dir);
    const QString md = section(sNudo, sNostro, msCursore, msSchermo);
    std::printf("%s", md.toUtf8().constData());
    // The section is always printed; with --results it also replaces the tabletools block of that
    // file, and a failed write gives exit status 1.
    if (!results.isEmpty() && !bench::writeSection(results, QStringLiteral("tabletools"), md))
        return 1;
    return 0;
}
