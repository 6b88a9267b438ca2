#pragma once

// The lines of a data file made ready for the statements, by the one
// reading loop of the import's passes. Everything a line needs is decided
// here, once: whether it can be stored at all (control bytes, cut short,
// characters the archive cannot store), its key values, every column's
// value converted with the message that tells a value that does not
// convert. The writing side then only binds, runs and reports.
//
// A PreparazioneRighe is fixed when made and only read afterwards: the
// second thread that reads and prepares the lines while the blocks run
// shares nothing else with the thread that writes. A prepared line goes
// over whole (RigaPronta, moved): the writing side owns it from then on.

#include "import/DataFileReader.h"
#include "import/ImportScript.h"

#include "db/ValueText.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

namespace vardof::importcsv {

// The fields of one line, as views into it, or the cells of a sheet row
// (their texts kept here). Fields past the end read empty.
class Campi
{
public:
    void dividi(QStringView riga);
    // The cells of a sheet row, the line-break tag (when given) turned into
    // CR LF in its texts.
    void daCelle(const std::vector<sheets::Cella> &celle, const QString &tagCR);
    QStringView operator[](int indice) const
    {
        return indice >= 0 && size_t(indice) < m_campi.size() ? m_campi[size_t(indice)] : QStringView();
    }
    int size() const { return int(m_campi.size()); }
    // A text cell of a sheet: read, where its column is no text, by the one
    // reading of typed values ("1.500,50"), as typed by hand.
    bool daLeggere(int indice) const
    {
        return indice >= 0 && size_t(indice) < m_daLeggere.size() && m_daLeggere[size_t(indice)];
    }
    // A date and time cell of a sheet (its time may be midnight).
    bool dataOra(int indice) const
    {
        return indice >= 0 && size_t(indice) < m_dataOra.size() && m_dataOra[size_t(indice)];
    }

private:
    std::vector<QStringView> m_campi;
    std::vector<QString> m_testi;
    std::vector<bool> m_daLeggere;
    std::vector<bool> m_dataOra;
};

// One data line of a pass, ready for the statements.
struct RigaPronta
{
    enum Stato : quint8 {
        Pronta,
        // Not stored, and counted as failed: control bytes, a last line cut
        // short, a character the archive cannot store (motivo says which).
        // The duplicate pass also leaves out a line with a key that holds
        // control characters this way: the import pass reports it.
        Rifiutata,
        // A key that does not convert or holds control characters: the line
        // is skipped (motivo); in the duplicate pass, the run stops.
        ChiaveNonValida,
    };
    Stato stato = Pronta;
    qint64 numero = 0;
    QString motivo;
    // The line as in the file, kept only when rejects are written.
    QByteArray grezza;
    // Per column: the value it receives and, for a value that does not
    // convert, the message written if the value is sent.
    std::vector<db::FieldValue> valori;
    std::vector<QString> messaggi;
    std::vector<db::FieldValue> chiavi;
    // With the duplicate check: every key converted (chiavi holds them
    // all), and the key fields as the line has them, for the messages.
    bool chiaviValide = false;
    QStringList testiChiave;
};

class PreparazioneRighe
{
public:
    enum class Passo {
        // Keys only, as the file has them (the line-break tag is left
        // alone): the duplicate pass fills TMP_DUPLICATI with them.
        Duplicati,
        Import,
    };
    struct Opzioni
    {
        Passo passo = Passo::Import;
        // A key that does not convert skips the line (the statements look
        // the row up by its keys).
        bool chiaviDecidono = false;
        // Text keys are only checked, not kept: nothing binds them (adding
        // only, the insert itself tells a key that is there).
        bool chiaviSoloVerificate = false;
        // The duplicate check looks each line up by its keys.
        bool conDuplicati = false;
        // The rejects are written: each line keeps its bytes.
        bool conGrezza = false;
        bool saltaPrimaRiga = false;
    };

    PreparazioneRighe(const TParametriScript &parametri, const QList<TCampo> &colonne, const QList<TCampo> &chiavi,
                      const Opzioni &opzioni);

    // The one reading loop: every data line of `file`, in order, prepared
    // and handed to `consegna`, which may keep it by swapping it with a line
    // of its own (whose storage the next line then reuses). Returns false
    // when `consegna` stopped the reading by returning false.
    using Consegna = std::function<bool(RigaPronta &)>;
    bool leggi(DataFileReader &file, const Consegna &consegna) const;
    // The same lines, read and prepared by a second thread in batches while
    // `consegna` runs on this one, in the same order. `file` is that
    // thread's alone until this returns.
    bool leggiSuSecondoFilo(DataFileReader &file, const Consegna &consegna) const;

    void prepara(const DataFileReader &file, QString &testo, bool nonValida, Campi &campi, RigaPronta &riga) const;

private:
    // Why the line just read cannot be stored as it stands (control bytes,
    // cut short), before it is split; empty when it can.
    QString rifiutoDellaRiga(const DataFileReader &file, bool nonValida, qint64 numero) const;
    // A last line without its line end whose last field goes to a date, a
    // time or a decimal column and does not read as one, or is written
    // shorter than on every other line: a transfer cut inside that field
    // ("01/01/20" of "01/01/2026" would be stored as 2020). The message,
    // or empty.
    QString campoTagliato(const DataFileReader &file, const Campi &campi, qint64 numero) const;
    // A value the line would send that holds a character the archive's
    // code page cannot store (only a UTF-8 file has them): the message, or
    // empty. Such a line fails whole, as nothing may become "?" unnoticed.
    QString carattereNonArchiviabile(const Campi &campi, qint64 numero) const;
    // The key values of a line; false (with the message in `motivo`) when
    // one does not convert or holds control characters, `rifiutata` when
    // the line fails for it (a number its column cannot keep as written).
    // With `soloVerifica` text keys are not kept, which spares a copy of each.
    bool chiaviDellaRiga(const Campi &campi, qint64 numero, std::vector<db::FieldValue> &valori, QString &motivo,
                         bool soloVerifica, bool &rifiutata) const;
    void chiaviPerDuplicati(const Campi &campi, RigaPronta &riga) const;
    void valoriDellaRiga(const Campi &campi, RigaPronta &riga) const;
    // A column's value from the line; `messaggio` gets the text that tells
    // a value that does not convert. False when the line cannot be stored
    // for it (a number the column cannot keep as written): `messaggio` is
    // then the line's reason.
    bool valoreColonna(const TCampo &c, const Campi &campi, qint64 numero, db::FieldValue &valore,
                       QString &messaggio) const;
    // The field of `c` converted by its kind; a text cell of a sheet that
    // the file's rules do not take is read as typed by hand.
    std::optional<db::Value> converti(const Campi &campi, const TCampo &c) const;

    const QList<TCampo> m_colonne;
    const QList<TCampo> m_chiavi;
    const QString m_tagCR;
    const Opzioni m_opzioni;
    std::vector<db::FieldValue> m_costanti;
    // Per column: the key read from the same field as the same kind, whose
    // value the column takes instead of converting the field again; -1.
    std::vector<int> m_chiaveStessoCampo;
};

} // namespace vardof::importcsv
