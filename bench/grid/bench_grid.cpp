// The data grid over a large table: from the opening of its source to the
// first screen painted, the resident memory right after, and the time of a
// title sort (the statement re-run with its new ORDER BY), against a bare
// cursor that reads the same first rows of the same table in the same run.
// Each measurement runs in a child process of its own, so its resident
// memory is its own; rounds alternate the order.
//
//   bench_grid --archivio PATH [--rounds R] [--results bench/RESULTS.md]
//   bench_grid --archivio PATH --vetrina DIR     pictures of the grid and its windows
//
// PATH is an archive made by `vardof demo --rows 1000000` (dati/archivio.fdb);
// the grid's layout tables are created in it when missing.

#include "db/Attachment.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "grid/ArchivioAspetto.h"
#include "grid/ModelloGriglia.h"
#include "grid/SorgenteDati.h"
#include "grid/ui/TPQmtGridForm.h"
#include "grid/ui/TQmtGrid.h"
#include "grid/ui/TRQmtGridForm.h"
#include "support/Databases.h"
#include "support/Options.h"
#include "support/ResultsFile.h"
#include "support/Rounds.h"
#include "support/Stop.h"
#include "support/Usage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace vardof;

namespace {

// Times the grid's opening over CLIENTI to its first painted screen, and a title sort, against a
// bare cursor that reads the same first 256 rows. Each variant runs in a child, which is this
// program started with --figlio. Before every child the parent clears the stored layout. It then
// warms up, alternates five timed variants over the rounds, adds one paging run and writes
// medians, ratios to the cursor and resident memory as a Markdown section. Vista wires a
// transaction, a query source and a grid together and shows them before any clock starts. With
// --vetrina the same Vista is sorted, personalised and searched to save pictures.
const QString kTabella = QStringLiteral("CLIENTI");
// This value also caps the bare cursor's loop and appears in the report, so both sides read the
// same number of rows.
constexpr int kPrimoBlocco = 256; // what the grid reads when its source opens

using Misura = bench::ScreenMeasure;

// ---- child: one measurement ---------------------------------------------------

Misura cursoreNudo(db::Attachment &a)
{
    // The transaction is started before the timer. Preparing, opening and fetching are timed, as
    // they are for the grid, whose Vista also holds its transaction before the clock.
    db::Transaction t(a);
    QElapsedTimer timer;
    timer.start();
    db::Statement s(t, QStringLiteral("SELECT * FROM ") + kTabella, db::ParamStyle::AsWritten);
    db::ResultSet rs = s.open();
    qint64 righe = 0;
    QString testo;
    // The loop stops at 256 rows, or earlier if the table has fewer; righe then reports how many
    // were really read.
    while (righe < kPrimoBlocco && rs.next()) {
        // Every column is converted to text, as a screen would show it. Because testo is
        // overwritten each time, the conversion is timed but the rows are not kept in memory.
        for (int i = 0; i < rs.columnCount(); ++i)
            testo = db::toText(rs.value(i));
        ++righe;
    }
    return bench::screenMeasure(timer, righe);
}

// The grid as an owner drives it: the statement rebuilt before each opening.
struct Vista
{
    // Declared first, so it is built before sorgente and griglia and destroyed after them: members
    // go in reverse order, grid first, then source, then transaction.
    db::Transaction tra;
    grid::SorgenteQuery sorgente;
    grid::TQmtGrid griglia;
    QString base;

