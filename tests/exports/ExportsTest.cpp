// The exported functions as the host calls them, on a demo host folder.

#include "exports/Exports.h"

#include "grid/ArchivioAspetto.h"
#include "grid/ui/TPulisciQmtGridForm.h"

#include "context/OpenOrCreate.h"
#include "context/TTabForm.h"
#include "db/Attachment.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "demo/DemoBuilder.h"
#include "entry/ui/EntryUi.h"
#include "platform/Formats.h"
#include "platform/HostPaths.h"
#include "platform/RunFeedback.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vardof;

namespace {

// Question every index-recomputation prompt ends with; the explanation before it is joined with a
// carriage return.
const QString kRicalcolo = QStringLiteral("Effettuare il ricalcolo?");

// Each test runs the entry points with an empty host folder and an empty current folder, scripted
// answers for message boxes and a timer that closes modal windows, so nothing waits on a user.
class Exports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previousDir = QDir::currentPath();
        // The current folder is switched to an empty temporary one so tests can check afterwards
        // that nothing was written there.
        QDir::setCurrent(m_cwd.path());
        platform::setHostDir(m_host.path());
        // A window that an entry opens is closed as soon as it shows.
        m_closer.setInterval(20);
        // Every 20 ms the modal window in front, if any, is closed, so an entry blocked in a
        // dialog gets control back and returns.
        QObject::connect(&m_closer, &QTimer::timeout, [] {
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
        });
        m_closer.start();
    }
    void TearDown() override
    {
        m_closer.stop();
        // Restores the previous folder and clears the host folder so the next test inherits
        // neither.
        QDir::setCurrent(m_previousDir);
        platform::setHostDir(QString());
    }
    void makeDemo()
    {
        app::DemoOptions options;
        // buildDemo is given the host folder with a trailing separator; it writes the archive and
        // user database the tests open under dati/ and user/.
        options.hostDir = m_host.path() + QLatin1Char('/');
        options.rows = 20;
        app::buildDemo(options);
        // The host folder is set again after the build, and the messages the build recorded are
        // cleared, so texts() holds only what the entry under test said.
        platform::setHostDir(m_host.path());
        m_services.messages().clear();
    }
    QStringList texts() { return m_services.messages().texts(); }
    // The demo stores an example update script and synchronisation: their
    // tables exist there, and a host without them is what asks.
    void dropTable(const char *table)
    {
        // Connects as administrator straight to the demo archive, outside any entry, and commits
        // the drop before the entry runs.
        db::Attachment a;
        a.connect(m_host.file(QStringLiteral("dati/archivio.fdb")), context::adminLoginParams());
        db::Transaction t(a);
        db::Statement(t, QStringLiteral("DROP TABLE ") + QLatin1String(table)).execute();
        t.commit();
    }

    test::TempDir m_host;
    test::TempDir m_cwd;
    QString m_previousDir;
    QTimer m_closer;
    // Holds the scripted message service for the test's lifetime; texts() and messages() read what
    // it recorded.
    platform::ScopedServices m_services;
};

TEST_F(Exports, ricalcolaAnsweredNoTouchesNothing)
{
    // No is queued for the only question, so the entry returns before recomputing and creates no
    // user folder.
    m_services.messages().queueAnswer(platform::Answer::No);
    EXPECT_EQ(ShowRicalcolaIndiciFormX(1, 0), 0);
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts().first().endsWith(QLatin1Char('\r') + kRicalcolo));
    EXPECT_TRUE(texts().first().startsWith(QStringLiteral("Ogni query eseguita dal DB Engine")));
    EXPECT_FALSE(QFileInfo::exists(m_host.file(QStringLiteral("user"))));
}

TEST_F(Exports, ricalcolaRecomputesOnTheDemoArchive)
{
    makeDemo();
    m_services.messages().queueAnswer(platform::Answer::Yes);
    EXPECT_EQ(ShowRicalcolaIndiciFormX(1, 0), 0);
    // Two messages: the question answered Yes, then the information that the operation was done.
    EXPECT_EQ(texts().size(), 2);
    EXPECT_EQ(texts().last(), QStringLiteral("Operazione effettuata"));
    EXPECT_EQ(m_services.messages().messages().last().kind, platform::Information);
}

