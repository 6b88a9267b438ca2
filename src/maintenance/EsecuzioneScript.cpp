#include "maintenance/EsecuzioneScript.h"

#include "context/RecordInUso.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "maintenance/AggiornamentoFDB.h"

#include <algorithm>

namespace vardof::maintenance {

namespace {

const QString kNewLine = QStringLiteral("\n");

// The column of a found destination row that a filter names: its exact
// name first ("zone" beside ZONE), then as the server would read it.
int filterColumn(const db::ResultSet &found, const QString &field)
{
    const std::vector<db::Column> &cols = found.columns();
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].name == field)
            return int(i);
    return found.indexOf(field);
}

} // namespace

EsecuzioneScript::EsecuzioneScript(db::Transaction &destinazione, const ScriptAnalizzato &script,
                                   const NomiScript &nomi, const std::vector<db::Column> &colonne, const Righe &righe,
                                   platform::RunFeedback &feedback, EsitoAggiornamento &esito)
    : m_destinazione(destinazione)
    , m_script(script)
    , m_nomi(nomi)
    , m_testi(script, nomi)
    , m_colonne(colonne)
    , m_righe(righe)
    , m_feedback(feedback)
    , m_esito(esito)
    , m_totale(qint64(righe.size()))
    , m_campiScritti(script.campiDiRicerca())
    , m_filtriDestinazione(script.filtri(QStringLiteral("FILTROTAB2")))
    , m_blocchi({[this](const Pronta &p, db::BlockInputs &ingressi) { bind(p, ingressi); },
                 [this](const Pronta &p) { return unaRiga(p); },
                 [this](const std::vector<Pronta> &r, const std::vector<qint64> &codici) { scritte(r, codici); }})
{
    // Per locating field, the origin column (the assignment) giving its value.
    const std::vector<const RigaScript *> assegnazioni = script.assegnazioni();
    for (const QString &c : m_campiScritti) {
        int at = -1;
        for (int i = 0; i < int(assegnazioni.size()) && at < 0; ++i)
            if (assegnazioni[size_t(i)]->Nome == c)
                at = i;
        m_posizioniLocate.push_back(at < int(colonne.size()) ? at : -1);
    }
}

EsecuzioneScript::~EsecuzioneScript() = default;

void EsecuzioneScript::scriviRighe(int righePerBlocco)
{
    m_feedback.progress(0);
    m_feedback.restartThrottle();
    apriBlocchi(righePerBlocco);
    for (qint64 n = 0; n < m_totale; ++n) {
        if (m_feedback.interruptRequested()) {
            m_esito.interrotto = true;
            break;
        }
        Pronta p = prepara(n);
        // Too few rows left to fill a block: the waiting ones and the rest
        // go one by one, each as soon as it comes.
        if (m_blocchi.sendsBlocks() && m_blocchi.waiting() + (m_totale - n) < m_blocchi.rowsPerBlock()
            && !m_blocchi.finish())
            return;
        if (!m_blocchi.add(std::move(p)))
            return;
    }
    // Rows waiting when the run was interrupted go one by one.
    m_blocchi.finish();
}

EsecuzioneScript::Pronta EsecuzioneScript::prepara(qint64 n) const
{
    Pronta p;
    p.n = n;
    const std::vector<db::FieldValue> &row = m_righe[size_t(n)];
    for (size_t i = 0; i < row.size(); ++i)
        p.valori << InserimentoValoreSQL(m_colonne[i], row[i]);
    for (int at : m_posizioniLocate)
        p.chiavi << (at < 0 ? QStringLiteral("NULL") : p.valori[at]);
    return p;
}

void EsecuzioneScript::avanza(qint64 n)
{
    // The last row always shows its 100%.
    if (n + 1 == m_totale)
        m_feedback.report(n + 1, m_totale);
    else
        m_feedback.step(n + 1, m_totale);
}

