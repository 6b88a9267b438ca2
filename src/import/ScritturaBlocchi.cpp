#include "import/ScritturaBlocchi.h"

#include "db/Catalog.h"
#include "db/Error.h"
#include "db/ExecuteBlock.h"
#include "db/Transaction.h"

#include <algorithm>

namespace vardof::importcsv {

// Through a server every statement is a network round trip, and a line
// costs one to three of them (update, the count of the rows it touched,
// insert). A block carries the statements of many lines in one round trip,
// each line's statements exactly as the single statements would run them
// (same parameter types, same conditions, same order), and gives back per
// line what the counters need: the rows updated, or -1 for a row added.
// A block that has nothing to give back (every line that goes through is
// added) is only executed: one round trip, where the answer of a block
// that gives back takes a second one (the server makes a block with
// outputs a cursor, opened and then fetched).
//
// A block fails whole: the server undoes it to its savepoint, and its lines
// are then run again one by one with the single statements, so that the
// failing line, its message and every counter are those of a run that never
// used blocks. The one exception handled inside the block is the refusal of
// a duplicate key when the insert itself is the lookup: there the single
// insert would end the same way (the row is there, nothing is counted).
// Handling it costs the server a savepoint per line, so the lines go as
// plain inserts (every line added, nothing to give back) until a block is
// refused for a key that is there; that block is sent again with the
// handler, and so is every later block of the run, as a file that holds
// one key already there usually holds many. A block refused for another
// reason (a check, a row another user holds) goes one by one at once:
// sent again with the handler it would fail again, or wait again.
//
// A row another user holds makes the block wait the lock timeout and fail,
// and its line waits once more when run again: such a line costs two waits
// instead of one; lines that meet no held row pay nothing for it.
//
// Not used with the duplicate check (every line asks TMP_DUPLICATI and may
// ask the user a question) nor when nothing would be written.

namespace {

using Marcatori = std::vector<std::pair<bool, int>>;

// The text of a block of lines for the statements of a run.
class TestoBlocco
{
public:
    TestoBlocco(IstruzioniImport &istruzioni, const QList<TCampo> &colonne, const QList<TCampo> &chiavi)
        : m_istr(istruzioni)
        , m_tabella(db::quotedName(istruzioni.tabella()))
        , m_colonne(colonne)
        , m_chiavi(chiavi)
        , m_conEsiti(istruzioni.conUpdate() || istruzioni.conLookup())
    {
    }

    // Nothing to give back when every line that goes through is added.
    bool conEsiti() const { return m_conEsiti; }

    QString testo(int righe, bool gestore, Marcatori &marcatori)
    {
        db::ExecuteBlock b;
        marcatori.clear();
        for (int k = 0; k < righe; ++k)
            riga(b, k, gestore, marcatori);
        // Its outputs come back as the one row of a selectable block.
        if (b.outputCount() > 0)
            b.line(QStringLiteral("SUSPEND;"));
        return b.text();
    }

private:
    static QString q(const QString &nome) { return db::quotedName(nome); }

    void riga(db::ExecuteBlock &b, int k, bool gestore, Marcatori &marcatori)
    {
        // One parameter per value the line sends, declared on first use.
        m_perColonna.assign(size_t(m_colonne.size()), QString());
        m_perChiave.assign(size_t(m_chiavi.size()), QString());
        m_b = &b;
        m_k = k;
        m_marcatori = &marcatori;
        const QString insert = m_istr.conInsert() ? testoInsert() : QString();
        if (!m_conEsiti && !gestore) {
            b.line(insert);
            return;
        }
        const QString esito = b.output(QStringLiteral("INTEGER"));
        if (m_istr.conUpdate()) {
            // In this order: the markers are numbered as they are declared.
            const QString assegna = assegnazioni();
            const QString dove = condizioni();
            b.line(QStringLiteral("UPDATE %1 SET %2 WHERE %3;").arg(m_tabella, assegna, dove));
            b.line(QStringLiteral("%1 = ROW_COUNT;").arg(esito));
            if (m_istr.conInsert())
                b.line(QStringLiteral("IF (%1 = 0) THEN BEGIN %2 %1 = -1; END").arg(esito, insert));
        } else if (m_istr.conLookup()) {
            b.line(QStringLiteral("IF (EXISTS(SELECT 1 FROM %1 WHERE %2)) THEN %3 = 0; ELSE BEGIN %4 %3 = -1; END")
                       .arg(m_tabella, condizioni(), esito, insert));
        } else {
            // The insert itself says whether the row is there, as the
            // single insert does: asking first would skip a line whose
            // insert fails for another reason (a check) before the key.
            b.line(QStringLiteral("BEGIN %1 %2 = -1; WHEN GDSCODE unique_key_violation, GDSCODE no_dup DO %2 = 0; END")
                       .arg(insert, esito));
        }
    }

    QString colonna(int i)
    {
        QString &nome = m_perColonna[size_t(i)];
        if (nome.isEmpty()) {
            nome = m_b->input(m_tabella, q(m_colonne[i].nome));
            if (m_k == 0)
                m_marcatori->emplace_back(false, i);
        }
        return nome;
    }

    QString chiave(int j)
    {
        QString &nome = m_perChiave[size_t(j)];
        if (nome.isEmpty()) {
            nome = m_b->input(m_tabella, q(m_chiavi[j].nome));
            if (m_k == 0)
                m_marcatori->emplace_back(true, j);
        }
        return nome;
    }

