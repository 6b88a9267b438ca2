// Users making tables at the same time, each its own: the answer tables of
// chained queries (TMP_RSUCC), the export of an answer into a table, the
// work table an import makes from its file's header. All must succeed. Created inside the query's
// snapshot transaction, a table that another user created and committed
// after that snapshot began made the server refuse the creation with an
// update conflict ("deadlock / update conflicts with concurrent update").

#include "ServerHost.h"

#include "support/FbFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace vardof;
using namespace vardof::test;

namespace {

// Every user of `utenti` runs `modo` of the operator for a few seconds at
// once: each made tables, none was refused.
void tuttiInsieme(const QString &modo, const QList<int> &utenti)
{
    ServerHost host;
    std::vector<std::unique_ptr<QProcess>> processi;
    for (int utente : utenti) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(OPERATORE_EXE), {modo, serverPrefix() + host.archivio(), serverPassword(),
                                                 QStringLiteral("8"), QString::number(utente)});
        processi.push_back(std::move(p));
    }
    static const QRegularExpression conti(QStringLiteral("FATTE ([0-9]+) .* CONFLITTI ([0-9]+) ERRORI ([0-9]+)"));
    for (auto &p : processi) {
        const Uscita u = attendi(*p, 120000);
        const QRegularExpressionMatch m = conti.match(u.out);
        ASSERT_TRUE(m.hasMatch()) << u.out.toStdString() << u.err.toStdString();
        EXPECT_GT(m.captured(1).toInt(), 0);
        EXPECT_EQ(m.captured(2).toInt(), 0) << u.out.toStdString() << u.err.toStdString();
        EXPECT_EQ(m.captured(3).toInt(), 0) << u.out.toStdString();
    }
}

TEST(RispostaConcorrente, twoUsersCreatingAnswerTablesAtOnceBothSucceed)
{
    if (serverPrefix().isEmpty())
        GTEST_SKIP() << "nessun server privato (VARDOF_TEST_FB_PORT non impostata)";
    tuttiInsieme(QStringLiteral("query"), {21, 22});
}

TEST(RispostaConcorrente, usersExportingAnswersIntoTablesAtOnceAllSucceed)
{
    if (serverPrefix().isEmpty())
        GTEST_SKIP() << "nessun server privato (VARDOF_TEST_FB_PORT non impostata)";
    tuttiInsieme(QStringLiteral("esporta"), {31, 32, 33, 34});
}

// Four imports with work tables at once, three files each: every table
// made or found once, every row in. `stessoNome`: the four import files of
// the same name (the same work table) rather than each its own.
void importaInsieme(bool stessoNome)
{
    ServerHost host;
    const QString intestazione = QStringLiteral("*A15_CODICE;A60_DESCRIZIONE;N2_PREZZO\n");
    std::vector<std::unique_ptr<QProcess>> processi;
    for (int p = 1; p <= 4; ++p) {
        const QString cartella = host.lavoro() + QStringLiteral("posto%1/").arg(p);
        QDir().mkpath(cartella);
        QStringList comandi;
        for (int i = 1; i <= 3; ++i) {
            const QString nome =
                stessoNome ? QStringLiteral("comune%1").arg(i) : QStringLiteral("p%1n%2").arg(p).arg(i);
            QFile f(cartella + nome + QStringLiteral(".csv"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write((intestazione + QStringLiteral("P%1R%2;articolo;1,50\n").arg(p).arg(i)).toLatin1());
        }
        // One workstation imports its three files one after the other.
        auto sh = std::make_unique<QProcess>();
        sh->setProcessEnvironment(host.ambiente());
        QString script;
        for (int i = 1; i <= 3; ++i) {
            const QString nome =
                stessoNome ? QStringLiteral("comune%1").arg(i) : QStringLiteral("p%1n%2").arg(p).arg(i);
            script += QStringLiteral("\"$0\" --host \"$1\" importa-tabella \"$2%1.csv\" --crea-tmp --utente %2 || "
                                     "echo FALLITO %1; ")
                          .arg(nome)
                          .arg(1 + p % 2);
        }
        sh->start(QStringLiteral("sh"), {QStringLiteral("-c"), script, vardofExe(), host.dir(), cartella});
        processi.push_back(std::move(sh));
    }
    for (auto &p : processi) {
        const Uscita u = attendi(*p, 180000);
        EXPECT_EQ(u.codice, 0);
        EXPECT_FALSE(u.out.contains(QLatin1String("FALLITO"))) << u.out.toStdString() << u.err.toStdString();
        EXPECT_EQ(u.out.count(QLatin1String("Importazione effettuata")), 3) << u.out.toStdString();
    }
    db::Attachment att = host.connetti(host.archivio());
    const qint64 tabelle = numero(att, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME "
                                                      "STARTING WITH 'TMP_P' OR RDB$RELATION_NAME STARTING WITH "
                                                      "'TMP_COMUNE'"));
    EXPECT_EQ(tabelle, stessoNome ? 3 : 12);
    qint64 righe = 0;
    for (const QString &t : colonna(att, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                                        "RDB$RELATION_NAME STARTING WITH 'TMP_P' OR "
                                                        "RDB$RELATION_NAME STARTING WITH 'TMP_COMUNE'")))
        righe += numero(att, QStringLiteral("SELECT COUNT(*) FROM ") + t);
    EXPECT_EQ(righe, 12);
}

TEST(RispostaConcorrente, usersImportingIntoWorkTablesOfTheirOwnAtOnceAllSucceed)
{
    if (serverPrefix().isEmpty())
        GTEST_SKIP() << "nessun server privato (VARDOF_TEST_FB_PORT non impostata)";
    importaInsieme(false);
}

TEST(RispostaConcorrente, usersImportingIntoTheSameWorkTableAtOnceAllSucceed)
{
    if (serverPrefix().isEmpty())
        GTEST_SKIP() << "nessun server privato (VARDOF_TEST_FB_PORT non impostata)";
    importaInsieme(true);
}

} // namespace
