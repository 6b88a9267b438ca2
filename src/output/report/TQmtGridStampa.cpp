/*
 * Builds a grid print for a statement in three pieces. The layout file is named after the creation
 * time and built from the visible columns stored in STOASP1 for the current project, situation and
 * user, ordered by POSITION. The command text names the statement, that file and the title.
 * SorgenteSql reads the statement's rows one by one for the print. ScriviLayout has to run before
 * the command is used, and the destructor deletes the file again.
 */
#include "output/report/TQmtGridStampa.h"

#include "db/Attachment.h"
#include "db/Error.h"
#include "db/ResultSet.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "platform/OutputFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vardof::output::report {

// The timestamp runs down to milliseconds, so two objects made in different milliseconds never
// share a layout file; two made in the same millisecond would.
TQmtGridStampa::TQmtGridStampa(const QDateTime &creazione)
    : m_nome(QStringLiteral("StQmtGrid_") + creazione.toString(QStringLiteral("yyyyMMddhhmmsszzz"))
             + QStringLiteral(".LST"))
{
}

TQmtGridStampa::~TQmtGridStampa()
{
    // The path is worked out again here, so this is the file ScriviLayout wrote only while DirBin
    // still has the value it had then; removing a file that is not there simply fails.
    QFile::remove(percorsoLayout());
}

QString TQmtGridStampa::percorsoLayout() const
{
    // Turns backslashes into slashes and ensures one trailing slash, e.g. "C:\App" becomes
    // "C:/App/", so the names below can be appended directly.
    auto conSeparatore = [](QString d) {
        d.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return d.endsWith(QLatin1Char('/')) ? d : d + QLatin1Char('/');
    };
    // With DirBin set, the file goes in its "report/" subfolder; otherwise it goes beside the
    // executable.
    if (!DirBin.isEmpty())
        return conSeparatore(DirBin) + QStringLiteral("report/") + m_nome;
    return conSeparatore(QCoreApplication::applicationDirPath()) + m_nome;
}

std::vector<ColonnaGriglia> TQmtGridStampa::colonne() const
{
    // Without a settings database there are no columns, and the layout is built from an empty
    // list.
    if (!DatabaseImpostazioni)
        return {};
    db::Transaction tra(*DatabaseImpostazioni);
    const QStringList sql{
        QStringLiteral("SELECT"),         QStringLiteral("  NOMECAMPO,"),
        QStringLiteral("  NOMECOLONNA,"), QStringLiteral("  LARGHEZZA"),
        QStringLiteral("FROM"),           QStringLiteral("  STOASP1"),
        QStringLiteral("WHERE"),          QStringLiteral("  CODICEPROGETTO=") + QString::number(CodiceProgetto),
        QStringLiteral("  AND"),          QStringLiteral("  CODICESITUAZIONE=") + QString::number(CodiceSituazione),
        QStringLiteral("  AND"),          QStringLiteral("  CODICEUTENTE=") + QString::number(Utente),
        QStringLiteral("  AND"),          QStringLiteral("  VISIBILE=1"),
        QStringLiteral("ORDER BY"),       QStringLiteral("  POSIZIONE")};
    db::Statement st(tra, sql.join(QLatin1Char('\n')), db::ParamStyle::AsWritten);
    db::ResultSet rs = st.open();
    std::vector<ColonnaGriglia> out;
    // The field name is trimmed (fixed-width values carry padding), the column title is kept as
    // stored, and a null width becomes 0.
    while (rs.next())
        out.push_back({rs.text(0).trimmed(), rs.text(1), int(rs.toInt64(2).value_or(0))});
    // The cursor is closed before the transaction is committed.
    rs.close();
    tra.commit();
    return out;
}

bool TQmtGridStampa::ScriviLayout(QString *errore)
{
    const QString percorso = percorsoLayout();
    // The old file is removed first, and the folder is created in case it does not exist yet.
    QFile::remove(percorso);
    const QByteArray testo = CreaLayoutGriglia(colonne(), opzioni);
    QDir().mkpath(QFileInfo(percorso).absolutePath());
    platform::OutputFile f(percorso);
    // A failure at any step (open, write or commit) reports that file's error string.
    if (!f.open() || !f.write(testo) || !f.commit()) {
        if (errore)
            *errore = f.errorString();
        return false;
    }
    return true;
}

QString TQmtGridStampa::testoComando(bool anteprima) const
{
    return QStringLiteral("<QMTForm><SQLStampa>") + TestoSQL + QStringLiteral("</SQLStampa><NomeReport>")
           + percorsoLayout() + QStringLiteral("</NomeReport><TitoloStampa>Stampa ") + NomeTitolo
           + QStringLiteral("</TitoloStampa>")
           + (anteprima ? QStringLiteral("<AnteprimaDiretta>1</AnteprimaDiretta>")
                        : QStringLiteral("<EditaReportDiretto>1</EditaReportDiretto>"))
           + QStringLiteral("</QMTForm>");
}

// Members are destroyed in reverse order: the result set, then the statement, then the transaction
// it lives in.
struct SorgenteSql::Impl
{
    std::unique_ptr<db::Transaction> tra;
    std::unique_ptr<db::Statement> st;
    db::ResultSet rs;
};

SorgenteSql::SorgenteSql(db::Attachment &att, const QString &sql) : m_att(att), m_sql(sql) { }
SorgenteSql::~SorgenteSql() = default;

bool SorgenteSql::apri(QString *errore)
{
    try {
        // Replacing d drops any earlier cursor and transaction, so each call to apri starts again
        // at the first record.
        d = std::make_unique<Impl>();
        d->tra = std::make_unique<db::Transaction>(m_att);
        d->st = std::make_unique<db::Statement>(*d->tra, m_sql, db::ParamStyle::AsWritten);
        d->rs = d->st->open();
        return true;
    } catch (const db::Error &e) {
        if (errore)
            *errore = e.message();
        // After an error d is empty, so prossimo returns false and campo returns nullopt until
        // apri succeeds.
        d.reset();
        return false;
    }
}

bool SorgenteSql::prossimo()
{
    return d && d->rs.next();
}

std::optional<ValoreReport> SorgenteSql::campo(const QString &nome) const
{
    if (!d)
        return std::nullopt;
    // The field is looked up by name on every call; a name the statement does not return gives
    // nullopt.
    const int i = d->rs.indexOf(nome);
    if (i < 0)
        return std::nullopt;
    return valoreDi(d->rs.value(i), d->rs.columns()[size_t(i)]);
}

} // namespace vardof::output::report
