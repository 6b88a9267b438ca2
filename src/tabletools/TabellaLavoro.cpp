/*
 * Reads the first line of an import file, or the first row of a spreadsheet, as a list of typed
 * column definitions, and makes or checks the work table they describe. leggiQualifica reads the
 * qualifier of each field and leggiTracciato splits the header and names the columns;
 * creazioneTabellaLavoro and creazioneIndiceLavoro turn that list into the DDL text.
 * preparaTabellaLavoro runs the steps in order: header, table name from the file name, name check,
 * then either comparison with a table the caller lists as existing or creation in short
 * transactions of its own. Each failure is raised as ErroreTracciato with its message.
 */
#include "tabletools/ImportTabella.h"

#include "core/NomeTabella.h"

#include "db/Catalog.h"
#include "db/ConflictRetry.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "platform/TextFile.h"
#include "sheets/LettoreFoglio.h"

#include <QFileInfo>

#include <optional>

// The work table a file's header declares ("Import con crea tabella TMP"):
// its qualifiers, its CREATE TABLE, the check of a table already there.

namespace vardof::tabletools {

// Reads a qualifier such as "*#A10" into campo. Leading '*' and '#' marks, in any number and
// order, set chiave and indice. One letter, in either case, then picks the type, and an optional
// number gives its size. For example, "*A10" gives a key VARCHAR of 10, "N2" gives DECIMAL(15,2),
// and a bare "N" gives FLOAT.
void leggiQualifica(const QString &qualifica, CampoSQL &campo)
{
    const auto nonRiconosciuta = [&] {
        return ErroreTracciato(QStringLiteral("Qualifica non riconosciuta \"%1\"").arg(qualifica), true);
    };
    qsizetype i = 0;
    // "*#" and "#*" both give a key column that is also indexed, and a repeated mark changes
    // nothing.
    while (i < qualifica.size() && (qualifica[i] == QLatin1Char('*') || qualifica[i] == QLatin1Char('#'))) {
        if (qualifica[i] == QLatin1Char('*'))
            campo.chiave = true;
        else
            campo.indice = true;
        ++i;
    }
    const QString resto = qualifica.mid(i);
    // A qualifier made only of marks, or an empty one, names no type.
    if (resto.isEmpty())
        throw nonRiconosciuta();
    // Only the letter is upper-cased, so "a10" reads like "A10".
    const QChar lettera = resto[0].toUpper();
    const QString numero = resto.mid(1);
    bool ok = false;
    switch (lettera.unicode()) {
    case 'A': {
        // toInt fails on an empty number, so a bare "A" is refused here and never becomes a
        // VARCHAR of size 0.
        const int n = numero.toInt(&ok);
        if (!ok)
            throw ErroreTracciato(
                QStringLiteral("Dimensione VARCHAR non riconosciuta nella qualifica \"%1\"").arg(qualifica), true);
        if (n <= 0)
            throw ErroreTracciato(QStringLiteral("Dimensione VARCHAR %1 non valida").arg(n), true);
        // The accepted sizes run from 1 to 32765, so "A0" and "A40000" are both refused.
        if (n > 32765)
            throw ErroreTracciato(QStringLiteral("Dimensione VARCHAR %1 non valida (max 32765)").arg(n), true);
        campo.tipo = SqlVarchar;
        campo.dimensione = n;
        return;
    }
    case 'N': {
        if (numero.isEmpty()) {
            campo.tipo = SqlFloat;
            return;
        }
        // The number is the scale over a fixed precision of 15, from 1 to 6: "N6" passes and "N7"
        // is refused.
        const int s = numero.toInt(&ok);
        if (!ok)
            throw ErroreTracciato(
                QStringLiteral("Precisione DECIMAL non riconosciuta nella qualifica \"%1\"").arg(qualifica), true);
        if (s <= 0)
            throw ErroreTracciato(QStringLiteral("Dimensione DECIMAL %1 non valida").arg(s), true);
        if (s > 6)
            throw ErroreTracciato(QStringLiteral("Dimensione DECIMAL %1 non valida (max 6)").arg(s), true);
        campo.tipo = SqlDecimal;
        campo.precisione = 15;
        campo.scala = s;
        return;
    }
    // These letters take no size: the break leads to the check after the switch, so "I4" or "D8"
    // is refused.
    case 'D': campo.tipo = SqlDate; break;
    case 'I': campo.tipo = SqlInteger; break;
    case 'S': campo.tipo = SqlSmallint; break;
    case 'M': campo.tipo = SqlBlob; break;
    case 'T':
        if (resto.startsWith(QLatin1String("TS"))) {
            campo.tipo = SqlTimestamp;
            return;
        }
        campo.tipo = SqlTime;
        return; // "Ts" and the like read as TIME
    default: throw nonRiconosciuta();
    }
    // A size after a letter that takes none is not a qualifier we know.
    if (!numero.isEmpty())
        throw nonRiconosciuta();
}

namespace {

// Upper-cases the text and keeps only the ASCII letters, digits and underscores. For example,
// "Cod. articolo" becomes "CODARTICOLO". Accented letters are dropped, since their upper case lies
// outside A-Z.
QString ridotto(const QString &testo)
{
    QString r;
    for (const QChar c : testo.toUpper())
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || c == QLatin1Char('_'))
            r += c;
    return r;
}

} // namespace

