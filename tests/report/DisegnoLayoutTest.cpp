// Layouts edited as our designer edits them, saved, read back and printed:
// what comes out on the pages is the edit (columns moved, retitled,
// narrowed, aligned, hidden, totalled; texts changed or hidden; fonts;
// orientation), and the saved file reads back to the same model.

#include "ReportProva.h"

#include "output/report/DisegnoLayout.h"
#include "output/report/LayoutLst.h"
#include "output/report/StampaReport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace vardof::output::report;

using vardof::test::MisuraFissa;
using vardof::test::testi;

namespace {

// Three customers: NOME, IMPORTO (1, 2, 3), NOTE.
class Clienti : public SorgenteStampa
{
public:
    // The list of fields to total is kept as given and handed back unchanged by campiConTotale, so
    // each test case chooses which columns the answer itself totals.
    explicit Clienti(QStringList totali) : m_totali(std::move(totali)) { }
    bool apri(QString *) override
    {
        // The row counter goes back to zero on each opening, so the same source can be printed
        // more than once and starts again from the first customer.
        m_i = 0;
        return true;
    }
    // The counter is raised before the check: calls one to three return true with m_i at 1, 2 and
    // 3, and the fourth returns false, which ends the data at three rows.
    bool prossimo() override { return ++m_i <= 3; }
    // Each value is built from the current row number, so row 2 gives "Cliente 2", IMPORTO 2 and
    // "n2". Any other name has no value.
    std::optional<ValoreReport> campo(const QString &nome) const override
    {
        if (nome == QLatin1String("NOME"))
            return ValoreReport::diTesto(QStringLiteral("Cliente %1").arg(m_i));
        // The number and its plain text are both m_i ("1", "2", "3"). The "1,00" the tests expect
        // therefore comes from the layout's own formatting, and the total of 1 + 2 + 3 prints as
        // "6,00".
        if (nome == QLatin1String("IMPORTO"))
            return ValoreReport::diNumero(m_i, QString::number(m_i));
        if (nome == QLatin1String("NOTE"))
            return ValoreReport::diTesto(QStringLiteral("n%1").arg(m_i));
        return std::nullopt;
    }
    QStringList campiConTotale() const override { return m_totali; }

private:
    QStringList m_totali;
    int m_i = 0;
};

// NOME 40 mm, IMPORTO 20 mm (totalled by the answer, two decimals), NOTE 20 mm.
ModelloReport avanzato()
{
    // The same list fills both the fields and the grid columns, so the detail line has one column
    // per field in this order.
    OpzioniLayoutAvanzato o;
    o.campi = o.colonneGriglia = {CampoLayout{QStringLiteral("NOME"), TipoCampo::Testo, 0, 20, 0},
                                  CampoLayout{QStringLiteral("IMPORTO"), TipoCampo::Virgola, 0, 10, 11},
                                  CampoLayout{QStringLiteral("NOTE"), TipoCampo::Memo, 0, 10, 0}};
    // EXPECT rather than ASSERT lets the caller go on with an empty model when reading fails, and
    // the failure is still reported.
    auto m = LeggiLayout(CreaFileLSTAvanzato(o));
    EXPECT_TRUE(m);
    return m.value_or(ModelloReport{});
}

// The pages are collected through the callback in the order they are printed, so the totals line
// ends up on the last page. "Clienti" and "Tutti" show up as the page title and the notes text in
// the checks below.
std::vector<PaginaReport> stampa(const ModelloReport &m, const QStringList &totali)
{
    std::vector<PaginaReport> pagine;
    Clienti s(totali);
    MisuraFissa misura;
    QString e;
    // The printer's error text is streamed into the failure, so a refused print says why it was
    // refused.
    EXPECT_TRUE(StampaAvanzata(
        m, s, DatiStampa{QStringLiteral("Clienti"), QStringLiteral("Tutti"), true}, misura,
        [&](PaginaReport &&p) { pagine.push_back(std::move(p)); }, nullptr, &e))
        << e.toStdString();
    return pagine;
}

// The first line of each cell of the first printed line of `tipo`.
QStringList riga(const std::vector<PaginaReport> &pagine, RigaStampata::Tipo tipo)
{
    // Only the first line of the given type, over all the pages, is taken. If the printout has no
    // such line, the result is an empty list, which is what a case with no totals expects.
    for (const PaginaReport &p : pagine)
        for (const RigaStampata &r : p.righe)
            if (r.tipo == tipo) {
                QStringList out;
                // A cell with no lines yields an empty string from value(0), so the list always
                // has one entry per printed cell.
                for (const QStringList &c : r.celle)
                    out << c.value(0);
                return out;
            }
    return {};
}

// Matches on the whole text and on text elements only, and returns the first match or nullptr. The
// pointer points into p.elementi and is valid only as long as the page lives.
const ElementoPagina *elemento(const PaginaReport &p, const QString &testo)
{
    for (const ElementoPagina &e : p.elementi)
        if (e.tipo == ElementoPagina::Testo && e.testo == testo)
            return &e;
    return nullptr;
}

// Returns the index of the first text whose lines contain the expression exactly, or -1 when no
// text has it.
int indiceTesto(const ModelloReport &m, const QString &espressione)
{
    for (size_t i = 0; i < m.testi.size(); ++i)
        if (m.testi[i].righe.contains(espressione))
            return int(i);
    return -1;
}

// One edit made in the designer and what the print of the saved file must then show.
struct ModificaCase
{
    const char *nome;
    std::function<void(DisegnoLayout &)> modifica;
    QStringList totaliRisposta; // the fields the answer totals
    // The expected first lines of the cells of the first header line, the first detail line and
    // the totals line, in printed order.
    QStringList testata, dettaglio, totali;
    // Optional further checks on the model read back and on the printed pages, for what the three
    // lines above cannot show.
    std::function<void(const ModelloReport &, const std::vector<PaginaReport> &)> verifica;
};

const QStringList kTotaleImporto{QStringLiteral("IMPORTO")};

class ModificheDisegno : public ::testing::TestWithParam<ModificaCase>
{ };

// The edit goes through a full write, read and write, and the printing uses the model read back
// rather than the edited one. So only what the file keeps can pass.
TEST_P(ModificheDisegno, printAsEditedOnceSavedAndReadBack)
{
    const ModificaCase &c = GetParam();
    DisegnoLayout d(avanzato());
    c.modifica(d);
    QString errore;
    // An empty byte array means the writer refused the model, and errore then says why.
    const QByteArray file = ScriviLayoutModello(d.modello(), &errore);
    ASSERT_FALSE(file.isEmpty()) << errore.toStdString();
    const auto letto = LeggiLayout(file, &errore);
    ASSERT_TRUE(letto) << errore.toStdString();
    // Saved again, the file is the same: nothing drifts between saves.
    EXPECT_EQ(ScriviLayoutModello(*letto), file);

    // The fields the answer totals come from the case, which lets totale_aggiunto check a total
    // that only the layout asks for.
    const auto pagine = stampa(*letto, c.totaliRisposta);
    ASSERT_FALSE(pagine.empty());
    EXPECT_EQ(riga(pagine, RigaStampata::Testata), c.testata);
    EXPECT_EQ(riga(pagine, RigaStampata::Dettaglio), c.dettaglio);
    EXPECT_EQ(riga(pagine, RigaStampata::Totali), c.totali);
    if (c.verifica)
        c.verifica(*letto, pagine);
}

// Each case starts from the same three columns: NOME, IMPORTO and NOTE.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModificheDisegno,
    ::testing::Values(
        ModificaCase{"invariato",
                     [](DisegnoLayout &) {},
                     kTotaleImporto,
                     {"NOME", "IMPORTO", "NOTE"},
                     {"Cliente 1", "1,00", "n1"},
                     {" ", "6,00", " "},
                     {}},
        ModificaCase{"spostata_in_testa",
                     [](DisegnoLayout &d) { d.sposta(2, 0); },
                     kTotaleImporto,
                     {"NOTE", "NOME", "IMPORTO"},
                     {"n1", "Cliente 1", "1,00"},
                     {" ", " ", "6,00"},
                     {}},
        ModificaCase{"spostata_in_fondo",
                     [](DisegnoLayout &d) { d.sposta(0, 2); },
                     kTotaleImporto,
                     {"IMPORTO", "NOTE", "NOME"},
                     {"1,00", "n1", "Cliente 1"},
                     {"6,00", " ", " "},
                     {}},
        ModificaCase{"titolo",
                     [](DisegnoLayout &d) { d.setTitolo(0, QStringLiteral("Ragione sociale")); },
                     kTotaleImporto,
                     {"Ragione sociale", "IMPORTO", "NOTE"},
                     {"Cliente 1", "1,00", "n1"},
                     {" ", "6,00", " "},
                     {}},
        ModificaCase{"titolo_con_virgolette",
                     [](DisegnoLayout &d) { d.setTitolo(2, QStringLiteral("Nota \"A\"")); },
                     kTotaleImporto,
                     {"NOME", "IMPORTO", "Nota \"A\""},
                     {"Cliente 1", "1,00", "n1"},
                     {" ", "6,00", " "},
                     {}},
        ModificaCase{"campo",
                     [](DisegnoLayout &d) { d.setCampo(2, QStringLiteral("NOME")); },
                     kTotaleImporto,
                     {"NOME", "IMPORTO", "NOTE"},
                     {"Cliente 1", "1,00", "Cliente 1"},
                     {" ", "6,00", " "},
                     {}},
        // 10 mm less 1 mm each side: three characters and the mark.
        ModificaCase{"stretta",
                     [](DisegnoLayout &d) { d.setLarghezza(0, 10000); },
                     kTotaleImporto,
                     {"NOME", "IMPORTO", "NOTE"},
                     {"Cli…", "1,00", "n1"},
                     {" ", "6,00", " "},
                     [](const ModelloReport &m, const std::vector<PaginaReport> &) {
                         // The width is set in thousandths of a millimetre, so 10000 is 10 mm.
                         // Header and totals columns must follow the detail width, or the cells
                         // would no longer line up.
                         EXPECT_EQ(m.testata.colonne[0].larghezza, 10000);
                         EXPECT_EQ(m.totali.colonne[0].larghezza, 10000);
                     }},
        ModificaCase{"allineata",
                     [](DisegnoLayout &d) { d.setAllinea(0, 2); },
                     kTotaleImporto,
                     {"NOME", "IMPORTO", "NOTE"},
                     {"Cliente 1", "1,00", "n1"},
                     {" ", "6,00", " "},
                     [](const ModelloReport &, const std::vector<PaginaReport> &p) {
                         // The second customer is looked for, so the check is on a detail cell and
                         // not on the header.
                         const ElementoPagina *e = elemento(p[0], QStringLiteral("Cliente 2"));
                         ASSERT_TRUE(e);
                         EXPECT_EQ(e->allinea, 2);
                     }},
        ModificaCase{"nascosta",
                     [](DisegnoLayout &d) { d.setVisibile(1, false); },
                     kTotaleImporto,
                     {"NOME", "NOTE"},
                     {"Cliente 1", "n1"},
                     {" ", " "},
                     [](const ModelloReport &m, const std::vector<PaginaReport> &) {
                         // Kept in the file, to be shown again.
                         ASSERT_EQ(m.dettaglio.colonne.size(), 3u);
                         // Only the hidden column changes, so the flag is per column and not a
                         // shift of the ones after it.
                         EXPECT_FALSE(m.dettaglio.colonne[1].visibile);
                         EXPECT_TRUE(m.dettaglio.colonne[2].visibile);
                     }},
        ModificaCase{"totale_tolto",
                     [](DisegnoLayout &d) { d.setTotale(1, false); },
                     kTotaleImporto,
                     {"NOME", "IMPORTO", "NOTE"},
                     {"Cliente 1", "1,00", "n1"},
                     {" ", " ", " "},
                     {}},
        // The answer totals nothing: the total asked for in the designer is kept anyway.
        ModificaCase{"totale_aggiunto",
                     [](DisegnoLayout &d) {
                         // The total is switched off and back on, so what is checked is the total
                         // the designer adds, which does not come from the answer because
                         // totaliRisposta is empty.
                         d.setTotale(1, false);
                         d.setTotale(1, true);
                     },
                     {},
                     {"NOME", "IMPORTO", "NOTE"},
                     {"Cliente 1", "1,00", "n1"},
                     {" ", "6,00", " "},
                     [](const ModelloReport &m, const std::vector<PaginaReport> &) {
                         // A total put back by the designer gets a font of its own with bold set.
                         ASSERT_TRUE(m.totali.colonne[1].font);
                         EXPECT_TRUE(m.totali.colonne[1].font->grassetto);
                     }},
        ModificaCase{"totale_segue_il_campo",
                     [](DisegnoLayout &d) { d.setCampo(1, QStringLiteral("Fstr$(IMPORTO,\"---,---,---,---\",1)")); },
                     kTotaleImporto,
                     {"NOME", "IMPORTO", "NOTE"},
                     {"Cliente 1", "1", "n1"},
                     {" ", "6", " "},
                     {}},
        ModificaCase{"orizzontale",
                     [](DisegnoLayout &d) { d.setOrizzontale(true); },
                     kTotaleImporto,
                     {"NOME", "IMPORTO", "NOTE"},
                     {"Cliente 1", "1,00", "n1"},
                     {" ", "6,00", " "},
                     [](const ModelloReport &m, const std::vector<PaginaReport> &p) {
                         // Turning the page must swap its sides and move the list and every
                         // printed element inside the new bounds.
                         EXPECT_TRUE(m.orizzontale);
                         EXPECT_GT(m.larghezzaPagina, m.altezzaPagina);
                         const QRect pagina(0, 0, m.larghezzaPagina, m.altezzaPagina);
                         EXPECT_TRUE(pagina.contains(m.elenco)) << m.elenco.right() << "," << m.elenco.bottom();
                         // Every element of the first page is checked, so a single text left at
                         // its portrait position fails here.
                         for (const ElementoPagina &e : p[0].elementi)
                             EXPECT_TRUE(pagina.contains(e.rect)) << e.testo.toStdString();
                         EXPECT_TRUE(testi(p[0]).contains(QStringLiteral("Clienti")));
                     }},
        ModificaCase{"font_elenco",
                     [](DisegnoLayout &d) {
                         // Only name, points and italic are set; the rest of FontModello stays at
                         // its defaults.
                         FontModello f;
                         f.nome = QStringLiteral("Courier New");
                         f.punti = 10;
                         f.corsivo = true;
                         d.setFont(f);
                     },
                     kTotaleImporto,
                     {"NOME", "IMPORTO", "NOTE"},
                     {"Cliente 1", "1,00", "n1"},
                     {" ", "6,00", " "},
                     [](const ModelloReport &m, const std::vector<PaginaReport> &p) {
                         // The list font reaches both the model read back and the detail cells
                         // printed from it.
                         EXPECT_EQ(m.font.nome, QStringLiteral("Courier New"));
                         const ElementoPagina *e = elemento(p[0], QStringLiteral("Cliente 1"));
                         ASSERT_TRUE(e);
                         EXPECT_EQ(e->font.nome, QStringLiteral("Courier New"));
                         EXPECT_EQ(e->font.punti, 10);
                         EXPECT_TRUE(e->font.corsivo);
                         // The totals keep their weight.
                         const ElementoPagina *t = elemento(p.back(), QStringLiteral("6,00"));
                         ASSERT_TRUE(t);
                         EXPECT_EQ(t->font.nome, QStringLiteral("Courier New"));
                         EXPECT_TRUE(t->font.grassetto);
                     }},
        ModificaCase{"titolo_della_pagina",
                     [](DisegnoLayout &d) {
                         // The page-title text is found by its expression, which assumes the
                         // advanced layout has a text whose lines contain "Titolo".
                         TestoModello &t = d.testi()[size_t(indiceTesto(d.modello(), QStringLiteral("Titolo")))];
                         // The text becomes an expression that joins a literal to Titolo. With the
                         // print title "Clienti" it must print "Elenco Clienti".
                         t.righe = QStringList{QStringLiteral("\"Elenco \" + Titolo")};
                         t.allinea = 1;
                         t.font.grassetto = true;
                     },
                     kTotaleImporto,
                     {"NOME", "IMPORTO", "NOTE"},
                     {"Cliente 1", "1,00", "n1"},
                     {" ", "6,00", " "},
                     [](const ModelloReport &, const std::vector<PaginaReport> &p) {
                         const ElementoPagina *e = elemento(p[0], QStringLiteral("Elenco Clienti"));
                         ASSERT_TRUE(e);
                         EXPECT_EQ(e->allinea, 1);
                         EXPECT_TRUE(e->font.grassetto);
                     }},
        ModificaCase{"note_nascoste",
                     [](DisegnoLayout &d) {
                         // Hiding the notes text must drop "Tutti", the notes given to the print,
                         // and leave the title on the page.
                         d.testi()[size_t(indiceTesto(d.modello(), QStringLiteral("Note")))].visibile = false;
                     },
                     kTotaleImporto,
                     {"NOME", "IMPORTO", "NOTE"},
                     {"Cliente 1", "1,00", "n1"},
                     {" ", "6,00", " "},
                     [](const ModelloReport &, const std::vector<PaginaReport> &p) {
                         EXPECT_FALSE(testi(p[0]).contains(QStringLiteral("Tutti")));
                         EXPECT_TRUE(testi(p[0]).contains(QStringLiteral("Clienti")));
                     }}),
    [](const auto &info) { return std::string(info.param.nome); });

