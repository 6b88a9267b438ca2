/*
 * Builds a throwaway host folder on the private server and offers helpers to run the launcher
 * there and to read its databases. The constructor names the folder from the process id and a
 * counter, runs the launcher's demo command into it, moves the branch database into a folder of
 * its own, points the archive's two setting tables at the new path, opens file permissions and
 * writes one dati.ini per folder. Launcher runs take their environment from ambiente() and are
 * collected by attendi; the destructor deletes the whole folder.
 */
#include "ServerHost.h"

#include "db/Error.h"
#include "db/Statement.h"
#include "support/FbFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <stdexcept>

namespace vardof::test {

namespace {

// Paired with the process id, this gives every ServerHost a distinct folder, both across test
// processes and across hosts made in one process.
std::atomic<int> g_serie{0};

void scriviDatiIni(const QString &cartella, const QString &file)
{
    QFile f(cartella + QStringLiteral("dati.ini"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("dati.ini non scrivibile in " + cartella.toStdString());
    // The server name carries the port, the alias is the file's own path:
    // the server reaches the same folder.
    const QString prefisso = serverPrefix(); // "localhost/PORT:"
    // left() drops the prefix's trailing colon, so "Nome Server" gets only host and port; lines
    // end in CRLF.
    const QString testo = QStringLiteral("[CONFIG]\r\nNome Server=%1\r\nAlias=%2\r\n")
                              .arg(prefisso.left(prefisso.size() - 1), cartella + file);
    f.write(testo.toLatin1());
}

void apriATutti(const QString &file)
{
    // Read and write for owner, group and others, so the server's process can open the databases
    // whatever user it runs as.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
}

} // namespace

QString vardofExe()
{
    return QStringLiteral(VARDOF_EXE);
}

ServerHost::ServerHost(int righeDemo)
{
    if (serverPrefix().isEmpty() || serverDir().isEmpty())
        throw std::runtime_error("nessun server privato");
    m_dir =
        QDir(serverDir())
            .filePath(QStringLiteral("host-%1-%2/").arg(QCoreApplication::applicationPid()).arg(g_serie.fetch_add(1)));
    // Clears anything left in a folder of the same name before the demo is built into it.
    QDir(m_dir).removeRecursively();
    QDir().mkpath(m_dir);

    QProcess demo;
    demo.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    demo.start(vardofExe(), {QStringLiteral("--host"), m_dir, QStringLiteral("demo"), QStringLiteral("--rows"),
                             QString::number(righeDemo)});
    const Uscita u = attendi(demo, 120000);
    if (u.codice != 0)
        throw std::runtime_error("demo non creato: " + u.err.toStdString());

    // The branch database gets a folder of its own: every file of a folder
    // goes where that folder's dati.ini says.
    QDir().mkpath(m_dir + QStringLiteral("filiale"));
    if (!QFile::rename(m_dir + QStringLiteral("dati/filiale.fdb"), filiale()))
        throw std::runtime_error("filiale.fdb non spostato");
    {
        db::Attachment a;
        a.connect(archivio(), adminParams());
        db::Transaction t(a);
        // Both setting tables name the branch database by path; without these updates they would
        // still point at dati/filiale.fdb, which the rename has just moved away.
        db::executeSql(t, QStringLiteral("UPDATE STOAGGFDBFDB SET ARCHIVIOTABELLAFDB2='%1'").arg(filiale()));
        db::executeSql(t, QStringLiteral("UPDATE STOAGGSINCRODBFAST SET DBDESTINAZIONE='%1'").arg(filiale()));
        t.commit();
    }

    for (const QString &f : {m_dir + QStringLiteral("user/user.fdb"), archivio(), filiale()})
        apriATutti(f);
    scriviDatiIni(m_dir + QStringLiteral("user/"), QStringLiteral("user.fdb"));
    scriviDatiIni(m_dir + QStringLiteral("dati/"), QStringLiteral("archivio.fdb"));
    scriviDatiIni(m_dir + QStringLiteral("filiale/"), QStringLiteral("filiale.fdb"));
}

ServerHost::~ServerHost()
{
    QDir(m_dir).removeRecursively();
}

db::Attachment ServerHost::connetti(const QString &file) const
{
    db::Attachment a;
    a.connect(serverPrefix() + file, db::loginParams(QStringLiteral("SYSDBA"), serverPassword()));
    return a;
}

QProcessEnvironment ServerHost::ambiente() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VARDOF_DB_PASSWORD"), serverPassword());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Any inherited value is dropped, so the host folder comes only from the --host argument that
    // avvia passes.
    env.remove(QStringLiteral("VARDOF_HOST_DIR"));
    // The extra variables go in last and override anything of the same name set above.
    for (const QString &k : m_extra.keys())
        env.insert(k, m_extra.value(k));
    return env;
}

std::unique_ptr<QProcess> ServerHost::avvia(const QStringList &argomenti) const
{
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(ambiente());
    p->start(vardofExe(), QStringList{QStringLiteral("--host"), m_dir} + argomenti);
    // Returns once the process has started or 30 s have passed; the caller then reads or waits on
    // it.
    p->waitForStarted(30000);
    return p;
}

Uscita ServerHost::esegui(const QStringList &argomenti, int timeoutMs) const
{
    std::unique_ptr<QProcess> p = avvia(argomenti);
    return attendi(*p, timeoutMs);
}

Uscita attendi(QProcess &p, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    Uscita u;
    // A process already seen to end answers false to waitForFinished().
    if (p.state() != QProcess::NotRunning && !p.waitForFinished(timeoutMs)) {
        // Timed out: the process is killed, given up to 10 s more to end, and reported with codice
        // -1.
        p.kill();
        p.waitForFinished(10000);
        u.codice = -1;
    } else {
        // A crash counts as -1 even though QProcess still reports an exit code.
        u.codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    u.millisecondi = clock.elapsed();
    u.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    u.err = QString::fromLocal8Bit(p.readAllStandardError());
    return u;
}

void esegui(db::Attachment &att, const QString &sql)
{
    db::Transaction t(att);
    db::executeSql(t, sql);
    t.commit();
}

qint64 numero(db::Attachment &att, const QString &sql)
{
    db::Transaction t(att);
    const db::FieldValue v = db::queryValue(t, sql);
    // -1 when the query returns no row or its value cannot be read as an integer.
    return v ? db::toInt64(*v).value_or(-1) : -1;
}

QStringList colonna(db::Attachment &att, const QString &sql)
{
    db::Transaction t(att);
    db::Statement s(t, sql, db::ParamStyle::AsWritten);
    db::ResultSet rs = s.open();
    QStringList out;
    while (rs.next())
        out << rs.text(0);
    return out;
}

Impronta impronta(db::Attachment &att, const QString &tabella, const QString &espressione, const QString &filtro)
{
    db::Transaction t(att);
    // MOD keeps each row's hash below 1000000007, so the sum of many rows stays within 64 bits;
    // COALESCE turns an empty table into 0. WHERE is added only when a filter is given.
    db::Statement s(t,
                    QStringLiteral("SELECT COUNT(*), COALESCE(SUM(MOD(HASH(%1), 1000000007)), 0) FROM %2%3")
                        .arg(espressione, tabella, filtro.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filtro),
                    db::ParamStyle::AsWritten);
    db::ResultSet rs = s.open();
    Impronta i;
    if (rs.next()) {
        // -1 marks a value that could not be read as an integer; with no row at all both fields
        // stay 0.
        i.righe = rs.toInt64(0).value_or(-1);
        i.somma = rs.toInt64(1).value_or(-1);
    }
    return i;
}

} // namespace vardof::test
