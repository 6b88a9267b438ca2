// Two processes edit the same row of a table on the server: the editor's
// post is refused with the server's message, the other user's value stays,
// and what the editor's user typed stays in the grid, marked, to be posted
// again. The other user is this executable started again with
// VARDOF_ALTRO_UTENTE naming the database and what to do.
#include "tabletools/TabellaEditor.h"
#include "tabletools/ui/ModelloEditabile.h"

#include "db/Attachment.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "grid/ModelloGriglia.h"
#include "grid/SorgenteDati.h"
#include "support/FbFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>

using namespace vardof;
using namespace vardof::tabletools;

namespace {

db::Attachment collega(const QString &nome)
{
    return db::Attachment::attach(nome, db::loginParams(QStringLiteral("SYSDBA"), test::serverPassword()));
}

// The other user: "committed" changes the row (or runs `sql`) and commits;
// "held" does the same, says "pronto" and keeps it until its input closes.
int altroUtente(const QString &nome, const QString &modo, QString sql)
{
    // An empty statement means the default: row 1's NOME becomes ALTRO. That is the value the
    // CommittedMeanwhile case expects to read from outside.
    if (sql.isEmpty())
        sql = QStringLiteral("UPDATE CLIENTI SET NOME = 'ALTRO' WHERE ID = 1");
    try {
        db::Attachment att = collega(nome);
        // Its own attachment and transaction. The statement below takes the row's lock here, apart
        // from the editor's connection.
        db::Transaction tra(att);
        db::executeSql(tra, sql);
        // In "committed" mode the change is committed and the process ends with 0, so the editor
        // later meets a newer committed version of a row it read before.
        if (modo == QLatin1String("committed")) {
            tra.commit();
            return 0;
        }
        // Printed only after executeSql has returned, so when the parent sees "pronto" the lock is
        // already held. std::endl flushes it through the pipe for waitForReadyRead.
        std::cout << "pronto" << std::endl;
        std::string riga;
        // Blocks until the parent closes the write channel, which ends the input. The rollback
        // then leaves ROSSI in the row, the value the StillHeld case expects.
        std::getline(std::cin, riga);
        tra.rollback();
        return 0;
    } catch (const db::Error &e) {
        // A server error goes to stderr with exit code 2. The parent prints stderr in its
        // assertion when the exit code or the "pronto" line is missing.
        std::cerr << e.message().toStdString() << std::endl;
        return 2;
    }
}

// One case per mode of the other user. nome is also the suffix of the generated test name.
struct CasoConflitto
{
    const char *nome;
    const char *modo;     // what the other user does
    const char *valoreDb; // NOME afterwards, as another connection reads it
};

// A fresh database on the private server with two customers.
class ServerDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a server prefix there is no server that a second process can reach, so the whole
        // fixture is skipped.
        if (test::serverPrefix().isEmpty())
            GTEST_SKIP() << "no private server (VARDOF_TEST_FB_PORT unset)";
        // The process id in the file name gives each running test process its own database. Child
        // processes only attach to it by m_nome.
        m_path = QDir(test::serverDir())
                     .filePath(QStringLiteral("conflitto_%1.fdb").arg(QCoreApplication::applicationPid()));
        // Removes a file left with the same name before create is asked for it.
        QFile::remove(m_path);
        // The full name, prefix plus path. It is used for every attachment here and passed to the
        // child through VARDOF_ALTRO_UTENTE.
        m_nome = test::serverPrefix() + m_path;
        m_att.create(m_nome, db::loginParams(QStringLiteral("SYSDBA"), test::serverPassword())
                                 << QStringLiteral("PAGE_SIZE 4096"));
        db::Transaction t(m_att);
        db::executeSql(t, QStringLiteral("CREATE TABLE CLIENTI (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))"));
        // The table is committed before the inserts use it. t is used again after the commit.
        t.commit();
        db::executeSql(t, QStringLiteral("INSERT INTO CLIENTI VALUES (1, 'ROSSI')"));
        db::executeSql(t, QStringLiteral("INSERT INTO CLIENTI VALUES (2, 'VERDI')"));
        t.commit();
        // Posts that meet a row lock held by the child wait at most this timeout and then fail
        // instead of blocking the test. TearDown puts -1 back.
        db::Transaction::setDefaultLockTimeout(2);
    }
    void TearDown() override
    {
        db::Transaction::setDefaultLockTimeout(-1);
        // If dropping the database throws, the attachment is at least disconnected so it does not
        // outlive the fixture.
        if (m_att.isConnected()) {
            try {
                m_att.dropDatabase();
            } catch (...) {
                m_att.disconnect();
            }
        }
    }
    // Reads row 1 through a fresh attachment and transaction, so it sees only committed data and
    // not what is pending in the editor's transaction.
    QString nomeDaFuori()
    {
        db::Attachment att = collega(m_nome);
        db::Transaction t(att);
        return db::toText(db::queryValue(t, QStringLiteral("SELECT NOME FROM CLIENTI WHERE ID = 1")));
    }
    QString m_path, m_nome;
    db::Attachment m_att;
};