// Whether a column may be totalled is decided from its field and alignment, as the steps below
// show.
TEST(DisegnoLayout, totalsAreOfferedForNumbersOnly)
{
    DisegnoLayout d(avanzato());
    EXPECT_FALSE(d.puoTotale(0)); // NOME, a text
    EXPECT_TRUE(d.puoTotale(1));  // IMPORTO, formatted
    EXPECT_FALSE(d.puoTotale(2)); // NOTE, a memo
    // A memo that is right-aligned becomes eligible: alignment 2 is taken as the mark of a number.
    d.setAllinea(2, 2);
    EXPECT_TRUE(d.puoTotale(2)); // right-aligned as the layouts write numbers
    // Replacing the field with a quoted literal makes the column no longer totalable, and its
    // total is cleared along with it.
    d.setCampo(1, QStringLiteral("\"Totale\""));
    EXPECT_FALSE(d.puoTotale(1));
    EXPECT_FALSE(d.totale(1)); // the total went with its field
}

// The standard layout starts with one column and no header line; giving the column a title must
// create that line.
TEST(DisegnoLayout, aSimpleLayoutGetsAHeaderLineAtItsFirstTitle)
{
    auto m = LeggiLayout(CreaFileLSTStandard(FontStampa{}));
    ASSERT_TRUE(m);
    DisegnoLayout d(*m);
    ASSERT_EQ(d.colonne(), 1);
    EXPECT_FALSE(d.puoTotale(0)); // no totals line in this layout
    // The title is written as a quoted literal expression, and the header column takes the detail
    // column's width so the two line up.
    d.setTitolo(0, QStringLiteral("Righe"));
    const auto letto = LeggiLayout(ScriviLayoutModello(d.modello()));
    ASSERT_TRUE(letto);
    ASSERT_EQ(letto->testata.colonne.size(), 1u);
    EXPECT_EQ(letto->testata.colonne[0].espressione, QStringLiteral("\"Righe\""));
    EXPECT_EQ(letto->testata.colonne[0].larghezza, letto->dettaglio.colonne[0].larghezza);
}

