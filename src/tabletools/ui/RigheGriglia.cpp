/*
 * Turns key presses on the grid view and changes of its current row into row edits on
 * ModelloEditabile. Ins, Ctrl+Canc, Esc and the down arrow past the last row are filtered before
 * the view handles them; leaving a new row saves it one event-loop turn later. Every row the table
 * gains or loses through the server is reported by contoVariato as +1 or -1; a refusal is shown
 * with the model's ultimoErrore and the refused row is made current again. The callbacks
 * modificabile and puoAggiungere may be empty, which counts as no.
 */
#include "tabletools/ui/RigheGriglia.h"

#include "platform/Messages.h"
#include "tabletools/ui/ModelloEditabile.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPersistentModelIndex>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace vardof::tabletools {

RigheGriglia::RigheGriglia(QTableView *vista, ModelloEditabile *modello, QObject *parent)
    : QObject(parent)
    , m_vista(vista)
    , m_modello(modello)
{
    // The filter sees each event sent to the view before the view handles it, so a consumed key
    // never reaches it.
    m_vista->installEventFilter(this);
    connect(m_vista->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &, const QModelIndex &precedente) {
                // Only leaving a new row matters; a cell of a stored row is posted by the model
                // when it is edited.
                if (!precedente.isValid() || !m_modello->rigaNuova(precedente.row()))
                    return;
                // Deferred with a zero timer so the save, and any move back to a refused row, runs
                // after the selection change has finished; the persistent index tracks the row as
                // the model reports rows inserted or removed, and turns invalid if the row itself
                // goes.
                const QPersistentModelIndex lasciata(precedente);
                QTimer::singleShot(0, this, [this, lasciata] {
                    if (lasciata.isValid())
                        rigaLasciata(lasciata);
                });
            });
}

void RigheGriglia::variato(int differenza)
{
    // An empty callback is ignored.
    if (contoVariato)
        contoVariato(differenza);
}

int RigheGriglia::inserisci()
{
    // An unset or false puoAggiungere refuses, returning -1.
    if (!puoAggiungere || !puoAggiungere())
        return -1;
    const QModelIndex corrente = m_vista->currentIndex();
    // With no current cell the row goes at the top, before row 0.
    const int riga = m_modello->nuovaRiga(corrente.isValid() ? corrente.row() : 0);
    vaiARiga(riga, true);
    return riga;
}

int RigheGriglia::aggiungi()
{
    if (!puoAggiungere || !puoAggiungere())
        return -1;
    // Passing rowCount as the position appends at the end.
    const int riga = m_modello->nuovaRiga(m_modello->rowCount());
    vaiARiga(riga, true);
    return riga;
}

void RigheGriglia::vaiARiga(int riga, bool primaColonna)
{
    // A new row is typed from its first column, as a form is filled.
    int colonna = m_vista->currentIndex().isValid() && !primaColonna ? m_vista->currentIndex().column() : -1;
    // A hidden or missing column is replaced by the first visible one; with three columns and
    // columns 0 and 1 hidden, colonna becomes 2. When all are hidden the loop stops at columnCount
    // and the min clamps to the last column.
    if (colonna < 0 || m_vista->isColumnHidden(colonna))
        for (colonna = 0; colonna < m_modello->columnCount() && m_vista->isColumnHidden(colonna); ++colonna) { }
    const QModelIndex i = m_modello->index(riga, std::min(colonna, m_modello->columnCount() - 1));
    m_vista->setCurrentIndex(i);
    m_vista->scrollTo(i);
}

bool RigheGriglia::cancella()
{
    const QModelIndex corrente = m_vista->currentIndex();
    // An unset modificabile counts as not editable; nothing happens without a current cell.
    if (!modificabile || !modificabile() || !corrente.isValid())
        return false;
    const int riga = corrente.row();
    if (m_modello->rigaNuova(riga)) {
        // Nothing of it is in the table yet.
        m_modello->scartaRigaNuova(riga);
        return true;
    }
    // Only a stored row is asked about; a new row was dropped above without asking.
    if (!platform::confirm(QStringLiteral("Cancellare la riga selezionata?")))
        return false;
    if (!m_modello->cancellaRiga(riga)) {
        platform::error(m_modello->ultimoErrore());
        return false;
    }
    // Counted only after the server deleted the row. The cursor then keeps its position, clamped
    // to the rows left: deleting row 4 of 5 leaves 4 rows and lands on row 3.
    variato(-1);
    // On the row that took its place, as the user reads on.
    if (m_modello->rowCount() > 0)
        vaiARiga(std::min(riga, m_modello->rowCount() - 1));
    return true;
}

