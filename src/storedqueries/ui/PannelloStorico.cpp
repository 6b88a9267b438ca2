/*
 * Builds the stored-query history panel of a TIBQGenForm and runs the panel's commands. It creates
 * the panel's widgets into the form's own fields and wires their signals to the form's handlers or
 * to local lambdas. It also binds the grid GridStorico to a query source, m_tabStoQuer. A
 * RegistroStorico, made by apri() when absent, holds the history's transaction and performs the
 * record commands; after each change riapri() closes the source, renews the transaction, reopens
 * the source and repositions the grid on a record code. m_stato is 1 while browsing, 0 while
 * editing an existing row and 2 while editing a row just made by nuovo(); crea() must run before
 * apri().
 */
#include "storedqueries/ui/PannelloStorico.h"

#include "storedqueries/ui/TIBQGenForm.h"

#include "context/TTabForm.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "grid/ModelloGriglia.h"
#include "grid/SorgenteDati.h"
#include "grid/ui/TQmtGrid.h"
#include "platform/Clipboard.h"
#include "platform/FileDialogs.h"
#include "platform/HostPaths.h"
#include "platform/Messages.h"
#include "platform/Services.h"
#include "platform/widgets/Bottone.h"
#include "storedqueries/RegistroStorico.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>

namespace vardof::storedqueries {

namespace {

// The object name equals the form field the edit is stored in, e.g. "Codice" for f.Codice.
QLineEdit *campo(QWidget *parent, const char *nome)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(nome));
    return e;
}

// A classification page: "Consultazione" (value and filter), "Editazione" (the list of the row).
QStackedWidget *pagina(QWidget *parent, const char *nome, QLineEdit *&valore, QComboBox *&filtro, QComboBox *&modifica,
                       int n)
{
    // Both inner pages are parented to the stack and their widgets are returned through the
    // reference parameters, so the caller's form fields point at them; n only numbers the object
    // names.
    auto *p = new QStackedWidget(parent);
    p->setObjectName(QLatin1String(nome));
    auto *consultazione = new QWidget(p);
    consultazione->setObjectName(QStringLiteral("Consultazione%1").arg(n));
    auto *h = new QHBoxLayout(consultazione);
    h->setContentsMargins(0, 0, 0, 0);
    valore = new QLineEdit(consultazione);
    valore->setObjectName(QStringLiteral("ValoreClassificazione%1").arg(n));
    valore->setReadOnly(true);
    filtro = new QComboBox(consultazione);
    filtro->setObjectName(QStringLiteral("FiltroClassificazione%1").arg(n));
    filtro->setToolTip(QStringLiteral("Mostra solo le query di questa classificazione"));
    h->addWidget(valore, 1);
    h->addWidget(filtro, 1);
    auto *editazione = new QWidget(p);
    editazione->setObjectName(QStringLiteral("Editazione%1").arg(n));
    auto *h2 = new QHBoxLayout(editazione);
    h2->setContentsMargins(0, 0, 0, 0);
    modifica = new QComboBox(editazione);
    modifica->setObjectName(QStringLiteral("ComboClassificazione%1").arg(n));
    h2->addWidget(modifica, 1);
    // Insertion order fixes the indices: 0 is the browsing page and 1 the editing page, which
    // SettaInterfaccia selects from m_stato.
    p->addWidget(consultazione);
    p->addWidget(editazione);
    return p;
}

// Returns an empty string when the source has no field of that name, so a missing column blanks
// its edit instead of failing.
QString testoDi(grid::SorgenteDati &s, int riga, const char *campo)
{
    const int c = s.indiceCampo(QLatin1String(campo));
    return c < 0 ? QString() : db::toText(s.valore(riga, c));
}

// Shared by the save and open dialogs; the text before the bar is the description and the part
// after it the pattern.
const QString kFiltroTesto = QStringLiteral("File Testo (*.txt)|*.txt");

} // namespace

// The form is the QObject parent, so the panel is destroyed with the form; f is only a reference
// and the form must outlive every call.
PannelloStorico::PannelloStorico(TIBQGenForm &finestra) : QObject(&finestra), f(finestra) { }

PannelloStorico::~PannelloStorico() = default;

// Closes the source through chiudiSenzaGestori rather than chiudi, then drops the registro, so the
// next apri() builds a new one.
void PannelloStorico::rilascia()
{
    if (m_tabStoQuer)
        m_tabStoQuer->chiudiSenzaGestori();
    m_registro.reset();
}

// Order matters: creaBottoni creates GridStorico, which creaMenu and collega use, and
// creaSorgente's hooks read the filter combos made by creaCampi. f.NOTE must already exist, since
// creaCampi places it.
void PannelloStorico::crea(QWidget *alto, QGridLayout *griglia)
{
    creaCampi(alto, griglia);
    creaBottoni();
    creaMenu(alto);
    collega();
    collegaNavigatore();
    creaSorgente();
}

