/*
 * Turns an answer into the text pages of a simple print: fixed-width lines written into two local
 * tables, one row per page in the header table and one row per line, keyed by page and line
 * number, in the line table. GeneraPagineRisposta reads the answer twice, first to measure the
 * widest figure and the total of each numeric column, then to write each record's lines through a
 * GeneratorePagine. Prepara must succeed before lines are added. Each page opens with the five
 * header lines and, when numbered, ends with H4 and the page number. Only the first write failure
 * is kept, and the destructor removes tables under alternative names.
 */
#include "output/PagineTesto.h"

#include "core/SommaEsatta.h"
#include "db/Error.h"
#include "output/Esportazione.h"
#include "platform/HostPaths.h"
#include "platform/IniFile.h"

#include <QDir>

#include <algorithm>

namespace vardof::output {

// Uppercases the name, drops ".DB" and adds one to a two-digit ending; any other ending gives the
// first five characters plus "01". For example, "RIGHET.DB" becomes "RIGHE01.DB" and "TESTA09.DB"
// becomes "TESTA10.DB".
QString ProssimoNomeAlternativo(const QString &nomeDato)
{
    QString nome = nomeDato.toUpper();
    if (nome.endsWith(QLatin1String(".DB")))
        nome.chop(3);
    bool numero = false;
    const int n = nome.size() >= 2 ? nome.right(2).toInt(&numero) : 0;
    // toInt alone would accept a two-character ending with a sign, such as "-1", so both
    // characters are also checked to be digits.
    if (!numero || !nome.right(2).at(0).isDigit() || !nome.right(2).at(1).isDigit())
        return nome.left(5) + QStringLiteral("01.DB");
    return nome.left(nome.size() - 2) + QStringLiteral("%1").arg(n + 1, 2, 10, QLatin1Char('0'))
           + QStringLiteral(".DB");
}

StatoTabella VerificaTabellaLibera(const QString &cartella, QString &nome,
                                   std::unique_ptr<platform::ILocalTable> &aperta)
{
    platform::ILocalTables &tabelle = platform::localTables();
    aperta.reset();
    // A lambda rather than a fixed string, because the loop below changes `nome`.
    auto percorso = [&]() { return platform::ensureTrailingSeparator(cartella) + nome; };
    if (!tabelle.exists(percorso()))
        return StatoTabella::NonEsiste;
    bool primo = true;
    StatoTabella stato = StatoTabella::EsisteLibera;
    // The loop ends at the first table opened, which comes back in `aperta`, or at the first name
    // with no file, which leaves `aperta` null for the caller to create. The status is
    // EsisteOccupata whenever the first attempt failed, even if a later name turns out free.
    while (true) {
        aperta = tabelle.openExclusive(percorso());
        if (aperta)
            return stato;
        if (primo)
            stato = StatoTabella::EsisteOccupata;
        primo = false;
        nome = ProssimoNomeAlternativo(nome);
        if (!tabelle.exists(percorso()))
            return stato;
    }
}

int RigheStampaQuery(const QString &ditta)
{
    // The default of 50 is what the reader returns when the key is missing or not a number.
    const int n =
        platform::IniFile(QStringLiteral("ostrel.ini")).readInteger(ditta, QStringLiteral("RigheStampaQuery"), 50);
    return n;
}

// A piece ends at a line break (CR, LF or CRLF count as one), at a space whose next word would not
// fit (the space itself is dropped), or at `w` characters. For w=5, "ab cdefg" gives "ab" and
// "cdefg". An empty text gives no pieces, and "a\n\nb" gives "a", "" and "b".
QStringList pezziMemo(const QString &testo, int w)
{
    QStringList pezzi;
    // A width of zero or less gives an empty list, so callers see no lines rather than a loop that
    // never advances.
    if (w <= 0)
        return pezzi;
    const qsizetype n = testo.size();
    qsizetype i = 0;
    while (i < n) {
        QString pezzo;
        while (i < n) {
            const QChar c = testo.at(i);
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                ++i;
                if (c == QLatin1Char('\r') && i < n && testo.at(i) == QLatin1Char('\n'))
                    ++i;
                break;
            }
            if (c == QLatin1Char(' ')) {
                qsizetype j = i + 1;
                int parola = 0;
                // The next word's length is counted only up to `w`, which is enough to decide
                // whether it fits.
                while (j < n && parola < w && testo.at(j) != QLatin1Char(' ') && testo.at(j) != QLatin1Char('\r')
                       && testo.at(j) != QLatin1Char('\n')) {
                    ++parola;
                    ++j;
                }
                ++i;
                // The space is kept only when the space and the whole word fit. With "ab", a
                // 2-letter word and w=5, 2+2 < 5 gives "ab cd", exactly 5 characters.
                if (pezzo.size() + parola < w) {
                    pezzo += c;
                    continue;
                }
                break;
            }
            pezzo += c;
            ++i;
            // A word longer than `w` is cut here, and its rest starts the next piece.
            if (pezzo.size() >= w)
                break;
        }
        pezzi << pezzo;
    }
    return pezzi;
}