TEST_F(Exports, firstRunOnAnEmptyHostFolderEndsWithAMessage)
{
    // No user database yet: it is made, but the host's UTENTI is missing.
    EXPECT_EQ(ShowImportCSVFormX(1, 0), 0);
    EXPECT_TRUE(QFileInfo::exists(m_host.file(QStringLiteral("user/user.fdb"))));
    ASSERT_GE(texts().size(), 2);
    // The first text reports the creation; the last starts with the open error and a carriage
    // return and names UTENTI.
    EXPECT_EQ(texts().first(), QStringLiteral("Effettuata creazione data base"));
    EXPECT_TRUE(texts().last().startsWith(QStringLiteral("Errore durante l'apertura della funzione\r")));
    EXPECT_TRUE(texts().last().contains(QStringLiteral("UTENTI")));
}

// A user the host does not know has no archive: said, no window, and no
// empty archive made in the current folder.
class UtenteSconosciuto : public Exports,
                          public ::testing::WithParamInterface<std::int32_t (*)(std::int32_t, std::int32_t)>
{ };

TEST_P(UtenteSconosciuto, isToldAndNothingOpens)
{
    makeDemo();
    // The shared closer is stopped so the spy below sees every modal window before closing it and
    // can record its title.
    m_closer.stop();
    QStringList finestre;
    QTimer spia;
    spia.setInterval(10);
    QObject::connect(&spia, &QTimer::timeout, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            finestre << w->windowTitle();
            w->close();
        }
    });
    spia.start();
    m_services.messages().queueAnswer(platform::Answer::Yes); // the index recomputation asks first
    EXPECT_EQ(GetParam()(99, 0), 0);
    spia.stop();
    EXPECT_TRUE(finestre.isEmpty()) << finestre.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Utente 99 sconosciuto")})
        << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QDir(m_cwd.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

INSTANTIATE_TEST_SUITE_P(Entrate, UtenteSconosciuto,
                         ::testing::Values(&ShowVardoSQLFormX, &ShowCancellaTabelleTmpFormX, &ShowConversioniFormX,
                                           &ShowPulisciQmtGridFormX, &ShowVardoQueryGenericaFormX));

// An archive on a server nobody answers at: the cause, once, and no window.
TEST_F(Exports, archiveOnAServerThatDoesNotAnswerIsToldByItsCause)
{
    makeDemo();
    {
        db::Attachment u;
        u.connect(m_host.file(QStringLiteral("user/user.fdb")), context::adminLoginParams());
        db::Transaction t(u);
        // Port 1 on this machine: nobody listens there.
        db::Statement(t, QStringLiteral("UPDATE TABOSTREL SET VALORE='127.0.0.1/1:/nessuno/archivio.fdb' "
                                        "WHERE PARAMETRO='Archivio'"))
            .execute();
        t.commit();
    }
    m_closer.stop();
    QStringList finestre;
    QTimer spia;
    spia.setInterval(10);
    QObject::connect(&spia, &QTimer::timeout, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            finestre << w->windowTitle();
            w->close();
        }
    });
    spia.start();
    // The host's user database now points the archive at a server that does not answer; the entry
    // must give one message naming the cause and the archive, then return 0.
    EXPECT_EQ(ShowVardoSQLFormX(1, 0), 0);
    spia.stop();
    EXPECT_TRUE(finestre.isEmpty()) << finestre.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(texts().size(), 1) << texts().join(QLatin1Char('|')).toStdString();
    // The message quotes the archive name exactly as stored, followed by a newline before whatever
    // detail comes after.
    EXPECT_TRUE(texts().first().startsWith(QStringLiteral("Server non raggiungibile: nessuna risposta dal server "
                                                          "dell'archivio \"127.0.0.1/1:/nessuno/archivio.fdb\".\n")))
        << texts().first().toStdString();
    EXPECT_TRUE(QDir(m_cwd.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

TEST_F(Exports, archiveThatCannotBeOpenedStillReturnsZero)
{
    makeDemo();
    // The archive file and its folder are both removed, so nothing can be opened under dati.
    QFile::remove(m_host.file(QStringLiteral("dati/archivio.fdb")));
    QDir(m_host.file(QStringLiteral("dati"))).removeRecursively();
    EXPECT_EQ(ShowConversioniFormX(1, 0), 0);
    EXPECT_EQ(texts().last(), QStringLiteral("Errore apertura archivio"));
}

struct CheckCase
{
    const char *label;
    std::int32_t (*entry)(std::int32_t, std::int32_t);
    const char *table;
    const char *question;
};

class ExistenceChecks : public Exports, public ::testing::WithParamInterface<CheckCase>
{ };

TEST_P(ExistenceChecks, askBeforeTheTableIsCreated)
{
    makeDemo();
    // Dropping the table makes the entry ask to create it; answering No must end the entry with
    // that question as its only message.
    dropTable(GetParam().table);
    m_services.messages().queueAnswer(platform::Answer::No);
    EXPECT_EQ(GetParam().entry(1, 0), 0);
    EXPECT_EQ(texts(), QStringList{QString::fromLatin1(GetParam().question)});
}

// The label names each instance, so a failure shows which entry it came from.
INSTANTIATE_TEST_SUITE_P(Both, ExistenceChecks,
                         ::testing::Values(CheckCase{"aggiornamenti", &ShowAggiornamentiFDBaFDBFormX, "STOAGGFDBFDB",
                                                     "Acconsenti alla creazione della tabella STOAGGFDBFDB?"},
                                           CheckCase{"sincronizzazioni", &ShowAggSincroDBFastFormX,
                                                     "STOAGGSINCRODBFAST",
                                                     "Acconsenti alla creazione della tabella STOAGGSINCRODBFAST?"}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(Exports, everyEntryReturnsZeroAndLeavesTheFormatsSet)
{
    makeDemo();
    std::int32_t (*const entries[])(std::int32_t, std::int32_t) = {
        ShowAggSincroDBFastFormX, ShowCancellaTabelleTmpFormX,   ShowRicalcolaIndiciFormX, ShowQueryClass2FormX,
        ShowQueryClass1FormX,     ShowAggiornamentiFDBaFDBFormX, ShowConversioniFormX,     ShowImportCSVFormX,
        ShowPulisciQmtGridFormX,  ShowVardoEdTabFormX,           ShowVardoSQLFormX,        ShowVardoQueryGenericaFormX,
        ShowVardoStoricoFormX,
    };
    // No answers every question asked during the loop, with none queued ahead.
    m_services.messages().setDefaultAnswer(platform::Answer::No);
    // The host's own default locale comes back when an entry returns.
    const QLocale previous;
    // With an English default locale in place, finding the comma and dd/MM/yyyy after each entry
    // shows the library formats do not follow the default locale, and the language check shows the
    // entry put the default back.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (auto entry : entries) {
        EXPECT_EQ(entry(1, 7), 0);
        EXPECT_EQ(platform::libraryFormats().decimalSeparator, QLatin1Char(','));
        EXPECT_EQ(platform::libraryFormats().shortDateFormat, QStringLiteral("dd/MM/yyyy"));
        EXPECT_EQ(QLocale().language(), QLocale::English);
    }
    QLocale::setDefault(previous);
    // Messages accumulate across the loop, since none are cleared, so this covers all thirteen
    // entries.
    EXPECT_TRUE(texts().filter(QStringLiteral("Errore")).isEmpty()) << texts().join(QLatin1Char('\n')).toStdString();
}

// Every tool has its window now: none answers that it is not available.
TEST_F(Exports, noEntrySaysItIsNotAvailable)
{
    makeDemo();
    std::int32_t (*const entries[])(std::int32_t, std::int32_t) = {
        ShowAggSincroDBFastFormX, ShowCancellaTabelleTmpFormX,   ShowRicalcolaIndiciFormX, ShowQueryClass2FormX,
        ShowQueryClass1FormX,     ShowAggiornamentiFDBaFDBFormX, ShowConversioniFormX,     ShowImportCSVFormX,
        ShowPulisciQmtGridFormX,  ShowVardoEdTabFormX,           ShowVardoSQLFormX,        ShowVardoQueryGenericaFormX,
        ShowVardoStoricoFormX,
    };
    m_services.messages().setDefaultAnswer(platform::Answer::No);
    for (auto entry : entries) {
        // Cleared before each entry so a failure lists only that entry's texts.
        m_services.messages().clear();
        EXPECT_EQ(entry(1, 0), 0);
        EXPECT_FALSE(texts().contains(QStringLiteral("Funzione non ancora disponibile")))
            << texts().join(QLatin1Char('\n')).toStdString();
    }
}

// The server-and-disk question the entries install shows both lines of
// its text whole: it was sized for a one-line label before its own text
// went in, and the text was cut.
TEST_F(Exports, serverAndDiskQuestionShowsItsTextWhole)
{
    // Installs the same entry UI the entries use, so ChiediServerEDisco shows its own window.
    entry::installEntryUi();
    m_closer.stop();
    bool vista = false;
    QSize ha, serve;
    QTimer spia;
    spia.setInterval(10);
    QObject::connect(&spia, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        // Only the window titled as the missing dati.ini question is measured and closed; any
        // other is left alone.
        if (!w || w->windowTitle() != QStringLiteral("Non trovato dati.ini"))
            return;
        if (const QLabel *l = w->findChild<QLabel *>()) {
            vista = true;
            ha = l->size();
            serve = l->sizeHint();
        }
        w->close();
    });
    spia.start();
    // The current folder is empty, so the question is asked; closing its window yields no server.
    const context::ServerEDisco sd =
        context::ChiediServerEDisco(m_cwd.path() + QLatin1Char('/'), platform::boxFeedback());
    spia.stop();
    EXPECT_TRUE(sd.server.isEmpty());
    ASSERT_TRUE(vista);
    // The label's size must reach its size hint in both directions; a smaller one would mean part
    // of the text is clipped.
    EXPECT_GE(ha.width(), serve.width());
    EXPECT_GE(ha.height(), serve.height());
}

// The grid-layout cleaning builds its context around the parameter store
// and opens its window on the user's archive.
TEST_F(Exports, gridCleanupOpensItsWindow)
{
    makeDemo();
    m_closer.stop();
    QString titolo;
    QTimer spia;
    spia.setInterval(10);
    QObject::connect(&spia, &QTimer::timeout, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            titolo = w->windowTitle();
            w->close();
        }
    });
    spia.start();
    EXPECT_EQ(ShowPulisciQmtGridFormX(1, 0), 0);
    spia.stop();
    // The window title begins with "Pulisci QmtGrid " and opening it records no message.
    EXPECT_TRUE(titolo.startsWith(QStringLiteral("Pulisci QmtGrid "))) << titolo.toStdString();
    EXPECT_TRUE(texts().isEmpty()) << texts().join(QLatin1Char('\n')).toStdString();
}