void PannelloStorico::creaCampi(QWidget *alto, QGridLayout *griglia)
{
    f.Codice = campo(alto, "Codice");
    f.Codice->setReadOnly(true);
    f.Tabella = campo(alto, "Tabella");
    f.Tabella->setMaxLength(31);
    f.Percorso = campo(alto, "Percorso");
    f.Percorso->setMaxLength(128);
    f.Titolo = campo(alto, "Titolo");
    f.Titolo->setMaxLength(40);
    f.NOMEEXPORT = campo(alto, "NOMEEXPORT");
    f.NOMEEXPORT->setMaxLength(31);
    f.ButtonCodiceQuery =
        platform::bottone(alto, "ButtonCodiceQuery", QStringLiteral("Codice Query"), platform::Invio::AlBottone);
    f.ButtonTitolo = platform::bottone(alto, "ButtonTitolo", QStringLiteral("Titolo"), platform::Invio::AlBottone);
    f.ButtonClassificazione1 = platform::bottone(alto, "ButtonClassificazione1", QStringLiteral("Classificazione 1"),
                                                 platform::Invio::AlBottone);
    f.ButtonClassificazione2 = platform::bottone(alto, "ButtonClassificazione2", QStringLiteral("Classificazione 2"),
                                                 platform::Invio::AlBottone);
    f.ButtonNomeExport =
        platform::bottone(alto, "ButtonNomeExport", QStringLiteral("Nome exp - opz."), platform::Invio::AlBottone);
    f.ButtonNomeExport->setFocusPolicy(Qt::NoFocus);
    f.PaginaClassificazione1 = pagina(alto, "PaginaClassificazione1", f.ValoreClassificazione1,
                                      f.FiltroClassificazione1, f.ComboClassificazione1, 1);
    f.PaginaClassificazione2 = pagina(alto, "PaginaClassificazione2", f.ValoreClassificazione2,
                                      f.FiltroClassificazione2, f.ComboClassificazione2, 2);

    f.Navigatore = new QWidget(alto);
    f.Navigatore->setObjectName(QStringLiteral("Navigatore"));
    auto *nav = new QHBoxLayout(f.Navigatore);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(2);
    f.ButtonPrimo = platform::bottone(f.Navigatore, "ButtonPrimo", QStringLiteral("|<"), platform::Invio::AlBottone);
    f.ButtonPrecedente =
        platform::bottone(f.Navigatore, "ButtonPrecedente", QStringLiteral("<"), platform::Invio::AlBottone);
    f.ButtonSuccessivo =
        platform::bottone(f.Navigatore, "ButtonSuccessivo", QStringLiteral(">"), platform::Invio::AlBottone);
    f.ButtonUltimo = platform::bottone(f.Navigatore, "ButtonUltimo", QStringLiteral(">|"), platform::Invio::AlBottone);
    // Every navigator button gets the same 30-pixel width so the four arrows line up in the
    // navigator's row.
    for (QPushButton *b : {f.ButtonPrimo, f.ButtonPrecedente, f.ButtonSuccessivo, f.ButtonUltimo}) {
        b->setFixedWidth(30);
        nav->addWidget(b);
    }

    // Column 0 holds the buttons that act as labels, column 1 the fields and column 2 the
    // navigator; NOTE spans rows 3 to 6 in that column.
    griglia->addWidget(f.Tabella, 0, 1);
    griglia->addWidget(f.Percorso, 1, 1);
    griglia->addWidget(f.ButtonCodiceQuery, 2, 0);
    griglia->addWidget(f.Codice, 2, 1);
    griglia->addWidget(f.Navigatore, 2, 2);
    griglia->addWidget(f.ButtonTitolo, 3, 0);
    griglia->addWidget(f.Titolo, 3, 1);
    griglia->addWidget(f.ButtonClassificazione1, 4, 0);
    griglia->addWidget(f.PaginaClassificazione1, 4, 1);
    griglia->addWidget(f.ButtonClassificazione2, 5, 0);
    griglia->addWidget(f.PaginaClassificazione2, 5, 1);
    griglia->addWidget(f.ButtonNomeExport, 6, 0);
    griglia->addWidget(f.NOMEEXPORT, 6, 1);
    griglia->addWidget(f.NOTE, 3, 2, 4, 1);
    f.NOTE->setMaximumWidth(190);
}

void PannelloStorico::creaBottoni()
{
    // The grid sits in its own panel so mostraControlli can hide it as one widget; its cells are
    // never edited, because changes go through the fields above it.
    f.PanelGriglia = new QWidget(&f);
    f.PanelGriglia->setObjectName(QStringLiteral("PanelGriglia"));
    auto *g = new QVBoxLayout(f.PanelGriglia);
    g->setContentsMargins(8, 0, 8, 0);
    f.GridStorico = new grid::TQmtGrid(f.PanelGriglia);
    f.GridStorico->setObjectName(QStringLiteral("GridStorico"));
    f.GridStorico->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->addWidget(f.GridStorico);

    // These buttons are parented to the form but not added to any layout here; mostraControlli and
    // SettaInterfaccia change their visibility and enabled state.
    f.ButtonChiudiStorico =
        platform::bottone(&f, "ButtonChiudiStorico", QStringLiteral("&Chiudi Storico"), platform::Invio::AlBottone);
    f.ButtonRicerche = platform::bottone(&f, "ButtonRicerche", QStringLiteral("&Ricerche"), platform::Invio::AlBottone);
    f.ButtonDuplica = platform::bottone(&f, "ButtonDuplica", QStringLiteral("&Duplica"), platform::Invio::AlBottone);
    f.ButtonNuovo = platform::bottone(&f, "ButtonNuovo", QStringLiteral("&Nuovo"), platform::Invio::AlBottone);
    f.ButtonAnnulla = platform::bottone(&f, "ButtonAnnulla", QStringLiteral("&Annulla"), platform::Invio::AlBottone);
    f.ButtonElimina = platform::bottone(&f, "ButtonElimina", QStringLiteral("&Elimina"), platform::Invio::AlBottone);
    f.ButtonMemorizza =
        platform::bottone(&f, "ButtonMemorizza", QStringLiteral("&Memorizza"), platform::Invio::AlBottone);
    f.ButtonEdit = platform::bottone(&f, "ButtonEdit", QStringLiteral("Edit &X"), platform::Invio::AlBottone);
    f.ButtonChiudi = platform::bottone(&f, "ButtonChiudi", QStringLiteral("Ch&iudi"), platform::Invio::AlBottone);
}