int DeterminaNumeroMassimoRighe(const std::vector<std::pair<QString, int>> &memo)
{
    int massimo = 0;
    // Gives 0 for an empty vector.
    for (const auto &[testo, larghezza] : memo)
        massimo = std::max(massimo, int(pezziMemo(testo, larghezza).size()));
    return massimo;
}

// Texts missing from `testi` give blank columns, and longer ones are cut. Widths {3,2} with texts
// {"abcd","x"} give "|abc|x |".
QString rigaColonne(const QStringList &testi, const std::vector<int> &larghezze)
{
    QString riga = QStringLiteral("|");
    for (size_t i = 0; i < larghezze.size(); ++i) {
        const int w = larghezze[i];
        riga += testi.value(qsizetype(i)).leftJustified(w, QLatin1Char(' '), true);
        riga += QLatin1Char('|');
    }
    return riga;
}

// ---- page builder -----------------------------------------------------------

namespace {

platform::LocalTableLayout layoutTestate()
{
    // One SmallInt field, NumeroPagina, which is also the key; AggiungiPagina writes one row per
    // page.
    return {{{QStringLiteral("NumeroPagina"), platform::LocalField::SmallInt, 0}}, {QStringLiteral("NumeroPagina")}};
}

platform::LocalTableLayout layoutRighe()
{
    // Keyed by page and line; NumeroRiga is a Float, so aggiungiLinea writes it as a double, and
    // TipoRiga is always written empty.
    return {{{QStringLiteral("NumeroPagina"), platform::LocalField::SmallInt, 0},
             {QStringLiteral("NumeroRiga"), platform::LocalField::Float, 0},
             {QStringLiteral("TipoRiga"), platform::LocalField::SmallInt, 0},
             {QStringLiteral("Descrizione"), platform::LocalField::Text, 136}},
            {QStringLiteral("NumeroPagina"), QStringLiteral("NumeroRiga")}};
}

} // namespace

GeneratorePagine::GeneratorePagine(const QStringList &intestazioni, bool numerazione, const QString &ditta,
                                   const QString &dirLavoro, int righePerPagina)
    : m_h(intestazioni)
    , m_numerazione(numerazione)
    , m_ditta(ditta)
    , m_n(righePerPagina > 0 ? righePerPagina : RigheStampaQuery(ditta))
{
    // Padding to five lines keeps every later m_h.at(k) for k < 5 in range, whatever the caller
    // passed.
    while (m_h.size() < 5)
        m_h << QString();
    const QString base = platform::ensureTrailingSeparator(dirLavoro) + QStringLiteral("STAMPE/TEXT/");
    m_cartellaTestate = platform::toNativeLocal(base + QStringLiteral("TESTATT"));
    m_cartellaRighe = platform::toNativeLocal(base + QStringLiteral("RIGHET"));
}

GeneratorePagine::~GeneratorePagine()
{
    platform::ILocalTables &tabelle = platform::localTables();
    const QString testate = percorsoTestate();
    const QString righe = percorsoRighe();
    // The tables are closed before removal; tables under the standard names stay for the next
    // print.
    if (m_testate)
        m_testate->close();
    if (m_righeTab)
        m_righeTab->close();
    if (m_nomeTestate != kTestatt)
        tabelle.remove(testate);
    if (m_nomeRighe != kRighet)
        tabelle.remove(righe);
}

bool GeneratorePagine::preparaTabella(const QString &cartella, QString &nome, const platform::LocalTableLayout &layout,
                                      std::unique_ptr<platform::ILocalTable> &tabella, StatoTabella &stato)
{
    stato = VerificaTabellaLibera(cartella, nome, tabella);
    // A null table means no file was found under the name reached, so the table is created under
    // that name with the given layout.
    if (!tabella) {
        QDir().mkpath(cartella); // a failure shows at the creation
        QString motivo;
        tabella = platform::localTables().create(cartella + QLatin1Char('/') + nome, layout, &motivo);
        if (!tabella) {
            fallisci(QStringLiteral("Impossibile creare la tabella \"%1\": %2")
                         .arg(cartella + QLatin1Char('/') + nome, motivo));
            return false;
        }
    }
    // Both found and newly created tables are emptied, so rows from an earlier print never mix in.
    if (!tabella->empty()) {
        fallisci(
            QStringLiteral("Impossibile svuotare la tabella \"%1\": %2").arg(tabella->path(), tabella->errorString()));
        return false;
    }
    return true;
}

