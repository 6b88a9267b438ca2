#pragma once

// The answer face of the query window: the answer grid (DBGrid2) with its
// output buttons, its appearance on screen (widths, order, hidden columns,
// the saved appearance put back), the single-record face and the outputs
// over the answer (sum, order and totals, export, print, chart). The
// controls are the window's and keep their names there; this class holds
// what they do. Failures of the server are told with its text, as the
// window tells them.

#include "output/Risposta.h"
#include "platform/FileDialogs.h"
#include "qbe/StoricoQuery.h"

#include <QByteArray>
#include <QString>

namespace vardof::qbe {

class TIBLQueryForm;
class TabRispTmp;

class FacciaRisposta
{
public:
    explicit FacciaRisposta(TIBLQueryForm &finestra);

    // Panel2 (buttons), Panel1 (legend) and DBGrid2, wired to the window.
    void costruisci();
    // The answer just executed on the grid: the grid's font, the first page,
    // a saved appearance the engine handed over, the memo entries of the
    // pop-up menu.
    void prepara();

    bool singoloRecord() const { return m_singoloRecord; }
    const platform::FontChoice &fontDialogo() const { return m_fontDialogo; }

    // ---- what the window's handlers do -------------------------------------
    void tastoRilasciato(int key); // F3 hide, F4 default look, F5 grouping, F7 one record
    void numeroRecord();
    void scegliFont();
    void alternaUnRecord(); // into the single-record face and back
    void mostraCampo(int column);
    void ordina();
    void somma();
    void esporta();
    void stampa();
    void grafico();

    // ---- appearance -------------------------------------------------------
    // The appearance of the answer on screen, into the window's TabAspRTmp.
    void salvaAspetto();
    // The captured appearance put back on the answer grid.
    void applicaAspetto(const RigheAspetto &aspetto);
    // Numeric columns of the answer widened to the rows `primo`..`ultimo`
    // as shown: an amount is never cut with "…" on screen.
    void numeriInteri(int primo, int ultimo);
    void mostraErroreLettura(const QString &serverMessage);

private:
    // The answer grid with its default widths, order and visibility.
    void aspettoBase();
    // The width the answer grid's title of a column needs, in pixels, and
    // the columns narrower than their titles widened to them.
    int larghezzaTitolo(int column) const;
    void titoliInteri();
    // Where the print and chart layouts live ("Report/" under it).
    QString cartellaBin() const;
    // The record of the one-record face as a data set of (CAMPO, VALORE)
    // lines, for its print.
    output::RispostaDaEsportare rispostaRecordCorrente(db::Transaction *transazione) const;
    // The columns as the grid shows them: visible ones in display order,
    // with their titles, widths and codes.
    std::vector<output::CampoEsportato> campiVisibili() const;
    void mostraPrimaPagina();
    // The answer read to its last row (Ctrl+End, scroll bar at the bottom).
    void caricaFinoAllaFine();
    int colonneVisibili() const;
    int rigaCorrente() const;
    // Width in pixels of `caratteri` characters of the answer grid, and back.
    int larghezzaCaratteri(int caratteri) const;
    int caratteriLarghezza(int pixel) const;
    // The answer grid over a reopened answer, with `aspetto` on it.
    void rimostraRisposta(const RigheAspetto &aspetto);
    void entraUnRecord();
    void esciUnRecord();

    TIBLQueryForm &m_w;
    TabRispTmp &m_risposta;
    bool m_singoloRecord = false;
    platform::FontChoice m_fontDialogo; // what the font dialog offers next
    QByteArray m_statoIntestazione;     // the grid's header while the single record shows
    int m_rigaRecord = -1;              // the answer row and column the single record came from
    int m_colonnaRecord = -1;
};

} // namespace vardof::qbe