void EsecuzioneScript::apriBlocchi(int righePerBlocco)
{
    // Per row the block's one lookup, and at most one update and one insert.
    db::BlockRowCost costo;
    costo.contexts = 1 + (m_script.aggiorna() ? 1 : 0) + (m_script.aggiungi() ? 1 : 0);
    db::BlockRowCost soloContesti;
    soloContesti.contexts = costo.contexts;
    const int volute = db::blockRows(righePerBlocco, soloContesti);
    if (volute < 2 || !m_filtriDestinazione.empty() || m_nomi.locate.isEmpty() || m_colonne.empty()
        || m_totale < volute)
        return;
    // Characters of the longest text per value, as the block declares it.
    std::vector<int> lunghezze(m_colonne.size(), 1);
    for (const std::vector<db::FieldValue> &row : m_righe)
        for (size_t i = 0; i < row.size(); ++i)
            if (row[i])
                lunghezze[i] = std::max<int>(lunghezze[i], int(db::toText(*row[i]).size()) + 4);
    for (int l : lunghezze)
        costo.messageBytes += l + 4;
    costo.parameters = int(m_colonne.size());
    // The text a row adds: the block's own frame is counted once, within
    // the limit's margin.
    costo.textBytes = int(m_testi.blocco(2, lunghezze, m_posizioniLocate).size()
                          - m_testi.blocco(1, lunghezze, m_posizioniLocate).size());
    const int righe = db::blockRows(volute, costo);
    if (righe < 2)
        return;
    // A block the server will not take (its size, a table it cannot
    // describe): every row goes one by one, as it always could.
    m_blocchi.open(m_destinazione, righe, m_testi.blocco(righe, lunghezze, m_posizioniLocate),
                   db::BlockResults::PerRow);
    m_blocchi.setStopAfterRefusalOfItsOwn(true);
}

void EsecuzioneScript::bind(const Pronta &p, db::BlockInputs &ingressi) const
{
    for (const QString &literal : p.valori) {
        if (literal == QLatin1String("NULL"))
            ingressi.add(db::FieldValue());
        else
            ingressi.add(db::FieldValue(
                db::Value(literal.mid(1, literal.size() - 2).replace(QLatin1String("''"), QLatin1String("'")))));
    }
}

void EsecuzioneScript::scritte(const std::vector<Pronta> &righe, const std::vector<qint64> &codici)
{
    ++m_esito.blocchi;
    for (size_t k = 0; k < codici.size(); ++k) {
        const qint64 c = codici[k];
        if (c == TestiScript::kAggiornata) {
            ++m_esito.aggiornati;
        } else if (c == TestiScript::kAggiunta) {
            ++m_esito.aggiunti;
        } else if (c == TestiScript::kGiaPresente) {
            ++m_esito.giaPresenti;
        } else if (c < 0 && k < righe.size()) {
            // Held by another transaction until the wait ran out: failed,
            // told as a row alone would be, without waiting again.
            ++m_esito.falliti;
            const Pronta &p = righe[k];
            scritturaFallita(p,
                             m_script.aggiorna() ? m_testi.aggiornamento(m_nomi.destinazione, m_nomi.colonne, p.valori,
                                                                         m_nomi.locate, p.chiavi)
                                                 : m_testi.inserimento(m_nomi.destinazione, m_nomi.colonne, p.valori),
                             db::Error(QString(), 0, {long(-c)}));
        }
    }
    avanza(righe.back().n);
}

// One row with its own statements.
db::RowOutcome EsecuzioneScript::unaRiga(const Pronta &p)
{
    QStringList scrittura;
    if (const std::optional<db::RowOutcome> fallita = cerca(p, scrittura))
        return *fallita;
    db::RowOutcome out = db::RowOutcome::Written;
    if (!scrittura.isEmpty())
        out = scrivi(p, scrittura);
    if (out != db::RowOutcome::Stop)
        avanza(p.n);
    return out;
}

// The row's lookup: `scrittura` gets the statement the row needs (none when
// it is there and not to be updated, or missing and not to be added). The
// outcome only when the lookup failed.
std::optional<db::RowOutcome> EsecuzioneScript::cerca(const Pronta &p, QStringList &scrittura)
{
    const QString &tabella = m_nomi.destinazione;
    try {
        db::Statement lookup(m_destinazione, m_testi.ricerca(tabella, m_nomi.locate, p.chiavi).join(kNewLine),
                             db::ParamStyle::AsWritten);
        db::ResultSet found = lookup.open();
        if (found.next()) {
            if (!m_script.aggiorna())
                ++m_esito.giaPresenti;
            else if (!esclusaDaiFiltri(found))
                scrittura = m_testi.aggiornamento(tabella, m_nomi.colonne, p.valori, m_nomi.locate, p.chiavi);
        } else if (m_script.aggiungi()) {
            scrittura = m_testi.inserimento(tabella, m_nomi.colonne, p.valori);
        }
    } catch (const db::Error &e) {
        m_feedback.line(QStringLiteral("Errore durante la ricerca del record nella tabella FDB Destinazione:"));
        m_feedback.line(e.message());
        ++m_esito.falliti;
        if (e.isConnectionLost()) {
            connessionePersa(e);
            return db::RowOutcome::Stop;
        }
        return db::RowOutcome::Failed;
    }
    return std::nullopt;
}