void PannelloStorico::creaMenu(QWidget *alto)
{
    f.PopupMenu = new QMenu(&f);
    f.PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // Each action is added to the form as well as to the menu, and its shortcut has window scope,
    // so F9 to F12 fire anywhere in the window without opening the menu.
    const auto voce = [this](const QString &testo, const QKeySequence &tasto, void (TIBQGenForm::*azione)()) {
        QAction *a = f.PopupMenu->addAction(testo);
        a->setShortcut(tasto);
        a->setShortcutContext(Qt::WindowShortcut);
        f.addAction(a);
        connect(a, &QAction::triggered, &f, azione);
        return a;
    };
    f.SalvaQuerySuFile =
        voce(QStringLiteral("Salva Query su File"), QKeySequence(Qt::Key_F9), &TIBQGenForm::SalvaQuerySuFileClick);
    f.CaricaQueryDaFile =
        voce(QStringLiteral("Carica Query da File"), QKeySequence(Qt::Key_F10), &TIBQGenForm::CaricaQueryDaFileClick);
    f.CopiaQueryInRitaglio = voce(QStringLiteral("Copia Query in ritaglio"), QKeySequence(Qt::Key_F11),
                                  &TIBQGenForm::CopiaQueryInRitaglioClick);
    f.CaricaQueryDaRitaglio = voce(QStringLiteral("Carica Query da ritaglio"), QKeySequence(Qt::Key_F12),
                                   &TIBQGenForm::CaricaQueryDaRitaglioClick);
    // This is the only entry without a shortcut; it is reachable only through the menu.
    f.Riassegnanumeroquery1 = voce(QStringLiteral("Riassegna numero query"), QKeySequence(),
                                   &TIBQGenForm::IBLQueryFormRiassegnanumeroquery1Click);
    alto->setContextMenuPolicy(Qt::CustomContextMenu);
    // The panel's context menu opens only in history mode; outside it a right click does nothing.
    connect(alto, &QWidget::customContextMenuRequested, this, [this, alto](const QPoint &p) {
        if (f.m_storico)
            f.PopupMenu->exec(alto->mapToGlobal(p));
    });
    // The grid shows the same menu, so its entries also follow the enabling done in
    // mostraControlli and SettaInterfaccia.
    f.GridStorico->setMenuContestuale(f.PopupMenu);
}

void PannelloStorico::collega()
{
    connect(f.ButtonChiudiStorico, &QPushButton::clicked, &f, &TIBQGenForm::ButtonChiudiStoricoClick);
    connect(f.ButtonDuplica, &QPushButton::clicked, &f, &TIBQGenForm::ButtonDuplicaClick);
    connect(f.ButtonNuovo, &QPushButton::clicked, &f, &TIBQGenForm::ButtonNuovoClick);
    connect(f.ButtonAnnulla, &QPushButton::clicked, &f, &TIBQGenForm::ButtonAnnullaClick);
    connect(f.ButtonElimina, &QPushButton::clicked, &f, &TIBQGenForm::ButtonEliminaClick);
    connect(f.ButtonMemorizza, &QPushButton::clicked, &f, &TIBQGenForm::ButtonMemorizzaClick);
    connect(f.ButtonEdit, &QPushButton::clicked, &f, &TIBQGenForm::ButtonEditClick);
    connect(f.ButtonChiudi, &QPushButton::clicked, &f, &TIBQGenForm::ButtonChiudiClick);
    connect(f.ButtonCodiceQuery, &QPushButton::clicked, &f, &TIBQGenForm::ButtonCodiceQueryClick);
    connect(f.ButtonTitolo, &QPushButton::clicked, &f, &TIBQGenForm::ButtonTitoloClick);
    connect(f.ButtonClassificazione1, &QPushButton::clicked, &f, &TIBQGenForm::ButtonClassificazione1Click);
    connect(f.ButtonClassificazione2, &QPushButton::clicked, &f, &TIBQGenForm::ButtonClassificazione2Click);
    // Editing either the table or the path refreshes the form's database field.
    connect(f.Tabella, &QLineEdit::textChanged, &f, &TIBQGenForm::AggiornaCampoDatabase);
    connect(f.Percorso, &QLineEdit::textChanged, &f, &TIBQGenForm::AggiornaCampoDatabase);
    // A filter change reloads the list only while browsing. azzeraFiltri blocks these signals, so
    // resetting both filters does not trigger two reloads.
    for (QComboBox *filtro : {f.FiltroClassificazione1, f.FiltroClassificazione2})
        connect(filtro, &QComboBox::currentIndexChanged, this, [this] {
            if (f.m_storico && m_stato == 1)
                riapri(std::nullopt);
        });
    // Only browsing refills the fields on a row change, so moving the grid cannot overwrite an
    // edit in progress.
    connect(f.GridStorico, &grid::TQmtGrid::rigaCorrenteCambiata, this, [this] {
        if (m_stato == 1)
            riempiCampi();
    });
    // Tag is 1 during a grid search and 0 otherwise; the source hooks and memorizza read it to
    // tell the two cases apart.
    connect(f.GridStorico, &grid::TQmtGrid::OnInizioRicerca, this, [this] { f.GridStorico->setProperty("Tag", 1); });
    connect(f.GridStorico, &grid::TQmtGrid::OnFineRicerca, this, [this] { f.GridStorico->setProperty("Tag", 0); });
}

