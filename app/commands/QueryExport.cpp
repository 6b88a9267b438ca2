#include "commands/QueryExport.h"

#include "output/report/StampaRisposta.h"

#include "commands/Commands.h"
#include "commands/QueryMemorizzata.h"
#include "context/TTabForm.h"
#include "core/NomeTabella.h"
#include "db/Error.h"
#include "output/Esportazione.h"
#include "params/TTabXForm.h"
#include "platform/Signals.h"
#include "qbe/StoricoQuery.h"
#include "qbe/TIBFQuerForm.h"
#include "qbe/TabRispTmp.h"
#include "querystore/StoredQueryTables.h"

#include <algorithm>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace vardof::app {

namespace {

// Nobody is there to answer: every question (a row limit, replacing a
// table) is told with its text and answered no, so nothing is cut or
// replaced without being asked for.
class FeedbackSenzaConsenso : public TerminalFeedback
{
public:
    // With `consenso` the one question such a run asks (replacing an
    // existing TMP table, which the command line asked for) is answered yes.
    explicit FeedbackSenzaConsenso(bool consenso = false) : m_consenso(consenso) { }
    platform::Answer ask(platform::MessageKind kind, const QString &testo, platform::Buttons buttons) override
    {
        // The boxes' line breaks (CR) as the terminal's.
        QString text = testo;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (buttons == platform::Buttons::Ok)
            return TerminalFeedback::ask(kind, text, buttons);
        if (m_consenso)
            return platform::fitAnswer(buttons, platform::Answer::Yes);
        printError(text);
        return platform::fitAnswer(buttons, platform::Answer::No);
    }
    void progress(int percent) override
    {
        // The first report comes as the rows start to be written.
        if (!m_avviata) {
            m_avviata = true;
            puntoDiProva("esportazione-avviata");
        }
        TerminalFeedback::progress(percent);
    }

private:
    bool m_consenso;
    bool m_avviata = false;
};

// The user's memo options, as the export window would read them.
struct OpzioniUtente
{
    bool memoEstesi = false;
    QString tag;
};

OpzioniUtente opzioniUtente(int utente)
{
    OpzioniUtente o;
    try {
        params::TTabXForm store(platform::boxFeedback());
        store.SetUserPerNum(utente);
        o.memoEstesi = store.CaricaParametro(QStringLiteral("StampaMemoEstesi")) == QLatin1String("Si");
        o.tag = store.CaricaParametro(QStringLiteral("StampaMemoEstesiTag"));
    } catch (const db::Error &) {
        // No user database: the defaults of a new user.
    }
    return o;
}

// The shown fields: the saved appearance when it fits the answer (visible
// columns in their display order, with their widths and codes), else
// every column with the session's codes.
std::vector<output::CampoEsportato> campiMostrati(const qbe::TabRispTmp &risposta, const qbe::RigheAspetto &aspetto,
                                                  const qbe::SessioneQuery &sessione)
{
    std::vector<output::CampoEsportato> campi;
    if (!aspetto.empty() && qbe::TIBFQuerForm::aspettoCompatibile(aspetto, risposta)) {
        std::vector<querystore::RigaStoAsp> visibili;
        for (const auto &a : aspetto)
            if (a.Vis == 1)
                visibili.push_back(a);
        std::stable_sort(visibili.begin(), visibili.end(), [](const auto &a, const auto &b) { return a.Pos < b.Pos; });
        for (const auto &a : visibili) {
            const int colonna = risposta.indexOfColonna(a.NomeCampo);
            if (colonna >= 0)
                campi.push_back({colonna, a.NomeCampo, a.NomeCampo, a.Dim, a.Raggruppa});
        }
        return campi;
    }
    for (int i = 0; i < risposta.columnCount(); ++i)
        campi.push_back({i, risposta.nomeColonna(i), risposta.nomeColonna(i),
                         output::larghezzaPredefinita(risposta.columns()[size_t(i)]), sessione.codici().codice(i)});
    return campi;
}

// The answer as the export reads it: the query's statement on its
// transaction, with the shown fields.
output::RispostaDaEsportare rispostaDaEsportare(const qbe::TabRispTmp &risposta, const qbe::RigheAspetto &aspetto,
                                                const qbe::SessioneQuery &sessione, db::Transaction &tra,
                                                const QString &formato)
{
    output::RispostaDaEsportare r;
    r.sql = risposta.SQL();
    r.transazione = &tra;
    r.campi = campiMostrati(risposta, aspetto, sessione);
    // A CSV is read by programs: plain numbers, without the grid's
    // thousands points and alignment.
    if (formato == QLatin1String("csv"))
        for (output::CampoEsportato &c : r.campi)
            c.codice -= output::raggruppamento(c.codice);
    return r;
}

// The window asks before it replaces a TMP table; a command has nobody
// to ask, so it says what to add instead of a question left unanswered.
// The name is read as the window reads it; an empty name or a table that
// is not TMP are refused by the export with the window's words.
bool tmpDaNonSostituire(db::Transaction &tra, const QString &nome)
{
    try {
        if (output::destinazioneTabella(tra, nome) == output::DestinazioneTabella::TmpDaSostituire) {
            printError(QStringLiteral("La tabella %1 esiste già: per sostituirla aggiungere --sovrascrivi")
                           .arg(output::nomeTabellaCopia(nome)));
            return true;
        }
    } catch (const db::Error &) {
        // Said by the export, which reads the catalogue again.
    }
    return false;
}

// csv and testo: the text export with the user's memo options.
bool esportaTesto(output::Esportatore &esp, int utente, const QString &uscita)
{
    const OpzioniUtente u = opzioniUtente(utente);
    output::OpzioniTesto o;
    // A header names the columns for the program that reads the file.
    o.saltaIntestazioni = false;
    o.memoEstesi = u.memoEstesi;
    o.tagRitornoCapo = u.tag;
    o.ritorniCapoNeiMemo = false; // one line per row
    const bool ok = esp.EsportaTesto(uscita, o);
    if (ok && esp.caratteriNonRappresentabili())
        printError(QStringLiteral("Alcuni caratteri non previsti dalla codifica CP1252 sono stati scritti come \"?\""));
    return ok;
}

// The print to a PDF file under `titolo`; a failure is told with its reason.
bool stampaPdf(const output::RispostaDaEsportare &r, const QString &uscita, const QString &titolo, int utente,
               platform::RunFeedback &feedback)
{
    output::report::OpzioniStampaRisposta o;
    o.dati.titolo = titolo;
    o.memoEstesi = opzioniUtente(utente).memoEstesi;
    QString motivo;
    // No column leaves the page without a word: landscape when the
    // columns fit only there, and the names of those that fit nowhere.
    if (const auto campi = output::report::campiStampaRisposta(r, &motivo)) {
        QStringList fuori = output::report::colonneFuoriPagina(*campi, false);
        if (!fuori.isEmpty()) {
            o.orizzontale = true;
            const QStringList ancora = output::report::colonneFuoriPagina(*campi, true);
            printError(ancora.isEmpty()
                           ? output::report::messaggioColonneFuori(fuori) + QStringLiteral(": stampa in orizzontale")
                           : output::report::messaggioColonneFuori(ancora)
                                 + QStringLiteral(": non stampate neanche in orizzontale"));
        }
    }
    const bool ok = output::report::StampaRispostaPdf(r, uscita, o, &motivo, &feedback);
    if (!ok)
        printError(QStringLiteral("Stampa non eseguita:\n") + motivo);
    return ok;
}

// The stored query run and its answer written in `formato`: one of the
// export formats, or "pdf" for the print.
int scriviRisposta(int utente, int codice, const QString &formato, const QString &uscita, bool sovrascrivi = false)
{
    const std::unique_ptr<QueryMemorizzata> query = QueryMemorizzata::apri(utente, codice);
    if (!query)
        return 1;
    qbe::RigheAspetto aspetto;
    query->engine().setApplicaAspetto(
        [&aspetto](qbe::TabRispTmp &, const qbe::RigheAspetto &salvato) { aspetto = salvato; });
    qbe::TabRispTmp risposta;
    if (!query->esegui(risposta))
        return 1;
    const context::TTabForm &ctx = query->contesto();
    db::Transaction &tra = query->transazione();
    const output::RispostaDaEsportare r = rispostaDaEsportare(risposta, aspetto, query->sessione(), tra, formato);
    risposta.close();

    if (formato == QLatin1String("tabella") && !sovrascrivi && tmpDaNonSostituire(tra, uscita))
        return 1;
    FeedbackSenzaConsenso feedback(sovrascrivi);
    output::Esportatore esp(r, feedback);
    // The count feeds only the progress line, shown on a terminal.
    esp.setConteggio(isatty(fileno(stderr)));
    bool ok = false;
    if (formato == QLatin1String("csv") || formato == QLatin1String("testo")) {
        ok = esportaTesto(esp, utente, uscita);
    } else if (formato == QLatin1String("xlsx")) {
        ok = esp.EsportaXlsx(uscita);
    } else if (formato == QLatin1String("pdf")) {
        ok = stampaPdf(r, uscita, output::report::titoloStampa(ctx.NomeProgetto, query->tabella()), utente, feedback);
        // Stopped by SIGINT/SIGTERM at a page: no file left, the signal's status.
        if (!ok && platform::interruptSignal() != 0)
            return platform::interruptExitCode();
    } else if (formato == QLatin1String("xls")) {
        ok = esp.EsportaLibreOffice(0, uscita, false, QString());
    } else {
        ok = esp.CreaCopiaTabellaExportFDB(uscita, ctx.DirectoryLavoro);
    }
    if (!ok) {
        if (esp.rinunciato())
            printError(QStringLiteral("Esportazione non eseguita"));
        return 1;
    }
    if (formato != QLatin1String("tabella")) {
        // The file is in place of the target now: a signal that came on
        // the way (after the last row was written, during the rename) can
        // no longer undo it, so the run reports what is on the disk.
        puntoDiProva("esportato");
        platform::runSettled();
    }
    return commitSeNonInterrotto(tra) ? 0 : 1;
}

} // namespace

