#pragma once

// Small statements the tests run on a fixture's attachment, each in a
// transaction of its own.

#include "db/Attachment.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <QString>

namespace vardof::test {

// The first column of the first row as a whole number; -1 when there is none.
inline qint64 count(db::Attachment &att, const QString &sql)
{
    db::Transaction t(att);
    const db::FieldValue v = db::queryValue(t, sql);
    return v ? db::toInt64(*v).value_or(-1) : -1;
}

// Runs `sql` and commits.
inline void execOn(db::Attachment &att, const QString &sql)
{
    db::Transaction t(att);
    db::executeSql(t, sql);
    t.commit();
}

} // namespace vardof::test
