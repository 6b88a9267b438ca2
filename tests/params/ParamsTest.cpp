// The parameter store on a user database of its own in a temporary host folder.

#include "params/TTabXForm.h"

#include "db/Error.h"
#include "db/Statement.h"
#include "platform/HostPaths.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"
#include "support/FbFixture.h"

#include <QDir>
#include <QFileInfo>

using namespace vardof;

namespace {

class ParamStore : public ::testing::Test
{
protected:
    // SetUp points the host folder at this fixture's own temporary directory before any test body
    // builds a TTabXForm, because the constructor creates and opens user/user.fdb under that
    // folder.
    void SetUp() override { platform::setHostDir(m_host.path()); }
    // Sets the host folder back to an empty path, so no later test reaches this fixture's
    // temporary directory through the global setting.
    void TearDown() override { platform::setHostDir(QString()); }

    // Plays the host: its own tables and a few users.
    void makeHostTables(params::TTabXForm &store)
    {
        // The tables are created with DDL and committed before any row goes in, since Firebird
        // only lets a transaction use new tables once their creation is committed; the same
        // Transaction object is then used again for the inserts.
        db::Attachment &a = store.IBDatabaseUser();
        db::Transaction t(a);
        db::executeSql(t, QStringLiteral("CREATE TABLE UTENTI (CODICE INTEGER, NOMEUTENTE VARCHAR(30), DITTA "
                                         "VARCHAR(15), OSTREL BLOB SUB_TYPE 1)"));
        db::executeSql(t, QStringLiteral("CREATE TABLE TABOSTREL (UTENTE VARCHAR(10), INTESTAZIONE VARCHAR(30), "
                                         "PARAMETRO VARCHAR(60), VALORE VARCHAR(255), PROGRESSIVO INTEGER)"));
        db::executeSql(t, QStringLiteral("CREATE TABLE VELTALOGFUNZ (IDFINESTRA INTEGER, HANDLEFINESTRA VARCHAR(20))"));
        t.commit();
        // User 12 starts with no TABOSTREL rows. User 13 has one, with PROGRESSIVO 7, which
        // progressiveNumberFollowsTheUsersHighest counts on. The VELTALOGFUNZ row for window 5 has
        // a NULL handle for handleLogWritesTheRowAndIgnoresAMissingOne to fill.
        db::executeSql(t, QStringLiteral("INSERT INTO UTENTI VALUES (12, 'Anna Neri', 'D01', NULL)"));
        db::executeSql(t, QStringLiteral("INSERT INTO UTENTI VALUES (13, 'Piero Gallo', 'D02', NULL)"));
        db::executeSql(t, QStringLiteral("INSERT INTO TABOSTREL VALUES ('13', 'D02', 'X', 'y', 7)"));
        db::executeSql(t, QStringLiteral("INSERT INTO VELTALOGFUNZ VALUES (5, NULL)"));
        t.commit();
    }
    // Reads the OSTREL text blob of one user straight from UTENTI in a separate transaction, so a
    // test can see the whole sectioned text that ScriviParametroOstrel builds instead of going
    // back through the store.
    QString ostrel(params::TTabXForm &store, int user)
    {
        db::Transaction t(store.IBDatabaseUser());
        return db::toText(db::queryValue(t, QStringLiteral("SELECT OSTREL FROM UTENTI WHERE CODICE=%1").arg(user)));
    }

