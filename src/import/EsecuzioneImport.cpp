#include "import/EsecuzioneImport.h"

#include "context/RecordInUso.h"
#include "db/Catalog.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "import/ImportValues.h"
#include "import/ScriptLoader.h"
#include "platform/OutputFile.h"

#include <QFileInfo>
#include <QTime>

namespace vardof::importcsv {

namespace {

// The server's text after an Italian word on what happened, for the
// failures a user meets most: someone else holding or changing the row,
// or a key already there.
QString motivoServer(const db::Error &e)
{
    const QString inUso = context::recordInUso(e);
    if (!inUso.isEmpty())
        return inUso + QStringLiteral(": ") + e.message();
    if (e.isDuplicateKey())
        return QStringLiteral("chiave già presente nella tabella: ") + e.message();
    return e.message();
}

QString riga(qint64 n)
{
    return formatoNumero(n);
}

// "\"CODICE\" = \"A1\"", one per key, as the duplicate messages give them.
QString coppieChiave(const QList<TCampo> &chiavi, const RigaPronta &pronta)
{
    QStringList coppie;
    for (qsizetype i = 0; i < chiavi.size(); ++i)
        coppie << QStringLiteral("\"%1\" = \"%2\"").arg(chiavi[i].nome, pronta.testiChiave.value(i));
    return coppie.join(u',');
}

} // namespace

EsecuzioneImport::EsecuzioneImport(ImportRun &run, platform::RunFeedback &feedback, FasiImport *fasi,
                                   const QString &file, bool salta, const OpzioniImport &opzioni)
    : r(run)
    , m_sink(feedback)
    , m_fasi(fasi ? *fasi : m_nessunaFase)
    , m_file(file)
    , m_salta(salta)
    , m_opzioni(opzioni)
    , p(run.m_parametri)
{
}

void EsecuzioneImport::log(const QString &testo)
{
    m_ultimaRiga = testo;
    m_sink.line(testo);
}

void EsecuzioneImport::logOra(const QString &testo)
{
    log(prefissoOra() + testo);
}

void EsecuzioneImport::avanza(qint64 letti, bool forza)
{
    if (forza)
        m_sink.report(letti, m_totali);
    else
        m_sink.step(letti, m_totali);
}

void EsecuzioneImport::prepara()
{
    m_istruzioni = std::make_unique<IstruzioniImport>(r.m_tra, p, r.m_colonne, r.m_chiavi);
    if (!p.controlloDuplicati)
        m_blocchi = ScritturaBlocchi::crea(
            r.m_tra, *m_istruzioni, r.m_colonne, r.m_chiavi, m_opzioni.righePerBlocco,
            [this](const std::vector<RigaPronta> &righe, const std::vector<qint64> &esiti) {
                bloccoScritto(righe, esiti);
            },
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

EsitoImport EsecuzioneImport::esegui()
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
    // - with the duplicate check, the drop of an old TMP_DUPLICATI commits
    //   (retaining) and the creation of the new one, made in a short
    //   transaction of its own beside this one, commits it and starts it
    //   again, seeing the new table; either makes the deletion by reference
    //   value permanent (ControlloDuplicati);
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

bool EsecuzioneImport::eliminazione()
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
        log(QStringLiteral("Errore interno di DELETE: impossibile eliminare i record con %1 pari a \"%2\"")
                .arg(campo, valore));
        return false;
    }
}

void EsecuzioneImport::interrompi()
{
    rollbackSeAttiva();
    logOra(QStringLiteral("acquisizione interrotta"));
}

void EsecuzioneImport::rollbackSeAttiva()
{
    // A guard left unconfirmed gives back what the passes did since the last
    // commit (quietly: when the connection is gone the server undoes the
    // work by itself).
    if (r.m_tra.isActive()) {
        const db::TransactionGuard annulla(r.m_tra);
    }
}

void EsecuzioneImport::scarta(qint64 numero, QByteArrayView grezza, const QString &motivo)
{
    if (m_scarti.aperto())
        m_scarti.aggiungi(numero, grezza, motivo);
}

bool EsecuzioneImport::oltreIlLimite() const
{
    return m_opzioni.maxErrori >= 0 && r.m_contatori.falliti > m_opzioni.maxErrori;
}

EsitoImport EsecuzioneImport::fermaPerErrori()
{
    rollbackSeAttiva();
    logOra(QStringLiteral(
               "acquisizione interrotta: più di %1 record falliti, le modifiche dell'elaborazione sono state annullate")
               .arg(formatoNumero(m_opzioni.maxErrori)));
    m_sink.tell(platform::Error, QStringLiteral("Elaborazione interrotta"));
    return EsitoImport::Fallito;
}

EsitoImport EsecuzioneImport::connessionePersa()
{
    rollbackSeAttiva();
    logOra(QStringLiteral("acquisizione interrotta: la connessione al database è stata persa, le modifiche "
                          "dell'elaborazione non sono state salvate"));
    m_sink.tell(platform::Error, QStringLiteral("Elaborazione interrotta"));
    return EsitoImport::Fallito;
}

bool EsecuzioneImport::chiudiScarti()
{
    if (m_scarti.chiudi())
        return true;
    log(m_scarti.errore());
    m_sink.tell(platform::Error, QStringLiteral("Elaborazione interrotta"));
    return false;
}

EsitoImport EsecuzioneImport::letturaFallita(const QString &motivo)
{
    rollbackSeAttiva();
    log(motivo);
    logOra(QStringLiteral("acquisizione interrotta: le modifiche dell'elaborazione sono state annullate"));
    m_sink.tell(platform::Error, QStringLiteral("Elaborazione interrotta"));
    return EsitoImport::Fallito;
}

EsitoImport EsecuzioneImport::scartiNonScritti()
{
    rollbackSeAttiva();
    (void)chiudiScarti();
    logOra(QStringLiteral("acquisizione interrotta"));
    return EsitoImport::Fallito;
}

void EsecuzioneImport::pulizia()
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
            m_sink.tell(platform::Warning,
                        QStringLiteral("Impossibile azzerare la tabella di appoggio per il controllo duplicati:\n%1")
                            .arg(e.message()));
        }
    }
    m_duplicati.reset();
    m_fasi.fine();
}

