// Table import: the catalogue reading, header declarations to CREATE TABLE,
// reuse of an existing work table, and rows appended (bad lines, values
// that do not convert, field-count records).
#include "tabletools/ImportTabella.h"

#include "TabellaDest.h"

#include "db/Catalog.h"
#include "db/ResultSet.h"
#include "db/Statement.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace vardof;
using namespace vardof::tabletools;

namespace {

// Writes the bytes exactly as given, so each test controls line ends, encodings and NUL bytes. A
// failed ASSERT_TRUE here returns only from this helper, and the calling test goes on with
// whatever file is there.
void scrivi(const QString &path, const QByteArray &contenuto)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenuto);
}

// Fixture for imports into DEST, which the base's tra(), m_dir, exec() and righe() reach. As the
// tests read it, DEST has six columns: CODICE VARCHAR(5) as key, QTA, PREZZO with scale 2, DATA,
// NOTE as a BLOB, and IMPORTO, a NUMERIC read as BIGINT.
class ImportDb : public test::TabellaDest
{
protected:
    // Each call rewrites the same dati.csv in the fixture's directory and points the options at
    // DEST. Every other option keeps its default; tests without a header line must turn off
    // saltaPrimaRiga themselves.
    OpzioniImport opzioni(const QByteArray &contenuto)
    {
        OpzioniImport o;
        o.tabella = QStringLiteral("DEST");
        o.file = m_dir.file(QStringLiteral("dati.csv"));
        scrivi(o.file, contenuto);
        return o;
    }
};

// Reads DEST's column list from the catalogue and checks type, size, scale and key for the columns
// that differ from each other.
TEST_F(ImportDb, catalogueReadingGivesTypesSizesAndKey)
{
    TCampoSQLList l;
    ASSERT_TRUE(l.LeggiStrutturaTabella(tra(), QStringLiteral("DEST")));
    ASSERT_EQ(l.count(), 6);
    EXPECT_EQ(l[0].tipo, SqlVarchar);
    EXPECT_EQ(l[0].dimensione, 5);
    EXPECT_TRUE(l[0].chiave);
    EXPECT_FALSE(l[1].chiave);
    EXPECT_EQ(l[2].tipo, SqlDecimal);
    EXPECT_EQ(l[2].scala, 2);
    EXPECT_EQ(l[4].tipo, SqlBlob);
    EXPECT_EQ(l[5].tipo, SqlBigint); // NUMERIC on 64 bits reads as BIGINT
    // An empty name and an unknown table both make the reading fail rather than give an empty
    // list.
    EXPECT_FALSE(l.LeggiStrutturaTabella(tra(), QString()));
    EXPECT_FALSE(l.LeggiStrutturaTabella(tra(), QStringLiteral("NESSUNA")));
    EXPECT_TRUE(EsisteTabella(tra(), QStringLiteral("DEST")));
    // A name made of quotes and an OR clause is looked up as it stands and matches no table.
    EXPECT_FALSE(EsisteTabella(tra(), QStringLiteral("DEST' OR '1'='1")));
}

TEST_F(ImportDb, rowsWithRefusedValuesAndRowsTheServerRefusesAreReportedAndNotStored)
{
    OpzioniImport o = opzioni("intestazione\r\n"
                              "A;1;12,50;25/03/2024;testo;3\r\n"
                              "\r\n"
                              "B;x;1,5;31/02/2024\r\n"
                              "A;2\r\n"
                              "C;;;;;12,50;oltre\r\n"
                              "TROPPOLUNGO;1\r\n"
                              "D;4;2;01/01/2024;ultima");
    platform::RecordingFeedback fb;
    TImportFile imp(tra(), o, fb);
    // 0 means the options and file passed the check; the feedback log is printed only if the check
    // fails.
    ASSERT_EQ(imp.VerificaImportazione(), 0) << fb.lines.join(QLatin1Char('\n')).toStdString();
    // Seven lines are counted, but stored plus refused is six, so one counted line, the blank one,
    // is neither stored nor refused.
    EXPECT_EQ(imp.righeContate(), 7);
    // The stored rows are A, C and D. B and TROPPOLUNGO fail conversion, and "A;2" is refused by
    // the server as a second A.
    EXPECT_EQ(imp.EseguiImportazione(), 3);
    EXPECT_EQ(imp.righeRifiutate(), 3);
    // IMPORTO is a NUMERIC(12,2), kept as a BIGINT with a scale: 12,50 is read by that.
    EXPECT_EQ(righe(QStringLiteral("SELECT CODICE, QTA, PREZZO, DATA, NOTE, IMPORTO FROM DEST ORDER BY CODICE")),
              (QStringList{QStringLiteral("A|1|12,50|25/03/2024|testo|3,00"),
                           QStringLiteral("C|<null>|<null>|<null>|<null>|12,50"),
                           QStringLiteral("D|4|2,00|01/01/2024|ultima|<null>")}));
    const QString log = fb.lines.join(QLatin1Char('\n'));
    // Both faults of row 4 go in one message, joined by "; " in column order, and the row is not
    // imported.
    EXPECT_TRUE(fb.lines.contains(
        QStringLiteral("Errore nella riga 4: Valore non valido per il campo QTA: \"x\" non è un numero intero; Valore "
                       "non valido per il "
                       "campo DATA: \"31/02/2024\" non è una data valida (gg/mm/aaaa) (riga non importata)")))
        << log.toStdString();
    // A row the server refuses carries the server's own text after the colon, so only the prefix
    // is checked.
    EXPECT_TRUE(log.contains(QStringLiteral("Fallito iserimento riga 5: ")));
    EXPECT_TRUE(
        fb.lines.contains(QStringLiteral("Errore nella riga 7: Valore non valido per il campo CODICE: \"TROPPOLUNGO\" "
                                         "è più lungo di 5 caratteri (ne ha 11) (riga non importata)")))
        << log.toStdString();
    // The log is bracketed: its first line starts with "Inizio" and its last with "Fine".
    EXPECT_TRUE(fb.lines.first().startsWith(QStringLiteral("Inizio ")));
    EXPECT_TRUE(fb.lines.last().startsWith(QStringLiteral("Fine ")));
}

