// vardof sql --elenco [--utente N]
// vardof sql CODICE [--param NOME=VALORE]... [--tutte-le-righe] [--esporta csv FILE] [--utente N]
//
// The stored SQL statements of the user's archive ("Esecuzioni SQL")
// without a window. The list gives code and title, one line each. A run
// works as "Esegui" of the window: every :NOME of the statement takes the
// value of its --param, read as the window's parameter dialog reads it and
// bound as a parameter; a query prints its rows (or writes them to a CSV
// file), any other statement says how many rows it changed. An UPDATE or
// DELETE without WHERE runs only with --tutte-le-righe: nobody is there to
// answer the window's question. One transaction a run, committed at the end;
// a failure or a signal keeps nothing.
//
// Exit status: 0 done, 1 the statement missing, refused or failed, 2 bad
// usage (a parameter without its --param, a value that does not read),
// 130/143 SIGINT/SIGTERM.

#include "commands/Commands.h"
#include "commands/Help.h"

#include "db/Catalog.h"
#include "db/Error.h"
#include "db/SqlParams.h"
#include "entry/Context.h"
#include "output/Esportazione.h"
#include "platform/OutputFile.h"
#include "tabletools/StoSql.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <optional>

namespace vardof::app {

namespace {

struct RichiestaSql
{
    int utente = 1;
    bool elenco = false;
    int codice = 0;
    bool tutteLeRighe = false;
    QString fileCsv;
    QList<std::pair<QString, QString>> parametri; // name (upper case) and text, as given
};

bool haStoSql(context::TTabForm &ctx)
{
    return db::catalog::relationExists(ctx.transaction(), QStringLiteral("STOSQL"));
}

// Questions of the exporter (none for a CSV) are told and answered no.
class FeedbackSql : public TerminalFeedback
{
public:
    platform::Answer ask(platform::MessageKind kind, const QString &testo, platform::Buttons buttons) override
    {
        QString text = testo;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (buttons == platform::Buttons::Ok)
            return TerminalFeedback::ask(kind, text, buttons);
        printError(text);
        return platform::fitAnswer(buttons, platform::Answer::No);
    }
};

// The rows of a query as the CSV export writes them (header, ';', CP1252,
// quoted fields), to `file` or, without one, to standard output.
int esportaRighe(db::Transaction &tra, const QString &testo, const tabletools::ValoriParametri &valori,
                 const QString &file)
{
    const db::ParsedSql parsed = db::parseNamedParameters(testo);
    output::RispostaDaEsportare r;
    r.sql = QStringList{parsed.sql};
    r.transazione = &tra;
    for (const QString &nome : parsed.markerNames) {
        db::FieldValue v;
        for (const auto &[n, valore] : valori)
            if (n == nome)
                v = valore;
        r.parametri.push_back(v);
    }
    FeedbackSql feedback;
    output::Esportatore esp(r, feedback);
    esp.setConteggio(false); // no progress to show: the rows are counted as they go
    output::OpzioniTesto o;
    o.saltaIntestazioni = false;
    o.ritorniCapoNeiMemo = false; // one line per row
    const auto avvisaCp1252 = [&esp] {
        if (esp.caratteriNonRappresentabili())
            printError(
                QStringLiteral("Alcuni caratteri non previsti dalla codifica CP1252 sono stati scritti come \"?\""));
    };
    if (!file.isEmpty()) {
        if (!esp.EsportaTesto(file, o))
            return 1;
        avvisaCp1252();
        return 0;
    }
    // The export writes a file, whole or not at all; its bytes then go to
    // standard output as they are.
    const platform::WorkFolder lavoro(QDir::tempPath(), QStringLiteral("vardof-sql-"));
    if (!lavoro.isValid()) {
        printError(lavoro.errorString());
        return 1;
    }
    const QString temporaneo = lavoro.filePath(QStringLiteral("risultato.csv"));
    if (!esp.EsportaTesto(temporaneo, o))
        return 1;
    QFile in(temporaneo);
    if (!in.open(QIODevice::ReadOnly)) {
        printError(QStringLiteral("Impossibile leggere il risultato: ") + in.errorString());
        return 1;
    }
    std::fflush(stdout);
    bool scritto = true;
    while (scritto && !in.atEnd()) {
        const QByteArray blocco = in.read(1 << 16);
        scritto = !blocco.isEmpty()
                  && std::fwrite(blocco.constData(), 1, size_t(blocco.size()), stdout) == size_t(blocco.size());
    }
    // A full disk or a closed pipe: the lines did not all arrive.
    if (!scritto || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        printError(QStringLiteral("Impossibile scrivere il risultato sullo standard output"));
        return 1;
    }
    avvisaCp1252();
    return 0;
}

// The text of the stored statement `codice`; nothing (said) when there is
// no such statement or it is empty.
std::optional<QString> testoIstruzione(context::TTabForm &ctx, int codice)
{
    std::optional<tabletools::RigaStoSql> trovata;
    if (haStoSql(ctx))
        for (tabletools::RigaStoSql &riga : tabletools::leggiStoSql(ctx.transaction()))
            if (riga.codice == codice)
                trovata = std::move(riga);
    if (!trovata || trovata->sql.trimmed().isEmpty()) {
        printError(QStringLiteral("Istruzione SQL n° %1 non trovata").arg(codice));
        return std::nullopt;
    }
    return trovata->sql;
}

// The value of every parameter of the statement, read for the type the
// server expects; the status of a bad usage instead. Every parameter
// needs its value, and every value given a parameter of the statement.
std::optional<int> leggiValori(const RichiestaSql &r, tabletools::IstruzioneSql &istruzione,
                               tabletools::ValoriParametri &valori)
{
    const QStringList nomi = tabletools::nomiParametri(istruzione.testo());
    for (const QString &nome : nomi) {
        bool dato = false;
        for (const auto &p : r.parametri)
            dato = dato || p.first == nome;
        if (!dato)
            return usageError("sql", QStringLiteral("Manca il valore del parametro :%1 (--param %1=VALORE)").arg(nome));
    }
    for (const auto &p : r.parametri)
        if (!nomi.contains(p.first))
            return usageError("sql",
                              QStringLiteral("L'istruzione n° %1 non ha il parametro :%2").arg(r.codice).arg(p.first));
    if (nomi.isEmpty())
        return std::nullopt;
    const std::vector<db::Column> tipi = istruzione.tipiParametri(nomi);
    for (qsizetype i = 0; i < nomi.size(); ++i) {
        QString scritto;
        for (const auto &p : r.parametri)
            if (p.first == nomi[i])
                scritto = p.second;
        const core::TypedReading letto = tabletools::valoreParametro(tipi[size_t(i)], scritto);
        if (!letto.ok)
            return usageError("sql", QStringLiteral("Parametro %1: %2").arg(nomi[i], letto.message()));
        valori.emplace_back(nomi[i], letto.value);
    }
    return std::nullopt;
}

// A command run and committed; one that changes every row of its table
// only when the command line says so.
int eseguiComandoSql(const RichiestaSql &r, db::Transaction &tra, tabletools::IstruzioneSql &istruzione,
                     const tabletools::ValoriParametri &valori)
{
    if (!r.fileCsv.isEmpty())
        return usageError("sql", QStringLiteral("--esporta vale solo per un'interrogazione (SELECT)"));
    const QString tabella = istruzione.tabellaTutteLeRighe();
    if (!tabella.isEmpty() && !r.tutteLeRighe) {
        printError(tabletools::avvisoTutteLeRighe(tabella, tabletools::righeTabella(tra, tabella)));
        printError(
            QStringLiteral("Istruzione non eseguita: per modificare tutte le righe aggiungere --tutte-le-righe"));
        return 1;
    }
    const qint64 righe = istruzione.eseguiAggiornata(tra, valori);
    if (!commitSeNonInterrotto(tra))
        return 1;
    printLine(tabletools::righeInteressate(righe));
    return 0;
}

int esegui(const RichiestaSql &r)
{
    std::unique_ptr<context::TTabForm> ctx = openUserContext(r.utente);
    if (!ctx)
        return 1;
    db::Transaction &tra = ctx->transaction();
    if (r.elenco) {
        if (!haStoSql(*ctx))
            return 0;
        for (const tabletools::RigaStoSql &riga : tabletools::leggiStoSql(tra))
            printLine(QString::number(riga.codice) + QLatin1Char('\t') + riga.titolo);
        return 0;
    }
    const std::optional<QString> testo = testoIstruzione(*ctx, r.codice);
    if (!testo)
        return 1;
    // The server reads the text once, at the first question only it can
    // answer (the parameters' types, whether a command changes every row),
    // and the same prepared statement then runs.
    std::optional<tabletools::IstruzioneSql> istruzione(std::in_place, tra, *testo);
    tabletools::ValoriParametri valori;
    if (const std::optional<int> status = leggiValori(r, *istruzione, valori))
        return *status;
    // A query is what the server says returns rows, whatever its words
    // (an alias CODICE_UPDATED, a literal 'UPDATE'); anything else runs,
    // a lower-case DML and an EXECUTE BLOCK included.
    if (!istruzione->interrogazione())
        return eseguiComandoSql(r, tra, *istruzione, valori);
    // The export runs a query on a cursor of its own.
    istruzione.reset();
    return esportaRighe(tra, *testo, valori, r.fileCsv);
}

} // namespace

int commandSql(const QStringList &arguments)
{
    installTerminalMessages();
    QStringList args = arguments;
    RichiestaSql r;
    if (!takeUserOption(args, r.utente))
        return usageError("sql");
    QStringList posizionali;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--elenco")) {
            r.elenco = true;
        } else if (a == QLatin1String("--tutte-le-righe")) {
            r.tutteLeRighe = true;
        } else if (a == QLatin1String("--param")) {
            const QString coppia = args.value(i + 1);
            const qsizetype uguale = coppia.indexOf(QLatin1Char('='));
            if (i + 1 >= args.size() || uguale <= 0)
                return usageError("sql", QStringLiteral("--param vuole NOME=VALORE"));
            QString nome = coppia.left(uguale).trimmed().toUpper();
            if (nome.startsWith(QLatin1Char(':')))
                nome.remove(0, 1);
            for (const auto &p : std::as_const(r.parametri))
                if (p.first == nome)
                    return usageError("sql", QStringLiteral("Parametro %1 indicato due volte").arg(nome));
            r.parametri.append({nome, coppia.mid(uguale + 1)});
            ++i;
        } else if (a == QLatin1String("--esporta")) {
            if (i + 2 >= args.size())
                return usageError("sql", mancaArgomento(QStringLiteral("csv FILE dopo --esporta")));
            if (!r.fileCsv.isEmpty())
                return usageError("sql", QStringLiteral("--esporta indicato due volte"));
            if (args[i + 1].compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0)
                return usageError("sql", QStringLiteral("Formato \"%1\" sconosciuto: usare csv").arg(args[i + 1]));
            r.fileCsv = args[i + 2];
            if (r.fileCsv.isEmpty())
                return usageError("sql", QStringLiteral("--esporta csv vuole il nome di un file"));
            i += 2;
        } else if (a.startsWith(u'-') && a.size() > 1 && !a.at(1).isDigit()) {
            return usageError("sql", QStringLiteral("opzione sconosciuta %1").arg(a));
        } else {
            posizionali << a;
        }
    }
    if (r.elenco) {
        if (!posizionali.isEmpty())
            return usageError("sql", argomentoInPiu(posizionali.first()));
        if (!r.parametri.isEmpty() || r.tutteLeRighe || !r.fileCsv.isEmpty())
            return usageError("sql", QStringLiteral("--elenco non vuole altre opzioni che --utente"));
    } else {
        if (posizionali.isEmpty())
            return usageError("sql", mancaArgomento(QStringLiteral("CODICE (o --elenco)")));
        if (posizionali.size() > 1)
            return usageError("sql", argomentoInPiu(posizionali.at(1)));
        QString motivo;
        const std::optional<qint64> codice = leggiIntero(QStringLiteral("CODICE"), posizionali.first(), motivo);
        if (!codice)
            return usageError("sql", motivo);
        r.codice = int(*codice);
    }
    try {
        return esegui(r);
    } catch (const db::Error &e) {
        printError(tabletools::esecuzioneFallita(e));
    }
    return 1;
}

} // namespace vardof::app
