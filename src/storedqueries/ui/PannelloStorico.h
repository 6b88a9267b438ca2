#pragma once

// The history layout of the registry: the stored queries in the data grid,
// filtered by the two classifications, the fields of the current row, the
// navigation, the record operations and the definition files of the popup
// menu. Its controls are the window's (they share the window's grid with
// the table-selection layout); what the history holds is here: the list's
// source, the editing state and the history's engine (the transaction, the
// lock and the operations themselves, storedqueries/RegistroStorico.h).

#include "storedqueries/RegistroQuery.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QGridLayout;
class QWidget;

namespace vardof::grid {
class SorgenteQuery;
}
namespace vardof::storedqueries {

class RegistroStorico;
class TIBQGenForm;

class PannelloStorico : public QObject
{
public:
    // A child of the window, whose history controls it makes.
    explicit PannelloStorico(TIBQGenForm &finestra);
    ~PannelloStorico() override;

    // The controls, in the grid of the window's upper panel and below it.
    void crea(QWidget *alto, QGridLayout *griglia);
    // The list's source let go without its handlers; the lock rolled back,
    // the list committed.
    void rilascia();

    // 1 browsing, 0 editing a row, 2 editing a row just created.
    int stato() const { return m_stato; }
    RegistroStorico *registro() const { return m_registro.get(); }

    void mostraControlli(bool storico);
    // The history layout, its list open in the history's own transaction.
    void apri();
    // Back to the table-selection layout ("&Chiudi Storico").
    void chiudi();
    void SettaInterfaccia(int stato);
    int codiceCorrente() const;
    QList<int> codiciMostrati() const;
    bool posiziona(int codice);
    // Reopens the list in a fresh transaction on `codice` (the first row
    // when not given or gone).
    void riapri(std::optional<int> codice);
    // Posts a row being edited (with the save check): false when it stays in edit.
    bool postInSospeso();
    RigaStoQuer rigaDaiCampi() const;
    // A current row, still there (told otherwise).
    bool controlliRiga(bool conRiposiziona = true);
    // Searches the list on `campo`'s column.
    void cercaSuColonna(const QString &campo);

    // The search buttons beside the fields.
    void codiceQuery();
    void titolo();
    void classificazione1();
    void classificazione2();
    // Record operations.
    void nuovo();
    void modifica();
    void memorizza();
    void annulla();
    void elimina();
    void duplica();
    void rinumera();
    // Definition files.
    void salvaSuFile();
    void copiaInRitaglio();
    void caricaDaFile();
    void caricaDaRitaglio();

private:
    void creaCampi(QWidget *alto, QGridLayout *griglia);
    void creaBottoni();
    void creaMenu(QWidget *alto);
    void collega();
    void collegaNavigatore();
    void creaSorgente();
    // The grid of the history on its source, opened on the first row.
    void apriGriglia();
    void riempiCampi();
    // The filters back to their empty entry, without reading the list again.
    void azzeraFiltri();
    // Remembers the current code, reopens the list in a fresh transaction
    // and goes back to it: false when that row is gone.
    bool aggiornaERiposiziona();
    // The history is open on at least one row; told otherwise.
    bool storicoPronto(int codice) const;
    bool storicoAperto() const;
    void carica(const QString &file);

    TIBQGenForm &f;
    int m_stato = 1;
    grid::SorgenteQuery *m_tabStoQuer = nullptr;
    // Made the first time the history opens.
    std::unique_ptr<RegistroStorico> m_registro;
};

} // namespace vardof::storedqueries