// A grid layout has texts of its own for the two header lines and the page number. They must come
// back unchanged after a column move.
TEST(DisegnoLayout, aGridLayoutIsEditedAndReadBackWithItsHeaderLines)
{
    OpzioniLayoutGriglia o;
    o.intestazione1 = QStringLiteral("Prima");
    o.intestazione2 = QStringLiteral("Seconda");
    o.allineamentoIntestazione = 1;
    o.numeraPagine = true;
    auto m = LeggiLayout(CreaLayoutGriglia({{QStringLiteral("CODICE"), QStringLiteral("Codice"), 100},
                                            {QStringLiteral("NOME"), QStringLiteral("Nome"), 200}},
                                           o));
    ASSERT_TRUE(m);
    DisegnoLayout d(*m);
    // Moving column 1 to 0 puts NOME first; the title is then set on the moved column, so the
    // header order must follow the move.
    d.sposta(1, 0);
    d.setTitolo(0, QStringLiteral("Ragione sociale"));
    const auto letto = LeggiLayout(ScriviLayoutModello(d.modello()));
    ASSERT_TRUE(letto);
    ASSERT_EQ(letto->dettaglio.colonne.size(), 2u);
    EXPECT_EQ(letto->dettaglio.colonne[0].espressione, QStringLiteral("NOME"));
    // The width goes with the column, so NOME keeps the width it had in second place.
    EXPECT_EQ(letto->dettaglio.colonne[0].larghezza, m->dettaglio.colonne[1].larghezza);
    EXPECT_EQ(letto->testata.colonne[0].espressione, QStringLiteral("\"Ragione sociale\""));
    EXPECT_EQ(letto->testata.colonne[1].espressione, QStringLiteral("\"Codice\""));
    // The texts are compared field by field: lines, alignment, visibility, position and font size.
    ASSERT_EQ(letto->testi.size(), m->testi.size());
    for (size_t i = 0; i < m->testi.size(); ++i) {
        EXPECT_EQ(letto->testi[i].righe, m->testi[i].righe);
        EXPECT_EQ(letto->testi[i].allinea, m->testi[i].allinea);
        EXPECT_EQ(letto->testi[i].visibile, m->testi[i].visibile);
        EXPECT_EQ(letto->testi[i].rect, m->testi[i].rect);
        EXPECT_EQ(letto->testi[i].font.punti, m->testi[i].font.punti);
    }
    // The list area keeps its rectangle through the round trip.
    EXPECT_EQ(letto->elenco, m->elenco);
}

