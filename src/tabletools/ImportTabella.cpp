#include "tabletools/ImportTabella.h"

#include "core/Cp1252.h"
#include "core/TypedInput.h"
#include "db/Catalog.h"
#include "db/Error.h"
#include "db/ResultSet.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "db/TypedColumn.h"
#include "platform/BoundedQueue.h"
#include "platform/Formats.h"
#include "platform/TextFile.h"
#include "sheets/LettoreFoglio.h"
#include "tabletools/CelleFoglio.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace vardof::tabletools {

QString nomeTipoSQL(int tipo)
{
    switch (tipo) {
    case SqlInteger: return QStringLiteral("INTEGER");
    case SqlBigint: return QStringLiteral("BIGINT");
    case SqlSmallint: return QStringLiteral("SMALLINT");
    case SqlFloat: return QStringLiteral("FLOAT");
    case SqlDate: return QStringLiteral("DATE");
    case SqlTime: return QStringLiteral("TIME");
    case SqlDecimal: return QStringLiteral("DECIMAL");
    case SqlTimestamp: return QStringLiteral("TIMESTAMP");
    case SqlVarchar: return QStringLiteral("VARCHAR");
    case SqlChar: return QStringLiteral("CHAR");
    case SqlDouble: return QStringLiteral("DOUBLE PRECISION");
    case SqlBlob: return QStringLiteral("BLOB");
    default: return QStringLiteral("SCONOSCIUTO");
    }
}

int tipoDaCatalogo(int t, int sub)
{
    switch (t) {
    case 8: return SqlInteger;
    case 16: return sub == 2 ? SqlDecimal : SqlBigint;
    case 7: return SqlSmallint;
    case 10: return SqlFloat;
    case 12: return SqlDate;
    case 13: return SqlTime;
    case 35: return SqlTimestamp;
    case 37: return SqlVarchar;
    case 14: return SqlChar;
    case 27: return SqlDouble;
    case 261: return SqlBlob;
    default: return SqlSconosciuto;
    }
}

bool TCampoSQLList::LeggiStrutturaTabella(db::Transaction &tra, const QString &tabella)
{
    clear();
    if (tabella.isEmpty())
        return false;
    static const QStringList righe = {
        QStringLiteral("SELECT"),
        QStringLiteral("  TRIM(A.RDB$FIELD_NAME) AS NOME,"),
        QStringLiteral("  COALESCE(B.RDB$FIELD_TYPE,0) AS TIPO,"),
        QStringLiteral("  COALESCE(B.RDB$FIELD_SUB_TYPE,0) AS SUBTIPO,"),
        QStringLiteral("  COALESCE(B.RDB$CHARACTER_LENGTH,0) AS DIMENSIONE,"),
        QStringLiteral("  COALESCE(B.RDB$FIELD_PRECISION,0) AS PRECISIONE,"),
        QStringLiteral("  COALESCE(ABS(B.RDB$FIELD_SCALE),0) AS SCALA,"),
        QStringLiteral("  COALESCE(C.CHIAVE,0) AS CHIAVE"),
        QStringLiteral("FROM"),
        QStringLiteral("  RDB$RELATION_FIELDS A"),
        QStringLiteral("  INNER JOIN RDB$FIELDS B ON"),
        QStringLiteral("  A.RDB$FIELD_SOURCE=B.RDB$FIELD_NAME"),
        QStringLiteral("  LEFT JOIN("),
        QStringLiteral("    --Individuazione campi chiave"),
        QStringLiteral("    SELECT"),
        QStringLiteral("      A1.RDB$RELATION_NAME,"),
        QStringLiteral("      B1.RDB$FIELD_NAME,"),
        QStringLiteral("      1 AS CHIAVE"),
        QStringLiteral("    FROM"),
        QStringLiteral("      RDB$RELATION_CONSTRAINTS A1"),
        QStringLiteral("      LEFT JOIN RDB$INDEX_SEGMENTS B1 ON"),
        QStringLiteral("      A1.RDB$INDEX_NAME=B1.RDB$INDEX_NAME"),
        QStringLiteral("    WHERE"),
        QStringLiteral("      A1.RDB$CONSTRAINT_TYPE='PRIMARY KEY'"),
        QStringLiteral("  ) C ON"),
        QStringLiteral("  A.RDB$RELATION_NAME=C.RDB$RELATION_NAME"),
        QStringLiteral("  AND"),
        QStringLiteral("  A.RDB$FIELD_NAME=C.RDB$FIELD_NAME"),
        QStringLiteral("WHERE"),
        QStringLiteral("  A.RDB$RELATION_NAME=:TABELLA"),
        QStringLiteral("ORDER BY"),
        QStringLiteral("  A.RDB$FIELD_POSITION"),
    };
    // The name is a parameter: a quote in it cannot change the question.
    db::Statement st(tra, righe.join(QLatin1Char('\n')));
    st.setParam(QStringLiteral("TABELLA"), db::FieldValue(tabella));
    db::ResultSet rs = st.open();
    while (rs.next()) {
        CampoSQL c;
        c.nome = rs.text(0).left(31);
        c.tipoCatalogo = int(rs.toInt64(1).value_or(0));
        c.sottotipo = int(rs.toInt64(2).value_or(0));
        c.tipo = tipoDaCatalogo(c.tipoCatalogo, c.sottotipo);
        c.dimensione = int(rs.toInt64(3).value_or(0));
        c.precisione = int(rs.toInt64(4).value_or(0));
        c.scala = int(rs.toInt64(5).value_or(0));
        c.chiave = rs.toInt64(6).value_or(0) == 1;
        add(std::move(c));
    }
    return count() > 0;
}