void PannelloStorico::collegaNavigatore()
{
    // verso is -2 for first, -1 for previous, 1 for next and 2 for last. E.g. 50 rows read,
    // current 49, next: row 50 is past what was read, so fetchMore runs, and if no rows arrive the
    // clamp brings the row back to 49.
    const auto vai = [this](int verso) {
        if (!m_tabStoQuer || !m_tabStoQuer->eAperta() || m_stato != 1)
            return;
        const int attuale = f.GridStorico->rigaCorrente();
        int riga = 0;
        if (verso == 2) {
            f.GridStorico->modello()->fetchAll();
            riga = m_tabStoQuer->righeLette() - 1;
        } else if (verso != -2) {
            riga = attuale + verso;
            if (riga >= m_tabStoQuer->righeLette() && !m_tabStoQuer->tutteLette())
                f.GridStorico->modello()->fetchMore(QModelIndex());
        }
        // With no rows the upper bound is max(0, -1) = 0, and the test below then leaves the grid
        // untouched.
        riga = std::clamp(riga, 0, std::max(0, m_tabStoQuer->righeLette() - 1));
        // Keeps the current column, or column 0 when the grid has no current index (column -1).
        if (m_tabStoQuer->righeLette() > 0)
            f.GridStorico->setCurrentIndex(
                f.GridStorico->modello()->index(riga, std::max(0, f.GridStorico->currentIndex().column())));
    };
    connect(f.ButtonPrimo, &QPushButton::clicked, this, [vai] { vai(-2); });
    connect(f.ButtonPrecedente, &QPushButton::clicked, this, [vai] { vai(-1); });
    connect(f.ButtonSuccessivo, &QPushButton::clicked, this, [vai] { vai(1); });
    connect(f.ButtonUltimo, &QPushButton::clicked, this, [vai] { vai(2); });
}

void PannelloStorico::creaSorgente()
{
    m_tabStoQuer = new grid::SorgenteQuery(&f);
    m_tabStoQuer->setObjectName(QStringLiteral("TabStoQuer"));
    // While a search runs (Tag non-zero) the SQL and the appearance are left as they are;
    // otherwise the SQL is rebuilt from both filters' texts and given to the source and the grid.
    m_tabStoQuer->primaDellApertura = [this](grid::SorgenteDati &) {
        if (f.GridStorico->property("Tag").toInt() != 0)
            return;
        const QStringList sql =
            sqlStorico(f.FiltroClassificazione1->currentText(), f.FiltroClassificazione2->currentText());
        m_tabStoQuer->SQL() = sql;
        f.GridStorico->SQLIniziale = sql;
        f.GridStorico->CaricaAspetto();
    };
    // The appearance is saved only outside a search, when it is not being edited and only if the
    // source is still open, so closing an already closed source writes nothing.
    m_tabStoQuer->primaDellaChiusura = [this](grid::SorgenteDati &s) {
        if (f.GridStorico->property("Tag").toInt() == 0 && !f.GridStorico->AspettoInModifica() && s.eAperta())
            f.GridStorico->SalvaAspetto();
    };
}

// Switches between history mode and table-selection mode: the history widgets follow storico and
// the selection widgets get the opposite. SettaInterfaccia later narrows the enabled state by
// m_stato.
void PannelloStorico::mostraControlli(bool storico)
{
    f.PopupMenu->setEnabled(storico);
    for (QAction *a : f.PopupMenu->actions())
        a->setEnabled(storico);
    for (QWidget *w : std::initializer_list<QWidget *>{f.Codice,
                                                       f.Tabella,
                                                       f.Percorso,
                                                       f.Titolo,
                                                       f.NOMEEXPORT,
                                                       f.ButtonCodiceQuery,
                                                       f.ButtonTitolo,
                                                       f.ButtonClassificazione1,
                                                       f.ButtonClassificazione2,
                                                       f.ButtonNomeExport,
                                                       f.PaginaClassificazione1,
                                                       f.PaginaClassificazione2,
                                                       f.Navigatore,
                                                       f.PanelGriglia,
                                                       f.NOTE,
                                                       f.ButtonChiudiStorico,
                                                       f.ButtonDuplica,
                                                       f.ButtonNuovo,
                                                       f.ButtonAnnulla,
                                                       f.ButtonElimina,
                                                       f.ButtonMemorizza,
                                                       f.ButtonEdit,
                                                       f.ButtonChiudi})
        w->setVisible(storico);
    // The search button stays hidden in both modes.
    f.ButtonRicerche->hide();
    f.EditTabella->setVisible(!storico);
    f.EditPercorso->setVisible(!storico);
    f.ButtonStorico->setVisible(!storico);
}