    Vista(db::Attachment &a, const QString &statement) : tra(a), base(statement)
    {
        sorgente.collega(a, tra);
        // These values recur in preparaArchivio's DELETE and in the {526, 3, 1} passed by the
        // pictures code, which find this grid's stored layout; change them together.
        griglia.CodiceProgetto = 526;
        griglia.setSituazione(3);
        griglia.Utente = 1;
        griglia.TabellaPiccola = true;
        griglia.CampiIndicizzati = QStringLiteral("CODICE");
        // The hook captures this, so a Vista must stay where it was built. Before an opening it
        // resets the source text to base, gives it to the grid as its initial SQL and loads the
        // layout.
        sorgente.primaDellApertura = [this](grid::SorgenteDati &) {
            sorgente.setTesto(base);
            griglia.SQLIniziale = sorgente.SQL();
            griglia.CaricaAspetto();
        };
        griglia.SetSorgenteDati(&sorgente);
        griglia.resize(1000, 700);
        // The filter counts the viewport's paint events for dipinto. It is installed before show,
        // so the first paint is counted as well.
        griglia.viewport()->installEventFilter(&pitture);
        griglia.show();
        // The owner's window has painted text before its grid opens: the
        // process's fonts are loaded before the clock starts, not by it.
        QPixmap prova(200, 20);
        QPainter pittore(&prova);
        pittore.drawText(2, 15, QStringLiteral("Caricamento 0123456789,/"));
        // Processing events here lets show's layout and first paint finish inside the constructor,
        // before any caller starts its timer.
        QCoreApplication::processEvents();
    }
    // Until the grid's rows have been painted once: the pending layout and
    // paint are processed, and a paint is forced only when none came.
    void dipinto()
    {
        // Remembering the count tells a paint that came during processEvents apart from none.
        const int prima = pitture.conta;
        QCoreApplication::processEvents();
        // repaint paints at once instead of queuing, so dipinto always returns after a paint of
        // the viewport.
        if (pitture.conta == prima)
            griglia.viewport()->repaint();
    }
    struct Pitture : QObject
    {
        int conta = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++conta;
            // Returning false passes every paint event on to the viewport; the filter only counts
            // them.
            return false;
        }
    } pitture;
};

Misura apertura(db::Attachment &a, const QString &statement)
{
    // Building, binding and showing the grid and the font loading all happen here, before the
    // timer, so only the source's opening and the first screen are timed.
    Vista v(a, statement);
    QElapsedTimer timer;
    timer.start();
    v.sorgente.apri();
    v.dipinto();
    return bench::screenMeasure(timer, v.sorgente.righeLette());
}

Misura ordinamento(db::Attachment &a, const QString &campo)
{
    Vista v(a, QStringLiteral("SELECT * FROM ") + kTabella);
    v.sorgente.apri();
    v.dipinto();
    // The column is looked up by field name before the clock, so the lookup is not timed.
    const int colonna = v.sorgente.indiceCampo(campo);
    QElapsedTimer timer;
    timer.start();
    v.griglia.ordinaPerTitolo(colonna, false);
    v.dipinto();
    Misura m = bench::screenMeasure(timer, v.sorgente.righeLette());
    // When the re-run statement has no ORDER BY, rows becomes -1. The report shows the last
    // round's row count, so a sort that never reached the statement appears there as -1.
    if (!v.sorgente.testo().contains(QStringLiteral("ORDER BY")))
        m.rows = -1;
    return m;
}

Misura scorrimento(db::Attachment &a)
{
    Vista v(a, QStringLiteral("SELECT * FROM ") + kTabella);
    v.sorgente.apri();
    v.dipinto();
    QElapsedTimer timer;
    timer.start();
    // Paging down through 20000 rows, as a user holding Page Down would.
    while (v.griglia.modello()->rowCount() < 20000 && v.griglia.modello()->canFetchMore(QModelIndex())) {
        v.griglia.scrollToBottom();
        v.dipinto();
    }
    return bench::screenMeasure(timer, v.sorgente.righeLette());
}

int figlio(const QString &variante, const QString &path)
{
    // Each child attaches on its own, so its resident memory holds only its own attachment, source
    // and grid.
    db::Attachment a = db::Attachment::attach(path, bench::login());
    Misura m;
    // The variant names match those the parent passes in misuraTutto. An unknown one returns 2 and
    // prints nothing.
    if (variante == QLatin1String("cursore"))
        m = cursoreNudo(a);
    else if (variante == QLatin1String("griglia"))
        m = apertura(a, QStringLiteral("SELECT * FROM ") + kTabella);
    else if (variante == QLatin1String("piccola"))
        m = apertura(a, QStringLiteral("SELECT * FROM ") + kTabella + QStringLiteral(" WHERE CODICE <= 1000"));
    else if (variante == QLatin1String("ordina-indice"))
        m = ordinamento(a, QStringLiteral("CODICE"));
    else if (variante == QLatin1String("ordina-nome"))
        m = ordinamento(a, QStringLiteral("RAGIONESOCIALE"));
    else if (variante == QLatin1String("scorri"))
        m = scorrimento(a);
    else
        return 2;
    bench::printScreenMeasure(m);
    return 0;
}

// ---- pictures ------------------------------------------------------------------------

void salva(QWidget *w, const QString &file)
{
    // grab renders the widget as it is shown; each saved path is printed on its own line.
    w->grab().save(file);
    std::printf("%s\n", qPrintable(file));
}

