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
        t, QStringLiteral("SELECT\n  COUNT(*) AS TOT\nFROM\n  RDB$RELATIONS\nWHERE\n  RDB$RELATION_NAME STARTING WITH 'TMP_'"));
    t.commit();
    return v ? db::toInt64(*v).value_or(0) : 0;
}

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
                // Quoted as the catalogue holds it: a work table made under a
                // quoted name (lower case, a quote, a blank) is dropped too.
                db::executeSql(*t, QStringLiteral("DROP TABLE ") + db::quotedName(name));
                t->commitRetaining();
                ++esito.eliminate;
            } catch (const db::Error &e) {
                try {
                    t->rollbackRetaining();
                } catch (const db::Error &) {
                }
                esito.saltate.push_back({name, k, e.message()});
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
                     .arg(s.nome, formatoConteggio(s.numero), formatoConteggio(totale), motivo.join(QStringLiteral(" - ")));
    }
    if (esito.saltate.size() > kMostrate)
        righe << QStringLiteral("... e altre ") + formatoConteggio(qint64(esito.saltate.size() - kMostrate));
    return righe.join(QLatin1Char('\n'));
}

} // namespace vardof::maintenance