bool EsisteTabella(db::Transaction &tra, const QString &tabella)
{
    db::Statement st(tra,
                     QStringLiteral("SELECT\n  COUNT(*) AS TOT\nFROM\n  RDB$RELATIONS\nWHERE\n  RDB$RELATION_NAME=:T"));
    st.setParam(QStringLiteral("T"), db::FieldValue(tabella));
    db::ResultSet rs = st.open();
    return rs.next() && rs.toInt64(0).value_or(0) > 0;
}

// ---- the importer ----------------------------------------------------------

struct TImportFile::Dati
{
    std::unique_ptr<db::Statement> insert;
    std::vector<core::ValueType> tipi; // per column, from the catalogue
};

// Why `file` cannot be read as delimited text (the check every reader of
// such files makes), or empty.
QString nonTesto(const QString &file)
{
    QString motivo;
    switch (platform::textFileKind(file, &motivo)) {
    case platform::TextFileKind::Text: return QString();
    case platform::TextFileKind::NotText: return QStringLiteral("Il file \"%1\" non è un file di testo").arg(file);
    case platform::TextFileKind::Unreadable: break;
    }
    return QStringLiteral("Impossibile leggere il file \"%1\": %2").arg(file, motivo);
}

TImportFile::TImportFile(db::Transaction &tra, OpzioniImport opzioni, platform::RunFeedback &feedback)
    : m_tra(tra)
    , m_opz(std::move(opzioni))
    , m_feedback(feedback)
    , d(std::make_unique<Dati>())
{
}

TImportFile::~TImportFile() = default;

qint64 TImportFile::contaRighe()
{
    if (sheets::eFoglio(m_opz.file)) {
        // The rows up to the last holding a value; the pass checks the
        // whole sheet can be read before a row is stored.
        sheets::LettoreFoglio lettore;
        const qint64 n = lettore.apri(m_opz.file, m_opz.foglio) ? lettore.contaRighe() : -1;
        if (n < 0)
            throw std::runtime_error(lettore.errore().toStdString());
        return m_opz.saltaPrimaRiga && n > 0 ? n - 1 : n;
    }
    // One pass counts the lines as the import splits them (CR LF, LF or CR)
    // and finds the file's encoding.
    const platform::TextFileScan scan = platform::scanTextFile(m_opz.file, 64 * 1024);
    if (!scan.ok)
        throw std::runtime_error(
            QStringLiteral("Impossibile leggere il file \"%1\": %2").arg(m_opz.file, scan.error).toStdString());
    m_codifica = scan.encoding;
    qint64 n = scan.lines;
    if (m_opz.saltaPrimaRiga && n > 0)
        --n;
    return n;
}

