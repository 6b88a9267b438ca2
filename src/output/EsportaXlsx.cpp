// The XLSX export, written directly by libxlsxwriter in constant memory.

#include "output/EsportaXlsx.h"

#include "output/EsportazioneComune.h"

#include "core/CellFormat.h"

#include <QFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace vardof::output {

namespace {

// A spreadsheet keeps a number in a double: an amount with more digits
// than that still goes as a number (rounded in its last digits, as the
// spreadsheet would round it if typed), so that a SUM over the column
// counts every row. Whole numbers beyond 2^53 are codes more often than
// amounts and go as text, so that no digit of a code is lost; dates a
// spreadsheet cannot count go as text too.
constexpr double kInteroEsatto = 9007199254740992.0;

// The workbook being written: its one sheet "Dati" and the formats of its
// cells. Closed (and so written) by chiudi(), else dropped when it goes.
class CartellaXlsx
{
public:
    CartellaXlsx(const QByteArray &file, const QByteArray &tmpdir) : m_tmpdir(tmpdir)
    {
        lxw_workbook_options opzioni{};
        opzioni.constant_memory = LXW_TRUE;
        opzioni.tmpdir = const_cast<char *>(m_tmpdir.constData());
        opzioni.use_zip64 = LXW_TRUE;
        m_wb = workbook_new_opt(file.constData(), &opzioni);
        if (!m_wb)
            return;
        m_ws = workbook_add_worksheet(m_wb, "Dati");
        m_grassetto = workbook_add_format(m_wb);
        format_set_bold(m_grassetto);
        m_data = formato("dd/mm/yyyy");
        m_ora = formato("hh:mm:ss");
        m_momento = formato("dd/mm/yyyy hh:mm:ss");
        m_gruppi2 = formato("#,##0.00");
        m_gruppi0 = formato("#,##0");
    }
    ~CartellaXlsx()
    {
        if (m_wb)
            workbook_close(m_wb);
    }
    CartellaXlsx(const CartellaXlsx &) = delete;
    CartellaXlsx &operator=(const CartellaXlsx &) = delete;

    bool valida() const { return m_wb != nullptr; }

    // The number format of a field's cells: grouped as its code says, else
    // an amount (an exact decimal) with its thousands point and its scale's
    // decimals, as the grid shows it, else none (codes, years, counts).
    lxw_format *formatoCampo(const CampoEsportato &campo, const db::Column &c)
    {
        const int g = raggruppamento(campo.codice);
        if (eVirgola(c) && g == 1)
            return m_gruppi2;
        if (eVirgola(c) && g == 2)
            return m_gruppi0;
        if (c.scale > 0)
            return formato(("#,##0." + QByteArray(c.scale, '0')).constData());
        return nullptr;
    }

    // Column i's width and its bold label on row `row`.
    void intestazione(lxw_row_t row, lxw_col_t i, const QString &etichetta, int larghezza)
    {
        worksheet_set_column(m_ws, i, i, std::min(larghezza, 60) + 1, nullptr);
        worksheet_write_string(m_ws, row, i, etichetta.toUtf8().constData(), m_grassetto);
    }

    lxw_error testo(lxw_row_t row, lxw_col_t col, const QString &s)
    {
        return worksheet_write_string(m_ws, row, col, s.toUtf8().constData(), nullptr);
    }

    // A value as the cell of its kind: numbers as numbers in `formatoNumero`,
    // dates and times as such, text as text.
    lxw_error cella(lxw_row_t row, lxw_col_t col, const db::Column &c, const db::Value &x, lxw_format *formatoNumero)
    {
        if (const qint64 *n = std::get_if<qint64>(&x)) {
            const double d = c.scale > 0 ? double(*n) / std::pow(10.0, c.scale) : double(*n);
            return c.scale > 0 || std::fabs(double(*n)) <= kInteroEsatto
                       ? worksheet_write_number(m_ws, row, col, d, formatoNumero)
                       : testo(row, col, core::integerText(*n));
        }
        if (const db::Decimal *dec = std::get_if<db::Decimal>(&x))
            return dec->scale > 0 || std::fabs(double(dec->units)) <= kInteroEsatto
                       ? worksheet_write_number(m_ws, row, col, dec->toDouble(), formatoNumero)
                       : testo(row, col, dec->toString(QLatin1Char(',')));
        if (const double *d = std::get_if<double>(&x))
            return std::isfinite(*d) ? worksheet_write_number(m_ws, row, col, *d, formatoNumero)
                                     : testo(row, col, core::numberText(*d));
        if (const bool *b = std::get_if<bool>(&x))
            return worksheet_write_boolean(m_ws, row, col, *b ? 1 : 0, nullptr);
        if (const QDate *dt = std::get_if<QDate>(&x)) {
            if (dt->year() < 1900)
                return testo(row, col, core::dateText(*dt));
            lxw_datetime t{dt->year(), dt->month(), dt->day(), 0, 0, 0};
            return worksheet_write_datetime(m_ws, row, col, &t, m_data);
        }
        if (const QTime *tm = std::get_if<QTime>(&x)) {
            lxw_datetime t{0, 0, 0, tm->hour(), tm->minute(), tm->second() + tm->msec() / 1000.0};
            return worksheet_write_datetime(m_ws, row, col, &t, m_ora);
        }
        if (const QDateTime *ts = std::get_if<QDateTime>(&x)) {
            const QDate dd = ts->date();
            const QTime tt = ts->time();
            if (dd.year() < 1900)
                return testo(row, col, core::timestampText(*ts));
            lxw_datetime t{dd.year(), dd.month(), dd.day(), tt.hour(), tt.minute(), tt.second() + tt.msec() / 1000.0};
            return worksheet_write_datetime(m_ws, row, col, &t, m_momento);
        }
        return testo(row, col, db::toText(x));
    }

