#include "import/ImportRun.h"

#include "import/EsecuzioneImport.h"
#include "import/ImportValues.h"
#include "import/ScriptLoader.h"

#include "db/Catalog.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "platform/OutputFile.h"

#include <QFileInfo>
#include <QTime>

namespace vardof::importcsv {

QString prefissoOra()
{
    return QStringLiteral("- ") + QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(": ");
}

// The attachment is the transaction's own: every statement of the run
// takes only the transaction.
ImportRun::ImportRun(db::Transaction &transaction, const TParametriScript &parametri, const QList<TCampo> &colonne,
                     const QList<TCampo> &chiavi)
    : m_tra(transaction)
    , m_parametri(parametri)
    , m_colonne(colonne)
    , m_chiavi(chiavi)
{
}

ImportRun::~ImportRun() = default;

EsitoImport ImportRun::esegui(const QString &fileDati, bool saltaPrimaRiga, platform::RunFeedback &sink,
                              const OpzioniImport &opzioni, FasiImport *fasi)
{
    m_contatori = ContatoriImport();
    if (!QFileInfo(fileDati).isFile()) {
        sink.tell(platform::Warning, QStringLiteral("Attenzione: il file \"%1\" non esiste").arg(fileDati));
        return EsitoImport::NonAvviato;
    }
    // A picture or an archive picked by mistake would otherwise go in as a
    // few rows of binary keys and end as a completed run.
    QString motivo;
    if (sheets::eFoglio(fileDati)) {
        // Not what its extension says, encrypted, damaged: refused whole.
        sheets::LettoreFoglio foglio;
        if (!foglio.apri(fileDati, opzioni.foglio)) {
            sink.tell(platform::Error, foglio.errore());
            return EsitoImport::NonAvviato;
        }
    } else
        switch (esaminaFileDati(fileDati, &motivo)) {
        case FileDati::Testo: break;
        case FileDati::NonTesto:
            sink.tell(platform::Error,
                      QStringLiteral("Il file \"%1\" non è un file di testo: importazione annullata").arg(fileDati));
            return EsitoImport::NonAvviato;
        case FileDati::Illeggibile:
            sink.tell(platform::Error, QStringLiteral("Impossibile leggere il file \"%1\":\n%2").arg(fileDati, motivo));
            return EsitoImport::NonAvviato;
        }
    // The rejects (and their .log) written over the data file or its script
    // would empty what the run reads.
    if (!opzioni.fileScarti.isEmpty()) {
        for (const QString &uscita : {opzioni.fileScarti, opzioni.fileScarti + QStringLiteral(".log")})
            for (const QString &ingresso : {fileDati, percorsoScript(fileDati)})
                if (platform::sameFile(uscita, ingresso)) {
                    sink.tell(platform::Error,
                              QStringLiteral("Il file degli scarti \"%1\" coincide con un file dell'importazione "
                                             "(\"%2\"): indicarne un altro")
                                  .arg(opzioni.fileScarti, ingresso));
                    return EsitoImport::NonAvviato;
                }
    }
    if (!sink.confirm(QStringLiteral("Avviare l'elaborazione?")))
        return EsitoImport::NonAvviato;
    EsecuzioneImport esecuzione(*this, sink, fasi, fileDati, saltaPrimaRiga, opzioni);
    return esecuzione.esegui();
}

} // namespace vardof::importcsv
