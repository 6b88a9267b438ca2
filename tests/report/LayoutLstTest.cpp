// Layout files written by the system: whole files against expected files
// for typical answers, and the rules that decide single lines as tables of
// cases.

#include "output/report/LayoutLst.h"

#include "core/Cp1252.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>

#include <gtest/gtest.h>

using namespace vardof::output::report;

namespace {

// Checks the layout writers CreaFileLSTAvanzato, CreaFileLSTStandard and CreaLayoutGriglia,
// together with their helpers for expressions, column widths and unit conversion. righe decodes a
// written file with fromCp1252 and splits it on CRLF, checking that the file ends with one and
// that no stray CR or LF is left. blocco and colonne then pick the column lines out of a named
// block. Whole files are compared with expected files in the VARDOF_REPORT_ATTESI folder, line by
// line and then byte by byte. The other tests look for single lines or count width lines, driven
// by tables of cases.
QStringList righe(const QByteArray &file)
{
    EXPECT_TRUE(file.endsWith("\r\n"));
    QStringList out = vardof::core::fromCp1252(file).split(QStringLiteral("\r\n"));
    // The text after the final CRLF is empty and is dropped, so the list holds only real lines.
    out.removeLast();
    for (const QString &r : out)
        EXPECT_FALSE(r.contains(QLatin1Char('\n')) || r.contains(QLatin1Char('\r'))) << r.toStdString();
    return out;
}

// The lines of the block that follows " [nome]" (between "  {" and "  }").
QStringList blocco(const QStringList &file, const QString &nome)
{
    // The block's name line must be followed at once by "  {". Otherwise the block counts as
    // absent and the result is empty.
    const int i = file.indexOf(QStringLiteral(" [") + nome + QLatin1Char(']'));
    if (i < 0 || file.value(i + 1) != QLatin1String("  {"))
        return {};
    QStringList out;
    // Stops at the closing "  }" or at the end of the file, and cuts the two-space indent from
    // each line.
    for (int k = i + 2; k < file.size() && file[k] != QLatin1String("  }"); ++k)
        out << file[k].mid(2);
    return out;
}

QStringList colonne(const QStringList &bloccoRighe)
{
    QStringList out;
    for (const QString &r : bloccoRighe)
        if (r.startsWith(QLatin1Char(',')))
            out << r;
    return out;
}

QByteArray atteso(const char *nome)
{
    // VARDOF_REPORT_ATTESI is a macro expanding to the folder of expected files, joined here as a
    // string literal.
    QFile f(QStringLiteral(VARDOF_REPORT_ATTESI "/") + QLatin1String(nome));
    // A missing expected file fails here and returns empty bytes, which the whole-file test then
    // stops on.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return f.readAll();
}

CampoLayout campo(const char *nome, TipoCampo tipo, int larghezza, int codice = 0, int scala = 0)
{
    // The arguments come in a different order from CampoLayout's: CampoLayout takes the scale
    // before the width, while here the grouping code comes before the scale.
    return CampoLayout{QLatin1String(nome), tipo, scala, larghezza, codice};
}

const QString Q(QChar(0xA8));

// A customer list: code, name, a date, a memo, an amount totalled with two
// decimals and a quantity totalled with grouping 2.
std::vector<CampoLayout> clienti()
{
    // FATTURATO's code 11 and PEZZI's code 12 end in grouping digits 1 and 2. Reducing them with %
    // 10 removes the totals, as risposta_senza_totali shows.
    return {campo("CODICE", TipoCampo::Intero, 6),
            campo("RAGIONE_SOCIALE", TipoCampo::Testo, 30),
            campo("DATA_INIZIO", TipoCampo::Data, 10),
            campo("NOTE", TipoCampo::Memo, 10),
            campo("FATTURATO", TipoCampo::Decimale, 12, 11, 2),
            campo("PEZZI", TipoCampo::Intero, 8, 12)};
}

} // namespace

// ---- whole files ----------------------------------------------------------

struct FileCase
{
    const char *nome;
    QByteArray (*scrivi)();
};

class LayoutInteri : public ::testing::TestWithParam<FileCase>
{ };

