#pragma once

// LibreOffice as the exports use it: where its programs are, and its
// soffice run hidden and headless in a private profile, through the
// platform's processes (platform/Process.h). Two users: the conversion of a
// CSV into a workbook (TSofficeConvertTo, the XLS exports) and the merge
// into a template (UnioneModello).
//
// A soffice run can be stopped by the caller and is stopped at its time
// limit; either way it is killed with every process it started. Failures
// come back as results and texts in Italian; nothing here talks to the
// user.

#include "platform/Process.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace vardof::output {

// The folder of LibreOffice's soffice program when it can be found: beside
// `programma` when that names one of LibreOffice's programs, else where
// platform::findLibreOffice() finds it (the search path, the usual install
// folders). Empty when none is found.
QString cercaDirLibreOffice(const QString &programma = QString());

// The spreadsheet program offered when the user has set none: LibreOffice
// Calc beside the soffice found, else that soffice (it opens a workbook in
// Calc). Empty when LibreOffice is not installed.
QString programmaLibreOfficeCalc();

// The soffice program of a folder.
QString programmaSoffice(const QString &dir);

// A folder given as LibreOffice's, checked before anything is read: the
// first problem as the user reads it, empty when it may be used.
QString verificaDirLibreOffice(const QString &dir);

// A profile of our own (in the temporary folder, one per user and per
// `uso`): a LibreOffice the user has open would otherwise take the request
// and leave it undone. `uso` empty for the conversions.
QString profiloLibreOffice(const QString &uso = QString());
// The argument that points soffice at a profile folder.
QString argomentoProfilo(const QString &profilo);

// Runs soffice within `limiteMs`, asking `continua` while it works (false
// stops it). LibreOffice's first start with a new profile may lay the
// profile out and end without doing the work: when a run that ended by
// itself has not `fatto()`, it runs once more within what is left of the
// limit.
platform::ProcessResult eseguiSoffice(const QString &programma, const QStringList &argomenti, int limiteMs,
                                      const std::function<bool()> &fatto, const platform::KeepRunning &continua);

// The time a conversion of a CSV of `byte` bytes may take: 5 minutes and
// one more for every 10 MB, at most 2 hours.
int limiteConversioneMs(qint64 byte);

// The LibreOffice converter: a CSV (separator, text delimiter, UTF-8) or a
// workbook to XLS or XLSX, run as a hidden headless process.
class TSofficeConvertTo
{
public:
    TSofficeConvertTo(); // DirProgramma from cercaDirLibreOffice()

    QString DirProgramma;
    int Formato = 0;            // 0 XLS, 1 XLSX
    int Separatore = 59;        // ';'
    int DelimitatoreTesto = 34; // '"'
    int PrimaRiga = 1;
    bool CampiTraVirgoletteComeTesto = true;
    int SetCaratteri = 76; // UTF-8
    // Per-column formats of the import ("1/2/2/1": column/format pairs, 1
    // standard, 2 text); empty: standard everywhere.
    QString FormatiColonne;
    QString FileIngresso; // a CSV (".csv", ".txt": read with the options above) or a workbook
    QString FileUscita;
    // Where LibreOffice writes its file before it goes to FileUscita; empty:
    // FileIngresso's folder.
    QString CartellaUscita;

    // How long LibreOffice may take before it is stopped; 0: by the size of
    // FileIngresso (limiteConversioneMs). A sheet of a million rows takes it
    // minutes; a LibreOffice waiting for an answer nobody can give (a hidden
    // dialog, a stale profile lock) takes forever.
    int LimiteMs = 0;

    // The first problem that stops the conversion, as the user reads it;
    // empty when it may run.
    QString Verifica() const;
    // The program and arguments of the conversion.
    QString programma() const;
    QStringList argomenti() const;
    // Converts, puts the result at FileUscita; false with errore().
    // `continua` is asked while LibreOffice works; false stops it
    // (interrotta() then tells so). A stopped or timed-out LibreOffice is
    // killed and leaves no file, neither its own nor at FileUscita.
    bool Converti(const std::function<bool()> &continua = {});
    const QString &errore() const { return m_errore; }
    bool interrotta() const { return m_interrotta; }

private:
    QString m_errore;
    bool m_interrotta = false;
};

} // namespace vardof::output
