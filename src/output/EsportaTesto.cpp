// The text export: delimited or fixed-length lines in CP1252, CR LF.

#include "output/EsportaTesto.h"

#include "output/EsportazioneComune.h"

#include "core/Cp1252.h"
#include "db/Error.h"

#include <algorithm>

namespace vardof::output {

QString righeUnite(QString testo)
{
    for (QChar &ch : testo)
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n') || ch == QLatin1Char('\t'))
            ch = QLatin1Char(' ');
    return testo;
}

QString testoCampoTesto(const db::Column &c, const db::FieldValue &v, int codice, int larghezza, const OpzioniTesto &o)
{
    if (!v)
        return QString();
    const int gruppi = raggruppamento(codice);
    if (eVirgola(c) && (gruppi == 1 || gruppi == 2)) {
        const QString s = testoRaggruppato(*v, gruppi);
        return s.size() < larghezza ? s.rightJustified(larghezza, QLatin1Char(' ')) : s;
    }
    if (eBlob(c) && o.memoEstesi) {
        // A separator or a line break left in the text makes the field a
        // quoted one where it is written: the text stays as it is.
        QString s = db::toText(*v);
        if (o.rtfInChiaro)
            s = rtfInChiaro(s);
        if (!o.tagRitornoCapo.isEmpty())
            s = sostituisciRitorniCapo(s, o.tagRitornoCapo);
        else if (!o.ritorniCapoNeiMemo)
            s = sostituisciRitorniCapo(s, QStringLiteral(" "));
        return s;
    }
    QString s = db::toText(*v);
    // Only a fixed-length line needs a memo cut to its column and its line
    // breaks made blanks; a delimited field holds the text whole, quoted.
    if (eBlob(c) && o.lunghezzaFissa && s.size() > larghezza)
        s.truncate(larghezza);
    if (o.lunghezzaFissa)
        s = righeUnite(std::move(s));
    return s;
}

namespace {

// How each field's text is made: most values are the cell text as it
// comes from the row, without a detour through a value.
enum class Modo { Semplice, Testo, Altro };

std::vector<Modo> modiCampi(const std::vector<CampoEsportato> &campi, const std::vector<db::Column> &colonne)
{
    std::vector<Modo> modi;
    for (const CampoEsportato &f : campi) {
        const db::Column &c = colonne[size_t(f.colonna)];
        const int g = raggruppamento(f.codice);
        if (eBlob(c) || (eVirgola(c) && (g == 1 || g == 2)))
            modi.push_back(Modo::Altro);
        else
            modi.push_back(c.isText() ? Modo::Testo : Modo::Semplice);
    }
    return modi;
}

std::vector<int> larghezzeTesto(const std::vector<CampoEsportato> &campi, const std::vector<db::Column> &colonne,
                                const OpzioniTesto &o)
{
    std::vector<int> larghezze;
    for (const CampoEsportato &f : campi) {
        const db::Column &c = colonne[size_t(f.colonna)];
        int w = larghezzaCampo(f, c);
        // The header holds the whole field name: a fixed-length field is at
        // least that wide, so the columns below it stay under it.
        if (o.lunghezzaFissa)
            w = std::max({w, larghezzaMassimaTesto(c), int(f.nome.size())});
        larghezze.push_back(w);
    }
    return larghezze;
}

// One line of the file as it is built, in CP1252.
class RigaTesto
{
public:
    RigaTesto(const OpzioniTesto &o, std::vector<int> larghezze)
        : m_o(o)
        , m_larghezze(std::move(larghezze))
        , m_separatore(core::toCp1252(QString(o.separatore), &m_perso))
    {
    }

    // Field i padded (fixed length) or without its trailing blanks and
    // quoted as it needs (delimited).
    void aggiungi(size_t i, QString v)
    {
        if (m_o.lunghezzaFissa) {
            if (v.size() < m_larghezze[i])
                v = v.leftJustified(m_larghezze[i], QLatin1Char(' '));
        } else {
            qsizetype end = v.size();
            while (end > 0 && v.at(end - 1) == QLatin1Char(' '))
                --end;
            v.truncate(end);
            v = campoDelimitato(v, m_o.separatore);
        }
        aggiungiCampo(i, v);
    }
    // A header item "type code_label", never padded.
    void aggiungiQualificato(size_t i, const QString &v) { aggiungiCampo(i, campoDelimitato(v, m_o.separatore)); }

