#pragma once
// The rows the user adds and deletes in the table editor's grid: Ins adds
// a row at the current one, freccia giù past the last row adds one at the
// end, Ctrl+Canc deletes the current row (asked first), Esc drops a new
// row, or gives up the values the server refused on a stored row. A new
// row goes into the table when the user leaves it, as a typed cell goes
// when the user leaves the cell. A refusal of the server is shown
// and the refused row is made current, so that it can be put right.
//
// Who owns what: the editor owns the view, the model and this object; the
// editor says whether rows may be added and hears of every row the table
// gained or lost.
#include <QObject>

#include <functional>

class QModelIndex;
class QTableView;

namespace vardof::tabletools {

class ModelloEditabile;

class RigheGriglia : public QObject
{
    Q_OBJECT
public:
    RigheGriglia(QTableView *vista, ModelloEditabile *modello, QObject *parent);

    // Whether the table's rows may be changed (it has a key), and whether
    // rows may be added now (its grid is open too).
    std::function<bool()> modificabile;
    std::function<bool()> puoAggiungere;
    // The rows of the table went up or down by `differenza`.
    std::function<void(int differenza)> contoVariato;

    // The new row's position, -1 when the table cannot be edited.
    int inserisci();
    int aggiungi();
    // Asks, then deletes the current row; false when not deleted.
    bool cancella();
    // Inserts every new row holding something typed; at the first one the
    // server refuses, shows why, makes it current and returns false.
    bool salvaNuove();

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    void rigaLasciata(const QModelIndex &precedente);
    void vaiARiga(int riga, bool primaColonna = false);
    void variato(int differenza);

    QTableView *m_vista;
    ModelloEditabile *m_modello;
};

} // namespace vardof::tabletools
