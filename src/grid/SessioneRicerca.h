#pragma once

// The search of a data grid over its source, without its dialog: the
// column searched and the expression a statement names it by, what the
// dialog may offer for that column, and what each of the dialog's commands
// does to the source. Everything goes through the source's virtual
// functions: a statement gets the condition (and the order) in its text and
// is opened again, rows held in memory get a record filter and a sort; each
// source takes the request it understands.
//
// The grid owns one session for its life, holds the dialog, reads its
// controls into ParametriRicerca and shows what comes back. The condition
// put into a statement is remembered until the search is cancelled, so
// that each opening of the source adds it again; the record filter keeps
// the last text, "Upper" and type after the dialog has closed.
//
// Failures: opening the rewritten statement throws db::Error with the
// server's message (the source is then closed); a date that is no date is
// returned as the text to show. Nothing here opens a message box.

#include "db/ValueText.h"
#include "grid/Ricerca.h"
#include "grid/StatoOrdinamento.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace vardof::grid {

class SorgenteDati;

// Which columns a search or a title sort may use: every one on a small
// table, with the user's any-column setting, or over rows held here; on a
// big table behind a statement only the indexed ones, as the server would
// otherwise read every row.
struct LimitiRicerca
{
    bool tabellaPiccola = false;
    bool ogniCampo = false;  // the user's setting ABILITARICF5SEMPRE
    QStringList indicizzati; // upper case

    bool consente(const SorgenteDati &sorgente, const QString &campo) const;
};

// A union is sorted and searched as the derived table the grid makes of it,
// where only the column names are known.
bool unione(const SorgenteDati &sorgente, const QString &base);
// What ORDER BY and a condition name column `colonna` by: its origin
// (RELATION.FIELD), empty for a computed column or a union's.
QString origineEspressione(const SorgenteDati &sorgente, int colonna, const QString &base);
// The result fields of the owner's statement `base`, described by the
// server without running it (none for rows held here).
std::vector<CampoRisultato> campiRisultato(const SorgenteDati &sorgente, const QString &base);

// What the dialog offers for the searched column. A statement compares on
// the server by the column's type; rows held here compare text only.
struct OfferteDialogo
{
    bool generica = false;   // "Generica", the search in all columns
    bool dueTipi = false;    // numbers: ">=" and "LIKE %%" only
    bool modoData = false;   // the two date boxes instead of the text
    bool senzaUpper = false; // text blobs: "Upper" unticked
};

// The owner's statement a search starts from, and the sort in force.
struct BaseRicerca
{
    QString sql; // SQLIniziale
    StatoOrdinamento ordinamento;
    bool orderBy = true;
};

struct EsitoRicerca
{
    // A condition (or a record filter) is in force now; false when the
    // search showed every row again, or did not run for its dates.
    bool condizione = false;
    // A date that is no date, as the user is told.
    QString errore;
};

class SessioneRicerca
{
public:
    SessioneRicerca();

    // A search starts on column `colonna` of `sorgente`: the field and its
    // expression (the personalised one, else the origin, else the name).
    OfferteDialogo inizia(const SorgenteDati &sorgente, int colonna, const CampiPersonalizzati &personalizzati,
                          const QString &base);
    // Applies what the dialog holds (the expression and the class of the
    // field are the session's). Throws db::Error when the statement fails.
    EsitoRicerca applica(SorgenteDati &sorgente, ParametriRicerca p, const BaseRicerca &base);
    // The text in every column that has an origin, as the condition of the
    // owner's statement; nothing is remembered. Statements only.
    void generica(SorgenteDati &sorgente, const QString &testo, const QString &base);
    // The owner's statement again, or the record filter off; the condition
    // is forgotten.
    void annulla(SorgenteDati &sorgente, const QString &base);

    // The dialog's last text, "Upper" and type, for the record filter.
    void ricordaFiltro(const QString &testo, bool upper, int tipo);
    // Once the dialog has closed over a statement: no column is searched.
    void dimenticaCampo();
    void dimenticaCondizione() { m_condizione.clear(); }

    // The searched field (upper case), empty when none.
    QString campo() const;
    // The condition lines a statement carries, added again at each opening.
    const QStringList &condizione() const { return m_condizione; }
    // The record filter as rows held here get it: the searched field's text
    // against the remembered one.
    bool FiltroRicerca(const SorgenteDati &sorgente, const std::vector<db::FieldValue> &riga) const;

private:
    struct Filtro;
    static bool accettaRiga(const Filtro &filtro, const SorgenteDati &sorgente,
                            const std::vector<db::FieldValue> &riga);
    // The outcome when the dates typed stop the search; nullopt when it runs.
    static std::optional<EsitoRicerca> dateRifiutate(const ParametriRicerca &p);
    QStringList ordine(const SorgenteDati &sorgente, const ParametriRicerca &p, const BaseRicerca &base) const;

    QString m_espressione;
    QStringList m_condizione;
    // Shared with the filter installed on the source, which reads it at
    // every rebuild of its rows.
    std::shared_ptr<Filtro> m_filtro;
};

} // namespace vardof::grid