int esportaQuery(int utente, int codice, const QString &formato, const QString &uscita, bool sovrascrivi)
{
    // The print has its own option: "--esporta pdf" is not an export.
    static const QStringList formati = {QStringLiteral("csv"), QStringLiteral("testo"), QStringLiteral("xlsx"),
                                        QStringLiteral("xls"), QStringLiteral("tabella")};
    if (!formati.contains(formato)) {
        printError(QStringLiteral("Formato \"%1\" sconosciuto: usare csv, testo, xlsx, xls o tabella").arg(formato));
        return 2;
    }
    if (sovrascrivi && formato != QLatin1String("tabella")) {
        printError(QStringLiteral("--sovrascrivi vale solo per --esporta tabella"));
        return 2;
    }
    // A name the window would refuse is a bad usage, told before the query runs.
    if (formato == QLatin1String("tabella")) {
        if (const QString motivo = core::motivoNomeTabella(uscita); !motivo.isEmpty()) {
            printError(motivo);
            return 2;
        }
    }
    return scriviRisposta(utente, codice, formato, uscita, sovrascrivi);
}

int stampaQueryPdf(int utente, int codice, const QString &uscita)
{
    return scriviRisposta(utente, codice, QStringLiteral("pdf"), uscita);
}

} // namespace vardof::app
