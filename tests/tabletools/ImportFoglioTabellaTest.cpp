// The table import of a spreadsheet: the header row maps the columns by
// name, typed cells go in as they are, a text typed by hand is read as the
// user reads it, refused rows name their sheet row, and the work table
// ("Import con crea tabella TMP") is declared by a sheet's first row.
#include "tabletools/ImportTabella.h"

#include "TabellaDest.h"

#include "FogliDiProva.h"

#include "db/ResultSet.h"
#include "db/Statement.h"
#include "platform/RunFeedback.h"

#include <gtest/gtest.h>

using namespace vardof;
using namespace vardof::tabletools;

namespace {

// Works on the DEST table provided by the TabellaDest fixture.
class ImportFoglio : public test::TabellaDest
{
protected:
    struct Esito
    {
        qint64 inserite = 0;
        QStringList righe;
        QStringList rifiutate; // "riga: grezza"
    };
    // Runs EseguiImportazione only when VerificaImportazione returns 0. Otherwise inserite stays
    // 0, and the feedback lines explain why. By default the first row is skipped as a heading, and
    // an empty sheet name leaves the choice to the importer.
    Esito importa(const QString &file, bool salta = true, const QString &foglio = QString())
    {
        OpzioniImport o;
        o.tabella = QStringLiteral("DEST");
        o.file = file;
        o.saltaPrimaRiga = salta;
        o.foglio = foglio;
        platform::RecordingFeedback fb;
        TImportFile imp(tra(), o, fb);
        Esito e;
        // Each refused row is recorded with its row number in the sheet and its raw text. The
        // third argument is ignored.
        imp.setRigheRifiutate([&e](qint64 riga, QByteArrayView grezza, const QString &) {
            e.rifiutate << QString::number(riga) + QStringLiteral(": ") + QString::fromLatin1(grezza);
        });
        if (imp.VerificaImportazione() == 0)
            e.inserite = imp.EseguiImportazione();
        e.righe = fb.lines;
        return e;
    }
};

// Orders by CODICE, the first column, so the expected lists do not depend on insertion order.
const char *const kSelect = "SELECT CODICE, QTA, PREZZO, DATA, IMPORTO FROM DEST ORDER BY 1";

TEST_F(ImportFoglio, mapsTheHeaderByNameAndTakesTypedCells)
{
    const QString f = m_dir.file(QStringLiteral("listino.xlsx"));
    sheets::test::scriviXlsx(
        f,
        {{QStringLiteral("Listino"),
          // The header in another order and case; a column the table lacks
          // would keep the positions instead.
          "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Prezzo</t></is></c><c r=\"B1\" "
          "t=\"inlineStr\"><is><t>codice</t></is></c>"
          "<c r=\"C1\" t=\"inlineStr\"><is><t>DATA</t></is></c><c r=\"D1\" "
          "t=\"inlineStr\"><is><t>qta</t></is></c></row>"
          "<row r=\"2\"><c r=\"A2\"><v>1500.5</v></c><c r=\"B2\" t=\"inlineStr\"><is><t>007</t></is></c><c r=\"C2\" "
          "s=\"1\"><v>44359</v></c>"
          "<c r=\"D2\" t=\"inlineStr\"><is><t>007</t></is></c></row>"
          // An empty row in the middle: skipped, as an empty line.
          "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>1.500,50</t></is></c><c r=\"B4\" "
          "t=\"inlineStr\"><is><t>B</t></is></c>"
          "<c r=\"C4\" t=\"inlineStr\"><is><t>12/06/2021</t></is></c></row>"
          // A date in a number column, a text that is no date: refused.
          "<row r=\"5\"><c r=\"A5\" s=\"1\"><v>44359</v></c><c r=\"B5\" t=\"inlineStr\"><is><t>C</t></is></c>"
          "<c r=\"C5\" t=\"inlineStr\"><is><t>31/02/2021</t></is></c></row>"}},
        {}, {0, 14});
    const Esito e = importa(f);
    // Two rows go in, sheet rows 2 and 4. Row 3 does not exist and row 5 is refused.
    EXPECT_EQ(e.inserite, 2) << e.righe.join(u'\n').toStdString();
    // Row 2: the typed 1500.5 becomes 1500,50, the text "007" stays 007 in CODICE but becomes 7 in
    // QTA, and the date cell reads 12/06/2021. Row 4: the hand-typed "1.500,50" and "12/06/2021"
    // are read as Italian number and date, and QTA is absent. IMPORTO has no header column, so it
    // is null in both rows.
    EXPECT_EQ(righe(QString::fromLatin1(kSelect)),
              (QStringList{"007|7|1500,50|12/06/2021|<null>", "B|<null>|1500,50|12/06/2021|<null>"}));
    // The raw text joins the cells with ';' and shows the date cell as a date, although it sits in
    // the PREZZO column. The 5 is the sheet row, not a count of rows.
    EXPECT_EQ(e.rifiutate, QStringList{"5: 12/06/2021;C;31/02/2021"});
    ASSERT_FALSE(e.righe.filter(QStringLiteral("Errore nella riga 5:")).isEmpty()) << e.righe.join(u'\n').toStdString();
}

TEST_F(ImportFoglio, aHeaderThatNamesNoColumnKeepsThePositions)
{
    const QString f = m_dir.file(QStringLiteral("altro.ods"));
    sheets::test::scriviOds(
        f, {{QStringLiteral("Uno"),
             "<table:table-row><table:table-cell "
             "office:value-type=\"string\"><text:p>x</text:p></table:table-cell></table:table-row>"},
            {QStringLiteral("Articoli"),
             "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Codice "
             "articolo</text:p></table:table-cell></table:table-row>"
             "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>A1</text:p></table:table-cell>"
             "<table:table-cell office:value-type=\"float\" office:value=\"3\"/></table:table-row>"}});
    // "2" picks the second sheet, Articoli, by position. Its heading "Codice articolo" matches no
    // field, so A1 goes to CODICE and 3 to QTA by order.
    const Esito e = importa(f, true, QStringLiteral("2"));
    EXPECT_EQ(e.inserite, 1);
    EXPECT_EQ(righe(QString::fromLatin1(kSelect)), QStringList{"A1|3|<null>|<null>|<null>"});
    EXPECT_TRUE(
        e.righe.contains(QStringLiteral("L'intestazione del foglio non riporta i nomi dei campi della tabella "
                                        "(\"Codice articolo\"): le colonne sono importate nell'ordine dei campi")));
}

TEST_F(ImportFoglio, aWorkbookThatCannotBeReadIsNotImported)
{
    // The .xls name holds xlsx content. The content check refuses it before any row is read, so
    // DEST stays empty.
    const QString f = m_dir.file(QStringLiteral("listino.xls"));
    sheets::test::scriviXlsx(f, {{QStringLiteral("F"), "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}});
    const Esito e = importa(f);
    EXPECT_EQ(e.inserite, 0);
    EXPECT_TRUE(e.righe.contains(
        QStringLiteral("Il file \"%1\" non è un file XLS: il contenuto non corrisponde all'estensione").arg(f)))
        << e.righe.join(u'\n').toStdString();
    EXPECT_TRUE(righe(QString::fromLatin1(kSelect)).isEmpty());
}

TEST_F(ImportFoglio, theWorkTableIsDeclaredByTheFirstRow)
{
    const QString f = m_dir.file(QStringLiteral("nuovi.xlsx"));
    sheets::test::scriviXlsx(
        f,
        {{QStringLiteral("F"),
          "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>*A10_CODICE</t></is></c>"
          "<c r=\"B1\" t=\"inlineStr\"><is><t>N2_PREZZO</t></is></c><c r=\"C1\" "
          "t=\"inlineStr\"><is><t>D_DATA</t></is></c></row>"
          "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>007</t></is></c><c r=\"B2\"><v>2.5</v></c>"
          "<c r=\"C2\" s=\"1\"><v>44359</v></c></row>"}},
        {}, {0, 14});
    // The first sheet row is returned as a ';'-joined heading, the same form a CSV file's first
    // line has.
    EXPECT_EQ(intestazioneFile(f), QStringLiteral("*A10_CODICE;N2_PREZZO;D_DATA"));
    // The work table is named after the file's base name, NUOVI, with the TMP_ prefix, and its
    // columns follow the declared heading.
    const QString tabella = preparaTabellaLavoro(tra(), f, {});
    EXPECT_EQ(tabella, QStringLiteral("TMP_NUOVI"));
    OpzioniImport o;
    o.tabella = tabella;
    o.file = f;
    platform::RecordingFeedback fb;
    TImportFile imp(tra(), o, fb);
    ASSERT_EQ(imp.VerificaImportazione(), 0);
    EXPECT_EQ(imp.EseguiImportazione(), 1);
    // The typed 2.5 is shown as 2,50 and the date cell as 12/06/2021, as in the plain table
    // import.
    EXPECT_EQ(righe(QStringLiteral("SELECT CODICE, PREZZO, DATA FROM TMP_NUOVI")), QStringList{"007|2,50|12/06/2021"});
}

} // namespace