TEST_P(LayoutInteri, writesTheExpectedFileByteForByte)
{
    // The writer runs first, so its output can be kept even when the expected file is missing.
    const QByteArray scritto = GetParam().scrivi();
    const QByteArray previsto = atteso(GetParam().nome);
    if (scritto != previsto) { // kept for a look with a diff tool
        // Written to the working folder as <name>.scritto.
        QFile f(QStringLiteral("%1.scritto").arg(QLatin1String(GetParam().nome)));
        if (f.open(QIODevice::WriteOnly))
            f.write(scritto);
    }
    // An empty expected file stops the test, since comparing against nothing would say nothing.
    ASSERT_FALSE(previsto.isEmpty());
    // Line by line first so a difference is readable, then the bytes.
    const QStringList a = righe(scritto), b = righe(previsto);
    // Stops at the first differing line, naming its 1-based number.
    for (int i = 0; i < std::min(a.size(), b.size()); ++i)
        ASSERT_EQ(a[i].toStdString(), b[i].toStdString()) << "riga " << i + 1;
    // Line counts are compared only after the shared lines, so extra or missing lines at the end
    // show up here.
    EXPECT_EQ(a.size(), b.size());
    // The final byte check also covers the encoding, which the decoded lines hide.
    EXPECT_EQ(scritto, previsto);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutInteri,
    ::testing::Values(
        FileCase{"avanzato_verticale.lst",
                 [] {
                     OpzioniLayoutAvanzato o;
                     o.campi = o.colonneGriglia = clienti();
                     return CreaFileLSTAvanzato(o);
                 }},
        FileCase{"avanzato_orizzontale_senza_numeri.lst",
                 [] {
                     OpzioniLayoutAvanzato o;
                     o.campi = o.colonneGriglia = clienti();
                     // One case turns on several options at once: landscape, no page numbers,
                     // whole memos and a different font.
                     o.orizzontale = true;
                     o.numeraPagine = false;
                     o.memoEstesi = true;
                     o.font = FontStampa{QStringLiteral("Times New Roman"), 10, 128, 0, 0, true, true, false, false};
                     return CreaFileLSTAvanzato(o);
                 }},
        FileCase{"semplice.lst",
                 [] {
                     FontStampa f;
                     f.nome = QStringLiteral("Courier New");
                     f.punti = 8;
                     // The standard layout is written with a given font, then a library name and a
                     // station name that end up in the file.
                     return CreaFileLSTStandard(f, QStringLiteral("VARDOF.DLL"), QStringLiteral("PC01"));
                 }},
        FileCase{"griglia_verticale.lst",
                 [] {
                     OpzioniLayoutGriglia o;
                     o.intestazione1 = QStringLiteral("Clienti attivi");
                     o.intestazione2 = QStringLiteral("Zona nord");
                     o.forzaUltimaColonna = true;
                     o.numeraPagine = true;
                     return CreaLayoutGriglia({{QStringLiteral("CODICE"), QStringLiteral("Codice"), 76},
                                               {QStringLiteral("RAGSOC"), QStringLiteral("Ragione sociale"), 378}},
                                              o);
                 }},
        // Landscape, texts cut, the headings centred, no page number; the third
        // column does not fit and stays out.
        FileCase{"griglia_orizzontale_troncata.lst",
                 [] {
                     OpzioniLayoutGriglia o;
                     o.intestazione1 = QStringLiteral("Fatture d'aprile: più di 1.000 €");
                     o.intestazione2 = QString();
                     o.allineamentoIntestazione = 1;
                     o.orizzontale = true;
                     o.dimensioneFont = 7;
                     o.troncaTesti = true;
                     return CreaLayoutGriglia({{QStringLiteral("NUMERO"), QStringLiteral("N°"), 76},
                                               {QStringLiteral("CITTA"), QStringLiteral("Città"), 300},
                                               {QStringLiteral("NOTE"), QStringLiteral("Note"), 900}},
                                              o);
                 }},
        // The one-record view: its own fields, no totals line, memos whole.
        FileCase{"avanzato_un_record.lst",
                 [] {
                     OpzioniLayoutAvanzato o;
                     o.campi = {
                         campo("CODICE", TipoCampo::InteroPiccolo, 4),   campo("DESCRIZIONE", TipoCampo::Testo, 120),
                         campo("PREZZO", TipoCampo::Decimale, 12, 1, 3), campo("SCONTO", TipoCampo::Virgola, 8),
                         campo("ATTIVO", TipoCampo::Booleano, 1),        campo("FOTO", TipoCampo::Blob, 10)};
                     o.colonneGriglia = {campo("CODICE", TipoCampo::InteroPiccolo, 4),
                                         campo("DESCRIZIONE", TipoCampo::Testo, 120)};
                     o.unRecord = true;
                     o.memoEstesi = true;
                     o.programma = QStringLiteral("MAGAZZINO.EXE");
                     return CreaFileLSTAvanzato(o);
                 }},
        // Wider than the page even at their narrowest: the totals and the
        // headers stop where the details do.
        FileCase{"avanzato_fuori_pagina.lst",
                 [] {
                     OpzioniLayoutAvanzato o;
                     for (const char *nome : {"GENNAIO", "FEBBRAIO", "MARZO", "APRILE", "MAGGIO", "GIUGNO"})
                         o.campi.push_back(campo(nome, TipoCampo::Decimale, 18, 11, 2));
                     o.campi.push_back(campo("NOTE", TipoCampo::Memo, 40));
                     o.colonneGriglia = o.campi;
                     o.font = FontStampa{QStringLiteral("Verdana"), 9, 0, 0, 255, false, false, true, true};
                     return CreaFileLSTAvanzato(o);
                 }}),
    [](const auto &info) {
        // Test names may hold only letters, digits and underscores, so the dot in each file name
        // becomes an underscore.
        std::string s = info.param.nome;
        for (char &c : s)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return s;
    });

