// Pagination checked on the page model: rows per page, the totals line at
// the end, running totals, texts cut or wrapped, the text objects; layouts
// read back from the files the writers produce.

#include "ReportProva.h"

#include "output/report/LayoutLst.h"
#include "output/report/StampaReport.h"

#include <gtest/gtest.h>

using namespace vardof::output::report;

using vardof::test::MisuraFissa;
using vardof::test::testi;

namespace {

// Checks StampaAvanzata, StampaRighe and StampaSemplice on page models read back from the layout
// writers' output. SorgenteFinta is an in-memory source, walked through apri, prossimo and campo.
// records builds numbered customers, opzioni gives a three-column layout, and modello parses a
// written file with LeggiLayout. stampa then runs the print with the fixed measure and gathers
// each page it emits. The tests count rows by type, read cell texts and heights, and compare
// formatted numbers; MisuraProporzionale takes the fixed measure's place where widths must follow
// the font size. Parse and expression errors are checked through the error text the print returns.
struct Record
{
    QString nome;
    double importo;
    QString note;
};

class SorgenteFinta : public SorgenteStampa
{
public:
    // By default only IMPORTO is reported as totalled. A test that wants no totals passes an empty
    // list.
    explicit SorgenteFinta(std::vector<Record> r, QStringList totali = {QStringLiteral("IMPORTO")})
        : m_righe(std::move(r))
        , m_totali(std::move(totali))
    {
    }
    // Rewinds to just before the first row, so prossimo must be called before the first campo.
    bool apri(QString *) override
    {
        m_i = -1;
        return true;
    }
    // Advances first, then tests the bound: with no rows the very first call already returns
    // false.
    bool prossimo() override { return ++m_i < int(m_righe.size()); }
    std::optional<ValoreReport> campo(const QString &nome) const override
    {
        // campo reads the current row. It may be called only while the last prossimo returned
        // true; otherwise at() throws std::out_of_range.
        const Record &r = m_righe.at(size_t(m_i));
        if (nome == QLatin1String("NOME"))
            return ValoreReport::diTesto(r.nome);
        if (nome == QLatin1String("IMPORTO"))
            return ValoreReport::diNumero(r.importo, QString::number(r.importo));
        if (nome == QLatin1String("NOTE"))
            return ValoreReport::diTesto(r.note);
        // Any other name is unknown to this source. The unknown-field error case with CITTA relies
        // on this.
        return std::nullopt;
    }
    QStringList campiConTotale() const override { return m_totali; }

private:
    std::vector<Record> m_righe;
    QStringList m_totali;
    int m_i = -1;
};

// Record i gets the name "Cliente i" and the amount i, so the amounts of n records sum to
// n(n+1)/2, e.g. 4 gives 10 and 120 gives 7260.
std::vector<Record> records(int n, const QString &note = {})
{
    std::vector<Record> out;
    for (int i = 1; i <= n; ++i)
        out.push_back({QStringLiteral("Cliente %1").arg(i), double(i), note});
    return out;
}

// NOME (width 20), IMPORTO (width 10, totalled, two decimals), NOTE (memo, width 10).
OpzioniLayoutAvanzato opzioni(bool memoEstesi = false)
{
    OpzioniLayoutAvanzato o;
    o.campi = o.colonneGriglia = {CampoLayout{QStringLiteral("NOME"), TipoCampo::Testo, 0, 20, 0},
                                  CampoLayout{QStringLiteral("IMPORTO"), TipoCampo::Virgola, 0, 10, 11},
                                  CampoLayout{QStringLiteral("NOTE"), TipoCampo::Memo, 0, 10, 0}};
    o.memoEstesi = memoEstesi;
    return o;
}

ModelloReport modello(const QByteArray &file)
{
    QString errore;
    // When parsing fails, the test fails but still receives an empty model, so the caller can go
    // on and report its own checks.
    auto m = LeggiLayout(file, &errore);
    EXPECT_TRUE(m.has_value()) << errore.toStdString();
    return m.value_or(ModelloReport{});
}

std::vector<PaginaReport> stampa(const ModelloReport &m, std::vector<Record> righe, QString *errore = nullptr,
                                 QStringList totali = {QStringLiteral("IMPORTO")})
{
    std::vector<PaginaReport> pagine;
    SorgenteFinta s(std::move(righe), std::move(totali));
    MisuraFissa misura;
    QString e;
    // Pages reach the callback one at a time as the print finishes them, and are kept in the order
    // they arrive.
    const bool ok = StampaAvanzata(
        m, s, DatiStampa{QStringLiteral("Clienti"), QStringLiteral("Tutti"), true}, misura,
        [&](PaginaReport &&p) { pagine.push_back(std::move(p)); }, nullptr, &e);
    // With an error pointer the caller judges the outcome itself and gets an empty text on
    // success. Without one, a failed print fails the test here.
    if (errore)
        *errore = ok ? QString() : e;
    else
        EXPECT_TRUE(ok) << e.toStdString();
    return pagine;
}

int conta(const PaginaReport &p, RigaStampata::Tipo tipo)
{
    // Counts the rows of one kind on a page, e.g. its header, details or totals lines.
    return int(std::count_if(p.righe.begin(), p.righe.end(), [&](const RigaStampata &r) { return r.tipo == tipo; }));
}

} // namespace

