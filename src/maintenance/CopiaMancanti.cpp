#include "maintenance/CopiaMancanti.h"

#include "db/Error.h"
#include "db/ExecuteBlock.h"
#include "platform/BoundedQueue.h"

namespace vardof::maintenance {

namespace {

const QString kNewLine = QStringLiteral("\n");

QString keyFieldLines(const QStringList &keys)
{
    QStringList lines;
    for (int i = 0; i < keys.size(); ++i) {
        if (i > 0)
            lines << QStringLiteral("  ,");
        lines << QStringLiteral("  ") + db::quotedName(keys[i]);
    }
    return lines.join(kNewLine);
}

bool chiaveNumerica(const TabelleSincro &t)
{
    if (t.chiavi.size() != 1)
        return false;
    bool numerica = false;
    for (const db::TableColumn &c : t.colonneDestinazione)
        if (c.name == t.chiavi.first())
            numerica =
                c.scale == 0
                && (c.typeCode == db::TypeSmallint || c.typeCode == db::TypeInteger || c.typeCode == db::TypeBigint);
    return numerica;
}

// Missing rows of the origin on their way from the thread that reads them
// to the one that writes them; `read` counts the origin rows read so far.
struct RowBatch
{
    std::vector<std::vector<db::FieldValue>> rows;
    qint64 read = 0;
};

// A block of inserts carries at most this many rows, whatever the limits
// would allow: more saves no round trip worth having.
constexpr int kRighePerBlocco = 256;

} // namespace

// ---- ChiaviPresenti -----------------------------------------------------------

void ChiaviPresenti::leggi(const TabelleSincro &tabelle, db::Transaction &chiavi)
{
    m_inOrdine = chiaveNumerica(tabelle);
    if (!m_inOrdine) {
        m_campi = int(tabelle.chiavi.size());
        m_righePerRicerca = righeRicerca(tabelle);
        m_ricerca = std::make_unique<db::Statement>(chiavi, testoRicerca(tabelle, m_righePerRicerca),
                                                    db::ParamStyle::AsWritten);
        m_ricerca->prepare();
        return;
    }
    m_cursore = std::make_unique<db::Statement>(
        chiavi,
        QStringLiteral("SELECT\n") + keyFieldLines(tabelle.chiavi) + QStringLiteral("\nFROM\n  ")
            + db::quotedName(tabelle.destinazione) + QStringLiteral("\nORDER BY\n") + keyFieldLines(tabelle.chiavi),
        db::ParamStyle::AsWritten);
    m_ordinate = m_cursore->open();
    m_finite = false;
    avanza();
}

// One EXISTS per origin key, each key's fields typed as the destination's
// columns (the client converts them as for the count per row); back come
// the places of the keys the destination holds. A block not filled leaves
// its last keys null, which equal nothing.
QString ChiaviPresenti::testoRicerca(const TabelleSincro &tabelle, int righe)
{
    const QString tabella = db::quotedName(tabelle.destinazione);
    db::ExecuteBlock b;
    const QString posto = b.output(QStringLiteral("INTEGER"));
    for (int r = 0; r < righe; ++r) {
        QStringList uguali;
        for (const QString &k : tabelle.chiavi)
            uguali << db::quotedName(k) + QStringLiteral(" = ") + b.input(tabella, db::quotedName(k));
        b.line(QStringLiteral("IF (EXISTS (SELECT 1 FROM %1 WHERE %2)) THEN BEGIN %3 = %4; SUSPEND; END")
                   .arg(tabella, uguali.join(QStringLiteral(" AND ")), posto, QString::number(r)));
    }
    return b.text();
}

int ChiaviPresenti::righeRicerca(const TabelleSincro &tabelle)
{
    db::BlockRowCost riga;
    riga.textBytes = int(testoRicerca(tabelle, 1).size());
    for (const QString &k : tabelle.chiavi)
        for (const db::TableColumn &c : tabelle.colonneDestinazione)
            if (c.name == k)
                riga.messageBytes += db::inputBytes(c.typeCode, c.length);
    riga.parameters = int(tabelle.chiavi.size());
    riga.contexts = 1;
    return std::max(1, db::blockRows(kRighePerBlocco, riga));
}

void ChiaviPresenti::cerca(const std::vector<db::FieldValue> &chiavi, int righe, std::vector<char> &presenti)
{
    presenti.assign(size_t(righe), 0);
    const int valori = m_righePerRicerca * m_campi;
    for (int i = 0; i < valori; ++i)
        m_ricerca->setParam(i, i < int(chiavi.size()) ? chiavi[size_t(i)] : db::FieldValue());
    db::ResultSet rs = m_ricerca->open();
    while (rs.next()) {
        const qint64 r = rs.toInt64(0).value_or(-1);
        if (r >= 0 && r < righe)
            presenti[size_t(r)] = 1;
    }
}

// The next destination key in order; false at the end.
bool ChiaviPresenti::avanza()
{
    while (!m_finite) {
        if (!m_ordinate.next()) {
            m_finite = true;
            break;
        }
        if (const std::optional<qint64> k = m_ordinate.toInt64(0)) {
            m_corrente = *k;
            return true;
        }
    }
    return false;
}

bool ChiaviPresenti::manca(const db::ResultSet &riga, const std::vector<int> &posizioni)
{
    const std::optional<qint64> k = posizioni[0] < 0 ? std::nullopt : riga.toInt64(posizioni[0]);
    if (!k)
        return true;
    while (!m_finite && m_corrente < *k)
        avanza();
    return m_finite || m_corrente != *k;
}

// ---- CopiaMancanti ------------------------------------------------------------

CopiaMancanti::CopiaMancanti(db::Transaction &origine, db::Transaction &destinazione, const TabelleSincro &tabelle,
                             TSincroDB::Metodo metodo, platform::RunFeedback *avanzamento,
                             db::Transaction *chiaviInOrdine)
    : m_origine(origine)
    , m_destinazione(destinazione)
    , m_tabelle(tabelle)
    , m_metodo(metodo)
    , m_avanzamento(avanzamento)
    , m_chiaviInOrdine(chiaviInOrdine)
    , m_blocchi({
          [](const Riga &valori, db::BlockInputs &ingressi) {
              for (const db::FieldValue &v : valori)
                  ingressi.add(v);
          },
          [this](const Riga &valori) { return inserisciUna(valori); },
          [this](const std::vector<Riga> &righe, const std::vector<qint64> &) { m_copiate += qint64(righe.size()); },
      })
{
    for (const db::TableColumn &c : m_tabelle.colonneDestinazione)
        m_colonne << c.name;
}

CopiaMancanti::~CopiaMancanti() = default;

qint64 CopiaMancanti::esegui()
{
    m_copiate = 0;
    platform::RunFeedback *bar = m_avanzamento;
    try {
        const db::FieldValue totalValue = db::queryValue(
            m_origine, QStringLiteral("SELECT\n  COUNT(*) AS TOT\nFROM\n  ") + db::quotedName(m_tabelle.origine));
        const qint64 totale = totalValue ? db::toInt64(*totalValue).value_or(0) : 0;
        db::Statement cursore(
            m_origine,
            QStringLiteral("SELECT\n  *\nFROM\n  %1\nORDER BY\n").arg(db::quotedName(m_tabelle.origine))
                + keyFieldLines(m_tabelle.chiavi),
            db::ParamStyle::AsWritten);
        preparaRicerca();
        preparaInserimento();
        if (bar)
            bar->progress(0);
        db::ResultSet righe = cursore.open();
        posizioni(righe);
        apriBlocchi();
        if (bar)
            bar->restartThrottle();
        const qint64 lette = m_conteggio ? perRiga(righe, totale) : inParallelo(righe, totale);
        m_blocchi.finish();
        if (bar)
            bar->progress(platform::percentOf(lette, totale));
    } catch (const db::Error &e) {
        throw ErroreSincro(e.message());
    }
    return m_copiate;
}

// Missing keys: either one count per row, or the destination keys as this
// transaction's snapshot has them (which is what each count would have
// seen), read in order beside the origin's or asked a block at a time.
void CopiaMancanti::preparaRicerca()
{
    if (m_metodo != TSincroDB::Metodo::ConteggioPerRiga && m_chiaviInOrdine) {
        m_presenti.leggi(m_tabelle, *m_chiaviInOrdine);
        return;
    }
    QStringList lines{QStringLiteral("SELECT"), QStringLiteral("  COUNT(*) AS TOT"), QStringLiteral("FROM"),
                      QStringLiteral("  ") + db::quotedName(m_tabelle.destinazione), QStringLiteral("WHERE")};
    // Parameters by position: a key's name may be no identifier.
    for (int i = 0; i < m_tabelle.chiavi.size(); ++i) {
        if (i > 0)
            lines << QStringLiteral("  AND");
        lines << QStringLiteral("  %1=:K%2").arg(db::quotedName(m_tabelle.chiavi[i])).arg(i);
    }
    m_conteggio = std::make_unique<db::Statement>(m_destinazione, lines.join(kNewLine));
    m_conteggio->prepare();
}

void CopiaMancanti::preparaInserimento()
{
    QStringList insert{QStringLiteral("INSERT INTO %1(").arg(db::quotedName(m_tabelle.destinazione))};
    for (int i = 0; i < m_colonne.size(); ++i) {
        if (i > 0)
            insert << QStringLiteral(",");
        insert << db::quotedName(m_colonne[i]);
    }
    insert << QStringLiteral(")") << QStringLiteral("VALUES(");
    for (int i = 0; i < m_colonne.size(); ++i) {
        if (i > 0)
            insert << QStringLiteral(",");
        insert << QStringLiteral(":C%1").arg(i);
    }
    insert << QStringLiteral(")");
    m_inserimento = std::make_unique<db::Statement>(m_destinazione, insert.join(kNewLine));
    m_inserimento->prepare();
}

// Missing rows travel to the destination in blocks of inserts: one round
// trip and one statement start for many rows. The rows and their order are
// those of the single insert; a block that fails is undone whole by the
// server and its rows are tried again one by one, so that the message names
// the row that cannot be written. The count per row sends no blocks.
void CopiaMancanti::apriBlocchi()
{
    if (m_metodo != TSincroDB::Metodo::Confronto || m_colonne.isEmpty())
        return;
    db::BlockRowCost riga;
    riga.textBytes = int(testoBlocco(1).size());
    for (const db::TableColumn &c : m_tabelle.colonneDestinazione)
        riga.messageBytes += db::inputBytes(c.typeCode, c.length);
    riga.parameters = int(m_colonne.size());
    riga.contexts = 1;
    const int righe = db::blockRows(kRighePerBlocco, riga);
    m_blocchi.open(m_destinazione, righe, testoBlocco(righe), db::BlockResults::None);
}

QString CopiaMancanti::testoBlocco(int righe) const
{
    const QString tabella = db::quotedName(m_tabelle.destinazione);
    QStringList nomi;
    for (const QString &c : m_colonne)
        nomi << db::quotedName(c);
    db::ExecuteBlock b;
    for (int r = 0; r < righe; ++r) {
        QStringList valori;
        for (const QString &c : nomi)
            valori << b.input(tabella, c);
        b.line(QStringLiteral("INSERT INTO %1(%2) VALUES(%3);")
                   .arg(tabella, nomi.join(QLatin1Char(',')), valori.join(QLatin1Char(','))));
    }
    return b.text();
}

// Origin fields by name: the same characters first, so that "cod" and COD
// of one table are never taken for each other.
void CopiaMancanti::posizioni(const db::ResultSet &righe)
{
    const auto fieldName = [](const db::Column &c) { return c.name; };
    m_posizioniChiave.clear();
    for (const QString &k : m_tabelle.chiavi)
        m_posizioniChiave.push_back(findColumn(righe.columns(), k, fieldName));
    m_posizioniColonna.clear();
    for (const QString &c : m_colonne)
        m_posizioniColonna.push_back(findColumn(righe.columns(), c, fieldName));
    m_colonnaAssente = -1;
    for (int i = 0; i < int(m_posizioniColonna.size()) && m_colonnaAssente < 0; ++i)
        if (m_posizioniColonna[size_t(i)] < 0)
            m_colonnaAssente = i;
}

// Whether the destination lacks the origin's current row.
bool CopiaMancanti::manca(const db::ResultSet &riga)
{
    for (int i = 0; i < m_tabelle.chiavi.size(); ++i) {
        const int at = m_posizioniChiave[size_t(i)];
        m_conteggio->setParam(i, at < 0 ? db::FieldValue() : riga.value(at));
    }
    db::ResultSet c = m_conteggio->open();
    return c.next() && c.toInt64(0).value_or(0) == 0;
}

void CopiaMancanti::riempi(const db::ResultSet &riga, Riga &valori) const
{
    valori.resize(m_posizioniColonna.size());
    for (size_t i = 0; i < m_posizioniColonna.size(); ++i)
        valori[i] = riga.value(m_posizioniColonna[i]);
}

ErroreSincro CopiaMancanti::colonnaAssente() const
{
    return ErroreSincro(QStringLiteral("INSERT SQL non riuscito\nCampo %1 non trovato nella tabella origine")
                            .arg(m_colonne[m_colonnaAssente]));
}

db::RowOutcome CopiaMancanti::inserisciUna(const Riga &valori)
{
    for (int i = 0; i < int(valori.size()); ++i)
        m_inserimento->setParam(i, valori[size_t(i)]);
    try {
        m_inserimento->execute();
    } catch (const db::Error &e) {
        throw ErroreSincro(QStringLiteral("INSERT SQL non riuscito\n") + e.message());
    }
    ++m_copiate;
    return db::RowOutcome::Written;
}

// The keys are known here, so reading the origin needs nothing from the
// destination: a second thread reads it and picks the missing rows while
// this one writes them, and the two connections' waits overlap instead of
// adding up. Returns the origin rows read.
qint64 CopiaMancanti::inParallelo(db::ResultSet &righe, qint64 totale)
{
    platform::RunFeedback *bar = m_avanzamento;
    const int perLotto = std::max(1, m_blocchi.rowsPerBlock());
    platform::BoundedQueue<RowBatch> queue(4);
    const platform::Producer<RowBatch> reader(queue, [&](platform::BoundedQueue<RowBatch> &out) {
        RowBatch batch;
        qint64 sinceLast = 0;
        qint64 done = 0;
        // Rows whose keys wait to be asked of the destination, in blocks.
        std::vector<Riga> waiting;
        std::vector<db::FieldValue> keys;
        std::vector<char> present;
        const auto ask = [&] {
            if (waiting.empty())
                return;
            m_presenti.cerca(keys, int(waiting.size()), present);
            for (size_t i = 0; i < waiting.size(); ++i)
                if (!present[i]) {
                    if (m_colonnaAssente >= 0)
                        throw colonnaAssente();
                    batch.rows.push_back(std::move(waiting[i]));
                }
            waiting.clear();
            keys.clear();
        };
        while (righe.next()) {
            ++done;
            ++sinceLast;
            if (m_presenti.inOrdine()) {
                if (m_presenti.manca(righe, m_posizioniChiave)) {
                    if (m_colonnaAssente >= 0)
                        throw colonnaAssente();
                    riempi(righe, batch.rows.emplace_back());
                }
            } else {
                riempi(righe, waiting.emplace_back());
                for (int at : m_posizioniChiave)
                    keys.push_back(at < 0 ? db::FieldValue() : righe.value(at));
                if (int(waiting.size()) >= m_presenti.righePerRicerca())
                    ask();
            }
            // Full batches for the blocks, and now and then one for the
            // progress while no row is missing.
            if (int(batch.rows.size()) >= perLotto || sinceLast >= 4096) {
                batch.read = done - qint64(waiting.size());
                if (!out.put(std::move(batch)))
                    return;
                batch = RowBatch();
                sinceLast = 0;
            }
        }
        ask();
        batch.read = done;
        out.put(std::move(batch));
    });
    // However this loop ends, the reader stops before the cursor goes.
    qint64 lette = 0;
    RowBatch batch;
    while (queue.take(batch)) {
        if (bar && bar->interruptRequested())
            throw SincroInterrotta();
        lette = batch.read;
        if (bar)
            bar->step(lette, totale);
        for (Riga &row : batch.rows)
            m_blocchi.add(std::move(row));
    }
    return lette;
}

// One count and, when missing, one insert per row, on this thread: no
// blocks here, so one row's values serve every row.
qint64 CopiaMancanti::perRiga(db::ResultSet &righe, qint64 totale)
{
    platform::RunFeedback *bar = m_avanzamento;
    qint64 lette = 0;
    Riga row;
    while (righe.next()) {
        ++lette;
        if (bar)
            bar->step(lette, totale);
        if (!manca(righe))
            continue;
        if (m_colonnaAssente >= 0)
            throw colonnaAssente();
        if (bar && bar->interruptRequested())
            throw SincroInterrotta();
        riempi(righe, row);
        inserisciUna(row);
    }
    return lette;
}

} // namespace vardof::maintenance
