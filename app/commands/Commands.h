#pragma once

// Command-line runs of the engines, with the same code paths as the windows.
// Each returns the process exit code: 0 success, 1 the run refused or failed,
// 2 bad usage. `args` are the words after the command name. Messages for the
// user go to standard error in Italian, results and logs to standard output.

#include "platform/RunFeedback.h"

#include <QStringList>

#include <limits>
#include <memory>
#include <optional>

namespace vardof::context {
class TTabForm;
}
namespace vardof::db {
class Transaction;
}

namespace vardof::app {

int commandImport(
    const QStringList
        &args); // vardof import DATAFILE [--salta-prima-riga] [--scarti FILE] [--max-errori N] [--utente N]
int commandConvert(
    const QStringList &args); // vardof convert SOURCE [DEST] [--salta-prima-riga] [--intestazione] [--carattere C]
int commandSync(const QStringList &args);       // vardof sync [--utente N]
int commandAggiorna(const QStringList &args);   // vardof aggiorna CODICE [--utente N]
int commandPulisciTmp(const QStringList &args); // vardof pulisci-tmp [--utente N]
int commandQuery(
    const QStringList
        &args); // vardof query --importa FILE | CODICE --sql | --elenco | CODICE --esporta FORMATO FILE [--utente N]
int commandSql(
    const QStringList &
        args); // vardof sql --elenco | CODICE [--param NOME=VALORE]... [--tutte-le-righe] [--esporta csv FILE] [--utente N]
int commandImportaTabella(
    const QStringList
        &args); // vardof importa-tabella TABELLA FILE [--salta-prima-riga] [--crea-tmp] [--scarti FILE] [--utente N]

// SIGINT and SIGTERM, one way for every command. The launcher records the
// signal (platform/Signals.h); each run sees it through its feedback's
// interruption request and stops at its next row. What the run wrote is
// then undone: a command's commit point goes through commitSeNonInterrotto,
// so a signal that came during the run's last statement still rolls it
// back; and the launcher turns the status of a command during which a
// signal arrived into 130 or 143 (esitoComando), whatever the command
// returned on its way out. A run past its point of no return (its commit
// sent, its file in place) is settled (platform::settleRun): a signal
// after that undoes nothing and changes no status.
bool interrotto();
// Commits `tra` when no signal arrived, the run settled first; otherwise
// rolls back what it holds and prints "Elaborazione interrotta: ..."
// (nothing of the run is kept). True when committed. The commit's failure
// is thrown as db::Error.
bool commitSeNonInterrotto(db::Transaction &tra);
// A point of a run where a test may have the process send itself SIGTERM:
// when the environment variable VARDOF_PROVA_SEGNALE names `punto`, the
// signal is sent and waited for, so a script tries a run stopped exactly
// there without guessing at times. Nothing otherwise.
void puntoDiProva(const char *punto);
// The line a run prints when a signal made it undo its work.
void printAnnullata();
// 128 + the signal (130, 143) once one arrived, else `status`.
int esitoComando(int status);

// Parses "--utente N" out of args (default: the demo user 1); false on a
// bad number, after saying why on standard error.
bool takeUserOption(QStringList &args, int &user);

// The whole number `testo` given for `nome` (an option such as "--rows", or
// a word of the usage line such as CODICE), from `minimo` to `massimo`;
// nothing when it is not one, and `motivo` says why in Italian, for
// usageError ("--rows vuole un numero intero maggiore di 0: \"abc\"").
std::optional<qint64> leggiIntero(const QString &nome, const QString &testo, QString &motivo,
                                  qint64 minimo = std::numeric_limits<int>::min(),
                                  qint64 massimo = std::numeric_limits<int>::max());
// The reasons of a bad usage that every command gives alike.
QString argomentoInPiu(const QString &argomento); // argomento in più: "c"
QString mancaArgomento(const QString &nome);      // manca CODICE

// One line of results on standard output, flushed at once.
void printLine(const QString &line);
// A message for the user on standard error, escaped as testoTerminale does.
void printError(const QString &text);

// Text for the terminal: control characters that came from the user's
// files (ESC, BEL, a lone CR, NUL...) would drive the terminal instead of
// being read, so each is shown as \xHH. Line feeds, CR LF and tabs stay.
QString testoTerminale(const QString &text);

// The command-line feedback with every line and message shown escaped. A
// command asks nothing: its run was asked for, so a confirmation is
// answered yes without a word, and a warning that asks whether to go on is
// told and answered yes.
class TerminalFeedback : public platform::CommandLineFeedback
{
public:
    void line(const QString &text) override;
    platform::Answer ask(platform::MessageKind kind, const QString &text, platform::Buttons buttons) override;
};

// Messages of the platform (standard error) shown escaped from now on.
void installTerminalMessages();

// The user's work context with the archive open, as an entry builds it;
// nullptr when it could not be built or connected (why is already shown).
std::unique_ptr<context::TTabForm> openUserContext(int user);

} // namespace vardof::app