// The list object is 242 mm high: a header line and 47 lines of 5 mm.
struct PagineCase
{
    const char *nome;
    int record;
    std::vector<int> dettagliPerPagina;
    int paginaTotali; // 1-based page of the totals line
};

class RighePerPagina : public ::testing::TestWithParam<PagineCase>
{ };

TEST_P(RighePerPagina, fillPagesThenPrintTheTotalsAtTheEnd)
{
    const PagineCase &c = GetParam();
    const auto pagine = stampa(modello(CreaFileLSTAvanzato(opzioni())), records(c.record));
    // The expected page count is the larger of the detail pages and the totals page, since the
    // totals line can open a page with no details on it.
    ASSERT_EQ(pagine.size(), std::max(c.dettagliPerPagina.size(), size_t(c.paginaTotali)));
    for (size_t i = 0; i < pagine.size(); ++i) {
        EXPECT_EQ(pagine[i].numero, int(i) + 1);
        // Every page repeats the column header once, including a page that holds only the totals.
        EXPECT_EQ(conta(pagine[i], RigaStampata::Testata), 1) << "pagina " << i + 1;
        EXPECT_EQ(conta(pagine[i], RigaStampata::Dettaglio),
                  i < c.dettagliPerPagina.size() ? c.dettagliPerPagina[i] : 0)
            << "pagina " << i + 1;
        // Exactly one totals line in the whole print, on the page the case names.
        EXPECT_EQ(conta(pagine[i], RigaStampata::Totali), int(i) + 1 == c.paginaTotali ? 1 : 0) << "pagina " << i + 1;
        // Each page prints its own 1-based number in its text.
        EXPECT_TRUE(testi(pagine[i]).contains(QStringLiteral("Pagina n%1 %2").arg(QChar(0xB0)).arg(i + 1)));
        for (const RigaStampata &r : pagine[i].righe)
            EXPECT_LE(r.alto + r.altezza, 27400 + 242000);
    }
}