// With perCampo each bad field gets its own message that names the field first. The row is still
// refused once: x fails QTA as an integer and y fails PREZZO as a number.
TEST_F(ImportDb, perFieldValidationNamesEachField)
{
    OpzioniImport o = opzioni("h\nA;x;y\n");
    o.perCampo = true;
    platform::RecordingFeedback fb;
    TImportFile imp(tra(), o, fb);
    ASSERT_EQ(imp.VerificaImportazione(), 0);
    imp.EseguiImportazione();
    EXPECT_TRUE(fb.lines.contains(QStringLiteral("Errore nel Campo QTA della riga 2: \"x\" non è un numero intero "
                                                 "(riga non importata)")));
    EXPECT_TRUE(
        fb.lines.contains(QStringLiteral("Errore nel Campo PREZZO della riga 2: \"y\" non è un numero (la virgola "
                                         "separa i decimali) (riga non importata)")));
    EXPECT_EQ(imp.righeRifiutate(), 1);
}

// With no header line, the first line is data. With tagACapo on, each "<BR>" in a text becomes CR
// LF before storing.
TEST_F(ImportDb, lineBreakTagBecomesCrLfInTexts)
{
    OpzioniImport o = opzioni("A;;;;uno<BR>due\n");
    o.saltaPrimaRiga = false;
    o.tagACapo = true;
    o.tag = QStringLiteral("<BR>");
    platform::RecordingFeedback fb;
    TImportFile imp(tra(), o, fb);
    ASSERT_EQ(imp.VerificaImportazione(), 0);
    imp.EseguiImportazione();
    EXPECT_EQ(righe(QStringLiteral("SELECT NOTE FROM DEST")), QStringList{QStringLiteral("uno\r\ndue")});
}

// A trailing record cut short is counted and named, as an incomplete last
// line is by the line-by-line import, not dropped without a word.
TEST_F(ImportDb, fieldCountRecordsSpanLinesAndTheIncompleteRestIsNamed)
{
    exec(QStringLiteral("CREATE TABLE TRE (A VARCHAR(10), B VARCHAR(10), C VARCHAR(10))"));
    OpzioniImport o = opzioni("a;b\r\nc;d;e;f;");
    o.tabella = QStringLiteral("TRE");
    o.saltaPrimaRiga = false;
    o.perNumeroCampi = true;
    o.campiPerRecord = 3;
    platform::RecordingFeedback fb;
    TImportFile imp(tra(), o, fb);
    ASSERT_EQ(imp.VerificaImportazione(), 0);
    EXPECT_EQ(imp.EseguiImportazione(), 1);
    EXPECT_EQ(righe(QStringLiteral("SELECT A, B, C FROM TRE")), QStringList{QStringLiteral("a|b\r\nc|d")});
    EXPECT_EQ(imp.righeRifiutate(), 1);
    EXPECT_EQ(imp.errori(), 1);
    EXPECT_TRUE(fb.lines.contains(QStringLiteral("Errore nella riga 2: record incompleto (è l'ultimo del file e ha 2 "
                                                 "campi su 3; record non importato)")))
        << fb.lines.join(QLatin1Char('\n')).toStdString();
}

// The ";" and line end after the third field open no new record, so nothing is left incomplete and
// nothing is refused.
TEST_F(ImportDb, fieldCountRecordsEndingWholeLeaveNothingToName)
{
    exec(QStringLiteral("CREATE TABLE TRE (A VARCHAR(10), B VARCHAR(10), C VARCHAR(10))"));
    OpzioniImport o = opzioni("a;b;c;\r\n");
    o.tabella = QStringLiteral("TRE");
    o.saltaPrimaRiga = false;
    o.perNumeroCampi = true;
    o.campiPerRecord = 3;
    platform::RecordingFeedback fb;
    TImportFile imp(tra(), o, fb);
    ASSERT_EQ(imp.VerificaImportazione(), 0);
    EXPECT_EQ(imp.EseguiImportazione(), 1);
    EXPECT_EQ(imp.righeRifiutate(), 0);
}

// The values a user types in an office file, read by each column's type as
// the catalogue has it, and files as other programs write them.
struct CasoValori
{
    const char *nome;
    QByteArray dati;      // after the header line
    QStringList righe;    // CODICE, FIDO, day, month of DATA, NOTA
    QStringList messaggi; // the summary's lines that start with "Errore"
    // How many rows of the case must end refused.
    qint64 rifiutate;
    const char *fineIntestazione = "\r\n"; // the header's line end
};