std::optional<EsitoImport> EsecuzioneImport::duplicatiFalliti(const QString &messaggio)
{
    log(messaggio);
    m_sink.tell(platform::Error, QStringLiteral("Elaborazione interrotta"));
    return EsitoImport::DuplicatiFalliti;
}

std::optional<EsitoImport> EsecuzioneImport::passoDuplicati()
{
    QStringList nomi;
    for (const TCampo &k : r.m_chiavi)
        nomi << k.nome;
    logOra(QStringLiteral("Inizio controllo duplicati (%1)").arg(nomi.join(u',')));
    m_sink.progress(0);

    m_duplicati = std::make_unique<ControlloDuplicati>(r.m_tra, m_istruzioni->tabella(), r.m_chiavi);
    try {
        m_duplicati->elimina();
    } catch (const db::Error &e) {
        return duplicatiFalliti(
            QStringLiteral("Impossibile azzerare la tabella di appoggio per il controllo duplicati: %1")
                .arg(e.message()));
    }
    try {
        m_duplicati->crea();
        m_duplicati->preparaRegistrazione();
    } catch (const db::Error &e) {
        return duplicatiFalliti(QStringLiteral("Errore interno durante il controllo duplicati: %1").arg(e.message()));
    }

    DataFileReader file;
    if (!file.open(m_file, m_codifica, m_salta, m_opzioni.foglio))
        return duplicatiFalliti(QStringLiteral("Errore interno durante il controllo duplicati: %1").arg(m_file));
    PreparazioneRighe::Opzioni o;
    o.passo = PreparazioneRighe::Passo::Duplicati;
    o.saltaPrimaRiga = m_salta;
    const PreparazioneRighe soloChiavi(p, r.m_colonne, r.m_chiavi, o);
    qint64 letti = 0;
    std::optional<EsitoImport> fermo;
    soloChiavi.leggi(file, [&](RigaPronta &pronta) {
        fermo = rigaDuplicati(pronta, letti);
        return !fermo;
    });
    if (fermo)
        return fermo;
    if (!file.errore().isEmpty())
        return duplicatiFalliti(file.errore());
    if (m_sink.interruptRequested()) {
        interrompi();
        return EsitoImport::Interrotto;
    }
    file.close();
    avanza(letti, true);
    logOra(QStringLiteral("Controllo duplicati terminato"));

    try {
        m_duplicati->preparaMarcatura();
    } catch (const db::Error &e) {
        return duplicatiFalliti(QStringLiteral("Errore interno durante il controllo duplicati: %1").arg(e.message()));
    }
    return std::nullopt;
}