bool RigheGriglia::salvaNuove()
{
    // The model is asked again after each save, since a saved row no longer counts as one to save;
    // untouched new rows are never returned, so they are left as they are.
    for (int riga = m_modello->rigaNuovaDaSalvare(); riga >= 0; riga = m_modello->rigaNuovaDaSalvare()) {
        if (!m_modello->salvaRigaNuova(riga)) {
            platform::error(m_modello->ultimoErrore());
            vaiARiga(riga);
            return false;
        }
        // Each row the server accepted adds one to the count.
        variato(1);
    }
    return true;
}

void RigheGriglia::rigaLasciata(const QModelIndex &precedente)
{
    const int riga = precedente.row();
    // By the time the timer fires the row may have been saved or dropped, or the user may have
    // come back to it: then nothing is done.
    if (!m_modello->rigaNuova(riga) || m_vista->currentIndex().row() == riga)
        return;
    // Read before saving, because an untouched new row is dropped by salvaRigaNuova, which still
    // returns true though no row reached the table; only a typed row is counted.
    const bool scritta = m_modello->daSalvare(riga);
    if (!m_modello->salvaRigaNuova(riga)) {
        platform::error(m_modello->ultimoErrore());
        // Back on the row, so that what was refused can be corrected.
        vaiARiga(riga);
        return;
    }
    if (scritta)
        variato(1);
}

bool RigheGriglia::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto != m_vista || evento->type() != QEvent::KeyPress)
        return QObject::eventFilter(oggetto, evento);
    auto *tasto = static_cast<QKeyEvent *>(evento);
    const QModelIndex corrente = m_vista->currentIndex();
    // The keypad modifier is masked off, so Ins and Canc on the numeric keypad act as the main
    // keys.
    const Qt::KeyboardModifiers modificatori = tasto->modifiers() & ~Qt::KeypadModifier;
    // The key is consumed even when inserisci refuses to add a row.
    if (tasto->key() == Qt::Key_Insert && modificatori == Qt::NoModifier) {
        inserisci();
        return true;
    }
    if (tasto->key() == Qt::Key_Delete && modificatori == Qt::ControlModifier) {
        cancella();
        return true;
    }
    // Esc on a new row drops it, whatever was typed into it.
    if (tasto->key() == Qt::Key_Escape && corrente.isValid() && m_modello->rigaNuova(corrente.row())) {
        m_modello->scartaRigaNuova(corrente.row());
        return true;
    }
    // After a refused save Esc gives up the row's edit, not the editor.
    if (tasto->key() == Qt::Key_Escape && corrente.isValid() && m_modello->haRifiutiRiga(corrente.row())) {
        m_modello->annullaRifiutiRiga(corrente.row());
        return true;
    }
    // Only on the last row and with nothing left to fetch; otherwise the arrow is left to the
    // view, which moves down or fetches more rows.
    if (tasto->key() == Qt::Key_Down && modificatori == Qt::NoModifier && corrente.isValid()
        && corrente.row() == m_modello->rowCount() - 1 && !m_modello->canFetchMore(QModelIndex())) {
        // Past the last row: a new row, unless the last one is a new row
        // still empty.
        if (m_modello->rigaNuova(corrente.row())) {
            // An untouched new row stays current, so repeated presses never pile up empty rows.
            if (!m_modello->daSalvare(corrente.row()))
                return true;
            // A typed new row is saved before the next one is added; if refused, the cursor stays
            // on it.
            if (!m_modello->salvaRigaNuova(corrente.row())) {
                platform::error(m_modello->ultimoErrore());
                return true;
            }
            variato(1);
        }
        aggiungi();
        return true;
    }
    // Any other key goes on to the view unchanged.
    return QObject::eventFilter(oggetto, evento);
}

} // namespace vardof::tabletools