class ConflittoModifica : public ServerDb, public ::testing::WithParamInterface<CasoConflitto>
{ };

TEST_P(ConflittoModifica, theSecondPostIsRefusedAndNothingIsLost)
{
    const CasoConflitto &c = GetParam();
    // The editor: its transaction reads the row first, as the grid does.
    db::Transaction tra(m_att);
    // The editor, the grid source and the model all work on m_att and tra. The grid shows the rows
    // of editor.statementGriglia, and posts go through the same transaction.
    TabellaEditor editor(tra, QStringLiteral("CLIENTI"));
    grid::SorgenteQuery sorgente;
    sorgente.collega(m_att, tra);
    sorgente.SQL() = editor.statementGriglia();
    grid::ModelloGriglia griglia;
    griglia.setSorgente(&sorgente);
    ModelloEditabile modello;
    modello.setGriglia(&griglia);
    modello.setTabella(&editor);
    QStringList rifiuti;
    // Every refusal message the model reports is collected. The test expects exactly one, from the
    // first edit.
    modello.rifiutato = [&](const QString &m) { rifiuti << m; };
    sorgente.apri();
    // Loads both rows before the other user starts, so the rows compared later are the ones read
    // at this point.
    griglia.fetchAll();
    ASSERT_EQ(modello.rowCount(), 2);

    QProcess altro;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VARDOF_ALTRO_UTENTE"), m_nome);
    env.insert(QStringLiteral("VARDOF_ALTRO_MODO"), QString::fromUtf8(c.modo));
    altro.setProcessEnvironment(env);
    // The child is this executable with no arguments. main sees VARDOF_ALTRO_UTENTE and runs
    // altroUtente instead of the tests.
    altro.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(altro.waitForStarted(10000));
    // "committed": wait for the child to finish and check exit 0. "held": wait for "pronto", which
    // means the lock is taken and the child is blocked on its input.
    if (QLatin1String(c.modo) == QLatin1String("committed")) {
        ASSERT_TRUE(altro.waitForFinished(30000));
        ASSERT_EQ(altro.exitCode(), 0) << altro.readAllStandardError().toStdString();
    } else {
        ASSERT_TRUE(altro.waitForReadyRead(30000)) << altro.readAllStandardError().toStdString();
        ASSERT_TRUE(altro.readAllStandardOutput().contains("pronto"));
    }

    // Row 0 is ID 1. Column 1 is NOME, column 0 the key.
    const QModelIndex cella = modello.index(0, 1);
    // Refused in both modes. When held, the refusal comes after the lock timeout set in SetUp.
    EXPECT_FALSE(modello.setData(cella, QStringLiteral("MIO"), Qt::EditRole));
    ASSERT_EQ(rifiuti.size(), 1);
    EXPECT_TRUE(rifiuti[0].startsWith(QStringLiteral("Salvataggio della riga non riuscito\r")));
    // The message is the fixed prefix plus the server's text. A message longer than the prefix
    // proves the server text was appended.
    EXPECT_GT(rifiuti[0].size(), QStringLiteral("Salvataggio della riga non riuscito\r").size()) << "no server message";
    // What was typed is still on screen, marked as not saved.
    EXPECT_EQ(modello.data(cella).toString(), QStringLiteral("MIO"));
    EXPECT_TRUE(modello.haModificheNonSalvate());
    // The other row is still editable in the same transaction.
    EXPECT_TRUE(modello.setData(modello.index(1, 1), QStringLiteral("BIANCHI"), Qt::EditRole));

    // Only the held child is still running. Closing its input ends its getline, so it rolls back
    // and exits.
    if (altro.state() != QProcess::NotRunning) {
        altro.closeWriteChannel();
        ASSERT_TRUE(altro.waitForFinished(30000));
    }
    EXPECT_EQ(nomeDaFuori(), QString::fromUtf8(c.valoreDb));
    // Row 2's new value is already visible from another attachment before tra is rolled back at
    // the end, so a successful setData does not leave its change pending in tra.
    db::Attachment att = collega(m_nome);
    db::Transaction t(att);
    EXPECT_EQ(db::toText(db::queryValue(t, QStringLiteral("SELECT NOME FROM CLIENTI WHERE ID = 2"))),
              QStringLiteral("BIANCHI"));
    t.rollback();
    att.disconnect();
    // The source is closed before its transaction is rolled back.
    sorgente.chiudiSenzaGestori();
    tra.rollback();
}

