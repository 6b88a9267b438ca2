#pragma once

// The interrogation face of the query window: the grid of one row per
// column (DBGrid1) with the command buttons on the right, the condition
// helpers of the function keys, the totals written as conditions, the
// added tables and the advanced-processing menu. The controls are the
// window's and keep their names there; this class holds what they do. The
// rules live in the engine (Aiuti, TabelleAggiunte, Unione, ...); a refusal
// is told with a warning.

#include <QModelIndex>
#include <QString>
#include <QStringList>

namespace vardof::qbe {

class TIBLQueryForm;
class TabIntTmp;

class FacciaInterrogazione
{
public:
    explicit FacciaInterrogazione(TIBLQueryForm &finestra);

    // Panel5 (the grids' area, DBGrid1) and Panel4 (buttons, legend).
    void costruisci();
    // The interrogation row `row` made current (-1: none).
    void vaiARiga(int row);

    // ---- what the window's handlers do -------------------------------------
    void selezionaTutto();
    void deselezionaTutto();
    void selezionaRiga();          // F3, a double click off the condition
    void tastoRilasciato(int key); // F3..F10 on DBGrid1
    // The COUNT and SUM buttons: the aggregate condition on the current row.
    void aggregato(bool conteggio);
    void inserisciSomma();
    void aggiungiTabellaCollegata();
    void eliminaTabellaCollegata();
    void elaborazioniAvanzate();
    void affiancaUnione();
    void togliAffiancata();

    // ---- condition helpers (F4..F10) --------------------------------------
    void mettiParentesi();
    void inserisciNomeCampo();
    void inserisciRange();
    void inserisciFormule();
    void raggruppaMesi();
    void editorCondizione();
    void inserisciValore();

private:
    void costruisciGriglia();
    void costruisciPulsanti();
    // How a comparison on the current row's column is written, in LabelConfronto.
    void mostraConfronto(const QModelIndex &corrente);
    // Writes a helper's text into a row's condition; a text longer than a
    // condition may be is refused with a warning.
    bool scriviCondizione(int row, const QString &condizione);
    // The current interrogation row when it is a column row, else -1.
    int rigaColonnaCorrente() const;
    // The columns a condition may name (shown or hidden, not the chain's
    // rows), only the date columns when asked.
    QStringList campiCondizione(bool soloDate) const;
    // The menu's "Campi visibili" and "Blocca Query".
    void campiVisibili();
    void bloccaQuery();

    TIBLQueryForm &m_w;
    TabIntTmp &m_tabInt;
};

} // namespace vardof::qbe
