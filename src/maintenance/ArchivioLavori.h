#pragma once

// The two tables of stored maintenance work kept in the work database:
// STOAGGFDBFDB (update scripts) and STOAGGSINCRODBFAST (synchronisations).
// Their creation and the reads the runs need, on the caller's transaction;
// the windows edit the rows (ElencoLavori). Failures are thrown as db::Error.

#include "db/Transaction.h"
#include "maintenance/AggiornamentoFDB.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vardof::maintenance {

inline const QString kTipoRecordMancanti = QStringLiteral("GIRA TUTTI RECORD MANCANTI SU BASE CHIAVE PRIMARIA");

// A stored synchronisation (one row of STOAGGSINCRODBFAST).
struct SincroFDB
{
    int codice = 0;
    QString titolo;
    QString tipoElaborazione;
    QString dbOrigine;
    QString tabellaOrigine;
    QString dbDestinazione;
    QString tabellaDestinazione;
};

class ArchivioLavori
{
public:
    explicit ArchivioLavori(db::Transaction &transazione);

    static QStringList creaStoAggFdbFdb();       // the CREATE TABLE lines
    static QStringList creaStoAggSincroDbFast(); // the CREATE TABLE lines

    // Create the table when missing and commit (retaining).
    void assicuraStoAggFdbFdb();
    void assicuraStoAggSincroDbFast();
    bool esisteTabella(const QString &tabella);

    // MAX(CODICE)+1, or 1 for an empty table.
    int prossimoCodice(const QString &tabella);

    std::vector<ScriptFDB> leggiScript();
    std::optional<ScriptFDB> leggiScript(int codice);
    // The enabled synchronisations, by code.
    std::vector<SincroFDB> leggiSincroAbilitate();

private:
    db::Transaction &m_transazione;
};

} // namespace vardof::maintenance
