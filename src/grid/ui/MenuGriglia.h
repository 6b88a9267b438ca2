#pragma once

// The context menu of the data grid: its items and their keys (F5 search,
// F6 cancel search, F8 Query, F9 halve the column, personalisation,
// printing), their states as the grid's source allows, and the windows its
// items open: the query window and the printing through the hooks the
// library installs from above, and the personalisation window. The grid
// owns it; an owner's window may take the items into a menu of its own.
//
// Failures: an item reports a db::Error of its step in a message box
// (through the grid), as everything the user starts from the grid.

#include "grid/ui/TQmtGrid.h"

#include <QObject>

class QAction;
class QMenu;
class QPoint;

namespace vardof::grid {

class MenuGriglia : public QObject
{
    Q_OBJECT
public:
    explicit MenuGriglia(TQmtGrid *griglia);

    // The menu the items are in: the grid's own, or the window's.
    QMenu *menu() const { return m_menu; }
    // A menu of the window: the grid's items are added after a separator.
    void setMenuContestuale(QMenu *menu);
    void mostra(const QPoint &pos);
    // Enabled and visible as the source and the grid's properties allow.
    void aggiorna();

private:
    QAction *azione(const QString &testo, const QKeySequence &tasto, void (MenuGriglia::*fn)());
    QList<QAction *> azioni() const;
    void cerca();
    void annullaRicerca();
    void query();
    void dimezzaColonna();
    void personalizza();
    void stampa();

    TQmtGrid *m_griglia;
    QMenu *m_menu;
    QAction *m_ricerca;
    QAction *m_annulla;
    QAction *m_ricercaChiave;
    QAction *m_query;
    QAction *m_dimezza;
    QAction *m_personalizza;
    QAction *m_stampa;
};

} // namespace vardof::grid