// gtest uses this to name a failing case instead of dumping the struct's bytes.
void PrintTo(const CasoValori &c, std::ostream *os)
{
    *os << c.nome;
}

class Valori : public ImportDb, public ::testing::WithParamInterface<CasoValori>
{ };

// Each case writes its header with its own line end, so the CR-only file has no CR LF anywhere.
TEST_P(Valori, areReadByTheColumnType)
{
    const CasoValori &c = GetParam();
    exec(QStringLiteral("CREATE TABLE CLI (CODICE VARCHAR(5) NOT NULL PRIMARY KEY, FIDO NUMERIC(15,2), DATA DATE, "
                        "NOTA VARCHAR(20))"));
    OpzioniImport o = opzioni(QByteArray("CODICE;FIDO;DATA;NOTA") + c.fineIntestazione + c.dati);
    o.tabella = QStringLiteral("CLI");
    platform::RecordingFeedback fb;
    TImportFile imp(tra(), o, fb);
    ASSERT_EQ(imp.VerificaImportazione(), 0);
    imp.EseguiImportazione();
    // Only the lines starting with "Errore" are kept; the "Inizio" and "Fine" lines and others do
    // not count.
    QStringList messaggi;
    for (const QString &l : std::as_const(fb.lines))
        if (l.startsWith(QStringLiteral("Errore")))
            messaggi << l;
    EXPECT_EQ(messaggi, c.messaggi);
    EXPECT_EQ(imp.righeRifiutate(), c.rifiutate);
    // In these files every counted line is either stored or refused, because none holds a blank
    // line.
    EXPECT_EQ(imp.righeInserite() + imp.righeRifiutate(), imp.righeContate());
    // The date is read back as day and month numbers, so the check does not depend on how dates
    // are formatted.
    EXPECT_EQ(righe(QStringLiteral("SELECT CODICE, FIDO, EXTRACT(DAY FROM DATA), EXTRACT(MONTH FROM DATA), NOTA "
                                   "FROM CLI ORDER BY CODICE")),
              c.righe);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, Valori,
    ::testing::Values(
        CasoValori{"DecimalComma", "A;1500,50;01/02/2024;x\r\n", {"A|1500,50|1|2|x"}, {}, 0},
        CasoValori{"ThousandsPoint", "A;1.234,50;15/03/2024;x\r\n", {"A|1234,50|15|3|x"}, {}, 0},
        CasoValori{"DecimalPointAlone", "A;1500.5;;x\r\n", {"A|1500,50|<null>|<null>|x"}, {}, 0},
        CasoValori{
            "Refused",
            "A;12,5x;01/02/2024;x\r\nB;1;31/02/2024;y\r\nC;2;;z\r\n",
            {"C|2,00|<null>|<null>|z"},
            {QString::fromUtf8("Errore nella riga 2: Valore non valido per il campo FIDO: \"12,5x\" non è un numero "
                               "(la virgola separa i decimali) (riga non importata)"),
             QString::fromUtf8("Errore nella riga 3: Valore non valido per il campo DATA: \"31/02/2024\" non è una "
                               "data valida (gg/mm/aaaa) (riga non importata)")},
            2},
        CasoValori{"CrOnly",
                   "A;1;01/02/2024;x\rB;2;01/02/2024;y\rC;3;01/02/2024;z\r",
                   {"A|1,00|1|2|x", "B|2,00|1|2|y", "C|3,00|1|2|z"},
                   {},
                   0,
                   "\r"},
        // The line end is the file's: one with LF keeps a lone CR as data.
        CasoValori{"MixedLineEndsKeepALoneCr",
                   "A;1;;x\r\nB;2;;y\nC;3;;z\rD\r\n",
                   {"A|1,00|<null>|<null>|x", "B|2,00|<null>|<null>|y", "C|3,00|<null>|<null>|z\rD"},
                   {},
                   0},
        CasoValori{"Cp1252WithC3A8",
                   "A;1;;\xC3\xA8\r\nB;2;;citt\xE0\r\n",
                   {QString::fromUtf8("A|1,00|<null>|<null>|Ã¨"), QString::fromUtf8("B|2,00|<null>|<null>|città")},
                   {},
                   0},
        CasoValori{
            "Utf8",
            "\xEF\xBB\xBF"
            "A;1;;caff\xC3\xA8\r\nB;2;;\xE6\xBC\xA2\r\n",
            {QString::fromUtf8("A|1,00|<null>|<null>|caffè")},
            {QString::fromUtf8("Errore nella riga 3: Valore non valido per il campo NOTA: \"漢\" contiene il carattere "
                               "«漢» (U+6F22), che la codifica dell'archivio (CP1252) non può memorizzare (riga non "
                               "importata)")},
            1},
        CasoValori{
            "LastLineCutShort",
            "A;1;01/02/2024;x\r\nB;2",
            {"A|1,00|1|2|x"},
            {QString::fromUtf8("Errore nella riga 3: riga incompleta (è l'ultima del file, non ha il fine riga e ha "
                               "meno campi della riga precedente; riga non importata)")},
            1}),
    [](const auto &info) { return std::string(info.param.nome); });

// Each case changes the default options in cambia; the check must then refuse them and log
// messaggio among its lines.
struct CasoVerifica
{
    const char *nome;
    std::function<void(OpzioniImport &)> cambia;
    const char *messaggio;
};