// Each case's nome becomes the test name suffix:
// Casi/ConflittoModifica.theSecondPostIsRefusedAndNothingIsLost/StillHeld.
INSTANTIATE_TEST_SUITE_P(Casi, ConflittoModifica,
                         ::testing::Values(CasoConflitto{"CommittedMeanwhile", "committed", "ALTRO"},
                                           CasoConflitto{"StillHeld", "held", "ROSSI"}),
                         [](const auto &info) { return std::string(info.param.nome); });

// The same two users, for a row deleted or added by the editor while the
// other user changes that row or adds the same key.
struct CasoRiga
{
    // Test name suffix.
    const char *nome;
    const char *modo;  // what the other user does
    const char *altro; // the other user's statement
    bool cancella;     // the editor deletes row 0; otherwise it adds a row with ID 3
    const char *dopo;  // ID:NOME of the table afterwards, from outside
};

// Same server fixture, parameterised by the row case.
class ConflittoRiga : public ServerDb, public ::testing::WithParamInterface<CasoRiga>
{ };

TEST_P(ConflittoRiga, theRefusalIsShownAndTheRowStays)
{
    const CasoRiga &c = GetParam();
    db::Transaction tra(m_att);
    TabellaEditor editor(tra, QStringLiteral("CLIENTI"));
    grid::SorgenteQuery sorgente;
    sorgente.collega(m_att, tra);
    sorgente.SQL() = editor.statementGriglia();
    grid::ModelloGriglia griglia;
    griglia.setSorgente(&sorgente);
    ModelloEditabile modello;
    modello.setGriglia(&griglia);
    modello.setTabella(&editor);
    sorgente.apri();
    griglia.fetchAll();
    ASSERT_EQ(modello.rowCount(), 2);

    QProcess altro;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VARDOF_ALTRO_UTENTE"), m_nome);
    env.insert(QStringLiteral("VARDOF_ALTRO_MODO"), QString::fromUtf8(c.modo));
    // Empty for the delete cases that change the row, so altroUtente runs its default UPDATE of
    // row 1.
    env.insert(QStringLiteral("VARDOF_ALTRO_SQL"), QString::fromUtf8(c.altro));
    altro.setProcessEnvironment(env);
    altro.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(altro.waitForStarted(10000));
    if (QLatin1String(c.modo) == QLatin1String("committed")) {
        ASSERT_TRUE(altro.waitForFinished(30000));
        ASSERT_EQ(altro.exitCode(), 0) << altro.readAllStandardError().toStdString();
    } else {
        ASSERT_TRUE(altro.waitForReadyRead(30000)) << altro.readAllStandardError().toStdString();
        ASSERT_TRUE(altro.readAllStandardOutput().contains("pronto"));
    }

    if (c.cancella) {
        // Refused in every delete case, including when the other user already deleted row 1. The
        // grid keeps both rows and row 0 still shows the ROSSI it read, even where the server now
        // holds ALTRO.
        EXPECT_FALSE(modello.cancellaRiga(0));
        EXPECT_TRUE(modello.ultimoErrore().startsWith(QStringLiteral("Cancellazione della riga non riuscita\r")));
        EXPECT_EQ(modello.rowCount(), 2);
        EXPECT_EQ(modello.data(modello.index(0, 1)).toString(), QStringLiteral("ROSSI"));
    } else {
        // nuovaRiga at rowCount appends a row and returns its index, here 2. The key 3 and NOME
        // MIO are typed into it.
        const int riga = modello.nuovaRiga(modello.rowCount());
        EXPECT_TRUE(modello.setData(modello.index(riga, 0), QStringLiteral("3"), Qt::EditRole));
        EXPECT_TRUE(modello.setData(modello.index(riga, 1), QStringLiteral("MIO"), Qt::EditRole));
        // Refused both when key 3 was committed and when it is only held by the child's
        // uncommitted insert. The row stays a new row with what was typed.
        EXPECT_FALSE(modello.salvaRigaNuova(riga));
        EXPECT_TRUE(modello.ultimoErrore().startsWith(QStringLiteral("Inserimento della riga non riuscito\r")));
        EXPECT_TRUE(modello.rigaNuova(riga));
        EXPECT_EQ(modello.data(modello.index(riga, 1)).toString(), QStringLiteral("MIO"));
    }
    // Each branch's message is its prefix plus the server's text. "Cancellazione della riga non
    // riuscita\r" has 38 characters and "Inserimento della riga non riuscito\r" has 36, so more
    // than 40 needs some server text.
    EXPECT_GT(modello.ultimoErrore().size(), 40) << "no server message";
    // The editor goes on: another row can still be changed.
    EXPECT_TRUE(modello.setData(modello.index(1, 1), QStringLiteral("BIANCHI"), Qt::EditRole));

    if (altro.state() != QProcess::NotRunning) {
        altro.closeWriteChannel();
        ASSERT_TRUE(altro.waitForFinished(30000));
    }
    db::Attachment att = collega(m_nome);
    db::Transaction t(att);
    // Every row as ID:NOME in key order, joined by single spaces to compare with c.dopo. For
    // example, "1:ROSSI 2:BIANCHI" after a held insert rolled back.
    db::Statement st(t, QStringLiteral("SELECT ID || ':' || NOME FROM CLIENTI ORDER BY ID"), db::ParamStyle::AsWritten);
    db::ResultSet rs = st.open();
    QStringList righe;
    while (rs.next())
        righe << rs.text(0);
    EXPECT_EQ(righe.join(QLatin1Char(' ')), QString::fromUtf8(c.dopo));
    rs.close();
    t.rollback();
    att.disconnect();
    sorgente.chiudiSenzaGestori();
    tra.rollback();
}

