/*
 * Carries out the table editor's clean-up actions: their captions, the checks made before one is
 * added, the line format of the sequence file and the run itself. eseguiSequenza walks the actions
 * in order and hands each valid one to eseguiAzione. That dispatches codes 0, 4, 5, 6 and 7 to
 * perRiga, which reads the statement's rows and updates them one at a time, and codes 1, 2 and 3
 * to perIstruzione, which sends one DELETE or UPDATE that carries the grid's filter through
 * Bersaglio. All the writes go through the editor's transaction: the sequence commits it at the
 * end, or rolls it back when the user cancels or an action fails. sostituisciApici is a separate
 * pass that swaps quotes for acute accents in every text column.
 */
#include "tabletools/Azioni.h"

#include "context/SqlBuilders.h"
#include "core/CellFormat.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "db/TypedColumn.h"
#include "tabletools/TabellaEditor.h"

namespace vardof::tabletools {

const QStringList &didascalieAzioni()
{
    // Built once, on the first call; a caption's position in the list is its action code, so the
    // order must not change.
    static const QStringList testi = {
        QStringLiteral("Elimina spazi su Campo 1"),
        QStringLiteral("Elimina record con Campo 1 nullo"),
        QStringLiteral("Elimina record con Campo 1 pari a Valore 1"),
        QStringLiteral("Sostituisci Valore 1 su Campo 1 con Valore 2"),
        QStringLiteral("Togli Valore 1 da Campo 1"),
        QStringLiteral("Sostituisci sotto-stringa Valore 1 su Campo 1 con sotto-stringa Valore 2"),
        QStringLiteral("Sostituisci carriage return e line feed nel Campo1 con Valore1"),
        QStringLiteral("Togli Valore 1 da Campo 1 con eliminazione del record se crea duplicato"),
    };
    return testi;
}

QStringList controlliAggiunta(int codice, const QString &campo1, const QString &valore1, const QString &valore2)
{
    // Each missing entry adds its own message: code 3 with all three entries empty returns three
    // messages, and an empty list means the action may be added.
    QStringList msg;
    switch (codice) {
    case 0:
    case 1:
        if (campo1.isEmpty())
            msg << QStringLiteral("Specificare un valore per Campo1");
        break;
    case 3:
    case 5:
        if (campo1.isEmpty())
            msg << QStringLiteral("Specificare un valore per Campo 1");
        if (valore1.isEmpty())
            msg << QStringLiteral("Specificare un valore per Valore 1");
        if (valore2.isEmpty())
            msg << QStringLiteral("Specificare un valore per Valore 2");
        break;
    case 2:
    case 4:
    case 6:
        if (campo1.isEmpty())
            msg << QStringLiteral("Specificare un valore per Campo 1");
        if (valore1.isEmpty())
            msg << QStringLiteral("Specificare un valore per Valore 1");
        break;
    default: break;
    }
    return msg;
}

bool datiCompleti(const Azione &a)
{
    // Campo 1 is required for every code; after that the switch asks only for the values the code
    // uses.
    if (!a.azione)
        return false;
    if (a.campo1.isEmpty())
        return false;
    switch (*a.azione) {
    // cs defaults to "0" in Azione, so it can only be empty on a row loaded from a file with that
    // field blank.
    case 2: return !a.valore1.isEmpty() && !a.cs.isEmpty();
    case 3:
    case 5: return !a.valore1.isEmpty() && !a.valore2.isEmpty() && !a.cs.isEmpty();
    case 4:
    case 6:
    case 7: return !a.valore1.isEmpty();
    default: return true;
    }
}

QStringList campiAzione(const Azione &a)
{
    // This order is the one azioneDaRiga reads back by index (0 row, 1 code, … 7 cs), so the two
    // must change together.
    return {QString::number(a.nriga),
            a.azione ? QString::number(*a.azione) : QString(),
            a.descrizione,
            a.campo1,
            a.campo2,
            a.valore1,
            a.valore2,
            a.cs};
}

QString rigaFile(const Azione &a)
{
    QString riga;
    // Every value is followed by ';', the last one included, so eight values give a line such as
    // "1;0;Elimina spazi su Campo 1;NOME;;;;0;".
    for (const QString &c : campiAzione(a))
        riga += c + QLatin1Char(';');
    return riga;
}

std::optional<Azione> azioneDaRiga(const QString &riga)
{
    // A line written by rigaFile splits into nine parts, the last one empty; dropping it leaves
    // the eight values, and a line without the final ';' is accepted too.
    QStringList valori = riga.split(QLatin1Char(';'));
    // Every ';' ends a value; what follows the last one is a value when present.
    if (!valori.isEmpty() && valori.last().isEmpty())
        valori.removeLast();
    if (valori.size() != 8)
        return std::nullopt;
    Azione a;
    // No check is made here: a row number that is not numeric becomes 0.
    a.nriga = valori[0].trimmed().toInt();
    bool ok = false;
    // A code that is not a number leaves azione empty, which eseguiSequenza asks about; a number
    // outside 0 to 7 is kept and rejected later by eseguiAzione.
    const int codice = valori[1].trimmed().toInt(&ok);
    if (ok)
        a.azione = codice;
    // Each text is cut to a fixed length, and cs keeps only its first character.
    a.descrizione = valori[2].left(80);
    a.campo1 = valori[3].left(31);
    a.campo2 = valori[4].left(20);
    a.valore1 = valori[5].left(256);
    a.valore2 = valori[6].left(256);
    a.cs = valori[7].left(1);
    return a;
}

QString nomeFileSequenza(const QString &scelto)
{
    // The test looks anywhere in the name and ignores case: "azioni.txt" is kept as it is, and
    // "azioni" becomes "azioni.TXT".
    if (scelto.toUpper().contains(QLatin1String(".TXT")))
        return scelto;
    return scelto + QStringLiteral(".TXT");
}

QString togliSpazi(const QString &testo)
{
    // Only the space character is removed; tabs and other blanks stay.
    return QString(testo).remove(QLatin1Char(' '));
}

QString togli(const QString &testo, const QString &valore)
{
    // With an empty value the text comes back unchanged, and perRiga then leaves the row alone
    // because the new text equals the old one.
    if (valore.isEmpty())
        return testo;
    return QString(testo).remove(valore, Qt::CaseSensitive);
}

std::optional<QString> sostituisciPrima(const QString &testo, const QString &da, const QString &a, bool sensibile)
{
    // An empty search text would match at position 0, so it is treated as no occurrence.
    if (da.isEmpty())
        return std::nullopt;
    const qsizetype pos = testo.indexOf(da, 0, sensibile ? Qt::CaseSensitive : Qt::CaseInsensitive);
    if (pos < 0)
        return std::nullopt;
    // Only the first match is replaced: "abab" with "b" → "x" gives "axab"; without case
    // sensitivity the matched text is replaced whatever its case.
    return testo.left(pos) + a + testo.mid(pos + da.size());
}

QString sostituisciACapo(const QString &testo, const QString &con)
{
    QString t = testo;
    // CR and LF are replaced one by one, so "a\r\nb" with "-" becomes "a--b".
    t.replace(QLatin1Char('\r'), con);
    t.replace(QLatin1Char('\n'), con);
    return t;
}

namespace {

QString tq(const TabellaEditor &t)
{
    return t.tabellaQuotata();
}

bool testuale(const db::TableColumn *c)
{
    // A column the catalogue did not return (null) counts as text, as does a blob of subtype 1.
    return !c || c->typeCode == db::TypeChar || c->typeCode == db::TypeVarchar
           || (c->typeCode == db::TypeBlob && c->subType == 1);
}

// A value typed for (or made from the text of) the column `nome`, read as
// the editor reads a cell: a date day first, an amount with its comma. A
// text column takes the text as it is, once it holds only what the archive
// can store (and, when it is written, fits the column); an emptied text
// stays an empty text. Throws ValoreNonValido with the reason.
db::FieldValue valorePerColonna(const TabellaEditor &tabella, const QString &nome, const QString &testo,
                                bool soloConfronto = false)
{
    const db::TableColumn *c = tabella.colonna(nome);
    if (testuale(c)) {
        // For text the reading is only a check and the typed text itself is returned; a comparison
        // value, or one for an unknown column, is read as plain text, so its length against the
        // column is not checked.
        const core::TypedReading r =
            core::readTyped(testo, soloConfronto || !c ? core::ValueType::text() : db::valueType(*c));
        if (!r)
            throw ValoreNonValido(r.message(nome));
        return db::FieldValue(testo);
    }
    // The column is known: read as leggiValore reads it, without asking
    // the catalogue for its name again (once per changed row).
    const core::TypedReading r = db::readTyped(testo, *c, TabellaEditor::opzioniLettura());
    if (!r)
        throw ValoreNonValido(r.message(nome));
    return r.value;
}

// Row by row over the statement: `cambia` gives the new text or nullopt to
// leave the row alone. Every new text is read as a value of the column
// before the first row changes, so a text that does not read stops the
// action with nothing changed.
EsitoAzione
perRiga(TabellaEditor &tabella, const QStringList &statement, const QString &nome, platform::RunFeedback &feedback,
        const std::function<std::optional<QString>(const QString &)> &cambia,
        const std::function<bool(const RigaLetta &, const QString &vecchio, const QString &nuovo, const db::Error &)>
            &rifiutata = {})
{
    EsitoAzione esito;
    // Each row read holds its identity and the single value of `nome`.
    const std::vector<RigaLetta> righe = tabella.leggi(statement, {nome});
    struct Cambio
    {
        size_t riga;
        QString vecchio, nuovo;
        db::FieldValue valore;
    };
    std::vector<Cambio> cambi;
    // First pass, with nothing written yet: a text that would stay the same is skipped, and
    // valorePerColonna throws on the first bad text before any update.
    for (size_t i = 0; i < righe.size(); ++i) {
        const QString vecchio = db::toText(righe[i].valori.front());
        if (const std::optional<QString> nuovo = cambia(vecchio); nuovo && *nuovo != vecchio)
            cambi.push_back({i, vecchio, *nuovo, valorePerColonna(tabella, nome, *nuovo)});
    }
    qint64 fatte = 0;
    // Progress counts every row read, not only the changed ones.
    feedback.report(0, qint64(righe.size()));
    auto cambio = cambi.cbegin();
    for (size_t i = 0; i < righe.size(); ++i) {
        // cambi was filled with row indexes in ascending order, so one iterator moving forward
        // finds each change in turn.
        if (cambio != cambi.cend() && cambio->riga == i) {
            const RigaLetta &r = righe[i];
            try {
                tabella.aggiorna(r.identita, {{nome, cambio->valore}});
                ++esito.modificate;
            } catch (const db::Error &e) {
                // Without a handler, or when the handler declines, the error goes to the caller;
                // rows already updated stay updated in the transaction.
                if (!rifiutata || !rifiutata(r, cambio->vecchio, cambio->nuovo, e))
                    throw;
                // A row the handler dealt with counts as deleted, not as modified.
                ++esito.eliminate;
            }
            ++cambio;
        }
        feedback.step(++fatte, qint64(righe.size()));
    }
    feedback.report(fatte, qint64(righe.size()));
    return esito;
}

// A statement action: the rows it touched, as the server counts them. The
// text holds its values as literals, sent as written.
qint64 righeDi(db::Transaction &tra, const QString &sql)
{
    // There are no named parameters: the values are already quoted inside the text.
    return db::executeSql(tra, sql, db::NamedValues(), db::ParamStyle::AsWritten);
}

// The table of a statement action and the filter's condition added to its
// own: under a filter an action changes only the rows the grid shows. The
// table is aliased XX, as the filter names it.
struct Bersaglio
{
    QString tabella; // "CLIENTI" or "CLIENTI" XX
    QString filtro;  // "\nAND (XX.ZONA = 'SU')" or empty