// A coloured column and a title of the user's own, as the personalisation
// window writes them.
void personalizzaProvincia(db::Attachment &a)
{
    // r is a copy of each loaded row, so only the PROVINCIA row's change reaches the store,
    // through aggiorna, and conferma then writes it.
    grid::Personalizzazione p(a, QString(), {526, 3, 1});
    for (grid::RigaPersonalizzazione r : p.carica()) {
        if (r.nomeCampo == QLatin1String("PROVINCIA")) {
            r.colore = grid::valoreColore(QColor(220, 235, 255));
            r.nomeColonna = QStringLiteral("Prov.");
            p.aggiorna(r);
        }
    }
    p.conferma();
}

int vetrina(const QString &path, const QString &cartella)
{
    // mkpath makes the folder and any missing parents; a folder that already exists is fine.
    QDir().mkpath(cartella);
    db::Attachment a = db::Attachment::attach(path, bench::login());
    Vista v(a, QStringLiteral("SELECT CODICE, RAGIONESOCIALE, CITTA, PROVINCIA, ZONA, FIDO, DATAINSERIMENTO FROM \"")
                   + kTabella + QStringLiteral("\""));
    v.griglia.NomeTabella = kTabella;
    v.sorgente.apri();
    // Three title sorts are applied in turn and SalvaAspetto stores the result.
    // personalizzaProvincia then writes to the layout store directly, and CaricaAspetto reads both
    // back so the picture shows the sort, the colour and the title together.
    v.griglia.ordinaPerTitolo(v.sorgente.indiceCampo(QStringLiteral("CITTA")), false);
    v.griglia.ordinaPerTitolo(v.sorgente.indiceCampo(QStringLiteral("RAGIONESOCIALE")), true);
    v.griglia.ordinaPerTitolo(v.sorgente.indiceCampo(QStringLiteral("FIDO")), true);
    v.griglia.SalvaAspetto();
    personalizzaProvincia(a);
    v.griglia.CaricaAspetto();
    v.griglia.selezionaCampo(QStringLiteral("RAGIONESOCIALE"));
    v.dipinto();
    salva(&v.griglia, cartella + QStringLiteral("/griglia.png"));

    {
        // Its own block destroys this window before the search window is opened.
        grid::TPQmtGridForm p(&v.griglia, QString(), 526, 1, 3, a);
        p.setWindowTitle(QStringLiteral("Personalizzazione Griglia"));
        p.show();
        QCoreApplication::processEvents();
        salva(&p, cartella + QStringLiteral("/personalizzazione.png"));
        // reject closes the window as a cancel would.
        p.reject();
    }
    // The timer is armed before CercaSuCampoCorrente. It fires 200 ms later while a modal search
    // window is active, types the text, saves the picture and rejects the window. When no such
    // window is active it does nothing.
    QTimer::singleShot(200, [&] {
        if (auto *d = qobject_cast<grid::TRQmtGridForm *>(QApplication::activeModalWidget())) {
            d->EditStringa->setText(QStringLiteral("ros"));
            QCoreApplication::processEvents();
            salva(d, cartella + QStringLiteral("/ricerca.png"));
            d->reject();
        }
    });
    v.griglia.CercaSuCampoCorrente();
    v.dipinto();
    salva(&v.griglia, cartella + QStringLiteral("/griglia-ricerca.png"));
    v.griglia.RipristinaSorgente();
    v.sorgente.chiudi();
    // The pictures leave no layout behind.
    grid::ArchivioAspetto(a).ripristinaBase({526, 3, 1});
    return 0;
}

// ---- parent ---------------------------------------------------------------------------

void preparaArchivio(const QString &path)
{
    db::Attachment a = db::Attachment::attach(path, bench::login());
    // The layout tables are created when missing. The DELETE then clears the rows for project 526
    // and user 1, the values Vista sets, so each child opens with no stored layout.
    grid::CreaTabelleAspetto(a);
    // Every measurement opens on the natural layout.
    db::Transaction t(a);
    db::executeSql(t, QStringLiteral("DELETE FROM STOASP1 WHERE CODICEPROGETTO=526 AND CODICEUTENTE=1"));
    t.commit();
}

Misura esegui(const QString &variante, const QString &path)
{
    // The archive is prepared in the parent before every child, so a layout left by one child
    // never reaches the next.
    preparaArchivio(path);
    // The child is this same program run with --figlio, so main sends it to figlio instead of the
    // parent's path.
    return bench::childScreenMeasure({QStringLiteral("--figlio"), variante, QStringLiteral("--archivio"), path},
                                     variante);
}

