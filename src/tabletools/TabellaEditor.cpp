/*
 * Builds and runs the SQL by which the editor and its bulk tools read and change one table's rows.
 * The constructor loads the table's columns, its NOT NULL columns and its primary key once, and
 * the grid statements, row identities and generated WHERE clauses all rely on that snapshot of the
 * catalogue. A row read through leggi() or identita() carries an IdentitaRiga, which
 * condizioneRiga() turns into a WHERE for aggiorna(), cancella() and the row-by-row tools. Row
 * values travel as named :Pn parameters gathered beside the text, and each change ends in
 * commitRetaining unless the caller groups several, as generaProgressivo() does under one
 * TransactionGuard.
 */
#include "tabletools/TabellaEditor.h"

#include "db/Error.h"
#include "db/ResultSet.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "db/TypedColumn.h"

namespace vardof::tabletools {

namespace {

// Writes the marker of the next value (":P1", ":P2", ...) and keeps the value under its name.
QString parametro(db::NamedValues &parametri, const db::FieldValue &v)
{
    // Numbering follows the list's current size, so markers never repeat within one statement:
    // with two values already kept, this adds P3 and returns ":P3".
    parametri.emplace_back(QStringLiteral("P%1").arg(parametri.size() + 1), v);
    return QLatin1Char(':') + parametri.back().first;
}

bool iniziaCon(const QString &riga, const char *parola)
{
    // Leading blanks are ignored and case is not, so "  where" counts as a WHERE line.
    return riga.trimmed().startsWith(QLatin1String(parola), Qt::CaseInsensitive);
}

bool numerica(const db::TableColumn &c)
{
    // Only these five type codes make a column a candidate for colonneProgressivo(); every other
    // type is left out.
    switch (c.typeCode) {
    case db::TypeSmallint:
    case db::TypeInteger:
    case db::TypeBigint:
    case db::TypeFloat:
    case db::TypeDouble: return true;
    default: return false;
    }
}

} // namespace

TabellaEditor::TabellaEditor(db::Transaction &tra, const QString &tabella) : m_tra(tra), m_tabella(tabella)
{
    // The NOT NULL list keeps catalogue order, and that order becomes the grid's ORDER BY.
    m_colonne = db::catalog::columns(tra, tabella);
    for (const db::TableColumn &c : m_colonne)
        if (!c.nullable)
            m_chiaveNotNull << c.name;
    // An empty key list is what makes usaDbKey() true, switching both the grid statement and
    // identita() to RDB$DB_KEY.
    m_pk = db::catalog::primaryKeyFields(tra, tabella);
}

QString TabellaEditor::tabellaQuotata() const
{
    return db::quotedName(m_tabella);
}

const db::TableColumn *TabellaEditor::colonna(const QString &nome) const
{
    // An exact match is tried before a case-insensitive one, so when two columns differ only by
    // case the one written exactly wins.
    for (const db::TableColumn &c : m_colonne)
        if (c.name == nome)
            return &c;
    for (const db::TableColumn &c : m_colonne)
        if (c.name.compare(nome, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QString TabellaEditor::nomeColonna(const QString &scritto) const
{
    // The catalogue resolves the typed name, and an empty answer means no such column.
    const QString nome = db::catalog::columnName(m_tra, m_tabella, scritto);
    if (nome.isEmpty())
        throw std::invalid_argument(
            QStringLiteral("Il campo %1 non esiste nella tabella %2").arg(scritto, m_tabella).toStdString());
    return nome;
}

QStringList TabellaEditor::statementGriglia() const
{
    QStringList sql;
    // RDB$DB_KEY is qualified by the table, and so is the star after it, because an unqualified *
    // cannot follow another select item.
    if (usaDbKey())
        sql << QStringLiteral("SELECT ") + tabellaQuotata() + QStringLiteral(".RDB$DB_KEY, ") + tabellaQuotata()
                   + QStringLiteral(".* FROM ") + tabellaQuotata();
    else
        sql << QStringLiteral("SELECT * FROM ") + tabellaQuotata();
    // The ordering is returned as separate lines ("ORDER BY", name, ",", name), so conta() can
    // drop everything from the first ORDER line onward.
    if (!m_chiaveNotNull.isEmpty()) {
        sql << QStringLiteral("ORDER BY");
        for (qsizetype i = 0; i < m_chiaveNotNull.size(); ++i) {
            if (i)
                sql << QStringLiteral(",");
            sql << db::quotedName(m_chiaveNotNull[i]);
        }
    }
    return sql;
}

QStringList TabellaEditor::statementSenzaFiltro() const
{
    if (usaDbKey())
        return {QStringLiteral("SELECT ") + tabellaQuotata() + QStringLiteral(".RDB$DB_KEY, ") + tabellaQuotata()
                + QStringLiteral(".* FROM ") + tabellaQuotata()};
    return {QStringLiteral("SELECT * FROM ") + tabellaQuotata()};
}

QStringList TabellaEditor::statementFiltrato(const QString &filtro) const
{
    // The filter text is split into lines so that the line-based helpers (filtrato,
    // condizioneFiltro, conta) can read it like the grid statement.
    QStringList sql = filtro.split(QLatin1Char('\n'));
    if (!m_chiaveNotNull.isEmpty()) {
        sql << QStringLiteral("ORDER BY");
        for (qsizetype i = 0; i < m_chiaveNotNull.size(); ++i) {
            if (i)
                sql << QStringLiteral(",");
            sql << db::quotedName(m_chiaveNotNull[i]);
        }
    }
    return sql;
}

qint64 TabellaEditor::conta(const QStringList &statement) const
{
    QString sql;
    // Without a statement the whole table is counted directly.
    if (statement.isEmpty()) {
        sql = QStringLiteral("SELECT COUNT(*) FROM ") + tabellaQuotata();
    } else {
        // The ordering lines are not needed (and not allowed) in a derived table.
        QStringList righe;
        for (const QString &r : statement) {
            if (iniziaCon(r, "ORDER"))
                break;
            righe << r;
        }
        // The statement becomes a derived table, so whatever its WHERE or joins select is what
        // gets counted.
        sql = QStringLiteral("SELECT COALESCE(COUNT(*),0) TOT FROM(\n") + righe.join(QLatin1Char('\n'))
              + QStringLiteral("\n)");
    }
    const db::FieldValue v = db::queryValue(m_tra, sql);
    // A null or unreadable count gives 0.
    return v ? db::toInt64(*v).value_or(0) : 0;
}

IdentitaRiga TabellaEditor::identita(const std::vector<db::Column> &colonne,
                                     const std::vector<db::FieldValue> &valori) const
{
    IdentitaRiga id;
    const auto indice = [&](const QString &nome) {
        for (size_t i = 0; i < colonne.size(); ++i) {
            // A result column is matched by its alias when it has one, otherwise by its name,
            // exactly as written.
            const QString n = colonne[i].alias.isEmpty() ? colonne[i].name : colonne[i].alias;
            if (n == nome)
                return int(i);
        }
        return -1;
    };
    if (usaDbKey()) {
        // DB_KEY is accepted only when no real table column bears that name and its value is a
        // byte array; otherwise the search falls through to the old values below.
        for (size_t i = 0; i < colonne.size(); ++i)
            if (colonne[i].name == QLatin1String("DB_KEY") && !colonna(QStringLiteral("DB_KEY")) && i < valori.size()
                && valori[i] && std::holds_alternative<QByteArray>(*valori[i])) {
                id.dbKey = std::get<QByteArray>(*valori[i]);
                return id;
            }
    } else {
        // Every primary-key column must be in the row; if one is missing the partial key is
        // discarded and the old values are used instead.
        bool tutte = true;
        for (const QString &k : m_pk) {
            const int i = indice(k);
            if (i < 0 || size_t(i) >= valori.size()) {
                tutte = false;
                break;
            }
            id.chiave.push_back(valori[size_t(i)]);
        }
        if (tutte)
            return id;
        id.chiave.clear();
    }
    // Blob columns are never part of the last-resort identity, since they are not compared in the
    // WHERE.
    for (const db::TableColumn &c : m_colonne) {
        if (c.typeCode == db::TypeBlob)
            continue;
        const int i = indice(c.name);
        if (i >= 0 && size_t(i) < valori.size())
            id.vecchiValori.emplace_back(c.name, valori[size_t(i)]);
    }
    return id;
}

QString TabellaEditor::condizioneRiga(const IdentitaRiga &riga, db::NamedValues &parametri) const
{
    QStringList parti;
    if (!riga.dbKey.isEmpty()) {
        // Identity checks run in order DB_KEY, then primary key, then old values; only one kind
        // ever makes up the WHERE.
        parti << QStringLiteral("RDB$DB_KEY = ") + parametro(parametri, db::Value(riga.dbKey));
    } else if (!riga.chiave.empty()) {
        // Key values pair with m_pk by position, matching the key order identita() filled them in.
        for (size_t i = 0; i < riga.chiave.size() && i < size_t(m_pk.size()); ++i)
            parti << QStringLiteral("(") + db::quotedName(m_pk[qsizetype(i)]) + QStringLiteral("=")
                         + parametro(parametri, riga.chiave[i]) + QStringLiteral(")");
    } else {
        // A null old value becomes IS NULL, because "= NULL" would match nothing.
        for (const auto &[nome, valore] : riga.vecchiValori)
            parti << db::quotedName(nome)
                         + (valore ? QStringLiteral(" = ") + parametro(parametri, valore) : QStringLiteral(" IS NULL"));
    }
    // An identity with nothing to compare, for example a table with only blob columns, cannot be
    // posted.
    if (parti.isEmpty())
        throw RigaNonTrovata();
    QString sql = QStringLiteral("\nWHERE ") + parti.join(QStringLiteral("\nAND "));
    // Old values may match duplicate rows; ROWS 1 keeps the change to a single one of them.
    if (riga.dbKey.isEmpty() && riga.chiave.empty())
        sql += QStringLiteral("\nROWS 1");
    return sql;
}

void TabellaEditor::aggiorna(const IdentitaRiga &riga, const std::vector<std::pair<QString, db::FieldValue>> &nuovi,
                             bool commit)
{
    if (nuovi.empty())
        return;
    db::NamedValues parametri;
    QStringList set;
    for (const auto &[nome, valore] : nuovi)
        set << db::quotedName(nome) + QStringLiteral(" = ") + parametro(parametri, valore);
    // The SET parameters are numbered first and condizioneRiga() continues the same list: two new
    // values take :P1 and :P2, and a one-column key then takes :P3.
    const QString sql = QStringLiteral("UPDATE ") + tabellaQuotata() + QStringLiteral("\nSET ")
                        + set.join(QStringLiteral(",\n")) + condizioneRiga(riga, parametri);
    // Zero rows changed means the row is gone or its old values changed, reported as
    // RigaNonTrovata before any commit.
    if (db::executeSql(m_tra, sql, parametri) == 0)
        throw RigaNonTrovata();
    // With commit false the change stays open in the transaction so a caller can commit several
    // together.
    if (commit)
        m_tra.commitRetaining();
}

void TabellaEditor::cancella(const IdentitaRiga &riga, bool commit)
{
    db::NamedValues parametri;
    const QString sql = QStringLiteral("DELETE FROM ") + tabellaQuotata() + condizioneRiga(riga, parametri);
    if (db::executeSql(m_tra, sql, parametri) == 0)
        throw RigaNonTrovata();
    if (commit)
        m_tra.commitRetaining();
}

std::vector<db::FieldValue> TabellaEditor::inserisci(const std::vector<std::pair<QString, db::FieldValue>> &valori,
                                                     const std::vector<db::Column> &griglia, bool commit)
{
    db::NamedValues parametri;
    QStringList nomi, marcatori;
    for (const auto &[nome, valore] : valori) {
        nomi << db::quotedName(nome);
        marcatori << parametro(parametri, valore);
    }
    QString sql = QStringLiteral("INSERT INTO ") + tabellaQuotata();
    // With no columns given, every column gets what the table provides.
    if (nomi.isEmpty())
        sql += QStringLiteral("\nDEFAULT VALUES");
    else
        sql += QStringLiteral(" (") + nomi.join(QLatin1Char(',')) + QStringLiteral(")\nVALUES (")
               + marcatori.join(QLatin1Char(',')) + QLatin1Char(')');
    // What the server stored, read back in the same statement: a key a
    // trigger or an identity gave is known without guessing.
    QStringList ritorno;
    // daRitorno maps each grid column to its position in RETURNING, or -1. For the grid [DB_KEY,
    // NOME, FOTO blob]: RETURNING RDB$DB_KEY,"NOME", daRitorno [0,1,-1].
    std::vector<int> daRitorno(griglia.size(), -1);
    for (size_t i = 0; i < griglia.size(); ++i) {
        const db::Column &c = griglia[i];
        if (c.name == QLatin1String("DB_KEY") && !colonna(c.name)) {
            daRitorno[i] = int(ritorno.size());
            ritorno << QStringLiteral("RDB$DB_KEY");
        } else if (const db::TableColumn *t = colonna(c.name); t && t->typeCode != db::TypeBlob) {
            daRitorno[i] = int(ritorno.size());
            ritorno << db::quotedName(t->name);
        }
    }
    if (!ritorno.isEmpty())
        sql += QStringLiteral("\nRETURNING ") + ritorno.join(QLatin1Char(','));
    // A Statement is used instead of executeSql so the RETURNING values can be read after
    // execute().
    db::Statement st(m_tra, sql, db::ParamStyle::Named);
    for (const auto &[nome, valore] : parametri)
        st.setParam(nome, valore);
    st.execute();
    const std::vector<db::FieldValue> tornati = st.returned();
    std::vector<db::FieldValue> riga(griglia.size());
    for (size_t i = 0; i < griglia.size(); ++i) {
        if (daRitorno[i] >= 0 && size_t(daRitorno[i]) < tornati.size()) {
            riga[i] = tornati[size_t(daRitorno[i])];
            continue;
        }
        // A column not returned takes the value given for it, matched case-insensitively; if none
        // was given it stays null.
        for (const auto &[nome, valore] : valori)
            if (nome.compare(griglia[i].name, Qt::CaseInsensitive) == 0)
                riga[i] = valore;
    }
    if (commit)
        m_tra.commitRetaining();
    return riga;
}

std::vector<RigaLetta> TabellaEditor::leggi(const QStringList &statement, const QStringList &campi) const
{
    std::vector<RigaLetta> righe;
    // AsWritten sends the statement unchanged, so a filter's own text is not treated as named
    // parameters.
    db::Statement st(m_tra, statement.join(QLatin1Char('\n')), db::ParamStyle::AsWritten);
    db::ResultSet rs = st.open();
    const std::vector<db::Column> &colonne = rs.columns();
    std::vector<int> indici;
    for (const QString &c : campi) {
        int trovato = -1;
        for (size_t i = 0; i < colonne.size(); ++i) {
            const QString n = colonne[i].alias.isEmpty() ? colonne[i].name : colonne[i].alias;
            if (n.compare(c, Qt::CaseInsensitive) == 0) {
                trovato = int(i);
                break;
            }
        }
        // A requested column missing from the result throws before any row is fetched.
        if (trovato < 0)
            throw std::invalid_argument(
                QStringLiteral("Il campo %1 non esiste nella tabella %2").arg(c, m_tabella).toStdString());
        indici.push_back(trovato);
    }
    // The buffer is reused, and every column is rewritten on each row.
    std::vector<db::FieldValue> tutti(colonne.size());
    while (rs.next()) {
        for (size_t i = 0; i < colonne.size(); ++i)
            tutti[i] =
                colonne[i].typeCode == db::TypeBlob && !colonne[i].isTextBlob() ? db::FieldValue() : rs.value(int(i));
        RigaLetta r;
        r.identita = identita(colonne, tutti);
        for (int i : indici)
            r.valori.push_back(tutti[size_t(i)]);
        // All rows are gathered before returning, so callers change rows only after the cursor is
        // done.
        righe.push_back(std::move(r));
    }
    return righe;
}

bool TabellaEditor::filtrato(const QStringList &statement)
{
    for (const QString &r : statement)
        if (iniziaCon(r, "WHERE"))
            return true;
    return false;
}

QString TabellaEditor::condizioneFiltro(const QStringList &statement)
{
    QString condizione;
    bool dentro = false;
    for (const QString &r : statement) {
        // The WHERE line and the lines after it are kept up to the first GROUP or ORDER line. From
        // ["SELECT * FROM T XX", "WHERE XX.A = 1", "AND XX.B > 2", "ORDER BY", "A"] this gives "
        // WHERE XX.A = 1 AND XX.B > 2".
        if (!dentro && iniziaCon(r, "WHERE"))
            dentro = true;
        else if (dentro && (iniziaCon(r, "GROUP") || iniziaCon(r, "ORDER")))
            break;
        if (dentro)
            condizione += QLatin1Char(' ') + r;
    }
    return condizione;
}

QString TabellaEditor::condizioneDaAggiungere(const QStringList &statement)
{
    const QString condizione = condizioneFiltro(statement).trimmed();
    // Drops the five letters of WHERE: the example above becomes "XX.A = 1 AND XX.B > 2".
    return condizione.mid(5).trimmed(); // after WHERE
}

core::TypedOptions TabellaEditor::opzioniLettura()
{
    // A timestamp at midnight is shown as its date alone (a date kept in a
    // timestamp column): typed back, it is that midnight again.
    return core::TypedOptions{};
}

core::TypedReading TabellaEditor::leggiValore(const QString &campo, const QString &testo) const
{
    const db::TableColumn *c = colonna(nomeColonna(campo));
    if (!c)
        throw std::invalid_argument(
            QStringLiteral("Il campo %1 non esiste nella tabella %2").arg(campo, m_tabella).toStdString());
    return db::readTyped(testo, *c, opzioniLettura());
}

qint64 TabellaEditor::ripetiValore(const QString &campo, const QString &testo, const QStringList &statement)
{
    const core::TypedReading lettura = leggiValore(campo, testo);
    // A text that does not read stops here, before any UPDATE runs.
    if (!lettura)
        throw ValoreNonValido(lettura.message(nomeColonna(campo)));
    return ripetiValore(campo, lettura.value, statement);
}

qint64 TabellaEditor::ripetiValore(const QString &campo, const db::FieldValue &valore, const QStringList &statement)
{
    const QString nome = nomeColonna(campo);
    // Without a filter one UPDATE covers the table and the server's count is returned.
    if (!filtrato(statement)) {
        // A parameter of the column's type: a date written as text would be
        // read month first by the server, an amount with its comma refused.
        const qint64 righe = db::executeSql(m_tra,
                                            QStringLiteral("UPDATE ") + tabellaQuotata() + QStringLiteral(" \n SET ")
                                                + db::quotedName(nome) + QStringLiteral(" = :P1"),
                                            {{QStringLiteral("P1"), valore}});
        m_tra.commitRetaining();
        return righe;
    }
    qint64 n = 0;
    // With a filter each row read is posted by aggiorna(), which commits it. A row that has
    // vanished throws RigaNonTrovata, and the rows already posted stay committed.
    for (const RigaLetta &r : leggi(statement, {}))
        aggiorna(r.identita, {{nome, valore}}), ++n;
    return n;
}

qint64 TabellaEditor::riempiConZeri(const QString &campo, int lunghezza, const QStringList &statement)
{
    const QString nome = nomeColonna(campo);
    // The length is put into the text as a number rather than a parameter.
    const QString n = QString::number(lunghezza);
    qint64 righe = 0;
    // The table is aliased XX so that the filter's XX references resolve in this UPDATE.
    if (filtrato(statement)) {
        const QString condizione = condizioneDaAggiungere(statement);
        // With lunghezza 5, '42' becomes '00042', while '123456' fails the CHAR_LENGTH test and is
        // left untouched.
        righe = db::executeSql(m_tra,
                               QStringLiteral("UPDATE ") + tabellaQuotata() + QStringLiteral(" XX \n SET XX.")
                                   + db::quotedName(nome) + QStringLiteral(" = LPAD(XX.") + db::quotedName(nome)
                                   + QStringLiteral(", ") + n + QStringLiteral(", '0')\n WHERE (") + condizione
                                   + QStringLiteral(")\n AND CHAR_LENGTH(XX.") + db::quotedName(nome)
                                   + QStringLiteral(") < ") + n,
                               db::NamedValues());
    } else {
        righe = db::executeSql(m_tra,
                               QStringLiteral("UPDATE ") + tabellaQuotata() + QStringLiteral(" \n SET ")
                                   + db::quotedName(nome) + QStringLiteral(" = LPAD(") + db::quotedName(nome)
                                   + QStringLiteral(", ") + n + QStringLiteral(", '0')\n WHERE CHAR_LENGTH(")
                                   + db::quotedName(nome) + QStringLiteral(") < ") + n,
                               db::NamedValues());
    }
    m_tra.commitRetaining();
    return righe;
}

void TabellaEditor::azzera()
{
    // The transaction is committed retaining whether the DELETE succeeds or fails; a failure is
    // then rethrown unchanged.
    try {
        db::executeSql(m_tra, QStringLiteral("DELETE FROM ") + tabellaQuotata());
    } catch (...) {
        m_tra.commitRetaining();
        throw;
    }
    m_tra.commitRetaining();
}

QString campiPrimoIndice(db::Transaction &tra, const QString &tabella)
{
    // The first index is the one with the lowest RDB$INDEX_ID; its segments are listed by field
    // position.
    db::Statement st(tra,
                     QStringLiteral("SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$INDICES I\n"
                                    "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME\n"
                                    "WHERE I.RDB$RELATION_NAME = :T AND I.RDB$INDEX_ID = (\n"
                                    "  SELECT MIN(J.RDB$INDEX_ID) FROM RDB$INDICES J WHERE J.RDB$RELATION_NAME = :T)\n"
                                    "ORDER BY S.RDB$FIELD_POSITION"));
    // :T appears twice in the text and one named binding serves both.
    st.setParam(QStringLiteral("T"), db::FieldValue(tabella));
    db::ResultSet rs = st.open();
    QStringList campi;
    while (rs.next())
        campi << rs.text(0);
    return campi.join(QLatin1Char(','));
}

QStringList TabellaEditor::colonneProgressivo() const
{
    const QString indice = campiPrimoIndice(m_tra, m_tabella);
    QStringList candidati;
    for (const db::TableColumn &c : m_colonne)
        if (numerica(c) && !indice.contains(c.name))
            candidati << c.name;
    return candidati;
}

qint64 TabellaEditor::generaProgressivo(const QString &campo, qint64 partenza, const QStringList &statement,
                                        const std::function<void(qint64, qint64)> &avanzamento)
{
    const QString nome = nomeColonna(campo);
    // All rows are read first, so numbering follows the statement's order and is not affected by
    // the updates.
    const std::vector<RigaLetta> righe = leggi(statement, {});
    qint64 numero = partenza;
    qint64 fatte = 0;
    // A numbering that stops half way would leave a gap nobody sees.
    db::TransactionGuard guard(m_tra);
    for (const RigaLetta &r : righe) {
        // Each update waits uncommitted, and confirm() takes effect only after every row has been
        // numbered. From partenza 100 three rows get 100, 101 and 102, and 3 is returned.
        aggiorna(r.identita, {{nome, db::Value(numero)}}, false);
        ++numero;
        ++fatte;
        // Progress reports the rows done so far and the total, after each row.
        if (avanzamento)
            avanzamento(fatte, qint64(righe.size()));
    }
    guard.confirm();
    return fatte;
}

} // namespace vardof::tabletools