// Splits the header at ';' and splits each field at its first '_' into a qualifier and a name. The
// first empty field ends the header, so a trailing ";" is harmless but any field after ";;" is
// ignored. k numbers the fields from 1 for the messages. For example, "*A10_CODICE;N2_PREZZO;"
// gives two columns, and CODICE is the key.
TCampoSQLList leggiTracciato(const QString &intestazione)
{
    TCampoSQLList campi;
    const QStringList parti = intestazione.split(QLatin1Char(';'));
    int k = 0;
    for (const QString &campo : parti) {
        if (campo.isEmpty())
            break;
        ++k;
        // Splitting at the first underscore lets the name keep its own: "A10_COD_ART" gives the
        // qualifier "A10" and the name "COD_ART".
        const qsizetype sep = campo.indexOf(QLatin1Char('_'));
        if (sep < 0)
            throw ErroreTracciato(
                QStringLiteral("%1° campo: non riconosciuti qualificatore e nome (\"%2\")").arg(k).arg(campo), false);
        CampoSQL c;
        leggiQualifica(campo.left(sep), c);
        // The name is reduced first and then cut to 31 characters. Two names that differ only in
        // dropped characters, or beyond the 31st, end up equal and are caught by the loop below.
        c.nome = ridotto(campo.mid(sep + 1)).left(31);
        if (c.nome.isEmpty())
            throw ErroreTracciato(QStringLiteral("%1° campo: non riconosciuto il nome (\"%2\")").arg(k).arg(campo),
                                  false);
        // Two columns of one name are no table; the server would say so
        // only in its own words, after the user had been asked nothing.
        for (int j = 0; j < campi.count(); ++j)
            if (campi[j].nome == c.nome)
                throw ErroreTracciato(QStringLiteral("%1° campo: il nome \"%2\" è già quello del %3° campo (\"%4\")")
                                          .arg(k)
                                          .arg(c.nome)
                                          .arg(j + 1)
                                          .arg(campo),
                                      false);
        campi.add(std::move(c));
    }
    // An empty header, or one that starts with ';', yields no fields.
    if (campi.count() == 0)
        throw ErroreTracciato(QStringLiteral("Tracciato non riconosciuto"), false);
    return campi;
}

// completeBaseName drops only the last suffix, and the cut to 24 characters comes before the
// reduction, so the name can be shorter than TMP_ plus 24. For example, "vendite nord.csv" gives
// "TMP_VENDITENORD". A base name made only of dropped characters gives just "TMP_".
QString nomeTabellaLavoro(const QString &file)
{
    return QStringLiteral("TMP_") + ridotto(QFileInfo(file).completeBaseName().left(24));
}

