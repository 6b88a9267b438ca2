#pragma once

// Lines of an import data file. The files come from other programs: mostly
// the Windows code page, sometimes UTF-8 (with or without the byte-order
// mark), now and then with binary garbage, with CR LF, LF or CR line ends.
// The encoding is the whole file's, found by the preliminary count
// (contaRigheDati), which reads the file anyway: a line is never decoded
// one way and its neighbour another; so is the line end (a lone CR in a CR
// LF file is part of its value). A line holding control bytes (NUL, and the
// C0 controls other than TAB and that CR) is flagged so that the run can
// report it instead of storing garbage; so is a line decoded from UTF-8
// that holds a character the archive's code page cannot store, and a last
// line that was cut short.
//
// A spreadsheet (sheets::eFoglio: .xlsx, .ods, .xls) is read through the
// same calls, a sheet row for a line: readLine() gives no text, celle()
// its typed cells, lineNumber() the sheet's row number; its raw line (for
// the rejects) is its cells joined by ";". A sheet found damaged while it
// is read ends the lines with errore() set.

#include "platform/TextFile.h"
#include "sheets/LettoreFoglio.h"

#include <QString>

#include <memory>
#include <vector>

namespace vardof::importcsv {

class DataFileReader
{
public:
    // With `saltaPrimaRiga` the first line (a header) is no example of how
    // the fields are written.
    // `foglio`: the sheet of a spreadsheet (name or number; empty for the
    // first).
    bool open(const QString &path, platform::TextEncoding codifica = platform::TextEncoding::Cp1252,
              bool saltaPrimaRiga = false, const QString &foglio = QString());
    void close() { m_reader.close(); }

    // False at the end of the file.
    bool readLine(QString &line, bool &nonValida);
    qint64 lineNumber() const { return m_foglio ? m_numeroRiga : m_reader.lineNumber(); }
    // The bytes of the last line read as they stand in the file (without
    // the line end and the UTF-8 mark), for the rejects file; kept for a
    // sheet only when asked.
    QByteArrayView rawLine() const { return QByteArrayView(m_raw).sliced(m_rawStart); }
    void conservaGrezza(bool si) { m_conservaGrezza = si; }
    bool foglio() const { return m_foglio != nullptr; }
    const std::vector<sheets::Cella> &celle() const { return m_celle; }
    // Why a spreadsheet could not be read to its end; empty.
    QString errore() const { return m_foglio ? m_foglio->errore() : QString(); }
    // The last line read may hold a character that CP1252 cannot store
    // (only a UTF-8 file can): the run looks at its values.
    bool fuoriCp1252() const { return m_fuoriCp1252; }
    // The last line read is the file's last, has no line end and fewer
    // fields than the line before it: a transfer cut short. Stored, it
    // would set the missing columns of an existing row to NULL.
    bool incompleta() const { return m_incompleta; }
    // The last line read has no line end (only the file's last can lack it).
    bool senzaFineRiga() const { return !m_foglio && !m_reader.lineEnded(); }
    // The last line read has no line end and its last field is written in
    // a shorter form than the same field on every line before it: fewer
    // groups of digits, or a shorter last group ("01/01/20" where the file
    // writes "01/01/2026", "12,5" where it writes "12,50"). A transfer cut
    // inside that field; whether the form matters is the column's to say.
    bool ultimoCampoPiuCorto() const { return m_ultimoPiuCorto; }

private:
    struct Forma
    {
        int gruppi = 0;
        int ultimo = 0;
    };
    void notaForma(size_t indice, Forma forma);
    bool rigaFoglio();

    platform::TextLineReader m_reader{1 << 20};
    platform::TextEncoding m_codifica = platform::TextEncoding::Cp1252;
    QByteArray m_raw;
    qsizetype m_rawStart = 0;
    qsizetype m_separatoriPrecedente = -1;
    bool m_fuoriCp1252 = false;
    bool m_incompleta = false;
    bool m_ultimoPiuCorto = false;
    bool m_saltaPrimaRiga = false;
    bool m_conservaGrezza = true;
    std::unique_ptr<sheets::LettoreFoglio> m_foglio;
    std::vector<sheets::Cella> m_celle;
    qint64 m_numeroRiga = 0;
    // Per field: the shortest form of it among the lines whose last field
    // it was; {-1, -1} for none yet.
    std::vector<Forma> m_formeUltimo;
};

enum class FileDati { Testo, NonTesto, Illeggibile };

// The check every reader of delimited files makes before anything is done
// with one (platform::textFileKind); a few stray control bytes leave the
// file text, and those lines are refused one by one. `errore` gets the
// system's reason when the file cannot be read.
FileDati esaminaFileDati(const QString &path, QString *errore = nullptr);

// Data lines of a file, that is physical lines as the reader splits them
// (a final line end does not start another), less the first when it is
// skipped. -1 when unreadable. `codifica` gets the file's encoding, found
// in the same pass.
// A spreadsheet's rows are counted up to the last holding a value, in the
// sheet `foglio`; -1 with `errore` when it cannot be read to its end.
qint64 contaRigheDati(const QString &path, bool saltaPrimaRiga, platform::TextEncoding *codifica = nullptr,
                      const QString &foglio = QString(), QString *errore = nullptr);

} // namespace vardof::importcsv
