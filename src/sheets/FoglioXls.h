#pragma once

// An XLS workbook (the binary BIFF format of the older spreadsheets),
// read by FreeXL: the workbook is loaded whole when opened (the format
// holds at most 65,536 rows of 256 columns), dates come already told from
// numbers by their formats.

#include "sheets/SorgenteFoglio.h"

#include <memory>

class QTemporaryFile;

namespace vardof::sheets {

class FoglioXls : public SorgenteFoglio
{
public:
    FoglioXls();
    ~FoglioXls() override;
    bool apri(const QString &percorso, QString &errore) override;
    QStringList fogli() const override { return m_nomi; }
    bool inizia(int indice, QString &errore) override;
    bool prossima(qint64 &numero, std::vector<Cella> &celle) override;
    QString errore() const override { return m_errore; }

private:
    // The copy FreeXL reads when the file's own name cannot be given to it.
    std::unique_ptr<QTemporaryFile> m_copia;
    const void *m_xls = nullptr;
    QStringList m_nomi;
    quint32 m_righe = 0;
    quint16 m_colonne = 0;
    quint32 m_riga = 0;
    QString m_errore;
};

} // namespace vardof::sheets