bool GeneratorePagine::Prepara()
{
    m_errore.clear();
    // The header table comes first; if it fails, the line table is not touched.
    if (!preparaTabella(m_cartellaTestate, m_nomeTestate, layoutTestate(), m_testate, m_statoTestate))
        return false;
    if (!preparaTabella(m_cartellaRighe, m_nomeRighe, layoutRighe(), m_righeTab, m_statoRighe))
        return false;
    // Resetting to 0 makes the first page 1, because nuovaPagina increments before writing.
    m_pagina = 0;
    nuovaPagina();
    return !fallito();
}

void GeneratorePagine::fallisci(const QString &motivo)
{
    // Only the first reason is kept, because later failures usually follow from it.
    if (m_errore.isEmpty())
        m_errore = motivo;
}

void GeneratorePagine::AggiungiPagina()
{
    ++m_pagina;
    // Before Prepara there is no table, and the page is only counted.
    if (m_testate && !m_testate->append({QVariant(m_pagina)}))
        fallisci(QStringLiteral("Impossibile scrivere la tabella \"%1\": %2")
                     .arg(m_testate->path(), m_testate->errorString()));
}

void GeneratorePagine::nuovaPagina()
{
    AggiungiPagina();
    m_l = 0;
    for (int k = 0; k < 5; ++k)
        aggiungiLinea(m_h.at(k));
}

void GeneratorePagine::aggiungiLinea(const QString &testo)
{
    ++m_l;
    if (m_righeTab && !m_righeTab->append({QVariant(m_pagina), QVariant(double(m_l)), QVariant(), QVariant(testo)}))
        fallisci(QStringLiteral("Impossibile scrivere la tabella \"%1\": %2")
                     .arg(m_righeTab->path(), m_righeTab->errorString()));
}

void GeneratorePagine::AggiungiRiga(const QString &testo)
{
    const int r = m_numerazione ? 2 : 0;
    if (m_l >= m_n - r) {
        // The footer is written only when the page is exactly full. A page already past the limit
        // (fewer lines per page than header plus footer) goes straight to a new page.
        if (m_numerazione && m_l == m_n - r) {
            aggiungiLinea(m_h.at(4));
            aggiungiLinea(QStringLiteral("Pagina N° %1").arg(m_pagina));
        }
        nuovaPagina();
    }
    aggiungiLinea(testo);
}

void GeneratorePagine::TieniInsieme(int righe)
{
    const int r = m_numerazione ? 2 : 0;
    // A page holding nothing but its header takes them anyway.
    if (m_l + righe <= m_n - r || m_l <= 5)
        return;
    TerminaUltimaPagina();
    nuovaPagina();
}

void GeneratorePagine::TerminaUltimaPagina()
{
    const int r = m_numerazione ? 2 : 0;
    // The filler is H3 with everything except "|" blanked, so the empty lines carry on the column
    // borders down to the footer.
    QString riempitivo = m_h.at(3);
    for (QChar &c : riempitivo)
        if (c != QLatin1Char('|'))
            c = QLatin1Char(' ');
    for (int k = m_n - m_l - r; k > 0; --k)
        aggiungiLinea(riempitivo);
    // The footer is added only when at least two lines are left. A page filled by AggiungiRiga up
    // to the last line or the one before stays without it.
    if (m_numerazione && m_n - m_l > 1) {
        aggiungiLinea(m_h.at(4));
        aggiungiLinea(QStringLiteral("Pagina N° %1").arg(m_pagina));
    }
}

// ---- the answer as pages ------------------------------------------------------

ColonneStampa colonneStampa(const std::vector<CampoEsportato> &campi, const std::vector<db::Column> &colonne,
                            int larghezzaValoreRecord)
{
    ColonneStampa c;
    QStringList nomi;
    for (const CampoEsportato &f : campi) {
        c.larghezze.push_back(larghezzaCampo(f, colonne[size_t(f.colonna)]));
        nomi << f.nome;
    }
    // The one-record view clamps the value column, so 30 becomes 45 and 120 becomes 100. A view
    // with a single column is left as it is.
    if (larghezzaValoreRecord > 0 && c.larghezze.size() > 1)
        c.larghezze[1] = std::clamp(larghezzaValoreRecord, 45, 100);
    c.intestazione = rigaColonne(nomi, c.larghezze);
    return c;
}

