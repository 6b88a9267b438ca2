#include "import/ImportRunImpl.h"
#include "import/ImportValues.h"

#include "context/RecordInUso.h"
#include "db/Error.h"
#include "db/Transaction.h"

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

std::optional<EsitoImport> ImportRun::Impl::duplicatiFalliti(const QString &messaggio)
{
    log(messaggio);
    m_sink.tell(platform::Error, QStringLiteral("Elaborazione interrotta"));
    return EsitoImport::DuplicatiFalliti;
}

std::optional<EsitoImport> ImportRun::Impl::passoDuplicati()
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
        return duplicatiFalliti(QStringLiteral("Impossibile azzerare la tabella di appoggio per il controllo duplicati: %1").arg(e.message()));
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

std::optional<EsitoImport> ImportRun::Impl::rigaDuplicati(const RigaPronta &pronta, qint64 &letti)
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
        return duplicatiFalliti(QStringLiteral("Errore interno durante il controllo dei duplicati, riga %1: %2").arg(riga(pronta.numero), e.message()));
    }
    return std::nullopt;
}

EsitoImport ImportRun::Impl::passoImport()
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

EsitoImport ImportRun::Impl::riepilogo()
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

std::optional<EsitoImport> ImportRun::Impl::rigaImport(RigaPronta &pronta, qint64 &letti)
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

std::optional<EsitoImport> ImportRun::Impl::controlloDuplicata(const RigaPronta &pronta, bool &prosegui)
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
        const QString motivo = QStringLiteral("Errore interno durante l'analisi della riga %1: %2").arg(riga(numero), e.message());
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
            log(QStringLiteral("Attenzione: il controllo duplicati per il record %1 è fallito:\n%2").arg(riga(numero), e.message()));
            return connessionePersa();
        }
        const QString domanda = QStringLiteral("Attenzione: il controllo duplicati per il record %1 è fallito:\n%2\nContinuare lo stesso?")
                                    .arg(riga(numero), e.message());
        if (!m_sink.confirm(domanda, platform::Warning)) {
            interrompi();
            return EsitoImport::Interrotto;
        }
    }
    return std::nullopt;
}

std::optional<EsitoImport> ImportRun::Impl::rigaFallita(qint64 numero, QByteArrayView grezza, const QString &motivo)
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

std::optional<EsitoImport> ImportRun::Impl::chiaveNonValida(qint64 numero, QByteArrayView grezza, const QString &motivo)
{
    if (auto e = svuotaBlocco())
        return e;
    log(motivo);
    ++r.m_contatori.saltati;
    scarta(numero, grezza, motivo);
    return std::nullopt;
}

std::optional<EsitoImport> ImportRun::Impl::scartiFalliti()
{
    if (auto e = svuotaBlocco())
        return e;
    return scartiNonScritti();
}

std::optional<EsitoImport> ImportRun::Impl::fermata()
{
    if (auto e = svuotaBlocco())
        return e;
    interrompi();
    return EsitoImport::Interrotto;
}

std::optional<EsitoImport> ImportRun::Impl::svuotaBlocco()
{
    if (m_blocchi && !m_blocchi->svuota())
        return m_fermoBlocco;
    return std::nullopt;
}

db::RowOutcome ImportRun::Impl::rigaDaSola(const RigaPronta &riga)
{
    const qint64 falliti = r.m_contatori.falliti;
    m_fermoBlocco = scriviRiga(riga);
    if (m_fermoBlocco)
        return db::RowOutcome::Stop;
    return r.m_contatori.falliti > falliti ? db::RowOutcome::Failed : db::RowOutcome::Written;
}

void ImportRun::Impl::bloccoScritto(const std::vector<RigaPronta> &righe, const std::vector<qint64> &esiti)
{
    ++r.m_contatori.blocchi;
    // A block without results only adds: every line went in.
    for (size_t k = 0; k < righe.size(); ++k)
        esitoNelBlocco(righe[k], esiti.empty() ? -1 : esiti[k]);
}

void ImportRun::Impl::esitoNelBlocco(const RigaPronta &pronta, qint64 esito)
{
    ContatoriImport &n = r.m_contatori;
    if (esito > 0) {
        scriviMessaggi(pronta, m_istruzioni->parametriUpdate());
        n.aggiornati += esito;
        if (esito >= 2)
            log(QStringLiteral("La riga %1 ha causato l'aggiornamento di %2 record").arg(riga(pronta.numero)).arg(esito));
    } else if (esito < 0) {
        scriviMessaggi(pronta, m_istruzioni->parametriInsert());
        ++n.aggiunti;
    } else if (m_istruzioni->insertVerifica()) {
        scriviMessaggi(pronta, m_istruzioni->parametriInsert()); // bound, then refused as a key that is there
    }
}

void ImportRun::Impl::scriviMessaggi(const RigaPronta &pronta, const std::vector<int> &parametri)
{
    for (size_t i = 0; i < pronta.messaggi.size(); ++i)
        if (parametri[i] >= 0 && !pronta.messaggi[i].isEmpty())
            log(pronta.messaggi[i]);
}

std::optional<EsitoImport> ImportRun::Impl::scriviRiga(const RigaPronta &pronta)
{
    bool trovata = false;
    if (m_istruzioni->conLookup()) {
        try {
            trovata = m_istruzioni->trova(pronta);
        } catch (const db::Error &e) {
            const QString motivo = QStringLiteral("Errore interno durante l'analisi della riga %1: %2").arg(riga(pronta.numero), e.message());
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

std::optional<EsitoImport> ImportRun::Impl::aggiornaRiga(const RigaPronta &pronta, bool &trovata)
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
                log(QStringLiteral("La riga %1 ha causato l'aggiornamento di %2 record").arg(riga(pronta.numero)).arg(righe));
        }
    } catch (const db::Error &e) {
        // Only a row that is there can make an update fail.
        trovata = true;
        scriviMessaggi(pronta, m_istruzioni->parametriUpdate());
        return istruzioneFallita(pronta,
                                 QStringLiteral("Errore di UPDATE relativo alla riga %1: %2").arg(riga(pronta.numero), motivoServer(e)),
                                 e.isConnectionLost());
    }
    return std::nullopt;
}

std::optional<EsitoImport> ImportRun::Impl::aggiungiRiga(const RigaPronta &pronta)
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
        return istruzioneFallita(pronta,
                                 QStringLiteral("Errore di INSERT relativo alla riga %1: %2").arg(riga(pronta.numero), motivoServer(e)),
                                 e.isConnectionLost());
    }
    return std::nullopt;
}

std::optional<EsitoImport> ImportRun::Impl::istruzioneFallita(const RigaPronta &pronta, const QString &motivo,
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
