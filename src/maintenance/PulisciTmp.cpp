#include "maintenance/PulisciTmp.h"

#include "db/Catalog.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "locks/Semafori.h"
#include "platform/Formats.h"

namespace vardof::maintenance {

qint64 contaTabelleTmp(db::Attachment &att)
{
    db::Transaction t(att);
    const db::FieldValue v = db::queryValue(
        t, QStringLiteral(
               "SELECT\n  COUNT(*) AS TOT\nFROM\n  RDB$RELATIONS\nWHERE\n  RDB$RELATION_NAME STARTING WITH 'TMP_'"));
    t.commit();
    return v ? db::toInt64(*v).value_or(0) : 0;
}

namespace {

QStringList nomi(db::Transaction &t, const QString &sql, const QString &nome)
{
    db::Statement s(t, sql);
    s.setParam(QStringLiteral("N"), db::FieldValue(nome));
    db::ResultSet rs = s.open();
    QStringList out;
    while (rs.next())
        out << rs.text(0).trimmed();
    return out;
}

// What kept a work table, said in words before the server's text: the
// server's own ("cannot delete - COLUMN TMP_A.X - there are 1
// dependencies") names neither the view nor what to do.
QString perche(db::Transaction &t, const QString &nome, const db::Error &e)
{
    QString parole;
    try {
        if (!nomi(t,
                  QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS\n"
                                 "WHERE RDB$RELATION_NAME = :N AND RDB$VIEW_BLR IS NOT NULL"),
                  nome)
                 .isEmpty()) {
            parole = QStringLiteral("è una vista, non una tabella di lavoro");
        } else {
            // RDB$DEPENDENT_TYPE 1: a view.
            const QStringList viste = nomi(t,
                                           QStringLiteral("SELECT DISTINCT RDB$DEPENDENT_NAME FROM RDB$DEPENDENCIES\n"
                                                          "WHERE RDB$DEPENDED_ON_NAME = :N AND RDB$DEPENDENT_TYPE = 1"),
                                           nome);
            if (!viste.isEmpty())
                parole = QStringLiteral("usata da una vista (%1)").arg(viste.join(QStringLiteral(", ")));
            else if (e.isLockConflict())
                parole = QStringLiteral("in uso da un altro utente");
        }
    } catch (const db::Error &) {
        // The catalogue could not be read: the server's text alone.
    }
    return parole.isEmpty() ? e.message() : parole + QStringLiteral(": ") + e.message();
}

} // namespace

QString formatoConteggio(qint64 n)
{
    return platform::formatFloat(QStringLiteral("###,##0"), double(n));
}

EsitoPulisciTmp eliminaTabelleTmp(db::Attachment &att, qint64 totale, platform::RunFeedback &feedback,
                                  FasiPulisciTmp *fasi)
{
    EsitoPulisciTmp esito;
    feedback.progress(0);
    {
        std::unique_ptr<db::Transaction> t = locks::TransazioneNoWait(att);
        // The names are read first: dropping a table while its catalogue row
        // is under an open cursor of the same transaction is not reliable.
        QStringList names;
        {
            db::Statement s(*t,
                            QStringLiteral("SELECT\n  RDB$RELATION_NAME AS TABELLA\nFROM\n  RDB$RELATIONS\nWHERE\n"
                                           "  RDB$RELATION_NAME STARTING WITH 'TMP_'\nORDER BY\n  RDB$RELATION_NAME"),
                            db::ParamStyle::AsWritten);
            db::ResultSet rs = s.open();
            while (rs.next())
                names << rs.text(0).trimmed();
        }
        qint64 k = 0;
        for (const QString &name : names) {
            feedback.keepAlive();
            if (feedback.interruptRequested()) {
                esito.fermata = true;
                break;
            }
            ++k;
            const int percentuale = platform::percentOf(k, totale);
            if (fasi)
                fasi->tabella(k, name, percentuale);
            feedback.progress(percentuale);
            try {
                db::TransactionGuard guard(*t);
                // Quoted as the catalogue holds it: a work table made under a
                // quoted name (lower case, a quote, a blank) is dropped too.
                db::executeSql(*t, QStringLiteral("DROP TABLE ") + db::quotedName(name));
                guard.confirm();
                ++esito.eliminate;
            } catch (const db::Error &e) {
                esito.saltate.push_back({name, k, perche(*t, name, e)});
                esito.fallita = true;
            }
        }
        try {
            if (t->isActive())
                t->commit();
        } catch (const db::Error &) {
        }
    }
    feedback.progress(0);
    esito.totaleDopo = contaTabelleTmp(att);
    return esito;
}

QString riepilogoSaltate(const EsitoPulisciTmp &esito, qint64 totale)
{
    constexpr size_t kMostrate = 20;
    QStringList righe{QStringLiteral("Tabelle non eliminate: ") + formatoConteggio(qint64(esito.saltate.size()))};
    for (size_t i = 0; i < esito.saltate.size() && i < kMostrate; ++i) {
        const TabellaSaltata &s = esito.saltate[i];
        // The server's reason on the table's own line.
        QStringList motivo = s.motivo.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (QString &m : motivo)
            m = m.trimmed();
        righe << QStringLiteral("%1 (n° %2 di %3): %4")
                     .arg(s.nome, formatoConteggio(s.numero), formatoConteggio(totale),
                          motivo.join(QStringLiteral(" - ")));
    }
    if (esito.saltate.size() > kMostrate)
        righe << QStringLiteral("... e altre ") + formatoConteggio(qint64(esito.saltate.size() - kMostrate));
    return righe.join(QLatin1Char('\n'));
}

} // namespace vardof::maintenance