void PannelloStorico::apri()
{
    // Does nothing without a connection or when the history is already open.
    if (!f.m_context->isConnected() || f.m_storico)
        return;
    // 1. the list in the history's own transaction, restarted; the record
    // locker the first time
    if (!m_registro) {
        m_registro = std::make_unique<RegistroStorico>(f.m_context->database(), f.m_avvisi);
        // The registro can close the list through this callback without holding the source itself.
        m_registro->chiudiLista = [this] { m_tabStoQuer->chiudi(); };
    }
    // The source must be closed before the registro opens its transaction; if closing fails the
    // error is shown and history mode is not entered.
    try {
        m_tabStoQuer->chiudi();
    } catch (const db::Error &e) {
        platform::error(e.message());
        return;
    }
    // If the registro does not open, f.m_storico stays false and the window is left unchanged.
    if (!m_registro->apri())
        return;
    m_tabStoQuer->collega(f.m_context->database(), m_registro->transazione());
    f.m_storico = true;
    // 2. the window and its controls
    if (!f.isVisible())
        f.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    mostraControlli(true);
    f.PanelAlto->setFixedHeight(228);
    f.resize(651, 475);
    // Centres the form on the primary screen's available area; with no primary screen the position
    // is kept.
    if (QScreen *s = QGuiApplication::primaryScreen())
        f.move(s->availableGeometry().center() - f.rect().center());
    // 3. the grid, open; 4. browsing
    apriGriglia();
    // State 1 is set after the grid is open, and riempiCampi then shows the current row.
    SettaInterfaccia(1);
    riempiCampi();
    f.GridStorico->setFocus();
}

void PannelloStorico::apriGriglia()
{
    // All grid settings must be assigned before CreaTabelleAspetto and SetSorgenteDati use them.
    f.GridStorico->CodiceProgetto = f.m_context->CodiceProgetto;
    f.GridStorico->setSituazione(f.m_context->SituazioneStorico);
    f.GridStorico->Utente = f.m_utente;
    f.GridStorico->TabellaPiccola = true;
    f.GridStorico->AbilitaRicerca = true;
    f.GridStorico->AbilitaOrdinamento = true;
    f.GridStorico->DatabaseImpostazioni = &f.m_context->database();
    f.GridStorico->DirBin = f.DirectoryBin;
    f.GridStorico->SezioneImpostazioni = f.NomeProgetto;
    f.GridStorico->NomeTabella = QStringLiteral("STOQUER");
    try {
        f.GridStorico->CreaTabelleAspetto();
        f.GridStorico->SetSorgenteDati(m_tabStoQuer);
        // Opening runs primaDellApertura, which builds the SQL from the filters; posiziona(-1)
        // then selects the first row, if any.
        m_tabStoQuer->apri();
        posiziona(-1);
    } catch (const db::Error &e) {
        platform::error(e.message());
    }
}

void PannelloStorico::chiudi()
{
    // A pending edit is stored first; if storing fails the form stays in the history.
    if (!postInSospeso())
        return;
    try {
        // A failed appearance save is reported but does not stop the switch back to table
        // selection.
        f.GridStorico->SalvaAspetto();
    } catch (const db::Error &e) {
        platform::error(e.message());
    }
    f.LayoutSceltaTabella();
    if (QScreen *s = QGuiApplication::primaryScreen())
        f.move(s->availableGeometry().center() - f.rect().center());
    f.EditTabella->setFocus();
}

// In state 1 the editable fields turn read-only and take the window colour as background; in
// states 0 and 2 they are writable with the normal base colour.
void PannelloStorico::SettaInterfaccia(int stato)
{
    m_stato = stato;
    const bool consulta = stato == 1;
    for (QLineEdit *e : {f.Tabella, f.Percorso, f.Titolo, f.NOMEEXPORT}) {
        e->setReadOnly(consulta);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, f.palette().color(consulta ? QPalette::Window : QPalette::Base));
        e->setPalette(p);
    }
    f.NOTE->setReadOnly(consulta);
    // Code and the two classification value edits always take the window colour, as they are never
    // edited.
    for (QLineEdit *e : {f.Codice, f.ValoreClassificazione1, f.ValoreClassificazione2}) {
        QPalette p = e->palette();
        p.setColor(QPalette::Base, f.palette().color(QPalette::Window));
        e->setPalette(p);
    }
    f.PaginaClassificazione1->setCurrentIndex(consulta ? 0 : 1);
    f.PaginaClassificazione2->setCurrentIndex(consulta ? 0 : 1);
    // Navigation, grid and record commands work only while browsing; Memorizza and Annulla work
    // only while editing.
    for (QWidget *w : std::initializer_list<QWidget *>{f.ButtonGeneraQuery, f.ButtonChiudiStorico, f.ButtonNuovo,
                                                       f.ButtonEdit, f.ButtonElimina, f.ButtonDuplica, f.ButtonChiudi,
                                                       f.Navigatore, f.GridStorico})
        w->setEnabled(consulta);
    f.ButtonMemorizza->setEnabled(!consulta);
    f.ButtonAnnulla->setEnabled(!consulta);
    for (QAction *a : f.PopupMenu->actions())
        a->setEnabled(consulta);
    f.AggiornaCampoDatabase();
}

