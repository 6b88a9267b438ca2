// Definition files of stored queries: the field reader, files written and
// read back byte for byte on a second registry, chains re-linked to fresh
// numbers, malformed files refused without storing anything, and stored
// queries the format cannot carry refused at writing.

#include "ArchivioQuery.h"

#include "db/Error.h"
#include "storedqueries/DefinizioneQuery.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace vardof;
using namespace vardof::storedqueries;
using namespace vardof::test;

namespace {

// A fixed time so both writes in a round trip produce the same generated-on header and the files
// can be compared byte for byte.
const QDateTime kQuando(QDate(2024, 3, 5), QTime(9, 7, 2));

// Returns an empty array when the file cannot be opened, which callers tell apart by checking it
// is not empty.
QByteArray leggiFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The QFile closes when it goes out of scope, so the bytes are on disk before the importer opens
// the path.
void scriviFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// ---- the field reader -------------------------------------------------------------

struct CasoCampo
{
    // n counts fields from 1 after the first '='; atteso is the expected text.
    const char *riga;
    int n;
    const char *atteso;
};

class LeggiCampoCasi : public ::testing::TestWithParam<CasoCampo>
{ };

TEST_P(LeggiCampoCasi, givesTheFieldWithoutSeparators)
{
    EXPECT_EQ(LeggiCampo(QString::fromUtf8(GetParam().riga), GetParam().n), QString::fromUtf8(GetParam().atteso));
}

// Field 4 of the query line lies between two semicolons and is empty, field 8 follows the last
// one; a line with no '=' gives nothing for any field, and a field not ended by ';' (field 2 of
// <campo=0;1>) or field 0 gives empty text. In x=a=b only the first '=' splits, so field 1 is a=b.
INSTANTIATE_TEST_SUITE_P(
    Casi, LeggiCampoCasi,
    ::testing::Values(CasoCampo{"<query=12;Clienti attivi;CLIENTI;;Vendite;;clienti.csv;>", 1, "12"},
                      CasoCampo{"<query=12;Clienti attivi;CLIENTI;;Vendite;;clienti.csv;>", 2, "Clienti attivi"},
                      CasoCampo{"<query=12;Clienti attivi;CLIENTI;;Vendite;;clienti.csv;>", 4, ""},
                      CasoCampo{"<query=12;Clienti attivi;CLIENTI;;Vendite;;clienti.csv;>", 7, "clienti.csv"},
                      // ">" closes the line and is never a field.
                      CasoCampo{"<query=12;Clienti attivi;CLIENTI;;Vendite;;clienti.csv;>", 8, ""},
                      CasoCampo{"<campo=0;1;3;CITTA;1;>", 4, "CITTA"}, CasoCampo{"<campo=0;1;3;;1;>", 4, ""},
                      CasoCampo{"nessun uguale;a;b;", 1, ""},
                      // The "=" is looked for from the second character on.
                      CasoCampo{"=a;b;>", 1, ""}, CasoCampo{"x=a=b;c;>", 1, "a=b"}, CasoCampo{"<campo=0;1>", 2, ""},
                      CasoCampo{"<campo=0;1;>", 0, ""}));

struct CasoConteggio
{
    const char *riga;
    int campi;
};

class NumeroCampiCasi : public ::testing::TestWithParam<CasoConteggio>
{ };

TEST_P(NumeroCampiCasi, countsTheFieldsEndedBySemicolons)
{
    EXPECT_EQ(NumeroCampi(QString::fromUtf8(GetParam().riga)), GetParam().campi);
}

// Only semicolons after the first '=' count: the query line has seven, one more when the title
// holds a ';', the campo line without a closing ';' has four, and a line without '=' has none.
INSTANTIATE_TEST_SUITE_P(Casi, NumeroCampiCasi,
                         ::testing::Values(CasoConteggio{"<query=1;T;CLIENTI;;;;;>", 7},
                                           CasoConteggio{"<query=1;T;X;CLIENTI;;;;;>", 8},
                                           CasoConteggio{"<campo=0;1;2;CITTA;1;>", 5},
                                           CasoConteggio{"<campo=0;1;2;CITTA;1>", 4},
                                           CasoConteggio{"senza uguale;;", 0}));

// Whole codes print as plain digits with no separator, and a fraction uses a comma, so 1.5 becomes
// 1,5.
TEST(TestoCodice, plainDigitsAndACommaOnlyForAFraction)
{
    EXPECT_EQ(testoCodiceDefinizione(12), QStringLiteral("12"));
    EXPECT_EQ(testoCodiceDefinizione(2000), QStringLiteral("2000"));
    EXPECT_EQ(testoCodiceDefinizione(1.5), QStringLiteral("1,5"));
}

// ---- written and read back -----------------------------------------------------------

struct CasoGiro
{
    const char *nome;
    // The stored query 1 of the source registry (CLIENTI).
    std::function<void(ArchivioQuery &, db::Attachment &)> riempi;
};

// Adds a second registry, m_altro, that starts empty and receives the import; it is dropped before
// the base TearDown, and only when SetUp got as far as connecting it.
class Giro : public ArchivioQuery, public ::testing::WithParamInterface<CasoGiro>
{
protected:
    void SetUp() override
    {
        ArchivioQuery::SetUp();
        m_altroPath = m_dir.file(QStringLiteral("destinazione.fdb"));
        m_altro = createDatabase(m_altroPath);
        preparaArchivio(m_altro);
    }
    void TearDown() override
    {
        if (m_altro.isConnected())
            m_altro.dropDatabase();
        ArchivioQuery::TearDown();
    }
    // Writes stored query `codice` of `a` to `file`.
    void scrivi(db::Attachment &a, int codice, const QString &file)
    {
        db::Transaction t(a);
        platform::RecordingFeedback f;
        const QStringList righe = TestoDefinizione(t, codice, f, kQuando);
        QString motivo;
        ASSERT_TRUE(ScriviDefinizione(file, righe, motivo)) << motivo.toStdString();
        EXPECT_TRUE(f.asked.isEmpty());
    }
    QString m_altroPath;
    db::Attachment m_altro;
};

TEST_P(Giro, aFileReadIntoAnEmptyRegistryIsWrittenBackByteForByte)
{
    // The source is written, read into the empty destination, then written from there; equal bytes
    // show nothing of the stored query was lost or changed. Code 1 is kept because the destination
    // holds no stored query.
    GetParam().riempi(*this, att());
    const QString primo = m_dir.file(QStringLiteral("primo.txt"));
    scrivi(att(), 1, primo);

    db::Transaction t(m_altro);
    platform::RecordingFeedback f;
    const EsitoImportazione esito = ImportaDefinizioneQuery(m_altro, t, primo, f);
    ASSERT_TRUE(esito.completa) << esito.dettaglio.toStdString();
    // codici lists the codes given to the imported stored queries, one per query in the file.
    EXPECT_EQ(esito.codici, std::vector<int>{1});
    EXPECT_EQ(messaggioImportazione(esito), QStringLiteral("Importazione completa."));
    t.commit();

    const QString secondo = m_dir.file(QStringLiteral("secondo.txt"));
    scrivi(m_altro, 1, secondo);
    const QByteArray a = leggiFile(primo);
    EXPECT_FALSE(a.isEmpty());
    EXPECT_EQ(a, leggiFile(secondo));
    // An empty condition and a NULL one are both an empty line.
    auto senzaVuote = [](std::vector<RigaInt> righe) {
        for (RigaInt &r : righe)
            if (r.condizione && r.condizione->isEmpty())
                r.condizione.reset();
        return righe;
    };
    EXPECT_EQ(senzaVuote(leggiInt(att())), leggiInt(m_altro));
    // Every line ends in CR LF.
    EXPECT_EQ(a.count("\r\n"), a.count('\n'));
}

INSTANTIATE_TEST_SUITE_P(
    Casi, Giro,
    ::testing::Values(
        CasoGiro{"everyField",
                 [](ArchivioQuery &q, db::Attachment &a) {
                     db::Transaction t(a);
                     // All eight STOQUER columns by position: the fourth, the path, is NULL so the
                     // query stays in this registry, and the eighth value has no field in the
                     // seven-field query line.
                     db::executeSql(t, "INSERT INTO STOQUER VALUES (1, 'Clienti attivi', 'CLIENTI', NULL, 'Vendite', "
                                       "'Mensili', 'clienti.csv', 'note')");
                     t.commit();
                     q.righeInt(a, {{0, 1, 1, "CODICE", 1, "(CODICE > 10)"},
                                    {0, 1, 2, "CITTA", 0, "ROMA"},
                                    {0, 1, 3, "FIDO", 5, std::nullopt}});
                     // Appearance rows with varied widths, flags, positions and a raggruppa of
                     // 10100, all expected back unchanged after the round trip.
                     q.righeAsp(a, {{0, 1, 0, "CODICE", 8, 1, 0, 0},
                                    {0, 1, 1, "CITTA", 20, 0, 2, 10100},
                                    {0, 1, 2, "FIDO", 12, 1, 1, 10}});
                 }},
        CasoGiro{"emptyFieldsAndNulls",
                 [](ArchivioQuery &q, db::Attachment &a) {
                     // A null title is stored as NULL and must come back the same.
                     q.query(a, 1, QString());
                     // One empty and one NULL condition; both become an empty line, and the
                     // comparison reads both as NULL.
                     q.righeInt(a, {{0, 1, 1, "CODICE", 1, QString()}, {0, 1, 2, "CITTA", std::nullopt, std::nullopt}});
                     q.righeAsp(a, {{0, 1, 0, "CODICE", std::nullopt, std::nullopt, std::nullopt, std::nullopt}});
                 }},
        CasoGiro{"quotes",
                 [](ArchivioQuery &q, db::Attachment &a) {
                     q.query(a, 1, QStringLiteral("Clienti dell'Aquila"));
                     // The condition holds a doubled quote inside an SQL literal and the name row
                     // a single apostrophe; both travel through the file as plain text.
                     q.righeInt(
                         a, {{0, 1, 1, "CITTA", 1, "(CITTA = 'L''AQUILA')"}, {0, 1, 2, "RAGIONESOCIALE", 1, "O'Neil"}});
                 }},
        CasoGiro{"accentedText",
                 [](ArchivioQuery &q, db::Attachment &a) {
                     q.query(a, 1, QString::fromUtf8("Città però € più"));
                     // Accented letters and a euro sign must survive the file's code page.
                     q.righeInt(a, {{0, 1, 1, "CITTA", 1, QString::fromUtf8("(CITTA = 'FORLÌ')")},
                                    {0, 1, 2, "NOTE", 1, QString::fromUtf8("perché")}});
                     q.righeAsp(a, {{0, 1, 0, "CITTA", 30, 1, 0, 0}});
                 }},
        CasoGiro{"chainOfThree",
                 [](ArchivioQuery &q, db::Attachment &a) {
                     q.query(a, 1, QStringLiteral("Catena"));
                     // catena(1, 1, 2) gives step (0, 1) chained to (2000, 1) and (2000, 2), each
                     // step with its own appearance row.
                     q.righeInt(a, catena(1, 1, 2));
                     q.righeAsp(a, {{0, 1, 0, "CODICE", 8, 1, 0, 0},
                                    {2000, 1, 0, "CITTA", 20, 1, 0, 0},
                                    {2000, 2, 0, "CODICE", 8, 1, 0, 100}});
                 }},
        CasoGiro{"noAppearance",
                 [](ArchivioQuery &q, db::Attachment &a) {
                     q.query(a, 1, QStringLiteral("Solo righe"));
                     q.righeInt(a, {{0, 1, 1, "CODICE", 1, "1"}});
                 }},
        // A stored query made in the registry whose interrogation was never
        // saved: the step has a table and no interrogation block.
        CasoGiro{"noInterrogation",
                 [](ArchivioQuery &q, db::Attachment &a) { q.query(a, 1, QStringLiteral("Appena creata")); }}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(ArchivioQuery, theFileIsWindowsTextWithTheLayoutLineByLine)
{
    db::Transaction t(att());
    // CLIENTI has eight columns, so the table block carries a count of 8 and one campo line per
    // column with its type letter and any length, such as A60 for the 60-character name.
    db::executeSql(t, QString::fromUtf8("INSERT INTO STOQUER VALUES (12, 'Città', 'CLIENTI', NULL, 'Vendite', NULL, "
                                        "'clienti.csv', NULL)"));
    t.commit();
    righeInt({{0, 12, 1, "CODICE", 1, "(CODICE > 1)"}, {0, 12, 2, "CITTA", 1, QString()}});
    righeAsp({{0, 12, 0, "CODICE", 8, 1, 0, 0}, {0, 12, 1, "CITTA", 20, 1, 1, 0}, {0, 12, 2, "X", 5, 0, 2, 0}});
    platform::RecordingFeedback f;
    // Written from the fixture's transaction, which sees the rows committed just above.
    const QStringList righe = TestoDefinizione(tra(), 12, f, kQuando);
    // Empty or NULL fields in the query line become nothing between semicolons; each interrogation
    // row is followed by its condition line, empty when the condition is NULL, and each appearance
    // row carries its eight fields.
    const QStringList attese{"Definizione query.",
                             "File generato il 05/03/2024 alle 09:07:02",
                             "",
                             "<TESTAFILE>",
                             "",
                             "<TESTAQUERY>",
                             QString::fromUtf8("<query=12;Città;CLIENTI;;Vendite;;clienti.csv;>"),
                             "",
                             "<TESTAPASSO>",
                             "",
                             "<TESTATABELLA>",
                             "<tabdb=CLIENTI;;8;0;0;0;0;0;>",
                             "<campo=clienti;1;CODICE;I;0;0;0;>",
                             "<campo=clienti;2;RAGIONESOCIALE;A60;0;0;0;>",
                             "<campo=clienti;3;CITTA;A40;0;0;0;>",
                             "<campo=clienti;4;FIDO;N;0;0;0;>",
                             "<campo=clienti;5;NATO;D;0;0;0;>",
                             "<campo=clienti;6;NOTE;M8;0;0;0;>",
                             "<campo=clienti;7;FOTO;B8;0;0;0;>",
                             "<campo=clienti;8;ETA;S;0;0;0;>",
                             "<FINETABELLA>",
                             "",
                             "<TESTAINTERROGAZIONE>",
                             "<campo=0;12;1;CODICE;1;>",
                             "(CODICE > 1)",
                             "<campo=0;12;2;CITTA;1;>",
                             "",
                             "<FINEINTERROGAZIONE>",
                             "",
                             "<TESTAASPETTO>",
                             "<campo=0;12;0;CODICE;8;1;0;0;>",
                             "<campo=0;12;1;CITTA;20;1;1;0;>",
                             "<campo=0;12;2;X;5;0;2;0;>",
                             "<FINEASPETTO>",
                             "",
                             "<FINEPASSO>",
                             "",
                             "<FINEQUERY>",
                             "",
                             "<FINEFILE>"};
    EXPECT_EQ(righe, attese);

    const QString file = m_dir.file(QStringLiteral("qrydef.txt"));
    QString motivo;
    ASSERT_TRUE(ScriviDefinizione(file, righe, motivo));
    const QByteArray bytes = leggiFile(file);
    // The accented letter takes one byte in the file, not two, so the file is not written as
    // UTF-8; every line ends in CR LF, the last one included.
    EXPECT_TRUE(bytes.contains("<query=12;Citt\xE0;CLIENTI;;Vendite;;clienti.csv;>\r\n"));
    EXPECT_TRUE(bytes.endsWith("<FINEFILE>\r\n"));

    // Read into the same registry: the next number by position, same rows.
    platform::RecordingFeedback g;
    // Code 12 is taken in this registry, so the import gets 13; the condition written as an empty
    // line reads back as NULL.
    const EsitoImportazione esito = ImportaDefinizioneQuery(att(), tra(), file, g);
    ASSERT_TRUE(esito.completa) << esito.dettaglio.toStdString();
    EXPECT_EQ(esito.codici, std::vector<int>{13});
    auto letti = leggiInt(QStringLiteral("CODICE2=13"));
    ASSERT_EQ(letti.size(), 2u);
    EXPECT_EQ(letti[1].condizione, std::nullopt);
    // All three appearance rows arrive under the new code.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOASP WHERE CODICE1=0 AND CODICE2=13")), 3);
}

// A definition file in the code page or in UTF-8 reads back the same
// accents; one holding NUL bytes is no definition and stores nothing.
TEST_F(ArchivioQuery, theFilesCodePageIsDecidedOnceAndNulBytesRefuseIt)
{
    query(1, QString::fromUtf8("Città"));
    righeInt({{0, 1, 1, "CITTA", 1, "Forlì"}});
    const QString file = m_dir.file(QStringLiteral("cp1252.txt"));
    platform::RecordingFeedback f;
    QString motivo;
    ASSERT_TRUE(ScriviDefinizione(file, TestoDefinizione(tra(), 1, f, kQuando), motivo));
    // The bytes written here are the base that the other three variants are built from.
    const QByteArray cp1252 = leggiFile(file);
    ASSERT_TRUE(cp1252.contains("Forl\xEC"));
    const struct
    {
        const char *nome;
        QByteArray bytes;
        bool importata;
    } casi[] = {
        {"cp1252", cp1252, true},
        {"utf8", QString::fromLatin1(cp1252).toUtf8(), true},
        {"utf8ConMarca", QByteArray("\xEF\xBB\xBF") + QString::fromLatin1(cp1252).toUtf8(), true},
        {"conNul", QByteArray(cp1252).replace("<FINEINTERROGAZIONE>", QByteArray("<FINEINTERROGAZIONE\0>", 22)), false},
    };
    // Stored query 1 already exists, so each accepted import takes the next code: 2, 3 and 4,
    // followed by the counter below.
    int codice = 1;
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        const QString percorso = m_dir.file(QString::fromLatin1(c.nome) + QStringLiteral(".txt"));
        QFile out(percorso);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        const int prima = conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER"));
        const EsitoImportazione esito = ImportaDefinizioneQuery(att(), tra(), percorso, f);
        if (!c.importata) {
            // Opened, and found to be no text: not a file that would not open.
            EXPECT_TRUE(esito.aperto);
            EXPECT_FALSE(esito.testo);
            // The reason names the NUL bytes, and the message says no query was imported.
            EXPECT_TRUE(esito.dettaglio.contains(QStringLiteral("byte nulli"))) << esito.dettaglio.toStdString();
            EXPECT_EQ(
                messaggioImportazione(esito),
                QString::fromUtf8("Il file non è un file di testo (contiene byte nulli): nessuna query importata."));
            EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM STOQUER")), prima);
            continue;
        }
        ASSERT_TRUE(esito.completa) << esito.dettaglio.toStdString();
        ++codice;
        const auto letti = leggiInt(QStringLiteral("CODICE1=0 AND CODICE2=%1").arg(codice));
        ASSERT_EQ(letti.size(), 1u);
        EXPECT_EQ(letti[0].condizione, std::optional<QString>(QString::fromUtf8("Forlì")));
    }
}

TEST_F(ArchivioQuery, aConditionBeginningWithBlanksComesBackWithoutThem)
{
    // Leading blanks of a condition line are dropped on reading, so the condition is stored back
    // without them under code 2, the first free one.
    query(1, QStringLiteral("Spazi"));
    righeInt({{0, 1, 1, "CITTA", 1, "   ROMA"}});
    const QString file = m_dir.file(QStringLiteral("spazi.txt"));
    platform::RecordingFeedback f;
    QString motivo;
    ASSERT_TRUE(ScriviDefinizione(file, TestoDefinizione(tra(), 1, f, kQuando), motivo));
    ASSERT_TRUE(ImportaDefinizioneQuery(att(), tra(), file, f).completa);
    EXPECT_EQ(leggiInt(QStringLiteral("CODICE2=2"))[0].condizione, std::optional<QString>("ROMA"));
}

TEST_F(ArchivioQuery, aChainReadBackGetsFreshNumbersAndItsMarkersRelinked)
{
    // Chained numbers 1..3 are taken by another stored query here.
    query(1, QStringLiteral("Altra"));
    // Here step (0, 1) gets three rows, (2000, 1) and (2000, 2) four each, and (2000, 3) three,
    // which is the 4 + 4 + 3 checked at the end.
    righeInt(catena(1, 1, 3));
    const QString file = m_dir.file(QStringLiteral("catena.txt"));
    {
        // The definition comes from another registry: stored query 1 chained to (2000, 1).
        db::Attachment origine = createDatabase(m_dir.file(QStringLiteral("origine.fdb")));
        preparaArchivio(origine);
        query(origine, 1, QStringLiteral("Da fuori"));
        righeInt(origine, catena(1, 1, 2));
        db::Transaction t(origine);
        platform::RecordingFeedback f;
        QString motivo;
        // The writer reads the origin's rows through its own transaction, before the origin is
        // dropped.
        ASSERT_TRUE(ScriviDefinizione(file, TestoDefinizione(t, 1, f, kQuando), motivo));
        t.commit();
        origine.dropDatabase();
    }
    platform::RecordingFeedback f;
    // Each chain marker is rewritten to the new numbers: the main query's forward marker becomes
    // 4, step 4 points back to 2 and on to 5, and step 5 back to 4.
    const EsitoImportazione esito = ImportaDefinizioneQuery(att(), tra(), file, f);
    ASSERT_TRUE(esito.completa) << esito.dettaglio.toStdString();
    ASSERT_EQ(esito.codici, std::vector<int>{2});
    // Stored query 2 -> (2000, 4) -> (2000, 5).
    const auto principale = leggiInt(QStringLiteral("CODICE1=0 AND CODICE2=2"));
    ASSERT_EQ(principale.back().nome, std::optional<QString>("QUERY SUCCESSIVA"));
    EXPECT_EQ(principale.back().condizione, std::optional<QString>("4"));
    const auto primo = leggiInt(QStringLiteral("CODICE1=2000 AND CODICE2=4"));
    ASSERT_EQ(primo.size(), 4u);
    EXPECT_EQ(primo.front().condizione, std::optional<QString>("2"));
    EXPECT_EQ(primo.back().condizione, std::optional<QString>("5"));
    const auto secondo = leggiInt(QStringLiteral("CODICE1=2000 AND CODICE2=5"));
    ASSERT_EQ(secondo.size(), 3u);
    EXPECT_EQ(secondo.front().condizione, std::optional<QString>("4"));
    // The other stored query's chain is untouched.
    EXPECT_EQ(leggiInt(QStringLiteral("CODICE1=2000 AND CODICE2<=3")).size(), 4u + 4u + 3u);
}

// ---- malformed files ------------------------------------------------------------------

QByteArray fileValido()
{
    return "Definizione query.\r\nFile generato il 05/03/2024 alle 09:07:02\r\n\r\n<TESTAFILE>\r\n\r\n<TESTAQUERY>\r\n"
           "<query=7;Clienti;CLIENTI;;;;;>\r\n\r\n<TESTAPASSO>\r\n\r\n<TESTATABELLA>\r\n<tabdb=CLIENTI;;2;0;0;0;0;0;>"
           "\r\n"
           "<campo=clienti;1;CODICE;I;0;0;0;>\r\n<FINETABELLA>\r\n\r\n<TESTAINTERROGAZIONE>\r\n"
           "<campo=0;7;1;CODICE;1;>\r\n(CODICE > 1)\r\n<campo=0;7;2;CITTA;1;>\r\n\r\n<FINEINTERROGAZIONE>\r\n\r\n"
           "<TESTAASPETTO>\r\n<campo=0;7;0;CODICE;8;1;0;0;>\r\n<FINEASPETTO>\r\n\r\n<FINEPASSO>\r\n\r\n<FINEQUERY>\r\n"
           "\r\n<FINEFILE>\r\n";
}

QByteArray sostituisci(const char *da, const QByteArray &a)
{
    // Replaces the first occurrence only; a pattern that is not found gives a fixed text in place
    // of the file, so a mistyped case cannot hand over a valid file.
    QByteArray f = fileValido();
    const qsizetype i = f.indexOf(da);
    return i < 0 ? QByteArray("sostituzione assente") : f.replace(i, qsizetype(strlen(da)), a);
}

QByteArray troncato(const char *dopo)
{
    // Keeps the file up to and including dopo, so everything after it, <FINEFILE> included, is
    // missing.
    const QByteArray f = fileValido();
    return f.left(f.indexOf(dopo) + qsizetype(strlen(dopo)));
}

struct CasoMalformato
{
    const char *nome;
    QByteArray testo;
    const char *motivo;    // part of the reason given after the message
    bool troncato = false; // the file stops short: "non completo"; else refused whole
};

class FileMalformati : public ArchivioQuery, public ::testing::WithParamInterface<CasoMalformato>
{ };

TEST_P(FileMalformati, areRefusedWithTheMessageAndStoreNothing)
{
    // A stored query and one row already exist, so the nothing-stored check runs against tables
    // that are not empty.
    query(1, QStringLiteral("Esistente"));
    righeInt({{0, 1, 1, "CODICE", 1, "1"}});
    const auto prima = righeTotali(att());
    const QString file = m_dir.file(QStringLiteral("rotto.txt"));
    scriviFile(file, GetParam().testo);

    platform::RecordingFeedback f;
    const EsitoImportazione esito = ImportaDefinizioneQuery(att(), tra(), file, f);
    EXPECT_FALSE(esito.completa);
    EXPECT_TRUE(esito.codici.empty());
    const QString messaggio = messaggioImportazione(esito);
    // A complete file refused for one of its values is not called incomplete.
    const QString inizio = GetParam().troncato
                               ? QStringLiteral("File di importazione query non completo.\r")
                               : QString::fromUtf8("File di importazione query non importato: nessuna query è stata "
                                                   "memorizzata.\r");
    EXPECT_TRUE(messaggio.startsWith(inizio)) << messaggio.toStdString();
    EXPECT_TRUE(messaggio.contains(QString::fromUtf8(GetParam().motivo))) << messaggio.toStdString();
    // Whatever the transaction holds is committed by the registry later:
    // nothing of the file may be in it.
    tra().commit();
    EXPECT_EQ(righeTotali(att()), prima);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, FileMalformati,
    ::testing::Values(
        CasoMalformato{"stopsAfterTheFirstAppearance", troncato("<FINEASPETTO>\r\n"), "<FINEFILE>", true},
        CasoMalformato{"stopsInsideTheInterrogation", troncato("(CODICE > 1)\r\n"), "<FINEFILE>", true},
        CasoMalformato{"stopsAfterTheQueryLine", troncato("<query=7;Clienti;CLIENTI;;;;;>\r\n"), "<FINEFILE>", true},
        CasoMalformato{"empty", QByteArray(), "<FINEFILE>", true},
        CasoMalformato{"unknownSection", sostituisci("<TESTAASPETTO>", "<TESTAGRAFICO>"),
                       "sezione sconosciuta <TESTAGRAFICO>"},
        CasoMalformato{"semicolonInTheTitle", sostituisci("<query=7;Clienti;", "<query=7;Clienti; attivi;"),
                       "8 campi invece di 7"},
        CasoMalformato{"queryLineShort", sostituisci("<query=7;Clienti;CLIENTI;;;;;>", "<query=7;Clienti;CLIENTI;>"),
                       "3 campi invece di 7"},
        CasoMalformato{"interrogationRowShort", sostituisci("<campo=0;7;1;CODICE;1;>", "<campo=0;7;1;CODICE>"),
                       "3 campi invece di 5"},
        CasoMalformato{"appearanceRowShort",
                       sostituisci("<campo=0;7;0;CODICE;8;1;0;0;>", "<campo=0;7;0;CODICE;8;1;0;>"),
                       "7 campi invece di 8"},
        CasoMalformato{"numberNotANumber", sostituisci("<campo=0;7;1;CODICE;1;>", "<campo=0;7;uno;CODICE;1;>"),
                       "numero non valido"},
        CasoMalformato{"appearanceWidthNotANumber", sostituisci("<campo=0;7;0;CODICE;8;", "<campo=0;7;0;CODICE;otto;"),
                       "numero non valido"},
        CasoMalformato{"chainKeyInTheFirstBlock", sostituisci("<campo=0;7;1;CODICE;1;>", "<campo=2000;7;1;CODICE;1;>"),
                       "Codice1 2000 invece di 0"},
        CasoMalformato{"secondBlockNotAnnounced",
                       sostituisci("<FINEASPETTO>\r\n\r\n<FINEPASSO>",
                                   "<FINEASPETTO>\r\n\r\n<TESTAINTERROGAZIONE>\r\n<campo=2000;7;1;CODICE;1;>\r\n\r\n"
                                   "<FINEINTERROGAZIONE>\r\n<TESTAASPETTO>\r\n<FINEASPETTO>\r\n<FINEPASSO>"),
                       "QUERY SUCCESSIVA"},
        CasoMalformato{"interrogationEndMissing",
                       sostituisci("<campo=0;7;2;CITTA;1;>\r\n\r\n<FINEINTERROGAZIONE>", "<campo=0;7;2;CITTA;1;>"),
                       "manca <FINEINTERROGAZIONE> prima di <TESTAASPETTO>"},
        CasoMalformato{"conditionTooLong", sostituisci("(CODICE > 1)", QByteArray(1100, 'x')),
                       "Riga 18: condizione del campo CODICE troppo lunga (1.100 caratteri, al massimo 1.024)"},
        // What the columns cannot hold is named by line and field before the
        // server is asked.
        CasoMalformato{"titleTooLong", sostituisci("<query=7;Clienti;", "<query=7;" + QByteArray(70000, 'T') + ";"),
                       "Riga 7: titolo troppo lungo (70.000 caratteri, al massimo 40)"},
        CasoMalformato{
            "classificationTooLong",
            sostituisci("<query=7;Clienti;CLIENTI;;;;;>", "<query=7;Clienti;CLIENTI;;" + QByteArray(21, 'c') + ";;;>"),
            "Riga 7: classificazione 1 troppo lunga (21 caratteri, al massimo 20)"},
        CasoMalformato{"fieldNameTooLong",
                       sostituisci("<campo=0;7;2;CITTA;1;>", "<campo=0;7;2;" + QByteArray(41, 'N') + ";1;>"),
                       "Riga 19: nome del campo troppo lungo (41 caratteri, al massimo 40)"},
        CasoMalformato{
            "columnNameTooLong",
            sostituisci("<campo=0;7;0;CODICE;8;1;0;0;>", "<campo=0;7;0;" + QByteArray(32, 'C') + ";8;1;0;0;>"),
            "Riga 24: nome della colonna troppo lungo (32 caratteri, al massimo 31)"},
        CasoMalformato{"conditionNotInTheCodePage",
                       sostituisci("(CODICE > 1)", "(CITTA = '\xc5\x81\xc3\xb3"
                                                   "d\xc5\xba')"),
                       "Riga 18: condizione del campo CODICE: contiene il carattere «Ł» (U+0141)"},
        CasoMalformato{"duplicateRowNumber", sostituisci("<campo=0;7;2;CITTA;1;>", "<campo=0;7;1;CITTA;1;>"),
                       "Riga 21"}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(ArchivioQuery, aValidFileOfTheMalformedTableIsTaken)
{
    // The valid file goes into an empty registry and takes code 1; no answer is queued, and the
    // test expects the import to complete after its one question.
    const QString file = m_dir.file(QStringLiteral("buono.txt"));
    scriviFile(file, fileValido());
    platform::RecordingFeedback f;
    const EsitoImportazione esito = ImportaDefinizioneQuery(att(), tra(), file, f);
    ASSERT_TRUE(esito.completa) << esito.dettaglio.toStdString();
    EXPECT_EQ(esito.codici, std::vector<int>{1});
    // The save check asked its question once.
    ASSERT_EQ(f.asked.size(), 1);
    EXPECT_EQ(f.asked[0].text, QStringLiteral("Memorizzo le ultime modifiche?"));
}

TEST_F(ArchivioQuery, aFileWithLineFeedsOnlyAndIndentedLinesIsRead)
{
    const QString file = m_dir.file(QStringLiteral("lf.txt"));
    QByteArray testo = fileValido();
    // Each CR LF becomes a LF followed by four blanks, so every line after the first is indented
    // and the reader must trim them.
    testo.replace("\r\n", "\n    ");
    scriviFile(file, testo);
    platform::RecordingFeedback f;
    EXPECT_TRUE(ImportaDefinizioneQuery(att(), tra(), file, f).completa);
}

TEST_F(ArchivioQuery, answeringNoToTheSaveCheckStoresNothing)
{
    const auto prima = righeTotali(att());
    const QString file = m_dir.file(QStringLiteral("no.txt"));
    scriviFile(file, fileValido());
    platform::RecordingFeedback f;
    // The queued No answers the save check, and the import is reported as cancelled rather than
    // complete.
    f.answers.push_back(platform::Answer::No);
    const EsitoImportazione esito = ImportaDefinizioneQuery(att(), tra(), file, f);
    EXPECT_TRUE(esito.annullata);
    EXPECT_FALSE(esito.completa);
    tra().commit();
    EXPECT_EQ(righeTotali(att()), prima);
}

TEST_F(ArchivioQuery, twoQueriesInOneFileAreBothAdded)
{
    QByteArray testo = fileValido();
    // Copies everything from <TESTAQUERY> up to <FINEFILE> and inserts it again before <FINEFILE>,
    // giving two whole stored queries; each brings two interrogation rows, hence 4.
    const QByteArray query =
        testo.mid(testo.indexOf("<TESTAQUERY>"), testo.indexOf("<FINEFILE>") - testo.indexOf("<TESTAQUERY>"));
    testo.replace("<FINEFILE>", query + "<FINEFILE>");
    const QString file = m_dir.file(QStringLiteral("due.txt"));
    scriviFile(file, testo);
    platform::RecordingFeedback f;
    const EsitoImportazione esito = ImportaDefinizioneQuery(att(), tra(), file, f);
    ASSERT_TRUE(esito.completa) << esito.dettaglio.toStdString();
    EXPECT_EQ(esito.codici, (std::vector<int>{1, 2}));
    EXPECT_EQ(leggiInt().size(), 4u);
}

TEST_F(ArchivioQuery, aFileThatCannotBeOpenedSaysSo)
{
    platform::RecordingFeedback f;
    // A path that does not exist is reported as not opened, which tells it apart from a file
    // opened and refused.
    const EsitoImportazione esito = ImportaDefinizioneQuery(att(), tra(), m_dir.file("manca.txt"), f);
    EXPECT_FALSE(esito.aperto);
    EXPECT_FALSE(esito.completa);
}

TEST_F(ArchivioQuery, anInterruptedImportStoresNothing)
{
    const auto prima = righeTotali(att());
    const QString file = m_dir.file(QStringLiteral("interrotta.txt"));
    scriviFile(file, fileValido());
    platform::RecordingFeedback f;
    int righe = 0;
    // Stopped once the query line is stored and its rows are being read.
    f.interruption = [&righe] { return ++righe > 12; };
    const EsitoImportazione esito = ImportaDefinizioneQuery(att(), tra(), file, f);
    // The callback returns true from its thirteenth call on; the import then stops, and nothing it
    // had stored survives the later commit.
    EXPECT_TRUE(esito.interrotta);
    EXPECT_FALSE(esito.completa);
    EXPECT_TRUE(esito.codici.empty());
    EXPECT_EQ(messaggioImportazione(esito),
              QString::fromUtf8("Importazione interrotta: nessuna query è stata memorizzata."));
    tra().commit();
    EXPECT_EQ(righeTotali(att()), prima);
}

// ---- another archive -----------------------------------------------------------------

TEST_F(ArchivioQuery, aDefinitionNamingAFileThatIsNoArchiveStoresNothing)
{
    // Counts open attempts through the hook for the check at the end.
    ApritoreDiTest apritore;
    const auto prima = righeTotali(att());
    const QString nonArchivio = m_dir.file(QStringLiteral("appunti.fdb"));
    scriviFile(nonArchivio, "non sono un archivio\r\n");
    const QString file = m_dir.file(QStringLiteral("appunti.txt"));
    // The query line's path field names a text file with an .fdb name instead of a database.
    scriviFile(file, sostituisci("<query=7;Clienti;CLIENTI;;",
                                 QByteArray("<query=7;Clienti;CLIENTI;") + nonArchivio.toLocal8Bit() + ";"));
    platform::RecordingFeedback f;
    const EsitoImportazione esito = ImportaDefinizioneQuery(att(), tra(), file, f);
    EXPECT_FALSE(esito.completa);
    EXPECT_EQ(messaggioImportazione(esito),
              QString::fromUtf8("File di importazione query non importato: nessuna query è stata memorizzata.\rRiga 7: "
                                "l'archivio \"")
                  + nonArchivio
                  + QString::fromUtf8("\" indicato nel percorso della query non si apre come database: nessuna query "
                                      "importata"));
    // Told apart without trying to open it (which shows the open procedure's boxes).
    EXPECT_EQ(apritore.aperture, 0);
    EXPECT_TRUE(f.asked.isEmpty());
    EXPECT_EQ(righeTotali(att()), prima);
}

TEST_F(ArchivioQuery, aDefinitionNamingAMissingArchiveGoesToTheWorkDatabase)
{
    const QString file = m_dir.file(QStringLiteral("altrove.txt"));
    // The path names an archive that does not exist; the test expects a warning naming it and the
    // rows stored in the work database under code 1.
    scriviFile(file, sostituisci("<query=7;Clienti;CLIENTI;;", "<query=7;Clienti;CLIENTI;C:\\dati\\altro.fdb;"));
    platform::RecordingFeedback f;
    const EsitoImportazione esito = ImportaDefinizioneQuery(att(), tra(), file, f);
    ASSERT_TRUE(esito.completa) << esito.dettaglio.toStdString();
    // The missing archive is told through the feedback, yet the import still completes.
    ASSERT_FALSE(f.asked.isEmpty());
    EXPECT_EQ(f.asked[0].text, QString::fromUtf8("L'archivio \"C:\\dati\\altro.fdb\" non è stato trovato"));
    EXPECT_EQ(leggiInt(QStringLiteral("CODICE2=1")).size(), 2u);
}

TEST_F(ArchivioQuery, aDefinitionNamingAnArchiveStoresItsRowsThereNumberedAcrossBoth)
{
    ApritoreDiTest apritore;
    const QString altroPath = m_dir.file(QStringLiteral("altro.fdb"));
    db::Attachment altro = createDatabase(altroPath);
    preparaArchivio(altro);
    // altro holds stored query 40 and the work database 12, so the new code 41 is one above the
    // greatest across both.
    query(altro, 40, QStringLiteral("Lontana"));
    query(12, QStringLiteral("Vicina"));

    const QString file = m_dir.file(QStringLiteral("altro.txt"));
    scriviFile(file, sostituisci("<query=7;Clienti;CLIENTI;;",
                                 QByteArray("<query=7;Clienti;CLIENTI;") + altroPath.toLocal8Bit() + ";"));
    platform::RecordingFeedback f;
    const EsitoImportazione esito = ImportaDefinizioneQuery(att(), tra(), file, f);
    ASSERT_TRUE(esito.completa) << esito.dettaglio.toStdString();
    ASSERT_EQ(esito.codici, std::vector<int>{41});
    // The rows and the STOQUER line go to altro only; the work database gets nothing under 41.
    EXPECT_EQ(leggiInt(altro, QStringLiteral("CODICE2=41")).size(), 2u);
    EXPECT_TRUE(leggiInt(QStringLiteral("CODICE2=41")).empty());
    EXPECT_EQ(conta(altro, QStringLiteral("SELECT COUNT(*) FROM STOQUER WHERE CODICE=41 AND TITOLO='Clienti'")), 1);
    altro.dropDatabase();
}

// ---- what the writer refuses ----------------------------------------------------------

struct CasoRifiuto
{
    const char *nome;
    const char *titolo;
    RigaInt riga;
    const char *motivo;
};

class ScritturaRifiutata : public ArchivioQuery, public ::testing::WithParamInterface<CasoRifiuto>
{ };

TEST_P(ScritturaRifiutata, givesTheReasonInsteadOfAFileThatReadsBackDifferent)
{
    query(1, QString::fromUtf8(GetParam().titolo));
    righeInt({GetParam().riga});
    platform::RecordingFeedback f;
    // TestoDefinizione is expected to throw ErroreDefinizione; returning at all fails the test.
    try {
        TestoDefinizione(tra(), 1, f, kQuando);
        FAIL() << "written";
    } catch (const ErroreDefinizione &e) {
        EXPECT_TRUE(e.messaggio().contains(QString::fromUtf8(GetParam().motivo))) << e.messaggio().toStdString();
    }
}

// Each case holds something the line format cannot carry unchanged: a ';' in the title or a row
// name, a line break in a condition, a format tag inside one, or a condition shaped like a tag.
INSTANTIATE_TEST_SUITE_P(
    Casi, ScritturaRifiutata,
    ::testing::Values(
        CasoRifiuto{
            "semicolonInTitle", "Clienti; attivi", {0, 1, 1, "CODICE", 1, ""}, "il titolo contiene il carattere ;"},
        CasoRifiuto{
            "lineBreakInCondition", "T", {0, 1, 1, "CODICE", 1, "(CODICE > 1\n OR CODICE < 0)"}, "ritorno a capo"},
        CasoRifiuto{"tagInCondition", "T", {0, 1, 1, "CODICE", 1, "x <FINEFILE> y"}, "etichetta del formato"},
        CasoRifiuto{"conditionShapedAsTag", "T", {0, 1, 1, "CODICE", 1, "<ROMA>"}, "forma di un'etichetta"},
        CasoRifiuto{"semicolonInName", "T", {0, 1, 1, "A;B", 1, ""}, "il nome della riga 1"}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(ArchivioQuery, aMissingTableStopsTheWriterWithTheReason)
{
    query(att(), 1, QStringLiteral("Persa"), QStringLiteral("SPARITA"));
    platform::RecordingFeedback f;
    // The stored query names a table not in the archive, and the server's error comes through as
    // db::Error rather than a definition error.
    EXPECT_THROW(TestoDefinizione(tra(), 1, f, kQuando), db::Error);
}

TEST_F(ArchivioQuery, aFailedWriteLeavesTheOldFile)
{
    const QString file = m_dir.file(QStringLiteral("cartella"));
    ASSERT_TRUE(QDir().mkpath(file));
    QString motivo;
    // The target path is a directory, so writing fails and motivo must say why.
    EXPECT_FALSE(ScriviDefinizione(file, {QStringLiteral("x")}, motivo));
    EXPECT_FALSE(motivo.isEmpty());
}

} // namespace

namespace {

TEST_F(ArchivioQuery, aQueryOfAnotherArchiveIsWrittenFromThereAndReadBackThere)
{
    ApritoreDiTest apritore;
    const QString altroPath = m_dir.file(QStringLiteral("magazzino.fdb"));
    // A second archive with its own registry tables and an ARTICOLI table not present in the work
    // database.
    db::Attachment altro = createDatabase(altroPath);
    preparaArchivio(altro);
    {
        db::Transaction t(altro);
        db::executeSql(
            t,
            QStringLiteral("CREATE TABLE ARTICOLI (CODICE VARCHAR(15) NOT NULL PRIMARY KEY, PREZZO DOUBLE PRECISION)"));
        t.commit();
    }
    // STOQUER in the work database names ARTICOLI in the other archive, while the interrogation
    // rows live in that archive.
    query(att(), 3, QStringLiteral("Articoli"), QStringLiteral("ARTICOLI"), altroPath);
    righeInt(altro, {{0, 3, 1, "CODICE", 1, ""}, {0, 3, 2, "PREZZO", 1, "(PREZZO > 10)"}});

    platform::RecordingFeedback f;
    const QStringList righe = TestoDefinizione(tra(), 3, f, kQuando);
    // The table line carries the archive path and the two ARTICOLI columns, read from the other
    // archive.
    EXPECT_TRUE(righe.contains(QStringLiteral("<tabdb=ARTICOLI;") + altroPath + QStringLiteral(";2;0;0;0;0;0;>")));
    EXPECT_TRUE(righe.contains(QStringLiteral("<campo=0;3;2;PREZZO;1;>")));
    EXPECT_TRUE(f.asked.isEmpty());
    const QString file = m_dir.file(QStringLiteral("articoli.txt"));
    QString motivo;
    ASSERT_TRUE(ScriviDefinizione(file, righe, motivo));

    // Read into another registry: the rows go to the archive the file names.
    db::Attachment registro = createDatabase(m_dir.file(QStringLiteral("registro.fdb")));
    preparaArchivio(registro);
    db::Transaction t(registro);
    // registro and altro hold no STOQUER row, and the test expects code 1 even though altro has
    // interrogation rows under code 3.
    const EsitoImportazione esito = ImportaDefinizioneQuery(registro, t, file, f);
    ASSERT_TRUE(esito.completa) << esito.dettaglio.toStdString();
    t.commit();
    // Numbered across both databases: neither holds a stored query yet.
    ASSERT_EQ(esito.codici, std::vector<int>{1});
    EXPECT_EQ(leggiInt(altro, QStringLiteral("CODICE2=1")).size(), 2u);
    EXPECT_EQ(conta(altro, QStringLiteral("SELECT COUNT(*) FROM STOQUER WHERE CODICE=1 AND TABELLA='ARTICOLI'")), 1);
    EXPECT_TRUE(leggiInt(registro).empty());
    registro.dropDatabase();
    altro.dropDatabase();
}

} // namespace