// The designer's file for the layouts the system writes, read as they are
// or once edited: every part the reader takes and the writer gives back,
// byte for byte.
struct FileModelloCase
{
    // Used both as the name of the expected file and, with dots turned into underscores, as the
    // test name.
    const char *nome;
    // Builds the layout and returns the bytes the writer produces for it.
    QByteArray (*scrivi)();
};

class FileDelDisegno : public ::testing::TestWithParam<FileModelloCase>
{ };

TEST_P(FileDelDisegno, writesTheExpectedFileByteForByte)
{
    const QByteArray scritto = GetParam().scrivi();
    // Expected files are read from the directory given by VARDOF_REPORT_ATTESI at build time.
    QFile f(QStringLiteral(VARDOF_REPORT_ATTESI "/") + QLatin1String(GetParam().nome));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << GetParam().nome;
    const QByteArray previsto = f.readAll();
    // The output is written next to the working directory as "<name>.scritto" before any
    // assertion, so it is there even when the expected file is empty or new.
    if (scritto != previsto) { // kept for a look with a diff tool
        QFile g(QStringLiteral("%1.scritto").arg(QLatin1String(GetParam().nome)));
        if (g.open(QIODevice::WriteOnly))
            g.write(scritto);
    }
    // An empty expected file would otherwise let the line-by-line loop pass with nothing checked.
    ASSERT_FALSE(previsto.isEmpty());
    // Comparing line by line first reports the first differing line with its number counted from
    // 1. The whole-byte check after it catches extra or missing lines past the shorter of the two.
    const QList<QByteArray> a = scritto.split('\n'), b = previsto.split('\n');
    for (int i = 0; i < std::min(a.size(), b.size()); ++i)
        ASSERT_EQ(a[i].toStdString(), b[i].toStdString()) << "riga " << i + 1;
    EXPECT_EQ(scritto, previsto);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileDelDisegno,
    ::testing::Values(
        // Memos whole, a bold font; then a title with both quotes, a column
        // hidden, the notes hidden and the page turned.
        FileModelloCase{"disegno_avanzato.lst",
                        [] {
                            // Same fields as avanzato() in the other cases, but IMPORTO is a
                            // Decimale with two decimals and memos are printed whole.
                            OpzioniLayoutAvanzato o;
                            o.campi = o.colonneGriglia = {
                                CampoLayout{QStringLiteral("NOME"), TipoCampo::Testo, 0, 20, 0},
                                CampoLayout{QStringLiteral("IMPORTO"), TipoCampo::Decimale, 2, 10, 11},
                                CampoLayout{QStringLiteral("NOTE"), TipoCampo::Memo, 0, 10, 0}};
                            o.memoEstesi = true;
                            o.font = FontStampa{QStringLiteral("Tahoma"), 9, 0, 0, 128, true, false, false, false};
                            auto m = LeggiLayout(CreaFileLSTAvanzato(o));
                            EXPECT_TRUE(m);
                            DisegnoLayout d(m.value_or(ModelloReport{}));
                            // The title holds both double and single quotes, so the file must keep
                            // how each kind of quote is written in a literal.
                            d.setTitolo(0, QStringLiteral("Rag. \"sociale\" d'uso"));
                            // The hidden column is IMPORTO; the notes text is hidden and the page
                            // turned after it, all before a single write.
                            d.setVisibile(1, false);
                            d.testi()[size_t(indiceTesto(d.modello(), QStringLiteral("Note")))].visibile = false;
                            d.setOrizzontale(true);
                            return ScriviLayoutModello(d.modello());
                        }},
        // The grid layout as written: header lines in their own font, the page
        // number hidden, texts cut.
        FileModelloCase{"disegno_griglia.lst",
                        [] {
                            // The grid layout is written straight after reading, with no edit, so
                            // this file checks that reading and writing alone give back the same
                            // bytes.
                            OpzioniLayoutGriglia o;
                            o.intestazione1 = QStringLiteral("Clienti attivi");
                            // The second header holds a non-ASCII letter, so the bytes written for
                            // it are checked too.
                            o.intestazione2 = QStringLiteral("Città di mare");
                            o.allineamentoIntestazione = 1;
                            o.troncaTesti = true;
                            o.dimensioneFont = 9;
                            auto m = LeggiLayout(
                                CreaLayoutGriglia({{QStringLiteral("CODICE"), QStringLiteral("Codice"), 76},
                                                   {QStringLiteral("RAGSOC"), QStringLiteral("Ragione sociale"), 378}},
                                                  o));
                            EXPECT_TRUE(m);
                            return ScriviLayoutModello(m.value_or(ModelloReport{}));
                        }},
        // The simple layout: one column, a header line at its first title.
        FileModelloCase{"disegno_semplice.lst",
                        [] {
                            // Only name and points are set; the other FontStampa members keep
                            // their defaults.
                            FontStampa f;
                            f.nome = QStringLiteral("Courier New");
                            f.punti = 10;
                            auto m = LeggiLayout(CreaFileLSTStandard(f));
                            EXPECT_TRUE(m);
                            DisegnoLayout d(m.value_or(ModelloReport{}));
                            d.setTitolo(0, QStringLiteral("Righe"));
                            return ScriviLayoutModello(d.modello());
                        }}),
    [](const auto &info) {
        // Test names may only contain letters, digits and underscores, so "disegno_avanzato.lst"
        // becomes "disegno_avanzato_lst".
        std::string s = info.param.nome;
        for (char &c : s)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return s;
    });

