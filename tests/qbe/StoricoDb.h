#pragma once

// The suite's archive with the stored-query tables present and empty at the
// start of each test, for tests that save and load queries.

#include "QbeDb.h"

#include "db/Statement.h"
#include "querystore/StoredQueryTables.h"

namespace vardof::test {

class StoricoDb : public QbeDb
{
protected:
    void SetUp() override
    {
        QbeDb::SetUp();
        platform::RecordingFeedback muto;
        querystore::PreparaTabelleQuery(tra(), muto);
        db::executeSql(tra(), QStringLiteral("DELETE FROM STOINT"));
        db::executeSql(tra(), QStringLiteral("DELETE FROM STOASP"));
        tra().commitRetaining();
    }
};

} // namespace vardof::test