namespace {

// Whether some shown numeric column carries a total.
bool conTotali(const std::vector<CampoEsportato> &campi, const std::vector<db::Column> &colonne)
{
    for (const CampoEsportato &f : campi)
        if (conTotale(f.codice) && eNumerico(colonne[size_t(f.colonna)]))
            return true;
    return false;
}

// A field's text on a page line: numbers grouped as their code says and
// never cut (their column is as wide as the widest, see misuraRisposta),
// texts on one line (a TAB or a line break would break the columns) and
// cut to the width.
QString testoPagina(const db::Column &c, const db::FieldValue &v, int codice, int w)
{
    OpzioniTesto fisso;
    fisso.lunghezzaFissa = true;
    // The call with w=0 from misuraRisposta gives a figure's full text, which is the width
    // measured.
    QString s = righeUnite(testoCampoTesto(c, v, codice, w, fisso));
    if (!eNumerico(c) && s.size() > w)
        s.truncate(w);
    return s;
}

// The lines of the record under the cursor: the first holds every field,
// the next ones what wrapped memos have left.
QStringList righeRecord(const CursoreRisposta &cur, const ColonneStampa &cs, const OpzioniPagine &o)
{
    const auto &campi = cur.campi();
    const auto &colonne = cur.colonne();
    std::vector<QStringList> pezzi(campi.size());
    int linee = 1;
    QStringList prima;
    for (size_t i = 0; i < campi.size(); ++i) {
        const db::Column &c = colonne[size_t(campi[i].colonna)];
        const db::FieldValue v = cur.valore(campi[i].colonna);
        const int w = cs.larghezze[i];
        if (eBlob(c) && o.memoEstesi) {
            // Every piece is shown, empty ones (blank lines) included.
            pezzi[i] = pezziMemo(db::toText(v).replace(QLatin1Char('\t'), QLatin1Char(' ')), w);
            linee = std::max(linee, int(pezzi[i].size()));
            prima << pezzi[i].value(0);
        } else {
            prima << testoPagina(c, v, campi[i].codice, w);
        }
    }
    QStringList righe{rigaColonne(prima, cs.larghezze)};
    for (int k = 1; k < linee; ++k) {
        QStringList altre;
        // Columns without memo pieces, and memos with fewer pieces, are blank on the continuation
        // lines.
        for (size_t i = 0; i < campi.size(); ++i)
            altre << pezzi[i].value(k);
        righe << rigaColonne(altre, cs.larghezze);
    }
    return righe;
}

bool totalizzato(const CampoEsportato &f, const std::vector<db::Column> &colonne)
{
    return conTotale(f.codice) && eNumerico(colonne[size_t(f.colonna)]);
}

// The text of a field's total: grouped columns as their code says and
// right-aligned, the others with thousands points on amounts only
// (integers as they are), exact to the last digit.
QString testoTotalePagina(const CampoEsportato &f, const db::Column &c, const core::SommaEsatta &somma, int w)
{
    const int g = raggruppamento(f.codice);
    // Only comma columns grouped as 1 or 2 are right-aligned to `w`. With w=0, used while
    // measuring, nothing is padded.
    if (eVirgola(c) && (g == 1 || g == 2)) {
        const QString t = testoTotale(somma, g);
        return t.size() < w ? t.rightJustified(w, QLatin1Char(' ')) : t;
    }
    return testoTotale(somma, 0);
}

// What the pages need before the first line is written: the width of
// every numeric column's widest figure, its total's included, and the
// totals. A first reading of the answer; the pages are the second.
struct Misure
{
    std::vector<int> larghezze; // 0: not a number
    std::vector<core::SommaEsatta> somme;
};

Misure misuraRisposta(CursoreRisposta &cur, platform::RunFeedback &fb)
{
    const auto &campi = cur.campi();
    const auto &colonne = cur.colonne();
    // Widths start at 0 and stay 0 for non-numeric columns; the sums start empty.
    Misure m{std::vector<int>(campi.size(), 0), std::vector<core::SommaEsatta>(campi.size())};
    qint64 n = 0;
    while (cur.prossima()) {
        for (size_t i = 0; i < campi.size(); ++i) {
            const db::Column &c = colonne[size_t(campi[i].colonna)];
            if (!eNumerico(c))
                continue;
            const db::FieldValue v = cur.valore(campi[i].colonna);
            const QString t = testoPagina(c, v, campi[i].codice, 0);
            m.larghezze[i] = std::max(m.larghezze[i], int(t.size()));
            if (totalizzato(campi[i], colonne))
                m.somme[i].aggiungi(v);
        }
        // Every 256 records the feedback is told the run is still alive, since this pass shows no
        // progress of its own.
        if (++n % 256 == 0)
            fb.keepAlive();
    }
    for (size_t i = 0; i < campi.size(); ++i)
        if (totalizzato(campi[i], colonne))
            m.larghezze[i] =
                std::max(m.larghezze[i],
                         int(testoTotalePagina(campi[i], colonne[size_t(campi[i].colonna)], m.somme[i], 0).size()));
    return m;
}

// The totals line under the dash line.
QString rigaTotali(const CursoreRisposta &cur, const std::vector<core::SommaEsatta> &somme, const ColonneStampa &cs)
{
    const auto &campi = cur.campi();
    QStringList tot;
    for (size_t i = 0; i < campi.size(); ++i)
        tot << testoTotalePagina(campi[i], cur.colonne()[size_t(campi[i].colonna)], somme[i], cs.larghezze[i]);
    return rigaColonne(tot, cs.larghezze);
}

} // namespace

