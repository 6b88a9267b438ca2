/*
 * Helpers shared by the import tests. Data and script files are written as CP1252 lines ending in
 * CR LF. Time stamps in log lines are masked so expected lines can be compared, and readable {HH}
 * codes become control characters. RecordingSink records each log line, progress call and message
 * box of a run, and answers questions from a queue. ImportFixture creates the test tables on top
 * of FbFixture, and carica writes a data file with its script and loads the script. esegui then
 * runs the import on the file carica wrote under the same name, passing the fixture's sink both as
 * feedback and as phase listener, and keeps the run's counters.
 */
#include "ImportTestSupport.h"

#include "core/Cp1252.h"
#include "db/Statement.h"

#include <QFile>

namespace vardof::importcsv::test {

void scriviByte(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed ASSERT here returns from this helper only, so the write is skipped but the caller
    // goes on. Truncate keeps a shorter rewrite from leaving old bytes at the end.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void scriviFile(const QString &path, const QStringList &righe)
{
    QByteArray b;
    // Every line gets CR LF, the last one too, so a file of n lines ends with a line break.
    for (const QString &r : righe)
        b += core::toCp1252(r) + "\r\n";
    scriviByte(path, b);
}

QStringList senzaOra(const QStringList &righe)
{
    // The ^ anchor limits the change to a stamp that opens the line after "- ", so "- 14:03:07: x"
    // becomes "- {ora}: x" and any other line passes unchanged.
    static const QRegularExpression ora(QStringLiteral("^- \\d\\d:\\d\\d:\\d\\d: "));
    QStringList r;
    // The loop variable is taken by value so replace edits a copy and the caller's list stays as
    // it was.
    for (QString s : righe)
        r << s.replace(ora, QStringLiteral("- {ora}: "));
    return r;
}

QString conControlli(const char *testo)
{
    // Only two uppercase hex digits in braces count as a code: "{1F}" becomes U+001F, while "{1f}"
    // or "{001}" stay as written.
    static const QRegularExpression codice(QStringLiteral("\\{([0-9A-F]{2})\\}"));
    QString s = QString::fromUtf8(testo);
    QString r;
    qsizetype da = 0;
    for (QRegularExpressionMatchIterator it = codice.globalMatch(s); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The text between the previous match and this one is copied, then the character; da moves
        // past the match so the tail is added at return. For "CODICE{00}" this gives "CODICE" plus
        // U+0000, with da = 10 and an empty tail.
        r += s.mid(da, m.capturedStart() - da);
        r += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        da = m.capturedEnd();
    }
    return r + s.mid(da);
}

void RecordingSink::line(const QString &testo)
{
    righe << testo;
    // Counting starts at the first line ending in m_dopo after interrompiDopo; later matching
    // lines do not restart a count already running.
    if (!m_dopo.isEmpty() && m_contati < 0 && testo.endsWith(m_dopo))
        m_contati = 0;
    // The callback runs after the line is appended, so it already sees the line in righe.
    if (suRiga)
        suRiga(testo);
}

bool RecordingSink::interruptRequested()
{
    // -1 means no count is running, so no stop is asked.
    if (m_contati < 0)
        return false;
    // Each call while counting advances the count. With n = 2 the first call gives 1 (false) and
    // the second gives 2 (true). The count then turns off, so the stop is asked once. With n below
    // 1 the count never meets n.
    if (++m_contati == m_n) {
        m_dopo.clear();
        m_contati = -1;
        return true;
    }
    return false;
}

void RecordingSink::interrompiDopo(const QString &dopo, int n)
{
    m_dopo = dopo;
    m_n = n;
    // Any count under way is dropped; a new one waits for the next matching line.
    m_contati = -1;
}

bool RecordingSink::risposta()
{
    // An empty queue answers Yes, so a test that queues nothing confirms every question.
    if (risposte.empty())
        return true;
    const bool r = risposte.front();
    risposte.pop_front();
    return r;
}

platform::Answer RecordingSink::ask(platform::MessageKind kind, const QString &testo, platform::Buttons buttons)
{
    // Yes/No boxes take their answer from the queue; every other box is answered Ok.
    if (buttons == platform::Buttons::YesNo) {
        messaggi << (kind == platform::Warning ? QStringLiteral("domanda: ") : QStringLiteral("conferma: ")) + testo;
        return risposta() ? platform::Answer::Yes : platform::Answer::No;
    }
    switch (kind) {
    case platform::Warning: messaggi << QStringLiteral("avviso: ") + testo; break;
    case platform::Error: messaggi << QStringLiteral("errore: ") + testo; break;
    default: messaggi << QStringLiteral("informazione: ") + testo; break;
    }
    return platform::Answer::Ok;
}

void ImportFixture::SetUp()
{
    // The base fixture's SetUp runs before any table is created through exec.
    FbFixture::SetUp();
    exec(QStringLiteral("CREATE TABLE ARTICOLI (CODICE VARCHAR(15) NOT NULL PRIMARY KEY, DESCRIZIONE VARCHAR(60),"
                        " UNITAMISURA VARCHAR(3), PREZZO NUMERIC(15,2), ALIQUOTAIVA NUMERIC(5,2),"
                        " GIACENZA NUMERIC(15,3), DATAULTIMOCARICO DATE, NOTE BLOB SUB_TYPE 1)"));
    // LISTINO has a unique index on CODICE besides its ID key, plus a generator. CHIAVECHAR has a
    // fixed-width CHAR key, and MOVIMENTI has no key at all.
    exec(QStringLiteral("CREATE TABLE LISTINO (ID INTEGER NOT NULL PRIMARY KEY, CODICE VARCHAR(10),"
                        " PREZZO NUMERIC(15,2), INFO3 VARCHAR(30), QTA INTEGER)"));
    exec(QStringLiteral("CREATE UNIQUE INDEX LISTINO_CODICE ON LISTINO (CODICE)"));
    exec(QStringLiteral("CREATE GENERATOR CONTATOREIDLISTINO"));
    exec(QStringLiteral("CREATE TABLE CHIAVECHAR (CODICE CHAR(5) NOT NULL PRIMARY KEY, DESCRIZIONE VARCHAR(20))"));
    exec(QStringLiteral("CREATE TABLE MOVIMENTI (NUMERO INTEGER, CAUSALE VARCHAR(10), IMPORTO NUMERIC(9,2), ORA TIME,"
                        " MOMENTO TIMESTAMP, GRANDE BIGINT)"));
}

CaricamentoScript ImportFixture::carica(const QStringList &script, const QStringList &dati, const QString &nome)
{
    // The script goes to percorsoScript of the data path and is loaded from there into c, which is
    // returned whatever the loader left in it.
    scriviFile(file(nome), dati);
    scriviFile(percorsoScript(file(nome)), script);
    CaricamentoScript c;
    ScriptLoader(tra()).carica(percorsoScript(file(nome)), c);
    return c;
}

EsitoImport ImportFixture::esegui(const CaricamentoScript &c, bool saltaPrimaRiga, const QString &nome)
{
    // A fresh ImportRun is made for each call. Its counters are copied after the run so they
    // outlive it.
    ImportRun run(tra(), c.parametri, c.colonne, c.chiavi);
    // The sink is passed twice: as the run's feedback and, by pointer, as the listener of its
    // phases.
    const EsitoImport e = run.esegui(file(nome), saltaPrimaRiga, sink, OpzioniImport(), &sink);
    contatori = run.contatori();
    return e;
}

QStringList ImportFixture::righe(const QString &sql)
{
    // Each query runs in a transaction of its own on att().
    db::Transaction t(att());
    db::Statement st(t, sql, db::ParamStyle::AsWritten);
    QStringList out;
    db::ResultSet rs = st.open();
    while (rs.next()) {
        QStringList v;
        for (int i = 0; i < rs.columnCount(); ++i)
            v << (rs.isNull(i) ? QStringLiteral("<null>") : rs.text(i));
        out << v.join(u'|');
    }
    return out;
}

} // namespace vardof::importcsv::test