// ---- field expressions ----------------------------------------------------

struct EspressioneCase
{
    TipoCampo tipo;
    int scala;
    int codice;
    const char *tipoRiga;
    const char *attesa;
};

class Espressioni : public ::testing::TestWithParam<EspressioneCase>
{ };

TEST_P(Espressioni, followTheGroupingCodeAndTheFieldKind)
{
    const EspressioneCase &c = GetParam();
    EXPECT_EQ(
        FormattazioneCampoReportLSTAvanzato(campo("NAME", c.tipo, 10, c.codice, c.scala), QLatin1String(c.tipoRiga))
            .toStdString(),
        c.attesa);
}

// Virgola gets six decimals with grouping 0, two with 1, and none with 2. Intero gets the integer
// mask with grouping 2 (10212 ends in 2) and stays bare with 0 (code 10). Decimale writes as many
// decimals as its scale for 1, 2, 3 and 6, but two at scale 8. Testo, Data, Memo, InteroPiccolo
// and Valuta stay the bare field name, prefixed with Totale. on the totals line.
INSTANTIATE_TEST_SUITE_P(
    Cases, Espressioni,
    ::testing::Values(
        EspressioneCase{TipoCampo::Virgola, 0, 0, "DETTAGLI", "Fstr$(NAME,\"---,---,---,--&.######\",1)"},
        EspressioneCase{TipoCampo::Virgola, 0, 2, "DETTAGLI", "Fstr$(NAME,\"---,---,---,---\",1)"},
        EspressioneCase{TipoCampo::Virgola, 0, 1, "TOTALI", "Fstr$(Totale.NAME,\"---,---,---,--&.##\",1)"},
        // the grouping code is the last digit of the whole code
        EspressioneCase{TipoCampo::Intero, 0, 10212, "DETTAGLI", "Fstr$(NAME,\"---,---,---,---\",1)"},
        EspressioneCase{TipoCampo::Intero, 0, 10, "TOTALI", "Totale.NAME"},
        EspressioneCase{TipoCampo::InteroPiccolo, 0, 0, "DETTAGLI", "NAME"},
        EspressioneCase{TipoCampo::Valuta, 0, 0, "DETTAGLI", "NAME"},
        EspressioneCase{TipoCampo::Decimale, 1, 0, "DETTAGLI", "Fstr$(NAME,\"---,---,---,--&.#\",1)"},
        EspressioneCase{TipoCampo::Decimale, 2, 0, "DETTAGLI", "Fstr$(NAME,\"---,---,---,--&.##\",1)"},
        EspressioneCase{TipoCampo::Decimale, 3, 0, "DETTAGLI", "Fstr$(NAME,\"---,---,---,--&.###\",1)"},
        EspressioneCase{TipoCampo::Decimale, 6, 0, "DETTAGLI", "Fstr$(NAME,\"---,---,---,--&.######\",1)"},
        EspressioneCase{TipoCampo::Decimale, 8, 0, "DETTAGLI", "Fstr$(NAME,\"---,---,---,--&.##\",1)"},
        EspressioneCase{TipoCampo::Testo, 0, 1, "DETTAGLI", "NAME"},
        EspressioneCase{TipoCampo::Data, 0, 2, "TOTALI", "Totale.NAME"},
        EspressioneCase{TipoCampo::Memo, 0, 0, "DETTAGLI", "NAME"}));

// ---- columns that fit the list object ------------------------------------

struct LarghezzeCase
{
    const char *nome;
    bool orizzontale;
    std::vector<int> larghezze;
    std::vector<int> scritte; // Width= of the detail lines
};

class ColonneAvanzate : public ::testing::TestWithParam<LarghezzeCase>
{ };

