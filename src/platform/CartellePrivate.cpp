#include "platform/CartellePrivate.h"

#include <QDir>
#include <QFile>
#include <QList>

#ifndef _WIN32
#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vardof::platform {

namespace {

// Where Firebird puts its lock files when FIREBIRD_LOCK is not set.
#ifdef _WIN32
const char *const kBlocchiPredefinita = "C:\\ProgramData\\firebird";
#else
const char *const kBlocchiPredefinita = "/tmp/firebird";
#endif

} // namespace

bool modalitaCondivisa(const QByteArray &firebirdConf)
{
    bool condivisa = false; // the engine's default is Super
    const QList<QByteArray> righe = firebirdConf.split('\n');
    for (const QByteArray &grezza : righe) {
        const QByteArray riga = grezza.trimmed();
        if (riga.isEmpty() || riga.startsWith('#'))
            continue;
        const qsizetype uguale = riga.indexOf('=');
        if (uguale < 0 || riga.left(uguale).trimmed().toLower() != "servermode")
            continue;
        QByteArray valore = riga.mid(uguale + 1);
        if (const qsizetype commento = valore.indexOf('#'); commento >= 0)
            valore.truncate(commento);
        valore = valore.trimmed().toLower();
        // The last setting counts, as for the engine.
        condivisa =
            valore == "classic" || valore == "superclassic" || valore == "multiprocess" || valore == "threadedshared";
    }
    return condivisa;
}

QString cartellaBlocchiFirebird()
{
    const QByteArray impostata = qgetenv("FIREBIRD_LOCK");
    return impostata.isEmpty() ? QString::fromLatin1(kBlocchiPredefinita) : QFile::decodeName(impostata);
}

#ifdef _WIN32

void preparaCartellePrivate() { }

#else

namespace {

// A folder of this account alone: made 0700, or already there as a real
// folder (not a link) that this account owns, then kept at 0700.
bool cartellaDellAccount(const QByteArray &percorso)
{
    if (::mkdir(percorso.constData(), 0700) == 0)
        return ::chmod(percorso.constData(), 0700) == 0;
    if (errno != EEXIST)
        return false;
    struct stat info;
    if (::lstat(percorso.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    return (info.st_mode & 0777) == 0700 || ::chmod(percorso.constData(), 0700) == 0;
}

bool giaDellAccount(const QByteArray &percorso)
{
    struct stat info;
    return ::stat(percorso.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

QByteArray nomeAccount()
{
    if (const passwd *utente = ::getpwuid(::geteuid()))
        return QByteArray(utente->pw_name);
    return QByteArray::number(qulonglong(::geteuid()));
}

// The runtime folder: the session's when it is this account's, else the
// one Qt falls back to, else a new one of its own (the fallback's name is
// taken by another account).
QByteArray cartellaRuntime()
{
    const QByteArray sessione = qgetenv("XDG_RUNTIME_DIR");
    if (!sessione.isEmpty() && giaDellAccount(sessione))
        return sessione;
    const QByteArray temporanea = QFile::encodeName(QDir::tempPath());
    const QByteArray ripiego = temporanea + "/runtime-" + nomeAccount();
    if (cartellaDellAccount(ripiego)) {
        qputenv("XDG_RUNTIME_DIR", ripiego);
        return ripiego;
    }
    QByteArray modello = ripiego + "-XXXXXX";
    if (::mkdtemp(modello.data())) {
        qputenv("XDG_RUNTIME_DIR", modello);
        return modello;
    }
    return QByteArray();
}

// The firebird.conf the embedded engine reads: in its root folder, which
// FIREBIRD names or the installation fixes.
QByteArray configurazioneMotore()
{
    QString file;
    if (const QByteArray radice = qgetenv("FIREBIRD"); !radice.isEmpty())
        file = QFile::decodeName(radice) + QStringLiteral("/firebird.conf");
#ifdef VARDOF_FIREBIRD_CONF
    else
        file = QStringLiteral(VARDOF_FIREBIRD_CONF);
#endif
    QFile conf(file);
    if (file.isEmpty() || !conf.open(QIODevice::ReadOnly))
        return QByteArray();
    return conf.readAll();
}

} // namespace

void preparaCartellePrivate()
{
    static bool fatto = false;
    if (fatto)
        return;
    fatto = true;
    const QByteArray runtime = cartellaRuntime();
    if (runtime.isEmpty() || !qEnvironmentVariableIsEmpty("FIREBIRD_LOCK") || modalitaCondivisa(configurazioneMotore()))
        return;
    const QByteArray blocchi = runtime + "/firebird";
    if (cartellaDellAccount(blocchi))
        qputenv("FIREBIRD_LOCK", blocchi);
}

#endif

} // namespace vardof::platform