// Returns 0 when the source is closed, no valid row is current, or CODICE is null or not numeric;
// callers treat 0 as no record.
int PannelloStorico::codiceCorrente() const
{
    if (!m_tabStoQuer || !m_tabStoQuer->eAperta())
        return 0;
    const int r = f.GridStorico->rigaCorrente();
    if (r < 0 || r >= m_tabStoQuer->righeLette())
        return 0;
    const db::FieldValue v = m_tabStoQuer->valore(r, m_tabStoQuer->indiceCampo(QStringLiteral("CODICE")));
    return v ? int(db::toInt64(*v).value_or(0)) : 0;
}

// fetchAll loads every row first, so the list covers the whole result and index i is grid row i.
QList<int> PannelloStorico::codiciMostrati() const
{
    QList<int> out;
    if (!m_tabStoQuer || !m_tabStoQuer->eAperta())
        return out;
    f.GridStorico->modello()->fetchAll();
    const int c = m_tabStoQuer->indiceCampo(QStringLiteral("CODICE"));
    for (int r = 0; r < m_tabStoQuer->righeLette(); ++r)
        out << int(db::toInt64(*m_tabStoQuer->valore(r, c)).value_or(0));
    return out;
}

// A negative code selects the first row; otherwise it selects the row holding that code. E.g.
// codes {5, 9, 12}: posiziona(9) picks row 1 and returns true, posiziona(7) leaves the grid as it
// is and returns false.
bool PannelloStorico::posiziona(int codice)
{
    const QList<int> codici = codiciMostrati();
    int riga = -1;
    if (codice < 0)
        riga = codici.isEmpty() ? -1 : 0;
    else
        riga = int(codici.indexOf(codice));
    if (riga >= 0)
        f.GridStorico->setCurrentIndex(
            f.GridStorico->modello()->index(riga, std::max(0, f.GridStorico->currentIndex().column())));
    // The fields are refilled even when nothing was found, so they always match the grid's current
    // row.
    riempiCampi();
    return riga >= 0;
}

void PannelloStorico::riempiCampi()
{
    const int r = f.GridStorico->rigaCorrente();
    // With no valid current row every field is cleared.
    const bool c = m_tabStoQuer && m_tabStoQuer->eAperta() && r >= 0 && r < m_tabStoQuer->righeLette();
    const auto testo = [&](const char *campo) { return c ? testoDi(*m_tabStoQuer, r, campo) : QString(); };
    f.Codice->setText(testo("CODICE"));
    f.Tabella->setText(testo("TABELLA"));
    f.Percorso->setText(testo("PERCORSO"));
    f.Titolo->setText(testo("TITOLO"));
    f.NOMEEXPORT->setText(testo("NOMEEXPORT"));
    f.NOTE->setPlainText(testo("NOTE"));
    f.ValoreClassificazione1->setText(testo("CLASSIFICAZIONE1"));
    f.ValoreClassificazione2->setText(testo("CLASSIFICAZIONE2"));
    // A value no longer in its list (renamed or deleted there) stays the
    // row's until the user picks another: editing must not drop it.
    const std::pair<QComboBox *, const char *> liste[] = {{f.ComboClassificazione1, "CLASSIFICAZIONE1"},
                                                          {f.ComboClassificazione2, "CLASSIFICAZIONE2"}};
    for (const auto &[combo, campo] : liste) {
        const QString valore = testo(campo);
        int i = combo->findText(valore);
        if (i < 0) {
            // E.g. a value "X" missing from the list is appended and selected; later calls find
            // it, so it is added once.
            combo->addItem(valore);
            i = combo->count() - 1;
        }
        combo->setCurrentIndex(i);
    }
}

RigaStoQuer PannelloStorico::rigaDaiCampi() const
{
    RigaStoQuer r;
    // An empty or non-numeric code gives 0.
    r.Codice = f.Codice->text().toInt();
    r.Tabella = testoCampo(f.Tabella->text());
    r.Percorso = testoCampo(f.Percorso->text());
    r.Titolo = testoCampo(f.Titolo->text());
    r.NomeExport = testoCampo(f.NOMEEXPORT->text());
    // The classifications come from the editing combos, not from the read-only value edits.
    r.Classificazione1 = testoCampo(f.ComboClassificazione1->currentText());
    r.Classificazione2 = testoCampo(f.ComboClassificazione2->currentText());
    r.Note = testoCampo(f.NOTE->toPlainText());
    return r;
}

