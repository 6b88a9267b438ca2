// Reports drawn to PDF files: the pages come out as the paginator counted
// them, the file appears only when complete, a folder that takes no file
// is a failed run with the system's reason. VARDOF_REPORT_PDF_DIR keeps the
// files for a look (pdftoppm -png).

#include "ReportProva.h"

#include "output/report/LayoutLst.h"
#include "output/report/StampaReport.h"
#include "platform/RunFeedback.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <gtest/gtest.h>

using namespace vardof::output::report;
using vardof::test::pagineDelPdf;
using vardof::test::Righe;
using vardof::test::TempDir;

namespace {

// Row source whose fields are derived from the current record number, corrente(): record 3 gives
// "Cliente numero 3 S.r.l.", Bolzano (odd number), an empty note and a FATTURATO of 3 × 1234.5 =
// 3703.5.
class Clienti : public Righe
{
public:
    using Righe::Righe;
    std::optional<ValoreReport> campo(const QString &nome) const override
    {
        const int i = corrente();
        if (nome == QLatin1String("RAGIONE_SOCIALE"))
            return ValoreReport::diTesto(QStringLiteral("Cliente numero %1 S.r.l.").arg(i));
        if (nome == QLatin1String("CITTA"))
            return ValoreReport::diTesto(i % 2 ? QStringLiteral("Bolzano") : QStringLiteral("Forlì"));
        // Only every tenth record (10, 20, …) carries a long note; the others get an empty string,
        // so memo lines grow on some rows only.
        if (nome == QLatin1String("NOTE"))
            return ValoreReport::diTesto(
                i % 10 == 0 ? QStringLiteral("Cliente storico, pagamento a 60 giorni data fattura fine mese")
                            : QString());
        if (nome == QLatin1String("FATTURATO"))
            return ValoreReport::diNumero(i * 1234.5, QString());
        // Any name not handled above, including CODICE from the layout, is left to Righe::campo.
        return Righe::campo(nome);
    }
    // FATTURATO is the only field that gets a totals line.
    QStringList campiConTotale() const override { return {QStringLiteral("FATTURATO")}; }
};

// The five layout fields shared by the tests, in the order the rows answer them; FATTURATO is the
// only decimal one and NOTE the only memo.
std::vector<CampoLayout> campi()
{
    return {CampoLayout{QStringLiteral("CODICE"), TipoCampo::Intero, 0, 6, 0},
            CampoLayout{QStringLiteral("RAGIONE_SOCIALE"), TipoCampo::Testo, 0, 30, 0},
            CampoLayout{QStringLiteral("CITTA"), TipoCampo::Testo, 0, 12, 0},
            CampoLayout{QStringLiteral("NOTE"), TipoCampo::Memo, 0, 20, 0},
            CampoLayout{QStringLiteral("FATTURATO"), TipoCampo::Decimale, 2, 12, 11}};
}

QString cartellaPdf(const TempDir &tmp)
{
    // A non-empty VARDOF_REPORT_PDF_DIR takes precedence, so the PDFs outlive the test; otherwise
    // they go in the test's temporary folder.
    const QString d = qEnvironmentVariable("VARDOF_REPORT_PDF_DIR");
    return d.isEmpty() ? tmp.path() : d;
}

} // namespace

// One PDF to draw: nome names both the test instance and the file.
struct PdfCase
{
    const char *nome;
    bool orizzontale;
    bool memoEstesi;
    // Number of client rows; 0 draws a table with no rows.
    int record;
};

class PdfAvanzato : public ::testing::TestWithParam<PdfCase>
{ };

