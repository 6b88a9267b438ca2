// Against the private server: two processes open the same stored query for
// editing. The second is refused while the first holds it, and may edit it
// once the first has closed.

#include "ArchivioQuery.h"

#include "context/TTabForm.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"
#include "storedqueries/ui/TIBQGenForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>

using namespace vardof;
using namespace vardof::test;

namespace {

class StoricoServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (serverPrefix().isEmpty())
            GTEST_SKIP() << "no private server (VARDOF_TEST_FB_PORT unset)";
        // The process id in the file name keeps concurrent runs apart, and the removal on the next
        // line clears a file left behind by an earlier run that had the same id.
        m_file = QDir(serverDir()).filePath(QStringLiteral("storico_%1.fdb").arg(QCoreApplication::applicationPid()));
        QFile::remove(m_file);
        m_name = serverPrefix() + m_file;
        db::Attachment a;
        a.create(m_name, params() << QStringLiteral("PAGE_SIZE 4096"));
        // The archive tables are created and query 1 is inserted, because the helper process is
        // started on code 1.
        preparaArchivio(a);
        db::Transaction t(a);
        db::executeSql(
            t, QStringLiteral("INSERT INTO STOQUER (CODICE, TITOLO, TABELLA) VALUES (1, 'Clienti', 'CLIENTI')"));
        t.commit();
        // The setup attachment is closed before the context opens its own connection to the same
        // database.
        a.disconnect();
        m_context = std::make_unique<context::TTabForm>(QDir::tempPath() + QLatin1Char('/'));
        m_context->database().connect(m_name, params());
        m_context->NomeProgetto = QStringLiteral("DEMO");
    }
    void TearDown() override
    {
        // If an assertion stopped the test early, the helper is still waiting on standard input,
        // so it is killed here rather than left running.
        if (m_altro.state() != QProcess::NotRunning) {
            m_altro.kill();
            m_altro.waitForFinished(10000);
        }
        // When SetUp skipped, no context or database exists, so there is nothing to drop.
        if (!m_context)
            return;
        // The context's connection is released first, so it does not keep the database attached
        // when dropDatabase runs.
        m_context.reset();
        db::Attachment a;
        a.connect(m_name, params());
        a.dropDatabase();
    }
    static QStringList params() { return db::loginParams(QStringLiteral("SYSDBA"), serverPassword()); }

    // Reads in slices of 500 ms until a newline arrives or 30 s pass; on timeout it returns
    // whatever partial text it has, so the comparison fails and shows it.
    QByteArray leggiRiga()
    {
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        while (!out.contains('\n') && clock.elapsed() < 30000) {
            m_altro.waitForReadyRead(500);
            out += m_altro.readLine();
        }
        return out.trimmed();
    }

    QString m_file, m_name;
    std::unique_ptr<context::TTabForm> m_context;
    QProcess m_altro;
};

TEST_F(StoricoServer, theSecondEditorIsRefusedUntilTheFirstCloses)
{
    // The helper takes the database name, the password and the code, then reports once its edit
    // attempt is done.
    m_altro.start(QStringLiteral(STORICO_IN_MODIFICA), {m_name, serverPassword(), QStringLiteral("1")});
    ASSERT_TRUE(m_altro.waitForStarted(10000));
    ASSERT_EQ(leggiRiga(), QByteArray("IN MODIFICA"));

    platform::ScopedServices servizi;
    storedqueries::TIBQGenForm form(m_context.get(), 1, storedqueries::TIBQGenForm::Mode::Storico);
    form.show();
    for (int i = 0; i < 10 && !form.layoutStorico(); ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(form.posiziona(1));
    form.ButtonEditClick();
    // The edit is refused because the helper still holds query 1, so the form stays at state 1.
    EXPECT_EQ(form.stato(), 1);
    EXPECT_EQ(servizi.messages().texts(), QStringList{"Record impegnato in un'altra sessione"});
    // Deleting is refused the same way.
    servizi.messages().clear();
    form.ButtonEliminaClick();
    EXPECT_EQ(servizi.messages().texts(), QStringList{"Record impegnato in un'altra sessione"});

    // The newline ends the helper's wait on standard input; the helper then cancels its edit and
    // closes before printing CHIUSA.
    m_altro.write("\n");
    ASSERT_EQ(leggiRiga(), QByteArray("CHIUSA"));
    ASSERT_TRUE(m_altro.waitForFinished(20000));

    servizi.messages().clear();
    // Once the helper has exited, the same edit succeeds (state 0) without any message.
    form.ButtonEditClick();
    EXPECT_EQ(form.stato(), 0);
    EXPECT_TRUE(servizi.messages().texts().isEmpty());
    form.Titolo->setText(QStringLiteral("Clienti attivi"));
    form.ButtonMemorizzaClick();
    EXPECT_EQ(form.stato(), 1);
}

} // namespace