std::optional<EsitoImport> EsecuzioneImport::rigaDuplicati(const RigaPronta &pronta, qint64 &letti)
{
    if (m_sink.interruptRequested()) {
        interrompi();
        return EsitoImport::Interrotto;
    }
    avanza(++letti);
    // A line refused here is refused, and reported once, by the import pass.
    if (pronta.stato == RigaPronta::Rifiutata)
        return std::nullopt;
    if (pronta.stato == RigaPronta::ChiaveNonValida)
        return duplicatiFalliti(pronta.motivo);
    try {
        if (!m_duplicati->registra(pronta.chiavi)) {
            log(QStringLiteral("Trovata una combinazione di valori campi univoci presente più di una volta:"));
            log(coppieChiave(r.m_chiavi, pronta));
        }
    } catch (const db::Error &e) {
        rollbackSeAttiva();
        return duplicatiFalliti(QStringLiteral("Errore interno durante il controllo dei duplicati, riga %1: %2")
                                    .arg(riga(pronta.numero), e.message()));
    }
    return std::nullopt;
}

EsitoImport EsecuzioneImport::passoImport()
{
    logOra(QStringLiteral("Inizio acquisizione file"));
    m_sink.progress(0);
    DataFileReader file;
    if (!file.open(m_file, m_codifica, m_salta, m_opzioni.foglio)) {
        log(QStringLiteral("Attenzione: il file \"%1\" non esiste").arg(m_file));
        m_sink.tell(platform::Error, QStringLiteral("Elaborazione interrotta"));
        return EsitoImport::NonAvviato;
    }
    qint64 letti = 0;
    std::optional<EsitoImport> fermo;
    const PreparazioneRighe::Consegna consegna = [&](RigaPronta &pronta) {
        fermo = rigaImport(pronta, letti);
        return !fermo;
    };
    // Reading, splitting and converting the lines take about as long as the
    // engine's own work on them. With the lines going in blocks and nothing
    // asked of the database per line before its block, a second thread
    // reads and prepares the lines while this one runs the blocks.
    // Everything the user reads (log, counters, rejects, their order, the
    // stop) is done here, line by line in the order of the file, either way.
    if (m_blocchi)
        m_righe->leggiSuSecondoFilo(file, consegna);
    else
        m_righe->leggi(file, consegna);
    if (fermo)
        return *fermo;
    if (!file.errore().isEmpty()) {
        (void)svuotaBlocco();
        return letturaFallita(file.errore());
    }
    // Asked once more at the end, as before every line.
    if (m_sink.interruptRequested())
        return *fermata();
    if (auto e = svuotaBlocco())
        return *e;
    // The point of no return: from here a stop undoes nothing, and the run
    // reports the rows it commits.
    if (!m_sink.commitPoint()) {
        interrompi();
        return EsitoImport::Interrotto;
    }
    file.close();
    avanza(letti, true);
    return riepilogo();
}

EsitoImport EsecuzioneImport::riepilogo()
{
    const ContatoriImport &n = r.m_contatori;
    logOra(QStringLiteral("Terminata acquisizione file"));
    log(QStringLiteral("Record aggiornati: %1").arg(formatoNumero(n.aggiornati)));
    log(QStringLiteral("Record aggiunti: %1").arg(formatoNumero(n.aggiunti)));
    log(QStringLiteral("Record falliti: %1").arg(formatoNumero(n.falliti)));
    if (p.controlloDuplicati)
        log(QStringLiteral("Record esclusi perchè duplicati: %1").arg(formatoNumero(n.duplicati)));
    log(QStringLiteral("Record totali: %1").arg(formatoNumero(n.totali)));
    // The rejects go in place before the rows are committed: a run whose
    // rejects are lost is a failed run, and then it keeps nothing.
    if (!chiudiScarti()) {
        rollbackSeAttiva();
        return EsitoImport::Fallito;
    }
    try {
        // The one commit of the import pass.
        if (r.m_tra.isActive())
            r.m_tra.commitRetaining();
    } catch (const db::Error &e) {
        log(QStringLiteral("Conferma delle modifiche non riuscita: ") + e.message());
        m_sink.tell(platform::Error, QStringLiteral("Elaborazione interrotta"));
        return EsitoImport::Fallito;
    }
    return EsitoImport::Completato;
}

std::optional<EsitoImport> EsecuzioneImport::rigaImport(RigaPronta &pronta, qint64 &letti)
{
    if (m_sink.interruptRequested())
        return fermata();
    if (m_scarti.fallito())
        return scartiFalliti();
    avanza(++letti);
    if (pronta.stato == RigaPronta::Rifiutata)
        return rigaFallita(pronta.numero, pronta.grezza, pronta.motivo);
    if (pronta.stato == RigaPronta::ChiaveNonValida)
        return chiaveNonValida(pronta.numero, pronta.grezza, pronta.motivo);
    if (m_duplicati) {
        bool prosegui = true;
        if (auto e = controlloDuplicata(pronta, prosegui))
            return e;
        if (!prosegui)
            return std::nullopt;
    }
    if (!m_blocchi)
        return scriviRiga(pronta);
    if (!m_blocchi->accoda(pronta))
        return m_fermoBlocco;
    return std::nullopt;
}

