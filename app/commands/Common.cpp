/*
 * Shared helpers of the command-line runs: reading --utente and bounded whole numbers with an
 * Italian reason, escaping control characters before any text reaches the terminal, opening the
 * user's work context, and the signal handling around a run's commit. testoTerminale is the one
 * escaping step: printLine, printError, TerminalFeedback and the TerminalMessages wrapper all pass
 * their texts through it. interrotto and esitoComando read the platform's signal record, while
 * commitSeNonInterrotto asks platform::settleRun whether to commit or roll back.
 */
#include "commands/Commands.h"

#include "context/RifiutoApertura.h"
#include "db/Attachment.h"
#include "db/Error.h"
#include "db/Transaction.h"
#include "entry/Context.h"
#include "params/TTabXForm.h"
#include "platform/HostPaths.h"
#include "platform/Messages.h"
#include "platform/Services.h"
#include "platform/Signals.h"

#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <thread>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace vardof::app {

// user is set to 1 before any check, so it holds the default on every return. When --utente is the
// last word, false comes back with args untouched. Otherwise both words leave args before the
// number is judged, e.g. "--utente abc" prints '--utente vuole un numero intero: "abc"'.
bool takeUserOption(QStringList &args, int &user)
{
    user = 1;
    const qsizetype i = args.indexOf(QStringLiteral("--utente"));
    if (i < 0)
        return true;
    if (i + 1 >= args.size())
        return false;
    QString motivo;
    const std::optional<qint64> numero = leggiIntero(QStringLiteral("--utente"), args.at(i + 1), motivo);
    args.remove(i, 2);
    if (!numero) {
        printError(motivo);
        return false;
    }
    user = int(*numero);
    return true;
}

// toLongLong fails on anything not a whole number, even past qint64; a parsed number outside
// minimo..massimo fails too. With minimo 1, "0" gives 'vuole un numero intero maggiore di 0: "0"';
// "fino a" is added only for a parsed number that is too big.
std::optional<qint64> leggiIntero(const QString &nome, const QString &testo, QString &motivo, qint64 minimo,
                                  qint64 massimo)
{
    bool ok = false;
    const qint64 numero = testo.toLongLong(&ok);
    if (ok && numero >= minimo && numero <= massimo)
        return numero;
    QString vuole = QStringLiteral("un numero intero");
    if (minimo == 1)
        vuole += QStringLiteral(" maggiore di 0");
    else if (minimo > std::numeric_limits<int>::min())
        vuole += QStringLiteral(" maggiore o uguale a %1").arg(minimo);
    if (ok && numero > massimo)
        vuole += QStringLiteral(" fino a %1").arg(massimo);
    motivo = QStringLiteral("%1 vuole %2: \"%3\"").arg(nome, vuole, testo);
    return std::nullopt;
}

QString argomentoInPiu(const QString &argomento)
{
    return QStringLiteral("argomento in più: \"%1\"").arg(argomento);
}

QString mancaArgomento(const QString &nome)
{
    return QStringLiteral("manca %1").arg(nome);
}

namespace {

// C0 controls, DEL and the C1 range 0x80 to 0x9F.
bool daMostrareEscaped(char16_t c)
{
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

// Forwards to the messages it replaced, with the texts escaped.
class TerminalMessages : public platform::IMessages
{
public:
    explicit TerminalMessages(std::shared_ptr<platform::IMessages> inner) : m_inner(std::move(inner)) { }
    platform::Answer show(platform::MessageKind kind, const QString &caption, const QString &text,
                          platform::Buttons buttons) override
    {
        return inner().show(kind, testoTerminale(caption), testoTerminale(text), buttons);
    }
    std::optional<QString> input(const QString &caption, const QString &prompt, const QString &defaultValue) override
    {
        return inner().input(testoTerminale(caption), testoTerminale(prompt), testoTerminale(defaultValue));
    }

private:
    // m_inner is null when no service was installed before; a StderrMessages kept for the whole
    // process then takes its place.
    platform::IMessages &inner()
    {
        if (m_inner)
            return *m_inner;
        static platform::StderrMessages fallback;
        return fallback;
    }
    std::shared_ptr<platform::IMessages> m_inner;
};

} // namespace

// Works on UTF-16 code units, so anything above U+009F, surrogate halves included, passes
// unchanged. An escaped unit becomes \x and two uppercase hex digits: ESC gives \x1B, NUL \x00. A
// CR is kept only when a LF follows it, so a CR at the very end is escaped.
QString testoTerminale(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool crlf = c == u'\r' && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n');
        if (c == u'\n' || c == u'\t' || crlf || !daMostrareEscaped(c))
            out += QChar(c);
        else
            out += QStringLiteral("\\x") + QString::number(int(c), 16).toUpper().rightJustified(2, u'0');
    }
    return out;
}