// In every case row 2 ends as BIANCHI. Only row 1 and key 3 depend on what the other user did and
// whether it committed.
INSTANTIATE_TEST_SUITE_P(
    Casi, ConflittoRiga,
    ::testing::Values(CasoRiga{"DeleteOfARowChangedMeanwhile", "committed", "", true, "1:ALTRO 2:BIANCHI"},
                      CasoRiga{"DeleteOfARowStillHeld", "held", "", true, "1:ROSSI 2:BIANCHI"},
                      CasoRiga{"DeleteOfARowDeletedMeanwhile", "committed", "DELETE FROM CLIENTI WHERE ID = 1", true,
                               "2:BIANCHI"},
                      CasoRiga{"InsertOfAKeyAddedMeanwhile", "committed", "INSERT INTO CLIENTI VALUES (3, 'ALTRO')",
                               false, "1:ROSSI 2:BIANCHI 3:ALTRO"},
                      CasoRiga{"InsertOfAKeyStillHeld", "held", "INSERT INTO CLIENTI VALUES (3, 'ALTRO')", false,
                               "1:ROSSI 2:BIANCHI"}),
    [](const auto &info) { return std::string(info.param.nome); });

} // namespace

int main(int argc, char **argv)
{
    // The application object comes first. Both the child path and the tests use Qt and the process
    // environment.
    QCoreApplication app(argc, argv);
    const QString altro = qEnvironmentVariable("VARDOF_ALTRO_UTENTE");
    // A set VARDOF_ALTRO_UTENTE makes this process the other user. Its exit code is returned, and
    // no test runs in it.
    if (!altro.isEmpty())
        return altroUtente(altro, qEnvironmentVariable("VARDOF_ALTRO_MODO"), qEnvironmentVariable("VARDOF_ALTRO_SQL"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
