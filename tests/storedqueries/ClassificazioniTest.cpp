// The classification tables: their creation, the checks of a typed
// description, the next code, and the refusal to delete a value in use.

#include "ArchivioQuery.h"

#include "db/Catalog.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "storedqueries/Classificazioni.h"

#include <gtest/gtest.h>

using namespace vardof;
using namespace vardof::storedqueries;
using namespace vardof::test;

namespace {

// Builds on the bare FbFixture, with no registry tables, so tests can watch the tables being
// created; crea or preparaArchivio adds them when a test needs them.
class Classificazioni : public FbFixture
{
protected:
    // Puts each description straight inside an SQL literal, so test values must hold no plain
    // apostrophe; the accented one in the data is an ordinary character.
    void valori(int n, std::initializer_list<std::pair<int, const char *>> righe)
    {
        for (const auto &[codice, descrizione] : righe)
            exec(QStringLiteral("INSERT INTO QUERYCLASS%1 VALUES (%2, '%3')")
                     .arg(n)
                     .arg(codice)
                     .arg(QString::fromUtf8(descrizione)));
    }
    // Creates both classification tables and commits the fixture's transaction; an ASSERT here
    // only leaves this helper, so a test calling it goes on after a failure.
    void crea()
    {
        platform::RecordingFeedback f;
        ASSERT_TRUE(CheckTabQueryClass(tra(), 1, f));
        ASSERT_TRUE(CheckTabQueryClass(tra(), 2, f));
        tra().commit();
    }
};

TEST_F(Classificazioni, checkCreatesTheTableOnceWithItsColumns)
{
    // Calling the check twice shows a second call finds the table and asks nothing; only table 2
    // exists afterwards, and creaQueryClass(1) just returns the statement as lines without running
    // it.
    platform::RecordingFeedback f;
    EXPECT_FALSE(db::catalog::relationExists(att(), tra(), QStringLiteral("QUERYCLASS2")));
    ASSERT_TRUE(CheckTabQueryClass(tra(), 2, f));
    ASSERT_TRUE(CheckTabQueryClass(tra(), 2, f));
    EXPECT_TRUE(f.asked.isEmpty());
    const auto colonne = db::catalog::columns(att(), tra(), QStringLiteral("QUERYCLASS2"));
    ASSERT_EQ(colonne.size(), 2u);
    EXPECT_EQ(colonne[1].name, QStringLiteral("DESCRIZIONE"));
    // The length 20 matches the limit the description cases test: 20 characters pass, 21 do not.
    EXPECT_EQ(colonne[1].length, 20);
    EXPECT_FALSE(db::catalog::relationExists(att(), tra(), QStringLiteral("QUERYCLASS1")));
    EXPECT_EQ(creaQueryClass(1), (QStringList{"CREATE TABLE QUERYCLASS1(", "CODICE INTEGER NOT NULL PRIMARY KEY,",
                                              "DESCRIZIONE VARCHAR(20)", ")"}));
}

TEST_F(Classificazioni, theRegistryPreparationCreatesBoth)
{
    preparaArchivio(att());
    db::Transaction t(att());
    EXPECT_TRUE(db::catalog::relationExists(t, QStringLiteral("STOQUER")));
    EXPECT_TRUE(db::catalog::relationExists(t, QStringLiteral("QUERYCLASS1")));
    EXPECT_TRUE(db::catalog::relationExists(t, QStringLiteral("QUERYCLASS2")));
}

// Read-only options make any CREATE TABLE fail at the server, which is how these tests reach the
// failure path.
db::TransactionOptions soloLettura()
{
    db::TransactionOptions o;
    o.readOnly = true;
    return o;
}

TEST_F(Classificazioni, aFailedCreationIsToldWithTheServersReason)
{
    db::Transaction lettura(att(), soloLettura());
    platform::RecordingFeedback f;
    EXPECT_FALSE(CheckTabQueryClass(lettura, 1, f));
    ASSERT_EQ(f.asked.size(), 1);
    EXPECT_EQ(f.asked[0].kind, platform::Error);
    EXPECT_TRUE(f.asked[0].text.startsWith(
        QStringLiteral("Errore interno durante la creazione della tabella \"QUERYCLASS1\":\r")))
        << f.asked[0].text.toStdString();
    // The fixed prefix is 65 characters up to and including the CR, so a text longer than 70 must
    // carry some of the server's reason after it.
    EXPECT_GT(f.asked[0].text.size(), 70);
}

TEST_F(Classificazioni, aFailedCreationDuringTheRegistryPreparationIsToldThroughItsFeedback)
{
    preparaArchivio(att());
    // Dropping QUERYCLASS1 leaves one table to create, hence the single recorded error.
    exec(QStringLiteral("DROP TABLE QUERYCLASS1"));
    // The stored-query tables are current: only the classification step writes.
    db::Transaction lettura(att(), soloLettura());
    platform::RecordingFeedback f;
    PreparaTabelleRegistro(lettura, f);
    ASSERT_EQ(f.asked.size(), 1);
    EXPECT_EQ(f.asked[0].kind, platform::Error);
    EXPECT_TRUE(f.asked[0].text.startsWith(
        QStringLiteral("Errore interno durante la creazione della tabella \"QUERYCLASS1\":\r")))
        << f.asked[0].text.toStdString();
}

// digitato is the typed text, esito the expected outcome and memorizzata the text handed back in
// accettata, empty for every refusal.
struct CasoDescrizione
{
    const char *nome;
    const char *digitato;
    std::optional<int> escluso; // renaming that code
    EsitoDescrizione esito;
    const char *memorizzata;
};

class Descrizioni : public Classificazioni, public ::testing::WithParamInterface<CasoDescrizione>
{
protected:
    // Table 1 holds codes 1, 2 and 5; table 2 holds one value, to show another classification's
    // descriptions are not compared.
    void SetUp() override
    {
        Classificazioni::SetUp();
        crea();
        valori(1, {{1, "Vendite"}, {2, "O´Neil"}, {5, "Acquisti"}});
        valori(2, {{1, "Mensili"}});
    }
};

TEST_P(Descrizioni, areCheckedInTheDialogsOrder)
{
    // accettata starts empty, so a refused case also checks it was left untouched.
    QString accettata;
    EXPECT_EQ(verificaDescrizione(att(), 1, QString::fromUtf8(GetParam().digitato), GetParam().escluso, accettata),
              GetParam().esito);
    EXPECT_EQ(accettata, QString::fromUtf8(GetParam().memorizzata));
}

// The 20 and 21 cases mark the length limit; the accented twenty counts characters, not UTF-8
// bytes, which would be 40. caseCounts shows the comparison is case sensitive, the quote cases
// that a typed apostrophe is stored as the accent and then matches the stored value, and the
// rename cases that excluding code 1 lets its own description through but not another's.
INSTANTIATE_TEST_SUITE_P(
    Casi, Descrizioni,
    ::testing::Values(
        CasoDescrizione{"empty", "", std::nullopt, EsitoDescrizione::Vuota, ""},
        CasoDescrizione{"twentyOne", "123456789012345678901", std::nullopt, EsitoDescrizione::TroppoLunga, ""},
        CasoDescrizione{"twenty", "12345678901234567890", std::nullopt, EsitoDescrizione::Accettata,
                        "12345678901234567890"},
        CasoDescrizione{"twentyAccented", "àèìòùàèìòùàèìòùàèìòù", std::nullopt, EsitoDescrizione::Accettata,
                        "àèìòùàèìòùàèìòùàèìòù"},
        CasoDescrizione{"duplicate", "Vendite", std::nullopt, EsitoDescrizione::GiaUtilizzata, ""},
        CasoDescrizione{"caseCounts", "VENDITE", std::nullopt, EsitoDescrizione::Accettata, "VENDITE"},
        CasoDescrizione{"quoteBecomesAccent", "D'Amico", std::nullopt, EsitoDescrizione::Accettata, "D´Amico"},
        CasoDescrizione{"quotedDuplicate", "O'Neil", std::nullopt, EsitoDescrizione::GiaUtilizzata, ""},
        CasoDescrizione{"otherTableDoesNotCount", "Mensili", std::nullopt, EsitoDescrizione::Accettata, "Mensili"},
        CasoDescrizione{"renameToItself", "Vendite", 1, EsitoDescrizione::Accettata, "Vendite"},
        CasoDescrizione{"renameToAnother", "Acquisti", 1, EsitoDescrizione::GiaUtilizzata, ""}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST(MessaggiDescrizione, areTheDialogsWarnings)
{
    EXPECT_EQ(messaggioDescrizione(EsitoDescrizione::Vuota), QStringLiteral("Inserire una descrizione"));
    EXPECT_EQ(messaggioDescrizione(EsitoDescrizione::TroppoLunga),
              QString::fromUtf8("La descrizione non può superare i 20 caratteri"));
    EXPECT_EQ(messaggioDescrizione(EsitoDescrizione::GiaUtilizzata), QString::fromUtf8("Descrizione già utilizzata"));
    // Only the accepted outcome has no message.
    EXPECT_TRUE(messaggioDescrizione(EsitoDescrizione::Accettata).isEmpty());
}

TEST_F(Classificazioni, theNextCodeIsOneAboveTheGreatest)
{
    crea();
    // An empty table gives 1; codes 1, 2 and 5 give 6, one above the greatest, so gaps are never
    // refilled; table 2 is still empty and gives 1.
    EXPECT_EQ(nuovoCodiceClassificazione(att(), 1), 1);
    valori(1, {{1, "a"}, {2, "b"}, {5, "c"}});
    EXPECT_EQ(nuovoCodiceClassificazione(att(), 1), 6);
    EXPECT_EQ(nuovoCodiceClassificazione(att(), 2), 1);
}

TEST_F(Classificazioni, addRenameAndDeleteAreCommittedAtOnce)
{
    // Each check uses a second transaction while the fixture's stays open, so the test expects
    // every add, rename and delete to be committed by the call itself.
    crea();
    inserisciClassificazione(tra(), 1, 1, QString::fromUtf8("D´Amico"));
    {
        db::Transaction altra(att());
        EXPECT_EQ(descrizioniClassificazione(altra, 1), QStringList{QString::fromUtf8("D´Amico")});
    }
    rinominaClassificazione(tra(), 1, 1, QStringLiteral("Acquisti"));
    inserisciClassificazione(tra(), 1, 2, QStringLiteral("Vendite"));
    {
        db::Transaction altra(att());
        EXPECT_EQ(descrizioniClassificazione(altra, 1), (QStringList{"Acquisti", "Vendite"}));
    }
    eliminaClassificazione(tra(), 1, 1);
    db::Transaction altra(att());
    EXPECT_EQ(descrizioniClassificazione(altra, 1), QStringList{"Vendite"});
}

TEST_F(Classificazioni, twoValuesUnderOneCodeAreRefusedByTheServer)
{
    crea();
    inserisciClassificazione(tra(), 1, 1, QStringLiteral("Vendite"));
    // The second insert under code 1 is refused by the primary key and reported as db::Error.
    EXPECT_THROW(inserisciClassificazione(tra(), 1, 1, QStringLiteral("Altro")), db::Error);
    // The failed insert leaves nothing for the context's next commit.
    tra().commit();
    db::Transaction t(att());
    EXPECT_EQ(descrizioniClassificazione(t, 1), QStringList{"Vendite"});
}

TEST_F(Classificazioni, aValueInUseIsRecognisedInItsOwnClassificationOnly)
{
    // preparaArchivio also creates STOQUER, which the usage check reads; the apostrophe in the
    // last value must not break the query, and simply matches nothing.
    preparaArchivio(att());
    exec(QStringLiteral(
        "INSERT INTO STOQUER (CODICE, CLASSIFICAZIONE1, CLASSIFICAZIONE2) VALUES (1, 'Vendite', 'Mensili')"));
    EXPECT_TRUE(classificazioneUsata(att(), 1, QStringLiteral("Vendite")));
    EXPECT_FALSE(classificazioneUsata(att(), 2, QStringLiteral("Vendite")));
    EXPECT_TRUE(classificazioneUsata(att(), 2, QStringLiteral("Mensili")));
    EXPECT_FALSE(classificazioneUsata(att(), 1, QStringLiteral("l'anno")));
}

TEST_F(Classificazioni, aRenameCarriesToTheStoredQueriesOfItsOwnClassification)
{
    preparaArchivio(att());
    valori(1, {{1, "Vendite"}, {2, "Acquisti"}});
    valori(2, {{1, "Vendite"}});
    exec(QStringLiteral(
        "INSERT INTO STOQUER (CODICE, CLASSIFICAZIONE1, CLASSIFICAZIONE2) VALUES (1, 'Vendite', 'Vendite')"));
    exec(QStringLiteral("INSERT INTO STOQUER (CODICE, CLASSIFICAZIONE1) VALUES (2, 'Acquisti')"));
    exec(QStringLiteral("INSERT INTO STOQUER (CODICE, CLASSIFICAZIONE1) VALUES (3, 'Vendite')"));
    // Only CLASSIFICAZIONE1 values equal to the old description follow the rename: query 1 keeps
    // its second classification, query 2 its other value.
    rinominaClassificazione(tra(), 1, 1, QString::fromUtf8("Vendite d´Italia"));
    db::Transaction altra(att());
    // Returns both classifications joined by '|', NULL reading as empty text, or an empty string
    // when the stored query is absent.
    const auto classi = [&](int codice) {
        db::Statement s(altra, QStringLiteral("SELECT CLASSIFICAZIONE1, CLASSIFICAZIONE2 FROM STOQUER WHERE CODICE=")
                                   + QString::number(codice));
        db::ResultSet rs = s.open();
        return rs.next() ? rs.text(0) + QLatin1Char('|') + rs.text(1) : QString();
    };
    EXPECT_EQ(classi(1), QString::fromUtf8("Vendite d´Italia|Vendite"));
    EXPECT_EQ(classi(2), QStringLiteral("Acquisti|"));
    EXPECT_EQ(classi(3), QString::fromUtf8("Vendite d´Italia|"));
    EXPECT_TRUE(classificazioneUsata(att(), 1, QString::fromUtf8("Vendite d´Italia")));
}

TEST_F(Classificazioni, aRenameBeforeAnyStoredQueryOnlyRenames)
{
    // crea makes only the classification tables, so STOQUER is absent and the rename must still
    // succeed.
    crea();
    valori(1, {{1, "Vendite"}});
    rinominaClassificazione(tra(), 1, 1, QStringLiteral("Acquisti"));
    db::Transaction altra(att());
    EXPECT_EQ(descrizioniClassificazione(altra, 1), QStringList{"Acquisti"});
}

TEST_F(Classificazioni, withoutTheStoredQueriesTheUsageTestFailsWithTheServersReason)
{
    crea();
    // Unlike the rename, the usage check throws the server's error when STOQUER is absent.
    EXPECT_THROW(classificazioneUsata(att(), 1, QStringLiteral("Vendite")), db::Error);
}

} // namespace