void TerminalFeedback::line(const QString &text)
{
    platform::CommandLineFeedback::line(testoTerminale(text));
}

// An Ok-only notice is shown as usual. For any other buttons a non-confirmation is shown as an Ok
// notice, a confirmation is not shown at all, and Yes is returned as platform::fitAnswer maps it
// onto the buttons offered.
platform::Answer TerminalFeedback::ask(platform::MessageKind kind, const QString &text, platform::Buttons buttons)
{
    if (buttons == platform::Buttons::Ok)
        return platform::CommandLineFeedback::ask(kind, testoTerminale(text), buttons);
    if (kind != platform::Confirmation)
        platform::CommandLineFeedback::ask(kind, testoTerminale(text), platform::Buttons::Ok);
    return platform::fitAnswer(buttons, platform::Answer::Yes);
}

// Only the first call wraps the current service; later calls return at once.
void installTerminalMessages()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // The replaced service is kept and called: only the texts change.
    std::shared_ptr<platform::IMessages> previous = platform::setMessages(nullptr);
    platform::setMessages(std::make_shared<TerminalMessages>(std::move(previous)));
}

void printLine(const QString &line)
{
    std::fputs(testoTerminale(line).toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void printError(const QString &text)
{
    std::fputs((testoTerminale(text) + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
}

// Checks with a user-parameter store that the user and the archive exist, then builds the context;
// a db::Error in either phase is shown and gives nullptr.
std::unique_ptr<context::TTabForm> openUserContext(int user)
{
    // The library's entries keep the open-or-create procedure for their
    // host; a command given an unknown user or a missing archive says so
    // instead of creating an empty archive wherever it was started.
    try {
        params::TTabXForm store(platform::boxFeedback());
        if (!store.userDatabaseOpen())
            return nullptr; // why is already shown
        store.SetUserPerNum(user);
        if (store.GetNomeUser().isEmpty()) {
            platform::error(entry::messaggioUtenteSconosciuto(user));
            return nullptr;
        }
        const QString archivio = store.CaricaParametro(QStringLiteral("Archivio")).trimmed();
        if (archivio.isEmpty()) {
            platform::error(QStringLiteral("Archivio dell'utente %1 non indicato").arg(user));
            return nullptr;
        }
        const QString locale = platform::toNativeLocal(archivio);
        // A local archive name is refused when neither the file nor a dati.ini in its folder
        // exists; other names are left to the connection.
        if (db::Attachment::isLocalName(archivio) && !QFileInfo::exists(locale)
            && !QFileInfo::exists(QFileInfo(locale).absolutePath() + QStringLiteral("/dati.ini"))) {
            platform::error(context::messaggioRifiuto({context::CausaRifiuto::Inesistente, archivio, QString()}));
            return nullptr;
        }
    } catch (const db::Error &e) {
        platform::error(e.message());
        return nullptr;
    }
    std::unique_ptr<context::TTabForm> context;
    try {
        context = entry::CreaContestoLavoro(user, platform::boxFeedback());
    } catch (const db::Error &e) {
        platform::error(e.message());
        return nullptr;
    }
    if (!context || !context->isConnected())
        return nullptr;
    return context;
}

bool interrotto()
{
    return platform::interruptSignal() != 0;
}

void printAnnullata()
{
    printLine(QStringLiteral("Elaborazione interrotta: le modifiche dell'elaborazione sono state annullate"));
}

// settleRun false means a signal came first: whatever is active is rolled back, a failing rollback
// ignored. An inactive transaction is neither rolled back nor committed, yet the result still
// follows settleRun.
bool commitSeNonInterrotto(db::Transaction &tra)
{
    if (!platform::settleRun()) {
        try {
            if (tra.isActive())
                tra.rollback();
        } catch (const db::Error &) {
            // The connection is gone: the server drops what it held.
        }
        printAnnullata();
        return false;
    }
    if (tra.isActive())
        tra.commit();
    return true;
}

void puntoDiProva(const char *punto)
{
    // The variable is read once per process; on Windows the point does nothing.
    static const QByteArray richiesto = qgetenv("VARDOF_PROVA_SEGNALE");
    if (richiesto.isEmpty() || richiesto != punto)
        return;
#ifndef _WIN32
    ::kill(::getpid(), SIGTERM);
    // The signal is taken by the launcher's own thread: the run goes on
    // once that thread has seen it, as if it had come from outside now.
    while (!platform::signalArrived())
        std::this_thread::yield();
#endif
}

int esitoComando(int status)
{
    return interrotto() ? platform::interruptExitCode() : status;
}

} // namespace vardof::app