std::optional<EsitoImport> EsecuzioneImport::controlloDuplicata(const RigaPronta &pronta, bool &prosegui)
{
    // A line whose keys do not convert was refused by the duplicate pass.
    prosegui = true;
    if (!pronta.chiaviValide)
        return std::nullopt;
    const qint64 numero = pronta.numero;
    bool duplicata = false;
    try {
        duplicata = m_duplicati->giaImportata(pronta.chiavi);
    } catch (const db::Error &e) {
        // Unchecked, the line could go in a second time: it is left out and
        // the user is told why, as a failed lookup of the destination is.
        const QString motivo =
            QStringLiteral("Errore interno durante l'analisi della riga %1: %2").arg(riga(numero), e.message());
        log(motivo);
        if (e.isConnectionLost())
            return connessionePersa();
        ++r.m_contatori.saltati;
        scarta(numero, pronta.grezza, motivo);
        prosegui = false;
        return std::nullopt;
    }
    if (duplicata) {
        ++r.m_contatori.duplicati;
        if (m_scarti.aperto())
            scarta(numero, pronta.grezza,
                   QStringLiteral("Trovata una combinazione di valori campi univoci presente più di una volta: ")
                       + coppieChiave(r.m_chiavi, pronta));
        prosegui = false;
        return std::nullopt;
    }
    try {
        m_duplicati->marca(pronta.chiavi);
    } catch (const db::Error &e) {
        if (e.isConnectionLost()) {
            log(QStringLiteral("Attenzione: il controllo duplicati per il record %1 è fallito:\n%2")
                    .arg(riga(numero), e.message()));
            return connessionePersa();
        }
        const QString domanda =
            QStringLiteral("Attenzione: il controllo duplicati per il record %1 è fallito:\n%2\nContinuare lo stesso?")
                .arg(riga(numero), e.message());
        if (!m_sink.confirm(domanda, platform::Warning)) {
            interrompi();
            return EsitoImport::Interrotto;
        }
    }
    return std::nullopt;
}

std::optional<EsitoImport> EsecuzioneImport::rigaFallita(qint64 numero, QByteArrayView grezza, const QString &motivo)
{
    if (auto e = svuotaBlocco())
        return e;
    log(motivo);
    ++r.m_contatori.falliti;
    scarta(numero, grezza, motivo);
    if (oltreIlLimite())
        return fermaPerErrori();
    return std::nullopt;
}

std::optional<EsitoImport> EsecuzioneImport::chiaveNonValida(qint64 numero, QByteArrayView grezza,
                                                             const QString &motivo)
{
    if (auto e = svuotaBlocco())
        return e;
    log(motivo);
    ++r.m_contatori.saltati;
    scarta(numero, grezza, motivo);
    return std::nullopt;
}

std::optional<EsitoImport> EsecuzioneImport::scartiFalliti()
{
    if (auto e = svuotaBlocco())
        return e;
    return scartiNonScritti();
}

std::optional<EsitoImport> EsecuzioneImport::fermata()
{
    if (auto e = svuotaBlocco())
        return e;
    interrompi();
    return EsitoImport::Interrotto;
}

std::optional<EsitoImport> EsecuzioneImport::svuotaBlocco()
{
    if (m_blocchi && !m_blocchi->svuota())
        return m_fermoBlocco;
    return std::nullopt;
}

db::RowOutcome EsecuzioneImport::rigaDaSola(const RigaPronta &riga)
{
    const qint64 falliti = r.m_contatori.falliti;
    m_fermoBlocco = scriviRiga(riga);
    if (m_fermoBlocco)
        return db::RowOutcome::Stop;
    return r.m_contatori.falliti > falliti ? db::RowOutcome::Failed : db::RowOutcome::Written;
}

void EsecuzioneImport::bloccoScritto(const std::vector<RigaPronta> &righe, const std::vector<qint64> &esiti)
{
    ++r.m_contatori.blocchi;
    // A block without results only adds: every line went in.
    for (size_t k = 0; k < righe.size(); ++k)
        esitoNelBlocco(righe[k], esiti.empty() ? -1 : esiti[k]);
}