    // Writes the workbook out; the error of libxlsxwriter, if any.
    lxw_error chiudi()
    {
        const lxw_error rc = workbook_close(m_wb);
        m_wb = nullptr;
        return rc;
    }

private:
    lxw_format *formato(const char *numeri)
    {
        lxw_format *f = workbook_add_format(m_wb);
        format_set_num_format(f, numeri);
        return f;
    }

    const QByteArray m_tmpdir; // the workbook's own files while it is written
    lxw_workbook *m_wb = nullptr;
    lxw_worksheet *m_ws = nullptr;
    lxw_format *m_grassetto = nullptr;
    lxw_format *m_data = nullptr;
    lxw_format *m_ora = nullptr;
    lxw_format *m_momento = nullptr;
    lxw_format *m_gruppi2 = nullptr;
    lxw_format *m_gruppi0 = nullptr;
};

QString erroreXlsx(const QString &file, lxw_error rc)
{
    return platform::outputFileError(file, QString::fromUtf8(lxw_strerror(rc)));
}

} // namespace

QString EsportaXlsx::scriviCartella(CursoreRisposta &cur, const Foglio &foglio, const QString &file,
                                    const QString &primaRiga)
{
    const QString temp = foglio.lavoro->filePath(QStringLiteral("export.xlsx"));
    CartellaXlsx wb(QFile::encodeName(temp), QFile::encodeName(foglio.lavoro->path()));
    if (!wb.valida()) {
        fallito(platform::outputFileError(file, QStringLiteral("impossibile creare il foglio di lavoro")));
        return QString();
    }

    const auto &campi = cur.campi();
    const auto &colonne = cur.colonne();
    lxw_row_t row = 0;
    if (!primaRiga.isEmpty())
        wb.testo(row++, 0, primaRiga);
    std::vector<lxw_format *> formati;
    for (size_t i = 0; i < campi.size(); ++i) {
        const db::Column &c = colonne[size_t(campi[i].colonna)];
        formati.push_back(wb.formatoCampo(campi[i], c));
        // The whole name, as every other type writes it: a title cut to its
        // column on screen ("PROV") is not the field's name.
        wb.intestazione(row, lxw_col_t(i), campi[i].nome,
                        std::max(larghezzaCampo(campi[i], c), int(campi[i].nome.size())));
    }
    ++row;
    const bool scritte = scriviRighe(cur, foglio.totale, foglio.limite, [&] {
        for (size_t i = 0; i < campi.size(); ++i) {
            const db::FieldValue v = cur.valore(campi[i].colonna);
            if (!v)
                continue;
            const lxw_error rc = wb.cella(row, lxw_col_t(i), colonne[size_t(campi[i].colonna)], *v, formati[i]);
            if (rc == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
                return fallito(QStringLiteral("Il valore del campo %1 alla riga %2 supera i 32767 caratteri di una "
                                              "cella: esportarlo in formato testo")
                                   .arg(campi[i].nome)
                                   .arg(m_righe + 1));
            if (rc != LXW_NO_ERROR)
                return fallito(erroreXlsx(file, rc));
        }
        ++row;
        return true;
    });
    if (!scritte)
        return QString();
    const lxw_error rc = wb.chiudi();
    if (rc != LXW_NO_ERROR) {
        fallito(erroreXlsx(file, rc));
        return QString();
    }
    return temp;
}

bool EsportaXlsx::esegui(const QString &file)
{
    inizia();
    // The LibreOffice types check it with their converter.
    if (fileInUso(file))
        return fallito(messaggioFileInUso(file));
    CursoreRisposta cur(m_risposta);
    const std::optional<Foglio> foglio = preparaFoglio(cur, file, kRigheXlsx, QStringLiteral("XLSX"), 1);
    if (!foglio)
        return false;
    const QString temp = scriviCartella(cur, *foglio, file, QString());
    if (temp.isEmpty())
        return false;
    QString errore;
    if (!pubblica(temp, file, &errore))
        return fallito(errore);
    m_fb.report(m_righe, foglio->totale < 0 ? m_righe : foglio->totale);
    return true;
}

} // namespace vardof::output