TEST_P(PdfAvanzato, writesThePagesThePaginatorCounted)
{
    TempDir tmp;
    OpzioniLayoutAvanzato o;
    // The same field list serves as the report fields and as the grid columns.
    o.campi = o.colonneGriglia = campi();
    o.orizzontale = GetParam().orizzontale;
    o.memoEstesi = GetParam().memoEstesi;
    QString errore;
    // The layout is generated as LST text and parsed back; on failure errore carries the parser's
    // reason, which the assertion prints.
    const auto m = LeggiLayout(CreaFileLSTAvanzato(o), &errore);
    ASSERT_TRUE(m) << errore.toStdString();
    const QString file = cartellaPdf(tmp) + QLatin1Char('/') + QLatin1String(GetParam().nome) + QStringLiteral(".pdf");
    int pagine = 0;
    Clienti clienti(GetParam().record);
    const DatiStampa dati{QStringLiteral("Ditta: DEMO Tabella: CLIENTI  Data: 10/12/2026"),
                          QStringLiteral("Clienti attivi"), true};
    // ScriviPdf drives the drawing through the callback, handing it the measurer and the delivery;
    // the callback's int argument goes unused here, while the grid test below passes it on as the
    // page total.
    ASSERT_TRUE(ScriviPdf(
        file, *m,
        [&](Misuratore &misura, const Impaginatore::Consegna &consegna, int, QString *e, int *n) {
            return StampaAvanzata(*m, clienti, dati, misura, consegna, nullptr, e, n);
        },
        &errore, &pagine))
        << errore.toStdString();
    // Even the empty table must produce one page.
    EXPECT_GE(pagine, 1);
    // The page count read back from the file has to match the count the paginator reported through
    // &pagine.
    EXPECT_EQ(pagineDelPdf(file), pagine);
}

// Portrait with 130 rows, landscape with extended memos and 60 rows, and an empty table.
INSTANTIATE_TEST_SUITE_P(Cases, PdfAvanzato,
                         ::testing::Values(PdfCase{"clienti_tre_pagine", false, false, 130},
                                           PdfCase{"clienti_orizzontale_memo", true, true, 60},
                                           PdfCase{"clienti_vuota", false, false, 0}),
                         [](const auto &info) { return std::string(info.param.nome); });

// Amounts drawn on a real page and read back from it: every digit there,
// on the detail lines and on the totals line, however narrow the column.
namespace {

// Rows taken from a vector: record k, counted from 1 by corrente(), reads m_v[k-1], so the second
// record reads m_v[1]; the text fields all read "Rossi".
class Importi : public Righe
{
public:
    // The row count is the vector's size, so every record has an amount.
    explicit Importi(std::vector<double> v) : Righe(int(v.size())), m_v(std::move(v)) { }
    std::optional<ValoreReport> campo(const QString &nome) const override
    {
        if (nome == QLatin1String("FATTURATO"))
            return ValoreReport::diNumero(m_v[size_t(corrente() - 1)], QString());
        if (nome == QLatin1String("RAGIONE_SOCIALE") || nome == QLatin1String("CITTA") || nome == QLatin1String("NOTE"))
            return ValoreReport::diTesto(QStringLiteral("Rossi"));
        return Righe::campo(nome);
    }
    QStringList campiConTotale() const override { return {QStringLiteral("FATTURATO")}; }

private:
    std::vector<double> m_v;
};

struct ImportiCase
{
    const char *nome;
    std::vector<double> importi;
    std::vector<const char *> stampati; // details and total, as read on the page
};

class PdfImporti : public ::testing::TestWithParam<ImportiCase>
{ };

} // namespace

TEST_P(PdfImporti, areReadWholeOnThePage)
{
    TempDir tmp;
    OpzioniLayoutAvanzato o;
    o.campi = o.colonneGriglia = campi();
    // Only success is checked here; no error text is collected.
    const auto m = LeggiLayout(CreaFileLSTAvanzato(o));
    ASSERT_TRUE(m);
    Importi righe(GetParam().importi);
    const QString file =
        cartellaPdf(tmp) + QStringLiteral("/importi_") + QLatin1String(GetParam().nome) + QStringLiteral(".pdf");
    QString errore;
    int pagine = 0;
    ASSERT_TRUE(ScriviPdf(
        file, *m,
        [&](Misuratore &misura, const Impaginatore::Consegna &consegna, int, QString *e, int *n) {
            // Default print data, with no header texts.
            return StampaAvanzata(*m, righe, {}, misura, consegna, nullptr, e, n);
        },
        &errore, &pagine))
        << errore.toStdString();
    const QString testo = vardof::test::testoDelPdf(file);
    // An ellipsis, as U+2026 or as three dots, would mean an amount was shortened to fit its
    // column.
    EXPECT_FALSE(testo.contains(QChar(0x2026)) || testo.contains(QStringLiteral("..."))) << testo.toStdString();
    // Each expected string, details and total, must appear verbatim in the extracted text.
    for (const char *t : GetParam().stampati)
        EXPECT_TRUE(testo.contains(QString::fromUtf8(t))) << t << "\n" << testo.toStdString();
}