void EsecuzioneImport::esitoNelBlocco(const RigaPronta &pronta, qint64 esito)
{
    ContatoriImport &n = r.m_contatori;
    if (esito > 0) {
        scriviMessaggi(pronta, m_istruzioni->parametriUpdate());
        n.aggiornati += esito;
        if (esito >= 2)
            log(QStringLiteral("La riga %1 ha causato l'aggiornamento di %2 record")
                    .arg(riga(pronta.numero))
                    .arg(esito));
    } else if (esito < 0) {
        scriviMessaggi(pronta, m_istruzioni->parametriInsert());
        ++n.aggiunti;
    } else if (m_istruzioni->insertVerifica()) {
        scriviMessaggi(pronta, m_istruzioni->parametriInsert()); // bound, then refused as a key that is there
    }
}

void EsecuzioneImport::scriviMessaggi(const RigaPronta &pronta, const std::vector<int> &parametri)
{
    for (size_t i = 0; i < pronta.messaggi.size(); ++i)
        if (parametri[i] >= 0 && !pronta.messaggi[i].isEmpty())
            log(pronta.messaggi[i]);
}

std::optional<EsitoImport> EsecuzioneImport::scriviRiga(const RigaPronta &pronta)
{
    bool trovata = false;
    if (m_istruzioni->conLookup()) {
        try {
            trovata = m_istruzioni->trova(pronta);
        } catch (const db::Error &e) {
            const QString motivo = QStringLiteral("Errore interno durante l'analisi della riga %1: %2")
                                       .arg(riga(pronta.numero), e.message());
            log(motivo);
            if (e.isConnectionLost())
                return connessionePersa();
            ++r.m_contatori.saltati;
            scarta(pronta.numero, pronta.grezza, motivo);
            return std::nullopt;
        }
    }
    if (m_istruzioni->conUpdate()) {
        if (auto e = aggiornaRiga(pronta, trovata))
            return e;
        // A failed update has been counted: the line is not added.
        if (trovata)
            return std::nullopt;
    }
    if (m_istruzioni->conInsert() && !trovata)
        return aggiungiRiga(pronta);
    return std::nullopt;
}

std::optional<EsitoImport> EsecuzioneImport::aggiornaRiga(const RigaPronta &pronta, bool &trovata)
{
    try {
        const qint64 righe = m_istruzioni->aggiorna(pronta);
        if (righe > 0) {
            // The conversion messages belong to the update only when it
            // touched a row; otherwise the insert reports them.
            trovata = true;
            scriviMessaggi(pronta, m_istruzioni->parametriUpdate());
            r.m_contatori.aggiornati += righe;
            if (righe >= 2)
                log(QStringLiteral("La riga %1 ha causato l'aggiornamento di %2 record")
                        .arg(riga(pronta.numero))
                        .arg(righe));
        }
    } catch (const db::Error &e) {
        // Only a row that is there can make an update fail.
        trovata = true;
        scriviMessaggi(pronta, m_istruzioni->parametriUpdate());
        return istruzioneFallita(
            pronta,
            QStringLiteral("Errore di UPDATE relativo alla riga %1: %2").arg(riga(pronta.numero), motivoServer(e)),
            e.isConnectionLost());
    }
    return std::nullopt;
}

std::optional<EsitoImport> EsecuzioneImport::aggiungiRiga(const RigaPronta &pronta)
{
    scriviMessaggi(pronta, m_istruzioni->parametriInsert());
    try {
        m_istruzioni->aggiungi(pronta);
        ++r.m_contatori.aggiunti;
    } catch (const db::Error &e) {
        if (m_istruzioni->insertVerifica() && e.isDuplicateKey()) {
            if (m_blocchi)
                m_blocchi->conChiaviPresenti(); // the rows are there: the blocks handle them from now on
            return std::nullopt;                // the row is there: neither added nor counted
        }
        return istruzioneFallita(
            pronta,
            QStringLiteral("Errore di INSERT relativo alla riga %1: %2").arg(riga(pronta.numero), motivoServer(e)),
            e.isConnectionLost());
    }
    return std::nullopt;
}

std::optional<EsitoImport> EsecuzioneImport::istruzioneFallita(const RigaPronta &pronta, const QString &motivo,
                                                               bool persa)
{
    log(motivo);
    ++r.m_contatori.falliti;
    if (persa)
        return connessionePersa();
    scarta(pronta.numero, pronta.grezza, motivo);
    if (oltreIlLimite())
        return fermaPerErrori();
    return std::nullopt;
}

} // namespace vardof::importcsv