qint64 righeTabella(const QString &path)
{
    db::Attachment a = db::Attachment::attach(path, bench::login());
    db::Transaction t(a);
    // A count that does not convert shows 0 rows in the report.
    return db::toInt64(*db::queryValue(t, QStringLiteral("SELECT COUNT(*) FROM ") + kTabella)).value_or(0);
}

struct Impostazioni
{
    QString archivio;
    int giri = 5;
    QString risultati;
    QString figlio;  // the variant this process measures, as a child
    QString vetrina; // the folder of the pictures, when they are asked for
};

Impostazioni leggiImpostazioni(const QStringList &argomenti)
{
    const bench::Options opzioni(argomenti,
                                 "uso: bench_grid --archivio PATH [--rounds R] [--results FILE] [--vetrina DIR]",
                                 {QStringLiteral("--archivio"), QStringLiteral("--rounds"), QStringLiteral("--results"),
                                  QStringLiteral("--figlio"), QStringLiteral("--vetrina")},
                                 {}, {QStringLiteral("--archivio")});
    Impostazioni i;
    i.archivio = opzioni.text(QStringLiteral("--archivio"));
    // A --rounds of 0 or less still runs one round; with none given the default is 5.
    i.giri = std::max(1, opzioni.number(QStringLiteral("--rounds"), 5));
    i.risultati = opzioni.text(QStringLiteral("--results"));
    i.figlio = opzioni.text(QStringLiteral("--figlio"));
    i.vetrina = opzioni.text(QStringLiteral("--vetrina"));
    return i;
}

// What the children measured, by variant, and the load around the rounds.
struct Misure
{
    // Keyed by variant name, each vector holds one measure per round; scorri has a single entry.
    std::map<QString, std::vector<Misura>> perVariante;
    QString caricoPrima;
    QString caricoDopo;

    // operator[] inserts an empty vector for a variant that was never measured, so ms can be asked
    // of any name.
    double ms(const QString &variante) { return bench::medianOf(perVariante[variante], &Misura::ms); }
};

Misure misuraTutto(const Impostazioni &imp)
{
    Misure m;
    // Load averages bracket the whole run and are printed in the report.
    m.caricoPrima = bench::loadAverages();
    // Warm the page cache once.
    esegui(QStringLiteral("cursore"), imp.archivio);

    // The warm-up's measure above is discarded; only these five variants alternate, round after
    // round.
    const QStringList varianti{QStringLiteral("cursore"), QStringLiteral("griglia"), QStringLiteral("piccola"),
                               QStringLiteral("ordina-indice"), QStringLiteral("ordina-nome")};
    m.perVariante =
        bench::alternatingRounds<Misura>(varianti, imp.giri, [&](const QString &v) { return esegui(v, imp.archivio); });
    // Paging runs once, after the rounds, so its figures are one run and not a median; it still
    // goes through esegui and a fresh child.
    m.perVariante[QStringLiteral("scorri")].push_back(esegui(QStringLiteral("scorri"), imp.archivio));
    m.caricoDopo = bench::loadAverages();
    return m;
}

// Each time also as a multiple of the bare cursor's of the same run: on a
// shared machine only the ratio compares from one run to the next.
QString tabella(Misure &m)
{
    // When the cursor median is zero the ratio column shows 0 instead of dividing by zero. For
    // example, a 40 ms cursor and a 90 ms grid give 2.25.
    const double cursore = m.ms(QStringLiteral("cursore"));
    auto riga = [&](const QString &v, const QString &descrizione) {
        const std::vector<Misura> &giri = m.perVariante[v];
        const double ms = bench::medianOf(giri, &Misura::ms);
        // The rows column is the last round's count, while ms and resident KB are medians over the
        // rounds.
        return QStringLiteral("| %1 | %2 | %3 | %4 | %5 |\n")
            .arg(descrizione)
            .arg(giri.empty() ? 0 : giri.back().rows)
            .arg(ms, 0, 'f', 1)
            .arg(cursore > 0 ? ms / cursore : 0, 0, 'f', 2)
            .arg(bench::medianOf(giri, &Misura::rssKb));
    };
    QString md =
        QStringLiteral("| what | rows read | ms (median) | x bare cursor | resident KB |\n|---|---:|---:|---:|---:|\n");
    md += riga(QStringLiteral("cursore"),
               QStringLiteral("bare cursor: SELECT * FROM %1, first %2 rows as text").arg(kTabella).arg(kPrimoBlocco));
    md += riga(QStringLiteral("griglia"),
               QStringLiteral("grid: SELECT * FROM %1, opening to the first screen").arg(kTabella));
    md += riga(QStringLiteral("piccola"),
               QStringLiteral("grid: the same limited to 1000 rows (memory does not follow the table)"));
    md += riga(QStringLiteral("ordina-indice"),
               QStringLiteral("grid: title double-click on CODICE (primary key), re-run to the first screen"));
    md += riga(QStringLiteral("ordina-nome"),
               QStringLiteral("grid: title double-click on RAGIONESOCIALE (no index: the server sorts every row)"));
    md += riga(QStringLiteral("scorri"), QStringLiteral("grid: paging to row 20000 from the first screen (one run)"));
    return md;
}