int TImportFile::VerificaImportazione()
{
    int esito = 0;
    if (m_opz.tabella.isEmpty()) {
        m_feedback.line(QStringLiteral("Tabella di appoggio non definita"));
        esito = -1;
    }
    if (m_opz.file.isEmpty()) {
        m_feedback.line(QStringLiteral("File da importare non definito"));
        esito = -1;
    }
    if (esito)
        return esito;
    if (m_opz.perNumeroCampi && m_opz.campiPerRecord <= 0) {
        m_feedback.line(
            QStringLiteral("Con l'opzione \"Abilita import CR\" va impostato anche \"Totale campi per record\""));
        return -1;
    }
    if (!EsisteTabella(m_tra, m_opz.tabella)) {
        m_feedback.line(QStringLiteral("Tabella di appoggio non definita"));
        return -1;
    }
    m_campi.LeggiStrutturaTabella(m_tra, m_opz.tabella);
    if (m_opz.perNumeroCampi && m_campi.count() != m_opz.campiPerRecord) {
        m_feedback.line(
            QStringLiteral("La tabella ha %1 campi, mentre \"Totale campi per record\" è stato impostato a %2")
                .arg(m_campi.count())
                .arg(m_opz.campiPerRecord));
        return -1;
    }
    // A picture or a UTF-16 file would otherwise go in as rows of garbage.
    const bool foglio = sheets::eFoglio(m_opz.file);
    if (const QString motivo = foglio ? QString() : nonTesto(m_opz.file); !motivo.isEmpty()) {
        m_feedback.line(motivo);
        return -1;
    }
    if (foglio) {
        // Not what its extension says, encrypted, damaged or cut: refused
        // before anything is stored.
        try {
            m_righe = contaRighe();
        } catch (const std::runtime_error &e) {
            m_feedback.line(QString::fromStdString(e.what()));
            return -1;
        }
    } else {
        m_righe = contaRighe();
    }
    if (m_righe == 0) {
        m_feedback.line(QStringLiteral("Il file non ha righe da importare"));
        return -1;
    }
    return 0;
}

QString TImportFile::testoInsert() const
{
    QStringList righe;
    righe << QStringLiteral("INSERT INTO ") + db::quotedName(m_opz.tabella) + QStringLiteral("(");
    for (int i = 0; i < m_campi.count(); ++i) {
        if (i)
            righe << QStringLiteral(",");
        righe << db::quotedName(m_campi[i].nome);
    }
    righe << QStringLiteral(")") << QStringLiteral("VALUES(");
    for (int i = 0; i < m_campi.count(); ++i) {
        if (i)
            righe << QStringLiteral(",");
        righe << QStringLiteral(":C%1").arg(i + 1);
    }
    righe << QStringLiteral(")");
    return righe.join(QLatin1Char('\n'));
}

