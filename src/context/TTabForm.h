#pragma once

// The work context of one entry call: the user's archive connection with its
// default transaction, the project name (company code) and the directories.
// Built by CreaContestoLavoro (Context.h) or from the settings file; owned by
// the entry, lent to the one tool window, released when the window closes
// (which closes the connection). Windows use the connection and transaction
// and never release them.

#include "db/Attachment.h"
#include "db/Transaction.h"
#include "platform/RunFeedback.h"

#include <QString>

#include <memory>

namespace vardof::context {

class TTabForm
{
public:
    // Plain creation: the start directory (ends with a separator), no file read.
    explicit TTabForm(const QString &directoryAvvio);
    // Creation from the settings: plain creation, then LetturaNomeProgetto and,
    // when the project name was read, SettaLavoroDir.
    static std::unique_ptr<TTabForm> fromSettings(const QString &directoryAvvio, platform::RunFeedback &avvisi);
    ~TTabForm();

    TTabForm(const TTabForm &) = delete;
    TTabForm &operator=(const TTabForm &) = delete;

    db::Attachment &database() { return m_database; }
    db::Transaction &transaction() { return *m_transaction; }
    bool isConnected() const { return m_database.isConnected(); }

    void SettaArchivio(const QString &value) { Archivio = value; }
    void SettaNomeProgetto(const QString &value) { NomeProgetto = value; }
    void SettaDirectoryLavoro(const QString &value) { DirectoryLavoro = value; }
    void SettaDirectoryBin(const QString &value) { DirectoryBin = value; }
    void SettaDirectoryTemp(const QString &value) { DirectoryTemp = value; }

    // What the user must know (a missing ditta.cfg, a failed opening) is
    // told through `avvisi`, given by the caller.
    void LetturaNomeProgetto(platform::RunFeedback &avvisi);
    void SettaLavoroDir();
    // Opens (or creates) the database named by Archivio; on failure tells
    // "Errore apertura archivio" and stays disconnected. When the failure
    // has a cause the user has been told that instead, in one message (and
    // archivioInUso() is true when another program holds the archive).
    void ConnettiDatabase(platform::RunFeedback &avvisi);
    bool archivioInUso() const { return m_archivioInUso; }

    // ostrel.ini: in ini_log_err next to the host executable when that folder
    // exists, otherwise in the Windows folder.
    QString settingsFile() const { return m_settingsFile; }
    static QString PercorsoFileImpostazioni();

    QString NomeProgetto;
    QString Archivio;
    QString DirectoryLavoro;
    QString DirectoryBin;
    QString DirectoryTemp;
    QString DirectoryDitta;
    QString DirectoryAvvio;
    int CodiceProgetto = 526;
    int SituazioneClass1 = 1;
    int SituazioneClass2 = 2;
    int SituazioneStorico = 3;

private:
    void InizializzaSituazioni();

    db::Attachment m_database;
    std::unique_ptr<db::Transaction> m_transaction;
    QString m_settingsFile;
    bool m_archivioInUso = false;
};

// The administrator login every connection of the library uses. The password
// is the product's default unless VARDOF_DB_PASSWORD gives another.
QString adminPassword();
QStringList adminLoginParams();
QStringList creationParams();

} // namespace vardof::context