// Another program holds the archive through its own embedded engine: the
// connection is refused as the engine refuses it, the user database opens.
class ArchivioTenuto : public context::ConnectionAttempts
{
public:
    bool connect(db::Attachment &c, const QString &name, const QStringList &params) override
    {
        // Only the archive is refused; any other name, such as the user database, goes through the
        // default attempt.
        if (!name.endsWith(QLatin1String("archivio.fdb")))
            return ConnectionAttempts::connect(c, name, params);
        // The refusal is recorded as in use, with the two-line text the engine gives when another
        // instance holds the file.
        rifiuto = {context::CausaRifiuto::InUso, name,
                   QStringLiteral("lock time-out on wait transaction\nDatabase already opened with engine "
                                  "instance, incompatible with current")};
        return false;
    }
    bool create(db::Attachment &, const QString &, const QStringList &) override
    {
        // Counting creations lets the test require that a refused archive is never replaced by a
        // new empty one.
        ++creazioni;
        return false;
    }
    int creazioni = 0;
};

struct CasoTenuto
{
    const char *label;
    std::int32_t (*entry)(std::int32_t, std::int32_t);
    // Set for the entry that asks before opening the archive; Yes is queued for it, and its
    // question is the extra message.
    bool domanda; // asked before the archive is opened
};