namespace {

QString ora(const QTime &t)
{
    return t.toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

void TImportFile::rifiuta(qint64 riga, QByteArrayView grezza, const QString &motivo)
{
    ++m_rifiutate;
    if (m_rifiutata)
        m_rifiutata(riga, grezza, motivo);
}

void TImportFile::preparaInsert()
{
    d->insert = std::make_unique<db::Statement>(m_tra, testoInsert(), db::ParamStyle::Named);
    d->insert->prepare();
    d->tipi.clear();
    for (const CampoSQL &c : m_campi.campi()) {
        db::TableColumn colonna;
        colonna.typeCode = c.tipoCatalogo;
        colonna.subType = c.sottotipo;
        colonna.length = c.dimensione;
        colonna.scale = c.scala;
        d->tipi.push_back(db::valueType(colonna));
    }
}

struct TImportFile::Riga
{
    enum Tipo { Vuota, Incompleta, Record };
    Tipo tipo = Record;
    qint64 riga = 0; // physical line of the file
    QByteArray grezza;
    std::vector<db::FieldValue> valori; // per column, when nothing was refused
    QStringList rifiuti;                // the values the reading refused
    bool ultimoCampoCorto = false;      // Incompleta: its last field cut, not a field missing
};

// Splits a record at its ";" and reads each field by its column's type.
// Touches nothing but `r`, so that the reading thread can run it.
void TImportFile::converti(const QString &testo, Riga &r) const
{
    const bool conTag = !m_opz.perNumeroCampi && m_opz.tagACapo && !m_opz.tag.isEmpty();
    const int colonne = m_campi.count();
    r.valori.assign(size_t(colonne), db::FieldValue());
    int campo = 0;
    qsizetype inizio = 0;
    while (campo < colonne && inizio <= testo.size()) {
        qsizetype fine = testo.indexOf(QLatin1Char(';'), inizio);
        const bool ultimo = fine < 0;
        if (ultimo)
            fine = testo.size();
        QString valore = testo.mid(inizio, fine - inizio);
        if (ultimo && valore.isEmpty())
            break; // nothing after the last ";"
        const CampoSQL &c = m_campi[campo];
        if (!valore.isEmpty() && c.tipo != SqlSconosciuto) {
            const core::ValueType &tipo = d->tipi[size_t(campo)];
            if (conTag && tipo.kind == core::ValueType::Text)
                valore.replace(m_opz.tag, QStringLiteral("\r\n"));
            core::TypedReading letto = core::readTyped(valore, tipo);
            if (letto.ok) {
                r.valori[size_t(campo)] = std::move(letto.value);
            } else {
                r.rifiuti << (m_opz.perCampo
                                  ? QStringLiteral("Errore nel Campo %1 della riga %2: %3 (riga non importata)")
                                        .arg(c.nome)
                                        .arg(r.riga)
                                        .arg(letto.message())
                                  : letto.message(c.nome));
            }
        }
        ++campo;
        inizio = fine + 1;
        if (ultimo)
            break;
    }
}

void TImportFile::scrivi(Riga &r)
{
    if (!r.rifiuti.isEmpty()) {
        // Not stored: a row with a NULL where the file had a value would
        // look imported and be wrong.
        m_errori += r.rifiuti.size();
        rifiuta(r.riga, r.grezza, r.rifiuti.join(QStringLiteral("; ")));
        if (m_opz.perCampo) {
            for (const QString &motivo : std::as_const(r.rifiuti))
                m_feedback.line(motivo);
        } else {
            m_feedback.line(QStringLiteral("Errore nella riga %1: %2 (riga non importata)")
                                .arg(r.riga)
                                .arg(r.rifiuti.join(QStringLiteral("; "))));
        }
        return;
    }
    db::Statement &st = *d->insert;
    for (size_t i = 0; i < r.valori.size(); ++i)
        st.setParam(int(i), std::move(r.valori[i]));
    try {
        st.execute();
        ++m_inserite;
    } catch (const db::Error &e) {
        if (e.isConnectionLost())
            throw;
        ++m_errori;
        rifiuta(r.riga, r.grezza, e.message());
        m_feedback.line(QStringLiteral("Fallito iserimento riga %1: %2").arg(r.riga).arg(e.message()));
    }
}

void TImportFile::record(const QString &testo, qint64 riga, QByteArrayView grezza)
{
    if (!d->insert)
        preparaInsert();
    Riga r;
    r.riga = riga;
    r.grezza = grezza.toByteArray();
    converti(testo, r);
    scrivi(r);
}

namespace {

// A line or record of the file as text, in the encoding the count found:
// the importer's one decoding, of bytes it keeps for the rejects anyway.
QString decodifica(QByteArrayView byte, platform::TextEncoding codifica)
{
    return codifica == platform::TextEncoding::Utf8
               ? QString::fromUtf8(byte)
               : core::fromCp1252(std::string_view(byte.data(), size_t(byte.size())));
}

// How the last field of each line is written: its groups of digits and the
// length of the last one ("01/01/2026": three, four), the shortest form per
// field among the lines whose last field it was. A last line without its
// line end whose last field is written shorter than on every line before it
// was cut inside that field ("01/01/20" reads as a date all the same).
class FormeUltimoCampo
{
public:
    // Notes `riga` (its bytes); true when its last field is shorter than
    // the same field on every line noted before.
    bool nota(QByteArrayView riga)
    {
        qsizetype campo = 0;
        Forma f;
        bool inCifre = false;
        for (const char ch : riga) {
            const bool cifra = ch >= '0' && ch <= '9';
            if (cifra) {
                f.ultimo = inCifre ? f.ultimo + 1 : 1;
                f.gruppi += !inCifre;
            }
            inCifre = cifra;
            if (ch == ';') {
                ++campo;
                f = Forma();
            }
        }
        m_campo = campo;
        if (size_t(campo) >= m_minime.size())
            m_minime.resize(size_t(campo) + 1, Forma{-1, -1});
        Forma &minima = m_minime[size_t(campo)];
        const bool corta = minima.gruppi >= 0 && piuCorta(f, minima);
        if (minima.gruppi < 0 || piuCorta(f, minima))
            minima = f;
        return corta;
    }
    // The index of the last field of the line noted last.
    int campo() const { return int(m_campo); }

private:
    struct Forma
    {
        int gruppi = 0;
        int ultimo = 0;
    };
    static bool piuCorta(Forma a, Forma b)
    {
        return a.gruppi < b.gruppi || (a.gruppi == b.gruppi && a.ultimo < b.ultimo);
    }

    std::vector<Forma> m_minime;
    qsizetype m_campo = 0;
};

std::runtime_error illeggibile(const QString &file, const QString &motivo)
{
    return std::runtime_error(QStringLiteral("Impossibile leggere il file \"%1\": %2").arg(file, motivo).toStdString());
}

} // namespace

namespace {

// Whether a value of this kind shows in its form that it was cut.
bool formaConta(const core::ValueType &tipo)
{
    return tipo.isDateLike() || tipo.kind == core::ValueType::Exact;
}

} // namespace

bool TImportFile::fermati()
{
    if (!m_feedback.interruptRequested())
        return false;
    m_feedback.line(QStringLiteral("Elaborazione interrotta"));
    m_interrotta = true;
    return true;
}

std::runtime_error TImportFile::letturaFallita(const QString &motivo) const
{
    return std::runtime_error(
        QStringLiteral("Lettura del file \"%1\" fallita: %2").arg(m_opz.file, motivo).toStdString());
}

qint64 TImportFile::EseguiImportazione()
{
    const QTime inizio = QTime::currentTime();
    QElapsedTimer tempo;
    tempo.start();
    m_feedback.line(QStringLiteral("Inizio ") + ora(inizio));
    {
        db::TransactionGuard guard(m_tra);
        const qint64 totale = std::max<qint64>(m_righe, 1);
        m_feedback.report(0, totale);
        if (sheets::eFoglio(m_opz.file))
            importaFoglio(totale);
        else if (m_opz.perNumeroCampi)
            importaRecord(totale);
        else
            importaRighe(totale);
        // A stop asked for after the last record still keeps nothing
        // where the caller wants an interruption to be undone; past this
        // point one undoes nothing (the commit is what the run reports).
        if (m_opz.annullaSeInterrotta && !m_interrotta && !m_feedback.commitPoint()) {
            m_feedback.line(QStringLiteral("Elaborazione interrotta"));
            m_interrotta = true;
        }
        if (m_interrotta && m_opz.annullaSeInterrotta)
            guard.undo();
        else
            guard.confirm();
    }
    const qint64 ms = tempo.elapsed();
    m_feedback.line(QStringLiteral("Fine ") + ora(QTime::currentTime()) + QStringLiteral(" (tempo elaborazione: ")
                    + ora(QTime(0, 0).addMSecs(int(ms % (24LL * 3600 * 1000)))) + QStringLiteral(")"));
    return m_inserite;
}

// The reading thread's part: the lines split as the count split them (CR
// LF, LF or CR), decoded and converted, handed on in batches. `consegna`
// answers false when the writing side has stopped.
void TImportFile::leggiRighe(platform::TextLineReader &reader,
                             const std::function<bool(std::vector<Riga> &&)> &consegna) const
{
    constexpr size_t kRighePerLotto = 256;
    std::vector<Riga> lotto;
    QByteArray grezza;
    qsizetype separatoriPrecedente = -1;
    FormeUltimoCampo forme;
    while (reader.readRawLine(grezza)) {
        const qint64 riga = reader.lineNumber(); // physical line of the file
        QByteArrayView v(grezza);
        if (riga == 1 && m_codifica == platform::TextEncoding::Utf8 && v.startsWith("\xEF\xBB\xBF"))
            v = v.sliced(3); // the byte-order mark is no part of the first line
        const QString testo = decodifica(v, m_codifica);
        const qsizetype separatori = testo.count(QLatin1Char(';'));
        if (riga == 1 && m_opz.saltaPrimaRiga) {
            separatoriPrecedente = separatori;
            continue;
        }
        Riga &r = lotto.emplace_back();
        r.riga = riga;
        // Cut inside a last field of a date, a time or a decimal: written
        // shorter than on every other line.
        const bool ultimoCorto = forme.nota(v) && !reader.lineEnded() && forme.campo() < m_campi.count()
                                 && formaConta(d->tipi.empty() ? core::ValueType() : d->tipi[size_t(forme.campo())]);
        if (!reader.lineEnded() && (separatori < separatoriPrecedente || ultimoCorto)) {
            // A transfer cut short: its row would be stored half empty.
            r.tipo = Riga::Incompleta;
            r.ultimoCampoCorto = ultimoCorto && separatori >= separatoriPrecedente;
            r.grezza = grezza;
        } else if (testo.isEmpty()) {
            r.tipo = Riga::Vuota;
        } else {
            r.grezza = grezza;
            converti(testo, r);
        }
        separatoriPrecedente = separatori;
        if (lotto.size() >= kRighePerLotto) {
            if (!consegna(std::move(lotto)))
                return;
            lotto = std::vector<Riga>();
        }
    }
    if (reader.failed())
        throw letturaFallita(reader.errorString());
    consegna(std::move(lotto));
}

void TImportFile::importaRighe(qint64 totale)
{
    // One record per line; an empty line is skipped. A second thread reads
    // and converts while this one writes: the two waits overlap.
    platform::TextLineReader reader(64 * 1024);
    if (!reader.open(m_opz.file))
        throw illeggibile(m_opz.file, reader.errorString());
    if (!d->insert)
        preparaInsert();
    platform::BoundedQueue<std::vector<Riga>> coda(4);
    const platform::Producer<std::vector<Riga>> lettore(
        coda, [this, &reader](platform::BoundedQueue<std::vector<Riga>> &out) {
            leggiRighe(reader, [&out](std::vector<Riga> &&lotto) { return out.put(std::move(lotto)); });
        });
    // However this loop ends, the reading thread stops before the reader goes.
    qint64 lette = 0; // lines read after the skipped one
    std::vector<Riga> lotto;
    while (coda.take(lotto)) {
        for (Riga &r : lotto) {
            m_feedback.step(++lette, totale);
            if (r.tipo == Riga::Incompleta) {
                ++m_errori;
                const QString motivo =
                    r.ultimoCampoCorto
                        ? QStringLiteral("riga incompleta (è l'ultima del file, non ha il fine riga e il "
                                         "suo ultimo campo non è scritto come nelle altre righe; riga "
                                         "non importata)")
                        : QStringLiteral("riga incompleta (è l'ultima del file, non ha il fine riga e "
                                         "ha meno campi della riga precedente; riga non importata)");
                rifiuta(r.riga, r.grezza, motivo);
                m_feedback.line(QStringLiteral("Errore nella riga %1: ").arg(r.riga) + motivo);
            } else if (r.tipo == Riga::Record) {
                scrivi(r);
            }
            if (fermati())
                return;
        }
    }
}

void TImportFile::importaRecord(qint64 totale)
{
    // "Abilita import CR": a record is a number of fields, each ended by
    // ";", whatever line ends they hold.
    QFile file(m_opz.file);
    if (!file.open(QIODevice::ReadOnly))
        throw illeggibile(m_opz.file, file.errorString());
    QByteArray buffer;
    buffer.resize(64 * 1024);
    QByteArray corrente;
    qint64 riga = 0; // physical line of the file
    int campiContati = 0;
    bool primaSaltata = !m_opz.saltaPrimaRiga;
    bool crPrecedente = false;
    bool primoBlocco = true;
    bool fine = false;
    while (!fine) {
        const qint64 n = file.read(buffer.data(), buffer.size());
        if (n < 0)
            throw letturaFallita(file.errorString());
        if (n == 0)
            break;
        const char *p = buffer.constData();
        qint64 i = 0;
        if (primoBlocco && m_codifica == platform::TextEncoding::Utf8 && buffer.startsWith("\xEF\xBB\xBF"))
            i = 3; // the byte-order mark is no part of the first record
        primoBlocco = false;
        for (; i < n && !fine; ++i) {
            const char c = p[i];
            if (!primaSaltata) {
                // The header ends at its first line break; a LF
                // that follows is a leading one of the next record.
                if (c == '\n' || c == '\r') {
                    riga = 1;
                    primaSaltata = true;
                }
                continue;
            }
            if (crPrecedente && c == '\n') {
                crPrecedente = false;
                corrente.append(c);
                continue;
            }
            crPrecedente = false;
            corrente.append(c);
            if (c == '\r') {
                ++riga;
                crPrecedente = true;
                m_feedback.step(riga, totale);
            } else if (c == ';') {
                if (++campiContati >= m_opz.campiPerRecord) {
                    qsizetype k = 0;
                    while (k < corrente.size() && (corrente[k] == '\r' || corrente[k] == '\n'))
                        ++k;
                    const QByteArray grezzo = corrente.mid(k);
                    record(decodifica(grezzo, m_codifica), riga + 1, grezzo);
                    corrente.clear();
                    campiContati = 0;
                }
            }
            fine = fermati();
        }
    }
    // What is left after the last whole record is a record cut short: it is
    // counted and named as an incomplete line of the other imports is.
    qsizetype k = 0;
    while (k < corrente.size() && (corrente[k] == '\r' || corrente[k] == '\n' || corrente[k] == ' '))
        ++k;
    if (!fine && k < corrente.size()) {
        const QByteArray grezzo = corrente.mid(k);
        ++m_errori;
        const QString motivo = QStringLiteral("record incompleto (è l'ultimo del file e ha %1 campi su %2; "
                                              "record non importato)")
                                   .arg(campiContati)
                                   .arg(m_opz.campiPerRecord);
        rifiuta(riga + 1, grezzo, motivo);
        m_feedback.line(QStringLiteral("Errore nella riga %1: ").arg(riga + 1) + motivo);
    }
}

} // namespace vardof::tabletools

namespace vardof::tabletools {

void TImportFile::importaFoglio(qint64 totale)
{
    // A row is a record; a row without values is skipped as an empty line
    // is. A second thread reads the sheet and converts while this one writes.
    sheets::LettoreFoglio lettore;
    if (!lettore.apri(m_opz.file, m_opz.foglio))
        throw std::runtime_error(lettore.errore().toStdString());
    if (!d->insert)
        preparaInsert();
    QStringList nomi;
    std::vector<core::ValueType> tipi = d->tipi;
    for (int i = 0; i < m_campi.count(); ++i) {
        nomi << m_campi[i].nome;
        if (m_campi[i].tipo == SqlSconosciuto)
            tipi[size_t(i)] = core::ValueType{core::ValueType::Binary};
    }
    CelleFoglio celle(nomi, std::move(tipi), m_opz.perCampo);
    const QString tag = m_opz.tagACapo ? m_opz.tag : QString();
    platform::BoundedQueue<std::vector<Riga>> coda(4);
    const platform::Producer<std::vector<Riga>> lettura(coda, [&](platform::BoundedQueue<std::vector<Riga>> &out) {
        constexpr size_t kRighePerLotto = 256;
        std::vector<Riga> lotto;
        std::vector<sheets::Cella> cellule;
        qint64 numero = 0;
        while (lettore.leggiRiga(numero, cellule)) {
            if (numero == 1 && m_opz.saltaPrimaRiga) {
                Riga &r = lotto.emplace_back();
                r.tipo = Riga::Vuota;
                r.riga = 1;
                r.rifiuti << celle.intestazione(cellule);
                continue;
            }
            Riga &r = lotto.emplace_back();
            r.riga = numero;
            if (cellule.empty()) {
                r.tipo = Riga::Vuota;
            } else {
                QStringList testi;
                for (const sheets::Cella &c : cellule)
                    testi << QString(c.testo).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
                r.grezza = core::toCp1252(testi.join(QLatin1Char(';')));
                celle.converti(cellule, numero, tag, r.valori, r.rifiuti);
            }
            if (lotto.size() >= kRighePerLotto) {
                if (!out.put(std::move(lotto)))
                    return;
                lotto = std::vector<Riga>();
            }
        }
        out.put(std::move(lotto));
    });
    qint64 lette = 0;
    std::vector<Riga> lotto;
    while (coda.take(lotto)) {
        for (Riga &r : lotto) {
            if (r.tipo == Riga::Vuota && r.riga == 1 && m_opz.saltaPrimaRiga) {
                if (!r.rifiuti.value(0).isEmpty())
                    m_feedback.line(r.rifiuti.value(0));
                continue;
            }
            m_feedback.step(++lette, totale);
            if (r.tipo == Riga::Record)
                scrivi(r);
            if (fermati())
                return;
        }
    }
    // A damage found at the end of the sheet: nothing of it is kept.
    if (!lettore.errore().isEmpty())
        throw letturaFallita(lettore.errore());
}

} // namespace vardof::tabletools