std::unique_ptr<GeneratorePagine> GeneraPagineRisposta(const RispostaDaEsportare &risposta, const OpzioniPagine &o,
                                                       const QString &ditta, const QString &dirLavoro,
                                                       platform::RunFeedback &fb, QString *errore)
{
    // Failures come back as a null builder, with the reason in `errore` when the caller gave one.
    const auto fallita = [errore](const QString &motivo) {
        if (errore)
            *errore = motivo;
        return std::unique_ptr<GeneratorePagine>();
    };
    Misure misure;
    CursoreRisposta cur(risposta);
    try {
        {
            CursoreRisposta prima(risposta);
            prima.apri();
            misure = misuraRisposta(prima, fb);
        }
        cur.apri();
    } catch (const db::Error &e) {
        return fallita(QStringLiteral("Operazione fallita:\r") + e.message());
    }
    // A copy, so the widths can be widened without touching the answer's fields.
    std::vector<CampoEsportato> campi = cur.campi();
    // A figure wider than its column widens it: a cut number is a wrong one.
    for (size_t i = 0; i < campi.size(); ++i)
        if (misure.larghezze[i] > larghezzaCampo(campi[i], cur.colonne()[size_t(campi[i].colonna)]))
            campi[i].larghezza = misure.larghezze[i];
    const ColonneStampa cs = colonneStampa(campi, cur.colonne(), o.larghezzaValoreRecord);
    // The dash line matches the column header in length. It is H4, so it also heads each page
    // footer.
    const QString trattini(cs.intestazione.size(), QLatin1Char('-'));
    // Header lines are title, notes, a blank line, the column header and the dash line.
    auto gen = std::make_unique<GeneratorePagine>(QStringList{o.titolo, o.note, QString(), cs.intestazione, trattini},
                                                  o.numerazione, ditta, dirLavoro, o.righePerPagina);
    if (!gen->Prepara())
        return fallita(gen->errore());
    const bool totali = conTotali(cur.campi(), cur.colonne());

    qint64 righe = 0;
    while (true) {
        bool ancora = false;
        try {
            ancora = cur.prossima();
        } catch (const db::Error &e) {
            return fallita(QStringLiteral("Operazione fallita:\r") + e.message());
        }
        if (!ancora)
            break;
        // A record's lines go one by one through AggiungiRiga, so a long memo may continue on the
        // next page.
        for (const QString &riga : righeRecord(cur, cs, o))
            gen->AggiungiRiga(riga);
        ++righe;
        fb.step(righe, -1);
        // The loop stops at the first failed write; the records left are not read.
        if (gen->fallito())
            break;
    }
    if (totali && !gen->fallito()) {
        // The totals never stand alone at the top of a page, away from
        // their dash line.
        gen->TieniInsieme(2);
        gen->AggiungiRiga(trattini);
        gen->AggiungiRiga(rigaTotali(cur, misure.somme, cs));
    }
    // The last page is filled and footed whether or not totals were written.
    gen->TerminaUltimaPagina();
    if (gen->fallito())
        return fallita(gen->errore());
    // The caller owns the builder, and the tables stay open until it is destroyed.
    return gen;
}

} // namespace vardof::output
