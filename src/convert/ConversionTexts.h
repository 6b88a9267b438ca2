/*
 * Keeps every user-facing text as an inline function that returns a QString, with the variable
 * parts filled in through QString::arg. When arg receives several strings at once, it fills %2, %3
 * and so on in a single pass. Because of that, a source value that itself contains "%3" is copied
 * as it is and not substituted again.
 */
#pragma once

// The Italian texts of the conversion tool, in one place so that the window,
// the command line and the tests use the very same words.

#include <QString>

namespace vardof::convert::texts {

// Checks before a conversion.
inline QString sourceMissing()
{
    // Returned by checkPaths both when the source path is empty and when it names something that
    // is not a regular file.
    return QStringLiteral("Attenzione: file origine inesistente");
}
inline QString destinationMissing()
{
    return QStringLiteral("Attenzione: si prega di specificare un file di destinazione");
}
inline QString destinationFolderMissing()
{
    return QStringLiteral("Attenzione: il percorso scelto per il file destinazione è inesistente");
}
inline QString destinationIsFolder()
{
    return QStringLiteral("Attenzione: il file destinazione scelto è una cartella");
}
inline QString destinationClashes()
{
    return QStringLiteral("Attenzione: il file destinazione non può coincidere con il file origine, "
                          "con il file di definizione o con il file delle anomalie");
}
// The question asked before a run starts.
inline QString confirmStart()
{
    return QStringLiteral("Avviare la conversione?");
}
// Shown at the end of a run that reported no anomaly.
inline QString noAnomalies()
{
    return QStringLiteral("Non sono state rilevate anomalie");
}
// Used for a run that converted every line; a run that left lines out uses the next text instead.
inline QString completed()
{
    return QStringLiteral("Elaborazione Completata");
}
// The end of a run that left source lines out: not a completed one.
inline QString completedWithLinesLeftOut(qint64 count)
{
    // Picks the singular sentence for exactly one line; any other count goes into %1, so 3 gives
    // "3 righe non sono state convertite".
    return count == 1
               ? QStringLiteral("Elaborazione terminata: 1 riga non è stata convertita (vedere le anomalie)")
               : QStringLiteral("Elaborazione terminata: %1 righe non sono state convertite (vedere le anomalie)")
                     .arg(count);
}
inline QString interrupted()
{
    return QStringLiteral("Elaborazione interrotta: il file di destinazione non è stato scritto");
}

// Checks before composing a definition.
inline QString composeSourceEmpty()
{
    return QStringLiteral("Attenzione: File Origine mancante");
}
inline QString composeSourceMissing()
{
    return QStringLiteral("Attenzione: File Origine inesistente");
}

// Anomalies: bad values in the source never stop a conversion.
inline QString notNumeric(qint64 row, const QString &field, const QString &value)
{
    // The row is filled first, then the field name and the value together, so text in the value is
    // never read as a marker.
    return QStringLiteral("Riga n. %1, Colonna %2, Il dato: \"%3\" non è numerico").arg(row).arg(field, value);
}
inline QString notDate(qint64 row, const QString &field, const QString &value)
{
    return QStringLiteral("Riga n. %1, Colonna %2, Il dato: \"%3\" non è una data").arg(row).arg(field, value);
}
inline QString holdsSemicolon(qint64 row, const QString &field, const QString &value, const QString &replacement)
{
    // Here %4 is the replacement text the engine writes in place of ";".
    return QStringLiteral("Riga n. %1, Colonna %2, Il dato: \"%3\" contiente il carattere \";\". "
                          "Verrà sostituito con \"%4\"")
        .arg(row)
        .arg(field, value, replacement);
}
inline QString lineTooLong(qint64 row, qint64 length, qint64 longest)
{
    // Gives the row, the line's measured length and the longest accepted length, in that order,
    // for a line that was skipped without being converted.
    return QStringLiteral("Riga n. %1, lunga %2 caratteri: oltre il massimo di %3, la riga non è stata convertita")
        .arg(row)
        .arg(length)
        .arg(longest);
}
// The window lists the first anomalies only; the file has them all.
inline QString lineCutShort(qint64 row, bool delimited)
{
    // The delimited flag chooses the ending to match what ConversionPass compared: the count of
    // ";" in the delimited mode ("has fewer fields"), or the length in the fixed-length mode ("is
    // shorter").
    return QStringLiteral("Riga n. %1, riga incompleta: è l'ultima del file, non ha il fine riga %2 della "
                          "precedente; la riga non è stata convertita")
        .arg(row)
        .arg(delimited ? QStringLiteral("e ha meno campi") : QStringLiteral("ed è più corta"));
}
// `reason`: core::nonCp1252Reason() of the first such character.
inline QString notCp1252(qint64 row, const QString &reason)
{
    return QStringLiteral("Riga n. %1, Il dato %2: sostituito con \"?\"").arg(row).arg(reason);
}
inline QString moreAnomalies(qint64 count, const QString &file)
{
    // The count here covers only the anomalies the window did not show; the file named is the one
    // that lists them all.
    return QStringLiteral("... e altre %1 anomalie, elencate tutte nel file \"%2\"").arg(count).arg(file);
}

// Failures that stop a conversion.
inline QString definitionMissing(const QString &path)
{
    return QStringLiteral("Il file di definizione \"%1\" non esiste").arg(path);
}
inline QString definitionUnreadable(const QString &path, const QString &reason)
{
    // Unlike the stopping texts above, these carry the system's reason text after a colon.
    return QStringLiteral("Impossibile leggere il file di definizione \"%1\": %2").arg(path, reason);
}
inline QString sourceUnreadable(const QString &path, const QString &reason)
{
    return QStringLiteral("Impossibile leggere il file origine \"%1\": %2").arg(path, reason);
}
inline QString destinationUnwritable(const QString &path, const QString &reason)
{
    return QStringLiteral("Impossibile scrivere il file destinazione \"%1\": %2").arg(path, reason);
}
inline QString anomaliesUnwritable(const QString &path, const QString &reason)
{
    return QStringLiteral("Impossibile scrivere il file delle anomalie \"%1\": %2").arg(path, reason);
}
inline QString definitionLossy()
{
    // Reports that characters of the definition were written as "?"; it names neither a file nor a
    // line.
    return QStringLiteral("Alcuni caratteri del tracciato non esistono nella codifica dei file di Windows "
                          "e sono stati scritti come \"?\"");
}
inline QString definitionNotText(const QString &path)
{
    // Used when the definition file contains NUL bytes.
    return QStringLiteral("Il file di definizione \"%1\" contiene caratteri nulli: non è un file di testo "
                          "nella codifica di Windows. Salvarlo come testo ANSI e riprovare")
        .arg(path);
}
inline QString definitionNotCp1252(const QString &path, const QString &encoding)
{
    // The encoding argument names the encoding the definition was found in.
    return QStringLiteral("Il file di definizione \"%1\" è in %2 e contiene caratteri che non esistono nella "
                          "codifica di Windows. Salvarlo come testo ANSI e riprovare")
        .arg(path, encoding);
}
inline QString definitionUnwritable(const QString &path, const QString &reason)
{
    return QStringLiteral("Impossibile scrivere il file di definizione \"%1\": %2").arg(path, reason);
}
// A definition line that cannot be applied, named by its line in the file.
inline QString definitionError(int lineNumber, const QString &lineText, const QString &reason)
{
    // The engine passes the definition line already run through visible(), together with its line
    // number in the definition file.
    return QStringLiteral("Errore nella riga %1 del file di definizione (\"%2\"): %3")
        .arg(lineNumber)
        .arg(lineText, reason);
}
inline QString notANumber(const QString &what, const QString &value)
{
    // The `what` argument is one of the phrases below, for example fieldNumber(), which gives "il
    // numero di campo \"x\" non è un numero valido".
    return QStringLiteral("%1 \"%2\" non è un numero valido").arg(what, value);
}
inline QString notValid(const QString &what, const QString &value)
{
    return QStringLiteral("%1 \"%2\" non è un valore valido").arg(what, value);
}
inline QString startPosition()
{
    return QStringLiteral("la posizione iniziale");
}
inline QString fieldLength()
{
    return QStringLiteral("la lunghezza del campo");
}
inline QString fieldNumber()
{
    return QStringLiteral("il numero di campo");
}
inline QString fieldBeyondLine(int field, qint64 row, int fieldsInRow)
{
    // The CSV engine passes the number of parts its split produced as fieldsInRow, so a trailing
    // ";" does not count as a field.
    return QStringLiteral("il campo %1 non esiste nella riga n. %2 del file origine, che ha %3 campi")
        .arg(field)
        .arg(row)
        .arg(fieldsInRow);
}

} // namespace vardof::convert::texts