bool EsecuzioneScript::esclusaDaiFiltri(const db::ResultSet &found) const
{
    bool skip = false;
    for (const RigaScript *f : m_filtriDestinazione) {
        const int at = filterColumn(found, f->Valore);
        QString text = at < 0 ? QString() : found.text(at);
        if (at >= 0 && found.columns()[size_t(at)].typeCode == db::TypeChar)
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
        const bool equal = text == f->Costante;
        if (f->InclEscl == QLatin1String("I") ? !equal : equal)
            skip = true;
    }
    return skip;
}

db::RowOutcome EsecuzioneScript::scrivi(const Pronta &p, const QStringList &scrittura)
{
    const bool update = scrittura.first().startsWith(QLatin1String("UPDATE"));
    try {
        db::executeSql(m_destinazione, scrittura.join(kNewLine), db::ParamStyle::AsWritten);
        if (update)
            ++m_esito.aggiornati;
        else
            ++m_esito.aggiunti;
        return db::RowOutcome::Written;
    } catch (const db::Error &e) {
        // The server has already undone the failed statement alone; the
        // rows written before it stay, as the counters say.
        ++m_esito.falliti;
        scritturaFallita(p, scrittura, e);
        if (e.isConnectionLost()) {
            connessionePersa(e);
            return db::RowOutcome::Stop;
        }
        return db::RowOutcome::Failed;
    }
}

void EsecuzioneScript::scritturaFallita(const Pronta &p, const QStringList &scrittura, const db::Error &e)
{
    const std::vector<db::FieldValue> &row = m_righe[size_t(p.n)];
    const auto valore = [&](size_t i) {
        const int at = m_posizioniLocate[i];
        return at < 0 ? QString() : db::toText(row[size_t(at)]);
    };
    m_feedback.line(QStringLiteral("Errore durante la scrittura dei dati:"));
    m_feedback.line(scrittura.join(kNewLine));
    // The one reason a user can act on is said in words: someone else had
    // the destination row.
    if (QString inUso = context::recordInUso(e); !inUso.isEmpty()) {
        inUso[0] = inUso[0].toUpper();
        m_feedback.line(inUso);
    }
    m_feedback.line(QStringLiteral("Il record che non è stato possibile inserire è individuabile "
                                   "nella tabella Firebird Origine secondo i seguenti criteri:"));
    if (m_script.locateSecondario) {
        for (int i = 0; i < m_campiScritti.size(); ++i)
            m_feedback.line(QStringLiteral("%1 = %2").arg(m_campiScritti[i], valore(size_t(i))));
    } else {
        for (size_t i = 0; i < m_script.chiavi.size(); ++i)
            m_feedback.line(QStringLiteral("%1 = %2").arg(m_script.chiavi[i].CampoFDB1, valore(i)));
    }
}

void EsecuzioneScript::connessionePersa(const db::Error &e)
{
    m_esito.connessionePersa = true;
    m_feedback.line(QString());
    m_feedback.line(QStringLiteral("Connessione all'Archivio FDB Destinazione persa: i record scritti da questa "
                                   "elaborazione non sono stati confermati"));
    m_feedback.line(e.message());
    m_feedback.line(QString());
}

void EsecuzioneScript::ricalcoli()
{
    int numero = 0;
    for (size_t i = 0; i < m_script.ricalcoli.size(); ++i) {
        const Ricalcolo &r = m_script.ricalcoli[i];
        if (m_feedback.interruptRequested()) {
            m_esito.interrotto = true;
            break;
        }
        ++numero;
        m_feedback.line(QStringLiteral("Esecuzione Ricalcolo Campo Destinazione n° %1").arg(numero));
        const QString campo = i < size_t(m_nomi.ricalcoli.size()) ? m_nomi.ricalcoli[qsizetype(i)] : r.NomeCampo;
        const QStringList text = m_testi.ricalcolo(campo, r);
        try {
            db::executeSql(m_destinazione, text.join(kNewLine), db::ParamStyle::AsWritten);
            m_feedback.line(QStringLiteral("RICALCOLACAMPOTAB2=%1 eseguita con successo!").arg(r.NomeCampo));
        } catch (const db::Error &e) {
            ++m_esito.ricalcoliFalliti;
            m_feedback.line(QStringLiteral("RICALCOLACAMPOTAB2=%1 fallita!").arg(r.NomeCampo));
            m_feedback.line(QString());
            m_feedback.line(text.join(kNewLine));
            m_feedback.line(QString());
            if (e.isConnectionLost()) {
                connessionePersa(e);
                break;
            }
        }
        m_feedback.keepAlive();
    }
}

} // namespace vardof::maintenance