void PannelloStorico::riapri(std::optional<int> codice)
{
    // Does nothing unless the registro's transaction is open.
    if (!m_tabStoQuer || !m_registro || !m_registro->aperto())
        return;
    try {
        // The source is closed before the transaction is renewed and reopened after it, so the
        // list reads through the new transaction.
        m_tabStoQuer->chiudi();
        m_registro->rinnova();
        m_tabStoQuer->apri();
        // No code, or a code no longer listed, falls back to the first row; e.g. a row deleted
        // elsewhere lands on row 0.
        if (!codice || !posiziona(*codice))
            posiziona(-1);
    } catch (const db::Error &e) {
        platform::error(e.message());
    }
}

void PannelloStorico::azzeraFiltri()
{
    for (QComboBox *filtro : {f.FiltroClassificazione1, f.FiltroClassificazione2}) {
        filtro->blockSignals(true);
        // Index 0 is set with signals blocked, so the filter lambda does not reload; callers
        // reload afterwards.
        filtro->setCurrentIndex(0);
        filtro->blockSignals(false);
    }
}

bool PannelloStorico::aggiornaERiposiziona()
{
    // E.g. current code 42: after the reload the grid is on 42 if it is still listed; otherwise it
    // falls back to the first row and the result is false. With no record the result is true.
    const int codice = codiceCorrente();
    riapri(codice);
    return codice == 0 || codiceCorrente() == codice;
}

// Warns and returns false when no record is selected; with conRiposiziona it also reloads and
// fails if the selected record has disappeared.
bool PannelloStorico::controlliRiga(bool conRiposiziona)
{
    if (!m_tabStoQuer || !m_tabStoQuer->eAperta() || codiceCorrente() == 0) {
        platform::warning(QStringLiteral("Selezionare un record"));
        return false;
    }
    if (conRiposiziona && !aggiornaERiposiziona()) {
        platform::warning(QStringLiteral("Record eliminato in un'altra sessione"));
        return false;
    }
    return true;
}

// True when nothing is pending; otherwise it tries to store, and succeeds only if memorizza
// brought the state back to 1.
bool PannelloStorico::postInSospeso()
{
    if (!f.m_storico || m_stato == 1)
        return true;
    memorizza();
    return m_stato == 1;
}

// The search starts only if the grid can select the named column.
void PannelloStorico::cercaSuColonna(const QString &campo)
{
    if (f.GridStorico->selezionaCampo(campo))
        f.GridStorico->CercaSuCampoCorrente();
}

// The code field is always read-only, so outside browsing this button has nothing to focus.
void PannelloStorico::codiceQuery()
{
    if (f.m_storico && m_stato == 1)
        cercaSuColonna(QStringLiteral("CODICE"));
}

// In browsing the label button searches its column; in editing it focuses the matching field.
void PannelloStorico::titolo()
{
    if (f.m_storico && m_stato == 1)
        cercaSuColonna(QStringLiteral("TITOLO"));
    else
        f.Titolo->setFocus();
}

// In editing the focus goes to the editing combo, not to the read-only value edit.
void PannelloStorico::classificazione1()
{
    if (f.m_storico && m_stato == 1)
        cercaSuColonna(QStringLiteral("CLASSIFICAZIONE1"));
    else
        f.ComboClassificazione1->setFocus();
}

void PannelloStorico::classificazione2()
{
    if (f.m_storico && m_stato == 1)
        cercaSuColonna(QStringLiteral("CLASSIFICAZIONE2"));
    else
        f.ComboClassificazione2->setFocus();
}

// Gets the new row's code from the registro; with no code nothing changes.
void PannelloStorico::nuovo()
{
    const std::optional<int> codice = m_registro->nuovo();
    if (!codice)
        return;
    // The new row has no classification yet: a filter would hide it. The
    // filters' entries go to the row's lists instead.
    const QString classe1 = f.FiltroClassificazione1->currentText();
    const QString classe2 = f.FiltroClassificazione2->currentText();
    azzeraFiltri();
    riapri(*codice);
    // If the reload does not land on the new row the form stays in browsing, on the first row.
    if (codiceCorrente() != *codice) {
        platform::warning(QStringLiteral("Errore interno durante il riposizionamento sul nuovo record, riprovare"));
        riapri(std::nullopt);
        return;
    }
    // State 2 marks the row as just created, which annulla() passes to the registro.
    SettaInterfaccia(2);
    // The combos are set after riapri, since its riempiCampi would otherwise replace them with the
    // new row's empty values.
    f.ComboClassificazione1->setCurrentText(classe1);
    f.ComboClassificazione2->setCurrentText(classe2);
    f.Tabella->setFocus();
}

void PannelloStorico::modifica()
{
    // The check reloads first, so a row deleted in another session is caught before it is locked.
    if (!controlliRiga())
        return;
    if (!m_registro->blocca(codiceCorrente()))
        return;
    // Refilled after locking, so editing starts from the row as the reload read it.
    riempiCampi();
    SettaInterfaccia(0);
    f.Titolo->setFocus();
}

void PannelloStorico::memorizza()
{
    // While browsing there is nothing to store.
    if (m_stato == 1)
        return;
    const RigaStoQuer riga = rigaDaiCampi();
    // If storing fails the form stays in editing with the user's values.
    if (!m_registro->memorizza(riga))
        return;
    SettaInterfaccia(1);
    azzeraFiltri();
    // A running grid search is cancelled so the reload uses the filter SQL again.
    if (f.GridStorico->property("Tag").toInt() != 0)
        f.GridStorico->AnnullaRicerca();
    riapri(riga.Codice);
}

