#include "sheets/FoglioXls.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryFile>

#include <freexl.h>

namespace vardof::sheets {

namespace {

// Codes not singled out keep their number in the message.
QString motivoFreexl(int rc)
{
    switch (rc) {
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("memoria insufficiente");
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR: return QStringLiteral("errore di lettura");
    default: return QStringLiteral("struttura non valida (codice FreeXL %1)").arg(rc);
    }
}

// Whether the C library's file functions reach `percorso` by its 8-bit
// name: on Windows, not when it has characters outside the system's code
// page.
bool raggiungibile(const QString &percorso)
{
    // Encoding to the local 8-bit form and decoding back gives the same string only when no
    // character was lost, so a false result means FreeXL would open another name or none.
    return QFile::decodeName(QFile::encodeName(percorso)) == percorso;
}

} // namespace

FoglioXls::FoglioXls() = default;

FoglioXls::~FoglioXls()
{
    // m_xls stays null when freexl_open failed, so only a handle FreeXL gave is closed.
    if (m_xls)
        freexl_close(m_xls);
}

bool FoglioXls::apri(const QString &percorso, QString &errore)
{
    // FreeXL opens its file by an 8-bit name: a name it would not reach is
    // read from a copy in the temporary folder.
    QString letto = percorso;
    if (!raggiungibile(percorso)) {
        // The copy is kept as a member, because QTemporaryFile deletes its file when destroyed and
        // the copy must last while FreeXL reads it.
        m_copia = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/vardof-XXXXXX.xls"));
        QFile origine(percorso);
        if (!origine.open(QIODevice::ReadOnly) || !m_copia->open()) {
            // Whether origine is open tells which of the two opens failed, and so whose error text
            // is reported.
            errore = QStringLiteral("copia per la lettura non riuscita: %1")
                         .arg(origine.isOpen() ? m_copia->errorString() : origine.errorString());
            return false;
        }
        while (!origine.atEnd()) {
            // The copy goes in 1 << 20 = 1,048,576 byte pieces. An empty piece before atEnd is a
            // read failure; a short write is a failure of the copy.
            const QByteArray pezzo = origine.read(1 << 20);
            if (pezzo.isEmpty() || m_copia->write(pezzo) != pezzo.size()) {
                errore = QStringLiteral("copia per la lettura non riuscita: %1")
                             .arg(pezzo.isEmpty() ? origine.errorString() : m_copia->errorString());
                return false;
            }
        }
        m_copia->close();
        // Closing flushes the copy, and the file keeps its name, so FreeXL can open it.
        letto = m_copia->fileName();
        // The temporary folder's own name can have unreachable characters too, which leaves FreeXL
        // no name it could open.
        if (!raggiungibile(letto)) {
            errore = QStringLiteral("il nome del file e quello della cartella temporanea (%1) hanno caratteri che la "
                                    "lettura dei file XLS non gestisce: spostare il file in una cartella dal nome "
                                    "semplice")
                         .arg(QDir::toNativeSeparators(QDir::tempPath()));
            return false;
        }
    }
    const int rc = freexl_open(QFile::encodeName(letto).constData(), &m_xls);
    if (rc != FREEXL_OK) {
        m_xls = nullptr;
        errore = motivoFreexl(rc);
        return false;
    }
    unsigned int info = 0;
    // A failed query counts as not protected. The handle stays open until the destructor closes
    // it.
    if (freexl_get_info(m_xls, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        errore = QStringLiteral("cifrato");
        return false;
    }
    unsigned int fogli = 0;
    // The result is not checked: if the query fails, fogli stays 0 and the empty-workbook error
    // below follows.
    freexl_get_info(m_xls, FREEXL_BIFF_SHEET_COUNT, &fogli);
    for (unsigned int i = 0; i < fogli; ++i) {
        const char *nome = nullptr;
        freexl_get_worksheet_name(m_xls, quint16(i), &nome);
        // A sheet whose name FreeXL does not give still takes its place as an empty name, so list
        // indexes keep matching FreeXL's sheet indexes.
        m_nomi << QString::fromUtf8(nome ? nome : "");
    }
    if (m_nomi.isEmpty()) {
        errore = QStringLiteral("la cartella di lavoro non ha fogli");
        return false;
    }
    return true;
}

bool FoglioXls::inizia(int indice, QString &errore)
{
    m_errore.clear();
    m_riga = 0;
    if (freexl_select_active_worksheet(m_xls, quint16(indice)) != FREEXL_OK
        || freexl_worksheet_dimensions(m_xls, &m_righe, &m_colonne) != FREEXL_OK) {
        // m_nomi.value gives an empty name for an index outside the list.
        errore = QStringLiteral("manca il foglio \"%1\"").arg(m_nomi.value(indice));
        return false;
    }
    return true;
}

bool FoglioXls::prossima(qint64 &numero, std::vector<Cella> &celle)
{
    while (m_riga < m_righe) {
        const quint32 r = m_riga++;
        // Each row starts with m_colonne empty cells. A cell FreeXL cannot read, or one of a type
        // not handled below, stays empty.
        celle.assign(m_colonne, Cella());
        size_t usate = 0;
        for (quint16 k = 0; k < m_colonne; ++k) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(m_xls, r, k, &v) != FREEXL_OK)
                continue;
            Cella &c = celle[k];
            switch (v.type) {
            case FREEXL_CELL_INT:
                c.tipo = Cella::Numero;
                c.testo = QString::number(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                c.tipo = Cella::Numero;
                // This is the shortest text that reads back as the same double: 0.1 gives "0.1".
                // When testoNumero gives nothing, the cell keeps the Numero type with empty text.
                c.testo = testoNumero(QString::number(v.value.double_value, 'g', QLocale::FloatingPointShortest))
                              .value_or(QString());
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                c.tipo = Cella::Testo;
                c.testo = QString::fromUtf8(v.value.text_value);
                break;
            case FREEXL_CELL_DATE:
                c.tipo = Cella::Data;
                // FreeXL gives dates as "yyyy-MM-dd" text, which is parsed so testoData can write
                // it in this program's form.
                c.testo = testoData(QDate::fromString(QString::fromLatin1(v.value.text_value), Qt::ISODate));
                break;
            case FREEXL_CELL_DATETIME:
                c.tipo = Cella::DataOra;
                c.testo = testoDataOra(QDateTime::fromString(QString::fromLatin1(v.value.text_value),
                                                             QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                break;
            case FREEXL_CELL_TIME:
                c.tipo = Cella::Ora;
                c.testo = QString::fromLatin1(v.value.text_value);
                break;
            default: continue;
            }
            // usate ends one past the last column that got a value. With values in columns 0 and
            // 2, usate is 3 and column 1 stays an empty cell.
            usate = size_t(k) + 1;
        }
        // Rows without any value are never returned. The loop moves on to the next one.
        if (usate == 0)
            continue;
        celle.resize(usate);
        // FreeXL counts rows from 0, the number given counts from 1.
        numero = qint64(r) + 1;
        return true;
    }
    return false;
}

} // namespace vardof::sheets
