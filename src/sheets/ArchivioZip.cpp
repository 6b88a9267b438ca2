#include "sheets/ArchivioZip.h"

#include <QFile>

#include <unzip.h>

namespace vardof::sheets {

namespace {

QString motivoZip(int rc)
{
    switch (rc) {
    case UNZ_CRCERROR: return QStringLiteral("controllo di integrità non superato");
    case UNZ_BADZIPFILE: return QStringLiteral("archivio zip non valido");
    case UNZ_ERRNO: return QStringLiteral("errore di lettura");
    default: return QStringLiteral("dati compressi danneggiati (codice %1)").arg(rc);
    }
}

} // namespace

// One entry of the archive, inflated as it is read. A failure of minizip
// (a damaged stream, a checksum that does not match at the end) ends the
// device with the reason kept in the archive.
class ArchivioZip::Voce : public QIODevice
{
public:
    Voce(void *zip, QString &errore) : m_zip(zip), m_errore(errore) { }
    ~Voce() override { close(); }
    bool isSequential() const override { return true; }
    bool apri()
    {
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return false;
        m_aperta = true;
        return open(QIODevice::ReadOnly);
    }
    void close() override
    {
        if (m_aperta) {
            unzCloseCurrentFile(m_zip);
            m_aperta = false;
        }
        QIODevice::close();
    }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        if (!m_aperta || m_finita)
            return -1;
        // QIODevice asks for nothing at times: no end of the stream.
        if (max <= 0)
            return 0;
        const int n = unzReadCurrentFile(m_zip, data, unsigned(std::min<qint64>(max, 1 << 30)));
        if (n > 0)
            return n;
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
    chiudi();
    m_zip = unzOpen64(QFile::encodeName(percorso).constData());
    return m_zip != nullptr;
}

void ArchivioZip::chiudi()
{
    m_voce.reset();
    if (m_zip)
        unzClose(m_zip);
    m_zip = nullptr;
}

bool ArchivioZip::contiene(const QString &voce) const
{
    return m_zip && unzLocateFile(m_zip, voce.toUtf8().constData(), 1) == UNZ_OK;
}

QIODevice *ArchivioZip::apriVoce(const QString &voce)
{
    m_voce.reset();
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
        if (n <= 0)
            break;
        dati.append(buffer, n);
    }
    m_voce.reset();
    return m_errore.isEmpty();
}

} // namespace vardof::sheets