TEST_P(ColonneAvanzate, keepTheColumnsWhoseRunningWidthStaysInside)
{
    const LarghezzeCase &c = GetParam();
    OpzioniLayoutAvanzato o;
    o.orizzontale = c.orizzontale;
    int i = 0;
    for (int w : c.larghezze)
        o.campi.push_back(campo(qPrintable(QStringLiteral("F%1").arg(++i)), TipoCampo::Testo, w));
    o.colonneGriglia = o.campi;
    const QStringList file = righe(CreaFileLSTAvanzato(o));
    // The same widths must appear in all three column blocks.
    for (const char *b : {"Columns", "Columns1", "HeaderColumns"}) {
        const QStringList col = colonne(blocco(file, QLatin1String(b)));
        // Only the columns that fit are written, so the count can be below the number of fields.
        ASSERT_EQ(col.size(), int(c.scritte.size())) << b;
        for (size_t k = 0; k < c.scritte.size(); ++k)
            EXPECT_TRUE(col[int(k)].startsWith(QStringLiteral(",Width=%1,").arg(c.scritte[k])))
                << b << ": " << col[int(k)].toStdString();
        // One frame line per grid column, whatever fits.
        EXPECT_EQ(blocco(file, QLatin1String(b)).filter(QRegularExpression(QStringLiteral("^Frame\\d+="))).size(),
                  int(c.larghezze.size()));
    }
}

// A column whose title would be cut even in the title's smallest letters
// ("PRO…" over "BA") is widened to it while the page has room.
struct TitoloCase
{
    const char *nome;
    std::vector<std::pair<const char *, int>> campi; // name, width in characters
    std::vector<int> scritte;                        // Width= of the detail lines
};

class TitoliInteri : public ::testing::TestWithParam<TitoloCase>
{ };

TEST_P(TitoliInteri, widenAColumnItsTitleWouldNotFit)
{
    OpzioniLayoutAvanzato o;
    for (const auto &[nome, w] : GetParam().campi)
        o.campi.push_back(campo(nome, TipoCampo::Testo, w));
    o.colonneGriglia = o.campi;
    const QStringList file = righe(CreaFileLSTAvanzato(o));
    for (const char *b : {"Columns", "Columns1", "HeaderColumns"}) {
        const QStringList col = colonne(blocco(file, QLatin1String(b)));
        ASSERT_EQ(col.size(), int(GetParam().scritte.size())) << b;
        for (size_t k = 0; k < GetParam().scritte.size(); ++k)
            EXPECT_TRUE(col[int(k)].startsWith(QStringLiteral(",Width=%1,").arg(GetParam().scritte[k])))
                << b << ": " << col[int(k)].toStdString();
    }
}

// A width in characters is written at 2000 each, e.g. CODICE's 6 gives 12000. PROVINCIA at 4
// (8000) is widened to 20000 when there is room. In testo_che_scenderebbe_sotto_30 it stays at
// 8000, and the five widths then add up to 180000.
INSTANTIATE_TEST_SUITE_P(
    Cases, TitoliInteri,
    ::testing::Values(TitoloCase{"provincia_su_quattro", {{"CODICE", 6}, {"PROVINCIA", 4}}, {12000, 20000}},
                      TitoloCase{"titolo_che_entra", {{"PR", 3}, {"CODICE", 6}}, {6000, 12000}},
                      // the window's print of the demo's customers: the name gives 6 characters
                      TitoloCase{"dal_testo_piu_largo",
                                 {{"CODICE", 8}, {"RAGIONESOCIALE", 40}, {"CITTA", 24}, {"PROVINCIA", 4}, {"FIDO", 14}},
                                 {16000, 68000, 48000, 20000, 28000}},
                      TitoloCase{"testo_che_scenderebbe_sotto_30",
                                 {{"NOTE", 31}, {"DESCR", 31}, {"CITTA", 10}, {"PROVINCIA", 4}, {"FIDO", 14}},
                                 {62000, 62000, 20000, 8000, 28000}},
                      TitoloCase{"pagina_piena_di_un_testo", {{"NOTE", 85}, {"PROVINCIA", 4}}, {160000, 20000}}),
    [](const auto &info) { return std::string(info.param.nome); });