// Builds one line per column and adds a comma to every line but the last. Key columns get NOT NULL
// and are gathered, in column order, into one primary key constraint named after the table with
// "_PK". A VARCHAR column of size 10 gets "(10)" after its type name, a DECIMAL gets "(15,s)", and
// a memo becomes a text BLOB.
QString creazioneTabellaLavoro(const QString &tabella, const TCampoSQLList &campi)
{
    // Every name between double quotes: a header may name a column as the
    // server names a word of its own (SELECT, DATE, ...) or start it with a
    // digit, and the names are upper case already, as the catalogue keeps
    // them unquoted.
    QStringList righe;
    QStringList chiavi;
    righe << QStringLiteral("CREATE TABLE ") + db::quotedName(tabella) + QStringLiteral("(");
    for (int i = 0; i < campi.count(); ++i) {
        const CampoSQL &c = campi[i];
        QString r = db::quotedName(c.nome) + QLatin1Char(' ') + nomeTipoSQL(c.tipo);
        if (c.tipo == SqlDecimal)
            r += QStringLiteral("(%1,%2)").arg(c.precisione).arg(c.scala);
        else if (c.tipo == SqlVarchar)
            r += QStringLiteral("(%1)").arg(c.dimensione);
        else if (c.tipo == SqlBlob)
            r += QStringLiteral(" sub_type text");
        if (c.chiave) {
            r += QStringLiteral(" NOT NULL");
            chiavi << db::quotedName(c.nome);
        }
        if (i + 1 < campi.count())
            r += QLatin1Char(',');
        righe << r;
    }
    // The lone "," line supplies the separator that the last column's line lacks.
    if (!chiavi.isEmpty())
        righe << QStringLiteral(",")
              << QStringLiteral("CONSTRAINT ") + db::quotedName(tabella + QStringLiteral("_PK"))
                     + QStringLiteral(" PRIMARY KEY (") + chiavi.join(QLatin1Char(',')) + QStringLiteral(")");
    righe << QStringLiteral(")");
    return righe.join(QLatin1Char('\n'));
}