QString sezione(const Impostazioni &imp, qint64 righe, Misure &m)
{
    const double cursore = m.ms(QStringLiteral("cursore"));
    const double griglia = m.ms(QStringLiteral("griglia"));
    // The target moves with the cursor on the same machine: a 15 ms cursor gives 2 × 15 + 20 = 50
    // ms.
    const double obiettivo = 2 * cursore + 20;

    QString md;
    md += QStringLiteral("## Data grid: opening to the first screen painted, title sort\n\n");
    md += QStringLiteral("Machine: %1. Embedded engine, table %2 of `vardof demo --rows 1000000` (%3 rows), page "
                         "cache warm. The grid (TQmtGrid, offscreen, 1000 x 700) is built, bound and shown first, "
                         "with its layout tables present and no stored layout; the time runs from the opening of "
                         "its source (the owner's statement, the grid's layout and sort lookups, the statement's "
                         "execution) until the first screen is fetched and painted. A title sort is the grid's "
                         "double-click: layout saved, statement re-run with its ORDER BY, first screen painted. "
                         "Each measurement in a child process of its own (resident memory is that process's VmRSS "
                         "right after, Qt, engine and client library included); median of %4 alternating rounds. "
                         "The process has painted text before the clock starts, as the owner's window has. "
                         "Load average %5 before, %6 after. Run: `build/bench/grid/bench_grid --archivio "
                         "/tmp/grid-host1m/dati/archivio.fdb --results bench/RESULTS.md`.\n\n")
              .arg(bench::machineDescription(), kTabella)
              .arg(righe)
              .arg(imp.giri)
              .arg(m.caricoPrima, m.caricoDopo);
    md += tabella(m);
    md += QStringLiteral("\nTarget for the first screen: 2 x bare cursor + 20 ms = %1 ms; the grid took %2 ms. ")
              .arg(obiettivo, 0, 'f', 1)
              .arg(griglia, 0, 'f', 1);
    md += QStringLiteral("The grid reads one batch of %1 rows when its source opens and more only as it is "
                         "scrolled, and keeps what it read packed, so memory follows what was scrolled to and not "
                         "the size of the table. A sort re-runs the statement: on an indexed column the server "
                         "walks the index and the first screen comes at once; on a column without an index the "
                         "server sorts the whole table before the first row, which is why on big tables the grid "
                         "refuses such columns unless the owner or the user's settings allow them.\n")
              .arg(kPrimoBlocco);
    return md;
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen is the default only when QT_QPA_PLATFORM is unset or empty. It has to be set
    // before QApplication is built, because QApplication reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::stopOnSignals();
    QApplication app(argc, argv);
    const Impostazioni imp = leggiImpostazioni(app.arguments());
    // A child measures one variant and exits; it never reaches the parent's rounds.
    if (!imp.figlio.isEmpty())
        return figlio(imp.figlio, imp.archivio);
    if (!imp.vetrina.isEmpty()) {
        // The pictures also start from a cleared layout, and vetrina resets it again when done.
        preparaArchivio(imp.archivio);
        return vetrina(imp.archivio, imp.vetrina);
    }

    const qint64 righe = righeTabella(imp.archivio);
    Misure misure = misuraTutto(imp);
    const QString md = sezione(imp, righe, misure);
    std::printf("%s", qPrintable(md));
    // A failed write is reported on stderr, but the program still exits with 0; the section has
    // already been printed.
    if (!imp.risultati.isEmpty() && !bench::writeSection(imp.risultati, QStringLiteral("grid"), md))
        std::fprintf(stderr, "impossibile scrivere %s\n", qPrintable(imp.risultati));
    return 0;
}