struct RifiutoCase
{
    const char *nome;
    // Turned into a QString before it goes into column 0's field, so non-ASCII characters reach
    // the writer intact.
    const char *espressione; // UTF-8
    const char *motivo;
};

class TestiRifiutati : public ::testing::TestWithParam<RifiutoCase>
{ };

// Nothing is written rather than a file whose texts differ from those shown.
TEST_P(TestiRifiutati, writeNothingAndSayWhy)
{
    // The edit goes into column 0's field, which is also printed as a text, so a text the file
    // cannot hold exactly must stop the write.
    DisegnoLayout d(avanzato());
    d.setCampo(0, QString::fromUtf8(GetParam().espressione));
    QString errore;
    // An empty result is the refusal; errore must name the reason, matched by the word in motivo.
    EXPECT_TRUE(ScriviLayoutModello(d.modello(), &errore).isEmpty());
    EXPECT_TRUE(errore.contains(QString::fromUtf8(GetParam().motivo))) << errore.toStdString();
}

// "Σ" stands for a character the file's text cannot hold. "\r\n" splits the expression over two
// lines, which a single field line cannot store.
INSTANTIATE_TEST_SUITE_P(Cases, TestiRifiutati,
                         ::testing::Values(RifiutoCase{"fuori_codifica", "\"Σ\" + NOME", "codifica"},
                                           RifiutoCase{"a_capo", "NOME\r\n+ NOTE", "una sola riga"}),
                         [](const auto &info) { return std::string(info.param.nome); });

