/*
 * Loads an import script, checks it against the database and builds the descriptors of the
 * destination table's columns and keys. The entry point is carica, which reads and parses the
 * script, and verifica resets the result before running controlla. controlla drives a
 * ControlloScript through opzioni, sezioni, campiEsistenti and colonne in that order, stopping at
 * the first failure, and runs chiavi only when all of them pass. campoEsiste records each written
 * name's catalogue form in m_catalogo, and colonne, ruolo and chiavi read those names back through
 * nomeDi, so the checks cannot be reordered.
 */
#include "import/ScriptLoader.h"

#include "import/ImportValues.h"

#include "db/Catalog.h"
#include "db/Column.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "db/TypedColumn.h"
#include "platform/Formats.h"

#include <QHash>

namespace vardof::importcsv {

// Integer storage with a positive scale is a fixed-point decimal, so INTEGER with scale 2 gives
// TipoDecimale and with scale 0 gives TipoIntero. Every code not listed, floating types included,
// also falls to TipoDecimale.
TipoCampo tipoDaColonna(int typeCode, int scale)
{
    switch (typeCode) {
    case db::TypeSmallint:
    case db::TypeInteger:
    case db::TypeBigint: return scale > 0 ? TipoDecimale : TipoIntero;
    case db::TypeDate: return TipoData;
    case db::TypeTime: return TipoOra;
    case db::TypeTimestamp: return TipoDataOra;
    case db::TypeChar:
    case db::TypeVarchar:
    case db::TypeBlob: return TipoTesto;
    default: return TipoDecimale;
    }
}

namespace {

// An exact decimal column's limits, as the one reading of typed values
// takes them (db/TypedColumn.h); a floating column has none.
void limitiDecimali(const db::Column &col, TCampo &c)
{
    // Only an exact kind sets decimali and cifre; for any other kind the descriptor keeps the
    // values it already had.
    const core::ValueType tipo = db::valueType(col);
    if (tipo.kind != core::ValueType::Exact)
        return;
    c.decimali = tipo.scale;
    c.cifre = tipo.precision;
}

} // namespace

// The attachment is the transaction's own: the statements take only the
// transaction.
ScriptLoader::ScriptLoader(db::Transaction &transaction) : m_tra(transaction) { }

void ScriptLoader::carica(const QString &percorsoScript, CaricamentoScript &risultato)
{
    // Reading and parsing come first; every check is left to verifica, which also serves scripts
    // that arrive already parsed.
    const QStringList righe = leggiRigheScript(percorsoScript);
    verifica(analizzaScript(righe), risultato);
}

void ScriptLoader::verifica(const TParametriScript &parametri, CaricamentoScript &risultato)
{
    // The result is rebuilt from scratch, so nothing from an earlier load survives. The script
    // summary is filled even when the checks then fail.
    risultato = CaricamentoScript();
    risultato.parametri = parametri;
    risultato.memoScript = riepilogoScript(parametri);
    risultato.valido = controlla(risultato);
    // colonne may have appended several columns before ruolo rejected one, so a failed load drops
    // the partial lists rather than leave half a table described.
    if (!risultato.valido) {
        risultato.colonne.clear();
        risultato.chiavi.clear();
    }
}

// Merges every unique index of the table into one list of field names. Empty names are skipped and
// repeated names are kept once.
QStringList ScriptLoader::campiChiaveCatalogo(const QString &tabella)
{
    QStringList campi;
    for (const QStringList &indice : db::catalog::relationUniqueIndexes(m_tra, tabella)) {
        // A field in two unique indexes would otherwise appear twice in the
        // lookup and make the duplicate work table's index invalid.
        for (const QString &campo : indice)
            if (!campo.isEmpty() && !campi.contains(campo))
                campi << campo;
    }
    // The result is alphabetical, not in index order: indexes (B, A) and (A, C) give A, B, C.
    campi.sort();
    return campi;
}

namespace {

// Names of the script are compared exactly as written (trailing blanks
// apart, which the catalogue pads its names with).
QString senzaSpaziFinali(QString nome)
{
    // Only trailing spaces are removed; leading blanks and other whitespace stay part of the name.
    while (nome.endsWith(u' '))
        nome.chop(1);
    return nome;
}

// The written name as the catalogue layer reads it for an exact lookup: a
// quoted form stays as it is, any other is quoted, so that no upper-case
// reading of it is tried.
QString formaEsatta(const QString &scritto)
{
    // An empty result makes tabellaCatalogo and campoCatalogo return empty, which their callers
    // treat as a name that does not exist.
    if (haCaratteriControllo(scritto))
        return {};
    const QString nome = senzaSpaziFinali(scritto);
    if (nome.isEmpty())
        return {};
    // A name already in quotes stays as it is, while Cliente becomes its quoted form. A lone quote
    // character has size 1, so it is quoted like any other name.
    if (nome.size() >= 2 && nome.startsWith(u'"') && nome.endsWith(u'"'))
        return nome;
    return db::quotedName(nome);
}

bool identificatoreSemplice(const QString &nome)
{
    // Accepts upper-case ASCII only, starting with a letter, at most 31 characters, with digits,
    // underscore and dollar after the first. PREZZO_1 passes; Prezzo fails on its lower-case
    // letters.
    if (nome.isEmpty() || nome.size() > 31 || !(nome.at(0) >= u'A' && nome.at(0) <= u'Z'))
        return false;
    for (const QChar c : nome) {
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

QString tabellaCatalogo(db::Transaction &tra, const QString &scritto)
{
    const QString esatta = formaEsatta(scritto);
    // Empty when the written name is unusable or the catalogue has no such relation.
    return esatta.isEmpty() ? QString() : db::catalog::relationName(tra, esatta);
}

QString campoCatalogo(db::Transaction &tra, const QString &tabella, const QString &scritto)
{
    const QString esatta = formaEsatta(scritto);
    // An empty table name gives an empty result without asking the catalogue.
    return esatta.isEmpty() || tabella.isEmpty() ? QString() : db::catalog::columnName(tra, tabella, esatta);
}

QString nomeParametro(const TCampo &campo)
{
    // A column such as "Prezzo netto" at position 3 is bound as _C3. A simple name must start with
    // A to Z, so it can never take the _C form of another column.
    return identificatoreSemplice(campo.nome) ? campo.nome : QStringLiteral("_C%1").arg(campo.posizione);
}

namespace {

// The checks of a loaded script against the database, in the order their
// messages are given: the first that fails ends the load. Every name the
// script gives is looked up in the catalogue; the descriptors carry the
// names the catalogue holds.
class ControlloScript
{
public:
    // p is r.parametri and m_generato refers into it, so r must outlive the checker and keep its
    // parameters unchanged while the checks run.
    ControlloScript(ScriptLoader &loader, db::Transaction &tra, CaricamentoScript &r)
        : m_loader(loader)
        , m_tra(tra)
        , r(r)
        , p(r.parametri)
        , m_generato(p.campoAutoIncrementato.campo)
    {
    }

    bool opzioni();
    bool sezioni();
    bool campiEsistenti();
    bool colonne();
    void chiavi();

private:
    bool troppiNomi(const QStringList &nomi, const char *sezione, qsizetype colonneTabella);
    bool campoEsiste(const QString &nome);
    bool campiDelleSezioni();
    // The role of column `c` from the sections that name it; false (with
    // the message) when the column's type does not fit the section.
    bool ruolo(TCampo &c);
    QString nomeDi(const QString &scritto) const { return m_catalogo.value(scritto); }

    ScriptLoader &m_loader;
    db::Transaction &m_tra;
    CaricamentoScript &r;
    const TParametriScript &p;
    const QString &m_generato;
    const QString m_vedi = QStringLiteral("(Vedi campo %1)");
    QString m_tabella;
    QStringList m_chiavi;
    // The catalogue name of every field the script names, once its
    // existence is checked: the descriptors carry these.
    QHash<QString, QString> m_catalogo;
};

bool ControlloScript::opzioni()
{
    // The first three checks need no database and write to memoScript; every later message goes to
    // memoRiepilogo.
    if (p.eliminaRecordCampoRiferimento && p.campoRiferimento.isEmpty()) {
        r.memoScript << QStringLiteral(
            "L'opzione \"Elimina dati campo di riferimento\" richiede un valore per \"Campo di riferimento\"");
        return false;
    }
    if (p.eliminaRecordCampoRiferimento && p.valoreCampoRiferimento.isEmpty()) {
        r.memoScript << QStringLiteral(
            "L'opzione \"Elimina dati campo di riferimento\" richiede un valore per \"Valore di riferimento\"");
        return false;
    }
    if (p.tabellaDestinazione.isEmpty()) {
        r.memoScript << QStringLiteral("Il parametro \"Tabella di destinazione\" deve essere valorizzato");
        return false;
    }

    // A name with a control character (a NUL or a stray byte in the script)
    // is no name of the catalogue: it is not sent to the server, where it
    // would end the statement text or fail with a message about the syntax.
    // Every statement below names the table as the catalogue holds it.
    m_tabella = tabellaCatalogo(m_tra, p.tabellaDestinazione);
    if (m_tabella.isEmpty()) {
        r.memoRiepilogo << QStringLiteral("Tabella di destinazione inesistente");
        return false;
    }

    // A list of more names than the table has columns cannot be right, and
    // each name costs a look into the catalogue: said before any is looked
    // up (duplicates were removed when the script was read).
    const qsizetype colonneTabella = qsizetype(db::catalog::relationColumns(m_tra, m_tabella).size());
    if (troppiNomi(p.aggiornaPersonalizzato, "CAMPI PERS. PER IL CONTROLLO AGGIORNAMENTO", colonneTabella)
        || troppiNomi(p.esclusioniAggiorna, "CAMPI ESCLUSI DALL'AGGIORNAMENTO", colonneTabella))
        return false;

    if (!p.aggiungi && !p.aggiorna) {
        r.memoRiepilogo << QStringLiteral("L'acquisizione del file non può avvenire se sono escluse sia le operazioni "
                                          "di aggiunta che di aggiornamento");
        return false;
    }
    return true;
}

bool ControlloScript::troppiNomi(const QStringList &nomi, const char *sezione, qsizetype colonneTabella)
{
    // True means the list is too long: 12 names against a 10-column table gives the message, and
    // 10 names passes. The counts are formatted with thousands grouping.
    if (nomi.size() <= colonneTabella)
        return false;
    r.memoRiepilogo << QStringLiteral("Sezione \"%1\" non compilata in modo corretto: elenca %2 campi, "
                                      "la tabella di destinazione ne ha %3")
                           .arg(QLatin1String(sezione),
                                platform::formatFloat(QStringLiteral("###,##0"), double(nomi.size())),
                                platform::formatFloat(QStringLiteral("###,##0"), double(colonneTabella)));
    return true;
}

bool ControlloScript::sezioni()
{
    // A custom list replaces the catalogue keys entirely. m_chiavi then holds names as the script
    // writes them, whereas catalogue keys are catalogue names; the comparisons in this function
    // use them as held.
    m_chiavi = p.aggiornaPersonalizzato.isEmpty() ? m_loader.campiChiaveCatalogo(m_tabella) : p.aggiornaPersonalizzato;
    // A run that only adds rows needs no keys, so a table without unique indexes is accepted for
    // it.
    const bool servonoChiavi = p.aggiorna || p.controlloDuplicati;
    if (servonoChiavi && m_chiavi.isEmpty()) {
        r.memoRiepilogo << QStringLiteral("La Tabella di destinazione non ha campi chiave: se non si compila l'elenco "
                                          "dei campi da controllare per l'aggiornamento non sarà possibile effettuare "
                                          "operazione di aggiornamento e nemmeno il controllo dei duplicati");
        return false;
    }

    // A percentage field is refused when it is a key or the generated field. Names are compared as
    // written, because no catalogue name is known yet.
    for (const TAumentoPercentuale &a : p.aumentiPercentuali) {
        if (m_chiavi.contains(a.campo)) {
            r.memoRiepilogo << QStringLiteral(
                "I campi presenti nella sezione \"ASSEGNAZIONI COSTANTI\" non dovrebbero far parte dei campi chiave e "
                "nemmeno comparire nella sezione \"AUMENTI PERCENTUALI\"")
                            << m_vedi.arg(testoVisibile(a.campo));
            return false;
        }
        if (!m_generato.isEmpty() && a.campo == m_generato) {
            r.memoRiepilogo << QStringLiteral(
                "Il campo auto incrementato non dovrebbe comparire nella sezione \"AUMENTI PERCENTUALI\"")
                            << m_vedi.arg(testoVisibile(a.campo));
            return false;
        }
    }
    for (const TAssegnaValore &a : p.assegnaValori) {
        if (m_chiavi.contains(a.campo)) {
            r.memoRiepilogo << QStringLiteral(
                "I campi presenti nella sezione \"ASSEGNAZIONI COSTANTI\" non dovrebbero far parte dei campi chiave e "
                "nemmeno comparire nella sezione \"CAMPI PERS. PER IL CONTROLLO AGGIORNAMENTO\"")
                            << m_vedi.arg(testoVisibile(a.campo));
            return false;
        }
        if (!m_generato.isEmpty() && a.campo == m_generato) {
            r.memoRiepilogo << QStringLiteral(
                "Il campo auto incrementato non dovrebbe comparire nella sezione \"ASSEGNAZIONI COSTANTI\"")
                            << m_vedi.arg(testoVisibile(a.campo));
            return false;
        }
    }

    // Without a generated field there is nothing more to check here.
    if (m_generato.isEmpty())
        return true;
    if (p.campoAutoIncrementato.generatore.isEmpty()) {
        r.memoRiepilogo << QStringLiteral(
            "Il parametro \"Campo autoincrementato\" non è compilato in modo completo: manca il nome generatore");
        return false;
    }
    const QString &generatore = p.campoAutoIncrementato.generatore;
    // A generator name with control characters is refused before any lookup. The rest is compared,
    // minus trailing spaces, against the catalogue's list of generators, with no quoting applied.
    if (haCaratteriControllo(generatore) || !db::catalog::generators(m_tra).contains(senzaSpaziFinali(generatore))) {
        r.memoRiepilogo << QStringLiteral("Il parametro \"Campo autoincrementato\" riporta un generatore inesistente");
        return false;
    }
    // A generated value is only known after the insert, so it cannot identify an existing row for
    // update or duplicate lookup.
    if (servonoChiavi && m_chiavi.contains(m_generato)) {
        r.memoRiepilogo << QStringLiteral(
            "Non è possibile effettuare l'aggiornamento e/o il controllo dei duplicati se il campo autoincrementato fa "
            "parte dei campi chiave o della sezione \"CAMPI PERS. PER IL CONTROLLO AGGIORNAMENTO\"");
        return false;
    }
    return true;
}

bool ControlloScript::campoEsiste(const QString &nome)
{
    // On success the written name maps to its catalogue name. nomeDi on a name that never came
    // through here yields an empty string.
    const QString campo = campoCatalogo(m_tra, m_tabella, nome);
    if (campo.isEmpty())
        return false;
    m_catalogo.insert(nome, campo);
    return true;
}

bool ControlloScript::campiEsistenti()
{
    // The order is the generated field, percentage fields, constant fields, then the two name
    // lists, so the message names the first missing field in that order.
    if (!m_generato.isEmpty() && !campoEsiste(m_generato)) {
        r.memoRiepilogo << QStringLiteral("Il parametro \"Campo autoincrementato\" riporta un campo inesistente");
        return false;
    }
    for (const TAumentoPercentuale &a : p.aumentiPercentuali) {
        if (!campoEsiste(a.campo)) {
            r.memoRiepilogo
                << QStringLiteral(
                       "Sezione \"AUMENTI PERCENTUALI\" non compilata in modo completo: il campo \"%1\" non esiste")
                       .arg(testoVisibile(a.campo));
            return false;
        }
        // A zero percentage is reported as not valid, though the field itself exists.
        if (a.percentuale == 0) {
            r.memoRiepilogo << QStringLiteral("Sezione \"AUMENTI PERCENTUALI\" non compilata in modo completo: il "
                                              "campo \"%1\" non viene aumentato di una percentuale valida")
                                   .arg(testoVisibile(a.campo));
            return false;
        }
    }
    for (const TAssegnaValore &a : p.assegnaValori) {
        if (!campoEsiste(a.campo)) {
            r.memoRiepilogo
                << QStringLiteral(
                       "Sezione \"ASSEGNAZIONI COSTANTI\" non compilata in modo completo: il campo \"%1\" non esiste")
                       .arg(testoVisibile(a.campo));
            return false;
        }
        // A constant that is empty in the script is refused here; its conversion to the column's
        // type is checked later in ruolo.
        if (a.costante.isEmpty()) {
            r.memoRiepilogo << QStringLiteral("Sezione \"ASSEGNAZIONI COSTANTI\" non compilata in modo completo: il "
                                              "campo \"%1\" non viene valorizzato con nessuna costante")
                                   .arg(testoVisibile(a.campo));
            return false;
        }
    }
    return campiDelleSezioni();
}

bool ControlloScript::campiDelleSezioni()
{
    for (const QString &c : p.aggiornaPersonalizzato) {
        if (!campoEsiste(c)) {
            r.memoRiepilogo << QStringLiteral("Sezione \"CAMPI PERS. PER IL CONTROLLO AGGIORNAMENTO\" non compilata in "
                                              "modo corretto: il campo \"%1\" non esiste")
                                   .arg(testoVisibile(c));
            return false;
        }
    }
    for (const QString &c : p.esclusioniAggiorna) {
        if (!campoEsiste(c)) {
            r.memoRiepilogo << QStringLiteral("Sezione \"CAMPI ESCLUSI DALL'AGGIORNAMENTO\" non compilata in modo "
                                              "corretto: il campo \"%1\" non esiste")
                                   .arg(testoVisibile(c));
            return false;
        }
    }
    return true;
}

bool ControlloScript::colonne()
{
    // Excluded names are turned into catalogue names, so they compare with the names the statement
    // reports.
    QStringList esclusi;
    for (const QString &e : p.esclusioniAggiorna)
        esclusi << nomeDi(e);
    // The statement is prepared only to describe the table: its columns give names, types and
    // scales in result order, and that order becomes each descriptor's posizione.
    db::Statement st(m_tra, QStringLiteral("SELECT FIRST 1 * FROM %1").arg(db::quotedName(m_tabella)),
                     db::ParamStyle::AsWritten);
    const std::vector<db::Column> &cols = st.columns();
    for (size_t i = 0; i < cols.size(); ++i) {
        const db::Column &col = cols[i];
        TCampo c;
        c.posizione = int(i);
        c.nome = col.name;
        c.tipo = tipoDaColonna(col.typeCode, col.scale);
        // Only BIGINT with scale 0 is a 64-bit integer; BIGINT with scale 2 is a decimal.
        c.intero64 = col.typeCode == db::TypeBigint && col.scale == 0;
        limitiDecimali(col, c);
        c.ruolo = RuoloOrdinario;
        // The exclusion role is set first, so ruolo can still replace it with a generated,
        // percentage or constant role.
        if (esclusi.contains(c.nome))
            c.ruolo = RuoloEsclusoAggiornamento;
        if (!ruolo(c))
            return false;
        r.colonne << c;
    }
    return true;
}

bool ControlloScript::ruolo(TCampo &c)
{
    // The generated field must map to an integer: a column stored as BIGINT with scale 2 maps to
    // TipoDecimale and is refused.
    if (!m_generato.isEmpty() && c.nome == nomeDi(m_generato)) {
        if (c.tipo != TipoIntero) {
            r.memoRiepilogo
                << QStringLiteral("Il campo autoincrementato \"%1\" non è di tipo numerico intero").arg(c.nome);
            return false;
        }
        c.ruolo = RuoloGenerato;
        c.generatore = senzaSpaziFinali(p.campoAutoIncrementato.generatore);
    } else {
        // The first percentage entry naming the column decides. TipoDecimale also covers floating
        // columns, so those pass this type check.
        for (const TAumentoPercentuale &a : p.aumentiPercentuali) {
            if (nomeDi(a.campo) != c.nome)
                continue;
            if (c.tipo != TipoDecimale) {
                r.memoRiepilogo << QStringLiteral("Il campo \"%1\" presente nella sezione \"AUMENTI PERCENTUALI\" non "
                                                  "è di tipo numerico decimale")
                                       .arg(c.nome);
                return false;
            }
            c.ruolo = RuoloAumentoPercentuale;
            c.percentuale = a.percentuale;
            break;
        }
    }
    // Constants are applied after the percentage role, so a column named in both sections ends
    // with the constant role, with percentuale still set.
    for (const TAssegnaValore &a : p.assegnaValori) {
        if (nomeDi(a.campo) != c.nome)
            continue;
        c.ruolo = RuoloCostante;
        c.costante = a.costante;
        // Text constants are taken as written; any other type must convert through convertiValore
        // or the load fails.
        if (c.tipo != TipoTesto && !convertiValore(a.costante, c)) {
            r.memoRiepilogo << QStringLiteral("Al campo \"%1\" che compare nella sezione \"ASSEGNAZIONI COSTANTI\" "
                                              "viene assegnata una costante non appropriata al tipo campo (%2)")
                                   .arg(c.nome, etichettaTipo(c.tipo));
            return false;
        }
        break;
    }
    return true;
}

// Describes each key column with its own one-row query, so a key's type and limits come from the
// key's own column description.
void ControlloScript::chiavi()
{
    if (m_chiavi.isEmpty())
        return;
    // Custom key names were checked above; the catalogue's own are
    // catalogue names already.
    QStringList nomiChiave;
    // Custom names go through nomeDi, while catalogue keys are used as they are; the list keeps
    // m_chiavi's order, so result column i is key i.
    for (const QString &k : m_chiavi)
        nomiChiave << (p.aggiornaPersonalizzato.isEmpty() ? k : nomeDi(k));
    QStringList sql{QStringLiteral("SELECT FIRST 1")};
    for (qsizetype i = 0; i < nomiChiave.size(); ++i) {
        if (i > 0)
            sql << QStringLiteral(",");
        sql << db::quotedName(nomiChiave[i]);
    }
    sql << QStringLiteral("FROM %1").arg(db::quotedName(m_tabella));
    db::Statement st(m_tra, sql.join(QLatin1Char('\n')), db::ParamStyle::AsWritten);
    const std::vector<db::Column> &cols = st.columns();
    for (qsizetype i = 0; i < m_chiavi.size(); ++i) {
        TCampo k;
        k.nome = nomiChiave[i];
        // posizione and intero64 come from the matching column of the table; a key without one
        // keeps the defaults of TCampo.
        for (const TCampo &c : std::as_const(r.colonne)) {
            if (c.nome == k.nome) {
                k.posizione = c.posizione;
                k.intero64 = c.intero64;
                break;
            }
        }
        const db::Column &col = cols[size_t(i)];
        k.tipo = tipoDaColonna(col.typeCode, col.scale);
        limitiDecimali(col, k);
        r.chiavi << k;
    }
}

} // namespace

bool ScriptLoader::controlla(CaricamentoScript &r)
{
    // The checks short-circuit in order, so each later one may rely on what an earlier one set:
    // m_tabella, m_chiavi, m_catalogo and r.colonne.
    ControlloScript controllo(*this, m_tra, r);
    if (!controllo.opzioni() || !controllo.sezioni() || !controllo.campiEsistenti() || !controllo.colonne())
        return false;
    // chiavi reports nothing and cannot fail the load; it runs only after colonne has filled
    // r.colonne, which it searches.
    controllo.chiavi();
    return true;
}

} // namespace vardof::importcsv