// Makes one index over every '#' column, in header order, named after the table with "IDX" and no
// underscore. The empty string returned when there is none tells the caller to skip the index.
QString creazioneIndiceLavoro(const QString &tabella, const TCampoSQLList &campi)
{
    QStringList colonne;
    for (const CampoSQL &c : campi.campi())
        if (c.indice)
            colonne << db::quotedName(c.nome);
    if (colonne.isEmpty())
        return QString();
    return QStringLiteral("CREATE INDEX ") + db::quotedName(tabella + QStringLiteral("IDX")) + QStringLiteral(" ON ")
           + db::quotedName(tabella) + QStringLiteral("\n(") + colonne.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Compares the two lists position by position and returns the first difference as a message, or
// the empty string when the table can take the file. The counts must be equal, the names identical
// and the types the same. The table may be wider but never narrower: for example, a file A10
// against a VARCHAR(20) passes, while A30 against it fails. The same holds for DECIMAL scale.
QString differenzaTracciato(const TCampoSQLList &file, const TCampoSQLList &tabella)
{
    if (file.count() != tabella.count())
        return QStringLiteral("Numero campi differente");
    for (int i = 0; i < file.count(); ++i) {
        const CampoSQL &f = file[i];
        const CampoSQL &t = tabella[i];
        const int k = i + 1;
        if (f.nome != t.nome)
            return QStringLiteral(
                       "Il %1° campo nel file è \"%2\" mentre il corrispondente campo nella tabella è \"%3\"")
                .arg(k)
                .arg(f.nome, t.nome);
        const QString testa =
            QStringLiteral("Il %1° campo nel file è di tipo diverso rispetto al corrispondente campo nella tabella")
                .arg(k);
        if (f.tipo != t.tipo)
            return testa + QStringLiteral("\rFile: ") + nomeTipoSQL(f.tipo) + QStringLiteral("\rTabella: ")
                   + nomeTipoSQL(t.tipo);
        if ((f.tipo == SqlVarchar || f.tipo == SqlChar) && t.dimensione < f.dimensione)
            return testa
                   + QStringLiteral("\rFile: %1(%2)\rTabella: %3(%4)")
                         .arg(nomeTipoSQL(f.tipo))
                         .arg(f.dimensione)
                         .arg(nomeTipoSQL(t.tipo))
                         .arg(t.dimensione);
        if (f.tipo == SqlDecimal && t.scala < f.scala)
            return testa
                   + QStringLiteral("\rFile: %1, scala %2\rTabella: %3, scala %4")
                         .arg(nomeTipoSQL(f.tipo))
                         .arg(f.scala)
                         .arg(nomeTipoSQL(t.tipo))
                         .arg(t.scala);
    }
    return QString();
}

QString avvisoTracciatoDiverso(const QString &tabella, const QString &differenza)
{
    return QStringLiteral("L'import prevede l'uso della tabella \"%1\" che è già esistente, ma il tracciato nel DB è "
                          "differente da quello del file:\r\r> ")
               .arg(tabella)
           + differenza;
}

// For a spreadsheet, the cells of the first row read are joined with ';', but only when that row
// is number 1. A sheet whose first rows are empty, or a sheet with no rows, gives an empty header,
// which leggiTracciato then refuses. For a text file, only the first line is read.
QString intestazioneFile(const QString &file, const QString &foglio)
{
    if (sheets::eFoglio(file)) {
        sheets::LettoreFoglio lettore;
        qint64 numero = 0;
        std::vector<sheets::Cella> celle;
        if (!lettore.apri(file, foglio))
            throw ErroreTracciato(lettore.errore(), true);
        // A false return with no error text means the sheet has no rows to read.
        if (!lettore.leggiRiga(numero, celle) && !lettore.errore().isEmpty())
            throw ErroreTracciato(lettore.errore(), true);
        QStringList campi;
        if (numero == 1)
            for (const sheets::Cella &c : celle)
                campi << c.testo;
        return campi.join(u';');
    }
    // nonTesto gives a reason when the file is not to be read as text; its check runs before the
    // file is opened.
    if (const QString motivo = nonTesto(file); !motivo.isEmpty())
        throw ErroreTracciato(motivo, true);
    platform::TextLineReader reader(64 * 1024);
    if (!reader.open(file))
        throw ErroreTracciato(QStringLiteral("Impossibile leggere il file \"%1\":\r%2").arg(file, reader.errorString()),
                              true);
    QString intestazione;
    reader.readLine(intestazione);
    reader.close();
    // A UTF-8 file's byte-order mark, read as CP1252, is no part of the names.
    if (intestazione.startsWith(QStringLiteral("\u00EF\u00BB\u00BF")))
        intestazione.remove(0, 3);
    return intestazione;
}

namespace {

// Turns any difference into the same refusal, with the flag false, for a table listed as existing
// and for one that another user made meanwhile.
void confrontaTracciato(const QString &tabella, const TCampoSQLList &campi, const TCampoSQLList &nelDb)
{
    const QString diff = differenzaTracciato(campi, nelDb);
    if (!diff.isEmpty())
        throw ErroreTracciato(avvisoTracciatoDiverso(tabella, diff), false);
}

// The table and its index are made in a short transaction of their own,
// reading what is committed: made in the caller's snapshot, they clashed
// with the tables other users made meanwhile (an update conflict on the
// catalogue). A clash all the same is tried again. A table of the same name
// that another user made meanwhile (the same file's) is checked as one that
// was there: false then.
bool creaTabellaLavoro(db::Transaction &tra, const QString &tabella, const TCampoSQLList &campi)
{
    // Both statements are built once, outside the retried block, so every attempt runs the same
    // text.
    const QString creazione = creazioneTabellaLavoro(tabella, campi);
    const QString indice = creazioneIndiceLavoro(tabella, campi);
    // indiceInCorso tells the outer catch whether the failing statement was the index. It is
    // cleared at the start of each attempt, so an index failure in an attempt that was retried
    // does not mislabel a later failure of the table.
    bool indiceInCorso = false;
    // giaFatta is set only when a table made by someone else was found. Its presence after the
    // loop chooses comparison and a false return over a true one.
    std::optional<TCampoSQLList> giaFatta;
    try {
        db::retryOnConflict([&] {
            // Each call opens a new read-committed transaction on the same attachment as tra, so
            // it sees the tables that others committed after tra began.
            const auto breve = [&] {
                return db::Transaction::onSameAttachment(tra, db::TransactionOptions::readCommitted());
            };
            const auto fattaDaAltri = [&] {
                db::Transaction lettura = breve();
                if (!db::catalog::relationExists(lettura, tabella))
                    return false;
                giaFatta.emplace();
                giaFatta->LeggiStrutturaTabella(lettura, tabella);
                return true;
            };
            indiceInCorso = false;
            // Checked before every attempt, so a retry after a conflict that finds the table now
            // committed by another user stops there.
            if (fattaDaAltri())
                return;
            db::Transaction ddl = breve();
            try {
                db::executeSql(ddl, creazione);
            } catch (const db::Error &e) {
                // Made by another user at the same moment: the server let
                // this creation wait for that one and then refused it.
                if (!e.isLockConflict()) {
                    // For a refusal other than a lock conflict, the failed transaction is rolled
                    // back, and a table now visible counts as made by another user. Only if there
                    // is none does the error go on. A lock conflict is rethrown straight to
                    // retryOnConflict.
                    ddl.rollback();
                    if (fattaDaAltri())
                        return;
                }
                throw;
            }
            if (!indice.isEmpty()) {
                indiceInCorso = true;
                db::executeSql(ddl, indice);
                indiceInCorso = false;
            }
            // The server checks a new table whole when it is committed (a
            // row too large is refused only then).
            ddl.commit();
        });
    } catch (const db::Error &e) {
        if (indiceInCorso)
            throw ErroreTracciato(QStringLiteral("Fallita creazione indice IDX%1:\r%2").arg(tabella, e.message()),
                                  true);
        throw ErroreTracciato(QStringLiteral("Fallita creazione tabella %1:\r%2").arg(tabella, e.message()), true);
    }
    // No table was found, so this call created it.
    if (!giaFatta)
        return true;
    // A table another user made is checked as one that was already there; compatible, it is
    // reused.
    confrontaTracciato(tabella, campi, *giaFatta);
    return false;
}

} // namespace

// Sets *creata to false first, so it stays false whenever the call throws. The header is read
// before the database is touched, so a bad header fails early. A table in the caller's list
// esistenti is read in tra and compared; any other table is created. The result is the table's
// name either way.
QString preparaTabellaLavoro(db::Transaction &tra, const QString &file, const QStringList &esistenti,
                             const QString &foglio, bool *creata)
{
    if (creata)
        *creata = false;
    const TCampoSQLList campi = leggiTracciato(intestazioneFile(file, foglio));
    const QString tabella = nomeTabellaLavoro(file);
    // The name comes from the file's: one the system keeps for its own work
    // tables is refused like a typed one, with the way out.
    if (const QString motivo = core::motivoNomeTabella(tabella); !motivo.isEmpty())
        throw ErroreTracciato(motivo
                                  + QStringLiteral("\rIl nome della tabella viene dal nome del file: rinominare il "
                                                   "file"),
                              false);
    // The match is exact, and nomeTabellaLavoro yields upper case only.
    if (esistenti.contains(tabella)) {
        TCampoSQLList nelDb;
        nelDb.LeggiStrutturaTabella(tra, tabella);
        confrontaTracciato(tabella, campi, nelDb);
        return tabella;
    }
    const bool fatta = creaTabellaLavoro(tra, tabella, campi);
    if (creata)
        *creata = fatta;
    return tabella;
}

// The user's help for the header format. Its qualifier list matches the letters leggiQualifica
// accepts, and its limits of 24 characters, 32765 and 6 match the checks above.
QString testoAiutoTabellaLavoro()
{
    return QStringLiteral(
        "Per importare un file creando una tabella di lavoro, la prima riga del file deve contenere il tracciato: "
        "un campo per colonna, separati da \";\", nella forma qualificatore_NOME.\r"
        "La tabella aperta viene sostituita da quella importata.\r"
        "La tabella si chiama TMP_NomeFile (al massimo 24 caratteri del nome del file); se esiste già viene "
        "riutilizzata dopo aver verificato che il tracciato sia compatibile.\r\r"
        "Qualificatori:\r"
        "AXX_ (A= varchar, XX = numero di caratteri varchar - max 32765)\r"
        "D_ (D= data)\r"
        "I_ (l= long integer)\r"
        "S_ (S= small integer)\r"
        "N_ (N= float)\r"
        "NXX_ (N= decimal e XX precisione del decimal - max 6)\r"
        "M_ (M= memo testo)\r"
        "T_ (T= time)\r"
        "TS_ (TS= timestamp)\r\r"
        "Anteponendo * il campo fa parte della chiave primaria, anteponendo # il campo viene indicizzato.\r"
        "Es.: *A10_CODICE\r"
        "Es.: #A50_DESCRIZIONE");
}

} // namespace vardof::tabletools
