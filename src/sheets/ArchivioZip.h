#pragma once

// The zip container of an XLSX or ODS workbook, read through minizip: the
// names of its entries and one entry at a time as a sequential device
// inflated as it is read, so that a sheet of a million rows never stands
// whole in memory. A damaged entry (a bad checksum, a cut stream) makes
// the device fail with the reason, read by errore().

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

namespace vardof::sheets {

class ArchivioZip
{
public:
    ArchivioZip();
    ~ArchivioZip();
    ArchivioZip(const ArchivioZip &) = delete;
    ArchivioZip &operator=(const ArchivioZip &) = delete;

    // False when the file is no zip or its directory cannot be read (cut).
    bool apri(const QString &percorso);
    void chiudi();
    bool contiene(const QString &voce) const;
    // An entry read whole (the small ones: the workbook, its relations,
    // styles, manifest). False when missing or damaged.
    bool leggiTutta(const QString &voce, QByteArray &dati);
    // The entry as a device; nullptr when missing. One at a time: opening
    // another closes it.
    QIODevice *apriVoce(const QString &voce);
    // Why the last entry could not be read whole ("dati compressi
    // danneggiati", "controllo di integrità non superato"); empty.
    QString errore() const { return m_errore; }

private:
    class Voce;
    QString m_percorso; // read by the file functions while the archive is open
    void *m_zip = nullptr;
    std::unique_ptr<Voce> m_voce;
    QString m_errore;
};

} // namespace vardof::sheets