// Totals are the sums of the details: 9999999999.99 + 7810.81 = 10000007810.80, and -1234.56 + 100
// = -1134.56.
INSTANTIATE_TEST_SUITE_P(Cases, PdfImporti,
                         ::testing::Values(ImportiCase{"miliardi", {1247578600}, {"1.247.578.600,00"}},
                                           ImportiCase{"fido_grande_e_totale",
                                                       {9999999999.99, 7810.81},
                                                       {"9.999.999.999,99", "7.810,81", "10.000.007.810,80"}},
                                           ImportiCase{"negativo", {-1234.56, 100}, {"-1.234,56", "-1.134,56"}},
                                           // As the grid shows it, within its column: not 301 digits.
                                           ImportiCase{"uno_virgola_cinque_e300", {1.5e300}, {"1,5E300"}}),
                         [](const auto &info) { return std::string(info.param.nome); });

// Three grid columns, given as field, heading and width, with page numbering on and the last
// column forced.
TEST(PdfGriglia, printsTheGridLayoutWithPageNumbersOutOfTheTotal)
{
    TempDir tmp;
    OpzioniLayoutGriglia o;
    o.intestazione1 = QStringLiteral("Elenco clienti");
    o.intestazione2 = QStringLiteral("Stampa di prova");
    o.allineamentoIntestazione = 1;
    o.numeraPagine = true;
    o.forzaUltimaColonna = true;
    const auto m =
        LeggiLayout(CreaLayoutGriglia({{QStringLiteral("CODICE"), QStringLiteral("Codice"), 76},
                                       {QStringLiteral("RAGIONE_SOCIALE"), QStringLiteral("Ragione sociale"), 378},
                                       {QStringLiteral("CITTA"), QStringLiteral("Città"), 300}},
                                      o));
    ASSERT_TRUE(m);
    const QString file = cartellaPdf(tmp) + QStringLiteral("/griglia.pdf");
    Clienti clienti(140);
    int pagine = 0;
    QString errore;
    ASSERT_TRUE(ScriviPdf(
        file, *m,
        [&](Misuratore &misura, const Impaginatore::Consegna &consegna, int totali, QString *e, int *n) {
            DatiStampa d;
            // The total page count ScriviPdf passes into the callback is stored in pagineTotali
            // for the page numbers.
            d.pagineTotali = totali;
            return StampaRighe(*m, clienti, d, misura, consegna, e, n);
        },
        &errore, &pagine));
    // The test checks only that the written file has the page count the print reported.
    EXPECT_EQ(pagineDelPdf(file), pagine);
}

struct DestinazioneCase
{
    const char *nome;
    const char *percorso; // relative to a temporary folder
    // Matched case-insensitively, so "director" fits both "Directory" and "directory".
    const char *motivo;   // part of the system's reason
};

class DestinazioniRifiutate : public ::testing::TestWithParam<DestinazioneCase>
{ };

