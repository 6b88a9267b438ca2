/*
 * Supplies the maintenance tests with three helpers and a recording reporter. The opener is a
 * lambda that connects an attachment to the path formed from a prefix, the directory and the file,
 * and reports a connection error as false instead of letting it escape. column() reads the first
 * column of every row of a query inside its own transaction. RecordingReporter implements both run
 * feedback and the synchronisation phase callbacks, and appends everything it receives to public
 * lists that the tests inspect afterwards.
 */
#pragma once

// Helpers shared by the maintenance tests: a plain opener over the test
// login, a second embedded database, and a run feedback that records
// (with the synchronisation windows' steps).

#include "db/Attachment.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "maintenance/DatabaseOpener.h"
#include "maintenance/PulisciTmp.h"
#include "maintenance/TSincroDB.h"
#include "platform/RunFeedback.h"
#include "support/DbHelpers.h"
#include "support/FbFixture.h"

#include <QStringList>

#include <ostream>

// Declared inside Qt's namespace so that googletest finds it by argument-dependent lookup and
// prints a failing QString as quoted text instead of raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace vardof::test {

inline maintenance::DatabaseOpener testOpener(const QStringList &params = adminParams(), const QString &prefix = {})
{
    // params and prefix are captured by value, so the returned opener stays valid after the
    // arguments are gone; only db::Error is turned into false, and any other exception still
    // propagates.
    return [params, prefix](db::Attachment &att, const QString &dir, const QString &file) {
        try {
            att.connect(prefix + dir + file, params);
            return true;
        } catch (const db::Error &) {
            return false;
        }
    };
}

inline QStringList column(db::Attachment &att, const QString &sql)
{
    // The transaction lives for the whole function, so the result set is read before it ends; a
    // query with no rows gives an empty list.
    db::Transaction t(att);
    db::Statement s(t, sql, db::ParamStyle::AsWritten);
    db::ResultSet rs = s.open();
    QStringList out;
    while (rs.next())
        out << rs.text(0);
    return out;
}

class RecordingReporter : public platform::RunFeedback, public maintenance::FasiSincro
{
public:
    // Boxes as "I:", "W:", "E:"; questions as "Q:" (a warning one "QW:"),
    // answered with `answer`.
    platform::Answer ask(platform::MessageKind kind, const QString &t, platform::Buttons buttons) override
    {
        // Any button set other than a lone Ok counts as a question: it is recorded with a Q tag,
        // and `answer` is fitted to the buttons offered as Yes or No.
        if (buttons != platform::Buttons::Ok) {
            messages << (kind == platform::Warning ? QStringLiteral("QW:") : QStringLiteral("Q:")) + t;
            return platform::fitAnswer(buttons, answer ? platform::Answer::Yes : platform::Answer::No);
        }
        const QString tag = kind == platform::Information ? QStringLiteral("I:")
                            : kind == platform::Warning   ? QStringLiteral("W:")
                            : kind == platform::Error     ? QStringLiteral("E:")
                                                          : QStringLiteral("?:");
        messages << tag + t;
        return platform::Answer::Ok;
    }
    void line(const QString &l) override { log << l; }
    void progress(int p) override { lastProgress = p; }
    // With interruptAfter at -1 the short-circuit keeps checks from counting and no interrupt ever
    // comes; with 2, calls one and two return false and the third and every later call return
    // true.
    bool interruptRequested() override { return interruptAfter >= 0 && ++checks > interruptAfter; }
    void analisiIniziata() override { events << QStringLiteral("analisi"); }
    void analisiFinita() override { events << QStringLiteral("fine analisi"); }
    void esecuzioneIniziata() override { events << QStringLiteral("esecuzione"); }
    // Recorded as "i/n p%", so elaborazione(2, 5, 40) gives "2/5 40%".
    void elaborazione(int i, int n, int p) override { events << QStringLiteral("%1/%2 %3%").arg(i).arg(n).arg(p); }
    void esecuzioneFinita() override { events << QStringLiteral("fine esecuzione"); }

    QStringList messages, log, events;
    bool answer = true;
    // Stays -1 until the run reports progress at least once.
    int lastProgress = -1;
    int interruptAfter = -1;
    int checks = 0;
};

} // namespace vardof::test