    Bersaglio(const TabellaEditor &t, const QStringList &statement)
    {
        // The condition comes from the grid's statement and is empty when no filter is set; the
        // alias XX is added only then, because only the filter's condition uses it.
        const QString condizione = TabellaEditor::condizioneDaAggiungere(statement);
        tabella = tq(t) + (condizione.isEmpty() ? QString() : QStringLiteral(" XX"));
        if (!condizione.isEmpty())
            filtro = QStringLiteral("\nAND (") + condizione + QLatin1Char(')');
    }
};

// Codes 2 and 3 on a column that is not text: the values go as parameters
// of the column's type (a date written as text would be read month first).
qint64 perValore(TabellaEditor &tabella, const Bersaglio &b, const QString &nome, const Azione &a)
{
    const QString c = db::quotedName(nome);
    // V1 is only compared, so it is read without the length check; V2 is written, so it must fit
    // the column.
    db::NamedValues valori{{QStringLiteral("V1"), valorePerColonna(tabella, nome, a.valore1, true)}};
    QString sql;
    // This path ignores cs: the comparison is always plain equality on the typed value.
    if (*a.azione == 2) {
        sql = QStringLiteral("DELETE FROM ") + b.tabella + QStringLiteral(" WHERE\n") + c + QStringLiteral(" = :V1");
    } else {
        valori.emplace_back(QStringLiteral("V2"), valorePerColonna(tabella, nome, a.valore2));
        sql = QStringLiteral("UPDATE ") + b.tabella + QStringLiteral(" SET\n") + c + QStringLiteral(" = :V2\nWHERE ")
              + c + QStringLiteral(" = :V1");
    }
    return db::executeSql(tabella.transazione(), sql + b.filtro, valori);
}

// Codes 1, 2 and 3: one statement over the table, or over the filtered rows.
EsitoAzione perIstruzione(TabellaEditor &tabella, const QStringList &statement, const QString &nome, const Azione &a)
{
    EsitoAzione esito;
    const Bersaglio b(tabella, statement);
    const int codice = *a.azione;
    // Code 1 has no values and always builds its text statement; codes 2 and 3 on a non-text
    // column take the parameter path.
    if (codice != 1 && !testuale(tabella.colonna(nome))) {
        (codice == 2 ? esito.eliminate : esito.modificate) = perValore(tabella, b, nome, a);
        return esito;
    }
    const QString colonna = db::quotedName(nome);
    // A typed value of a text column goes into the statement between quotes
    // (doubled), once it holds only what the archive can store.
    const auto letterale = [&](const QString &v, bool soloConfronto) {
        // The call only validates and throws; its result is discarded and the raw text is quoted.
        valorePerColonna(tabella, nome, v, soloConfronto);
        return context::quoted(v);
    };
    db::Transaction &tra = tabella.transazione();
    if (codice == 1) {
        esito.eliminate = righeDi(tra, QStringLiteral("DELETE FROM ") + b.tabella + QStringLiteral(" WHERE\n") + colonna
                                           + QStringLiteral(" IS NULL") + b.filtro);
    } else if (codice == 2) {
        // Without case sensitivity both sides are upper-cased: valore1 "rossi" becomes
        // UPPER("NOME")='ROSSI'.
        esito.eliminate = righeDi(tra, QStringLiteral("DELETE FROM ") + b.tabella + QStringLiteral(" WHERE\n")
                                           + (a.sensibile() ? colonna + QLatin1Char('=') + letterale(a.valore1, true)
                                                            : QStringLiteral("UPPER(") + colonna + QStringLiteral(")=")
                                                                  + letterale(a.valore1.toUpper(), true))
                                           + b.filtro);
    } else {
        // Without case sensitivity the new value is also written upper-cased: valore2 "Via" is
        // stored as 'VIA'.
        esito.modificate =
            righeDi(tra, QStringLiteral("UPDATE ") + b.tabella + QStringLiteral(" SET\n")
                             + (a.sensibile() ? colonna + QLatin1Char('=') + letterale(a.valore2, false)
                                                    + QStringLiteral("\nWHERE ") + colonna + QLatin1Char('=')
                                                    + letterale(a.valore1, true)
                                              : colonna + QLatin1Char('=') + letterale(a.valore2.toUpper(), false)
                                                    + QStringLiteral("\nWHERE UPPER(") + colonna + QStringLiteral(")=")
                                                    + letterale(a.valore1.toUpper(), true))
                             + b.filtro);
    }
    return esito;
}

} // namespace

EsitoAzione eseguiAzione(TabellaEditor &tabella, const QStringList &statement, const Azione &a,
                         platform::RunFeedback &feedback)
{
    // A missing code becomes -1 and is rejected in the same way as 8.
    const int codice = a.azione.value_or(-1);
    if (codice < 0 || codice > 7)
        throw std::invalid_argument("azione sconosciuta");
    // The catalogue is asked once for the column the action names.
    const QString nome = tabella.nomeColonna(a.campo1);
    // Codes 0, 4, 5, 6 and 7 go row by row; the default case covers only 1, 2 and 3, because the
    // range has already been checked.
    switch (codice) {
    case 0: return perRiga(tabella, statement, nome, feedback, [](const QString &t) { return togliSpazi(t); });
    case 4: return perRiga(tabella, statement, nome, feedback, [&](const QString &t) { return togli(t, a.valore1); });
    case 5:
        return perRiga(tabella, statement, nome, feedback,
                       [&](const QString &t) { return sostituisciPrima(t, a.valore1, a.valore2, a.sensibile()); });
    case 6:
        return perRiga(tabella, statement, nome, feedback, [&](const QString &t) -> std::optional<QString> {
            // An empty text is skipped, so no update is sent for it.
            if (t.isEmpty())
                return std::nullopt;
            return sostituisciACapo(t, a.valore1);
        });
    case 7:
        return perRiga(
            tabella, statement, nome, feedback, [&](const QString &t) { return togli(t, a.valore1); },
            [&](const RigaLetta &r, const QString &vecchio, const QString &nuovo, const db::Error &e) {
                // Any other error is declined and rethrown by perRiga.
                if (!e.isDuplicateKey())
                    return false;
                feedback.line(QStringLiteral("La sostituzione del valore \"%1\" con \"%2\" per il campo %3 genera un "
                                             "potenziale duplicato: il record verrà eliminato")
                                  .arg(vecchio, nuovo, a.campo1));
                // The row whose change clashed with a key is deleted and keeps its old value until
                // then.
                tabella.cancella(r.identita);
                return true;
            });
    default: return perIstruzione(tabella, statement, nome, a);
    }
}

namespace {

QString righe(qint64 n, const char *una, const char *tante)
{
    // Zero and one use the singular form ("nessuna riga eliminata", "1 riga eliminata"); larger
    // counts are grouped, as in "1.045 righe eliminate".
    if (n == 0)
        return QStringLiteral("nessuna ") + QLatin1String(una);
    if (n == 1)
        return QStringLiteral("1 ") + QLatin1String(una);
    return core::groupedText(QString::number(n)) + QLatin1Char(' ') + QLatin1String(tante);
}

} // namespace

QString rigaLogAzione(const Azione &a, const EsitoAzione &esito)
{
    const int codice = a.azione.value_or(-1);
    QString quante;
    // Codes 1 and 2 only delete; code 7 reports its deletions only when there are any; every other
    // code reports modified rows.
    if (codice == 1 || codice == 2)
        quante = righe(esito.eliminate, "riga eliminata", "righe eliminate");
    else if (codice == 7 && esito.eliminate > 0)
        quante = righe(esito.modificate, "riga modificata", "righe modificate") + QStringLiteral(", ")
                 + righe(esito.eliminate, "riga eliminata", "righe eliminate");
    else
        quante = righe(esito.modificate, "riga modificata", "righe modificate");
    return QStringLiteral("Riga %1 - %2 (%3): %4").arg(a.nriga).arg(a.descrizione, a.campo1, quante);
}

EsitoSequenza eseguiSequenza(TabellaEditor &tabella, const QStringList &statement, const std::vector<Azione> &azioni,
                             platform::RunFeedback &feedback, QString *errore)
{
    // The transaction is the editor's: a rollback here also drops the row-by-row updates of
    // earlier actions that it still holds.
    db::Transaction &tra = tabella.transazione();
    const auto annulla = [&](EsitoSequenza esito) {
        tra.rollback();
        return esito;
    };
    for (const Azione &a : azioni) {
        // Yes on the question cancels the whole run; No skips only this action and moves on.
        if (!a.azione) {
            if (feedback.confirm(QStringLiteral("L'azione riportata nella riga %1 è invalida e non verrà eseguita. "
                                                "Annullare tutta l'elaborazione?")
                                     .arg(a.nriga),
                                 platform::Warning))
                return annulla(EsitoSequenza::Annullata);
            continue;
        }
        if (!datiCompleti(a)) {
            if (feedback.confirm(QStringLiteral("L'azione riportata nella riga %1 non può essere eseguita per "
                                                "incompletezza di dati. Annullare tutta l'elaborazione?")
                                     .arg(a.nriga),
                                 platform::Warning))
                return annulla(EsitoSequenza::Annullata);
            continue;
        }
        // Both kinds of error are handled alike: the message is stored when errore is given,
        // shown, and everything is rolled back.
        try {
            feedback.line(rigaLogAzione(a, eseguiAzione(tabella, statement, a, feedback)));
        } catch (const db::Error &e) {
            if (errore)
                *errore = e.message();
            feedback.tell(platform::Error, QStringLiteral("Elaborazione fallita") + QLatin1Char('\r') + e.message());
            return annulla(EsitoSequenza::Fallita);
        } catch (const std::exception &e) {
            if (errore)
                *errore = QString::fromUtf8(e.what());
            feedback.tell(platform::Error,
                          QStringLiteral("Elaborazione fallita") + QLatin1Char('\r') + QString::fromUtf8(e.what()));
            return annulla(EsitoSequenza::Fallita);
        }
    }
    // The commit comes only after every action has run or been skipped.
    tra.commit();
    return EsitoSequenza::Completata;
}

qint64 sostituisciApici(TabellaEditor &tabella, const QStringList &statement, platform::RunFeedback &feedback)
{
    QStringList testi;
    // Text columns are chosen by the same type test as testuale, with no null case here.
    for (const db::TableColumn &c : tabella.colonne())
        if (c.typeCode == db::TypeChar || c.typeCode == db::TypeVarchar
            || (c.typeCode == db::TypeBlob && c.subType == 1))
            testi << c.name;
    // CODICE is read last, so r.valori.back() is its value; its absence is fatal only when some
    // row actually holds a quote.
    const db::TableColumn *codice = tabella.colonna(QStringLiteral("CODICE"));
    QStringList campi = testi;
    if (codice)
        campi << codice->name;
    // The columns are read in the order of testi followed by CODICE, so index i in the loop below
    // matches testi[i].
    const std::vector<RigaLetta> righe = tabella.leggi(statement, campi);
    const QChar acuto(0x00B4);
    qint64 cambiate = 0, fatte = 0;
    feedback.report(0, qint64(righe.size()));
    for (const RigaLetta &r : righe) {
        std::vector<std::pair<QString, db::FieldValue>> nuovi;
        for (qsizetype i = 0; i < testi.size(); ++i) {
            QString t = db::toText(r.valori[size_t(i)]);
            const qsizetype apici = t.count(QLatin1Char('\''));
            if (apici == 0)
                continue;
            if (!codice)
                throw std::invalid_argument(
                    QStringLiteral("Il campo Codice non esiste nella tabella %1").arg(tabella.tabella()).toStdString());
            // One log line per quote: a value holding three quotes logs the same code three times.
            for (qsizetype k = 0; k < apici; ++k)
                feedback.line(QStringLiteral("Art.") + db::toText(r.valori.back()) + QStringLiteral(" aggiornato"));
            t.replace(QLatin1Char('\''), acuto);
            nuovi.emplace_back(testi[i], db::FieldValue(t));
        }
        // Each row gets one update with all its changed columns, and the count is of rows, not of
        // quotes.
        if (!nuovi.empty()) {
            tabella.aggiorna(r.identita, nuovi);
            ++cambiate;
        }
        feedback.step(++fatte, qint64(righe.size()));
    }
    feedback.report(fatte, qint64(righe.size()));
    return cambiate;
}

} // namespace vardof::tabletools
