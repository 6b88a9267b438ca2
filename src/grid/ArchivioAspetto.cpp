/*
 * Stores and reads back a grid's layout in the settings database: one row per column in the layout
 * table, one dialog-memory row in the positions table, and per-user grid colours in the settings
 * table, keyed by project, situation and user. ArchivioAspetto opens a short transaction for each
 * call and commits it; salva reads the stored rows first and rewrites them only when
 * aspettoCambiato finds a difference. Personalizzazione and CopiaAspetto instead hold one
 * transaction across several calls until conferma commits it, rolling back whatever is left open
 * when destroyed. The free functions at the end delete layouts by user and list users as 'code -
 * name' entries that codiceUtenteDaVoce reads back.
 */
#include "grid/ArchivioAspetto.h"

#include "context/SqlBuilders.h"
#include "db/Attachment.h"
#include "db/Catalog.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <cmath>

namespace vardof::grid {

namespace {

QString num(int v)
{
    return QString::number(v);
}

// Nullopt both when the result has no such column and when toInt64 yields nothing for the field;
// the 64-bit value is narrowed to int.
std::optional<int> intero(const db::ResultSet &rs, const QString &nome)
{
    const int i = rs.indexOf(nome);
    if (i < 0)
        return std::nullopt;
    const std::optional<qint64> v = rs.toInt64(i);
    if (!v)
        return std::nullopt;
    return int(*v);
}

// A missing column reads as an empty string; surrounding spaces are dropped before any comparison.
QString testo(const db::ResultSet &rs, const QString &nome)
{
    const int i = rs.indexOf(nome);
    return i < 0 ? QString() : rs.text(i).trimmed();
}

// An absent value is passed on as an empty FieldValue rather than as zero.
db::FieldValue valore(const std::optional<int> &v)
{
    return v ? db::FieldValue(db::Value(qint64(*v))) : std::nullopt;
}

db::FieldValue valore(const QString &s)
{
    return db::Value(s);
}

// Returns a row only when a relation of exactly that name exists; the name is compared as given,
// and the callers here pass upper-case names.
QString esistenza(const QString &nome)
{
    return QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS\nWHERE RDB$RELATION_NAME ='%1'").arg(nome);
}

// The same key as righeChiave, with upper-case column names, one condition per line joined by AND
// and without WHERE, which the caller writes itself.
QStringList righeChiaveMaiuscole(const ChiaveAspetto &k)
{
    return {QStringLiteral("  CODICESITUAZIONE=") + num(k.situazione), QStringLiteral("  AND"),
            QStringLiteral("  CODICEUTENTE=") + num(k.utente), QStringLiteral("  AND"),
            QStringLiteral("  CODICEPROGETTO=") + num(k.progetto)};
}

} // namespace

// The condition of one layout as three lines that callers append after their SELECT or DELETE
// head; with situation 4, user 7 and project 2 it gives 'WHERE (CodiceSituazione=4)', 'AND
// (CodiceUtente=7)', 'AND (CodiceProgetto=2)'.
QStringList righeChiave(const ChiaveAspetto &k)
{
    return {QStringLiteral("WHERE (CodiceSituazione=%1)").arg(k.situazione),
            QStringLiteral("AND (CodiceUtente=%1)").arg(k.utente),
            QStringLiteral("AND (CodiceProgetto=%1)").arg(k.progetto)};
}

// One DDL element per line, joined with newlines by CreaTabelleAspetto; the primary key allows one
// row per field name within a project, situation and user.
QStringList creazioneStoasp1()
{
    return {QStringLiteral("CREATE TABLE STOASP1("),
            QStringLiteral("CODICEPROGETTO Smallint NOT NULL,"),
            QStringLiteral("CODICESITUAZIONE Smallint NOT NULL,"),
            QStringLiteral("CODICEUTENTE Smallint NOT NULL,"),
            QStringLiteral("NOMECAMPO Varchar(31) NOT NULL,"),
            QStringLiteral("LARGHEZZA Float,"),
            QStringLiteral("POSIZIONE Smallint,"),
            QStringLiteral("NOMECOLONNA Varchar(31),"),
            QStringLiteral("ORDINAMENTO Smallint,"),
            QStringLiteral("VISIBILE Smallint,"),
            QStringLiteral("COLORECOLONNA Integer,"),
            QStringLiteral("ORIGINE Varchar(64),"),
            QStringLiteral("CONSTRAINT STOASP1_CHIAVEPRIMARIA PRIMARY KEY "
                           "(CODICEPROGETTO,CODICESITUAZIONE,CODICEUTENTE,NOMECAMPO));")};
}

// The key has no field name, so there is at most one row per project, situation and user, and
// leggiMemoria reads only the first.
QStringList creazioneStopos1()
{
    return {QStringLiteral("CREATE TABLE STOPOS1("),
            QStringLiteral("CODICEPROGETTO Smallint NOT NULL,"),
            QStringLiteral("CODICESITUAZIONE Smallint NOT NULL,"),
            QStringLiteral("CODICEUTENTE Smallint NOT NULL,"),
            QStringLiteral("POSX Smallint,"),
            QStringLiteral("POSY Smallint,"),
            QStringLiteral("DIMX Smallint,"),
            QStringLiteral("DIMY Smallint,"),
            QStringLiteral("INFO1 Float,"),
            QStringLiteral("INFO2 Float,"),
            QStringLiteral("INFO3 Smallint,"),
            QStringLiteral("INFO4 Smallint,"),
            QStringLiteral("INFO5 Varchar(10),"),
            QStringLiteral("INFO6 Varchar(10),"),
            QStringLiteral("CONSTRAINT STOPOS1_CHIAVEPRIMARIA PRIMARY KEY "
                           "(CODICEPROGETTO,CODICESITUAZIONE,CODICEUTENTE));")};
}

// Keyed by project and user only: the situation plays no part, as in leggiImpostazioni.
QStringList creazioneSetgrid()
{
    return {QStringLiteral("CREATE TABLE SETGRID("),
            QStringLiteral("CODICEPROGETTO Smallint NOT NULL,"),
            QStringLiteral("CODICEUTENTE Smallint NOT NULL,"),
            QStringLiteral("COLORERECORDSELEZ Integer,"),
            QStringLiteral("COLORECAMPIINDIC Integer,"),
            QStringLiteral("ABILITATIMERRIC Smallint,"),
            QStringLiteral("ABILITARICF5SEMPRE Smallint,"),
            QStringLiteral("COLORECAMPOORD Integer,"),
            QStringLiteral("CONSTRAINT SETGRID_CHIAVEPRIMARIA PRIMARY KEY (CODICEPROGETTO,CODICEUTENTE));")};
}

// memorizzazioneDisabilitata reads TESTO from this table by NOME and UTENTE.
QStringList creazioneTabx()
{
    return {QStringLiteral("CREATE TABLE TABX("),
            QStringLiteral("  CODICE Integer NOT NULL,"),
            QStringLiteral("  CODPROGETTO Smallint,"),
            QStringLiteral("  CODSITUAZIONE Smallint,"),
            QStringLiteral("  TIPO Varchar(10),"),
            QStringLiteral("  NOME Varchar(64),"),
            QStringLiteral("  NUMERO Integer,"),
            QStringLiteral("  TESTO Varchar(128),"),
            QStringLiteral("  DATA Date,"),
            QStringLiteral("  MEMO Blob sub_type 1,"),
            QStringLiteral("  LIVELLO1 Smallint,"),
            QStringLiteral("  LIVELLO2 Smallint,"),
            QStringLiteral("  UTENTE Smallint,"),
            QStringLiteral("CONSTRAINT TABX_CHIAVEPRIMARIA PRIMARY KEY (CODICE))")};
}

// Creates, in one transaction committed at the end, each of the four tables the catalogue does not
// yet list, and answers whether any was created; an existing table is never altered, and a failing
// CREATE throws before the commit is reached.
bool CreaTabelleAspetto(db::Attachment &impostazioni)
{
    db::Transaction tra(impostazioni);
    bool create = false;
    const std::pair<QString, QStringList> tabelle[] = {
        {QStringLiteral("STOASP1"), creazioneStoasp1()},
        {QStringLiteral("STOPOS1"), creazioneStopos1()},
        {QStringLiteral("SETGRID"), creazioneSetgrid()},
        {QStringLiteral("TABX"), creazioneTabx()},
    };
    for (const auto &[nome, creazione] : tabelle) {
        // queryValue gives a value only when the existence query finds a row.
        if (!db::queryValue(tra, esistenza(nome))) {
            db::executeSql(tra, creazione.join(QLatin1Char('\n')));
            create = true;
        }
    }
    tra.commit();
    return create;
}

// Compares the stored rows with the columns now on screen by index: a different count, or at index
// i a different upper-cased name, a position other than i or a different width, is a change. The
// stored rows must therefore come in position order for an unchanged layout to compare equal;
// three stored rows against two columns returns true at once.
bool aspettoCambiato(const std::vector<RigaAspetto> &memorizzate, const std::vector<ColonnaAttuale> &colonne,
                     const StatoOrdinamento &ordinamento)
{
    if (memorizzate.size() != colonne.size())
        return true;
    for (size_t i = 0; i < colonne.size(); ++i) {
        const RigaAspetto &r = memorizzate[i];
        // A stored NULL width is an empty optional, which never equals a current width, so it
        // always counts as a change.
        if (r.nomeCampo != colonne[i].nomeCampo.toUpper() || r.posizione != int(i)
            || r.larghezza != std::optional<double>(colonne[i].larghezza))
            return true;
    }
    // Every row holds what the sort in force gives it: a key that moved,
    // turned round or went away is a change.
    for (const RigaAspetto &r : memorizzate)
        if (r.ordinamento != codiceOrdinamento(ordinamento, r.nomeCampo))
            return true;
    return false;
}

// An empty name falls back to the matching default, so callers pass only the tables they override.
ArchivioAspetto::ArchivioAspetto(db::Attachment &impostazioni, QString tabellaAspetto, QString tabellaPosizioni,
                                 QString tabellaImpostazioni)
    : m_db(impostazioni)
    , m_aspetto(tabellaAspetto.isEmpty() ? TabellaAspettoPredefinita : tabellaAspetto)
    , m_posizioni(tabellaPosizioni.isEmpty() ? TabellaPosizioniPredefinita : tabellaPosizioni)
    , m_impostazioni(tabellaImpostazioni.isEmpty() ? TabellaImpostazioniPredefinita : tabellaImpostazioni)
{
}

namespace {

// Every column is looked up by name, so a table lacking some of them still reads, leaving those
// fields empty or at their default.
RigaAspetto rigaDa(const db::ResultSet &rs)
{
    RigaAspetto r;
    r.nomeCampo = testo(rs, QStringLiteral("NOMECAMPO"));
    const int l = rs.indexOf(QStringLiteral("LARGHEZZA"));
    if (l >= 0)
        r.larghezza = rs.toDouble(l);
    r.posizione = intero(rs, QStringLiteral("POSIZIONE"));
    r.nomeColonna = testo(rs, QStringLiteral("NOMECOLONNA"));
    r.ordinamento = intero(rs, QStringLiteral("ORDINAMENTO"));
    r.visibile = intero(rs, QStringLiteral("VISIBILE"));
    r.colore = intero(rs, QStringLiteral("COLORECOLONNA"));
    r.origine = testo(rs, QStringLiteral("ORIGINE"));
    return r;
}

} // namespace

// One transaction per read; rows come in the database's order unless perPosizione adds ORDER BY
// Posizione.
std::vector<RigaAspetto> ArchivioAspetto::leggi(const ChiaveAspetto &chiave, bool perPosizione) const
{
    db::Transaction tra(m_db);
    QStringList sql{QStringLiteral("SELECT * FROM \"%1\"").arg(m_aspetto)};
    sql << righeChiave(chiave);
    if (perPosizione)
        sql << QStringLiteral("ORDER BY Posizione");
    db::Statement st(tra, sql.join(QLatin1Char('\n')), db::ParamStyle::AsWritten);
    db::ResultSet rs = st.open();
    std::vector<RigaAspetto> righe;
    while (rs.next())
        righe.push_back(rigaDa(rs));
    return righe;
}

// Replaces the key's whole layout in one transaction: learns the declared name lengths, deletes
// every row of the key, then inserts one row per current column, with its index as position and
// its sort code from ordinamento. An exception anywhere leaves the commit unreached.
void ArchivioAspetto::scrivi(const ChiaveAspetto &chiave, const std::vector<ColonnaAttuale> &colonne,
                             const StatoOrdinamento &ordinamento) const
{
    db::Transaction tra(m_db);
    // The lengths the table declares, so that a long name is cut, not refused.
    int lunghezzaNome = 31, lunghezzaOrigine = 64, lunghezzaTitolo = 31;
    {
        QStringList sql{QStringLiteral("SELECT * FROM \"%1\"").arg(m_aspetto)};
        sql << righeChiave(chiave) << QStringLiteral("ORDER BY Posizione");
        // Prepared only to read its column descriptions; the statement is never opened.
        db::Statement st(tra, sql.join(QLatin1Char('\n')), db::ParamStyle::AsWritten);
        for (const db::Column &c : st.columns()) {
            // An alias, when reported, names the column as the SELECT presents it.
            const QString nome = c.alias.isEmpty() ? c.name : c.alias;
            if (nome == QLatin1String("NOMECAMPO"))
                lunghezzaNome = c.length;
            else if (nome == QLatin1String("ORIGINE"))
                lunghezzaOrigine = c.length;
            else if (nome == QLatin1String("NOMECOLONNA"))
                lunghezzaTitolo = c.length;
        }
    }
    // Deleting first means fields no longer shown lose their rows instead of lingering with old
    // positions.
    QStringList cancella{QStringLiteral("DELETE FROM \"%1\"").arg(m_aspetto)};
    cancella << righeChiave(chiave);
    db::executeSql(tra, cancella.join(QLatin1Char('\n')));

    // The key goes in as literal numbers; the per-column values are named parameters set anew for
    // each execution of the same prepared statement.
    const QStringList inserisci{QStringLiteral("INSERT INTO %1(").arg(m_aspetto),
                                QStringLiteral("CODICEPROGETTO,"),
                                QStringLiteral("CODICESITUAZIONE,"),
                                QStringLiteral("CODICEUTENTE,"),
                                QStringLiteral("NOMECAMPO,"),
                                QStringLiteral("LARGHEZZA,"),
                                QStringLiteral("POSIZIONE,"),
                                QStringLiteral("NOMECOLONNA,"),
                                QStringLiteral("ORDINAMENTO,"),
                                QStringLiteral("VISIBILE,"),
                                QStringLiteral("COLORECOLONNA,"),
                                QStringLiteral("ORIGINE"),
                                QStringLiteral(")"),
                                QStringLiteral("VALUES("),
                                num(chiave.progetto) + QLatin1Char(','),
                                num(chiave.situazione) + QLatin1Char(','),
                                num(chiave.utente) + QLatin1Char(','),
                                QStringLiteral(":NOMECAMPO,"),
                                QStringLiteral(":LARGHEZZA,"),
                                QStringLiteral(":POSIZIONE,"),
                                QStringLiteral(":NOMECOLONNA,"),
                                QStringLiteral(":ORDINAMENTO,"),
                                QStringLiteral(":VISIBILE,"),
                                QStringLiteral(":COLORECOLONNA,"),
                                QStringLiteral(":ORIGINE"),
                                QStringLiteral(")")};
    db::Statement st(tra, inserisci.join(QLatin1Char('\n')));
    for (size_t i = 0; i < colonne.size(); ++i) {
        const ColonnaAttuale &c = colonne[i];
        // Cut to the declared length, then upper-cased: with NOMECAMPO Varchar(31), a 40-character
        // field name is stored as its first 31 characters.
        const QString nome = c.nomeCampo.left(lunghezzaNome).toUpper();
        st.setParam(QStringLiteral("NOMECAMPO"), valore(nome));
        st.setParam(QStringLiteral("ORIGINE"), valore(c.origine.left(lunghezzaOrigine).toUpper()));
        st.setParam(QStringLiteral("POSIZIONE"), valore(int(i)));
        // The width is always written as a number, never left empty.
        st.setParam(QStringLiteral("LARGHEZZA"), db::Value(double(c.larghezza)));
        st.setParam(QStringLiteral("NOMECOLONNA"), valore(c.titolo.left(lunghezzaTitolo)));
        st.setParam(QStringLiteral("COLORECOLONNA"), valore(c.colore));
        st.setParam(QStringLiteral("VISIBILE"), valore(c.visibile ? 1 : 0));
        // The sort code is looked up by the upper-cased name, the same form stored in NOMECAMPO.
        st.setParam(QStringLiteral("ORDINAMENTO"), valore(codiceOrdinamento(ordinamento, c.nomeCampo.toUpper())));
        st.execute();
    }
    tra.commit();
}

// Writes only when the stored layout differs and says whether it wrote; the read and the write run
// in separate transactions.
bool ArchivioAspetto::salva(const ChiaveAspetto &chiave, const std::vector<ColonnaAttuale> &colonne,
                            const StatoOrdinamento &ordinamento) const
{
    if (!aspettoCambiato(leggi(chiave), colonne, ordinamento))
        return false;
    scrivi(chiave, colonne, ordinamento);
    return true;
}

// Multiplo as soon as one row of the key meets the condition on ABS(Ordinamento), Singolo when
// none does, including when the key has no rows.
ModoOrdinamento ArchivioAspetto::leggiModo(const ChiaveAspetto &chiave) const
{
    db::Transaction tra(m_db);
    QStringList sql{QStringLiteral("SELECT * FROM \"%1\"").arg(m_aspetto)};
    sql << righeChiave(chiave) << QStringLiteral("AND (Ordinamento IS NOT NULL)")
        << QStringLiteral("AND (ABS(Ordinamento)>'2')");
    db::Statement st(tra, sql.join(QLatin1Char('\n')), db::ParamStyle::AsWritten);
    db::ResultSet rs = st.open();
    return rs.next() ? ModoOrdinamento::Multiplo : ModoOrdinamento::Singolo;
}

// Keeps only rows carrying a sort code, with a missing position as -1; modoDaRighe chooses the
// mode only when the caller passes Indeciso, then caricaChiavi fills the state from those keys.
StatoOrdinamento ordinamentoDaRighe(const std::vector<RigaAspetto> &righe, ModoOrdinamento modo,
                                    const CampiPersonalizzati &personalizzati)
{
    std::vector<RigaOrdinamento> chiavi;
    for (const RigaAspetto &r : righe)
        if (r.ordinamento)
            chiavi.push_back({r.nomeCampo, r.origine, r.posizione.value_or(-1), r.ordinamento});
    StatoOrdinamento stato;
    stato.modo = modo == ModoOrdinamento::Indeciso ? modoDaRighe(chiavi) : modo;
    caricaChiavi(stato, chiavi, personalizzati);
    return stato;
}

StatoOrdinamento ArchivioAspetto::leggiOrdinamento(const ChiaveAspetto &chiave, ModoOrdinamento modo,
                                                   const CampiPersonalizzati &personalizzati) const
{
    return ordinamentoDaRighe(leggi(chiave), modo, personalizzati);
}

// Defaults throughout when the user has no settings row; a stored colour of 0 or NULL also falls
// back to its default, and each search flag is on only when stored as exactly 1.
Impostazioni ArchivioAspetto::leggiImpostazioni(int utente, int progetto) const
{
    Impostazioni imp;
    db::Transaction tra(m_db);
    const QStringList sql{QStringLiteral("SELECT * FROM \"%1\"").arg(m_impostazioni),
                          QStringLiteral("WHERE (CodiceUtente=%1)").arg(utente),
                          QStringLiteral("AND (CodiceProgetto=%1)").arg(progetto)};
    db::Statement st(tra, sql.join(QLatin1Char('\n')), db::ParamStyle::AsWritten);
    db::ResultSet rs = st.open();
    if (rs.next()) {
        auto colore = [&](const char *nome, int predefinito) {
            const std::optional<int> v = intero(rs, QLatin1String(nome));
            return v && *v != 0 ? *v : predefinito;
        };
        imp.coloreRecordSelezionato = colore("COLORERECORDSELEZ", ColoreSistemaDesktop);
        imp.coloreIndicizzati = colore("COLORECAMPIINDIC", Giallo);
        imp.coloreOrdinamento = colore("COLORECAMPOORD", Rosso);
        imp.ricercaConPausa = intero(rs, QStringLiteral("ABILITATIMERRIC")) == 1;
        imp.ricercaSuOgniCampo = intero(rs, QStringLiteral("ABILITARICF5SEMPRE")) == 1;
    }
    return imp;
}

// True only when the user's TABX row has a TESTO that reads as the integer 1; no row, other text
// or any exception give false, so storing stays enabled.
bool ArchivioAspetto::memorizzazioneDisabilitata(int utente) const noexcept
{
    try {
        db::Transaction tra(m_db);
        const QStringList sql{QStringLiteral("SELECT"), QStringLiteral("  TESTO"),
                              QStringLiteral("FROM"),   QStringLiteral("  TABX"),
                              QStringLiteral("WHERE"),  QStringLiteral("  NOME='DisabilitaMemPosGriglie'"),
                              QStringLiteral("  AND"),  QStringLiteral("  UTENTE=%1").arg(utente)};
        db::Statement st(tra, sql.join(QLatin1Char('\n')), db::ParamStyle::AsWritten);
        db::ResultSet rs = st.open();
        if (!rs.next())
            return false;
        bool ok = false;
        // toInt on the trimmed text: ' 1 ' counts, '1.0' does not.
        const int v = rs.text(0).trimmed().toInt(&ok);
        return ok && v == 1;
    } catch (...) {
        return false;
    }
}

// Nullopt when the key has no row, which scriviMemoria uses to choose between an insert and an
// update; missing or NULL values become 0 or false.
std::optional<MemoriaDialogo> ArchivioAspetto::leggiMemoria(const ChiaveAspetto &chiave) const
{
    db::Transaction tra(m_db);
    QStringList sql{QStringLiteral("SELECT * FROM \"%1\"").arg(m_posizioni)};
    sql << righeChiave(chiave);
    db::Statement st(tra, sql.join(QLatin1Char('\n')), db::ParamStyle::AsWritten);
    db::ResultSet rs = st.open();
    if (!rs.next())
        return std::nullopt;
    MemoriaDialogo m;
    m.posX = intero(rs, QStringLiteral("POSX")).value_or(0);
    m.posY = intero(rs, QStringLiteral("POSY")).value_or(0);
    m.tipo = intero(rs, QStringLiteral("INFO3")).value_or(0);
    m.upper = intero(rs, QStringLiteral("INFO4")) == 1;
    m.ordine = intero(rs, QStringLiteral("INFO1")).value_or(0);
    return m;
}

namespace {

// The update of an existing memory row, or the insert of a new one, from
// the columns the table has: one line each.
QStringList scritturaMemoria(const QString &tabella, const QStringList &colonne, bool aggiorna,
                             const ChiaveAspetto &chiave)
{
    // No comma after the last column: with columns A, B, C the update lines read 'A=:A,', 'B=:B,',
    // 'C=:C'.
    const auto virgola = [&](int i) { return i + 1 < colonne.size() ? QStringLiteral(",") : QString(); };
    QStringList sql;
    // The update is restricted to this key by righeChiave; the insert gives the key columns their
    // values through parameters filled by valoreMemoria.
    if (aggiorna) {
        sql << QStringLiteral("UPDATE \"%1\"").arg(tabella) << QStringLiteral("SET");
        for (int i = 0; i < colonne.size(); ++i)
            sql << colonne[i] + QStringLiteral("=:") + colonne[i] + virgola(i);
        sql << righeChiave(chiave);
        return sql;
    }
    sql << QStringLiteral("INSERT INTO \"%1\"").arg(tabella) << QStringLiteral("(");
    for (int i = 0; i < colonne.size(); ++i)
        sql << colonne[i] + virgola(i);
    sql << QStringLiteral(")") << QStringLiteral("VALUES") << QStringLiteral("(");
    for (int i = 0; i < colonne.size(); ++i)
        sql << QLatin1Char(':') + colonne[i] + virgola(i);
    sql << QStringLiteral(")");
    return sql;
}

// What column `colonna` of the memory row gets: the key, the dialog's
// values, or what it held (NULL on an insert).
db::FieldValue valoreMemoria(const QString &colonna, const ChiaveAspetto &chiave, const MemoriaDialogo &memoria,
                             const db::FieldValue &precedente)
{
    // INFO1 is written as a double and the rest as integers; every column outside this list, such
    // as DIMX or INFO5, gets precedente.
    const std::pair<const char *, db::FieldValue> valori[] = {
        {"CODICEPROGETTO", db::Value(qint64(chiave.progetto))},
        {"CODICESITUAZIONE", db::Value(qint64(chiave.situazione))},
        {"CODICEUTENTE", db::Value(qint64(chiave.utente))},
        {"POSX", db::Value(qint64(memoria.posX))},
        {"POSY", db::Value(qint64(memoria.posY))},
        {"INFO3", db::Value(qint64(memoria.tipo))},
        {"INFO4", db::Value(qint64(memoria.upper ? 1 : 0))},
        {"INFO1", db::Value(double(memoria.ordine))},
    };
    for (const auto &[nome, valore] : valori)
        if (colonna == QLatin1String(nome))
            return valore;
    return precedente;
}

} // namespace

// Writes the dialog memory only when it differs from what is stored and returns whether it wrote;
// the statement names every column the table reports, updating the existing row or inserting one.
bool ArchivioAspetto::scriviMemoria(const ChiaveAspetto &chiave, const MemoriaDialogo &memoria) const
{
    const std::optional<MemoriaDialogo> attuale = leggiMemoria(chiave);
    // An unchanged memory returns before any transaction is opened.
    if (attuale && *attuale == memoria)
        return false;
    db::Transaction tra(m_db);
    QStringList lettura{QStringLiteral("SELECT * FROM \"%1\"").arg(m_posizioni)};
    lettura << righeChiave(chiave);
    QStringList colonne;
    {
        db::Statement st(tra, lettura.join(QLatin1Char('\n')), db::ParamStyle::AsWritten);
        // Prepared only for its column descriptions, preferring the alias as scrivi does.
        for (const db::Column &c : st.columns())
            colonne << (c.alias.isEmpty() ? c.name : c.alias);
    }
    db::Statement st(tra, scritturaMemoria(m_posizioni, colonne, attuale.has_value(), chiave).join(QLatin1Char('\n')));
    // Columns this grid never writes keep what they hold on an update: read
    // them first; an insert leaves them NULL.
    std::vector<db::FieldValue> precedenti(size_t(colonne.size()));
    if (attuale) {
        db::Statement vecchia(tra, lettura.join(QLatin1Char('\n')), db::ParamStyle::AsWritten);
        db::ResultSet rs = vecchia.open();
        // If the row is gone by now, precedenti stay empty and those columns are written empty.
        if (rs.next())
            for (int i = 0; i < colonne.size(); ++i)
                precedenti[size_t(i)] = rs.value(i);
    }
    for (int i = 0; i < colonne.size(); ++i)
        if (st.hasParam(colonne[i]))
            st.setParam(colonne[i], valoreMemoria(colonne[i], chiave, memoria, precedenti[size_t(i)]));
    st.execute();
    tra.commit();
    return true;
}

// Deletes the key's layout rows from the configured layout table and its dialog-memory rows from
// STOPOS1 in one transaction, so later reads for the key find nothing.
void ArchivioAspetto::ripristinaBase(const ChiaveAspetto &chiave) const
{
    db::Transaction tra(m_db);
    QStringList aspetto{QStringLiteral("DELETE FROM \"%1\"").arg(m_aspetto)};
    aspetto << righeChiave(chiave);
    db::executeSql(tra, aspetto.join(QLatin1Char('\n')));
    QStringList posizioni{QStringLiteral("DELETE FROM STOPOS1"), QStringLiteral("WHERE")};
    posizioni << righeChiaveMaiuscole(chiave);
    db::executeSql(tra, posizioni.join(QLatin1Char('\n')));
    tra.commit();
}

// ---- personalisation -------------------------------------------------------

Personalizzazione::Personalizzazione(db::Attachment &impostazioni, const QString &tabella, const ChiaveAspetto &chiave)
    : m_db(impostazioni)
    , m_tabella(tabella.isEmpty() ? TabellaAspettoPredefinita : tabella)
    , m_chiave(chiave)
    , m_tra(std::make_unique<db::Transaction>(impostazioni))
{
}

// Edits not confirmed are rolled back when the object goes.
Personalizzazione::~Personalizzazione()
{
    annulla();
}

// The five editable columns of the key's rows; carica derives the UPDATE from this same column
// list.
QStringList Personalizzazione::selezione() const
{
    return {
        QStringLiteral("SELECT NomeCampo, NomeColonna, ColoreColonna, Visibile, Posizione FROM \"%1\"").arg(m_tabella),
        QStringLiteral("WHERE (CodiceSituazione=%1)").arg(m_chiave.situazione),
        QStringLiteral("AND (CodiceUtente=%1)").arg(m_chiave.utente),
        QStringLiteral("AND (CodiceProgetto=%1)").arg(m_chiave.progetto)};
}

// Prepares the selection, builds from its column names the UPDATE that aggiorna reuses, then
// returns the rows; all of it runs in the single transaction opened at construction.
std::vector<RigaPersonalizzazione> Personalizzazione::carica()
{
    db::Statement st(*m_tra, selezione().join(QLatin1Char('\n')), db::ParamStyle::AsWritten);
    QStringList campi;
    for (const db::Column &c : st.columns())
        campi << (c.alias.isEmpty() ? c.name : c.alias);
    context::UpdateStatements set;
    context::GeneraSQLAggiornamento(campi, m_tabella, QStringLiteral("UPDATE"), set);
    m_update = set.modifica;
    // The row to change is found by :Posizione, the same parameter aggiorna fills from
    // riga.posizione.
    m_update << QStringLiteral("WHERE (CodiceSituazione=%1)").arg(m_chiave.situazione)
             << QStringLiteral("AND(CodiceUtente=%1)").arg(m_chiave.utente)
             << QStringLiteral("AND(Posizione=:Posizione)")
             << QStringLiteral("AND(CodiceProgetto=%1)").arg(m_chiave.progetto);
    db::ResultSet rs = st.open();
    std::vector<RigaPersonalizzazione> righe;
    while (rs.next()) {
        RigaPersonalizzazione r;
        r.nomeCampo = testo(rs, QStringLiteral("NOMECAMPO"));
        r.nomeColonna = testo(rs, QStringLiteral("NOMECOLONNA"));
        r.colore = intero(rs, QStringLiteral("COLORECOLONNA"));
        r.visibile = intero(rs, QStringLiteral("VISIBILE"));
        r.posizione = intero(rs, QStringLiteral("POSIZIONE"));
        righe.push_back(r);
    }
    return righe;
}

// Builds the UPDATE through carica when none exists yet, discarding the rows it reads; the change
// stays in the open transaction until conferma.
void Personalizzazione::aggiorna(const RigaPersonalizzazione &riga)
{
    if (m_update.isEmpty())
        carica();
    db::Statement st(*m_tra, m_update.join(QLatin1Char('\n')));
    st.setParam(QStringLiteral("NOMECAMPO"), valore(riga.nomeCampo));
    st.setParam(QStringLiteral("NOMECOLONNA"), valore(riga.nomeColonna));
    st.setParam(QStringLiteral("COLORECOLONNA"), valore(riga.colore));
    st.setParam(QStringLiteral("VISIBILE"), valore(riga.visibile));
    st.setParam(QStringLiteral("POSIZIONE"), valore(riga.posizione));
    st.execute();
}

// Commits what aggiorna changed; without this call the destructor rolls it back.
void Personalizzazione::conferma()
{
    if (m_tra->isActive())
        m_tra->commit();
}

// Errors of the rollback are swallowed, as this runs from the destructor.
void Personalizzazione::annulla() noexcept
{
    try {
        if (m_tra->isActive())
            m_tra->rollback();
    } catch (...) {
    }
}

// ---- copy --------------------------------------------------------------------

CopiaAspetto::CopiaAspetto(db::Attachment &impostazioni, const ChiaveAspetto &chiave)
    : m_db(impostazioni)
    , m_chiave(chiave)
    , m_tra(std::make_unique<db::Transaction>(impostazioni, db::TransactionOptions::noWait()))
{
}

// Rolls back anything not committed by conferma, swallowing errors as a destructor must.
CopiaAspetto::~CopiaAspetto()
{
    try {
        if (m_tra->isActive())
            m_tra->rollback();
    } catch (...) {
    }
}

// The other users that have a stored layout for the same project and situation, each once, in code
// order; a code that does not read as an integer is skipped.
QList<int> CopiaAspetto::utenti()
{
    const QStringList sql{QStringLiteral("SELECT DISTINCT"),
                          QStringLiteral("  CODICEUTENTE"),
                          QStringLiteral("FROM"),
                          QStringLiteral("  STOASP1"),
                          QStringLiteral("WHERE"),
                          QStringLiteral("  CODICEPROGETTO=") + num(m_chiave.progetto),
                          QStringLiteral("  AND"),
                          QStringLiteral("  CODICESITUAZIONE=") + num(m_chiave.situazione),
                          QStringLiteral("  AND"),
                          QStringLiteral("  CODICEUTENTE<>") + num(m_chiave.utente),
                          QStringLiteral("ORDER BY"),
                          QStringLiteral("  CODICEUTENTE")};
    db::Statement st(*m_tra, sql.join(QLatin1Char('\n')), db::ParamStyle::AsWritten);
    db::ResultSet rs = st.open();
    QList<int> utenti;
    while (rs.next())
        if (const std::optional<qint64> u = rs.toInt64(0))
            utenti << int(*u);
    return utenti;
}

// Empties the current user's layout for the key, so that copiaDa starts from no rows and cannot
// collide with the primary key.
void CopiaAspetto::azzera()
{
    QStringList sql{QStringLiteral("DELETE FROM STOASP1"), QStringLiteral("WHERE")};
    sql << righeChiaveMaiuscole(m_chiave);
    db::executeSql(*m_tra, sql.join(QLatin1Char('\n')));
}

// Copies every layout row of `utente` for the same project and situation to the current user with
// one INSERT ... SELECT that changes only CODICEUTENTE; nothing is kept until conferma.
void CopiaAspetto::copiaDa(int utente)
{
    const QStringList sql{QStringLiteral("INSERT INTO STOASP1("),
                          QStringLiteral("CODICEPROGETTO,"),
                          QStringLiteral("CODICESITUAZIONE,"),
                          QStringLiteral("CODICEUTENTE,"),
                          QStringLiteral("NOMECAMPO,"),
                          QStringLiteral("LARGHEZZA,"),
                          QStringLiteral("POSIZIONE,"),
                          QStringLiteral("NOMECOLONNA,"),
                          QStringLiteral("ORDINAMENTO,"),
                          QStringLiteral("VISIBILE,"),
                          QStringLiteral("COLORECOLONNA,"),
                          QStringLiteral("ORIGINE"),
                          QStringLiteral(")"),
                          QStringLiteral("SELECT"),
                          QStringLiteral("  CODICEPROGETTO,"),
                          QStringLiteral("  CODICESITUAZIONE,"),
                          QStringLiteral("  %1 AS CODICEUTENTE,").arg(m_chiave.utente),
                          QStringLiteral("  NOMECAMPO,"),
                          QStringLiteral("  LARGHEZZA,"),
                          QStringLiteral("  POSIZIONE,"),
                          QStringLiteral("  NOMECOLONNA,"),
                          QStringLiteral("  ORDINAMENTO,"),
                          QStringLiteral("  VISIBILE,"),
                          QStringLiteral("  COLORECOLONNA,"),
                          QStringLiteral("  ORIGINE"),
                          QStringLiteral("FROM"),
                          QStringLiteral("  STOASP1"),
                          QStringLiteral("WHERE"),
                          QStringLiteral("  CODICESITUAZIONE=") + num(m_chiave.situazione),
                          QStringLiteral("  AND"),
                          QStringLiteral("  CODICEUTENTE=") + num(utente),
                          QStringLiteral("  AND"),
                          QStringLiteral("  CODICEPROGETTO=") + num(m_chiave.progetto)};
    db::executeSql(*m_tra, sql.join(QLatin1Char('\n')));
}

// Commits the deletion and the copy as one unit.
void CopiaAspetto::conferma()
{
    m_tra->commit();
}

// ---- cleanup -----------------------------------------------------------------

std::optional<int> codiceUtenteDaVoce(const QString &voce)
{
    // Reads the code back from a vociUtenti entry, taking the text before the first '-', then
    // before the first space: '12 - Name' gives 12, 'abc - x' gives nullopt.
    const QString primo = voce.section(QLatin1Char('-'), 0, 0).trimmed().section(QLatin1Char(' '), 0, 0).trimmed();
    bool ok = false;
    const int codice = primo.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return codice;
}

// The user is always in the condition; project and situation narrow it only when given, as quoted
// literals, e.g. user 5 with a project gives 'DELETE FROM STOASP1 WHERE CODICEUTENTE=5' then 'AND
// CODICEPROGETTO=' and the quoted project.
QStringList pulizia(const QString &tabella, int utente, const std::optional<QString> &progetto,
                    const std::optional<QString> &situazione)
{
    QStringList sql{QStringLiteral("DELETE FROM %1 WHERE CODICEUTENTE=%2").arg(tabella).arg(utente)};
    if (progetto)
        sql << QStringLiteral("AND CODICEPROGETTO=") + context::quoted(*progetto);
    if (situazione)
        sql << QStringLiteral("AND CODICESITUAZIONE=") + context::quoted(*situazione);
    return sql;
}

// Deletes the user's layouts and dialog memories in the caller's transaction; aspetti counts
// distinct project and situation pairs removed from STOASP1, ricerche the rows removed from
// STOPOS1.
EsitoPulizia pulisciAspetti(db::Transaction &tra, int utente, const std::optional<QString> &progetto,
                            const std::optional<QString> &situazione)
{
    EsitoPulizia esito;
    // An archive whose grids never stored a layout has neither table: there
    // is then nothing to clean, which is no error for the user.
    for (const QString &tabella : {QStringLiteral("STOASP1"), QStringLiteral("STOPOS1")}) {
        if (!db::catalog::relationExists(tra, tabella))
            continue;
        QStringList sql = pulizia(tabella, utente, progetto, situazione);
        if (tabella == QLatin1String("STOASP1")) {
            // A layout is the rows of one project and situation: counted
            // before they go, with the same condition.
            QStringList conta = sql;
            // 'DELETE FROM STOASP1 WHERE CODICEUTENTE=5' becomes 'SELECT COUNT(*) FROM (SELECT
            // DISTINCT CODICEPROGETTO, CODICESITUAZIONE FROM STOASP1 WHERE CODICEUTENTE=5', the
            // AND lines stay, and the ')' added next closes the subquery.
            conta.first().replace(QStringLiteral("DELETE FROM STOASP1"),
                                  QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT CODICEPROGETTO, "
                                                 "CODICESITUAZIONE FROM STOASP1"));
            conta << QStringLiteral(")");
            const db::FieldValue n = db::queryValue(tra, conta.join(QLatin1Char('\n')));
            // An empty or unreadable count is taken as 0.
            esito.aspetti = n ? db::toInt64(*n).value_or(0) : 0;
        }
        db::Statement st(tra, sql.join(QLatin1Char('\n')), db::ParamStyle::AsWritten);
        st.execute();
        if (tabella == QLatin1String("STOPOS1"))
            esito.ricerche = st.rowsAffected();
    }
    // Committing here ends the caller's transaction as well.
    tra.commit();
    return esito;
}

// One 'code - name' entry per user, ordered by name, in the form codiceUtenteDaVoce reads back.
QStringList vociUtenti(db::Transaction &tra)
{
    db::Statement st(tra, QStringLiteral("SELECT CODICE, NOMEUTENTE FROM UTENTI ORDER BY NOMEUTENTE"),
                     db::ParamStyle::AsWritten);
    db::ResultSet rs = st.open();
    QStringList voci;
    while (rs.next())
        voci << rs.text(0).trimmed() + QStringLiteral(" - ") + rs.text(1).trimmed();
    return voci;
}

} // namespace vardof::grid