// Text columns too wide together are brought down to one common width
// first (no column below 8 characters), so that every column is printed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColonneAvanzate,
    ::testing::Values(LarghezzeCase{"verticale_40_40_30_10", false, {40, 40, 30, 10}, {52000, 52000, 52000, 20000}},
                      LarghezzeCase{"larghezza_2_vale_20000", false, {2, 0, 3}, {20000, 20000, 6000}},
                      // a running sum equal to the usable width is not below it
                      LarghezzeCase{"verticale_somma_uguale", false, {45, 46}, {90000, 90000}},
                      LarghezzeCase{"verticale_appena_sotto", false, {45, 45}, {90000, 90000}},
                      LarghezzeCase{"orizzontale_40_40_30_10", true, {40, 40, 30, 10}, {80000, 80000, 60000, 20000}},
                      LarghezzeCase{"orizzontale_60_60", true, {60, 60}, {120000, 120000}},
                      LarghezzeCase{"orizzontale_oltre", true, {60, 60, 9}, {118000, 118000, 18000}},
                      LarghezzeCase{"prima_troppo_larga", false, {100}, {180000}},
                      LarghezzeCase{
                          "trecento_fra_quattro", false, {300, 10, 10, 10, 10}, {100000, 20000, 20000, 20000, 20000}},
                      LarghezzeCase{"dieci_da_venti",
                                    false,
                                    {20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
                                    {18000, 18000, 18000, 18000, 18000, 18000, 18000, 18000, 18000, 18000}},
                      LarghezzeCase{"oltre_anche_al_minimo",
                                    false,
                                    {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
                                    {16000, 16000, 16000, 16000, 16000, 16000, 16000, 16000, 16000, 16000, 16000}}),
    [](const auto &info) { return std::string(info.param.nome); });

// The columns that stay off the page even at their narrowest, named before
// printing: numbers keep their width, texts give up room down to 8.
struct FuoriCase
{
    const char *nome;
    std::vector<std::pair<TipoCampo, int>> colonne;
    QStringList verticale;
    QStringList orizzontale;
};

class ColonneFuori : public ::testing::TestWithParam<FuoriCase>
{ };

TEST_P(ColonneFuori, areNamedForEachOrientation)
{
    std::vector<CampoLayout> campi;
    int i = 0;
    for (const auto &[tipo, w] : GetParam().colonne)
        campi.push_back(campo(qPrintable(QStringLiteral("F%1").arg(++i)), tipo, w));
    // In numeri_neanche_in_orizzontale, portrait leaves three numbers of 32 off the page even with
    // the text at its floor, while landscape leaves only the last column off.
    EXPECT_EQ(colonneFuoriPagina(campi, false), GetParam().verticale);
    EXPECT_EQ(colonneFuoriPagina(campi, true), GetParam().orizzontale);
}

// Five decimals of 20 fit only in landscape. The last one is named for portrait, and none for
// landscape.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColonneFuori,
    ::testing::Values(
        FuoriCase{"tutte_entrano", {{TipoCampo::Testo, 300}, {TipoCampo::Decimale, 15}, {TipoCampo::Data, 10}}, {}, {}},
        FuoriCase{"numeri_solo_in_orizzontale",
                  {{TipoCampo::Decimale, 20},
                   {TipoCampo::Decimale, 20},
                   {TipoCampo::Decimale, 20},
                   {TipoCampo::Decimale, 20},
                   {TipoCampo::Decimale, 20}},
                  {QStringLiteral("F5")},
                  {}},
        FuoriCase{"numeri_neanche_in_orizzontale",
                  {{TipoCampo::Decimale, 32},
                   {TipoCampo::Decimale, 32},
                   {TipoCampo::Decimale, 32},
                   {TipoCampo::Decimale, 32},
                   {TipoCampo::Testo, 30}},
                  {QStringLiteral("F3"), QStringLiteral("F4"), QStringLiteral("F5")},
                  {QStringLiteral("F5")}}),
    [](const auto &info) { return std::string(info.param.nome); });

// ---- single lines that options decide ------------------------------------

struct OpzioneCase
{
    const char *nome;
    void (*imposta)(OpzioniLayoutAvanzato &);
    const char *presente; // a whole line the file must hold ("" none)
    const char *assente;  // a whole line it must not hold ("" none)
};

class OpzioniAvanzate : public ::testing::TestWithParam<OpzioneCase>
{ };

TEST_P(OpzioniAvanzate, decideTheirLines)
{
    OpzioniLayoutAvanzato o;
    o.campi = o.colonneGriglia = clienti();
    GetParam().imposta(o);
    const QStringList file = righe(CreaFileLSTAvanzato(o));
    // Both strings go through fromCp1252 so that the high bytes in the case strings match the
    // decoded file lines.
    const QString presente = vardof::core::fromCp1252(QByteArray(GetParam().presente));
    const QString assente = vardof::core::fromCp1252(QByteArray(GetParam().assente));
    // An empty string means no check, so a case can test only presence, only absence or both.
    if (!presente.isEmpty()) {
        EXPECT_TRUE(file.contains(presente)) << GetParam().presente;
    }
    if (!assente.isEmpty()) {
        EXPECT_FALSE(file.contains(assente)) << GetParam().assente;
    }
}