// An expression and the name of the field its total follows, where an empty name means there is
// none.
struct CampoCase
{
    const char *espressione;
    const char *campo;
};

class CampiDelleEspressioni : public ::testing::TestWithParam<CampoCase>
{ };

TEST_P(CampiDelleEspressioni, nameTheFieldATotalFollows)
{
    // The expected name is compared as a QString, so "" means an empty result.
    EXPECT_EQ(campoDellEspressione(QLatin1String(GetParam().espressione)), QLatin1String(GetParam().campo));
}

// A bare name, trimmed, or a name wrapped in Fstr$ gives the field. Names qualified as Totale.,
// quoted literals and sums of fields give none.
INSTANTIATE_TEST_SUITE_P(Cases, CampiDelleEspressioni,
                         ::testing::Values(CampoCase{"IMPORTO", "IMPORTO"}, CampoCase{" NOME ", "NOME"},
                                           CampoCase{"Fstr$(IMPORTO,\"---,---,---,--&.##\",1)", "IMPORTO"},
                                           CampoCase{"Totale.IMPORTO", ""},
                                           CampoCase{"Fstr$(Totale.IMPORTO,\"---\",1)", ""},
                                           CampoCase{"\"Riga di prova\"", ""}, CampoCase{"NOME + NOTE", ""}));