    test::TempDir m_host;
    platform::ScopedServices m_services;
};

// The constructor alone creates the database file, opens it, reports the creation once and adds
// the TABSCRIPT table. TABSCRIPT is counted through Firebird's RDB$RELATIONS system table.
TEST_F(ParamStore, firstRunCreatesUserDatabaseWithTabscript)
{
    params::TTabXForm store(platform::boxFeedback());
    EXPECT_TRUE(QFileInfo::exists(m_host.file(QStringLiteral("user/user.fdb"))));
    EXPECT_TRUE(store.userDatabaseOpen());
    EXPECT_EQ(m_services.messages().texts(), QStringList{QStringLiteral("Effettuata creazione data base")});
    db::Transaction t(store.IBDatabaseUser());
    EXPECT_EQ(
        db::queryValue(t, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='TABSCRIPT'")),
        db::FieldValue(db::Value(qint64(1))));
    // Without the host's UTENTI, setting the user is a database error for the entry to catch.
    EXPECT_THROW(store.SetUserPerNum(1), db::Error);
}

TEST_F(ParamStore, userFolderThatCannotBeMadeIsReported)
{
    // A plain file where the folder should be.
    QFile blocker(m_host.file(QStringLiteral("user")));
    // A file named "user" means the user folder cannot be created. The store then stays closed,
    // shows the initialization error as its last message, and still throws db::Error on use
    // instead of failing silently.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    params::TTabXForm store(platform::boxFeedback());
    EXPECT_FALSE(store.userDatabaseOpen());
    EXPECT_EQ(m_services.messages().texts().last(), QStringLiteral("Errore inizializzazione database utenti"));
    EXPECT_THROW(store.SetUserPerNum(1), db::Error);
}

TEST_F(ParamStore, userNameCompanyAndParameters)
{
    params::TTabXForm store(platform::boxFeedback());
    makeHostTables(store);
    // SetUserPerNum(12) loads the name and Ditta D01 from UTENTI. CaricaParametro looks in the
    // current company's section, so a key that was never written gives an empty string.
    store.SetUserPerNum(12);
    EXPECT_EQ(store.GetNomeUser(), QStringLiteral("Anna Neri"));
    EXPECT_EQ(store.Ditta, QStringLiteral("D01"));
    EXPECT_EQ(store.CaricaParametro(QStringLiteral("Archivio")), QString());

    store.ScriviParametroOstrel(QStringLiteral("D01"), QStringLiteral("A"), QStringLiteral("1"));
    store.ScriviParametroOstrel(QStringLiteral("D01"), QStringLiteral("B"), QStringLiteral("2"));
    store.ScriviParametroOstrel(QStringLiteral("D02"), QStringLiteral("C"), QStringLiteral("3"));
    // Sections follow the order in which companies were first written, and keys follow their order
    // within a section. D01 is written before D02, so [D01] with A and B comes before [D02] with
    // C.
    EXPECT_EQ(ostrel(store, 12), QStringLiteral("[D01]\nA=1\nB=2\n[D02]\nC=3\n"));
    EXPECT_EQ(store.CaricaParametro(QStringLiteral("B")), QStringLiteral("2"));

    // Rewriting updates in place; a value with a quote is stored, not refused.
    store.ScriviParametroOstrel(QStringLiteral("D01"), QStringLiteral("B"), QStringLiteral("Dell'Orto"));
    EXPECT_EQ(store.CaricaParametro(QStringLiteral("B")), QStringLiteral("Dell'Orto"));
    // A std::nullopt value still writes the key, as "P=" with nothing after it, and it goes after
    // the keys already in the section.
    store.ScriviParametroOstrel(QStringLiteral("D01"), QStringLiteral("P"), std::nullopt);
    EXPECT_EQ(ostrel(store, 12), QStringLiteral("[D01]\nA=1\nB=Dell'Orto\nP=\n[D02]\nC=3\n"));
    EXPECT_TRUE(m_services.messages().texts().filter(QStringLiteral("Errore")).isEmpty());
}

TEST_F(ParamStore, progressiveNumberFollowsTheUsersHighest)
{
    params::TTabXForm store(platform::boxFeedback());
    makeHostTables(store);
    // User 13 already has PROGRESSIVO 7, so the new parameter row must get 8, one above that
    // user's highest.
    store.SetUserPerNum(13);
    store.ScriviParametroOstrel(store.Ditta, QStringLiteral("P"), QStringLiteral("v"));
    db::Transaction t(store.IBDatabaseUser());
    EXPECT_EQ(
        db::queryValue(t, QStringLiteral("SELECT PROGRESSIVO FROM TABOSTREL WHERE UTENTE='13' AND PARAMETRO='P'")),
        db::FieldValue(db::Value(qint64(8))));
    // The first read is ended before the store writes again, and the same transaction object is
    // then queried for the second row.
    t.rollback();
    // Setting NumeroUtente directly switches the user without calling SetUserPerNum, so Ditta
    // stays D02. User 12 has no rows yet, so the count starts at 1.
    store.NumeroUtente = 12;
    store.ScriviParametroOstrel(store.Ditta, QStringLiteral("P"), QStringLiteral("v"));
    EXPECT_EQ(
        db::queryValue(t, QStringLiteral("SELECT PROGRESSIVO FROM TABOSTREL WHERE UTENTE='12' AND PARAMETRO='P'")),
        db::FieldValue(db::Value(qint64(1))));
}

TEST_F(ParamStore, unknownUserHasEmptyNameAndCompany)
{
    params::TTabXForm store(platform::boxFeedback());
    makeHostTables(store);
    // Code 99 matches no row in UTENTI. The name, Ditta and parameters all come back empty, and
    // nothing is thrown.
    store.SetUserPerNum(99);
    EXPECT_TRUE(store.GetNomeUser().isEmpty());
    EXPECT_TRUE(store.Ditta.isEmpty());
    EXPECT_TRUE(store.CaricaParametro(QStringLiteral("Archivio")).isEmpty());
}

TEST_F(ParamStore, handleLogWritesTheRowAndIgnoresAMissingOne)
{
    params::TTabXForm store(platform::boxFeedback());
    makeHostTables(store);
    // Window 5 gets its handle stored as the text "123456". Window 77 has no row, and the call
    // still returns true.
    EXPECT_TRUE(store.ScritturaHandleDiApertura(5, 123456));
    EXPECT_TRUE(store.ScritturaHandleDiApertura(77, 1));
    db::Transaction t(store.IBDatabaseUser());
    EXPECT_EQ(db::queryValue(t, QStringLiteral("SELECT HANDLEFINESTRA FROM VELTALOGFUNZ")),
              db::FieldValue(db::Value(QStringLiteral("123456"))));
}

TEST_F(ParamStore, memTabX)
{
    params::TTabXForm store(platform::boxFeedback());
    // The in-memory table needs no host tables. The lookup by key is case-sensitive, so "archivio"
    // finds nothing.
    store.Inserisci(QStringLiteral("QMT"), QStringLiteral("Archivio"), QString(),
                    QStringLiteral("C:\\DATI\\archivio.fdb"), QString(), QString(), QString(), QString(),
                    QStringLiteral("12"));
    EXPECT_EQ(store.GetV(QStringLiteral("Archivio")), QStringLiteral("C:\\DATI\\archivio.fdb"));
    EXPECT_EQ(store.GetV(QStringLiteral("archivio")), QString());
    // A second Inserisci with the same first two arguments replaces the entry rather than adding
    // one, so the size stays 1. The number text "4" becomes Numero 4 and "05/01/2024" is read day
    // first, giving 5 January.
    store.Inserisci(QStringLiteral("QMT"), QStringLiteral("Archivio"), QStringLiteral("4"), QStringLiteral("D:\\b.fdb"),
                    QStringLiteral("05/01/2024"), QStringLiteral("memo"), QString(), QString(), QStringLiteral("12"));
    ASSERT_EQ(store.MemTabX().size(), 1u);
    EXPECT_EQ(store.MemTabX()[0].Testo, QStringLiteral("D:\\b.fdb"));
    EXPECT_EQ(store.MemTabX()[0].Numero, 4);
    EXPECT_EQ(store.MemTabX()[0].Data, QDate(2024, 1, 5));
    EXPECT_EQ(store.GetM(QStringLiteral("Archivio")), QStringLiteral("memo"));
    // A different first argument with the same key adds a second entry, and that entry gets Codice
    // 2.
    store.Inserisci(QStringLiteral("OSL"), QStringLiteral("Archivio"), QString(), QStringLiteral("x"), QString(),
                    QString(), QString(), QString(), QStringLiteral("12"));
    EXPECT_EQ(store.MemTabX().size(), 2u);
    EXPECT_EQ(store.MemTabX()[1].Codice, 2);
    EXPECT_TRUE(store.SetV(QStringLiteral("Archivio"), QStringLiteral("nuovo")));
    EXPECT_EQ(store.GetV(QStringLiteral("Archivio")), QStringLiteral("nuovo"));
    // SetV and SetM return false when the key is not in the table, and they add nothing.
    EXPECT_FALSE(store.SetV(QStringLiteral("Nessuno"), QStringLiteral("x")));
    EXPECT_FALSE(store.SetM(QStringLiteral("Nessuno"), QStringLiteral("x")));
}

} // namespace