class Verifica : public ImportDb, public ::testing::WithParamInterface<CasoVerifica>
{ };

// The file holds only a header line, which the default options skip, so the NoLines case fails
// with nothing changed.
TEST_P(Verifica, refusedWithItsReason)
{
    OpzioniImport o = opzioni("solo intestazione\r\n");
    GetParam().cambia(o);
    platform::RecordingFeedback fb;
    TImportFile imp(tra(), o, fb);
    EXPECT_EQ(imp.VerificaImportazione(), -1);
    EXPECT_TRUE(fb.lines.contains(QString::fromUtf8(GetParam().messaggio)))
        << fb.lines.join(QLatin1Char('\n')).toStdString();
}

// A table name naming no existing table gets the same message as an empty one.
INSTANTIATE_TEST_SUITE_P(
    Casi, Verifica,
    ::testing::Values(
        CasoVerifica{"NoTable", [](OpzioniImport &o) { o.tabella.clear(); }, "Tabella di appoggio non definita"},
        CasoVerifica{"NoFile", [](OpzioniImport &o) { o.file.clear(); }, "File da importare non definito"},
        CasoVerifica{"ZeroFields",
                     [](OpzioniImport &o) {
                         // Counting fields per record needs a count above zero.
                         o.perNumeroCampi = true;
                         o.campiPerRecord = 0;
                     },
                     "Con l'opzione \"Abilita import CR\" va impostato anche \"Totale campi per record\""},
        CasoVerifica{"MissingTable", [](OpzioniImport &o) { o.tabella = QStringLiteral("NESSUNA"); },
                     "Tabella di appoggio non definita"},
        CasoVerifica{"FieldCountDiffers",
                     [](OpzioniImport &o) {
                         // DEST has six columns, so three fields per record is refused with both
                         // numbers in the message.
                         o.perNumeroCampi = true;
                         o.campiPerRecord = 3;
                     },
                     "La tabella ha 6 campi, mentre \"Totale campi per record\" è stato impostato a 3"},
        CasoVerifica{"NoLines", [](OpzioniImport &) {}, "Il file non ha righe da importare"}),
    [](const auto &info) { return std::string(info.param.nome); });

