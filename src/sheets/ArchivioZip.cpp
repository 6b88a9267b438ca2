/*
 * Reads entries of a zip archive with minizip, while the archive file itself is opened and read by
 * QFile through the callback table that apri hands to unzOpen2_64. The callbacks get the address
 * of m_percorso as their opaque value, so that member must stay unchanged while the archive is
 * open. apriVoce finds an entry and wraps minizip's current-file stream in a Voce device. Only one
 * Voce exists at a time, and it writes its failures straight into the archive's m_errore.
 * leggiTutta drains such a device into a byte array and reports success by whether m_errore stayed
 * empty.
 */
#include "sheets/ArchivioZip.h"

#include <QFile>

#include <ioapi.h>
#include <unzip.h>

namespace vardof::sheets {

namespace {

// Any code not named here still appears in the reason, by its number.
QString motivoZip(int rc)
{
    switch (rc) {
    case UNZ_CRCERROR: return QStringLiteral("controllo di integrità non superato");
    case UNZ_BADZIPFILE: return QStringLiteral("archivio zip non valido");
    case UNZ_ERRNO: return QStringLiteral("errore di lettura");
    default: return QStringLiteral("dati compressi danneggiati (codice %1)").arg(rc);
    }
}

// The archive's file read through QFile, not by minizip's own fopen: its
// name is the QString the user chose, whatever characters it has (an 8-bit
// name would lose those outside the system's code page on Windows).
voidpf ZCALLBACK apriFile(voidpf percorso, const void *, int modo)
{
    // Only reading is served; a request to write or create gets nullptr, which minizip takes as a
    // failed open.
    if ((modo & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    // The pointer is &m_percorso, set as the opaque value in apri; the QFile made here belongs to
    // minizip's handle until chiudiFile deletes it.
    auto *f = new QFile(*static_cast<const QString *>(percorso));
    if (!f->open(QIODevice::ReadOnly)) {
        delete f;
        return nullptr;
    }
    return f;
}

uLong ZCALLBACK leggiFile(voidpf, voidpf file, void *dati, uLong quanti)
{
    const qint64 n = static_cast<QFile *>(file)->read(static_cast<char *>(dati), qint64(quanti));
    // A QFile error (-1) becomes 0 bytes, a short read for minizip.
    return n < 0 ? 0 : uLong(n);
}

uLong ZCALLBACK scriviFile(voidpf, voidpf, const void *, uLong)
{
    // Nothing is ever written; 0 reports no bytes taken.
    return 0;
}

ZPOS64_T ZCALLBACK posizioneFile(voidpf, voidpf file)
{
    return ZPOS64_T(static_cast<QFile *>(file)->pos());
}

long ZCALLBACK spostaFile(voidpf, voidpf file, ZPOS64_T scarto, int origine)
{
    auto *f = static_cast<QFile *>(file);
    qint64 da = 0;
    // The origin becomes an absolute base for the offset, e.g. SEEK_END with offset 0 on a
    // 1000-byte file seeks to 1000; 0 means success, -1 failure.
    switch (origine) {
    case ZLIB_FILEFUNC_SEEK_SET: da = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: da = f->pos(); break;
    case ZLIB_FILEFUNC_SEEK_END: da = f->size(); break;
    default: return -1;
    }
    return f->seek(da + qint64(scarto)) ? 0 : -1;
}

int ZCALLBACK chiudiFile(voidpf, voidpf file)
{
    // Frees the QFile allocated by apriFile; unzClose reaches it.
    delete static_cast<QFile *>(file);
    return 0;
}

int ZCALLBACK erroreFile(voidpf, voidpf file)
{
    return static_cast<QFile *>(file)->error() == QFileDevice::NoError ? 0 : 1;
}

} // namespace

// One entry of the archive, inflated as it is read. A failure of minizip
// (a damaged stream, a checksum that does not match at the end) ends the
// device with the reason kept in the archive.
class ArchivioZip::Voce : public QIODevice
{
public:
    // m_errore refers to the archive's own field; the archive drops its Voce in chiudi before
    // unzClose.
    Voce(void *zip, QString &errore) : m_zip(zip), m_errore(errore) { }
    // Dropping the device mid-read still closes minizip's current file.
    ~Voce() override { close(); }
    bool isSequential() const override { return true; }
    bool apri()
    {
        // Opens the entry that unzLocateFile made current; apriVoce calls contiene first for that
        // reason.
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return false;
        m_aperta = true;
        return open(QIODevice::ReadOnly);
    }
    void close() override
    {
        // m_aperta is already false after readData closed the entry at its end, so the entry is
        // not closed twice.
        if (m_aperta) {
            unzCloseCurrentFile(m_zip);
            m_aperta = false;
        }
        QIODevice::close();
    }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        // After the end or a failure, every later read returns -1.
        if (!m_aperta || m_finita)
            return -1;
        // QIODevice asks for nothing at times: no end of the stream.
        if (max <= 0)
            return 0;
        // Each request is capped at 1 << 30 bytes, so the count fits the int that
        // unzReadCurrentFile returns.
        const int n = unzReadCurrentFile(m_zip, data, unsigned(std::min<qint64>(max, 1 << 30)));
        if (n > 0)
            return n;
        // 0 is the end of the entry and a negative value is a failure; either way the device is
        // finished.
        m_finita = true;
        if (n < 0) {
            m_fallita = true;
            m_errore = motivoZip(n);
            return -1;
        }
        // The end: the checksum of what was inflated is checked here.
        const int rc = unzCloseCurrentFile(m_zip);
        m_aperta = false;
        if (rc != UNZ_OK) {
            m_fallita = true;
            m_errore = motivoZip(rc);
        }
        return -1;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    void *m_zip;
    QString &m_errore;
    bool m_aperta = false;
    bool m_finita = false;
    bool m_fallita = false;
};

ArchivioZip::ArchivioZip() = default;

ArchivioZip::~ArchivioZip()
{
    chiudi();
}

bool ArchivioZip::apri(const QString &percorso)
{
    // Closing first drops any open entry and any earlier archive, so the same object can be
    // reopened.
    chiudi();
    m_percorso = percorso;
    zlib_filefunc64_def funzioni{};
    funzioni.zopen64_file = apriFile;
    funzioni.zread_file = leggiFile;
    funzioni.zwrite_file = scriviFile;
    funzioni.ztell64_file = posizioneFile;
    funzioni.zseek64_file = spostaFile;
    funzioni.zclose_file = chiudiFile;
    funzioni.zerror_file = erroreFile;
    funzioni.opaque = &m_percorso;
    m_zip = unzOpen2_64(&m_percorso, &funzioni);
    return m_zip != nullptr;
}

void ArchivioZip::chiudi()
{
    // The entry goes before the archive, because closing it calls unzCloseCurrentFile on m_zip.
    m_voce.reset();
    if (m_zip)
        unzClose(m_zip);
    m_zip = nullptr;
}

bool ArchivioZip::contiene(const QString &voce) const
{
    // Searches case-sensitively (1) by the UTF-8 name. On success it also makes the entry current,
    // which apriVoce relies on.
    return m_zip && unzLocateFile(m_zip, voce.toUtf8().constData(), 1) == UNZ_OK;
}

QIODevice *ArchivioZip::apriVoce(const QString &voce)
{
    m_voce.reset();
    // Cleared so that errore() speaks only of this entry.
    m_errore.clear();
    if (!contiene(voce))
        return nullptr;
    m_voce = std::make_unique<Voce>(m_zip, m_errore);
    if (!m_voce->apri()) {
        m_errore = QStringLiteral("voce \"%1\" illeggibile").arg(voce);
        m_voce.reset();
        return nullptr;
    }
    return m_voce.get();
}

bool ArchivioZip::leggiTutta(const QString &voce, QByteArray &dati)
{
    dati.clear();
    QIODevice *d = apriVoce(voce);
    if (!d)
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = d->read(buffer, sizeof buffer);
        // read returns -1 both at the end and on a failure; m_errore tells the two apart below.
        if (n <= 0)
            break;
        dati.append(buffer, n);
    }
    m_voce.reset();
    return m_errore.isEmpty();
}

} // namespace vardof::sheets