    // Only the update and the lookup name the keys: a key declared and
    // never bound would leave the block a marker without a value (adding
    // only, the generated field the only key).
    QString condizioni()
    {
        QStringList c;
        for (qsizetype j = 0; j < m_chiavi.size(); ++j)
            c << QStringLiteral("%1=%2").arg(q(m_chiavi[j].nome), chiave(int(j)));
        return c.join(QStringLiteral(" AND "));
    }

    QString testoInsert()
    {
        QStringList nomi, valori;
        for (qsizetype i = 0; i < m_colonne.size(); ++i) {
            const TCampo &c = m_colonne[i];
            nomi << q(c.nome);
            valori << (c.ruolo == RuoloGenerato ? QStringLiteral("GEN_ID(%1,1)").arg(q(c.generatore))
                                                : colonna(int(i)));
        }
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);").arg(m_tabella, nomi.join(u','), valori.join(u','));
    }

    QString assegnazioni()
    {
        QStringList assegna;
        for (qsizetype i = 0; i < m_colonne.size(); ++i) {
            const TCampo &c = m_colonne[i];
            if (m_istr.parametriUpdate()[size_t(i)] < 0) {
                assegna << QStringLiteral("%1=%1").arg(q(c.nome));
                continue;
            }
            // A key column is set from the key's value, as the single
            // update binds it (one name, one value).
            qsizetype j = 0;
            while (j < m_chiavi.size() && m_chiavi[j].nome != c.nome)
                ++j;
            assegna << QStringLiteral("%1=%2").arg(q(c.nome), j < m_chiavi.size() ? chiave(int(j)) : colonna(int(i)));
        }
        return assegna.join(u',');
    }

    IstruzioniImport &m_istr;
    const QString m_tabella;
    const QList<TCampo> &m_colonne;
    const QList<TCampo> &m_chiavi;
    const bool m_conEsiti;
    // The line being written.
    db::ExecuteBlock *m_b = nullptr;
    int m_k = 0;
    Marcatori *m_marcatori = nullptr;
    std::vector<QString> m_perColonna, m_perChiave;
};

} // namespace

std::unique_ptr<ScritturaBlocchi> ScritturaBlocchi::crea(db::Transaction &tra, IstruzioniImport &istruzioni,
                                                         const QList<TCampo> &colonne, const QList<TCampo> &chiavi,
                                                         int righePerBlocco, NelBlocco nelBlocco, DaSola daSola)
{
    if (righePerBlocco == 1 || (!istruzioni.conInsert() && !istruzioni.conUpdate()))
        return nullptr;
    if (istruzioni.conLookup() && !istruzioni.conInsert())
        return nullptr;
    TestoBlocco testo(istruzioni, colonne, chiavi);
    Marcatori marcatori;
    // What a line costs a block: the longer of the texts a line may take,
    // its markers, the tables its statements name, and its values counted
    // as the single update and insert take them both. That counts twice the
    // values the two share in the block; measured (callgrind, by key,
    // embedded), the blocks it gives (45 lines of the benchmark's price
    // list; 46 were measured) cost the engine 1 % less per line than
    // blocks of 64, and a third less to prepare.
    db::BlockRowCost costo;
    costo.textBytes = int(testo.testo(1, istruzioni.insertVerifica(), marcatori).size());
    costo.messageBytes = istruzioni.byteRiga();
    costo.parameters = int(marcatori.size());
    costo.contexts = (istruzioni.conInsert() ? 1 : 0) + (istruzioni.conUpdate() || istruzioni.conLookup() ? 1 : 0);
    const int righe = db::blockRows(righePerBlocco > 1 ? righePerBlocco : 64, costo);

    if (righe < 2)
        return nullptr;

    Marcatori marcatoriRiga;
    const QString semplice = testo.testo(righe, false, marcatoriRiga);
    db::BlockWriter<RigaPronta>::Steps passi;
    // Each line's values where the block declares them.
    passi.bind = [marcatoriRiga](const RigaPronta &riga, db::BlockInputs &ingressi) {
        for (const auto &[chiave, indice] : marcatoriRiga)
            ingressi.add(chiave ? riga.chiavi[size_t(indice)] : riga.valori[size_t(indice)]);
    };
    passi.alone = std::move(daSola);
    passi.written = std::move(nelBlocco);
    std::unique_ptr<ScritturaBlocchi> s(new ScritturaBlocchi(std::move(passi)));
    const db::BlockResults risultati = testo.conEsiti() ? db::BlockResults::PerRow : db::BlockResults::None;
    // A table the block cannot describe (a type TYPE OF COLUMN does not
    // take): the lines go one by one, as they always could.
    if (!s->m_scrittura.open(tra, righe, semplice, risultati))
        return nullptr;
    if (istruzioni.insertVerifica()) {
        // Prepared now, though it may never be needed: a block that cannot
        // be prepared is known before the first line. Its values must sit
        // where the plain block's do: both are bound from one list of
        // markers.
        Marcatori stessi;
        const QString gestore = testo.testo(righe, true, stessi);
        if (stessi == marcatoriRiga)
            s->m_scrittura.openSecond(tra, gestore, db::BlockResults::PerRow,
                                      [](const db::Error &e) { return e.isDuplicateKey(); });
    }
    return s;
}

} // namespace vardof::importcsv
