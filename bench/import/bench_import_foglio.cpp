// The import run of a spreadsheet against the same rows as a ";" file,
// through the same script (adding only), in the same process on the same
// embedded engine, rounds alternated; and the peak memory of reading a
// sheet of N rows whole (count and rows, as the run reads it), each size in
// a child process of its own, which must not grow with the rows.
//
//   bench_import_foglio [--righe N] [--giri N] [--condivise]
//                                                  the import, XLSX against CSV
//   bench_import_foglio --memoria N                (child) reads an N-row sheet, prints its peak KB
//
// The XLSX is written by libxlsxwriter as the library's own export writes
// it (constant memory: its texts inline, so no table of shared strings);
// with --condivise as a spreadsheet program saves it, every text in the
// workbook's table of shared strings.

#include "db/Attachment.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "import/DataFileReader.h"
#include "import/ImportRun.h"
#include "import/ScriptLoader.h"
#include "platform/TextFile.h"

#include "support/Options.h"
#include "support/ResultsFile.h"
#include "support/Rounds.h"
#include "support/SilentFeedback.h"
#include "support/Stop.h"
#include "support/Usage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <xlsxwriter.h>

#include <cstdio>

using namespace vardof;

namespace {

bool g_condivise = false;

// The rows of the price list of bench_import: a code, a description, an
// amount, a quantity, a date, a note.
void scriviFile(const vardof::bench::TempFolder &dir, qint64 righe, bool csv)
{
    QFile f(dir.filePath(QStringLiteral("listino.csv")));
    if (csv)
        f.open(QIODevice::WriteOnly);
    lxw_workbook_options o{};
    o.constant_memory = g_condivise ? LXW_FALSE : LXW_TRUE;
    const QByteArray tmp = dir.path().toUtf8();
    o.tmpdir = const_cast<char *>(tmp.constData());
    lxw_workbook *wb =
        csv ? nullptr : workbook_new_opt(dir.filePath(QStringLiteral("listino.xlsx")).toUtf8().constData(), &o);
    lxw_worksheet *ws = wb ? workbook_add_worksheet(wb, "Listino") : nullptr;
    lxw_format *data = wb ? workbook_add_format(wb) : nullptr;
    if (data)
        format_set_num_format(data, "dd/mm/yyyy");
    for (qint64 i = 0; i < righe; ++i) {
        const QByteArray codice = "ART" + QByteArray::number(i).rightJustified(8, '0');
        const QByteArray descrizione = "Articolo di listino numero " + QByteArray::number(i);
        const int giorno = int(1 + i % 28);
        if (csv) {
            f.write(codice + ';' + descrizione + ';' + QByteArray::number(i % 5000) + ','
                    + QByteArray::number(10 + i % 90) + ';' + QByteArray::number(i % 1000) + ';'
                    + QByteArray::number(giorno).rightJustified(2, '0') + "/03/2024;nota\r\n");
            continue;
        }
        const lxw_row_t r = lxw_row_t(i);
        worksheet_write_string(ws, r, 0, codice.constData(), nullptr);
        worksheet_write_string(ws, r, 1, descrizione.constData(), nullptr);
        worksheet_write_number(ws, r, 2, double(i % 5000) + double(10 + i % 90) / 100.0, nullptr);
        worksheet_write_number(ws, r, 3, double(i % 1000), nullptr);
        lxw_datetime d{2024, 3, giorno, 0, 0, 0};
        worksheet_write_datetime(ws, r, 4, &d, data);
        worksheet_write_string(ws, r, 5, "nota", nullptr);
    }
    if (wb && workbook_close(wb) != LXW_NO_ERROR)
        vardof::bench::failRun(QStringLiteral("XLSX non scritto"));
}

struct Misura
{
    double secondi = 0;
    double cpu = 0;
};

Misura importa(const vardof::bench::TempFolder &dir, const QString &file, qint64 righe)
{
    const QString db = dir.filePath(QStringLiteral("foglio.fdb"));
    QFile::remove(db);
    db::Attachment att;
    att.create(db, db::loginParams(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"))
                       << QStringLiteral("PAGE_SIZE 8192"));
    Misura m;
    {
        db::Transaction tra(att);
        db::executeSql(tra, QStringLiteral("CREATE TABLE LISTINO (CODICE VARCHAR(15) NOT NULL PRIMARY KEY, "
                                           "DESCRIZIONE VARCHAR(60), PREZZO NUMERIC(15,2), QTA INTEGER, DATA DATE, "
                                           "NOTE VARCHAR(40))"));
        tra.commit();
        const QString script = dir.filePath(QStringLiteral("listino.txt"));
        QFile::remove(script);
        platform::writeTextLines(script, {"[SCRIPT]", "TABELLADESTINAZIONE=LISTINO", "AGGIORNA=NO"});
        importcsv::CaricamentoScript c;
        importcsv::ScriptLoader(tra).carica(script, c);
        vardof::bench::SilentFeedback sink;
        importcsv::ImportRun run(tra, c.parametri, c.colonne, c.chiavi);
        const double cpu = vardof::bench::cpuSeconds();
        QElapsedTimer t;
        t.start();
        const importcsv::EsitoImport esito = run.esegui(file, false, sink);
        m.secondi = double(t.nsecsElapsed()) / 1e9;
        m.cpu = vardof::bench::cpuSeconds() - cpu;
        if (esito != importcsv::EsitoImport::Completato || run.contatori().aggiunti != righe)
            vardof::bench::failRun(QStringLiteral("importazione non completata: ") + sink.last);
    }
    att.dropDatabase();
    return m;
}

// The child: an N-row sheet read as the run reads it, its peak memory.
int memoria(qint64 righe)
{
    const vardof::bench::TempFolder dir(QStringLiteral("bench_foglio_mem"));
    scriviFile(dir, righe, false);
    const QString file = dir.filePath(QStringLiteral("listino.xlsx"));
    const qint64 prima = vardof::bench::peakResidentKb();
    if (importcsv::contaRigheDati(file, false) != righe)
        vardof::bench::failRun(QStringLiteral("conteggio errato"));
    importcsv::DataFileReader r;
    r.open(file);
    r.conservaGrezza(false);
    QString riga;
    bool nonValida = false;
    qint64 lette = 0;
    while (r.readLine(riga, nonValida))
        ++lette;
    if (lette != righe || !r.errore().isEmpty())
        vardof::bench::failRun(QStringLiteral("righe lette: %1").arg(lette));
    std::printf("%lld %lld\n", static_cast<long long>(prima), static_cast<long long>(vardof::bench::peakResidentKb()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const char *const uso = "uso: bench_import_foglio [--righe N] [--giri N] [--condivise] [--memoria N]";
    const vardof::bench::Options opzioni(
        app.arguments(), uso, {QStringLiteral("--righe"), QStringLiteral("--giri"), QStringLiteral("--memoria")},
        {QStringLiteral("--condivise")});
    g_condivise = opzioni.has(QStringLiteral("--condivise"));
    if (opzioni.has(QStringLiteral("--memoria")))
        return memoria(opzioni.number(QStringLiteral("--memoria"), 100000));
    const qint64 righe = opzioni.number(QStringLiteral("--righe"), 300000);
    const int giri = opzioni.number(QStringLiteral("--giri"), 3);
    vardof::bench::stopOnSignals();
    const vardof::bench::TempFolder dir(QStringLiteral("bench_foglio"));
    scriviFile(dir, righe, true);
    scriviFile(dir, righe, false);
    const QString carico = vardof::bench::loadAverages();
    const auto misure = vardof::bench::alternatingRounds<Misura>(
        {QStringLiteral("csv"), QStringLiteral("xlsx")}, giri,
        [&](const QString &v) { return importa(dir, dir.filePath(QStringLiteral("listino.") + v), righe); });
    std::vector<double> csv, xlsx;
    for (const Misura &m : misure.at(QStringLiteral("csv")))
        csv.push_back(m.secondi);
    for (const Misura &m : misure.at(QStringLiteral("xlsx")))
        xlsx.push_back(m.secondi);
    const double cpuCsv = vardof::bench::medianOf(misure.at(QStringLiteral("csv")), &Misura::cpu);
    const double cpuXlsx = vardof::bench::medianOf(misure.at(QStringLiteral("xlsx")), &Misura::cpu);
    std::printf("righe %lld, giri %d, testi %s, carico prima %s, dopo %s\n", static_cast<long long>(righe), giri,
                g_condivise ? "condivisi" : "in linea", qPrintable(carico), qPrintable(vardof::bench::loadAverages()));
    std::printf("csv   %s\nxlsx  %s\nrapporto (mediane) %.2f\n", qPrintable(vardof::bench::spread(csv, cpuCsv)),
                qPrintable(vardof::bench::spread(xlsx, cpuXlsx)),
                vardof::bench::median(xlsx) / vardof::bench::median(csv));
    for (const qint64 n : {100000LL, 1000000LL}) {
        if (g_condivise)
            break; // the table of shared strings grows with the distinct texts: not this measure
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memoria"), QString::number(n)});
        p.waitForFinished(-1);
        std::printf("memoria %lld righe: %s", static_cast<long long>(n), p.readAllStandardOutput().constData());
    }
    return 0;
}
