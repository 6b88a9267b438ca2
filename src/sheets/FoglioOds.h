#pragma once

// An ODS workbook (OpenDocument): the sheets are the tables of content.xml,
// their names found by a pass over its tags; a sheet's rows are read one at
// a time by QXmlStreamReader from the inflating device, repeated rows and
// cells given as many times as they repeat (empty ones only counted).

#include "sheets/ArchivioZip.h"
#include "sheets/SorgenteFoglio.h"

#include <QXmlStreamReader>

#include <memory>

namespace vardof::sheets {

class FoglioOds : public SorgenteFoglio
{
public:
    bool apri(const QString &percorso, QString &errore) override;
    QStringList fogli() const override { return m_nomi; }
    bool inizia(int indice, QString &errore) override;
    bool prossima(qint64 &numero, std::vector<Cella> &celle) override;
    QString errore() const override { return m_errore; }

private:
    // A row of the table, its element the reader's current one; false for
    // a failure of the stream.
    bool riga(std::vector<Cella> &celle, bool &conValore);
    // One cell's value from its attributes and paragraphs.
    void cella(Cella &c);
    bool fallito();

    ArchivioZip m_zip;
    QStringList m_nomi;
    std::unique_ptr<QXmlStreamReader> m_xml;
    qint64 m_riga = 0;
    // A row with values that repeats: given again this many times.
    qint64 m_ripeti = 0;
    std::vector<Cella> m_ripetuta;
    QString m_errore;
};

} // namespace vardof::sheets
