#pragma once

// An XLSX workbook (Office Open XML): the workbook part and its relations
// name the sheets and their parts; the shared strings and the cell formats
// are read whole at the start (the formats tell a date from a number); a
// sheet's rows are read one at a time from the inflating device of its
// part by the byte scanner (sheets/ScansioneTag.h), the same pass giving
// the count and the rows.

#include "sheets/ArchivioZip.h"
#include "sheets/SorgenteFoglio.h"

#include <memory>

namespace vardof::sheets {

class ScansioneTag;

class FoglioXlsx : public SorgenteFoglio
{
public:
    FoglioXlsx();
    ~FoglioXlsx() override;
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
    bool apriFoglio(int indice);
    // The next row of the sheet opened: false at its end or on a failure.
    // `celle` null only counts the row (its number, whether a cell holds a
    // value), by the same rules as reading it.
    bool riga(std::vector<Cella> *celle, bool &conValore);
    // One cell, `tag` its opening tag.
    bool cella(QByteArrayView tag, std::vector<Cella> *celle, int &colonna, bool &conValore);
    // The cell's value by its kind (a TipoCella) and format.
    void tipizza(Cella &c, quint8 tipo, int stile, const QString &valore) const;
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
    std::unique_ptr<ScansioneTag> m_scansione;
    bool m_datiChiusi = false;
    QString m_valore;
    qint64 m_riga = 0;
    QString m_errore;
};

} // namespace vardof::sheets
