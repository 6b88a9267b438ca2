// Our connection layer against the bare client API, in the same run, on the
// same rows: 200,000 inserts through one prepared statement in one
// transaction, then the rows read back as text. Each variant runs on a fresh
// embedded database; rounds alternate so machine noise hits both alike.
//
//   bench_db [--rows N] [--rounds R] [--results bench/RESULTS.md]

#include "db/Attachment.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "support/Databases.h"
#include "support/Options.h"
#include "support/ResultsFile.h"
#include "support/Stop.h"
#include "support/Usage.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

using namespace vardof;

namespace {

// Five columns, one for each kind of value that both variants bind and read back as text.
const char *kCreate = "CREATE TABLE T (ID INTEGER NOT NULL, NOME VARCHAR(40), PREZZO NUMERIC(15,2), DATA DATE, "
                      "CODICE CHAR(8))";

// Every name holds a non-ASCII character, so both variants convert accented text. For row 199999
// the name is 33 characters long, within VARCHAR(40).
QString nameFor(int i)
{
    return QStringLiteral("Articolo di prova numero %1 è").arg(i);
}

void createSchema(const QString &path)
{
    // Removing the file first means each call starts from an empty database.
    QFile::remove(path);
    db::Attachment a;
    a.create(path, bench::login());
    db::Transaction t(a);
    db::executeSql(t, QString::fromLatin1(kCreate));
    // The commit makes the table exist for the attachments that the insert functions open next.
    t.commit();
}

// ---- our layer -----------------------------------------------------------

double insertOurs(const QString &path, int rows)
{
    // The attach and the transaction come before the timer, so only the prepare, the row loop and
    // the commit are timed.
    db::Attachment a = db::Attachment::attach(path, bench::login());
    db::Transaction t(a);
    QElapsedTimer timer;
    timer.start();
    // Prepared once; each row then only rebinds the five named parameters and executes.
    db::Statement s(
        t,
        QStringLiteral("INSERT INTO T (ID, NOME, PREZZO, DATA, CODICE) VALUES (:ID, :NOME, :PREZZO, :DATA, :CODICE)"));
    const QDate base(2024, 1, 1);
    for (int i = 0; i < rows; ++i) {
        s.setParam(QStringLiteral("ID"), db::Value(qint64(i)));
        s.setParam(QStringLiteral("NOME"), db::Value(nameFor(i)));
        // A scaled integer with two decimals: row 3 stores 3·7 + 99 = 120, that is 1.20, the same
        // value that insertRaw sends.
        s.setParam(QStringLiteral("PREZZO"), db::Value(db::Decimal{qint64(i) * 7 + 99, 2}));
        // Dates cycle over 1000 days from the base date, and codes repeat every 100,000 rows, so
        // "C99999" is the longest at six characters within CHAR(8).
        s.setParam(QStringLiteral("DATA"), db::Value(base.addDays(i % 1000)));
        s.setParam(QStringLiteral("CODICE"), db::Value(QStringLiteral("C%1").arg(i % 100000)));
        s.execute();
    }
    t.commit();
    return timer.nsecsElapsed() / 1e9;
}

double selectOurs(const QString &path, qint64 &checksum)
{
    db::Attachment a = db::Attachment::attach(path, bench::login());
    db::Transaction t(a);
    QElapsedTimer timer;
    timer.start();
    db::Statement s(t, QStringLiteral("SELECT ID, NOME, PREZZO, DATA, CODICE FROM T"));
    db::ResultSet rs = s.open();
    checksum = 0;
    // The checksum is the total length of every value as our layer renders it in text; selectRaw
    // must reach the same figure for the same rows.
    while (rs.next())
        for (int c = 0; c < 5; ++c)
            checksum += rs.text(c).size();
    return timer.nsecsElapsed() / 1e9;
}

// ---- the bare client API ------------------------------------------------

struct Raw
{
    // Members are initialised in declaration order, and status, st, util and prov each use a
    // member above them, so the fields must keep this order.
    Firebird::IMaster *master = Firebird::fb_get_master_interface();
    Firebird::IStatus *status = master->getStatus();
    // Calls report into st instead of throwing, so check() has to follow each call whose failure
    // matters.
    Firebird::CheckStatusWrapper st{status};
    Firebird::IUtil *util = master->getUtilInterface();
    Firebird::IProvider *prov = master->getDispatcher();
    Firebird::IAttachment *att = nullptr;