// The stop question comes once per row. True on the second question leaves A and B stored, and the
// import returns 2.
TEST_F(ImportDb, anInterruptionKeepsTheRowsImportedSoFar)
{
    OpzioniImport o = opzioni("h\nA\nB\nC\nD\n");
    platform::RecordingFeedback fb;
    int chiesto = 0;
    fb.interruption = [&] { return ++chiesto >= 2; };
    TImportFile imp(tra(), o, fb);
    ASSERT_EQ(imp.VerificaImportazione(), 0);
    EXPECT_EQ(imp.EseguiImportazione(), 2);
    EXPECT_TRUE(imp.interrotta());
    EXPECT_TRUE(fb.lines.contains(QStringLiteral("Elaborazione interrotta")));
    // The rows survive a rollback of the test's transaction, so what was imported before the stop
    // is kept.
    tra().rollback();
    EXPECT_EQ(righe(QStringLiteral("SELECT CODICE FROM DEST ORDER BY CODICE")),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

// The command line keeps nothing of an interrupted run, a stop asked for
// after the last row included (four rows: the fifth question is the last).
TEST_F(ImportDb, anInterruptionUndoesTheRunWhenAsked)
{
    // Five questions for four rows: a stop on the fifth comes after the last row, and with
    // annullaSeInterrotta even that run leaves DEST empty.
    for (const int fermaAl : {2, 5}) {
        // Each round rewrites dati.csv and builds a fresh import, so nothing is carried from one
        // round to the next.
        OpzioniImport o = opzioni("h\nA\nB\nC\nD\n");
        o.annullaSeInterrotta = true;
        platform::RecordingFeedback fb;
        int chiesto = 0;
        fb.interruption = [&] { return ++chiesto >= fermaAl; };
        TImportFile imp(tra(), o, fb);
        ASSERT_EQ(imp.VerificaImportazione(), 0);
        imp.EseguiImportazione();
        EXPECT_TRUE(imp.interrotta()) << fermaAl;
        EXPECT_TRUE(righe(QStringLiteral("SELECT CODICE FROM DEST")).isEmpty()) << fermaAl;
    }
}

// Whoever keeps the rejects hears of every record not stored, with its
// line as it stands in the file (not decoded) and the summary's reason.
TEST_F(ImportDb, recordsNotStoredAreToldWithTheirBytes)
{
    OpzioniImport o = opzioni("h\r\nA;1\r\nB;x\xE8\r\nA;2\r\nC;3;1,5;01/01/2024;caff\xE8\r\nD;4;2;01/01/2024");
    platform::RecordingFeedback fb;
    TImportFile imp(tra(), o, fb);
    QList<qint64> numeri;
    QList<QByteArray> grezze;
    QStringList motivi;
    // The callback gets the file line number, the line's bytes exactly as read, and the reason
    // without the summary's prefix.
    imp.setRigheRifiutate([&](qint64 riga, QByteArrayView grezza, const QString &motivo) {
        numeri << riga;
        grezze << grezza.toByteArray();
        motivi << motivo;
    });
    ASSERT_EQ(imp.VerificaImportazione(), 0);
    EXPECT_EQ(imp.EseguiImportazione(), 2);
    EXPECT_EQ(numeri, (QList<qint64>{3, 4, 6}));
    EXPECT_EQ(grezze, (QList<QByteArray>{"B;x\xE8", "A;2", "D;4;2;01/01/2024"}));
    // The server's reason for the duplicate is known only through the log, so the callback's
    // reason must equal that log line minus its prefix.
    const QString doppia = fb.lines.filter(QStringLiteral("Fallito iserimento riga 4: ")).value(0);
    ASSERT_EQ(motivi.size(), 3);
    EXPECT_EQ(motivi[0], QString::fromUtf8("Valore non valido per il campo QTA: \"xè\" non è un numero intero"));
    EXPECT_EQ(QStringLiteral("Fallito iserimento riga 4: ") + motivi[1], doppia);
    EXPECT_EQ(motivi[2], QString::fromUtf8("riga incompleta (è l'ultima del file, non ha il fine riga e ha meno campi "
                                           "della riga precedente; riga non importata)"));
    EXPECT_EQ(righe(QStringLiteral("SELECT CODICE, NOTE FROM DEST ORDER BY CODICE")),
              (QStringList{QStringLiteral("A|<null>"), QString::fromUtf8("C|caffè")}));
}

// A last line cut inside its last field: as many fields as the others, but a
// date or an amount written shorter than on every other line is no value to
// store ("01/01/20" would be 2020); a text or a date written alike goes in.
struct CasoTagliata
{
    // The case name; it also names the test instance.
    const char *nome;
    // The whole file, header included; the last line has no line end unless the case says so.
    const char *dati;
    QStringList attese;
    qint64 rifiutate;
};

class UltimaRiga : public ImportDb, public ::testing::WithParamInterface<CasoTagliata>
{ };

// The last line has as many fields as the others, yet its last field may be cut.
TEST_P(UltimaRiga, cutInsideItsLastFieldIsIncomplete)
{
    OpzioniImport o = opzioni(GetParam().dati);
    platform::RecordingFeedback fb;
    TImportFile imp(tra(), o, fb);
    ASSERT_EQ(imp.VerificaImportazione(), 0);
    imp.EseguiImportazione();
    EXPECT_EQ(imp.righeRifiutate(), GetParam().rifiutate);
    // The refusal message is checked only in the cases that expect a refused row.
    if (GetParam().rifiutate) {
        EXPECT_TRUE(
            fb.lines.contains(QString::fromUtf8("Errore nella riga 3: riga incompleta (è l'ultima del file, non ha "
                                                "il fine riga e il suo ultimo campo non è scritto come nelle "
                                                "altre righe; riga non importata)")))
            << fb.lines.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(righe(QStringLiteral("SELECT CODICE, PREZZO, DATA FROM DEST ORDER BY CODICE")), GetParam().attese);
}

// "01/01/20" after "01/01/2024", and "2,5" after "1,50", are written shorter than before and
// refused. "1/2/2024" has a full year and goes in as 01/02/2024. With its line end, "01/01/20" is
// a whole line and is stored as 2020.
INSTANTIATE_TEST_SUITE_P(
    Casi, UltimaRiga,
    ::testing::Values(CasoTagliata{"Date", "h\r\nA;1;1,50;01/01/2024\r\nB;2;2,50;01/01/20", {"A|1,50|01/01/2024"}, 1},
                      CasoTagliata{"Amount", "h\r\nA;1;1,50\r\nB;2;2,5", {"A|1,50|<null>"}, 1},
                      CasoTagliata{"DateWrittenAlike",
                                   "h\r\nA;1;1,50;01/01/2024\r\nB;2;2,50;1/2/2024",
                                   {"A|1,50|01/01/2024", "B|2,50|01/02/2024"},
                                   0},
                      CasoTagliata{"WithItsLineEnd",
                                   "h\r\nA;1;1,50;01/01/2024\r\nB;2;2,50;01/01/20\r\n",
                                   {"A|1,50|01/01/2024", "B|2,50|01/01/2020"},
                                   0}),
    [](const auto &info) { return std::string(info.param.nome); });

// ---- header declarations ------------------------------------------------------

TEST(Tracciato, headerToCreateTable)
{
    // "*" makes CODICE the key, NOT NULL, "#" puts DESCRIZIONE in the index, "N2" gives
    // DECIMAL(15,2) and "D" gives DATE.
    const TCampoSQLList campi = leggiTracciato(QStringLiteral("*A10_CODICE;#A50_DESCRIZIONE;N2_PREZZO;D_DATA"));
    const QString tabella = QStringLiteral("TMP_LISTINO");
    EXPECT_EQ(
        creazioneTabellaLavoro(tabella, campi),
        QStringLiteral("CREATE TABLE \"TMP_LISTINO\"(\n\"CODICE\" VARCHAR(10) NOT NULL,\n\"DESCRIZIONE\" VARCHAR(50),\n"
                       "\"PREZZO\" DECIMAL(15,2),\n\"DATA\" DATE\n,\nCONSTRAINT \"TMP_LISTINO_PK\" PRIMARY KEY "
                       "(\"CODICE\")\n)"));
    // The index is named after the table plus "IDX" and covers the "#" fields.
    EXPECT_EQ(creazioneIndiceLavoro(tabella, campi),
              QStringLiteral("CREATE INDEX \"TMP_LISTINOIDX\" ON \"TMP_LISTINO\"\n(\"DESCRIZIONE\")"));
}

TEST(Tracciato, everyQualifier)
{
    // Lowercase "ts" reads as TIME while "TS" is TIMESTAMP. "*#i" is an integer that is both key
    // and indexed. The trailing ";" makes no tenth field, and "nome strano-x" loses its space and
    // dash and is uppercased.
    const TCampoSQLList c = leggiTracciato(QStringLiteral("I_A;S_B;N_C;M_D;T_E;TS_F;ts_G;*#i_H;a5_nome strano-x;"));
    ASSERT_EQ(c.count(), 9);
    const int attesi[] = {SqlInteger,   SqlSmallint, SqlFloat,   SqlBlob,   SqlTime,
                          SqlTimestamp, SqlTime,     SqlInteger, SqlVarchar};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(c[i].tipo, attesi[i]) << i;
    EXPECT_TRUE(c[7].chiave);
    EXPECT_TRUE(c[7].indice);
    EXPECT_EQ(c[8].nome, QStringLiteral("NOMESTRANOX"));
    // A lone M field becomes a text BLOB, with no key constraint since no field has "*".
    EXPECT_EQ(creazioneTabellaLavoro(QStringLiteral("T"), leggiTracciato(QStringLiteral("M_X"))),
              QStringLiteral("CREATE TABLE \"T\"(\n\"X\" BLOB sub_type text\n)"));
}

struct CasoTracciato
{
    const char *intestazione;
    const char *messaggio;
    // True for a wrong qualifier or size, false for an unrecognised layout, name or a repeated
    // name.
    bool errore;
};

class TracciatoErrato : public ::testing::TestWithParam<CasoTracciato>
{ };

// The declaration must throw; FAIL() is reached only if it is accepted.
TEST_P(TracciatoErrato, message)
{
    try {
        leggiTracciato(QString::fromUtf8(GetParam().intestazione));
        FAIL() << "accepted";
    } catch (const ErroreTracciato &e) {
        EXPECT_EQ(e.messaggio(), QString::fromUtf8(GetParam().messaggio));
        EXPECT_EQ(e.errore(), GetParam().errore);
    }
}

// A field with no "_" has neither qualifier nor name, and an empty first field makes the whole
// line unrecognised. Names are compared after uppercasing and stripping, so "a20_codice" repeats
// CODICE and "A-B" repeats AB. VARCHAR goes up to 32765 and a DECIMAL's digits up to 6.
INSTANTIATE_TEST_SUITE_P(
    Casi, TracciatoErrato,
    ::testing::Values(
        CasoTracciato{"", "Tracciato non riconosciuto", false},
        CasoTracciato{";A5_X", "Tracciato non riconosciuto", false},
        CasoTracciato{"A5_X;CODICE", "2° campo: non riconosciuti qualificatore e nome (\"CODICE\")", false},
        CasoTracciato{"A5_---", "1° campo: non riconosciuto il nome (\"A5_---\")", false},
        CasoTracciato{"X_A", "Qualifica non riconosciuta \"X\"", true},
        CasoTracciato{"*_A", "Qualifica non riconosciuta \"*\"", true},
        CasoTracciato{"_A", "Qualifica non riconosciuta \"\"", true},
        CasoTracciato{"D5_A", "Qualifica non riconosciuta \"D5\"", true},
        CasoTracciato{"Ax_A", "Dimensione VARCHAR non riconosciuta nella qualifica \"Ax\"", true},
        CasoTracciato{"A0_A", "Dimensione VARCHAR 0 non valida", true},
        CasoTracciato{"A32766_A", "Dimensione VARCHAR 32766 non valida (max 32765)", true},
        CasoTracciato{"Nx_A", "Precisione DECIMAL non riconosciuta nella qualifica \"Nx\"", true},
        CasoTracciato{"N0_A", "Dimensione DECIMAL 0 non valida", true},
        CasoTracciato{"N7_A", "Dimensione DECIMAL 7 non valida (max 6)", true},
        CasoTracciato{"*A10_CODICE;A5_X;a20_codice",
                      "3° campo: il nome \"CODICE\" è già quello del 1° campo "
                      "(\"a20_codice\")",
                      false},
        CasoTracciato{"A5_A-B;A5_AB", "2° campo: il nome \"AB\" è già quello del 1° campo (\"A5_AB\")", false}));

// The directory and last extension go, the remaining dots and spaces are dropped, and the rest is
// uppercased behind "TMP_". A 26-letter name keeps 24 letters, making a name of 28 characters.
TEST(Tracciato, workTableName)
{
    EXPECT_EQ(nomeTabellaLavoro(QStringLiteral("/tmp/x/listino prezzi.2020.csv")),
              QStringLiteral("TMP_LISTINOPREZZI2020"));
    EXPECT_EQ(nomeTabellaLavoro(QStringLiteral("abcdefghijklmnopqrstuvwxyz.txt")),
              QStringLiteral("TMP_ABCDEFGHIJKLMNOPQRSTUVWX"));
}

// Writes files under a chosen name, because the work table's name comes from the file name:
// listino.csv gives TMP_LISTINO.
class TabellaLavoro : public ImportDb
{
protected:
    QString file(const QByteArray &contenuto, const QString &nome = QStringLiteral("listino.csv"))
    {
        const QString p = m_dir.file(nome);
        scrivi(p, contenuto);
        return p;
    }
};

// The list names the tables already there. With it empty the table is created from the header, and
// with TMP_LISTINO in it the layout is compared instead. The import then skips the header line and
// stores the one data row.
TEST_F(TabellaLavoro, createdThenReusedAndFilled)
{
    const QString p = file("*A10_CODICE;#A50_DESCRIZIONE;N2_PREZZO;D_DATA\r\nX1;Vite;0,25;01/02/2024\r\n");
    EXPECT_EQ(preparaTabellaLavoro(tra(), p, {}), QStringLiteral("TMP_LISTINO"));
    EXPECT_EQ(db::catalog::primaryKeyFields(tra(), QStringLiteral("TMP_LISTINO")),
              QStringList{QStringLiteral("CODICE")});
    // The second time the table is in the list: checked, not created again.
    EXPECT_EQ(preparaTabellaLavoro(tra(), p, {QStringLiteral("TMP_LISTINO")}), QStringLiteral("TMP_LISTINO"));
    OpzioniImport o;
    o.tabella = QStringLiteral("TMP_LISTINO");
    o.file = p;
    platform::RecordingFeedback fb;
    TImportFile imp(tra(), o, fb);
    ASSERT_EQ(imp.VerificaImportazione(), 0);
    EXPECT_EQ(imp.EseguiImportazione(), 1);
    EXPECT_EQ(righe(QStringLiteral("SELECT * FROM TMP_LISTINO")),
              QStringList{QStringLiteral("X1|Vite|0,25|01/02/2024")});
}

struct CasoDiverso
{
    const char *nome;
    const char *esistente;
    const char *differenza;
};

class TracciatoDiverso : public TabellaLavoro, public ::testing::WithParamInterface<CasoDiverso>
{ };

// Every existing layout here differs from the file's "*A10_CODICE;N2_PREZZO". The refusal has
// errore() false and a message built by avvisoTracciatoDiverso.
TEST_P(TracciatoDiverso, existingTableOfAnotherLayoutIsRefused)
{
    exec(QString::fromUtf8(GetParam().esistente));
    const QString p = file("*A10_CODICE;N2_PREZZO\r\n");
    try {
        preparaTabellaLavoro(tra(), p, {QStringLiteral("TMP_LISTINO")});
        FAIL() << "accepted";
    } catch (const ErroreTracciato &e) {
        EXPECT_FALSE(e.errore());
        EXPECT_EQ(e.messaggio(),
                  avvisoTracciatoDiverso(QStringLiteral("TMP_LISTINO"), QString::fromUtf8(GetParam().differenza)));
    }
}

// The compared lines are joined by "\r". In Scale, CODICE is VARCHAR(20) against the file's 10 and
// passes, so only the second field's scale is named; a narrower VARCHAR(5) is refused.
INSTANTIATE_TEST_SUITE_P(
    Casi, TracciatoDiverso,
    ::testing::Values(
        CasoDiverso{"Count", "CREATE TABLE TMP_LISTINO (CODICE VARCHAR(10))", "Numero campi differente"},
        CasoDiverso{"Name", "CREATE TABLE TMP_LISTINO (COD VARCHAR(10), PREZZO DECIMAL(15,2))",
                    "Il 1° campo nel file è \"CODICE\" mentre il corrispondente campo nella tabella è \"COD\""},
        CasoDiverso{"Type", "CREATE TABLE TMP_LISTINO (CODICE INTEGER, PREZZO DECIMAL(15,2))",
                    "Il 1° campo nel file è di tipo diverso rispetto al corrispondente campo nella tabella\rFile: "
                    "VARCHAR\rTabella: INTEGER"},
        CasoDiverso{"Size", "CREATE TABLE TMP_LISTINO (CODICE VARCHAR(5), PREZZO DECIMAL(15,2))",
                    "Il 1° campo nel file è di tipo diverso rispetto al corrispondente campo nella tabella\rFile: "
                    "VARCHAR(10)\rTabella: VARCHAR(5)"},
        CasoDiverso{"Scale", "CREATE TABLE TMP_LISTINO (CODICE VARCHAR(20), PREZZO DECIMAL(15,1))",
                    "Il 2° campo nel file è di tipo diverso rispetto al corrispondente campo nella tabella\rFile: "
                    "DECIMAL, scala 2\rTabella: DECIMAL, scala 1"}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(TabellaLavoro, aCreationTheServerRefusesSaysWhichTable)
{
    // Three columns of 32,765 characters: a row larger than the server takes.
    const QString p = file("A32765_A;A32765_B;A32765_C\r\n");
    // The server's refusal reaches the caller with the table's name in front and the server's text
    // after the "\r".
    try {
        preparaTabellaLavoro(tra(), p, {});
        FAIL() << "accepted";
    } catch (const ErroreTracciato &e) {
        EXPECT_TRUE(e.messaggio().startsWith(QStringLiteral("Fallita creazione tabella TMP_LISTINO:\r")));
    }
}

// A file whose name makes the name of one of the system's own work tables
// (an answer of a chained query, the import's duplicate check) makes none:
// the reason, and the way out.
TEST_F(TabellaLavoro, aNameOfTheSystemsWorkTablesIsRefused)
{
    // The file name each case uses, the work table name it would make, and the reason shown for
    // refusing it.
    const struct
    {
        const char *file;
        const char *tabella;
        const char *motivo;
    } casi[] = {
        {"rsucc0001_0000.csv", "TMP_RSUCC0001_0000",
         "è riservato alle risposte delle query concatenate (TMP_RSUCC...)"},
        {"duplicati.csv", "TMP_DUPLICATI", "è riservato al controllo dei duplicati dell'importazione"},
    };
    for (const auto &c : casi) {
        // Each file holds a valid layout and a row, so only its name can make it refused.
        const QString p = file("*A10_CODICE\r\nX1\r\n", QString::fromLatin1(c.file));
        try {
            preparaTabellaLavoro(tra(), p, {});
            ADD_FAILURE() << c.file << " accepted";
        } catch (const ErroreTracciato &e) {
            EXPECT_FALSE(e.errore());
            EXPECT_EQ(e.messaggio(),
                      QString::fromUtf8("Nome della tabella \"%1\" non valido: %2\rIl nome della tabella "
                                        "viene dal nome del file: rinominare il file")
                          .arg(QString::fromLatin1(c.tabella), QString::fromUtf8(c.motivo)));
        }
        // The refusal comes before any table is created.
        EXPECT_FALSE(EsisteTabella(tra(), QString::fromLatin1(c.tabella)));
    }
}

// Names the server reads as its own words, or that start with a digit, are
// columns like any other; the table is then filled and checked again by them.
TEST_F(TabellaLavoro, namesThatAreTheServersWordsAreColumns)
{
    // SELECT, DATE and ORDER are server words and 1PREZZO starts with a digit, yet all four become
    // columns and SELECT is the key.
    const QString p = file("*A10_SELECT;#D_DATE;N2_1PREZZO;I_ORDER\r\nX1;01/02/2024;0,25;3\r\n");
    EXPECT_EQ(preparaTabellaLavoro(tra(), p, {}), QStringLiteral("TMP_LISTINO"));
    EXPECT_EQ(db::catalog::primaryKeyFields(tra(), QStringLiteral("TMP_LISTINO")),
              QStringList{QStringLiteral("SELECT")});
    // The second call compares the layout through those same names and reuses the table.
    EXPECT_EQ(preparaTabellaLavoro(tra(), p, {QStringLiteral("TMP_LISTINO")}), QStringLiteral("TMP_LISTINO"));
    OpzioniImport o;
    o.tabella = QStringLiteral("TMP_LISTINO");
    o.file = p;
    platform::RecordingFeedback fb;
    TImportFile imp(tra(), o, fb);
    ASSERT_EQ(imp.VerificaImportazione(), 0);
    EXPECT_EQ(imp.EseguiImportazione(), 1);
    EXPECT_EQ(righe(QStringLiteral("SELECT * FROM TMP_LISTINO")), QStringList{QStringLiteral("X1|01/02/2024|0,25|3")});
}

// What is no text is refused before anything is made or read as rows: a
// UTF-16 file (its byte-order mark and a NUL after every letter) and a file
// holding NUL bytes, for a work table and for an existing table alike.
struct CasoNonTesto
{
    const char *nome;
    // The bytes written to the file, whichever path the file takes.
    QByteArray contenuto;
};

class NonTesto : public TabellaLavoro, public ::testing::WithParamInterface<CasoNonTesto>
{ };

// The same test refuses the file both when a work table is prepared and when importing into the
// existing DEST. No table is left behind, and the check returns -1 naming the file's path.
TEST_P(NonTesto, isRefusedAsNoText)
{
    const QString p = file(GetParam().contenuto);
    try {
        preparaTabellaLavoro(tra(), p, {});
        FAIL() << "accepted";
    } catch (const ErroreTracciato &e) {
        EXPECT_EQ(e.messaggio(), QString::fromUtf8("Il file \"%1\" non è un file di testo").arg(p));
    }
    EXPECT_FALSE(EsisteTabella(tra(), QStringLiteral("TMP_LISTINO")));
    OpzioniImport o = opzioni(GetParam().contenuto);
    platform::RecordingFeedback fb;
    TImportFile imp(tra(), o, fb);
    EXPECT_EQ(imp.VerificaImportazione(), -1);
    EXPECT_TRUE(fb.lines.contains(QString::fromUtf8("Il file \"%1\" non è un file di testo").arg(o.file)))
        << fb.lines.join(QLatin1Char('\n')).toStdString();
}

// The first case is UTF-16 with its byte-order mark and a NUL after each character; the second is
// plain text with a NUL byte on its second line.
INSTANTIATE_TEST_SUITE_P(Casi, NonTesto,
                         ::testing::Values(CasoNonTesto{"Utf16", QByteArrayLiteral("\xFF\xFE"
                                                                                   "A\0"
                                                                                   "5\0"
                                                                                   "_\0"
                                                                                   "C\0"
                                                                                   "\r\0\n\0"
                                                                                   "1\0;\0"
                                                                                   "2\0\r\0\n\0")},
                                           CasoNonTesto{"Nul", QByteArrayLiteral("A5_C\r\n\0\r\nX;1\r\n")}),
                         [](const auto &info) { return std::string(info.param.nome); });

} // namespace