// tre_pagine: 120 records fill 47 and 47 and leave 26 for page 3, where the totals line still
// fits. nessuna_riga: one page with only the header and the totals.
INSTANTIATE_TEST_SUITE_P(Cases, RighePerPagina,
                         ::testing::Values(PagineCase{"una_riga", 1, {1}, 1},
                                           PagineCase{"pagina_quasi_piena", 46, {46}, 1},
                                           // the totals line does not fit under 47 lines: it opens page 2
                                           PagineCase{"pagina_piena", 47, {47}, 2},
                                           PagineCase{"tre_pagine", 120, {47, 47, 26}, 3},
                                           PagineCase{"nessuna_riga", 0, {0}, 1}),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST(Totali, sumEveryRecordAndFormatThemAsTheLayoutSays)
{
    const auto pagine = stampa(modello(CreaFileLSTAvanzato(opzioni())), records(120));
    // The totals line is the last row of the last page.
    const RigaStampata &t = pagine.back().righe.back();
    ASSERT_EQ(t.tipo, RigaStampata::Totali);
    EXPECT_EQ(t.celle[1], QStringList{QStringLiteral("7.260,00")}); // 1 + ... + 120
    // A field without totals shows a single blank in the totals line.
    EXPECT_EQ(t.celle[0], QStringList{QStringLiteral(" ")});
}

TEST(Totali, withoutTotalledFieldsNoTotalsLineIsPrinted)
{
    OpzioniLayoutAvanzato o = opzioni();
    // The code 11 becomes 1, keeping the last digit but no longer totalling the field. The source
    // also names no totalled field, through the empty list passed below.
    o.campi[1].codice = o.colonneGriglia[1].codice = 1;
    const auto pagine = stampa(modello(CreaFileLSTAvanzato(o)), records(3), nullptr, {});
    ASSERT_EQ(pagine.size(), 1u);
    EXPECT_EQ(conta(pagine[0], RigaStampata::Totali), 0);
}

TEST(Totali, aDetailColumnOnTheTotalShowsTheRunningTotal)
{
    ModelloReport m = modello(CreaFileLSTAvanzato(opzioni()));
    // The NOTE column now prints Totale.IMPORTO, which after each row holds the sum so far: 1,
    // then 1+2=3, 3+3=6 and 6+4=10.
    m.dettaglio.colonne[2].espressione = QStringLiteral("Fstr$(Totale.IMPORTO,\"---,---,---,---\",1)");
    const auto pagine = stampa(m, records(4));
    QStringList progressivi;
    for (const RigaStampata &r : pagine[0].righe)
        if (r.tipo == RigaStampata::Dettaglio)
            progressivi << r.celle[2].join(QLatin1Char('/'));
    EXPECT_EQ(progressivi,
              (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("6"), QStringLiteral("10")}));
}

struct TestoLargoCase
{
    const char *nome;
    bool memoEstesi;
    const char *nota;
    QStringList attese; // the NOTE cell's lines (9 characters fit)
};

class TestiLarghi : public ::testing::TestWithParam<TestoLargoCase>
{ };

TEST_P(TestiLarghi, areCutOrWrappedAsTheLayoutSays)
{
    const auto pagine = stampa(modello(CreaFileLSTAvanzato(opzioni(GetParam().memoEstesi))),
                               records(1, QString::fromUtf8(GetParam().nota)));
    // Row 0 is the header and row 1 the only detail line, so row 1 holds the note.
    const RigaStampata &r = pagine[0].righe[1];
    ASSERT_EQ(r.tipo, RigaStampata::Dettaglio);
    EXPECT_EQ(r.celle[2], GetParam().attese);
    // A row is 4000 for each line of text plus 1000, e.g. the four lines of intero_a_parole give
    // 17000.
    EXPECT_EQ(r.altezza, int(GetParam().attese.size()) * 4000 + 1000);
}

