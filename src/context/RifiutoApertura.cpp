/*
 * Sorts a failed open into a CausaRifiuto, using the status codes the error carries and, for a
 * local name, whether the file exists. It then builds the user's message: a first line for the
 * cause, followed by the server's own text. ConnectionAttempts::connect stores the sorted refusal,
 * and ApriOCreaDatabase shows messaggioRifiuto once a failure is final.
 */
#include "context/RifiutoApertura.h"

#include "db/Attachment.h"
#include "platform/CartellePrivate.h"
#include "platform/HostPaths.h"

#include <QFileInfo>

#include <initializer_list>

namespace vardof::context {

namespace {

// The client's status codes this module reads (src/db owns ibase.h).
constexpr long kAlreadyOpened = 335545107L; // isc_already_opened
constexpr long kLogin = 335544472L;         // isc_login
constexpr long kLoginError = 335545106L;    // isc_login_error
constexpr long kNetworkError = 335544721L;  // isc_network_error
constexpr long kNetConnect = 335544722L;    // isc_net_connect_err
constexpr long kNetListen = 335544723L;     // isc_net_connect_listen_err
constexpr long kNetLookup = 335544704L;     // isc_net_lookup_err
constexpr long kSysRequest = 335544373L;    // isc_sys_request
constexpr long kLockDirAccess = 335544992L; // isc_lock_dir_access
constexpr long kIoError = 335544344L;       // isc_io_error
constexpr long kIoOpen = 335544734L;        // isc_io_open_err

// True as soon as the error carries any one of the listed codes; an empty list gives false.
bool haUno(const db::Error &e, std::initializer_list<long> codici)
{
    for (long c : codici)
        if (e.hasGdsCode(c))
            return true;
    return false;
}

} // namespace

RifiutoApertura classificaRifiuto(const db::Error &e, const QString &nome)
{
    RifiutoApertura r;
    r.nome = nome;
    r.testo = e.message();
    // The lock-folder check and the file-exists check apply only to local names. A missing file on
    // a server shows only through the pair of I/O codes tested further down.
    const bool locale = db::Attachment::isLocalName(nome);
    // The first match wins, so the order is a rule. An error carrying both the in-use code and a
    // network code counts as InUso. A local name whose file is missing but whose error carries
    // kLockDirAccess counts as CartellaBlocchi, not Inesistente.
    if (e.hasGdsCode(kAlreadyOpened))
        r.causa = CausaRifiuto::InUso;
    else if (haUno(e, {kLogin, kLoginError}))
        r.causa = CausaRifiuto::AccessoNegato;
    else if (haUno(e, {kNetworkError, kNetConnect, kNetListen, kNetLookup}))
        r.causa = CausaRifiuto::ServerIrraggiungibile;
    else if (locale && haUno(e, {kSysRequest, kLockDirAccess}))
        r.causa = CausaRifiuto::CartellaBlocchi;
    else if (locale && !QFileInfo::exists(platform::toNativeLocal(nome)))
        r.causa = CausaRifiuto::Inesistente;
    else if (!locale && e.hasGdsCode(kIoError) && e.hasGdsCode(kIoOpen))
        r.causa = CausaRifiuto::Inesistente;
    else
        r.causa = CausaRifiuto::Altro;
    return r;
}

QString messaggioRifiuto(const RifiutoApertura &r)
{
    QString prima;
    switch (r.causa) {
    case CausaRifiuto::InUso:
        prima = QStringLiteral("Impossibile aprire l'archivio \"%1\": è in uso da un altro programma o utente.\n"
                               "Per usarlo da più programmi insieme, raggiungerlo attraverso un server Firebird "
                               "(\"Nome Server\" e \"Alias\" in dati.ini accanto all'archivio).")
                    .arg(r.nome);
        break;
    case CausaRifiuto::AccessoNegato:
        prima = QStringLiteral("Accesso al server negato per l'utente SYSDBA: password errata o utente non definito "
                               "sul server (archivio \"%1\").")
                    .arg(r.nome);
        break;
    case CausaRifiuto::ServerIrraggiungibile:
        prima =
            QStringLiteral("Server non raggiungibile: nessuna risposta dal server dell'archivio \"%1\".").arg(r.nome);
        break;
    case CausaRifiuto::Inesistente:
        // A local name is simply absent. A remote one may also be a file the server could not
        // read, so that message leaves both open.
        prima = db::Attachment::isLocalName(r.nome)
                    ? QStringLiteral("Archivio inesistente: \"%1\".").arg(r.nome)
                    : QStringLiteral("Archivio inesistente o non leggibile sul server: \"%1\".").arg(r.nome);
        break;
    case CausaRifiuto::CartellaBlocchi:
        prima = QStringLiteral("Cartella dei blocchi del motore Firebird non scrivibile: \"%1\" (archivio \"%2\").")
                    .arg(platform::cartellaBlocchiFirebird(), r.nome);
        break;
    case CausaRifiuto::Nessuna:
    // Nessuna shares the generic line, so every case sets prima.
    case CausaRifiuto::Altro: prima = QStringLiteral("Apertura dell'archivio \"%1\" non riuscita.").arg(r.nome); break;
    }
    // The server's text goes on a second line, and only when there is one. The first line alone
    // names the cause, as EsitoApertura::causaDetta expects.
    return r.testo.isEmpty() ? prima : prima + QLatin1Char('\n') + r.testo;
}

} // namespace vardof::context
