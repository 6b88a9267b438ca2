/*
 * Builds the command table that the launcher's help, usage errors and option check all read, and
 * lays it out as terminal text. helpCommands assembles it once from five groups, in the order
 * --help shows them; each HelpCommand carries, in order, its name, usage lines, summary,
 * description, options, exit rows, examples and the function that runs it. printGeneralHelp and
 * printCommandHelp format it with wrapped and optionList within 79 columns; usageError and
 * launcherUsageError write short usage to standard error and return 2; checkOptions refuses any
 * option word the command's row does not list. The FUNZIONE row stands for any export and is found
 * only through isEntry.
 */
#include "commands/Help.h"

#include "commands/Commands.h"

#include <QString>

#include <cstdio>
#include <utility>

namespace vardof::app {

namespace {

const char *const kUtente = "l'utente del programma ospite (1 se omesso)";

// The --utente row each command taking a user lists, so checkOptions accepts "--utente N" and
// skips its one argument word.
HelpOption utente()
{
    return {"--utente", "N", kUtente};
}

// Exit 2 as the commands that share it describe it; query and sql give their own row for 2, since
// a bad format or parameter also yields 2 there.
HelpExit usoErrato()
{
    return {"2", "uso errato: un'opzione sconosciuta, un argomento mancante o non valido"};
}

// An overload of the signal check in Commands.h, told apart by its argument and local to this
// file: the help row for codes 130 and 143 with the command's own text.
HelpExit interrotto(const char *testo)
{
    return {"130, 143", testo};
}

// The interruption text shared by import, aggiorna and importa-tabella, which stop at the next
// row.
const char *const kInterrottoRiga =
    "interrotto da Ctrl+C (130) o da kill (143): l'elaborazione si ferma alla riga successiva "
    "e annulla quello che aveva fatto";

// What the launcher runs itself: an export's window as the host opens it,
// and the demo environment to try the tools on.
std::vector<HelpCommand> launcherCommands()
{
    // The function field is nullptr in both rows, unlike every other group. FUNZIONE's usage line
    // names its placeholder, which usageLines swaps for the export typed; its option list is
    // empty, so checkOptions would accept no option word against it.
    return {
        {"FUNZIONE",
         {"FUNZIONE [UTENTE [IDFINESTRA]]"},
         "apre la finestra di uno strumento, come la apre il programma ospite",
         "Carica libVardoF come fa il programma ospite e chiama la funzione esportata FUNZIONE "
         "(l'elenco con vardof --list) per l'utente UTENTE (1 se omesso); IDFINESTRA è passato alla "
         "funzione come lo passa l'ospite. Si apre la finestra dello strumento; il comando termina "
         "quando la finestra viene chiusa. Serve uno schermo: dove non c'è, xvfb-run -a vardof FUNZIONE 1.",
         {},
         {{"0", "la finestra è stata chiusa"},
          {"1", "la libreria non si carica, non esporta FUNZIONE, o non c'è uno schermo"},
          usoErrato(),
          interrotto("le finestre chiuse da Ctrl+C (130) o da kill (143), come le chiuderebbe l'utente")},
         {{"ShowVardoQueryGenericaFormX 1", "la query generica per l'utente 1 della ditta DEMO"},
          {"ShowVardoSQLFormX 2", "le istruzioni SQL memorizzate, per l'utente 2"}},
         nullptr},
        {"demo",
         {"demo [--rows N] [--ricrea]"},
         "prepara un ambiente dimostrativo nella cartella ospite",
         "Prepara nella cartella ospite un ambiente dimostrativo: user/user.fdb con gli utenti 1 e 2 "
         "della ditta DEMO, l'archivio dati/archivio.fdb con clienti, zone, articoli, listini e ordini, "
         "le cartelle lavoro/, temp/ e bin/, e in lavoro/ un esempio pronto per ogni strumento. "
         "Un ambiente già presente resta com'è.",
         {{"--rows", "N", "le tabelle grandi con N righe (300 se omesso)"},
          {"--ricrea", "", "rifà l'ambiente anche quando è già presente"}},
         {{"0", "l'ambiente è pronto, o era già presente"},
          {"1", "la creazione non è riuscita (il motivo sullo standard error)"},
          usoErrato()},
         {{"demo", "l'ambiente dimostrativo nella cartella ospite"},
          {"demo --ricrea --rows 50", "rifatto da capo, con 50 righe nelle tabelle grandi"}},
         nullptr},
    };
}

// Files brought in: the import with its script, the conversion that
// prepares a file for it.
std::vector<HelpCommand> importCommands()
{
    // Each option spelled here is the only form checkOptions accepts for the command: a flag the
    // command parses but this table lacks is refused as unknown. An argument such as "NOME|N"
    // counts as one word, so "--foglio 2" skips one.
    return {
        {"import",
         {"import FILEDATI [--salta-prima-riga] [--foglio NOME|N] [--scarti FILE] [--max-errori N] [--utente N]"},
         "importa un file dati con il suo script di importazione",
         "Importa FILEDATI nell'archivio dell'utente con lo script di importazione che gli sta accanto "
         "(lo stesso nome con l'estensione .txt), come la finestra di importazione CSV: il riepilogo "
         "dello script e le righe dell'elaborazione vanno sullo standard output, i messaggi sullo "
         "standard error. FILEDATI può essere un foglio di calcolo (.xlsx, .ods, .xls): ogni riga del "
         "foglio è un record, ogni colonna un campo.",
         {{"--salta-prima-riga", "", "la prima riga del file (intestazione) non viene acquisita"},
          {"--foglio", "NOME|N",
           "il foglio da leggere di un foglio di calcolo, per nome o numero (il primo se omesso)"},
          {"--scarti", "FILE",
           "le righe non acquisite vanno in FILE come stanno nel file dati, con il numero di riga "
           "e il motivo in FILE.log"},
          {"--max-errori", "N", "con più di N record falliti l'elaborazione si ferma e annulla le modifiche fatte"},
          utente()},
         {{"0", "ogni riga acquisita, o lasciata com'è come chiede lo script"},
          {"1", "lo script o l'elaborazione rifiutati o falliti, o una riga non acquisita"},
          usoErrato(),
          interrotto(kInterrottoRiga)},
         {{"import lavoro/listino_fornitore.csv --salta-prima-riga",
           "il listino di un fornitore, con la riga d'intestazione, con il suo script listino_fornitore.txt: "
           "aggiunge i prezzi nuovi a LISTINI e aggiorna gli altri"},
          {"import lavoro/listino_fornitore.csv --salta-prima-riga --scarti lavoro/scarti.csv --max-errori 5",
           "lo stesso, le righe non acquisite in lavoro/scarti.csv; con più di 5 errori annulla tutto"}},
         commandImport},
        {"convert",
         {"convert ORIGINE [DESTINAZIONE] [--salta-prima-riga] [--intestazione] [--carattere C]"},
         "converte un file a lunghezza fissa o delimitato",
         "Converte ORIGINE con la definizione che le sta accanto (lo stesso nome con l'estensione "
         ".conf), come la finestra delle conversioni; senza DESTINAZIONE il file convertito sta "
         "accanto all'origine, con l'estensione .dat. Le anomalie vanno sullo standard output e in "
         "Anomalie.txt accanto all'origine. Non legge né scrive database.",
         {{"--salta-prima-riga", "", "la prima riga dell'origine (intestazione) non viene convertita"},
          {"--intestazione", "", "scrive come prima riga i nomi dei campi"},
          {"--carattere", "C", "il carattere che sostituisce \";\" nei valori alfanumerici (\":\" se omesso)"}},
         {{"0", "il file è stato convertito"},
          {"1", "la definizione, l'origine o la destinazione rifiutate, la conversione fallita, o una "
                "riga dell'origine non convertita (troppo lunga, o l'ultima incompleta)"},
          usoErrato(),
          interrotto("interrotto da Ctrl+C (130) o da kill (143): il file di destinazione non viene scritto")},
         {{"convert lavoro/fornitore.prn",
           "il file a lunghezza fissa di un fornitore, con la definizione fornitore.conf, in lavoro/fornitore.dat"},
          {"import lavoro/fornitore.dat", "poi il file convertito, con il suo script fornitore.txt"}},
         commandConvert},
    };
}

// The archive's maintenance runs, each as "Elabora" of its window.
std::vector<HelpCommand> maintenanceCommands()
{
    // These rows list only --utente, so checkOptions refuses any other option word for them, while
    // plain words such as aggiorna's CODICE pass through.
    return {
        {"sync",
         {"sync [--utente N]"},
         "esegue le sincronizzazioni abilitate dell'archivio",
         "Esegue ogni sincronizzazione abilitata dell'archivio dell'utente come \"Elabora\" della "
         "finestra di sincronizzazione: prima il controllo, poi la copia. Una riga per "
         "sincronizzazione sullo standard output.",
         {utente()},
         {{"0", "ogni sincronizzazione eseguita, o nessuna da eseguire"},
          {"1", "una sincronizzazione rifiutata o fallita"},
          usoErrato(),
          interrotto("interrotto da Ctrl+C (130) o da kill (143): la copia si ferma alla riga successiva e "
                     "annulla la sincronizzazione in corso (quelle già completate restano)")},
         {{"sync", "copia nella filiale dati/filiale.fdb i clienti che non ha ancora"}},
         commandSync},
        {"aggiorna",
         {"aggiorna CODICE [--utente N]"},
         "esegue uno script di aggiornamento da database a database",
         "Esegue lo script di aggiornamento CODICE dell'archivio dell'utente come \"Elabora\" della "
         "finestra degli aggiornamenti: controllo, lettura, scrittura, ricalcoli. Le domande hanno "
         "risposta sì; il registro della finestra va sullo standard output.",
         {utente()},
         {{"0", "lo script eseguito senza errori"},
          {"1", "lo script mancante o bloccato dal controllo, o una riga, un ricalcolo o la conferma "
                "falliti"},
          usoErrato(),
          interrotto(kInterrottoRiga)},
         {{"aggiorna 1", "lo script 1: gli articoli e i prezzi nella filiale dati/filiale.fdb"}},
         commandAggiorna},
        {"pulisci-tmp",
         {"pulisci-tmp [--utente N]"},
         "elimina le tabelle di lavoro TMP_ dell'archivio",
         "Elimina una per una le tabelle di lavoro TMP_ dell'archivio dell'utente, come la finestra "
         "di pulizia dopo la sua conferma; una riga per tabella sullo standard output.",
         {utente()},
         {{"0", "ogni tabella eliminata, o nessuna da eliminare"},
          {"1", "un'eliminazione fallita (le tabelle eliminate prima restano eliminate)"},
          usoErrato(),
          interrotto("interrotto da Ctrl+C (130) o da kill (143) prima della tabella successiva")},
         {{"pulisci-tmp", "elimina le tabelle TMP_ dell'archivio DEMO"}},
         commandPulisciTmp},
    };
}

// The stored queries, without their window.
std::vector<HelpCommand> queryCommands()
{
    // The usage lines print one under another, aligned by usageLines. "--esporta" and "--stampa"
    // take two-word arguments, so checkOptions skips both words after them, as in "--esporta csv
    // out.csv" or "--esporta tabella TMP_X"; the row for 2 replaces usoErrato to name the unknown
    // format too.
    return {
        {"query",
         {"query --elenco [--utente N]", "query CODICE --sql [--utente N]", "query --importa FILE [--utente N]",
          "query CODICE --esporta FORMATO FILE [--utente N]",
          "query CODICE --esporta tabella NOME [--sovrascrivi] [--utente N]",
          "query CODICE --stampa PDF FILE [--utente N]"},
         "le query memorizzate: elenco, istruzione, importazione, esportazione, stampa",
         "Le query memorizzate nell'archivio dell'utente, senza finestra. --elenco le elenca, una "
         "riga ciascuna: codice, titolo, tabella e le due classificazioni separati da tabulazioni. "
         "--sql scrive la SELECT che la query CODICE invia, provata sul server. --importa legge un "
         "file di definizione come \"Carica Query da File\" e scrive come ultima riga il codice della "
         "nuova query; un file incompleto o malformato non memorizza nulla. --esporta esegue la query "
         "come la sua finestra e scrive la risposta: csv (separata da \";\", con intestazione, numeri "
         "semplici con la virgola decimale), testo (lo stesso con i numeri raggruppati come li mostra "
         "la query), xlsx, xls (attraverso LibreOffice) o tabella (la tabella NOME nell'archivio). I "
         "file csv e testo sono CP1252 con CR LF. --stampa stampa la risposta in un file PDF. Il file "
         "viene scritto solo quando è completo: un errore o un'interruzione lascia com'era un file "
         "già presente.",
         {{"--elenco", "", "elenca le query memorizzate"},
          {"--sql", "", "scrive la SELECT che la query invia"},
          {"--importa", "FILE", "legge un file di definizione di query"},
          {"--esporta", "FORMATO FILE", "esporta la risposta in FILE: csv, testo, xlsx, xls, o tabella NOME"},
          {"--sovrascrivi", "",
           "con --esporta tabella, sostituisce una tabella esistente il cui nome comincia con TMP "
           "(un'altra non viene mai sostituita)"},
          {"--stampa", "PDF FILE", "stampa la risposta nel file PDF FILE"},
          utente()},
         {{"0", "fatto, o il file scritto"},
          {"1", "la query, il file o l'istruzione rifiutati o falliti (il motivo sullo standard error)"},
          {"2", "uso errato o un formato sconosciuto"},
          interrotto("interrotto da Ctrl+C (130) o da kill (143): il file non viene scritto, e --importa "
                     "non memorizza nulla")},
         {{"query --elenco", "le query memorizzate"},
          {"query 2 --sql", "la SELECT della query 2 (gli ordini del primo semestre 2024)"},
          {"query --importa lavoro/clienti_roma.txt", "memorizza la query del file (i clienti di Roma)"},
          {"query 2 --esporta csv lavoro/ordini.csv", "la risposta della query 2 in un file CSV"},
          {"query 3 --esporta tabella TMP_ARTICOLI --sovrascrivi",
           "la risposta della query 3 nella tabella TMP_ARTICOLI dell'archivio"},
          {"query 2 --stampa pdf lavoro/ordini.pdf", "la stampa della query 2 in un file PDF"}},
         commandQuery},
    };
}

// The table tools: stored SQL statements and the table editor's import.
std::vector<HelpCommand> tableToolCommands()
{
    // "--param" may appear many times: checkOptions checks each occurrence alone and skips its
    // NOME=VALORE word, one word since it holds no space.
    return {
        {"sql",
         {"sql --elenco [--utente N]",
          "sql CODICE [--param NOME=VALORE]... [--tutte-le-righe] [--esporta csv FILE] [--utente N]"},
         "le istruzioni SQL memorizzate: elenco ed esecuzione",
         "Le istruzioni SQL memorizzate nell'archivio dell'utente. --elenco le elenca, una riga "
         "ciascuna: codice e titolo separati da una tabulazione. Con CODICE esegue l'istruzione in "
         "una transazione: ogni :NOME dell'istruzione vuole un --param, letto come lo legge la "
         "finestra dei parametri e passato come parametro. Una SELECT scrive le sue righe separate "
         "da \";\" in CP1252 con un'intestazione; un'altra istruzione scrive \"Righe interessate: N\". "
         "Un DELETE o un UPDATE senza WHERE vuole --tutte-le-righe. Un errore annulla tutto.",
         {{"--elenco", "", "elenca le istruzioni memorizzate"},
          {"--param", "NOME=VALORE", "il valore del parametro :NOME (uno per parametro)"},
          {"--tutte-le-righe", "", "consente un DELETE o un UPDATE senza WHERE"},
          {"--esporta", "csv FILE", "scrive le righe della SELECT nel file FILE invece che sullo standard output"},
          utente()},
         {{"0", "l'istruzione eseguita"},
          {"1", "l'istruzione mancante, rifiutata o fallita (tutto annullato)"},
          {"2", "uso errato, un parametro senza --param o un valore che non si legge"},
          interrotto("interrotto da Ctrl+C (130) o da kill (143): l'istruzione viene annullata")},
         {{"sql --elenco", "le istruzioni memorizzate"},
          {"sql 1 --param ZONA=SU", "i clienti della zona SU"},
          {"sql 1 --param ZONA=SU --esporta csv lavoro/clienti_su.csv", "gli stessi in un file CSV"},
          {"sql 3 --param ZONA=SU", "il fido +10% per i clienti della zona SU"},
          {"sql 4 --tutte-le-righe", "l'IVA al 22% su tutti gli articoli (un UPDATE senza WHERE)"}},
         commandSql},
        {"importa-tabella",
         {"importa-tabella TABELLA FILE [--salta-prima-riga] [--foglio NOME|N] [--scarti FILE] [--utente N]",
          "importa-tabella [TABELLA] FILE --crea-tmp [--foglio NOME|N] [--scarti FILE] [--utente N]"},
         "importa un file delimitato in una tabella",
         "Importa il file delimitato FILE nella tabella TABELLA campo per campo, come l'importazione "
         "dell'editor di tabelle; con --crea-tmp nella tabella TMP_ che l'intestazione del file "
         "descrive (TMP_ e il nome del file), creata se manca. Le righe del riepilogo vanno sullo "
         "standard output. FILE può essere un foglio di calcolo (.xlsx, .ods, .xls): ogni riga è un "
         "record; se la prima riga, saltata, riporta i nomi dei campi, le colonne vanno ai campi per nome.",
         {{"--salta-prima-riga", "", "la prima riga del file (intestazione) non viene acquisita"},
          {"--foglio", "NOME|N",
           "il foglio da leggere di un foglio di calcolo, per nome o numero (il primo se omesso)"},
          {"--crea-tmp", "", "crea la tabella TMP dall'intestazione del file (\"Import con crea tabella TMP\")"},
          {"--scarti", "FILE",
           "le righe rifiutate vanno in FILE come stanno nel file, con il numero di riga e il motivo "
           "in FILE.log"},
          utente()},
         {{"0", "ogni riga importata"},
          {"1", "l'importazione rifiutata o fallita, o una riga rifiutata"},
          usoErrato(),
          interrotto(kInterrottoRiga)},
         {{"importa-tabella lavoro/nuovi_articoli.csv --crea-tmp",
           "gli articoli nuovi nella tabella TMP_NUOVI_ARTICOLI che l'intestazione del file descrive"}},
         commandImportaTabella},
    };
}

// Every command, in the order --help lists them, group after group.
std::vector<HelpCommand> makeCommands()
{
    // Each group function returns a fresh vector, so its rows are moved, not copied, into the
    // single table.
    std::vector<HelpCommand> commands;
    for (std::vector<HelpCommand> (*group)() :
         {launcherCommands, importCommands, maintenanceCommands, queryCommands, tableToolCommands})
        for (HelpCommand &c : group())
            commands.push_back(std::move(c));
    return commands;
}

// Only printGeneralHelp shows these; nothing in this file reads the environment.
struct EnvironmentVariable
{
    const char *name;
    const char *text;
};

const EnvironmentVariable kEnvironment[] = {
    {"VARDOF_HOST_DIR", "la cartella ospite, quando --host non ne indica un'altra"},
    {"VARDOF_DB_PASSWORD",
     "la password di SYSDBA per ogni connessione, dove è cambiata quella dell'amministratore del prodotto"},
    {"VARDOF_LOCK_TIMEOUT", "i secondi di attesa per una riga tenuta da un altro utente (10 se non indicata, 0 attende "
                            "quanto serve); poi la riga è detta in uso"},
    {"VARDOF_WINDOWS_DIR",
     "fuori da Windows, la cartella di Windows dove si cercano i file di impostazioni quando manca "
     "ini_log_err (~/.local/share/vardof/windows se non indicata)"},
};

// Printed in the general help only; checkOptions never sees this list, as it checks one command's
// options.
const HelpOption kGeneralOptions[] = {
    {"--host", "CARTELLA",
     "la cartella ospite, dove si cercano user/user.fdb e ini_log_err/ostrel.ini; senza --host né "
     "VARDOF_HOST_DIR è la cartella di vardof quando libVardoF le sta accanto, altrimenti "
     "~/.local/share/vardof/host"},
    {"--list", "", "elenca le tredici funzioni esportate (anche --elenco)"},
    {"--version", "", "la versione (la stessa di libVardoF e del pacchetto) e la libreria che vardof carica"},
    {"--help", "", "questo aiuto (anche -h); COMANDO --help: l'aiuto del comando"},
};

// The column limit of wrapped; optionList also caps its text column at 28.
const int kWidth = 79;

const char *const kExamplesHead = "Esempi, sull'ambiente dimostrativo di vardof demo, dalla sua cartella ospite "
                                  "(~/.local/share/vardof/host per vardof installato, o quella di --host):";

// Encodes to the local 8-bit encoding and does not flush; the print functions flush after their
// single write.
void write(std::FILE *to, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
}

// `text` in lines of at most kWidth columns, each after `indent` spaces;
// the first line after `first` instead when it is given.
QString wrapped(const QString &text, int indent, const QString &first = QString())
{
    // Greedy fill: words split on spaces with empty parts dropped, so repeated spaces collapse and
    // nothing is hyphenated. `first` replaces the indent rather than preceding it, so callers pad
    // it to the indent width themselves. Empty text still yields one line, the indent or `first`
    // alone.
    QString out;
    QString line = first.isEmpty() ? QString(indent, u' ') : first;
    bool empty = true;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        // A break comes only once a word is on the line, so a word wider than the limit sits alone
        // and overflows; a 75-column line takes a 3-letter word (79) but breaks before a 4-letter
        // one (80).
        if (!empty && line.size() + 1 + word.size() > kWidth) {
            out += line + u'\n';
            line = QString(indent, u' ');
            empty = true;
        }
        if (!empty)
            line += u' ';
        line += word;
        empty = false;
    }
    return out + line + u'\n';
}

// An empty argument leaves the name alone: "--sovrascrivi", but "--esporta FORMATO FILE".
QString optionWords(const HelpOption &o)
{
    QString s = QString::fromUtf8(o.name);
    if (*o.argument)
        s += u' ' + QString::fromUtf8(o.argument);
    return s;
}

// Options as a two-column list: the option and its words, then the text.
QString optionList(const HelpOption *begin, const HelpOption *end, int indent)
{
    int column = 0;
    for (const HelpOption *o = begin; o != end; ++o)
        column = std::max(column, int(optionWords(*o).size()));
    column = std::min(column + indent + 2, 28);
    QString out;
    for (const HelpOption *o = begin; o != end; ++o) {
        QString head = QString(indent, u' ') + optionWords(*o);
        if (head.size() + 2 > column) {
            out += head + u'\n';
            head.clear();
        }
        out += wrapped(QString::fromUtf8(o->text), column, head.isEmpty() ? QString() : head.leftJustified(column));
    }
    return out;
}

bool isEntryRow(const HelpCommand &c)
{
    return qstrcmp(c.name, "FUNZIONE") == 0;
}

// The usage lines of `c`; `given` (an export's name) in place of FUNZIONE.
QString usageLines(const HelpCommand &c, const QString &lead, const QString &given = QString())
{
    QString out;
    for (std::size_t i = 0; i < c.uses.size(); ++i) {
        QString use = QString::fromUtf8(c.uses[i]);
        if (isEntryRow(c) && !given.isEmpty())
            use.replace(QLatin1String(c.name), given);
        out += (i == 0 ? lead : QString(lead.size(), u' ')) + QStringLiteral("vardof ") + use + u'\n';
    }
    return out;
}

} // namespace