// Without memoEstesi the note is kept to one line, cut with the ellipsis character. With it, the
// note wraps at words: "uno due tre" is 11 characters where 9 fit, so "tre" starts a new line, and
// a word longer than 9 is split every 9 characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, TestiLarghi,
    ::testing::Values(
        TestoLargoCase{"entra", false, "breve", {"breve"}},
        TestoLargoCase{
            "tagliato_con_segno", false, "uno due tre quattro", {QStringLiteral("uno due %1").arg(QChar(0x2026))}},
        TestoLargoCase{"a_capo_come_spazio", false, "uno\r\ndue", {"uno due"}},
        TestoLargoCase{"intero_a_parole", true, "uno due tre quattro cinque", {"uno due", "tre", "quattro", "cinque"}},
        TestoLargoCase{"intero_ritorni", true, "uno\r\n\r\ndue", {"uno", "", "due"}},
        TestoLargoCase{"parola_lunga_spezzata", true, "abcdefghijklmnopqrstu", {"abcdefghi", "jklmnopqr", "stu"}}),
    [](const auto &info) { return std::string(info.param.nome); });

// A width that follows the font's size, as a real one does: 8 points give
// the fixed measure's 2 mm a character.
class MisuraProporzionale : public Misuratore
{
public:
    // A width of 250 for each character and point, e.g. "1.234,50" (8 characters) at 8 points is
    // 16000 wide.
    int larghezza(const QString &t, const FontModello &f) override { return int(t.size() * 250 * f.punti); }
    int altezzaRiga(const FontModello &) override { return 4000; }
};

struct NumeroLargoCase
{
    const char *nome;
    double importo;
    const char *dettaglio; // the IMPORTO cell as printed (9 characters fit at 8 points)
    const char *totale;
};

class NumeriLarghi : public ::testing::TestWithParam<NumeroLargoCase>
{ };

// A number is printed whole, in a smaller font when it needs the room; the
// totals line the same.
TEST_P(NumeriLarghi, arePrintedWholeInASmallerFont)
{
    const auto m = modello(CreaFileLSTAvanzato(opzioni()));
    std::vector<PaginaReport> pagine;
    // One record only, so the rows after the header are its detail line and the totals line, both
    // for the same amount.
    SorgenteFinta s({{QStringLiteral("Cliente"), GetParam().importo, {}}});
    MisuraProporzionale misura;
    QString e;
    ASSERT_TRUE(StampaAvanzata(
        m, s, DatiStampa{QStringLiteral("Clienti"), QStringLiteral("Tutti"), true}, misura,
        [&](PaginaReport &&p) { pagine.push_back(std::move(p)); }, nullptr, &e))
        << e.toStdString();
    ASSERT_EQ(pagine.size(), 1u);
    QStringList importi;
    for (const RigaStampata &r : pagine[0].righe)
        if (r.tipo != RigaStampata::Testata)
            importi << r.celle[1].join(QLatin1Char('/'));
    EXPECT_EQ(importi, (QStringList{QString::fromUtf8(GetParam().dettaglio), QString::fromUtf8(GetParam().totale)}));
    // Every drawn number fits its cell.
    for (const ElementoPagina &el : pagine[0].elementi)
        if (el.tipo == ElementoPagina::Testo && importi.contains(el.testo)) {
            // Measured with the font the element was drawn in, so a reduced size is what has to
            // fit its cell.
            EXPECT_LE(misura.larghezza(el.testo, el.font), el.rect.width()) << el.testo.toStdString();
        }
}

