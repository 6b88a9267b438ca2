/*
 * Builds a grid's menu of seven actions whose keys work inside the grid and whose handlers run
 * through the grid's eseguiAzione. aggiorna recomputes their enabled and visible state before each
 * showing, and setMenuContestuale moves them into a window's menu. Query and printing are handed
 * to functions from platform::hooks, with a message when none is registered.
 */
#include "grid/ui/MenuGriglia.h"

#include "grid/ui/TPQmtGridForm.h"
#include "platform/Hooks.h"
#include "platform/Messages.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>

namespace vardof::grid {

MenuGriglia::MenuGriglia(TQmtGrid *griglia) : QObject(griglia), m_griglia(griglia), m_menu(new QMenu(griglia))
{
    m_ricerca = azione(QStringLiteral("Ricerca su campo Corrente"), QKeySequence(Qt::Key_F5), &MenuGriglia::cerca);
    m_annulla = azione(QStringLiteral("Annulla ricerca"), QKeySequence(Qt::Key_F6), &MenuGriglia::annullaRicerca);
    // Has no handler, so it is hidden and kept disabled, here and in aggiorna.
    m_ricercaChiave = azione(QStringLiteral("Ricerca su chiave "), QKeySequence(Qt::Key_F7), nullptr);
    m_ricercaChiave->setVisible(false);
    m_ricercaChiave->setEnabled(false);
    m_query = azione(QStringLiteral("Query"), QKeySequence(Qt::Key_F8), &MenuGriglia::query);
    m_dimezza =
        azione(QStringLiteral("Dimezza larghezza colonna"), QKeySequence(Qt::Key_F9), &MenuGriglia::dimezzaColonna);
    m_personalizza = azione(QStringLiteral("Personalizza Griglia"), QKeySequence(), &MenuGriglia::personalizza);
    m_stampa = azione(QStringLiteral("Stampa"), QKeySequence(), &MenuGriglia::stampa);
    connect(m_menu, &QMenu::aboutToShow, this, &MenuGriglia::aggiorna);
}

QAction *MenuGriglia::azione(const QString &testo, const QKeySequence &tasto, void (MenuGriglia::*fn)())
{
    // Owned by the grid and added to it: its key works wherever the focus
    // is inside the grid.
    auto *a = new QAction(testo, m_griglia);
    if (!tasto.isEmpty()) {
        a->setShortcut(tasto);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    if (fn)
        connect(a, &QAction::triggered, this, [this, fn] { m_griglia->eseguiAzione([this, fn] { (this->*fn)(); }); });
    // Added to the grid for the key and to the menu for the item.
    m_griglia->addAction(a);
    m_menu->addAction(a);
    return a;
}

QList<QAction *> MenuGriglia::azioni() const
{
    return {m_ricerca, m_annulla, m_ricercaChiave, m_query, m_dimezza, m_personalizza, m_stampa};
}

void MenuGriglia::setMenuContestuale(QMenu *menu)
{
    // A null menu or the current one is ignored, so repeating a call adds nothing twice; a key
    // cleared below is cleared on the shared action, so the grid loses it too.
    if (!menu || menu == m_menu)
        return;
    // The window's own items come first and keep their keys: a key bound
    // twice in one window would start neither of the two.
    for (QAction *a : azioni())
        if (!a->shortcut().isEmpty())
            for (const QAction *propria : menu->actions())
                if (propria->shortcut() == a->shortcut())
                    a->setShortcut(QKeySequence());
    menu->addSeparator();
    for (QAction *a : azioni())
        menu->addAction(a);
    // Connected after the window's own handler, which therefore runs first.
    connect(menu, &QMenu::aboutToShow, this, &MenuGriglia::aggiorna);
    // From now on mostra pops up the window's menu.
    m_menu = menu;
}

void MenuGriglia::mostra(const QPoint &pos)
{
    // Also run by aboutToShow; pos is in viewport coordinates.
    aggiorna();
    m_menu->popup(m_griglia->viewport()->mapToGlobal(pos));
}

void MenuGriglia::aggiorna()
{
    const SorgenteDati *sorgente = m_griglia->m_sorgente;
    const bool aperta = sorgente && sorgente->eAperta();
    for (QAction *a : {m_query, m_dimezza, m_personalizza, m_stampa})
        a->setEnabled(aperta);
    m_ricercaChiave->setEnabled(false);
    // The search item depends on AbilitaRicerca alone, even with the source closed.
    m_ricerca->setEnabled(m_griglia->AbilitaRicerca);
    if (m_griglia->tabellaQuery().isEmpty())
        m_query->setEnabled(false);
    // Printing reads the statement again: lists in memory have none.
    const bool istruzione = m_griglia->m_righeSulServer;
    // A statement source shows Print, enabled only with a NomeTabella; other sources hide it.
    m_stampa->setVisible(istruzione);
    if (istruzione && m_griglia->NomeTabella.isEmpty())
        m_stampa->setEnabled(false);
}

void MenuGriglia::cerca()
{
    m_griglia->CercaSuCampoCorrente();
}

void MenuGriglia::annullaRicerca()
{
    m_griglia->AnnullaRicerca();
}

void MenuGriglia::query()
{
    // A key can fire the action with a state last computed when the menu was shown, so the state
    // is refreshed and checked here.
    aggiorna();
    SorgenteDati *sorgente = m_griglia->m_sorgente;
    if (!m_query->isEnabled() || !sorgente)
        return;
    // An in-memory list has no table of its own to question in this library.
    if (!m_griglia->m_righeSulServer) {
        platform::information(QStringLiteral("Funzione non ancora disponibile"));
        return;
    }
    const QString tabella = m_griglia->tabellaQuery();
    // Nothing happens without a table, a connection or a transaction.
    if (tabella.isEmpty() || !sorgente->connessione() || !sorgente->transazione())
        return;
    // An empty function from the hook lookup gets the not-yet-available message.
    const TQmtGrid::Query::Funzione apri = platform::hooks::di<TQmtGrid::Query>();
    if (!apri) {
        platform::information(QStringLiteral("Funzione non ancora disponibile"));
        return;
    }
    RichiestaQuery r;
    r.tabella = tabella;
    r.connessione = sorgente->connessione();
    r.transazione = sorgente->transazione();
    r.utente = m_griglia->Utente;
    r.dirBin = m_griglia->DirBin;
    r.fileImpostazioni = m_griglia->FileImpostazioni;
    r.sezioneImpostazioni = m_griglia->SezioneImpostazioni;
    r.dirLavoro = m_griglia->DirLavoro;
    apri(r, m_griglia);
}

void MenuGriglia::dimezzaColonna()
{
    // Acts on the current cell's column, and only with an open source.
    const QModelIndex corrente = m_griglia->currentIndex();
    const SorgenteDati *sorgente = m_griglia->m_sorgente;
    if (!corrente.isValid() || !sorgente || !sorgente->eAperta())
        return;
    QHeaderView *titoli = m_griglia->horizontalHeader();
    // Integer halving: 151 pixels become 75.
    titoli->resizeSection(corrente.column(), titoli->sectionSize(corrente.column()) / 2);
}

void MenuGriglia::personalizza()
{
    TQmtGrid *g = m_griglia;
    if (!g->m_sorgente || !g->m_sorgente->eAperta())
        return;
    db::Attachment *db = g->databaseImpostazioni();
    if (!db)
        return;
    // Saved before the dialog, and reloaded by CaricaAspetto after the dialog is destroyed at the
    // end of the block.
    g->SalvaAspetto();
    {
        TPQmtGridForm finestra(g, g->TabellaAspettoGriglia, g->CodiceProgetto, g->Utente, g->m_situazione, *db);
        QFont f = g->font();
        // The font is capped at 10 points: 12 gives 10, while 9 stays.
        if (f.pointSize() > 10)
            f.setPointSize(10);
        finestra.setFont(f);
        finestra.setWindowTitle(QStringLiteral("Personalizzazione Griglia"));
        // The lambdas hold &finestra, which is valid only while the block lives.
        connect(finestra.ButtonAspettoBase, &QPushButton::clicked, this,
                [g, &finestra] { g->eseguiAzione([&] { g->RipristinaAspettoBase(&finestra); }); });
        connect(finestra.ButtonAcqAspettoDa, &QPushButton::clicked, this,
                [g, &finestra] { g->eseguiAzione([&] { g->AcquisisciAspettoDa(&finestra); }); });
        finestra.exec();
    }
    g->CaricaAspetto();
}

void MenuGriglia::stampa()
{
    TQmtGrid *g = m_griglia;
    if (!g->m_righeSulServer) {
        platform::warning(QStringLiteral("Funzionalità non disponibile per questo tipo di vista"));
        return;
    }
    if (!g->m_sorgente || !g->m_sorgente->eAperta())
        return;
    // The layout is saved before the hook is looked up, so it is saved even when no printing
    // function exists.
    g->SalvaAspetto();
    const TQmtGrid::Stampa::Funzione s = platform::hooks::di<TQmtGrid::Stampa>();
    if (!s) {
        platform::information(QStringLiteral("Funzione non ancora disponibile"));
        return;
    }
    RichiestaStampa r;
    r.progetto = g->CodiceProgetto;
    r.situazione = g->Situazione();
    r.utente = g->Utente;
    r.nomeTabella = g->NomeTabella;
    // The statement as it is now written, including any lines the grid added.
    r.statement = g->m_sorgente->testo();
    r.dirBin = g->DirBin;
    r.impostazioni = g->databaseImpostazioni();
    r.font = g->font();
    s(r, g);
}

} // namespace vardof::grid