// The number of space-separated words of the argument, which is how many words checkOptions skips:
// "FORMATO FILE" gives 2, "NOME|N" 1, an empty argument 0.
int HelpOption::words() const
{
    return *argument ? int(QString::fromUtf8(argument).split(u' ').size()) : 0;
}

// Built on first use and never changed after, so pointers from findHelpCommand stay valid for the
// whole process.
const std::vector<HelpCommand> &helpCommands()
{
    static const std::vector<HelpCommand> commands = makeCommands();
    return commands;
}

// With isEntry, `name` is not looked at and the FUNZIONE row is returned; otherwise the row whose
// name equals `name`, never the FUNZIONE row, or nullptr.
const HelpCommand *findHelpCommand(const QString &name, bool isEntry)
{
    // FUNZIONE stands for an export's name: it is no command of its own.
    for (const HelpCommand &c : helpCommands())
        if (isEntry ? isEntryRow(c) : !isEntryRow(c) && name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// Composes all text first and writes it in one call: general options at indent 2, then for each
// command a blank line, its usage lines, its summary and options at indent 6, then the environment
// variables and exit codes. Descriptions, exit rows and examples appear only in printCommandHelp.
void printGeneralHelp()
{
    QString out = QStringLiteral("uso: vardof [--host CARTELLA] COMANDO [ARGOMENTI] [OPZIONI]\n"
                                 "     vardof --list | --version | --help\n"
                                 "     vardof COMANDO --help\n\n");
    out += wrapped(QStringLiteral("Esegue gli strumenti di VardoF senza il programma ospite: apre la finestra di "
                                  "uno strumento come la apre l'ospite, prepara un ambiente dimostrativo ed esegue "
                                  "le elaborazioni dalla riga di comando."),
                   0);
    out += QStringLiteral("\nOpzioni generali:\n");
    out += optionList(std::begin(kGeneralOptions), std::end(kGeneralOptions), 2);
    out += QStringLiteral("\nComandi:\n");
    for (const HelpCommand &c : helpCommands()) {
        out += u'\n';
        out += usageLines(c, QStringLiteral("  "));
        out += wrapped(QString::fromUtf8(c.summary), 6);
        if (!c.options.empty())
            out += optionList(c.options.data(), c.options.data() + c.options.size(), 6);
    }
    out += QStringLiteral("\nVariabili d'ambiente:\n");
    for (const EnvironmentVariable &v : kEnvironment) {
        out += QStringLiteral("  ") + QString::fromUtf8(v.name) + u'\n';
        out += wrapped(QString::fromUtf8(v.text), 6);
    }
    out += u'\n'
           + wrapped(QStringLiteral("Codici di uscita: 0 tutto eseguito, 1 qualcosa è fallito o è stato "
                                    "rifiutato (il motivo sullo standard error), 2 uso errato, 130 o 143 "
                                    "interrotto da Ctrl+C o da kill. Quelli di ogni comando, e i suoi esempi: "
                                    "vardof COMANDO --help; la pagina di manuale: man vardof."),
                     0);
    write(stdout, out);
    std::fflush(stdout);
}

// Each exit row puts its codes, after two spaces, in a 12-column head and wraps its text from
// column 12; "  130, 143" is 10 wide and gets two spaces of padding. The examples block and its
// heading are left out when the command has none.
void printCommandHelp(const HelpCommand &c)
{
    QString out = usageLines(c, QStringLiteral("uso: "));
    out += u'\n' + wrapped(QString::fromUtf8(c.description), 0);
    if (!c.options.empty()) {
        out += QStringLiteral("\nOpzioni:\n");
        out += optionList(c.options.data(), c.options.data() + c.options.size(), 2);
    }
    out += QStringLiteral("\nCodici di uscita:\n");
    for (const HelpExit &e : c.exits)
        out += wrapped(QString::fromUtf8(e.text), 12,
                       (QStringLiteral("  ") + QString::fromUtf8(e.codes)).leftJustified(12));
    if (!c.examples.empty()) {
        out += u'\n' + wrapped(QString::fromUtf8(kExamplesHead), 0);
        for (const HelpExample &e : c.examples) {
            out += QStringLiteral("  vardof ") + QString::fromUtf8(e.line) + u'\n';
            out += wrapped(QString::fromUtf8(e.text), 6);
        }
    }
    write(stdout, out);
    std::fflush(stdout);
}

// A non-empty reason goes first, escaped by printError, then the usage lines. A name with no row
// falls back to launcherUsageError. `given` is the word typed: it replaces FUNZIONE in the usage
// and names the --help hint; for FUNZIONE with nothing given, the hint explains FUNZIONE and
// points at ShowVardoSQLFormX as a sample. Always returns 2.
int usageError(const char *command, const QString &reason, const QString &given)
{
    if (!reason.isEmpty())
        printError(reason);
    const QString name = QString::fromUtf8(command);
    const HelpCommand *c =
        name == QLatin1String("FUNZIONE") ? findHelpCommand(name, true) : findHelpCommand(name, false);
    if (!c)
        return launcherUsageError();
    const QString shown = given.isEmpty() ? name : given;
    QString out = usageLines(*c, QStringLiteral("uso: "), given);
    if (isEntryRow(*c) && given.isEmpty())
        out += QStringLiteral("FUNZIONE è una delle tredici funzioni di vardof --list; ");
    out += QStringLiteral("Le opzioni: vardof %1 --help\n")
               .arg(isEntryRow(*c) && given.isEmpty() ? QStringLiteral("ShowVardoSQLFormX") : shown);
    write(stderr, out);
    return 2;
}

// Lists the command names in table order, leaving out the FUNZIONE row, which the text names as
// the exported functions instead.
int launcherUsageError()
{
    QString out = QStringLiteral("uso: vardof [--host CARTELLA] COMANDO [ARGOMENTI] [OPZIONI]\n"
                                 "     vardof --list | --version | --help\n"
                                 "I comandi: ");
    QStringList names;
    for (const HelpCommand &c : helpCommands())
        if (!isEntryRow(c))
            names << QString::fromUtf8(c.name);
    out += names.join(QStringLiteral(", "))
           + QStringLiteral(" e le tredici funzioni di vardof --list; l'aiuto: vardof --help\n");
    write(stderr, out);
    return 2;
}

// Scans the words left to right: --help or -h prints the command's help and gives 0; an unknown
// option, or one lacking its argument words, prints why plus the usage and gives 2; nullopt lets
// the command go on. Order matters: "import f --bogus --help" meets the unknown option first and
// gives 2. Values are only skipped here, not judged.
std::optional<int> checkOptions(const HelpCommand &command, const QString &name, const QStringList &args)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            printCommandHelp(command);
            return 0;
        }
        // "-x" is an option too; "-1" is a number.
        if (!a.startsWith(u'-') || a.size() < 2 || a.at(1).isDigit())
            continue;
        // A lone "-" or a word like "-1" never reaches here; any other word starting with '-' must
        // equal a listed option exactly, so "--utente=3" is unknown.
        const HelpOption *found = nullptr;
        for (const HelpOption &o : command.options)
            if (a == QLatin1String(o.name))
                found = &o;
        if (!found) {
            write(stderr, QStringLiteral("vardof %1: opzione sconosciuta %2\n").arg(name, a));
            return usageError(command.name, QString(), name);
        }
        // All argument words must be present: in "import f --scarti", i is 2 and words() is 1, 3
        // >= 3, so it prints "manca FILE dopo --scarti".
        if (i + found->words() >= args.size()) {
            write(stderr,
                  QStringLiteral("vardof %1: manca %2 dopo %3\n").arg(name, QString::fromUtf8(found->argument), a));
            return usageError(command.name, QString(), name);
        }
        // Skipped argument words are never read as options: in "--max-errori --help" the --help is
        // taken as the count and no help is shown.
        i += found->words();
    }
    return std::nullopt;
}

} // namespace vardof::app
