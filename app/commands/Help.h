#pragma once

// What the launcher says about itself: one table of commands, with their
// usage lines, options and exit codes. `vardof --help`, `vardof COMMAND
// --help`, every "uso:" of a bad usage and the check of the options read
// it; the man page doc/vardof.1 says the same (a test compares them).

#include <QStringList>

#include <optional>
#include <vector>

namespace vardof::app {

struct HelpOption
{
    const char *name;     // "--scarti"
    const char *argument; // "FILE", "FORMATO FILE"; "" when the option takes none
    const char *text;
    int words() const; // how many words follow the option
};

struct HelpExit
{
    const char *codes; // "0", "130, 143"
    const char *text;
};

// A command line that runs on the demo environment (vardof demo), from the
// host folder, and what it does.
struct HelpExample
{
    const char *line; // after "vardof "
    const char *text;
};

struct HelpCommand
{
    const char *name;               // the word after "vardof"; FUNZIONE stands for the thirteen exports
    std::vector<const char *> uses; // usage lines, after "vardof "
    const char *summary;            // one line for the list of commands
    const char *description;
    std::vector<HelpOption> options;
    std::vector<HelpExit> exits;
    std::vector<HelpExample> examples;   // in the order they run on a fresh demo
    int (*run)(const QStringList &args); // nullptr: the launcher runs it itself
};

// Every command, in the order --help lists them.
const std::vector<HelpCommand> &helpCommands();
// The command named `name` (an export's name finds the FUNZIONE row).
const HelpCommand *findHelpCommand(const QString &name, bool isEntry);

// vardof --help, on standard output.
void printGeneralHelp();
// vardof COMMAND --help, on standard output.
void printCommandHelp(const HelpCommand &command);
// The usage lines of a command on standard error, for a bad usage, after
// `reason` when one is given; returns 2.
// `given` is the name on the command line when it is not `command` (an
// export's, for FUNZIONE).
int usageError(const char *command, const QString &reason = QString(), const QString &given = QString());
// The short usage of the launcher on standard error; returns 2.
int launcherUsageError();

// Checks the options of a command before it runs: --help (or -h) prints
// its help and gives 0; an option it does not have, or one without the
// words it needs, is named on standard error with the usage and gives 2.
// Nothing: the command may run.
// `given` is the name on the command line (an export's, for FUNZIONE).
std::optional<int> checkOptions(const HelpCommand &command, const QString &given, const QStringList &args);

} // namespace vardof::app