    // The line with its CR LF into `out`, and a new line begun (in the
    // same buffer); false once the file failed.
    bool scrivi(platform::OutputFile &out)
    {
        m_riga += "\r\n";
        const bool ok = out.write(m_riga);
        m_riga.resize(0);
        return ok;
    }
    int larghezza(size_t i) const { return m_larghezze[i]; }
    // Some character had no CP1252 byte.
    bool perso() const { return m_perso; }

private:
    void aggiungiCampo(size_t i, const QString &v)
    {
        if (i > 0)
            m_riga += m_separatore;
        core::appendCp1252(v, m_riga, &m_perso);
    }

    const OpzioniTesto &m_o;
    const std::vector<int> m_larghezze;
    bool m_perso = false;
    const QByteArray m_separatore;
    QByteArray m_riga;
};

void intestazioneTesto(RigaTesto &riga, const CursoreRisposta &cur, const OpzioniTesto &o)
{
    const auto &campi = cur.campi();
    for (size_t i = 0; i < campi.size(); ++i) {
        const db::Column &c = cur.colonne()[size_t(campi[i].colonna)];
        if (o.qualificaCampi)
            riga.aggiungiQualificato(i, codiceTipoCampo(c) + QLatin1Char('_') + campi[i].etichetta);
        else
            riga.aggiungi(i, campi[i].nome);
    }
}

void righeTesto(RigaTesto &riga, const CursoreRisposta &cur, const std::vector<Modo> &modi, const OpzioniTesto &o)
{
    const auto &campi = cur.campi();
    for (size_t i = 0; i < campi.size(); ++i) {
        const int col = campi[i].colonna;
        if (modi[i] == Modo::Altro) {
            riga.aggiungi(
                i, testoCampoTesto(cur.colonne()[size_t(col)], cur.valore(col), campi[i].codice, riga.larghezza(i), o));
            continue;
        }
        QString v = cur.testo(col);
        // A line break in a delimited field stays, the field quoted (RFC
        // 4180); a fixed-length line cannot hold one.
        if (modi[i] == Modo::Testo && o.lunghezzaFissa)
            v = righeUnite(std::move(v));
        riga.aggiungi(i, std::move(v));
    }
}

} // namespace

bool EsportaTesto::esegui(const QString &file, const OpzioniTesto &o)
{
    inizia();
    m_nonRappresentabili = false;
    if (fileInUso(file))
        return fallito(messaggioFileInUso(file));
    CursoreRisposta cur(m_risposta);
    const qint64 totale = m_conteggio ? cur.conta() : -1;
    try {
        cur.apri();
    } catch (const db::Error &e) {
        return fallito(QStringLiteral("Operazione fallita:\r") + e.message());
    }
    const std::vector<Modo> modi = modiCampi(cur.campi(), cur.colonne());
    RigaTesto riga(o, larghezzeTesto(cur.campi(), cur.colonne(), o));

    platform::OutputFile out(file);
    if (!out.open())
        return fallito(out.errorMessage());
    if (!o.saltaIntestazioni) {
        intestazioneTesto(riga, cur, o);
        if (!riga.scrivi(out))
            return fallito(out.errorMessage());
    }
    const bool scritte = scriviRighe(cur, totale, -1, [&] {
        righeTesto(riga, cur, modi, o);
        return riga.scrivi(out) || fallito(out.errorMessage());
    });
    if (!scritte)
        return false;
    if (!out.commit())
        return fallito(out.errorMessage());
    m_nonRappresentabili = riga.perso();
    m_fb.report(m_righe, totale < 0 ? m_righe : totale);
    return true;
}

} // namespace vardof::output