class ArchivioInUso : public Exports, public ::testing::WithParamInterface<CasoTenuto>
{ };

TEST_P(ArchivioInUso, oneBoxNamesTheCauseAndNoWindowOpens)
{
    makeDemo();
    ArchivioTenuto tenuto;
    // The refusing attempts replace the default for the entry's run; the previous ones are
    // restored before any assertion that could return early.
    context::ConnectionAttempts *vecchio = context::setConnectionAttempts(&tenuto);
    m_closer.stop();
    QStringList finestre;
    QTimer spia;
    spia.setInterval(10);
    QObject::connect(&spia, &QTimer::timeout, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            finestre << w->windowTitle();
            w->close();
        }
    });
    spia.start();
    if (GetParam().domanda)
        m_services.messages().queueAnswer(platform::Answer::Yes);
    EXPECT_EQ(GetParam().entry(1, 0), 0);
    spia.stop();
    context::setConnectionAttempts(vecchio);
    EXPECT_TRUE(finestre.isEmpty()) << finestre.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(tenuto.creazioni, 0);
    const QList<platform::RecordedMessage> m = m_services.messages().messages();
    // One Error box naming the archive, preceded by the question when domanda is set: 2 messages
    // for indici, 1 for the rest.
    ASSERT_EQ(m.size(), GetParam().domanda ? 2 : 1) << texts().join(QStringLiteral("\n|")).toStdString();
    EXPECT_EQ(m.last().kind, platform::Error);
    EXPECT_TRUE(m.last().text.startsWith(QStringLiteral("Impossibile aprire l'archivio \"%1\": è in uso da un altro "
                                                        "programma o utente.")
                                             .arg(m_host.file(QStringLiteral("dati/archivio.fdb")))))
        << m.last().text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Entrate, ArchivioInUso,
                         ::testing::Values(CasoTenuto{"sincro", &ShowAggSincroDBFastFormX, false},
                                           CasoTenuto{"pulizia_tmp", &ShowCancellaTabelleTmpFormX, false},
                                           CasoTenuto{"indici", &ShowRicalcolaIndiciFormX, true},
                                           CasoTenuto{"classi2", &ShowQueryClass2FormX, false},
                                           CasoTenuto{"classi1", &ShowQueryClass1FormX, false},
                                           CasoTenuto{"aggiornamenti", &ShowAggiornamentiFDBaFDBFormX, false},
                                           CasoTenuto{"import", &ShowImportCSVFormX, false},
                                           CasoTenuto{"pulizia_griglie", &ShowPulisciQmtGridFormX, false},
                                           CasoTenuto{"editor", &ShowVardoEdTabFormX, false},
                                           CasoTenuto{"sql", &ShowVardoSQLFormX, false},
                                           CasoTenuto{"query", &ShowVardoQueryGenericaFormX, false},
                                           CasoTenuto{"storico", &ShowVardoStoricoFormX, false}),
                         [](const auto &info) { return std::string(info.param.label); });