TEST_P(DestinazioniRifiutate, failWithTheSystemsReasonAndLeaveNoFile)
{
    TempDir tmp;
    // The folder exists so that the second case points the PDF path at a directory.
    QDir(tmp.path()).mkdir(QStringLiteral("cartella"));
    OpzioniLayoutAvanzato o;
    o.campi = o.colonneGriglia = campi();
    const auto m = LeggiLayout(CreaFileLSTAvanzato(o));
    ASSERT_TRUE(m);
    const QString file = tmp.file(QLatin1String(GetParam().percorso));
    Clienti clienti(5);
    QString errore;
    EXPECT_FALSE(ScriviPdf(
        file, *m,
        [&](Misuratore &misura, const Impaginatore::Consegna &consegna, int, QString *e, int *n) {
            return StampaAvanzata(*m, clienti, {}, misura, consegna, nullptr, e, n);
        },
        &errore));
    // The failure has to carry the operating system's reason.
    EXPECT_TRUE(errore.contains(QLatin1String(GetParam().motivo), Qt::CaseInsensitive)) << errore.toStdString();
    // Only files are listed, so the created subfolder does not count; nothing may be left behind.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DestinazioniRifiutate,
                         ::testing::Values(DestinazioneCase{"cartella_mancante", "manca/stampa.pdf", "No such file"},
                                           DestinazioneCase{"destinazione_cartella", "cartella", "director"}),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST(PdfAvanzato, aLayoutThatDoesNotSuitTheAnswerLeavesNoFile)
{
    TempDir tmp;
    OpzioniLayoutAvanzato o;
    o.campi = o.colonneGriglia = campi();
    // PROVINCIA is in the layout but is not among the names Clienti answers itself, and the print
    // is expected to fail on it as unknown.
    o.campi.push_back(CampoLayout{QStringLiteral("PROVINCIA"), TipoCampo::Testo, 0, 2, 0});
    const auto m = LeggiLayout(CreaFileLSTAvanzato(o));
    ASSERT_TRUE(m);
    Clienti clienti(5);
    QString errore;
    EXPECT_FALSE(ScriviPdf(
        tmp.file(QStringLiteral("x.pdf")), *m,
        [&](Misuratore &misura, const Impaginatore::Consegna &consegna, int, QString *e, int *n) {
            return StampaAvanzata(*m, clienti, {}, misura, consegna, nullptr, e, n);
        },
        &errore));
    EXPECT_EQ(errore, QStringLiteral("campo o variabile PROVINCIA sconosciuto"));
    // The failed print must not leave x.pdf behind.
    EXPECT_FALSE(QFile::exists(tmp.file(QStringLiteral("x.pdf"))));
}

// Stopped at the third page, with or without an older file in place: the
// older file keeps its bytes, no partial PDF is left beside it.
struct InterruzioneCase
{
    const char *nome;
    bool conFilePrecedente;
};

class PdfInterrotto : public ::testing::TestWithParam<InterruzioneCase>
{ };

TEST_P(PdfInterrotto, leavesNoPartialFileAndTheOlderOneUntouched)
{
    TempDir tmp;
    OpzioniLayoutAvanzato o;
    o.campi = o.colonneGriglia = campi();
    const auto m = LeggiLayout(CreaFileLSTAvanzato(o));
    ASSERT_TRUE(m);
    const QString file = tmp.file(QStringLiteral("stampa.pdf"));
    // The older file is written and closed at the end of this block, before the print starts.
    if (GetParam().conFilePrecedente) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precedente");
    }
    // 2000 rows, more than the 1500 that the long-print test asserts fill at least 20 pages.
    Clienti clienti(2000);
    vardof::platform::RecordingFeedback feedback;
    int pagineViste = 0;
    // Each query counts one page and asks to stop on the third.
    feedback.interruption = [&] { return ++pagineViste >= 3; };
    QString errore;
    EXPECT_FALSE(ScriviPdf(
        file, *m,
        [&](Misuratore &misura, const Impaginatore::Consegna &consegna, int, QString *e, int *n) {
            return StampaAvanzata(*m, clienti, {}, misura, consegna, nullptr, e, n);
        },
        &errore, nullptr, &feedback));
    EXPECT_EQ(errore, QStringLiteral("Stampa interrotta"));
    EXPECT_EQ(pagineViste, 3); // read once a page, stopped at the third
    const QStringList rimasti = QDir(tmp.path()).entryList(QDir::Files);
    // With an older file, the folder holds just that file and its bytes are unchanged; without
    // one, the folder is empty.
    if (GetParam().conFilePrecedente) {
        EXPECT_EQ(rimasti, QStringList{QStringLiteral("stampa.pdf")});
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("precedente"));
    } else {
        EXPECT_TRUE(rimasti.isEmpty()) << rimasti.join(QLatin1Char(',')).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PdfInterrotto,
                         ::testing::Values(InterruzioneCase{"senza_file", false},
                                           InterruzioneCase{"sopra_un_file", true}),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST(PdfAvanzato, aLongPrintTellsItsPagesAndProgress)
{
    TempDir tmp;
    OpzioniLayoutAvanzato o;
    o.campi = o.colonneGriglia = campi();
    const auto m = LeggiLayout(CreaFileLSTAvanzato(o));
    ASSERT_TRUE(m);
    Clienti clienti(1500);
    vardof::platform::RecordingFeedback feedback;
    QString errore;
    int pagine = 0;
    ASSERT_TRUE(ScriviPdf(
        tmp.file(QStringLiteral("lunga.pdf")), *m,
        [&](Misuratore &misura, const Impaginatore::Consegna &consegna, int, QString *e, int *n) {
            return StampaAvanzata(*m, clienti, {}, misura, consegna, nullptr, e, n);
        },
        &errore, &pagine, &feedback))
        << errore.toStdString();
    // A print long enough for progress to be reported many times.
    ASSERT_GE(pagine, 20);
    // One line when the print is complete; the progress tells the rest.
    EXPECT_EQ(feedback.lines, QStringList{QStringLiteral("Pagine stampate: %1").arg(pagine)});
    EXPECT_GT(feedback.keepAlives, 0);
    // The percentages may repeat but never go back.
    for (int i = 1; i < feedback.percents.size(); ++i)
        EXPECT_LE(feedback.percents[i - 1], feedback.percents[i]);
}

namespace {

struct DisegnoCase
{
    const char *nome;
    // Passed through to ElementoPagina::allinea.
    int allinea; // 0 left, 2 right
};

class TestoPiuLargo : public ::testing::TestWithParam<DisegnoCase>
{ };

// Whether any pixel of the columns [da, a) is darker than the paper.
bool inchiostro(const QImage &img, int da, int a)
{
    // The column range is clamped to the image, so bounds outside it are allowed and an empty
    // range gives false; a grey value under 200 counts as ink on white.
    for (int x = std::max(0, da); x < std::min(img.width(), a); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 200)
                return true;
    return false;
}

} // namespace

// The preview draws at the screen's resolution what was measured with the
// printer's fonts, which are a little narrower: a cell's text that comes out
// wider than its cell is drawn whole, into the column's spacing, not cut at
// its edge (a cut amount reads as another amount).
TEST_P(TestoPiuLargo, isDrawnWholeNotCutAtTheCellsEdge)
{
    ElementoPagina e;
    e.testo = QStringLiteral("23.300,0000");
    e.allinea = GetParam().allinea;
    // The cell spans 40000 to 46000 in the page's units, thousandths of a millimetre.
    e.rect = QRect(40000, 2000, 6000, 6000); // 6 mm: the text needs about twice as much
    PaginaReport pagina;
    pagina.elementi.push_back(e);
    const double dpi = 96;
    // 100 mm by 10 mm at 96 dpi gives a 377 × 37 pixel image.
    QImage img(int(100 / 25.4 * dpi), int(10 / 25.4 * dpi), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter pittore(&img);
        // The painter goes out of scope before the pixels are read, so the drawing is finished.
        DisegnaPagina(pittore, pagina, dpi / 25400.0);
    }
    // 40000 × 96 / 25400 ≈ 151.2 and 46000 × 96 / 25400 ≈ 181.4, so the cell covers pixel columns
    // 151 to 181.
    const int sinistra = int(40000 * dpi / 25400.0), destra = int(46000 * dpi / 25400.0);
    // Right-aligned text that is too wide spills to the left of the cell and left-aligned text to
    // the right; the one-pixel margin keeps the cell's own edge out of the check.
    if (GetParam().allinea == 2)
        EXPECT_TRUE(inchiostro(img, 0, sinistra - 1)) << "cut at the left edge";
    else
        EXPECT_TRUE(inchiostro(img, destra + 1, img.width())) << "cut at the right edge";
}

INSTANTIATE_TEST_SUITE_P(Cases, TestoPiuLargo,
                         ::testing::Values(DisegnoCase{"a_destra", 2}, DisegnoCase{"a_sinistra", 0}),
                         [](const auto &info) { return std::string(info.param.nome); });

int main(int argc, char **argv)
{
    // QPainter text drawing and fonts need a QGuiApplication, so it is created before the tests
    // run.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