// The miliardi and fido_grande amounts print 16 characters where 9 fit at 8 points, so a smaller
// font is required for them to print whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumeriLarghi,
    ::testing::Values(NumeroLargoCase{"entra", 1234.5, "1.234,50", "1.234,50"},
                      NumeroLargoCase{"miliardi", 1247578600, "1.247.578.600,00", "1.247.578.600,00"},
                      NumeroLargoCase{"negativo", -1234.56, "-1.234,56", "-1.234,56"},
                      NumeroLargoCase{"fido_grande", 9999999999.99, "9.999.999.999,99", "9.999.999.999,99"}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST(TestiLarghi, aMemoTallerThanAPageGoesOnOverTheNextPages)
{
    QStringList parole;
    // Zero-padded to three digits, p000 to p199, so every word is four characters and two of them
    // exactly fill a 9-character line.
    for (int i = 0; i < 200; ++i)
        parole << QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0'));
    const auto pagine = stampa(modello(CreaFileLSTAvanzato(opzioni(true))), records(2, parole.join(QLatin1Char(' '))));
    // Two words a line: 100 lines a record, 59 on a page under the header.
    // The first record goes over pages 1 and 2; the second does not fit
    // what is left of page 2 and starts page 3.
    ASSERT_EQ(pagine.size(), 4u);
    // The first record fills the 59 lines of page 1 and goes on with 100 - 59 = 41 lines on page
    // 2.
    EXPECT_EQ(pagine[0].righe[1].celle[2].size(), 59);
    EXPECT_EQ(pagine[1].righe[1].celle[2].size(), 41);
    // Page 2 holds only the header and the rest of record 1.
    EXPECT_EQ(pagine[1].righe.size(), 2u);
    // Record 2 starts page 3 in the first row below the header.
    EXPECT_EQ(pagine[2].righe[1].celle[0].value(0), QStringLiteral("Cliente 2"));
    // Every word printed once, in order, none lost at the page breaks.
    int prossima = 0;
    // Lines are counted in word pairs. The modulo brings the index back to p000 for record 2,
    // which starts its words over.
    for (const auto &p : pagine)
        for (const RigaStampata &r : p.righe)
            for (const QString &t :
                 r.tipo == RigaStampata::Dettaglio && r.celle.size() > 2 ? r.celle[2] : QStringList())
                if (t.startsWith(QLatin1Char('p'))) {
                    EXPECT_EQ(t, parole[prossima % 200] + QLatin1Char(' ') + parole[prossima % 200 + 1]);
                    prossima += 2;
                }
    // Two records of 200 words make 400 words, so none was lost or repeated.
    EXPECT_EQ(prossima, 400);
}

struct ErroreCase
{
    const char *nome;
    const char *espressione;
    const char *errore;
};

class LayoutNonAdatto : public ::testing::TestWithParam<ErroreCase>
{ };

TEST_P(LayoutNonAdatto, stopsThePrintWithTheReason)
{
    ModelloReport m = modello(CreaFileLSTAvanzato(opzioni()));
    // Only the first detail column's expression is replaced; the print must stop on it with the
    // reason.
    m.dettaglio.colonne[0].espressione = QLatin1String(GetParam().espressione);
    QString errore;
    const auto pagine = stampa(m, records(3), &errore);
    EXPECT_EQ(errore.toStdString(), GetParam().errore);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutNonAdatto,
    ::testing::Values(ErroreCase{"campo_sconosciuto", "CITTA", "campo o variabile CITTA sconosciuto"},
                      ErroreCase{"funzione_sconosciuta", "Upper$(NOME)", "funzione Upper$ non disponibile"},
                      ErroreCase{"testo_aperto", "\"Nome", "testo senza virgolette di chiusura"},
                      ErroreCase{"resto", "NOME NOME", "testo in più dopo l'espressione"}),
    [](const auto &info) { return std::string(info.param.nome); });

struct MascheraCase
{
    double valore;
    const char *maschera;
    const char *atteso;
};

class Maschere : public ::testing::TestWithParam<MascheraCase>
{ };

TEST_P(Maschere, formatWithItalianSeparators)
{
    EXPECT_EQ(formattaMaschera(GetParam().valore, QLatin1String(GetParam().maschera)).toStdString(), GetParam().atteso);
}

// Decimals are rounded to the places in the mask: 0.25 at one place gives 0,3, 999.9996 at three
// gives 1.000,000, and -0.001 at two gives 0,00 with no minus sign.
INSTANTIATE_TEST_SUITE_P(Cases, Maschere,
                         ::testing::Values(MascheraCase{1234.5, "---,---,---,--&.##", "1.234,50"},
                                           MascheraCase{1234567.891, "---,---,---,---", "1.234.568"},
                                           MascheraCase{-1234.5, "---,---,---,--&.##", "-1.234,50"},
                                           MascheraCase{0.25, "---,---,---,--&.#", "0,3"},
                                           MascheraCase{-0.001, "---,---,---,--&.##", "0,00"},
                                           MascheraCase{0, "---,---,---,---", "0"},
                                           MascheraCase{3.1415926, "---,---,---,--&.######", "3,141593"},
                                           MascheraCase{999.9996, "---,---,---,--&.###", "1.000,000"}));

// ---- layouts read back --------------------------------------------------------

TEST(LetturaLayout, readsTheGridLayoutColumnsAndTexts)
{
    OpzioniLayoutGriglia o;
    o.intestazione1 = QStringLiteral("Riga uno");
    o.forzaUltimaColonna = true;
    o.dimensioneFont = 8;
    // Widths are in pixels: 76 becomes 20 mm and 900 would be about 238 mm, wider than the page.
    const ModelloReport m = modello(CreaLayoutGriglia({{QStringLiteral("CODICE"), QStringLiteral("Codice"), 76},
                                                       {QStringLiteral("DESCR"), QStringLiteral("Descrizione"), 900}},
                                                      o));
    EXPECT_EQ(m.formato, 6);
    EXPECT_EQ(m.elenco, QRect(7300, 21200, 195000, 257600));
    ASSERT_EQ(m.dettaglio.colonne.size(), 2u);
    // The forced last column takes what the first leaves: 195000 - 20000 = 175000.
    EXPECT_EQ(m.dettaglio.colonne[1].larghezza, 175000);
    EXPECT_FALSE(m.dettaglio.colonne[1].adatta);
    EXPECT_TRUE(m.dettaglio.colonne[0].adatta);
    EXPECT_EQ(m.dettaglio.colonne[0].espressione, QStringLiteral("CODICE"));
    EXPECT_EQ(m.testata.colonne[1].espressione, QStringLiteral("\"Descrizione\""));
    EXPECT_EQ(m.dettaglio.colonne[0].font->punti, 8);
    ASSERT_EQ(m.testi.size(), 2u);
    // The second heading line, left unset, is written as an empty quoted text.
    EXPECT_EQ(m.testi[0].righe, (QStringList{QStringLiteral("\"Riga uno\""), QStringLiteral("\"\"")}));
    EXPECT_FALSE(m.testi[1].visibile); // page numbers off
}

TEST(LetturaLayout, gridPrintNumbersPagesOutOfTheTotal)
{
    OpzioniLayoutGriglia o;
    o.numeraPagine = true;
    const ModelloReport m = modello(CreaLayoutGriglia({{QStringLiteral("NOME"), QStringLiteral("Nome"), 200}}, o));
    // This layout needs the total page count. The loop prints twice, first with no total known,
    // then with the 3 pages, and only the second run's pages are kept.
    ASSERT_TRUE(contaPagine(m));
    std::vector<PaginaReport> pagine;
    MisuraFissa misura;
    for (int giro = 0; giro < 2; ++giro) {
        pagine.clear();
        // The empty list of totalled fields keeps a totals line out of the page count.
        SorgenteFinta s(records(120), {});
        DatiStampa d;
        d.pagineTotali = giro == 0 ? 0 : 3;
        QString e;
        ASSERT_TRUE(StampaRighe(
            m, s, d, misura, [&](PaginaReport &&p) { pagine.push_back(std::move(p)); }, &e));
    }
    // 257.6 mm: header and 50 lines of 5 mm a page.
    ASSERT_EQ(pagine.size(), 3u);
    EXPECT_TRUE(testi(pagine[1]).contains(QStringLiteral("Pag. 2 di 3")));
}

struct LayoutRottoCase
{
    const char *nome;
    const char *testo;
    const char *errore;
};

class LayoutRotti : public ::testing::TestWithParam<LayoutRottoCase>
{ };

TEST_P(LayoutRotti, areRefusedWithTheReason)
{
    QString errore;
    // Every broken text must give no model and set the reason.
    EXPECT_FALSE(LeggiLayout(QByteArray(GetParam().testo), &errore).has_value());
    EXPECT_EQ(errore.toStdString(), GetParam().errore);
}

// The empty file and the plain text both fail on the same check: there is no list of columns.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutRotti,
    ::testing::Values(LayoutRottoCase{"vuoto", "", "manca l'elenco delle colonne"},
                      LayoutRottoCase{"non_un_layout", "ciao\r\nmondo\r\n", "manca l'elenco delle colonne"},
                      LayoutRottoCase{"pagina_illeggibile", "[Layout]\r\n xSize=abc\r\n ySize=1\r\n",
                                      "dimensioni della pagina non leggibili"},
                      LayoutRottoCase{"rettangolo_rotto", "[Object]\r\n ObjectID=6\r\n Rect=(1,2,3)\r\n",
                                      "posizione dell'elenco non leggibile"},
                      LayoutRottoCase{"senza_colonne", "[Object]\r\n ObjectID=6\r\n Rect=(1,2,300,400)\r\n",
                                      "l'elenco non ha colonne"},
                      LayoutRottoCase{"larghezza_rotta",
                                      "[Object]\r\n ObjectID=6\r\n Rect=(1,2,300,400)\r\n [Columns]\r\n  {\r\n  "
                                      ",Width=x1,Text=\xA8NOME\xA8\r\n  }\r\n",
                                      "colonna dell'elenco non leggibile"},
                      LayoutRottoCase{"tabella_senza_righe",
                                      "[Object]\r\n ObjectID=6\r\n Position/Left=1\r\n Position/Top=1\r\n "
                                      "Position/Width=1\r\n Position/Height=1\r\n",
                                      "colonna della tabella non leggibile"},
                      LayoutRottoCase{"pagina_a_zero", "[Layout]\r\n xSize=0\r\n ySize=296900\r\n",
                                      "dimensioni della pagina non leggibili"},
                      LayoutRottoCase{"tabella_senza_posizione",
                                      "[Object]\r\n ObjectID=6\r\n Position/Left=1\r\n Position/Top=1\r\n",
                                      "posizione della tabella non leggibile"},
                      LayoutRottoCase{"testo_senza_rettangolo", "[Object]\r\n ObjectID=1\r\n Rect=(1,2,x,4)\r\n",
                                      "posizione di un testo non leggibile"},
                      LayoutRottoCase{"testo_senza_posizione", "[Object]\r\n ObjectID=1\r\n Position/Left=1\r\n",
                                      "posizione di un testo non leggibile"}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST(StampaSemplice, startsAReportPageForEachTextPage)
{
    FontStampa f;
    f.nome = QStringLiteral("Courier New");
    const ModelloReport m = modello(CreaFileLSTStandard(f));
    // Each prepared text line is paired with the page it belongs to, 10 lines on each of pages 1
    // to 3.
    std::vector<std::pair<int, QString>> righe;
    for (int p = 1; p <= 3; ++p)
        for (int r = 1; r <= 10; ++r)
            righe.push_back({p, QStringLiteral("|p%1 r%2|").arg(p).arg(r)});
    std::vector<PaginaReport> pagine;
    MisuraFissa misura;
    QString e;
    ASSERT_TRUE(StampaSemplice(
        m, righe, misura, [&](PaginaReport &&p) { pagine.push_back(std::move(p)); }, &e));
    ASSERT_EQ(pagine.size(), 3u);
    for (int p = 0; p < 3; ++p) {
        ASSERT_EQ(conta(pagine[size_t(p)], RigaStampata::Dettaglio), 10);
        // Each report page starts with the first line of its text page.
        EXPECT_EQ(pagine[size_t(p)].righe.front().celle[0].value(0), QStringLiteral("|p%1 r1|").arg(p + 1));
    }
}