// The grid-layout cleaning asks first, says what it removed, and refuses a
// situation that is no number without closing.
TEST_F(Exports, gridCleanupAsksChecksTheCodesAndCountsWhatWent)
{
    makeDemo();
    {
        db::Attachment a;
        a.connect(m_host.file(QStringLiteral("dati/archivio.fdb")), context::adminLoginParams());
        // Creates the grid-layout tables, STOASP1 and STOPOS1 among them, before the inserts fill
        // them.
        grid::CreaTabelleAspetto(a);
        db::Transaction t(a);
        // User 1 gets layouts at situations 1 and 3 and one search memory at situation 3; user 2
        // has a layout at situation 3 that must survive.
        for (const char *sql :
             {"INSERT INTO STOASP1 (CODICEPROGETTO, CODICESITUAZIONE, CODICEUTENTE, NOMECAMPO) "
              "VALUES (526, 1, 1, 'A')",
              "INSERT INTO STOASP1 (CODICEPROGETTO, CODICESITUAZIONE, CODICEUTENTE, NOMECAMPO) "
              "VALUES (526, 1, 1, 'B')",
              "INSERT INTO STOASP1 (CODICEPROGETTO, CODICESITUAZIONE, CODICEUTENTE, NOMECAMPO) "
              "VALUES (526, 3, 1, 'A')",
              "INSERT INTO STOASP1 (CODICEPROGETTO, CODICESITUAZIONE, CODICEUTENTE, NOMECAMPO) "
              "VALUES (526, 3, 2, 'A')",
              "INSERT INTO STOPOS1 (CODICEPROGETTO, CODICESITUAZIONE, CODICEUTENTE) VALUES (526, 3, 1)"})
            db::Statement(t, QString::fromLatin1(sql), db::ParamStyle::AsWritten).execute();
        t.commit();
    }
    m_closer.stop();
    bool apertaDopoRifiuto = false;
    QTimer spia;
    spia.setInterval(10);
    QObject::connect(&spia, &QTimer::timeout, [&] {
        // Waits until the cleaning form is the active modal window, then stops the spy so the
        // scenario runs only once.
        auto *f = qobject_cast<grid::TPulisciQmtGridForm *>(QApplication::activeModalWidget());
        if (!f)
            return;
        spia.stop();
        f->BitBtnPulisci->click(); // no user chosen
        const QList<QListWidgetItem *> voci = f->ListBoxUtenti->findItems(QStringLiteral("1 - "), Qt::MatchStartsWith);
        if (voci.isEmpty()) {
            ADD_FAILURE() << "no entry for user 1";
            f->reject();
            return;
        }
        f->ListBoxUtenti->setCurrentItem(voci.first());
        f->CheckBoxSpecSit->setChecked(true);
        // With the specific situation checked, "tre" is refused as not an integer, and the form
        // must still be visible afterwards.
        f->EditSituazione->setText(QStringLiteral("tre"));
        f->BitBtnPulisci->click();
        apertaDopoRifiuto = f->isVisible();
        f->EditSituazione->setText(QStringLiteral("3"));
        // Yes answers the confirmation that the valid situation 3 raises.
        m_services.messages().queueAnswer(platform::Answer::Yes);
        f->BitBtnPulisci->click();
    });
    spia.start();
    EXPECT_EQ(ShowPulisciQmtGridFormX(1, 0), 0);
    spia.stop();
    EXPECT_TRUE(apertaDopoRifiuto);
    const QList<platform::RecordedMessage> m = m_services.messages().messages();
    // The four messages in order: no user chosen, the bad number, the Yes/No confirmation
    // defaulting to No, and the counts.
    ASSERT_EQ(m.size(), 4) << texts().join(QStringLiteral("\n|")).toStdString();
    EXPECT_EQ(m[0].text, QStringLiteral("Selezionare un utente"));
    EXPECT_EQ(m[1].text, QStringLiteral("La situazione deve essere un numero intero: \"tre\""));
    EXPECT_EQ(m[2].buttons, platform::Buttons::YesNoDefaultNo);
    EXPECT_TRUE(m[2].text.startsWith(QStringLiteral("Eliminare gli aspetti griglia e le memorie di ricerca "
                                                    "dell'utente 1 - ")));
    EXPECT_TRUE(m[2].text.endsWith(QStringLiteral(", situazione 3?"))) << m[2].text.toStdString();
    // One layout (user 1, situation 3, A) and one search memory went; user 1's situation 1 rows
    // and user 2's row remain.
    EXPECT_EQ(m[3].text,
              QStringLiteral("Pulizia effettuata\rAspetti griglia eliminati: 1\rMemorie di ricerca eliminate: 1"));

    db::Attachment a;
    a.connect(m_host.file(QStringLiteral("dati/archivio.fdb")), context::adminLoginParams());
    db::Transaction t(a);
    const db::FieldValue rimaste = db::queryValue(
        t, QStringLiteral("SELECT LIST(CODICEUTENTE || '/' || CODICESITUAZIONE || '/' || NOMECAMPO, ' ') FROM "
                          "(SELECT * FROM STOASP1 ORDER BY CODICEUTENTE, CODICESITUAZIONE, NOMECAMPO)"));
    // LIST over the ordered rows gives user/situation/field for what is left, matching the counts
    // the cleaning reported.
    EXPECT_EQ(db::toText(rimaste), QStringLiteral("1/1/A 1/1/B 2/3/A"));
}

} // namespace