// Several cases share one change and check different lines. Setting orizzontale moves the page
// number and the list, and changes the page size, while the title keeps its place. memo_intero
// differs from memo_tagliato only by Fit=1 on the NOTE column.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpzioniAvanzate,
    ::testing::Values(
        OpzioneCase{"un_record_senza_totali", [](OpzioniLayoutAvanzato &o) { o.unRecord = true; }, "", " [Columns1]"},
        OpzioneCase{"numerazione_spenta", [](OpzioniLayoutAvanzato &o) { o.numeraPagine = false; },
                    " Rect=(12200,7900,194400,13400)", " Rect=(161600,276700,188500,284100)"},
        OpzioneCase{"numerazione_accesa", [](OpzioniLayoutAvanzato &) {}, " Rect=(161600,276700,188500,284100)", ""},
        OpzioneCase{"numero_pagina_orizzontale", [](OpzioniLayoutAvanzato &o) { o.orizzontale = true; },
                    " Rect=(242500,196700,269400,204100)", " Rect=(161600,276700,188500,284100)"},
        OpzioneCase{"titolo_in_ogni_orientamento", [](OpzioniLayoutAvanzato &o) { o.orizzontale = true; },
                    " Rect=(12200,17000,194400,25400)", ""},
        OpzioneCase{"elenco_orizzontale", [](OpzioniLayoutAvanzato &o) { o.orizzontale = true; },
                    " Rect=(11600,27400,269400,193600)", " Orientation=1"},
        OpzioneCase{"pagina_orizzontale", [](OpzioniLayoutAvanzato &o) { o.orizzontale = true; }, " P2.xSize=296300",
                    " xSize=210000"},
        OpzioneCase{"font_grassetto",
                    [](OpzioniLayoutAvanzato &o) {
                        o.font = FontStampa{QStringLiteral("Verdana"), 9, 1, 2, 3, true, false, true, true};
                    },
                    " Font={(1,2,3),9,-16,0,0,0,700,0,1,1,0,0,0,0,0,Verdana}", ""},
        OpzioneCase{"memo_intero", [](OpzioniLayoutAvanzato &o) { o.memoEstesi = true; },
                    "  "
                    ",Width=20000,Separator=TRUE,Fit=1,SepWidth=0,Expression=TRUE,Space=(1000,500,1000,500),bRTF=FALSE,"
                    "Text=\xA8NOTE\xA8",
                    ""},
        OpzioneCase{"memo_tagliato", [](OpzioniLayoutAvanzato &) {},
                    "  "
                    ",Width=20000,Separator=TRUE,SepWidth=0,Expression=TRUE,Space=(1000,500,1000,500),bRTF=FALSE,Text="
                    "\xA8NOTE\xA8",
                    ""},
        OpzioneCase{
            "totale_del_campo_totalizzato", [](OpzioniLayoutAvanzato &) {},
            "  ,Width=16000,Align=2,Separator=TRUE,SepWidth=0,Expression=TRUE, "
            "Font={(0,0,0),8,-11,0,0,0,700,0,0,0,0,3,2,1,34,Arial},Space=(1000,500,1000,500),bRTF=FALSE,Text=\xA8"
            "Fstr$(Totale.PEZZI,\"---,---,---,---\",1)\xA8",
            ""},
        OpzioneCase{"campo_senza_totale_in_bianco", [](OpzioniLayoutAvanzato &) {},
                    "  ,Width=12000,Align=2,Separator=TRUE,SepWidth=0,Expression=TRUE, "
                    "Font={(0,0,0),8,-11,0,0,0,700,0,0,0,0,3,2,1,34,Arial},Space=(1000,500,1000,500),bRTF=FALSE,Text="
                    "\xA8\" \"\xA8",
                    ""},
        // without any totalled field no total is written, not even a blank sum
        OpzioneCase{
            "risposta_senza_totali",
            [](OpzioniLayoutAvanzato &o) {
                // code % 10 keeps the grouping digit and drops what makes a field totalled, e.g.
                // FATTURATO's 11 becomes 1.
                for (auto *l : {&o.campi, &o.colonneGriglia})
                    for (CampoLayout &c : *l)
                        c.codice = c.codice % 10;
            },
            "",
            "  ,Width=24000,Align=2,Separator=TRUE,SepWidth=0,Expression=TRUE, "
            "Font={(0,0,0),8,-11,0,0,0,700,0,0,0,0,3,2,1,34,Arial},Space=(1000,500,1000,500),bRTF=FALSE,Text=\xA8"
            "Fstr$(Totale.FATTURATO,\"---,---,---,--&.##\",1)\xA8"},
        OpzioneCase{"testata_quotata", [](OpzioniLayoutAvanzato &) {},
                    "  "
                    ",Width=60000,Separator=TRUE,SepWidth=0,Expression=TRUE,Space=(1000,500,1000,500),bRTF=FALSE,Text="
                    "\xA8\"RAGIONE_SOCIALE\"\xA8",
                    ""},
        OpzioneCase{"numero_pagina", [](OpzioniLayoutAvanzato &) {},
                    "  ,OptimSpaces=TRUE,Text=\xA8\"Pagina n\xB0 \"+str$(Page(),2,0)\xA8", ""}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST(LayoutSemplice, numbersItsSumAndUserVariables)
{
    const QStringList file = righe(CreaFileLSTStandard(FontStampa{}));
    // Sums 1 to 25 and 26 to 50 are named with different prefixes, and so are user variables 1 to
    // 50 and 51 to 100.
    for (const char *r : {" Sum1=@Sum01;F;", " Sum25=@Sum25;F;", " Sum26=@Summe26;F;", " Sum50=@Summe50;F;",
                          " User1=@User01", " User50=@User50", " User51=@Utente01", " User100=@Utente50"})
        EXPECT_TRUE(file.contains(QLatin1String(r))) << r;
    EXPECT_FALSE(file.contains(QStringLiteral(" Sum51=@Summe51;F;")));
    // The counts show that no Sum key lies past 50 and no User key past 100, with none duplicated.
    EXPECT_EQ(file.filter(QRegularExpression(QStringLiteral("^ Sum\\d+="))).size(), 50);
    EXPECT_EQ(file.filter(QRegularExpression(QStringLiteral("^ User\\d+="))).size(), 100);
}

// ---- grid layout ----------------------------------------------------------

struct GrigliaCase
{
    const char *nome;
    bool orizzontale;
    bool forza;
    std::vector<int> millimetri; // stored widths, given in mm (times 3.7795 pixels)
    std::vector<int> attese;     // widths written, in mm
};

class LarghezzeGriglia : public ::testing::TestWithParam<GrigliaCase>
{ };

TEST_P(LarghezzeGriglia, fitTheUsableWidth)
{
    const GrigliaCase &c = GetParam();
    std::vector<ColonnaGriglia> col;
    for (int mm : c.millimetri)
        col.push_back({QStringLiteral("C%1").arg(col.size()), QStringLiteral("T%1").arg(col.size()),
                       int(std::lround(mm * 3.7795))});
    OpzioniLayoutGriglia o;
    o.orizzontale = c.orizzontale;
    o.forzaUltimaColonna = c.forza;
    // larghezzeStampate returns millimetres, while the file writes thousandths, e.g. 35 becomes
    // Width=35000.
    EXPECT_EQ(larghezzeStampate(col, o), c.attese);
    // Both lines of the table (data and titles) carry the same widths.
    const QStringList file = righe(CreaLayoutGriglia(col, o));
    QStringList larghe = file.filter(QRegularExpression(QStringLiteral("^\\t\\t Width=\\d+$")));
    // Each width appears twice, first for the data line and then for the titles, hence the k +
    // count offset below.
    ASSERT_EQ(larghe.size(), int(2 * c.attese.size()));
    for (size_t k = 0; k < c.attese.size(); ++k) {
        EXPECT_EQ(larghe[int(k)].trimmed(), QStringLiteral("Width=%1").arg(c.attese[k] * 1000));
        EXPECT_EQ(larghe[int(k + c.attese.size())].trimmed(), QStringLiteral("Width=%1").arg(c.attese[k] * 1000));
    }
    // Columns= counts only the printed columns, so a dropped third column leaves 2.
    EXPECT_TRUE(file.contains(QStringLiteral("\t\tColumns=%1").arg(c.attese.size())));
}

// The forced cases give a usable width of 195 mm in portrait (100 + 60 + 35) and 282 in landscape
// (150 + 100 + 32). When forced, the last column is cut or stretched to the edge; otherwise a
// column that does not fit is dropped. In esattamente_piena, 95 + 100 fills the page, so the 10 mm
// column goes.
INSTANTIATE_TEST_SUITE_P(Cases, LarghezzeGriglia,
                         ::testing::Values(GrigliaCase{"verticale_forzata", false, true, {100, 60, 80}, {100, 60, 35}},
                                           GrigliaCase{"verticale_non_forzata", false, false, {100, 60, 80}, {100, 60}},
                                           GrigliaCase{"tutte_entrano_forzata", false, true, {50, 60}, {50, 145}},
                                           GrigliaCase{"tutte_entrano", false, false, {50, 60}, {50, 60}},
                                           GrigliaCase{
                                               "orizzontale_forzata", true, true, {150, 100, 50}, {150, 100, 32}},
                                           GrigliaCase{"esattamente_piena", false, false, {95, 100, 10}, {95, 100}},
                                           GrigliaCase{"vuota", false, true, {}, {}},
                                           GrigliaCase{"larghezza_zero", false, false, {0, 195}, {0, 195}}),
                         [](const auto &info) { return std::string(info.param.nome); });

struct PixelCase
{
    int pixel;
    int mm;
};

class PixelInMillimetri : public ::testing::TestWithParam<PixelCase>
{ };

TEST_P(PixelInMillimetri, roundToTheNearestHalvesToEven)
{
    // At 3.7795 pixels to the millimetre, 64 px is about 16.93 and gives 17, 737 is about 195.0
    // and gives 195, and 1 px is about 0.26 and gives 0.
    EXPECT_EQ(millimetriStampa(GetParam().pixel), GetParam().mm);
}

INSTANTIATE_TEST_SUITE_P(Cases, PixelInMillimetri,
                         ::testing::Values(PixelCase{378, 100}, PixelCase{0, 0}, PixelCase{1, 0}, PixelCase{2, 1},
                                           PixelCase{64, 17}, PixelCase{737, 195}));

struct GrigliaOpzioneCase
{
    const char *nome;
    void (*imposta)(OpzioniLayoutGriglia &);
    int lineWrap0, lineWrap1; // how many LineWrap= lines of each value
    const char *presente;
};

class OpzioniGriglia : public ::testing::TestWithParam<GrigliaOpzioneCase>
{ };

TEST_P(OpzioniGriglia, decideWrappingAndConditions)
{
    OpzioniLayoutGriglia o;
    GetParam().imposta(o);
    // 189 px are 50 mm each, so both columns fit in either orientation. Forcing the last column
    // stretches it to 195 - 50 = 145 mm.
    const std::vector<ColonnaGriglia> col{{QStringLiteral("A"), QStringLiteral("Uno"), 189},
                                          {QStringLiteral("B"), QStringLiteral("Due"), 189}};
    const QStringList file = righe(CreaLayoutGriglia(col, o));
    // Every LineWrap line is collected first, then the lines of each value are counted.
    const QStringList wrap = file.filter(QStringLiteral("LineWrap="));
    EXPECT_EQ(wrap.filter(QStringLiteral("LineWrap=0")).size(), GetParam().lineWrap0);
    EXPECT_EQ(wrap.filter(QStringLiteral("LineWrap=1")).size(), GetParam().lineWrap1);
    EXPECT_TRUE(file.contains(QLatin1String(GetParam().presente))) << GetParam().presente;
}

// 4 columns lines (2 data, 2 titles), 2 header lines, 1 page number line.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpzioniGriglia,
    ::testing::Values(GrigliaOpzioneCase{"predefinite", [](OpzioniLayoutGriglia &) {}, 0, 7, " Condition=False"},
                      GrigliaOpzioneCase{"tronca_testi", [](OpzioniLayoutGriglia &o) { o.troncaTesti = true; }, 6, 1,
                                         " Condition=False"},
                      GrigliaOpzioneCase{"forza_ultima", [](OpzioniLayoutGriglia &o) { o.forzaUltimaColonna = true; },
                                         2, 5, "\t\t Width=145000"},
                      GrigliaOpzioneCase{"numerata", [](OpzioniLayoutGriglia &o) { o.numeraPagine = true; }, 0, 7,
                                         " Position/Left=125300"},
                      GrigliaOpzioneCase{"orizzontale", [](OpzioniLayoutGriglia &o) { o.orizzontale = true; }, 0, 7,
                                         " LinkTest=-17025"},
                      GrigliaOpzioneCase{"titoli_a_sinistra_in_orizzontale",
                                         [](OpzioniLayoutGriglia &o) { o.orizzontale = true; }, 0, 7,
                                         "\t\t Text=\"Due\""},
                      GrigliaOpzioneCase{"font_piccolo", [](OpzioniLayoutGriglia &o) { o.dimensioneFont = 6; }, 0, 7,
                                         "\t\t  Size=6"}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST(LayoutGriglia, indentsDeepLinesWithTabsThenBlanks)
{
    // Default options and one column are enough to produce lines at every nesting depth checked
    // below.
    const QStringList file = righe(CreaLayoutGriglia({{QStringLiteral("A"), QStringLiteral("Uno"), 100}}, {}));
    // depth 1 key; depth 4 in [Table]; depth 6 in a side of the default frame, 11 in a column's
    EXPECT_TRUE(file.contains(QStringLiteral(" ObjectName=Table")));
    EXPECT_TRUE(file.contains(QStringLiteral("\t[GroupHeaderLines]")));
    EXPECT_TRUE(file.contains(QStringLiteral("\t bConcatDataLines=True")));
    EXPECT_TRUE(file.contains(QStringLiteral("\t  Spacing=1000")));
    EXPECT_TRUE(file.contains(QStringLiteral("\t\t   Spacing=1000")));
    for (const QString &r : file)
        EXPECT_FALSE(r.contains(QStringLiteral(" \t"))) << r.toStdString();
}
