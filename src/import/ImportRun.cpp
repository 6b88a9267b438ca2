#include "import/ImportRun.h"

#include "import/ImportRunImpl.h"
#include "import/ImportValues.h"
#include "import/ScriptLoader.h"

#include "db/Catalog.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "platform/OutputFile.h"

#include <QFileInfo>
#include <QTime>

namespace vardof::importcsv {

QString prefissoOra()
{
    return QStringLiteral("- ") + QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(": ");
}

// The attachment is the transaction's own: every statement of the run
// takes only the transaction.
ImportRun::ImportRun(db::Transaction &transaction, const TParametriScript &parametri,
                     const QList<TCampo> &colonne, const QList<TCampo> &chiavi)
    : m_tra(transaction), m_parametri(parametri), m_colonne(colonne), m_chiavi(chiavi)
{
}

ImportRun::~ImportRun() = default;

EsitoImport ImportRun::esegui(const QString &fileDati, bool saltaPrimaRiga, platform::RunFeedback &sink,
                               const OpzioniImport &opzioni, FasiImport *fasi)
{
    m_contatori = ContatoriImport();
    if (!QFileInfo(fileDati).isFile()) {
        sink.tell(platform::Warning, QStringLiteral("Attenzione: il file \"%1\" non esiste").arg(fileDati));
        return EsitoImport::NonAvviato;
    }
    // A picture or an archive picked by mistake would otherwise go in as a
    // few rows of binary keys and end as a completed run.
    QString motivo;
    if (sheets::eFoglio(fileDati)) {
        // Not what its extension says, encrypted, damaged: refused whole.
        sheets::LettoreFoglio foglio;
        if (!foglio.apri(fileDati, opzioni.foglio)) {
            sink.tell(platform::Error, foglio.errore());
            return EsitoImport::NonAvviato;
        }
    } else switch (esaminaFileDati(fileDati, &motivo)) {
    case FileDati::Testo:
        break;
    case FileDati::NonTesto:
        sink.tell(platform::Error, QStringLiteral("Il file \"%1\" non è un file di testo: importazione annullata").arg(fileDati));
        return EsitoImport::NonAvviato;
    case FileDati::Illeggibile:
        sink.tell(platform::Error, QStringLiteral("Impossibile leggere il file \"%1\":\n%2").arg(fileDati, motivo));
        return EsitoImport::NonAvviato;
    }
    // The rejects (and their .log) written over the data file or its script
    // would empty what the run reads.
    if (!opzioni.fileScarti.isEmpty()) {
        for (const QString &uscita : {opzioni.fileScarti, opzioni.fileScarti + QStringLiteral(".log")})
            for (const QString &ingresso : {fileDati, percorsoScript(fileDati)})
                if (platform::sameFile(uscita, ingresso)) {
                    sink.tell(platform::Error,
                              QStringLiteral("Il file degli scarti \"%1\" coincide con un file dell'importazione "
                                             "(\"%2\"): indicarne un altro")
                                  .arg(opzioni.fileScarti, ingresso));
                    return EsitoImport::NonAvviato;
                }
    }
    if (!sink.confirm(QStringLiteral("Avviare l'elaborazione?")))
        return EsitoImport::NonAvviato;
    Impl impl(*this, sink, fasi, fileDati, saltaPrimaRiga, opzioni);
    return impl.esegui();
}

ImportRun::Impl::Impl(ImportRun &run, platform::RunFeedback &feedback, FasiImport *fasi, const QString &file,
                      bool salta, const OpzioniImport &opzioni)
    : r(run), m_sink(feedback), m_fasi(fasi ? *fasi : m_nessunaFase), m_file(file), m_salta(salta),
      m_opzioni(opzioni), p(run.m_parametri)
{
}

void ImportRun::Impl::log(const QString &testo)
{
    m_ultimaRiga = testo;
    m_sink.line(testo);
}

void ImportRun::Impl::logOra(const QString &testo)
{
    log(prefissoOra() + testo);
}

void ImportRun::Impl::avanza(qint64 letti, bool forza)
{
    if (forza)
        m_sink.report(letti, m_totali);
    else
        m_sink.step(letti, m_totali);
}

void ImportRun::Impl::prepara()
{
    m_istruzioni = std::make_unique<IstruzioniImport>(r.m_tra, p, r.m_colonne, r.m_chiavi);
    if (!p.controlloDuplicati)
        m_blocchi = ScritturaBlocchi::crea(
            r.m_tra, *m_istruzioni, r.m_colonne, r.m_chiavi, m_opzioni.righePerBlocco,
            [this](const std::vector<RigaPronta> &righe, const std::vector<qint64> &esiti) { bloccoScritto(righe, esiti); },
            [this](const RigaPronta &riga) { return rigaDaSola(riga); });
    PreparazioneRighe::Opzioni o;
    // Adding only with the insert as the lookup: the keys are checked
    // all the same, so that a key that does not convert skips the line as
    // it does with a lookup, instead of going in as NULL.
    o.chiaviDecidono = m_istruzioni->conLookup() || m_istruzioni->conUpdate() || m_istruzioni->insertVerifica();
    o.chiaviSoloVerificate = !m_istruzioni->conLookup() && !m_istruzioni->conUpdate();
    o.conDuplicati = p.controlloDuplicati;
    o.conGrezza = m_scarti.aperto();
    o.saltaPrimaRiga = m_salta;
    m_righe = std::make_unique<PreparazioneRighe>(p, r.m_colonne, r.m_chiavi, o);
}

EsitoImport ImportRun::Impl::esegui()
{
    m_fasi.inizio();
    (void)m_sink.interruptRequested();
    if (!m_opzioni.fileScarti.isEmpty()) {
        if (!m_scarti.apri(m_opzioni.fileScarti)) {
            log(m_scarti.errore());
            m_sink.tell(platform::Error, QStringLiteral("Elaborazione interrotta"));
            m_fasi.fine();
            return EsitoImport::NonAvviato;
        }
    }
    EsitoImport esito = EsitoImport::Completato;
    // Commit points of a run, all on the work context's transaction, which
    // starts here afresh (whatever was open is rolled back):
    // - with the duplicate check, the drop of an old TMP_DUPLICATI and the
    //   creation of the new one each commit (retaining), which also makes the
    //   deletion by reference value permanent (ControlloDuplicati);
    // - the import pass commits once, retaining, after its last line and the
    //   summary (riepilogo); blocks of lines add no commit of their own;
    // - the final drop of TMP_DUPLICATI commits again (pulizia).
    // Every other end (interruption, lost connection, too many failures,
    // rejects not written) rolls back what the passes did.
    try {
        if (r.m_tra.isActive())
            r.m_tra.rollback();
        r.m_tra.start();
        prepara();

        m_fasi.mostraAvanzamento(true);
        logOra(QStringLiteral("Scansione preliminare file"));
        QString illeggibile;
        m_totali = contaRigheDati(m_file, m_salta, &m_codifica, m_opzioni.foglio, &illeggibile);
        if (m_totali < 0 && !illeggibile.isEmpty()) {
            // A sheet damaged or cut: nothing is read from it.
            log(illeggibile);
            m_sink.tell(platform::Error, QStringLiteral("Elaborazione interrotta"));
            m_fasi.mostraAvanzamento(false);
            m_scarti.annulla();
            m_fasi.fine();
            return EsitoImport::Fallito;
        }
        if (m_totali < 0)
            m_totali = 0;
        r.m_contatori.totali = m_totali;
        log(QStringLiteral("Individuati %1 record nel file").arg(m_totali));

        if (m_totali == 0) {
            esito = EsitoImport::NessunDato;
        } else if (p.eliminaRecordCampoRiferimento && !eliminazione()) {
            m_sink.tell(platform::Error, QStringLiteral("Elaborazione interrotta"));
            esito = EsitoImport::EliminazioneFallita;
        } else {
            std::optional<EsitoImport> fermo;
            if (p.controlloDuplicati)
                fermo = passoDuplicati();
            esito = fermo ? *fermo : passoImport();
        }
    } catch (const db::Error &e) {
        // A statement the server refuses to prepare: nothing was written.
        log(QStringLiteral("Istruzione rifiutata dal database, elaborazione non avviata: ") + e.message());
        m_sink.tell(platform::Error, QStringLiteral("Elaborazione interrotta"));
        esito = EsitoImport::NonAvviato;
        m_scarti.annulla();
    }
    if (m_scarti.aperto()) {
        // A run that did not complete says in its log how it ended: the
        // lines before the stop were undone with the rest.
        m_scarti.nota(m_ultimaRiga);
        if (!chiudiScarti())
            esito = EsitoImport::Fallito;
    }
    pulizia();
    if (esito == EsitoImport::Completato)
        m_sink.tell(platform::Information, QStringLiteral("Elaborazione terminata"));
    return esito;
}

bool ImportRun::Impl::eliminazione()
{
    logOra(QStringLiteral("Inizio eliminazione dati campo di riferimento"));
    const QString &campo = p.campoRiferimento;
    const QString &valore = p.valoreCampoRiferimento;
    const TCampo *colonna = nullptr;
    try {
        // The field comes from the script unchecked: only a real column of
        // the table may stand in the WHERE clause, named as the catalogue
        // holds it.
        const QString &tabella = m_istruzioni->tabella();
        const QString nome = campoCatalogo(r.m_tra, tabella, campo);
        for (const TCampo &c : r.m_colonne) {
            if (!nome.isEmpty() && c.nome == nome)
                colonna = &c;
        }
        if (!colonna)
            throw db::Error(QStringLiteral("Campo di riferimento inesistente"));
        db::Statement del(r.m_tra, QStringList{QStringLiteral("DELETE FROM %1").arg(db::quotedName(tabella)),
                                               QStringLiteral("WHERE %1=:VALORE").arg(db::quotedName(colonna->nome))}
                                       .join(QLatin1Char('\n')));
        std::optional<db::Value> v = colonna->tipo == TipoTesto ? std::nullopt : convertiValore(valore, *colonna);
        del.setParam(QStringLiteral("VALORE"), v ? *v : db::Value(valore));
        del.execute();
        logOra(QStringLiteral("Eliminazione dati campo di riferimento terminata (%1 record)").arg(del.rowsAffected()));
        return true;
    } catch (const db::Error &) {
        log(QStringLiteral("Errore interno di DELETE: impossibile eliminare i record con %1 pari a \"%2\"").arg(campo, valore));
        return false;
    }
}

void ImportRun::Impl::interrompi()
{
    rollbackSeAttiva();
    logOra(QStringLiteral("acquisizione interrotta"));
}

void ImportRun::Impl::rollbackSeAttiva()
{
    // A guard left unconfirmed gives back what the passes did since the last
    // commit (quietly: when the connection is gone the server undoes the
    // work by itself).
    if (r.m_tra.isActive()) {
        const db::TransactionGuard annulla(r.m_tra);
    }
}

void ImportRun::Impl::scarta(qint64 numero, QByteArrayView grezza, const QString &motivo)
{
    if (m_scarti.aperto())
        m_scarti.aggiungi(numero, grezza, motivo);
}

bool ImportRun::Impl::oltreIlLimite() const
{
    return m_opzioni.maxErrori >= 0 && r.m_contatori.falliti > m_opzioni.maxErrori;
}

EsitoImport ImportRun::Impl::fermaPerErrori()
{
    rollbackSeAttiva();
    logOra(QStringLiteral("acquisizione interrotta: più di %1 record falliti, le modifiche dell'elaborazione sono state annullate")
               .arg(formatoNumero(m_opzioni.maxErrori)));
    m_sink.tell(platform::Error, QStringLiteral("Elaborazione interrotta"));
    return EsitoImport::Fallito;
}

EsitoImport ImportRun::Impl::connessionePersa()
{
    rollbackSeAttiva();
    logOra(QStringLiteral("acquisizione interrotta: la connessione al database è stata persa, le modifiche dell'elaborazione non sono state salvate"));
    m_sink.tell(platform::Error, QStringLiteral("Elaborazione interrotta"));
    return EsitoImport::Fallito;
}

bool ImportRun::Impl::chiudiScarti()
{
    if (m_scarti.chiudi())
        return true;
    log(m_scarti.errore());
    m_sink.tell(platform::Error, QStringLiteral("Elaborazione interrotta"));
    return false;
}

EsitoImport ImportRun::Impl::letturaFallita(const QString &motivo)
{
    rollbackSeAttiva();
    log(motivo);
    logOra(QStringLiteral("acquisizione interrotta: le modifiche dell'elaborazione sono state annullate"));
    m_sink.tell(platform::Error, QStringLiteral("Elaborazione interrotta"));
    return EsitoImport::Fallito;
}

EsitoImport ImportRun::Impl::scartiNonScritti()
{
    rollbackSeAttiva();
    (void)chiudiScarti();
    logOra(QStringLiteral("acquisizione interrotta"));
    return EsitoImport::Fallito;
}

void ImportRun::Impl::pulizia()
{
    m_fasi.mostraAvanzamento(false);
    // The statements go first: TMP_DUPLICATI is dropped only when none
    // uses it.
    m_blocchi.reset();
    m_istruzioni.reset();
    if (m_duplicati)
        m_duplicati->chiudi();
    if (p.controlloDuplicati) {
        try {
            ControlloDuplicati(r.m_tra, QString(), r.m_chiavi).elimina();
        } catch (const db::Error &e) {
            m_sink.tell(platform::Warning, QStringLiteral("Impossibile azzerare la tabella di appoggio per il controllo duplicati:\n%1").arg(e.message()));
        }
    }
    m_duplicati.reset();
    m_fasi.fine();
}

} // namespace vardof::importcsv