    // Detaches only if attach succeeded, releases the provider, and disposes the status last
    // because the detach reports into it.
    ~Raw()
    {
        if (att)
            att->detach(&st);
        prov->release();
        status->dispose();
    }
    void check()
    {
        // The error is thrown as text formatted from the status, cut to fit the 512-byte buffer;
        // main catches it and stops the run.
        if (st.getState() & Firebird::IStatus::STATE_ERRORS) {
            char buf[512];
            util->formatStatus(buf, sizeof buf, status);
            throw std::runtime_error(buf);
        }
    }
    void attach(const QString &path)
    {
        // The parameter block carries the login, the connection character set and a configuration
        // line that selects the engine provider.
        Firebird::IXpbBuilder *dpb = util->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&st, isc_dpb_password, "masterkey");
        dpb->insertString(&st, isc_dpb_lc_ctype, "WIN1252");
        dpb->insertString(&st, isc_dpb_config, "Providers=Engine12");
        const QByteArray name = path.toLocal8Bit();
        att = prov->attachDatabase(&st, name.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        // check() comes only after the builder is disposed, so a failure in any of the builder
        // calls or in the attach surfaces here.
        dpb->dispose();
        check();
    }
};

// A VARCHAR in a message is a 2-byte length followed by the bytes. The caller must keep b within
// the declared length (40 for NOME, 8 for CODICE), as this function cuts nothing.
void putVarchar(unsigned char *p, const QByteArray &b)
{
    const unsigned short len = static_cast<unsigned short>(b.size());
    std::memcpy(p, &len, 2);
    std::memcpy(p + 2, b.constData(), len);
}

double insertRaw(const QString &path, int rows)
{
    Raw r;
    r.attach(path);
    QElapsedTimer timer;
    timer.start();
    Firebird::ITransaction *tra = r.att->startTransaction(&r.st, 0, nullptr);
    r.check();
    const char *sql = "INSERT INTO T (ID, NOME, PREZZO, DATA, CODICE) VALUES (?, ?, ?, ?, ?)";
    // Length 0 lets the statement text end at its terminating zero; the 3 is the SQL dialect.
    Firebird::IStatement *stmt = r.att->prepare(&r.st, tra, 0, sql, 3, 0);
    r.check();
    // The message as our layer also sends it: text as VARCHAR in WIN1252,
    // the price as a scaled BIGINT, the date as a DATE.
    Firebird::IMessageMetadata *server = stmt->getInputMetadata(&r.st);
    // The builder starts from the server's input metadata and overrides each parameter's type, so
    // the engine converts from these types to the column types. The low bit of each type marks the
    // parameter nullable.
    Firebird::IMetadataBuilder *b = server->getBuilder(&r.st);
    // ID goes as a 64-bit integer with scale 0 even though the column is INTEGER.
    b->setType(&r.st, 0, SQL_INT64 | 1);
    b->setLength(&r.st, 0, 8);
    b->setScale(&r.st, 0, 0);
    b->setType(&r.st, 1, SQL_VARYING | 1);
    b->setLength(&r.st, 1, 40);
    b->setCharSet(&r.st, 1, 53);
    b->setType(&r.st, 2, SQL_INT64 | 1);
    b->setLength(&r.st, 2, 8);
    // Scale -2 makes the sent integer count hundredths, matching Decimal{..., 2} in insertOurs.
    b->setScale(&r.st, 2, -2);
    b->setType(&r.st, 3, SQL_TYPE_DATE | 1);
    b->setLength(&r.st, 3, 4);
    b->setType(&r.st, 4, SQL_VARYING | 1);
    b->setLength(&r.st, 4, 8);
    b->setCharSet(&r.st, 4, 53);
    Firebird::IMessageMetadata *meta = b->getMetadata(&r.st);
    r.check();
    std::vector<unsigned> off(5), nul(5);
    for (unsigned i = 0; i < 5; ++i) {
        off[i] = meta->getOffset(&r.st, i);
        nul[i] = meta->getNullOffset(&r.st, i);
    }
    // The buffer is sized from the built metadata, and the offsets are read once, since the layout
    // is the same for every row.
    std::vector<unsigned char> buf(meta->getMessageLength(&r.st));
    // The null indicators are zeroed once and never touched again, so every parameter of every row
    // is sent as not null.
    for (unsigned i = 0; i < 5; ++i)
        *reinterpret_cast<short *>(&buf[nul[i]]) = 0;
    const QDate base(2024, 1, 1);
    for (int i = 0; i < rows; ++i) {
        const ISC_INT64 id = i;
        std::memcpy(&buf[off[0]], &id, 8);
        putVarchar(&buf[off[1]], nameFor(i).toLatin1());
        const ISC_INT64 price = qint64(i) * 7 + 99;
        std::memcpy(&buf[off[2]], &price, 8);
        const QDate d = base.addDays(i % 1000);
        // encodeDate gives the engine's number for the same day that insertOurs binds as a QDate.
        const ISC_DATE date = r.util->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
        std::memcpy(&buf[off[3]], &date, 4);
        putVarchar(&buf[off[4]], QStringLiteral("C%1").arg(i % 100000).toLatin1());
        // The same buffer is overwritten and executed for every row, and no output message is
        // asked for.
        stmt->execute(&r.st, tra, meta, buf.data(), nullptr, nullptr);
        r.check();
    }
    tra->commit(&r.st);
    r.check();
    stmt->free(&r.st);
    meta->release();
    b->release();
    server->release();
    return timer.nsecsElapsed() / 1e9;
}

double selectRaw(const QString &path, qint64 &checksum)
{
    Raw r;
    r.attach(path);
    QElapsedTimer timer;
    timer.start();
    Firebird::ITransaction *tra = r.att->startTransaction(&r.st, 0, nullptr);
    // PREPARE_PREFETCH_METADATA asks for the output description at prepare time; getOutputMetadata
    // reads it below.
    Firebird::IStatement *stmt = r.att->prepare(&r.st, tra, 0, "SELECT ID, NOME, PREZZO, DATA, CODICE FROM T", 3,
                                                Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    r.check();
    // The server's output metadata is used unchanged, so each column arrives in its own type: ID
    // as a 4-byte integer, NOME as a VARCHAR, PREZZO as an 8-byte scaled integer, DATA as a date
    // and CODICE at its fixed length.
    Firebird::IMessageMetadata *meta = stmt->getOutputMetadata(&r.st);
    std::vector<unsigned> off(5), nul(5);
    for (unsigned i = 0; i < 5; ++i) {
        off[i] = meta->getOffset(&r.st, i);
        nul[i] = meta->getNullOffset(&r.st, i);
    }
    // CODICE is counted at the full length the metadata declares, trailing blanks included,
    // whatever the stored code's own length.
    const unsigned codeLen = meta->getLength(&r.st, 4);
    std::vector<unsigned char> buf(meta->getMessageLength(&r.st));
    Firebird::IResultSet *cur = stmt->openCursor(&r.st, tra, nullptr, nullptr, meta, 0);
    r.check();
    checksum = 0;
    // The loop ends on any result other than RESULT_OK, whether end of data or an error; the check
    // after it tells the two apart.
    while (cur->fetchNext(&r.st, buf.data()) == Firebird::IStatus::RESULT_OK) {
        // The same text the library shows: number, decimal with comma,
        // dd/MM/yyyy, and the two texts.
        ISC_LONG id;
        std::memcpy(&id, &buf[off[0]], 4);
        checksum += QString::number(id).size();
        unsigned short len;
        std::memcpy(&len, &buf[off[1]], 2);
        checksum += QString::fromLatin1(reinterpret_cast<const char *>(&buf[off[1]] + 2), len).size();
        ISC_INT64 price;
        std::memcpy(&price, &buf[off[2]], 8);
        // The price is the whole part, a comma and two-digit cents: 120 becomes "1" + "," + "20",
        // four characters.
        QString p = QString::number(price / 100) + QLatin1Char(',')
                    + QStringLiteral("%1").arg(price % 100, 2, 10, QLatin1Char('0'));
        checksum += p.size();
        ISC_DATE date;
        std::memcpy(&date, &buf[off[3]], 4);
        unsigned y, m, d;
        r.util->decodeDate(date, &y, &m, &d);
        // A valid date in dd/MM/yyyy is always ten characters.
        checksum += QDate(int(y), int(m), int(d)).toString(QStringLiteral("dd/MM/yyyy")).size();
        checksum += QString::fromLatin1(reinterpret_cast<const char *>(&buf[off[4]]), codeLen).size();
    }
    r.check();
    cur->close(&r.st);
    stmt->free(&r.st);
    meta->release();
    tra->commit(&r.st);
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    bench::stopOnSignals();
    QCoreApplication app(argc, argv);
    const bench::Options opzioni(app.arguments(), "uso: bench_db [--rows N] [--rounds R] [--results FILE]",
                                 {QStringLiteral("--rows"), QStringLiteral("--rounds"), QStringLiteral("--results")});
    const int rows = opzioni.number(QStringLiteral("--rows"), 200000);
    const int rounds = std::max(1, opzioni.number(QStringLiteral("--rounds"), 3));
    const QString results = opzioni.text(QStringLiteral("--results"));
    const bench::TempFolder dir(QStringLiteral("bench_db"));
    const QString ours = dir.filePath(QStringLiteral("ours.fdb"));
    const QString raw = dir.filePath(QStringLiteral("raw.fdb"));
    std::vector<double> insOurs, insRaw, selOurs, selRaw;
    // The processor time of each measurement beside its wall-clock time:
    // on a busy machine the wall clock is mostly other processes' turn.
    std::vector<double> cInsOurs, cInsRaw, cSelOurs, cSelRaw;
    // Wraps one measurement: it returns the wall-clock seconds and appends the process's processor
    // seconds for the same span, so each time list and its processor list stay in step.
    const auto timed = [](std::vector<double> &cpu, auto measure) {
        const double c0 = bench::cpuSeconds();
        const double wall = measure();
        cpu.push_back(bench::cpuSeconds() - c0);
        return wall;
    };
    const QString loadBefore = bench::loadAverages();
    try {
        for (int round = 0; round < rounds; ++round) {
            // Alternate which goes first.
            createSchema(ours);
            createSchema(raw);
            // Even rounds run the bare API first and odd rounds our layer first, for the inserts
            // and for the selects alike.
            if (round % 2 == 0) {
                insRaw.push_back(timed(cInsRaw, [&] { return insertRaw(raw, rows); }));
                insOurs.push_back(timed(cInsOurs, [&] { return insertOurs(ours, rows); }));
            } else {
                insOurs.push_back(timed(cInsOurs, [&] { return insertOurs(ours, rows); }));
                insRaw.push_back(timed(cInsRaw, [&] { return insertRaw(raw, rows); }));
            }
            qint64 a = 0, b = 0;
            if (round % 2 == 0) {
                selRaw.push_back(timed(cSelRaw, [&] { return selectRaw(raw, b); }));
                selOurs.push_back(timed(cSelOurs, [&] { return selectOurs(ours, a); }));
            } else {
                selOurs.push_back(timed(cSelOurs, [&] { return selectOurs(ours, a); }));
                selRaw.push_back(timed(cSelRaw, [&] { return selectRaw(raw, b); }));
            }
            // Equal checksums mean both variants produced the same total text length; any
            // difference stops the run before a table is written.
            if (a != b)
                bench::failRun(QStringLiteral("testi diversi (%1 / %2)").arg(a).arg(b));
        }
    } catch (const std::exception &e) {
        // Errors from Raw::check, and any other std::exception thrown during the rounds, end the
        // run with their message.
        bench::failRun(QString::fromLocal8Bit(e.what()));
    }
    const QString loadAfter = bench::loadAverages();
    // Medians of each measurement list; 200,000 rows in a median 2.5 s show as 80,000 rows/s.
    const double io = bench::median(insOurs), ir = bench::median(insRaw), so = bench::median(selOurs),
                 sr = bench::median(selRaw);
    const double cio = bench::median(cInsOurs), cir = bench::median(cInsRaw), cso = bench::median(cSelOurs),
                 csr = bench::median(cSelRaw);
    // Each ratio divides the bare time by ours, which equals our rows/s over the bare rows/s: 2.0
    // s against 2.2 s gives 0.91, just above the 0.9 target. The two-argument arg fills %10 and
    // %11, the lowest placeholders left after %9. The processor ratios fill %12 and %13, with the
    // denominator kept away from zero.
    const QString md =
        QStringLiteral(
            "## Firebird layer against the bare client API\n\n"
            "Machine: %1. Embedded engine, a fresh database per variant, %2 rows of 5 columns "
            "(INTEGER, VARCHAR(40) with accents, NUMERIC(15,2), DATE, CHAR(8)), median of %3 alternating rounds, "
            "load average %10 before, %11 after; processor time is the process's (the embedded engine's "
            "threads included). Run: `build/bench/db/bench_db --results bench/RESULTS.md`.\n\n"
            "| operation | bare API rows/s | our layer rows/s | ratio (ours / bare) | ratio in processor time | target "
            "|\n"
            "|---|---:|---:|---:|---:|---:|\n"
            "| insert, one prepared statement, one transaction | %4 | %5 | %6 | %12 | >= 0.9 |\n"
            "| select all rows, every value as text | %7 | %8 | %9 | %13 | >= 0.9 |\n")
            .arg(bench::machineDescription())
            .arg(rows)
            .arg(rounds)
            .arg(qint64(rows / ir))
            .arg(qint64(rows / io))
            .arg(ir / io, 0, 'f', 2)
            .arg(qint64(rows / sr))
            .arg(qint64(rows / so))
            .arg(sr / so, 0, 'f', 2)
            .arg(loadBefore, loadAfter)
            .arg(cir / std::max(1e-9, cio), 0, 'f', 2)
            .arg(csr / std::max(1e-9, cso), 0, 'f', 2);
    std::printf("%s\n", md.toUtf8().constData());
    // A failure to write the results file is only reported; the exit status stays 0.
    if (!results.isEmpty() && !bench::writeSection(results, QStringLiteral("db"), md))
        std::fprintf(stderr, "impossibile scrivere %s\n", results.toLocal8Bit().constData());
    return 0;
}
