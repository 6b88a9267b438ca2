/*
 * Builds a demonstration environment under a host folder: a user database, an archive of
 * customers, articles, price lists and orders, the users' parameter files, and ready examples in
 * the working folder. buildDemo runs the steps in a fixed order. Folders come first, then the user
 * database, then the archive and its stored queries, then the parameters. The examples come last:
 * they reopen the finished archive to store an update script, a synchronisation and SQL
 * statements. The archive's rows come from one generator with a constant seed, drawn in turn by
 * customers, articles and orders, so one row count always yields the same data. Each database file
 * is removed and created anew, so a rebuild replaces the previous one.
 */
#include "demo/DemoBuilder.h"
#include "demo/DemoQuery.h"

#include "context/TTabForm.h"
#include "db/Attachment.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "maintenance/ArchivioLavori.h"
#include "params/TTabXForm.h"
#include "platform/HostPaths.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"
#include "tabletools/StoSql.h"

#include <QDir>
#include <QFile>

#include <random>
#include <stdexcept>

namespace vardof::app {

namespace {

using db::Value;

// Surnames for customer names; combined with kForms or kBusiness they make the company names in
// insertCustomers.
const char *const kSurnames[] = {
    "Rossi",     "Bianchi",   "Esposito",  "Russo",   "Romano",    "Colombo",    "Ricci",    "Marino", "Greco",
    "Bruno",     "Gallo",     "Conti",     "De Luca", "Mancini",   "Costa",      "Giordano", "Rizzo",  "Lombardi",
    "Moretti",   "D'Angelo",  "Barbieri",  "Fontana", "Santoro",   "Mariani",    "Rinaldi",  "Caruso", "Ferrara",
    "Galli",     "Martini",   "Leone",     "Longo",   "Gentile",   "Martinelli", "Vitale",   "Serra",  "Coppola",
    "De Santis", "D'Amico",   "Marchetti", "Parisi",  "Villa",     "Conte",      "Ferraro",  "Fabbri", "Marini",
    "Grasso",    "Valentini", "Messina",   "Sala",    "Gatti",     "Pellegrini", "Palumbo",  "Sanna",  "Farina",
    "Monti",     "Cattaneo",  "Morelli",   "Amato",   "Silvestri", "Testa",
};
// Suffixes placed after a surname for two customers out of every three.
const char *const kForms[] = {"S.r.l.",           "S.p.A.",     "& C. S.n.c.",     "S.a.s.",         "S.r.l.s.",
                              "Forniture S.r.l.", "Ferramenta", "Edilizia S.r.l.", "Impianti S.n.c."};
// Kinds of business placed before a surname for every third customer, those whose code is
// divisible by 3.
const char *const kBusiness[] = {"Ferramenta",  "Utensileria",        "Costruzioni", "Impianti Elettrici", "Idraulica",
                                 "Carpenteria", "Officina Meccanica", "Commerciale", "Distribuzione",      "Forniture"};
// A town with its province, postcode and zone, which a customer takes together so that its four
// address fields agree.
struct City
{
    const char *name;
    const char *province;
    // Kept as text so that postcodes with a leading zero, such as "00184", stay five characters
    // long.
    const char *cap;
    // One of the five zone codes that insertZones writes into ZONE.
    const char *zone;
};
const City kCities[] = {
    {"Milano", "MI", "20121", "NO"},
    {"Torino", "TO", "10121", "NO"},
    {"Genova", "GE", "16121", "NO"},
    {"Cantù", "CO", "22063", "NO"},
    {"Verona", "VR", "37121", "NE"},
    {"Bologna", "BO", "40121", "NE"},
    {"Forlì", "FC", "47121", "NE"},
    {"Padova", "PD", "35121", "NE"},
    {"Firenze", "FI", "50122", "CE"},
    {"Roma", "RM", "00184", "CE"},
    {"Città di Castello", "PG", "06012", "CE"},
    {"Sant'Elpidio a Mare", "FM", "63811", "CE"},
    {"Napoli", "NA", "80133", "SU"},
    {"Bari", "BA", "70121", "SU"},
    {"Lecce", "LE", "73100", "SU"},
    {"Palermo", "PA", "90133", "IS"},
    {"Cagliari", "CA", "09124", "IS"},
    {"Catania", "CT", "95124", "IS"},
};
// Street names; insertCustomers appends a house number from 1 to 180.
const char *const kStreets[] = {
    "Via Roma",     "Via Garibaldi", "Corso Italia",       "Via Mazzini",   "Viale della Libertà",
    "Piazza Duomo", "Via Cavour",    "Via dell'Industria", "Via Nazionale", "Via San Martino"};
// A product kind: each article draws one and adds a size from kSizes to its description.
struct Product
{
    const char *name;
    const char *unit;
    // Reference unit price; insertArticles passes ten times this to Rng::price, so the 0.08 screw
    // gets a base of 0.80.
    double price;
};
const Product kProducts[] = {
    {"Vite autofilettante", "PZ", 0.08}, {"Bullone zincato", "PZ", 0.35},
    {"Tassello in nylon", "PZ", 0.12},   {"Guarnizione in gomma", "PZ", 0.9},
    {"Cuscinetto a sfere", "PZ", 6.5},   {"Rondella piana", "PZ", 0.04},
    {"Chiave inglese", "PZ", 14.9},      {"Cacciavite a croce", "PZ", 4.2},
    {"Pinza universale", "PZ", 11.5},    {"Martello da carpentiere", "PZ", 18},
    {"Trapano a percussione", "PZ", 89}, {"Smerigliatrice angolare", "PZ", 65},
    {"Nastro isolante", "PZ", 1.2},      {"Colla vinilica", "KG", 5.8},
    {"Silicone sigillante", "PZ", 4.9},  {"Cavo elettrico unipolare", "MT", 0.45},
    {"Tubo multistrato", "MT", 2.3},     {"Vernice antiruggine", "LT", 12.4},
    {"Guanti da lavoro", "CF", 9.9},     {"Disco da taglio", "CF", 15.5},
};
// Size suffixes; entries such as "Ø 16" rely on s() decoding the literal as UTF-8.
const char *const kSizes[] = {"3x16", "4x20",  "5x30",  "6x40",    "M8",    "M10",    "M12",          "Ø 16",
                              "Ø 20", "1/2\"", "3/4\"", "piccolo", "medio", "grande", "professionale"};

// Wrapper over a Mersenne Twister whose draws are the only source of variation in the archive
// data; the same seed and the same sequence of calls give the same rows.
class Rng
{
public:
    explicit Rng(unsigned seed) : m_gen(seed) { }
    // Inclusive at both ends, so between(1, 5) can return 1 or 5; a new distribution per call
    // keeps no state beyond the engine.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_gen); }
    // Picks a uniformly random element of a built-in array; N is deduced from the array type, so
    // the index always stays in 0..N-1.
    template <typename T, size_t N>
    const T &pick(const T (&items)[N])
    {
        return items[size_t(between(0, int(N) - 1))];
    }
    // A price with cents, around `base`.
    db::Decimal price(double base)
    {
        // Scales base by a factor from 0.6 to 1.4 in steps of 0.001: with base 0.80 and a draw of
        // 400 the factor is 1.0 and the value 0.80.
        const double v = base * (0.6 + between(0, 800) / 1000.0);
        // Rounds to whole cents (0.80 becomes 80 units at scale 2) and never lets a price drop
        // below one cent, so very small bases cannot yield a zero price.
        return db::Decimal{qint64(v * 100 + 0.5) < 1 ? 1 : qint64(v * 100 + 0.5), 2};
    }

private:
    std::mt19937 m_gen;
};

// Decodes as UTF-8 so that accented names such as Cantù, Forlì and Ø 16 reach the database intact.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

void exec(db::Transaction &t, const QString &sql)
{
    db::executeSql(t, sql);
}

using Log = std::function<void(const QString &)>;

// Creates user/user.fdb under the host folder with the user list, the parameter table, a log table
// and three users. hostDir must end with a separator, because "user" is appended directly.
void createUserDatabase(const QString &hostDir)
{
    const QString userDir = hostDir + QStringLiteral("user");
    if (!QDir().mkpath(userDir))
        throw std::runtime_error("Impossibile creare la cartella user");
    const QString path = userDir + QStringLiteral("/user.fdb");
    // Removes any earlier database at this path so each build starts from an empty file.
    QFile::remove(path);
    db::Attachment a;
    a.create(path, context::creationParams());
    db::Transaction t(a);
    exec(t, QStringLiteral("CREATE TABLE UTENTI (CODICE INTEGER NOT NULL PRIMARY KEY, NOMEUTENTE VARCHAR(40), "
                           "DITTA VARCHAR(15), PASSWORD VARCHAR(20), OSTREL BLOB SUB_TYPE 1)"));
    exec(t, QStringLiteral("CREATE TABLE TABOSTREL (UTENTE INTEGER NOT NULL, INTESTAZIONE VARCHAR(30), "
                           "PARAMETRO VARCHAR(60), VALORE VARCHAR(255), PROGRESSIVO INTEGER)"));
    exec(t, QStringLiteral("CREATE TABLE VELTALOGFUNZ (IDFINESTRA INTEGER NOT NULL PRIMARY KEY, UTENTE INTEGER, "
                           "FUNZIONE VARCHAR(60), DATAORA TIMESTAMP, HANDLEFINESTRA VARCHAR(20))"));
    // The tables are committed before the inserts below write into them.
    t.commit();
    db::Statement u(t, QStringLiteral("INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA) VALUES (:C, :N, :D)"));
    // Users 1 and 2 belong to company DEMO, the value buildDemo writes into ditta.cfg; user 3
    // belongs to another company.
    const std::tuple<int, const char *, const char *> users[] = {
        {1, "Mario Rossi", "DEMO"}, {2, "Giulia Bianchi", "DEMO"}, {3, "Luca D'Angelo", "PROVA"}};
    for (const auto &[code, name, company] : users) {
        u.setParam(QStringLiteral("C"), Value(qint64(code)));
        u.setParam(QStringLiteral("N"), Value(s(name)));
        u.setParam(QStringLiteral("D"), Value(s(company)));
        u.execute();
    }
    // One log entry for user 1, stamped with the database's current timestamp.
    exec(t, QStringLiteral("INSERT INTO VELTALOGFUNZ (IDFINESTRA, UTENTE, FUNZIONE, DATAORA) "
                           "VALUES (1, 1, 'Query Generica', CURRENT_TIMESTAMP)"));
    t.commit();
}

// Creates the archive's tables, the unique index on VAT numbers and the order generator, and
// commits them before any row is inserted.
void createArchiveTables(db::Transaction &t)
{
    const QStringList ddl{
        QStringLiteral("CREATE TABLE ZONE (CODICE VARCHAR(5) NOT NULL PRIMARY KEY, DESCRIZIONE VARCHAR(40))"),
        QStringLiteral("CREATE TABLE CLIENTI (CODICE INTEGER NOT NULL PRIMARY KEY, RAGIONESOCIALE VARCHAR(60), "
                       "INDIRIZZO VARCHAR(60), CAP CHAR(5), CITTA VARCHAR(40), PROVINCIA CHAR(2), ZONA VARCHAR(5), "
                       "PARTITAIVA VARCHAR(11), FIDO NUMERIC(15,2), DATAINSERIMENTO DATE, NOTE BLOB SUB_TYPE 1)"),
        QStringLiteral("CREATE UNIQUE INDEX CLIENTI_PARTITAIVA ON CLIENTI (PARTITAIVA)"),
        QStringLiteral("CREATE TABLE ARTICOLI (CODICE VARCHAR(15) NOT NULL PRIMARY KEY, DESCRIZIONE VARCHAR(60), "
                       "UNITAMISURA VARCHAR(3), PREZZO NUMERIC(15,2), ALIQUOTAIVA NUMERIC(5,2), "
                       "GIACENZA NUMERIC(15,3), DATAULTIMOCARICO DATE, NOTE BLOB SUB_TYPE 1)"),
        QStringLiteral("CREATE TABLE LISTINI (CODICELISTINO VARCHAR(5) NOT NULL, CODICEARTICOLO VARCHAR(15) NOT NULL, "
                       "PREZZO NUMERIC(15,2), DATAINIZIO DATE, PRIMARY KEY (CODICELISTINO, CODICEARTICOLO))"),
        QStringLiteral("CREATE TABLE ORDINI (NUMERO INTEGER NOT NULL PRIMARY KEY, DATAORDINE DATE, CLIENTE INTEGER, "
                       "TOTALE NUMERIC(15,2), STATO CHAR(1), NOTE BLOB SUB_TYPE 1)"),
        QStringLiteral("CREATE TABLE RIGHEORDINE (NUMEROORDINE INTEGER NOT NULL, RIGA SMALLINT NOT NULL, "
                       "ARTICOLO VARCHAR(15), QUANTITA NUMERIC(15,3), PREZZO NUMERIC(15,2), SCONTO NUMERIC(5,2), "
                       "PRIMARY KEY (NUMEROORDINE, RIGA))"),
        QStringLiteral("CREATE GENERATOR GEN_ORDINI"),
    };
    for (const QString &statement : ddl)
        exec(t, statement);
    t.commit();
}

// The five zones that kCities refers to. They are not committed here; they go with the customers'
// first commit.
void insertZones(db::Transaction &t)
{
    const std::pair<const char *, const char *> zones[] = {
        {"NO", "Nord Ovest"}, {"NE", "Nord Est"}, {"CE", "Centro"}, {"SU", "Sud"}, {"IS", "Isole"}};
    db::Statement z(t, QStringLiteral("INSERT INTO ZONE (CODICE, DESCRIZIONE) VALUES (:C, :D)"));
    for (const auto &[code, name] : zones) {
        z.setParam(QStringLiteral("C"), Value(s(code)));
        z.setParam(QStringLiteral("D"), Value(s(name)));
        z.execute();
    }
}

// Customers with codes 1..N; returns N. Like the other big tables, they
// take the same draws in the same order on every run (one --rows, one
// archive) and commit retaining every 20,000 rows.
int insertCustomers(db::Transaction &t, Rng &rng, int rows)
{
    // At least ten customers: a rows value of zero or below still gives ten.
    const int customers = std::max(10, rows);
    db::Statement c(t, QStringLiteral("INSERT INTO CLIENTI (CODICE, RAGIONESOCIALE, INDIRIZZO, CAP, CITTA, PROVINCIA, "
                                      "ZONA, PARTITAIVA, FIDO, DATAINSERIMENTO, NOTE) VALUES "
                                      "(:CODICE, :RS, :IND, :CAP, :CITTA, :PROV, :ZONA, :PIVA, :FIDO, :DATA, :NOTE)"));
    for (int i = 1; i <= customers; ++i) {
        const City &city = rng.pick(kCities);
        // Every third code (3, 6, 9…) is named "business surname" and the others "surname form";
        // the name is cut to the 60 characters of RAGIONESOCIALE.
        const QString name = (i % 3 == 0 ? s(rng.pick(kBusiness)) + QLatin1Char(' ') + s(rng.pick(kSurnames))
                                         : s(rng.pick(kSurnames)) + QLatin1Char(' ') + s(rng.pick(kForms)));
        c.setParam(QStringLiteral("CODICE"), Value(qint64(i)));
        c.setParam(QStringLiteral("RS"), Value(name.left(60)));
        c.setParam(QStringLiteral("IND"),
                   Value(s(rng.pick(kStreets)) + QStringLiteral(", %1").arg(rng.between(1, 180))));
        c.setParam(QStringLiteral("CAP"), Value(s(city.cap)));
        c.setParam(QStringLiteral("CITTA"), Value(s(city.name)));
        c.setParam(QStringLiteral("PROV"), Value(s(city.province)));
        c.setParam(QStringLiteral("ZONA"), Value(s(city.zone)));
        // Derived from the code rather than drawn: code 1 gives 10000007919. Distinct codes give
        // distinct numbers, as the unique index on PARTITAIVA requires, and the value is padded to
        // 11 digits.
        c.setParam(QStringLiteral("PIVA"),
                   Value(QStringLiteral("%1").arg(10000000000LL + i * 7919LL, 11, 10, QLatin1Char('0'))));
        // A draw of 0 to 500, times 10000 at scale 2, gives credit limits from 0.00 to 50000.00 in
        // steps of 100.
        c.setParam(QStringLiteral("FIDO"), Value(db::Decimal{qint64(rng.between(0, 500)) * 10000, 2}));
        // A fixed start date plus 0 to 3600 days.
        c.setParam(QStringLiteral("DATA"), Value(QDate(2015, 1, 1).addDays(rng.between(0, 3600))));
        // Every fourth customer gets a two-line note separated by CRLF; the others get an empty
        // field value.
        c.setParam(QStringLiteral("NOTE"),
                   i % 4 == 0
                       ? db::FieldValue(Value(QStringLiteral("Consegna al piano terra.\r\nPagamento a 60 gg d.f.f.m.")))
                       : db::FieldValue());
        c.execute();
        // Every 20,000 rows the work so far is committed, while the same transaction stays open
        // for the rows that follow.
        if (i % 20000 == 0)
            t.commitRetaining();
    }
    return customers;
}

// An article's code and its BASE price, for the order lines.
using Catalogue = std::vector<std::pair<QString, db::Decimal>>;

// The articles, each in the BASE and RIV price lists.
Catalogue insertArticles(db::Transaction &t, Rng &rng, int rows)
{
    // At least twenty articles, whatever rows says.
    const int articles = std::max(20, rows);
    db::Statement ar(t, QStringLiteral("INSERT INTO ARTICOLI (CODICE, DESCRIZIONE, UNITAMISURA, PREZZO, ALIQUOTAIVA, "
                                       "GIACENZA, DATAULTIMOCARICO, NOTE) VALUES (:C, :D, :U, :P, :IVA, :G, :DT, :N)"));
    db::Statement li(t, QStringLiteral("INSERT INTO LISTINI (CODICELISTINO, CODICEARTICOLO, PREZZO, DATAINIZIO) "
                                       "VALUES (:L, :A, :P, :D)"));
    Catalogue catalogue;
    catalogue.reserve(size_t(articles));
    for (int i = 1; i <= articles; ++i) {
        const Product &p = rng.pick(kProducts);
        // Six-digit zero-padded code, so article 42 is ART000042; writePriceList and
        // writeFixedLengthList build the same codes from their index.
        const QString code = QStringLiteral("ART%1").arg(i, 6, 10, QLatin1Char('0'));
        const db::Decimal price = rng.price(p.price * 10);
        // The catalogue keeps the article's own price, which is also its BASE list price, for the
        // order lines.
        catalogue.emplace_back(code, price);
        ar.setParam(QStringLiteral("C"), Value(code));
        ar.setParam(QStringLiteral("D"), Value((s(p.name) + QLatin1Char(' ') + s(rng.pick(kSizes))).left(60)));
        ar.setParam(QStringLiteral("U"), Value(s(p.unit)));
        ar.setParam(QStringLiteral("P"), Value(price));
        // Every tenth article has a 10% rate and the rest 22%, both at scale 2.
        ar.setParam(QStringLiteral("IVA"), Value(db::Decimal{i % 10 == 0 ? 1000 : 2200, 2}));
        // Stock from 0 to 5000.000 at scale 3.
        ar.setParam(QStringLiteral("G"), Value(db::Decimal{qint64(rng.between(0, 5000000)), 3}));
        ar.setParam(QStringLiteral("DT"), Value(QDate(2023, 1, 1).addDays(rng.between(0, 700))));
        ar.setParam(QStringLiteral("N"), i % 7 == 0 ? db::FieldValue(
                                             Value(QStringLiteral("Articolo soggetto a disponibilità del fornitore.")))
                                                    : db::FieldValue());
        ar.execute();
        // Each article gets two list rows: BASE at its price and RIV at 85% rounded to the cent,
        // so 1200 units give 1020.
        for (const char *list : {"BASE", "RIV"}) {
            li.setParam(QStringLiteral("L"), Value(s(list)));
            li.setParam(QStringLiteral("A"), Value(code));
            const double factor = qstrcmp(list, "RIV") == 0 ? 0.85 : 1.0;
            li.setParam(QStringLiteral("P"), Value(db::Decimal{qint64(price.units * factor + 0.5), 2}));
            li.setParam(QStringLiteral("D"), Value(QDate(2024, 1, 1)));
            li.execute();
        }
        if (i % 20000 == 0)
            t.commitRetaining();
    }
    return catalogue;
}

// One order line: article, quantity, price, discount in hundredths of a percent.
using OrderLine = std::tuple<QString, qint64, db::Decimal, qint64>;

// Orders of one to five lines from the catalogue, for customers 1..customers;
// returns how many.
int insertOrders(db::Transaction &t, Rng &rng, const Catalogue &catalogue, int customers, int rows)
{
    // At least ten orders, independently of how many customers or articles there are.
    const int orders = std::max(10, rows);
    db::Statement o(t, QStringLiteral("INSERT INTO ORDINI (NUMERO, DATAORDINE, CLIENTE, TOTALE, STATO, NOTE) "
                                      "VALUES (GEN_ID(GEN_ORDINI, 1), :D, :C, :T, :S, :N) RETURNING NUMERO"));
    db::Statement r(t,
                    QStringLiteral("INSERT INTO RIGHEORDINE (NUMEROORDINE, RIGA, ARTICOLO, QUANTITA, PREZZO, SCONTO) "
                                   "VALUES (:O, :R, :A, :Q, :P, :S)"));
    const char *const states[] = {"A", "E", "F", "S"};
    for (int i = 1; i <= orders; ++i) {
        // The lines are drawn and held before the order row is written. The order's TOTALE is
        // their sum, and the line rows need the number that the order insert returns.
        const int lines = rng.between(1, 5);
        qint64 totalCents = 0;
        std::vector<OrderLine> detail;
        for (int l = 0; l < lines; ++l) {
            // Any catalogue article may be drawn, including the same one twice in one order.
            const auto &[code, price] = catalogue[size_t(rng.between(0, int(catalogue.size()) - 1))];
            const qint64 qty = rng.between(1, 50);
            const qint64 discount = rng.between(0, 3) * 500; // 0, 5, 10, 15 %
            // Line amount in cents with the discount applied by integer division: 1250 units × 3
            // at 5% gives 3750 × 9500 / 10000 = 3562, and the half cent is dropped.
            totalCents += price.units * qty * (10000 - discount) / 10000;
            detail.emplace_back(code, qty, price, discount);
        }
        o.setParam(QStringLiteral("D"), Value(QDate(2024, 1, 2).addDays(rng.between(0, 600))));
        // Customer codes 1..customers are exactly the ones insertCustomers created.
        o.setParam(QStringLiteral("C"), Value(qint64(rng.between(1, customers))));
        o.setParam(QStringLiteral("T"), Value(db::Decimal{totalCents, 2}));
        o.setParam(QStringLiteral("S"), Value(s(rng.pick(states))));
        o.setParam(QStringLiteral("N"),
                   i % 9 == 0 ? db::FieldValue(Value(QStringLiteral("Urgente: consegnare entro venerdì.")))
                              : db::FieldValue());
        o.execute();
        // Uses the number the generator assigned, read back through RETURNING; if it cannot be
        // read as an integer, the loop index is used instead.
        const qint64 number = db::toInt64(*o.returned().at(0)).value_or(i);
        int row = 1;
        for (const auto &[code, qty, price, discount] : detail) {
            r.setParam(QStringLiteral("O"), Value(number));
            // Rows are numbered from 1 within each order.
            r.setParam(QStringLiteral("R"), Value(qint64(row++)));
            r.setParam(QStringLiteral("A"), Value(code));
            // The quantity is a whole number stored at scale 3, so 7 becomes 7.000.
            r.setParam(QStringLiteral("Q"), Value(db::Decimal{qty * 1000, 3}));
            r.setParam(QStringLiteral("P"), Value(price));
            r.setParam(QStringLiteral("S"), Value(db::Decimal{discount, 2}));
            r.execute();
        }
        if (i % 20000 == 0)
            t.commitRetaining();
    }
    return orders;
}

// Builds the archive in a fixed sequence: tables, then zones, customers, articles and orders, all
// drawing from one generator. The final commit covers whatever the retaining commits left behind.
void createArchive(const QString &path, int rows, const Log &log)
{
    QFile::remove(path);
    db::Attachment a;
    a.create(path, context::creationParams());
    db::Transaction t(a);
    createArchiveTables(t);

    // Constant seed: with the same rows value, the archive's content repeats exactly.
    Rng rng(20240601);
    insertZones(t);
    const int customers = insertCustomers(t, rng, rows);
    if (log)
        log(QStringLiteral("Clienti: %1").arg(customers));
    const Catalogue catalogue = insertArticles(t, rng, rows);
    if (log)
        log(QStringLiteral("Articoli: %1 (listini BASE e RIV)").arg(int(catalogue.size())));
    // Orders need the customer count and the catalogue, so they come last.
    const int orders = insertOrders(t, rng, catalogue, customers, rows);
    t.commit();
    if (log)
        log(QStringLiteral("Ordini: %1").arg(orders));
}

// On a write failure, throws with the path and the reason that writeTextLines reports.
void writeLines(const QString &path, const QStringList &lines)
{
    QString why;
    if (!platform::writeTextLines(path, lines, nullptr, &why))
        throw std::runtime_error(QStringLiteral("Impossibile scrivere il file %1: %2").arg(path, why).toStdString());
}

// A price list as a supplier sends it: a header line, ";" between fields,
// decimal comma, day-first dates. Twenty new articles are not in the
// archive's list yet: the import adds those and updates the others.
void writePriceList(const QString &work, int listed)
{
    QStringList csv{QStringLiteral("Listino;Articolo;Prezzo;Valido dal")};
    // Prices are derived from the index, not drawn: article 1 gets 3 + 37 = 40 and 13 cents,
    // written "40,13", with the cents zero-padded to two digits.
    for (int i = 1; i <= listed; ++i)
        csv << QStringLiteral("FORN;ART%1;%2,%3;01/03/2026")
                   .arg(i, 6, 10, QLatin1Char('0'))
                   .arg(3 + (i * 37) % 180)
                   .arg((i * 13) % 100, 2, 10, QLatin1Char('0'));
    writeLines(work + QStringLiteral("listino_fornitore.csv"), csv);
    // Import script for the CSV: target table LISTINI, adding new rows and updating existing ones.
    writeLines(work + QStringLiteral("listino_fornitore.txt"),
               {QStringLiteral("[SCRIPT]"), QStringLiteral("TABELLADESTINAZIONE=LISTINI"),
                QStringLiteral("AGGIUNGI=SI"), QStringLiteral("AGGIORNA=SI")});
}

// The same supplier's list in fixed-length columns, with the definition
// that turns it into ";" fields for the import.
void writeFixedLengthList(const QString &work, int listed)
{
    QStringList prn;
    // Each line is 37 characters: the code left-aligned in 15 (negative width), the price
    // right-aligned in 12 and the date in 10. The fields therefore start at columns 1, 16 and 28,
    // as fornitore.conf declares.
    for (int i = 1; i <= listed; ++i)
        prn << QStringLiteral("%1%2%3")
                   .arg(QStringLiteral("ART%1").arg(i, 6, 10, QLatin1Char('0')), -15)
                   .arg(QStringLiteral("%1,%2").arg(2 + (i * 29) % 150).arg((i * 7) % 100, 2, 10, QLatin1Char('0')), 12)
                   .arg(QStringLiteral("01/04/2026"), 10);
    writeLines(work + QStringLiteral("fornitore.prn"), prn);
    // The first field is a constant list code; article code, price and date follow, each given by
    // its start column and length.
    writeLines(work + QStringLiteral("fornitore.conf"),
               {QStringLiteral("[LUNGHEZZAFISSA]"), QStringLiteral("1;CODICELISTINO;Costante;'FORN';A;"),
                QStringLiteral("2;CODICEARTICOLO;1;15;A;"), QStringLiteral("3;PREZZO;16;12;N;"),
                QStringLiteral("4;DATAINIZIO;28;10;D;")});
    writeLines(work + QStringLiteral("fornitore.txt"),
               {QStringLiteral("[SCRIPT]"), QStringLiteral("TABELLADESTINAZIONE=LISTINI"),
                QStringLiteral("AGGIUNGI=SI"), QStringLiteral("AGGIORNA=SI")});
}

// A list of new articles for the table import: its header declares the
// work table it goes into (TMP_NUOVI_ARTICOLI).
void writeNewArticles(const QString &work)
{
    // Ten articles, NUOVO001 to NUOVO010, none of which shares a code with the archive's ART
    // articles.
    QStringList nuovi{QStringLiteral("*A15_CODICE;A60_DESCRIZIONE;N2_PREZZO;D_DISPONIBILEDAL")};
    // Price 10 + 7i with a fixed 50 cents, so i = 1 gives 17,50. The month digit 1 + i % 9 stays
    // within 1..9, so the "0" prefix always makes two digits.
    for (int i = 1; i <= 10; ++i)
        nuovi << QStringLiteral("NUOVO%1;Articolo nuovo n. %2;%3,50;01/0%4/2026")
                     .arg(i, 3, 10, QLatin1Char('0'))
                     .arg(i)
                     .arg(10 + i * 7)
                     .arg(1 + i % 9);
    writeLines(work + QStringLiteral("nuovi_articoli.csv"), nuovi);
}

// A branch office's database: its articles and customers lag behind.
void createBranch(const QString &branch)
{
    // The branch's ARTICOLI has only the five columns that the update script maps; its CLIENTI has
    // the same columns as the archive's.
    QFile::remove(branch);
    db::Attachment b;
    b.create(branch, context::creationParams());
    db::Transaction t(b);
    exec(t, QStringLiteral("CREATE TABLE ARTICOLI (CODICE VARCHAR(15) NOT NULL PRIMARY KEY, DESCRIZIONE VARCHAR(60), "
                           "UNITAMISURA VARCHAR(3), PREZZO NUMERIC(15,2), ALIQUOTAIVA NUMERIC(5,2))"));
    exec(t, QStringLiteral("CREATE TABLE CLIENTI (CODICE INTEGER NOT NULL PRIMARY KEY, RAGIONESOCIALE VARCHAR(60), "
                           "INDIRIZZO VARCHAR(60), CAP CHAR(5), CITTA VARCHAR(40), PROVINCIA CHAR(2), ZONA VARCHAR(5), "
                           "PARTITAIVA VARCHAR(11), FIDO NUMERIC(15,2), DATAINSERIMENTO DATE, NOTE BLOB SUB_TYPE 1)"));
    t.commit();
}

// The archive's update script towards the branch: its articles and prices.
void storeUpdateScript(db::Transaction &t, const QString &branch)
{
    // Stored with code 1. createArchive has just recreated the archive, so no earlier row can hold
    // that code.
    db::Statement script(
        t, QStringLiteral("INSERT INTO STOAGGFDBFDB (CODICE, TITOLO, NOMETABELLAFDB1, ARCHIVIOTABELLAFDB2, "
                          "NOMETABELLAFDB2, NOTE, SCRIPT) VALUES (1, :T, 'ARTICOLI', :DB, 'ARTICOLI', :N, :S)"));
    script.setParam(QStringLiteral("T"), Value(QStringLiteral("Articoli e prezzi alla filiale")));
    script.setParam(QStringLiteral("DB"), Value(branch));
    script.setParam(QStringLiteral("N"), Value(QStringLiteral("Aggiunge gli articoli che mancano alla filiale e "
                                                              "ne aggiorna descrizione e prezzo.")));
    // The column mappings and the two options are joined with CRLF into one text; the branch path
    // is stored as the second archive.
    script.setParam(QStringLiteral("S"),
                    Value(QStringList{QStringLiteral("CODICE=CODICE"), QStringLiteral("DESCRIZIONE=DESCRIZIONE"),
                                      QStringLiteral("UNITAMISURA=UNITAMISURA"), QStringLiteral("PREZZO=PREZZO"),
                                      QStringLiteral("ALIQUOTAIVA=ALIQUOTAIVA"), QStringLiteral("(AGGIUNGI=SI)"),
                                      QStringLiteral("(AGGIORNA=SI)")}
                              .join(QStringLiteral("\r\n"))));
    script.execute();
}

// The archive's synchronisation towards the branch: the customers it misses.
void storeSynchronisation(db::Transaction &t, const QString &archive, const QString &branch)
{
    // Stored as enabled (the last value, 1), so it is one of the synchronisations the sync command
    // runs.
    db::Statement sync(
        t, QStringLiteral("INSERT INTO STOAGGSINCRODBFAST (CODICE, TITOLO, DBORIGINE, TABELLAORIGINE, "
                          "DBDESTINAZIONE, TABELLADESTINAZIONE, NOTE, TIPOELABORAZIONE, ELABORAZIONEABILITATA) "
                          "VALUES (1, :T, :O, 'CLIENTI', :D, 'CLIENTI', :N, :K, 1)"));
    sync.setParam(QStringLiteral("T"), Value(QStringLiteral("Clienti mancanti nella filiale")));
    sync.setParam(QStringLiteral("O"), Value(archive));
    sync.setParam(QStringLiteral("D"), Value(branch));
    sync.setParam(QStringLiteral("N"), Value(QStringLiteral("Copia nella filiale i clienti che non ha ancora.")));
    sync.setParam(QStringLiteral("K"), Value(maintenance::kTipoRecordMancanti));
    sync.execute();
}

// Stored SQL statements ("Esecuzioni SQL"), as an office keeps them: a
// list by zone, one from a date, a price change by zone, and one change of
// every row.
void storeSqlStatements(db::Transaction &t)
{
    // Makes sure the statement table exists before its rows are written; this function then
    // commits its own rows.
    tabletools::apriOCreaStoSql(t);
    const tabletools::RigaStoSql istruzioni[] = {
        {1, QStringLiteral("Clienti di una zona"),
         QStringLiteral(
             "SELECT CODICE, RAGIONESOCIALE, CITTA, FIDO\nFROM CLIENTI\nWHERE ZONA = :ZONA\nORDER BY CODICE")},
        {2, QStringLiteral("Ordini dal giorno"),
         QStringLiteral("SELECT NUMERO, DATAORDINE, TOTALE\nFROM ORDINI\nWHERE DATAORDINE >= :DAL\nORDER BY NUMERO")},
        {3, QStringLiteral("Fido +10% per zona"),
         QStringLiteral("UPDATE CLIENTI SET FIDO = FIDO * 1.1\nWHERE ZONA = :ZONA")},
        {4, QStringLiteral("IVA al 22% su tutti gli articoli"), QStringLiteral("UPDATE ARTICOLI SET ALIQUOTAIVA = 22")},
    };
    for (const tabletools::RigaStoSql &r : istruzioni)
        tabletools::scriviRiga(t, r, true);
    t.commit();
}

// Ready examples in the working folder, one for each tool a new user tries
// first from the README: a supplier price list with its import script, a
// fixed-length supplier file with its conversion definition (and the import
// script of the converted file), a list of new articles for the table
// import, a query definition file, a branch database with a stored update
// script and a stored synchronisation, and stored SQL statements.
void writeExamples(const QString &host, int rows, const Log &log)
{
    // The working folder that buildDemo created and records as "Directory di lavoro".
    const QString work = host + QStringLiteral("lavoro/");
    const int articles = std::max(20, rows);
    // Both supplier files list at most 50 articles, and never more than the archive holds.
    const int listed = std::min(articles, 50);
    writePriceList(work, listed);
    writeFixedLengthList(work, listed);
    writeNewArticles(work);
    writeDemoQueryDefinition(work);

    const QString branch = host + QStringLiteral("dati/filiale.fdb");
    createBranch(branch);
    db::Attachment a;
    // Reopens the archive with the administrator login; buildDemo runs this step only after the
    // archive is built.
    a.connect(demoArchivePath(host), context::adminLoginParams());
    db::Transaction t(a);
    // Ensures that both stored-work tables exist before rows are inserted into them.
    maintenance::ArchivioLavori(t).assicuraStoAggFdbFdb();
    maintenance::ArchivioLavori(t).assicuraStoAggSincroDbFast();
    storeUpdateScript(t, branch);
    storeSynchronisation(t, demoArchivePath(host), branch);
    // Commits the script and the synchronisation before storeSqlStatements, which works on the
    // same transaction and commits its own rows.
    t.commit();
    storeSqlStatements(t);
    if (log)
        log(QStringLiteral(
                "Esempi in %1: listino_fornitore.csv, fornitore.prn; filiale.fdb con uno script di "
                "aggiornamento e una sincronizzazione; nuovi_articoli.csv; quattro istruzioni SQL memorizzate")
                .arg(work));
}

} // namespace

// hostDir must already end with a separator; buildDemo guarantees this.
QString demoArchivePath(const QString &hostDir)
{
    return hostDir + QStringLiteral("dati/archivio.fdb");
}

void buildDemo(const DemoOptions &options)
{
    // Every path below is host plus a relative name, so the separator is added here, once.
    const QString host = platform::ensureTrailingSeparator(options.hostDir);
    // A folder that cannot be created stops the build with an error naming its path.
    for (const char *dir : {"dati", "lavoro", "temp", "bin", "ini_log_err"})
        if (!QDir().mkpath(host + QLatin1String(dir)))
            throw std::runtime_error(
                QStringLiteral("Impossibile creare la cartella %1%2").arg(host, QLatin1String(dir)).toStdString());
    createUserDatabase(host);
    createArchive(demoArchivePath(host), options.rows, options.log);
    storeDemoQueries(demoArchivePath(host));

    // The host files the user's parameters; the store writes them as it would.
    platform::setHostDir(host);
    // The parameter store is created after setHostDir, so what it writes goes under the demo host.
    params::TTabXForm store(platform::boxFeedback());
    store.SetUserPerNum(1);
    // Only users 1 and 2, the DEMO ones, get the four folder parameters; user 3 gets none.
    for (int user : {1, 2}) {
        store.NumeroUtente = user;
        store.ScriviParametroOstrel(store.Ditta, QStringLiteral("Archivio"), demoArchivePath(host));
        store.ScriviParametroOstrel(store.Ditta, QStringLiteral("Directory bin"), host + QStringLiteral("bin/"));
        store.ScriviParametroOstrel(store.Ditta, QStringLiteral("Directory di lavoro"),
                                    host + QStringLiteral("lavoro/"));
        store.ScriviParametroOstrel(store.Ditta, QStringLiteral("Directory tabelle temporanee"),
                                    host + QStringLiteral("temp/"));
    }
    platform::IniFile ini(host + QStringLiteral("ini_log_err/ostrel.ini"));
    // Points the company folder in ostrel.ini at dati/.
    ini.writeString(QStringLiteral("DITTA"), QStringLiteral("Directory ditta"), host + QStringLiteral("dati/"));
    QFile cfg(host + QStringLiteral("dati/ditta.cfg"));
    // If ditta.cfg cannot be opened, nothing is written and the build goes on.
    if (cfg.open(QIODevice::WriteOnly))
        cfg.write("DEMO\r\n");
    // The examples go last because they need the archive, the working folder and the parameters
    // already in place.
    writeExamples(host, options.rows, options.log);
    if (options.log)
        options.log(QStringLiteral("Ambiente dimostrativo pronto in %1").arg(host));
}

} // namespace vardof::app
