#pragma once

// Dropping the TMP_ work tables of a database, one by one, each committed at
// once so that a stopped or failed run keeps the drops done so far.

#include "db/Attachment.h"
#include "platform/RunFeedback.h"

#include <QString>

#include <vector>

namespace vardof::maintenance {

// Tables (or views) whose catalogue name starts with "TMP_", case counting.
qint64 contaTabelleTmp(db::Attachment &att);

// "###,##0": thousands with a point, no decimals.
QString formatoConteggio(qint64 n);

// What the cleanup window shows of each table besides the run's progress.
class FasiPulisciTmp
{
public:
    virtual ~FasiPulisciTmp() = default;
    // Before the drop of the k-th table (1-based).
    virtual void tabella(qint64 /*k*/, const QString & /*nome*/, int /*percentuale*/) { }
};

// A table the run could not drop: its name, its running number and the
// server's reason.
struct TabellaSaltata
{
    QString nome;
    qint64 numero = 0;
    QString motivo;
};

struct EsitoPulisciTmp
{
    qint64 eliminate = 0;
    bool fermata = false;
    bool fallita = false; // some table could not be dropped (see saltate)
    std::vector<TabellaSaltata> saltate;
    qint64 totaleDopo = 0;
};

// One run over the tables counted as `totale` (the number shown to the user).
// A table that cannot be dropped (a view, one in use by another user) is
// skipped and the run goes on: one object that never goes would otherwise
// stop every later run at the same place. Before each table the feedback
// keeps the window alive (a drop is slow next to the usual rhythm of
// progress) and its interruption request is read. Nothing is told here: the
// caller says how the run ended (riepilogoSaltate for what was skipped).
EsitoPulisciTmp eliminaTabelleTmp(db::Attachment &att, qint64 totale, platform::RunFeedback &feedback,
                                  FasiPulisciTmp *fasi = nullptr);

// The skipped tables, for the message at the end of a run: "Tabelle non
// eliminate: 2" and one line per table with its number and reason (the
// first 20; the rest counted).
QString riepilogoSaltate(const EsitoPulisciTmp &esito, qint64 totale);

} // namespace vardof::maintenance
