#pragma once

// An XLSX workbook (Office Open XML): the workbook part and its relations
// name the sheets and their parts; the shared strings and the cell formats
// are read whole at the start (the formats tell a date from a number); a
// sheet's rows are read one at a time by QXmlStreamReader from the
// inflating device of its part.

#include "sheets/ArchivioZip.h"
#include "sheets/SorgenteFoglio.h"

#include <QXmlStreamReader>

#include <memory>

namespace vardof::sheets {

class FoglioXlsx : public SorgenteFoglio
{
public:
    bool apri(const QString &percorso, QString &errore) override;
    QStringList fogli() const override { return m_nomi; }
    bool inizia(int indice, QString &errore) override;
    bool prossima(qint64 &numero, std::vector<Cella> &celle) override;
    QString errore() const override { return m_errore; }
    qint64 ultimaRiga(int indice) override;

private:
    bool leggiCartella(QString &errore);
    bool leggiStili();
    bool leggiStringhe();
    // One cell, its element being the reader's current one.
    void cella(std::vector<Cella> &celle, int &colonna, bool &conValore);
    bool fallito();

    ArchivioZip m_zip;
    QStringList m_nomi;
    QStringList m_parti;
    QString m_stili;
    QString m_stringhe;
    bool m_1904 = false;
    std::vector<QString> m_condivise;
    // Per cell format (the "s" of a cell): 0 a number, else the part of a
    // date it shows (1 + ParteData).
    std::vector<quint8> m_formatiData;
    std::unique_ptr<QXmlStreamReader> m_xml;
    qint64 m_riga = 0;
    QString m_errore;
};

} // namespace vardof::sheets
