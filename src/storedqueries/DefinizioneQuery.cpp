// The writer of the definition files, and what the reader shares with it.

#include "storedqueries/DefinizioneQuery.h"

#include "db/Error.h"
#include "db/Statement.h"
#include "platform/OutputFile.h"
#include "querystore/StoredQueryTables.h"
#include "storedqueries/FormatoDefinizione.h"

#include <QRegularExpression>

#include <cmath>
#include <memory>
#include <set>

namespace vardof::storedqueries {

namespace formato {

namespace {

// The twelve section tags of the format, each opening tag paired with its closing one. The reader
// refuses any other tag-shaped line between <TESTAFILE> and <FINEFILE>, and the writer refuses a
// condition that holds any of them.
const char *const kEtichette[] = {
    "<TESTAFILE>",           "<FINEFILE>",           "<TESTAQUERY>",   "<FINEQUERY>",
    "<TESTAPASSO>",          "<FINEPASSO>",          "<TESTATABELLA>", "<FINETABELLA>",
    "<TESTAINTERROGAZIONE>", "<FINEINTERROGAZIONE>", "<TESTAASPETTO>", "<FINEASPETTO>",
};

} // namespace

// A substring test, so "xx<FINEFILE>yy" holds <FINEFILE>. The reader's state changes rest on this
// test, which is why a condition may hold none of the tags.
bool contiene(const QString &riga, const char *etichetta)
{
    return riga.contains(QLatin1String(etichetta));
}

// An exact comparison with no trimming of its own, so callers that need it pass the line already
// trimmed.
bool etichettaNota(const QString &riga)
{
    for (const char *e : kEtichette)
        if (riga == QLatin1String(e))
            return true;
    return false;
}

// The line is trimmed before matching, so " <ABC> " qualifies while "<Abc>", "<A1>" and
// "<campo=x;>" do not. The expression is built once and shared by every call.
bool sembraEtichetta(const QString &riga)
{
    static const QRegularExpression re(QStringLiteral("^<[A-Z]+>$"));
    return re.match(riga.trimmed()).hasMatch();
}

// An empty Percorso gives no archive and no warning, and a missing file gives the
// archive-not-found warning. In either case, or when apri fails, the caller falls back to the work
// transaction.
std::unique_ptr<AltroArchivio> archivioDelPercorso(const QString &percorso, platform::RunFeedback &avvisi)
{
    if (percorso.isEmpty())
        return nullptr;
    if (!archivioEsiste(percorso)) {
        avvisi.tell(platform::Warning, messaggioArchivioNonTrovato(percorso));
        return nullptr;
    }
    auto altro = std::make_unique<AltroArchivio>();
    if (!altro->apri(percorso, avvisi))
        return nullptr;
    return altro;
}

} // namespace formato

namespace {

using namespace formato;

// A NULL column becomes an empty field, which the reader's interoONullo turns back into NULL. A
// non-NULL value that toInt64 cannot give is written as 0.
QString testoIntero(const db::ResultSet &rs, int colonna)
{
    if (rs.isNull(colonna))
        return QString();
    return QString::number(rs.toInt64(colonna).value_or(0));
}

// NULL and the empty text both become an empty field. On reading, an empty name is stored as NULL.
QString testoTesto(const db::ResultSet &rs, int colonna)
{
    return rs.isNull(colonna) ? QString() : rs.text(colonna);
}

// Every field is closed by ";" and the line by ">". For example ("<query=", {"5", "Vendite"})
// gives "<query=5;Vendite;>", which NumeroCampi counts as 2 fields.
QString rigaCampi(const QString &etichetta, const QStringList &campi)
{
    QString r = etichetta;
    for (const QString &c : campi)
        r += c + QLatin1Char(';');
    return r + QLatin1Char('>');
}

// What a field of a tag line may not hold to come back as it was written.
void verificaCampo(const QString &valore, const QString &cosa, int codice)
{
    // A ";" would split the field in two and a CR or LF would break the line, so LeggiCampo would
    // read back something else.
    if (valore.contains(QLatin1Char(';')) || valore.contains(QLatin1Char('\r')) || valore.contains(QLatin1Char('\n')))
        throw ErroreDefinizione(QStringLiteral("La query n° %1 non può essere salvata come definizione: %2 contiene "
                                               "il carattere ; o un ritorno a capo (\"%3\")")
                                    .arg(codice)
                                    .arg(cosa, valore));
}

// A condition stands on a line of its own, so ";" is allowed in it. But the reader would take a
// line holding "<campo=" or "<query=" as a field or query line, a line holding a section tag as
// that section's start or end, and a tag-shaped line as an unknown section.
void verificaCondizione(const QString &condizione, int numero, int codice)
{
    // The lambda always throws, so the first failing check ends the function and the later checks
    // are not reached.
    const auto rifiuta = [&](const QString &perche) {
        throw ErroreDefinizione(QStringLiteral("La query n° %1 non può essere salvata come definizione: la condizione "
                                               "della riga %2 %3")
                                    .arg(codice)
                                    .arg(numero)
                                    .arg(perche));
    };
    if (condizione.contains(QLatin1Char('\r')) || condizione.contains(QLatin1Char('\n')))
        rifiuta(QStringLiteral("contiene un ritorno a capo"));
    if (condizione.contains(QLatin1String("<campo=")) || condizione.contains(QLatin1String("<query=")))
        rifiuta(QStringLiteral("contiene un'etichetta del formato (\"%1\")").arg(condizione));
    for (const char *e : kEtichette)
        if (contiene(condizione, e))
            rifiuta(QStringLiteral("contiene un'etichetta del formato (\"%1\")").arg(condizione));
    if (sembraEtichetta(condizione))
        rifiuta(QStringLiteral("ha la forma di un'etichetta del formato (\"%1\")").arg(condizione));
}

// A fault of the "<campo=" line before the current one (a STOINT row is
// read from two lines): the message names that line.
QString chiaveWhere(int c1, double c2)
{
    // The key goes into the statement as text, in the form WHERE (Codice1=<c1>)AND(Codice2=<c2>):
    // c1 as plain digits, c2 through querystore::testoCodice2.
    return QStringLiteral("WHERE (Codice1=") + QString::number(c1) + QStringLiteral(")AND(Codice2=")
           + querystore::testoCodice2(c2) + QLatin1Char(')');
}

} // namespace

// For example, in "<query=5;Vendite;T;;;;;>" the text after "=" splits into "5", "Vendite", "T",
// four empty pieces and ">". Field 1 is "5" and field 3 is "T". A later "=" inside a field does no
// harm, since only the first one counts.
QString LeggiCampo(const QString &riga, int n)
{
    const qsizetype uguale = riga.indexOf(QLatin1Char('='), 1);
    if (uguale < 0 || n < 1)
        return QString();
    const QStringList pezzi = riga.mid(uguale + 1).split(QLatin1Char(';'));
    // The piece after the last ";" (the closing ">") is no field.
    if (n > pezzi.size() - 1)
        return QString();
    return pezzi.at(n - 1);
}

// The line above has 7 semicolons after "=" and so 7 fields. A ";" inside its title makes 8, which
// is how rigaQuery tells such a line.
int NumeroCampi(const QString &riga)
{
    const qsizetype uguale = riga.indexOf(QLatin1Char('='), 1);
    if (uguale < 0)
        return 0;
    return int(riga.mid(uguale + 1).count(QLatin1Char(';')));
}

// An integral value under 1e15 is written as digits, so 12.0 gives "12". Anything else goes
// through seven significant digits with a decimal comma, so 2.5 gives "2,5".
QString testoCodiceDefinizione(double codice2)
{
    if (std::floor(codice2) == codice2 && std::fabs(codice2) < 1e15)
        return QString::number(qint64(codice2));
    // A FLOAT holds about seven significant digits.
    return QString::number(codice2, 'g', 7).replace(QLatin1Char('.'), QLatin1Char(','));
}

// A VARCHAR(40) column gives "A40". A SMALLINT or INTEGER with a positive scale takes its SQL type
// text instead of S or I. A BLOB of subtype 1 gives M and any other BLOB gives B, each followed by
// its length.
QString codiceTipoColonna(const db::TableColumn &c)
{
    switch (c.typeCode) {
    case db::TypeChar:
    case db::TypeVarchar: return QStringLiteral("A") + QString::number(c.length);
    case db::TypeSmallint: return c.scale > 0 ? c.sqlTypeText() : QStringLiteral("S");
    case db::TypeInteger: return c.scale > 0 ? c.sqlTypeText() : QStringLiteral("I");
    case db::TypeFloat:
    case db::TypeDouble: return QStringLiteral("N");
    case db::TypeDate: return QStringLiteral("D");
    case db::TypeBlob: return (c.subType == 1 ? QStringLiteral("M") : QStringLiteral("B")) + QString::number(c.length);
    default: return c.sqlTypeText();
    }
}

// The date is day first and the time uses 24 hours. The reader stays in its Commenti state until
// <TESTAFILE>, so these three lines are never parsed.
QStringList intestazioneDefinizione(const QDateTime &quando)
{
    return {QStringLiteral("Definizione query."),
            QStringLiteral("File generato il ") + quando.date().toString(QStringLiteral("dd/MM/yyyy"))
                + QStringLiteral(" alle ") + quando.time().toString(QStringLiteral("HH:mm:ss")),
            QString()};
}

namespace {

// The "<query=" line of the row, every field checked.
QString rigaQueryDefinizione(const RigaStoQuer &riga)
{
    // Field 1 is the code and six text fields follow, 7 in all, which is the count rigaQuery
    // demands. An absent value is written as an empty field, and only the text fields go through
    // verificaCampo.
    const int codice = riga.Codice;
    const std::pair<QString, QString> campiQuery[] = {
        {riga.Titolo.value_or(QString()), QStringLiteral("il titolo")},
        {riga.Tabella.value_or(QString()), QStringLiteral("la tabella")},
        {riga.Percorso.value_or(QString()), QStringLiteral("il percorso")},
        {riga.Classificazione1.value_or(QString()), QStringLiteral("la classificazione 1")},
        {riga.Classificazione2.value_or(QString()), QStringLiteral("la classificazione 2")},
        {riga.NomeExport.value_or(QString()), QStringLiteral("il nome di esportazione")},
    };
    QStringList campi{QString::number(codice)};
    for (const auto &[valore, cosa] : campiQuery) {
        verificaCampo(valore, cosa, codice);
        campi << valore;
    }
    return rigaCampi(QStringLiteral("<query="), campi);
}

// The description of the queried table for people: "<tabdb=" and a
// "<campo=" line per column, up to "<FINETABELLA>".
QStringList righeTabella(db::Transaction &t, const QString &tabella, const QString &percorsoCampo)
{
    // The name is resolved through the catalog first. An unknown table throws db::Error, which
    // ends the export.
    const QString nomeCatalogo = db::catalog::relationName(t, tabella);
    if (nomeCatalogo.isEmpty())
        throw db::Error(QStringLiteral("Tabella \"") + tabella + QStringLiteral("\" non trovata"));
    const std::vector<db::TableColumn> colonne = db::catalog::columns(t, nomeCatalogo);
    // The header line carries the table, the Percorso, the column count and five zeros. Each
    // column line carries the lower-case table, the 1-based position, the name and the type code.
    // The reader skips everything up to <FINETABELLA>, apart from its tag-shape check.
    QStringList out{rigaCampi(QStringLiteral("<tabdb="),
                              {tabella, percorsoCampo, QString::number(colonne.size()), QStringLiteral("0"),
                               QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")})};
    int posizione = 0;
    for (const db::TableColumn &c : colonne)
        out << rigaCampi(QStringLiteral("<campo="),
                         {tabella.toLower(), QString::number(++posizione), c.name, codiceTipoColonna(c),
                          QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")});
    out << QStringLiteral("<FINETABELLA>") << QString();
    return out;
}

// The interrogation lines of key (c1, c2), each "<campo=" line followed by
// its condition; `prossima` gets the chained query the rows announce.
// Empty when the key has no rows.
QStringList righeInterrogazione(db::Transaction &t, int c1, double c2, int codice, std::optional<double> &prossima)
{
    // The key is part of the SQL text and the rows come in NUMERO order. Each row becomes a
    // 5-field "<campo=" line followed by its condition line, the pair that rigaInterrogazione
    // reads.
    db::Statement s(t,
                    QStringLiteral("SELECT CODICE1, CODICE2, NUMERO, NOME, MOSTRA, CONDIZIONE FROM \"STOINT\"\n")
                        + chiaveWhere(c1, c2) + QStringLiteral("\nORDER BY NUMERO"),
                    db::ParamStyle::AsWritten);
    db::ResultSet rs = s.open();
    QStringList out;
    while (rs.next()) {
        const QString nome = testoTesto(rs, 3);
        const int numero = int(rs.toInt64(2).value_or(0));
        verificaCampo(nome, QStringLiteral("il nome della riga %1").arg(numero), codice);
        const QString condizione = testoTesto(rs, 5);
        verificaCondizione(condizione, numero, codice);
        out << rigaCampi(QStringLiteral("<campo="),
                         {testoIntero(rs, 0), testoCodiceDefinizione(rs.toDouble(1).value_or(0)), testoIntero(rs, 2),
                          nome, testoIntero(rs, 4)})
            << condizione;
        // Only the first row with MOSTRA equal to kMostraCatena and the name QUERY SUCCESSIVA sets
        // the chain, and only when its condition converts to a number. A condition such as "abc"
        // leaves no chained query.
        if (!prossima && !rs.isNull(4) && rs.toInt64(4).value_or(0) == kMostraCatena && nome == kSuccessiva) {
            if (const std::optional<double> n = db::toDouble(db::Value(QString(condizione))))
                prossima = *n;
        }
    }
    return out;
}

// The appearance lines of key (c1, c2).
QStringList righeAspetto(db::Transaction &t, int c1, double c2, int codice)
{
    // Each row becomes one 8-field "<campo=" line, the count rigaAspetto demands. Only the name is
    // checked, since the other fields are integers or empty.
    db::Statement s(t,
                    QStringLiteral("SELECT CODICE1, CODICE2, NCAMPO, NOMECAMPO, DIM, VIS, POS, RAGGRUPPA FROM "
                                   "\"STOASP\"\n")
                        + chiaveWhere(c1, c2) + QStringLiteral("\nORDER BY NCAMPO"),
                    db::ParamStyle::AsWritten);
    db::ResultSet rs = s.open();
    QStringList out;
    while (rs.next()) {
        const QString nome = testoTesto(rs, 3);
        verificaCampo(nome, QStringLiteral("il nome della colonna %1").arg(testoIntero(rs, 2)), codice);
        out << rigaCampi(QStringLiteral("<campo="),
                         {testoIntero(rs, 0), testoCodiceDefinizione(rs.toDouble(1).value_or(0)), testoIntero(rs, 2),
                          nome, testoIntero(rs, 4), testoIntero(rs, 5), testoIntero(rs, 6), testoIntero(rs, 7)});
    }
    return out;
}

} // namespace

QStringList EsportaDefinizioneQuery(db::Transaction &tra, const RigaStoQuer &riga, platform::RunFeedback &avvisi)
{
    const int codice = riga.Codice;
    // One query in one step: the file, query and step sections open here and all close after the
    // blocks.
    QStringList out{QStringLiteral("<TESTAFILE>"),
                    QString(),
                    QStringLiteral("<TESTAQUERY>"),
                    rigaQueryDefinizione(riga),
                    QString(),
                    QStringLiteral("<TESTAPASSO>"),
                    QString(),
                    QStringLiteral("<TESTATABELLA>")};

    // t refers into altro when the archive opened, so it is used only while altro lives, up to the
    // return. With no archive, the rows are read from the work transaction.
    const std::unique_ptr<AltroArchivio> altro = archivioDelPercorso(riga.percorso(), avvisi);
    db::Transaction &t = altro ? *altro->transazione : tra;
    out << righeTabella(t, riga.Tabella.value_or(QString()), riga.Percorso.value_or(QString()));

    // The query's block, then a block per chained query, each key once.
    int c1 = querystore::kCodice1Storico;
    double c2 = codice;
    std::set<std::pair<int, double>> visti;
    // insert fails on a key already written, so a chain that points back, such as 5 → 7 → 5, stops
    // after the block of 7 instead of looping.
    while (visti.insert({c1, c2}).second) {
        std::optional<double> prossima;
        const QStringList interrogazione = righeInterrogazione(t, c1, c2, codice, prossima);
        // A key with no rows ends the step without a block. The reader accepts <FINEPASSO>
        // straight after <FINETABELLA> for that case.
        if (interrogazione.isEmpty())
            break;
        out << QStringLiteral("<TESTAINTERROGAZIONE>") << interrogazione << QStringLiteral("<FINEINTERROGAZIONE>")
            << QString() << QStringLiteral("<TESTAASPETTO>") << righeAspetto(t, c1, c2, codice)
            << QStringLiteral("<FINEASPETTO>") << QString();
        if (!prossima)
            break;
        c1 = querystore::kCodice1Catena;
        c2 = *prossima;
    }
    out << QStringLiteral("<FINEPASSO>") << QString() << QStringLiteral("<FINEQUERY>") << QString()
        << QStringLiteral("<FINEFILE>");
    return out;
}

QStringList TestoDefinizione(db::Transaction &tra, int codice, platform::RunFeedback &avvisi, const QDateTime &quando)
{
    const std::optional<RigaStoQuer> riga = leggiStoQuer(tra, codice);
    if (!riga)
        throw ErroreDefinizione(QStringLiteral("Query n° %1 non trovata").arg(codice));
    // Three header lines, then the body from <TESTAFILE>.
    return intestazioneDefinizione(quando) + EsportaDefinizioneQuery(tra, *riga, avvisi);
}

bool ScriviDefinizione(const QString &file, const QStringList &righe, QString &motivo)
{
    platform::OutputFile out(file);
    // Writing stops at the first failed line. Each line, the last one too, ends with CR LF.
    bool ok = out.open();
    for (qsizetype i = 0; ok && i < righe.size(); ++i)
        ok = out.writeText(righe.at(i) + QStringLiteral("\r\n"));
    // Characters the encoding cannot hold are only known after all the writes. The temporary file
    // is then dropped, so no partial definition replaces the target.
    if (ok && out.hadUnencodable()) {
        out.abort();
        motivo = QStringLiteral("la definizione contiene caratteri che la codifica Windows non rappresenta");
        return false;
    }
    if (ok)
        ok = out.commit();
    // The reason is taken before abort drops the temporary file.
    if (!ok) {
        motivo = out.errorString();
        out.abort();
    }
    return ok;
}

} // namespace vardof::storedqueries