struct TestoCase
{
    const char *testo;
};

// Each text is turned into an expression and back, through evaluation and through the designer's
// title.
class TestiComeEspressioni : public ::testing::TestWithParam<TestoCase>
{ };

TEST_P(TestiComeEspressioni, readBackAsTheSameText)
{
    const QString t = QString::fromUtf8(GetParam().testo);
    AmbienteEspressioni a;
    // No name resolves, so the expression has to be made of literals only to evaluate back to the
    // text.
    a.nome = [](const QString &) { return std::nullopt; };
    // A failed evaluation becomes "<errore>", which no case text equals, so a failure cannot pass
    // by chance.
    EXPECT_EQ(valuta(testoComeEspressione(t), a).value_or(QStringLiteral("<errore>")), t);
}

// The designer shows a title as the text it was typed as.
TEST_P(TestiComeEspressioni, comeBackAsTheSameTitle)
{
    const QString t = QString::fromUtf8(GetParam().testo);
    DisegnoLayout d(avanzato());
    d.setTitolo(0, t);
    // The title shown is the typed text, not its quoted expression form.
    EXPECT_EQ(d.titolo(0), t);
}

// The cases cover the empty string, single and double quotes alone and together, and non-ASCII
// letters and the euro sign.
INSTANTIATE_TEST_SUITE_P(Cases, TestiComeEspressioni,
                         ::testing::Values(TestoCase{""}, TestoCase{"Ragione sociale"}, TestoCase{"Nota \"A\""},
                                           TestoCase{"L'importo"}, TestoCase{"Città €"},
                                           TestoCase{"Rag. \"sociale\" d'uso"}, TestoCase{"'\"'"},
                                           TestoCase{"\"Il 'tot'\""}));

} // namespace