void PannelloStorico::annulla()
{
    if (m_stato == 1)
        return;
    // The code is taken from the field, not from the grid, as the grid may be disabled while
    // editing.
    const int codice = f.Codice->text().toInt();
    const bool appenaCreata = m_stato == 2;
    m_registro->annulla(codice, appenaCreata);
    SettaInterfaccia(1);
    // A cancelled new row goes to the first row; an existing one stays on its own code.
    riapri(appenaCreata ? std::nullopt : std::optional<int>(codice));
}

void PannelloStorico::elimina()
{
    if (!controlliRiga())
        return;
    // After a delete the grid returns to the first row.
    if (m_registro->elimina(codiceCorrente()))
        riapri(std::nullopt);
}

void PannelloStorico::duplica()
{
    if (!controlliRiga())
        return;
    // The reload is positioned on the copy's code.
    if (const std::optional<int> codice = m_registro->duplica(codiceCorrente()))
        riapri(*codice);
}

void PannelloStorico::rinumera()
{
    // Works only while browsing on a selected record; a cancelled input box changes nothing.
    if (!f.m_storico || m_stato != 1 || codiceCorrente() == 0)
        return;
    const int vecchio = codiceCorrente();
    const std::optional<QString> risposta =
        platform::inputBox(QStringLiteral("Query"), QStringLiteral("Inserire il nuovo codice"), QString());
    if (!risposta)
        return;
    // The typed text is passed to the registro as typed; a new code positions the reload on it.
    if (const std::optional<int> codice = m_registro->rinumera(vecchio, *risposta))
        riapri(*codice);
}

bool PannelloStorico::storicoAperto() const
{
    // Shows a message when the history is not open.
    if (m_tabStoQuer && m_tabStoQuer->eAperta() && m_registro)
        return true;
    platform::showMessage(QStringLiteral("Bisogna aprire lo storico."));
    return false;
}

bool PannelloStorico::storicoPronto(int codice) const
{
    if (!storicoAperto())
        return false;
    // A zero code, from an empty list or no current row, is reported as an empty history.
    if (codice == 0) {
        platform::showMessage(QString::fromUtf8("Lo storico è vuoto!"));
        return false;
    }
    return true;
}

void PannelloStorico::salvaSuFile()
{
    const int codice = codiceCorrente();
    if (!storicoPronto(codice))
        return;
    std::optional<QString> scelto =
        platform::fileDialogs().saveFile(QString(), f.DirectoryLavoro, kFiltroTesto, QStringLiteral("txt"));
    if (!scelto || scelto->isEmpty())
        return;
    QString file = *scelto;
    // Only the file name part is checked, so a dot in a folder does not count:
    // "/home/dati.v2/query" becomes "/home/dati.v2/query.txt".
    if (QFileInfo(platform::extractFileName(file)).suffix().isEmpty())
        file += QStringLiteral(".txt");
    const std::optional<QStringList> righe = m_registro->definizione(codice);
    // Nothing is reported if the definition cannot be read or written.
    if (!righe || !m_registro->scriviDefinizione(file, *righe))
        return;
    platform::showMessage(QStringLiteral("Creato file per esportazione."));
}

void PannelloStorico::copiaInRitaglio()
{
    const int codice = codiceCorrente();
    if (!storicoPronto(codice))
        return;
    const std::optional<QStringList> righe = m_registro->definizione(codice);
    if (!righe)
        return;
    // The text a file would hold, line ends included.
    platform::clipboard().setText(righe->join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    platform::showMessage(QStringLiteral("Copia in ritaglio effettuata!"));
}

void PannelloStorico::caricaDaFile()
{
    if (!storicoAperto())
        return;
    const std::optional<QString> scelto = platform::fileDialogs().openFile(QString(), f.DirectoryLavoro, kFiltroTesto);
    if (!scelto || scelto->isEmpty())
        return;
    carica(*scelto);
}

void PannelloStorico::caricaDaRitaglio()
{
    if (!storicoAperto())
        return;
    // The clipboard is written to qrydef.txt in the working folder and then loaded like a chosen
    // file, so both loads share one path.
    const QString file = platform::ensureTrailingSeparator(f.DirectoryLavoro) + QStringLiteral("qrydef.txt");
    QString testo = platform::clipboard().text();
    // E.g. "A\r\nB\r\n" becomes "A\nB\n", splits into {"A", "B", ""} and loses the last empty
    // entry, giving back what copiaInRitaglio copied. An empty clipboard gives an empty list.
    testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList righe = testo.split(QLatin1Char('\n'));
    if (!righe.isEmpty() && righe.last().isEmpty())
        righe.removeLast();
    if (!m_registro->scriviDefinizione(file, righe))
        return;
    carica(file);
}

void PannelloStorico::carica(const QString &file)
{
    // The registro fills ultimo; when it stays unset the reload goes to the first row.
    std::optional<int> ultimo;
    if (m_registro->caricaDefinizione(file, ultimo))
        riapri(ultimo);
}

} // namespace vardof::storedqueries
