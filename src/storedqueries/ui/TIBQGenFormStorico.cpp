// The history layout of the registry: the stored queries in the data grid,
// filtered by the two classifications, the fields of the current row and
// the navigation. The record operations are in TIBQGenFormOperazioni.cpp;
// the transaction, the lock and the operations themselves in the
// history's engine (storedqueries/RegistroStorico.h).

#include "storedqueries/ui/TIBQGenForm.h"

#include "context/WorkContext.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "grid/ModelloGriglia.h"
#include "grid/SorgenteDati.h"
#include "grid/ui/TQmtGrid.h"
#include "platform/Messages.h"
#include "platform/widgets/Bottone.h"
#include "storedqueries/RegistroStorico.h"

#include <QAction>
#include <QComboBox>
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
    // Page index 0 is the read-only value plus the filter combo and page 1 is the edit combo; the
    // order of the two addWidget calls fixes those indices, which SettaInterfaccia switches with
    // setCurrentIndex(0 or 1). The three reference parameters receive the created widgets, and n
    // only suffixes their object names.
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
    p->addWidget(consultazione);
    p->addWidget(editazione);
    return p;
}

// Looks the field up by name in the source. A missing field (index below zero) yields an empty
// string instead of reading column -1. Otherwise the value at riga is turned into text by
// db::toText.
QString testoDi(grid::SorgenteDati &s, int riga, const char *campo)
{
    const int c = s.indiceCampo(QLatin1String(campo));
    return c < 0 ? QString() : db::toText(s.valore(riga, c));
}

} // namespace

// Order matters here. The fields and the navigator must exist before collegaStorico and
// collegaNavigatore connect them, and GridStorico is created in creaBottoniStorico before
// creaMenuStorico attaches the menu to it. The data source comes last because its handlers read
// the filter combos and GridStorico.
void TIBQGenForm::creaStorico(QWidget *alto, QGridLayout *griglia)
{
    creaCampiStorico(alto, griglia);
    creaBottoniStorico();
    creaMenuStorico(alto);
    collegaStorico();
    collegaNavigatore();
    creaSorgenteStorico();
}

// The max lengths cap typed input for table, path, title and export name at 31, 128, 40 and 31
// characters. Codice is read-only because the code is only shown. NOTE is not created here, yet it
// is placed and sized below, so it must already exist.
void TIBQGenForm::creaCampiStorico(QWidget *alto, QGridLayout *griglia)
{
    Codice = campo(alto, "Codice");
    Codice->setReadOnly(true);
    Tabella = campo(alto, "Tabella");
    Tabella->setMaxLength(31);
    Percorso = campo(alto, "Percorso");
    Percorso->setMaxLength(128);
    Titolo = campo(alto, "Titolo");
    Titolo->setMaxLength(40);
    NOMEEXPORT = campo(alto, "NOMEEXPORT");
    NOMEEXPORT->setMaxLength(31);
    ButtonCodiceQuery = platform::bottone(alto, "ButtonCodiceQuery", QStringLiteral("Codice Query"), platform::Invio::AlBottone);
    ButtonTitolo = platform::bottone(alto, "ButtonTitolo", QStringLiteral("Titolo"), platform::Invio::AlBottone);
    ButtonClassificazione1 = platform::bottone(alto, "ButtonClassificazione1", QStringLiteral("Classificazione 1"), platform::Invio::AlBottone);
    ButtonClassificazione2 = platform::bottone(alto, "ButtonClassificazione2", QStringLiteral("Classificazione 2"), platform::Invio::AlBottone);
    ButtonNomeExport = platform::bottone(alto, "ButtonNomeExport", QStringLiteral("Nome exp - opz."), platform::Invio::AlBottone);
    ButtonNomeExport->setFocusPolicy(Qt::NoFocus);
    PaginaClassificazione1 = pagina(alto, "PaginaClassificazione1", ValoreClassificazione1, FiltroClassificazione1,
                                    ComboClassificazione1, 1);
    PaginaClassificazione2 = pagina(alto, "PaginaClassificazione2", ValoreClassificazione2, FiltroClassificazione2,
                                    ComboClassificazione2, 2);

    // The four navigator buttons share one row widget, so the grid cell at row 2, column 2 holds
    // all of them and the state switches can enable or hide them together.
    Navigatore = new QWidget(alto);
    Navigatore->setObjectName(QStringLiteral("Navigatore"));
    auto *nav = new QHBoxLayout(Navigatore);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(2);
    ButtonPrimo = platform::bottone(Navigatore, "ButtonPrimo", QStringLiteral("|<"), platform::Invio::AlBottone);
    ButtonPrecedente = platform::bottone(Navigatore, "ButtonPrecedente", QStringLiteral("<"), platform::Invio::AlBottone);
    ButtonSuccessivo = platform::bottone(Navigatore, "ButtonSuccessivo", QStringLiteral(">"), platform::Invio::AlBottone);
    ButtonUltimo = platform::bottone(Navigatore, "ButtonUltimo", QStringLiteral(">|"), platform::Invio::AlBottone);
    for (QPushButton *b : {ButtonPrimo, ButtonPrecedente, ButtonSuccessivo, ButtonUltimo}) {
        b->setFixedWidth(30);
        nav->addWidget(b);
    }

    griglia->addWidget(Tabella, 0, 1);
    griglia->addWidget(Percorso, 1, 1);
    griglia->addWidget(ButtonCodiceQuery, 2, 0);
    griglia->addWidget(Codice, 2, 1);
    griglia->addWidget(Navigatore, 2, 2);
    griglia->addWidget(ButtonTitolo, 3, 0);
    griglia->addWidget(Titolo, 3, 1);
    griglia->addWidget(ButtonClassificazione1, 4, 0);
    griglia->addWidget(PaginaClassificazione1, 4, 1);
    griglia->addWidget(ButtonClassificazione2, 5, 0);
    griglia->addWidget(PaginaClassificazione2, 5, 1);
    griglia->addWidget(ButtonNomeExport, 6, 0);
    griglia->addWidget(NOMEEXPORT, 6, 1);
    // NOTE spans four rows (3 to 6) in column 2, beside the title, both classifications and the
    // export name.
    griglia->addWidget(NOTE, 3, 2, 4, 1);
    NOTE->setMaximumWidth(190);

}

// NoEditTriggers keeps grid cells from being edited in place; a row's values change only through
// the fields above, which rigaDaiCampi reads. The buttons are parented to the form but no layout
// places them here.
void TIBQGenForm::creaBottoniStorico()
{
    PanelGriglia = new QWidget(this);
    PanelGriglia->setObjectName(QStringLiteral("PanelGriglia"));
    auto *g = new QVBoxLayout(PanelGriglia);
    g->setContentsMargins(8, 0, 8, 0);
    GridStorico = new grid::TQmtGrid(PanelGriglia);
    GridStorico->setObjectName(QStringLiteral("GridStorico"));
    GridStorico->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->addWidget(GridStorico);

    ButtonChiudiStorico = platform::bottone(this, "ButtonChiudiStorico", QStringLiteral("&Chiudi Storico"), platform::Invio::AlBottone);
    ButtonRicerche = platform::bottone(this, "ButtonRicerche", QStringLiteral("&Ricerche"), platform::Invio::AlBottone);
    ButtonDuplica = platform::bottone(this, "ButtonDuplica", QStringLiteral("&Duplica"), platform::Invio::AlBottone);
    ButtonNuovo = platform::bottone(this, "ButtonNuovo", QStringLiteral("&Nuovo"), platform::Invio::AlBottone);
    ButtonAnnulla = platform::bottone(this, "ButtonAnnulla", QStringLiteral("&Annulla"), platform::Invio::AlBottone);
    ButtonElimina = platform::bottone(this, "ButtonElimina", QStringLiteral("&Elimina"), platform::Invio::AlBottone);
    ButtonMemorizza = platform::bottone(this, "ButtonMemorizza", QStringLiteral("&Memorizza"), platform::Invio::AlBottone);
    ButtonEdit = platform::bottone(this, "ButtonEdit", QStringLiteral("Edit &X"), platform::Invio::AlBottone);
    ButtonChiudi = platform::bottone(this, "ButtonChiudi", QStringLiteral("Ch&iudi"), platform::Invio::AlBottone);

}

void TIBQGenForm::creaMenuStorico(QWidget *alto)
{
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // Each item is also added to the form with a window-wide shortcut, so F9 to F12 fire without
    // opening the menu. The empty QKeySequence leaves the renumbering item without a key.
    const auto voce = [this](const QString &testo, const QKeySequence &tasto, void (TIBQGenForm::*azione)()) {
        QAction *a = PopupMenu->addAction(testo);
        a->setShortcut(tasto);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, azione);
        return a;
    };
    SalvaQuerySuFile = voce(QStringLiteral("Salva Query su File"), QKeySequence(Qt::Key_F9), &TIBQGenForm::SalvaQuerySuFileClick);
    CaricaQueryDaFile = voce(QStringLiteral("Carica Query da File"), QKeySequence(Qt::Key_F10), &TIBQGenForm::CaricaQueryDaFileClick);
    CopiaQueryInRitaglio = voce(QStringLiteral("Copia Query in ritaglio"), QKeySequence(Qt::Key_F11),
                                &TIBQGenForm::CopiaQueryInRitaglioClick);
    CaricaQueryDaRitaglio = voce(QStringLiteral("Carica Query da ritaglio"), QKeySequence(Qt::Key_F12),
                                 &TIBQGenForm::CaricaQueryDaRitaglioClick);
    Riassegnanumeroquery1 = voce(QStringLiteral("Riassegna numero query"), QKeySequence(),
                                 &TIBQGenForm::IBLQueryFormRiassegnanumeroquery1Click);
    alto->setContextMenuPolicy(Qt::CustomContextMenu);
    // The right click on the upper panel opens the menu only while the history is shown; otherwise
    // it does nothing.
    connect(alto, &QWidget::customContextMenuRequested, this, [this, alto](const QPoint &p) {
        if (m_storico)
            PopupMenu->exec(alto->mapToGlobal(p));
    });
    GridStorico->setMenuContestuale(PopupMenu);

}

void TIBQGenForm::collegaStorico()
{
    connect(ButtonChiudiStorico, &QPushButton::clicked, this, &TIBQGenForm::ButtonChiudiStoricoClick);
    connect(ButtonDuplica, &QPushButton::clicked, this, &TIBQGenForm::ButtonDuplicaClick);
    connect(ButtonNuovo, &QPushButton::clicked, this, &TIBQGenForm::ButtonNuovoClick);
    connect(ButtonAnnulla, &QPushButton::clicked, this, &TIBQGenForm::ButtonAnnullaClick);
    connect(ButtonElimina, &QPushButton::clicked, this, &TIBQGenForm::ButtonEliminaClick);
    connect(ButtonMemorizza, &QPushButton::clicked, this, &TIBQGenForm::ButtonMemorizzaClick);
    connect(ButtonEdit, &QPushButton::clicked, this, &TIBQGenForm::ButtonEditClick);
    connect(ButtonChiudi, &QPushButton::clicked, this, &TIBQGenForm::ButtonChiudiClick);
    connect(ButtonCodiceQuery, &QPushButton::clicked, this, &TIBQGenForm::ButtonCodiceQueryClick);
    connect(ButtonTitolo, &QPushButton::clicked, this, &TIBQGenForm::ButtonTitoloClick);
    connect(ButtonClassificazione1, &QPushButton::clicked, this, &TIBQGenForm::ButtonClassificazione1Click);
    connect(ButtonClassificazione2, &QPushButton::clicked, this, &TIBQGenForm::ButtonClassificazione2Click);
    // Editing the table or the path in any state calls AggiornaCampoDatabase, the same call
    // SettaInterfaccia makes at its end.
    connect(Tabella, &QLineEdit::textChanged, this, &TIBQGenForm::AggiornaCampoDatabase);
    connect(Percorso, &QLineEdit::textChanged, this, &TIBQGenForm::AggiornaCampoDatabase);
    // A filter change reloads the list only while the history is shown and in browsing state (1).
    // The reload rebuilds the SQL from both filters' texts in primaDellApertura. Because no code
    // is passed, it then lands on the first row.
    for (QComboBox *f : {FiltroClassificazione1, FiltroClassificazione2})
        connect(f, &QComboBox::currentIndexChanged, this, [this] {
            if (m_storico && m_stato == 1)
                riapriStorico(std::nullopt);
        });
    // In states other than 1 the fields hold the user's edits, so a row change does not refill
    // them.
    connect(GridStorico, &grid::TQmtGrid::rigaCorrenteCambiata, this, [this] {
        if (m_stato == 1)
            riempiCampi();
    });
    // Tag is 1 between the grid's search start and end signals. The source's handlers in
    // creaSorgenteStorico test it to leave the SQL and the saved layout untouched meanwhile.
    connect(GridStorico, &grid::TQmtGrid::OnInizioRicerca, this, [this] { GridStorico->setProperty("Tag", 1); });
    connect(GridStorico, &grid::TQmtGrid::OnFineRicerca, this, [this] { GridStorico->setProperty("Tag", 0); });
}

void TIBQGenForm::collegaNavigatore()
{
    // verso is -2 for first, -1 for previous, 1 for next and 2 for last; nothing happens unless
    // the list is open and browsing. Last fetches every row. Next past the loaded rows asks the
    // model for more. The row is then clamped to the loaded range. For example, with 5 rows all
    // read and current row 4, next gives 5, clamped to 4. With no rows nothing is selected, and
    // the current column is kept (0 if none).
    const auto vai = [this](int verso) {
        if (!m_tabStoQuer || !m_tabStoQuer->eAperta() || m_stato != 1)
            return;
        const int attuale = GridStorico->rigaCorrente();
        int riga = 0;
        if (verso == 2) {
            GridStorico->modello()->fetchAll();
            riga = m_tabStoQuer->righeLette() - 1;
        } else if (verso != -2) {
            riga = attuale + verso;
            if (riga >= m_tabStoQuer->righeLette() && !m_tabStoQuer->tutteLette())
                GridStorico->modello()->fetchMore(QModelIndex());
        }
        riga = std::clamp(riga, 0, std::max(0, m_tabStoQuer->righeLette() - 1));
        if (m_tabStoQuer->righeLette() > 0)
            GridStorico->setCurrentIndex(GridStorico->modello()->index(riga, std::max(0, GridStorico->currentIndex().column())));
    };
    connect(ButtonPrimo, &QPushButton::clicked, this, [vai] { vai(-2); });
    connect(ButtonPrecedente, &QPushButton::clicked, this, [vai] { vai(-1); });
    connect(ButtonSuccessivo, &QPushButton::clicked, this, [vai] { vai(1); });
    connect(ButtonUltimo, &QPushButton::clicked, this, [vai] { vai(2); });

}

// Before opening, and unless a search is running, the SQL is rebuilt from the two filter texts and
// given to the grid as its initial SQL, then the saved layout is loaded. Before closing, the
// layout is saved only if no search is running, the grid's layout is not being edited and the
// source is still open.
void TIBQGenForm::creaSorgenteStorico()
{
    m_tabStoQuer = new grid::SorgenteQuery(this);
    m_tabStoQuer->setObjectName(QStringLiteral("TabStoQuer"));
    m_tabStoQuer->primaDellApertura = [this](grid::SorgenteDati &) {
        if (GridStorico->property("Tag").toInt() != 0)
            return;
        const QStringList sql = sqlStorico(FiltroClassificazione1->currentText(), FiltroClassificazione2->currentText());
        m_tabStoQuer->SQL() = sql;
        GridStorico->SQLIniziale = sql;
        GridStorico->CaricaAspetto();
    };
    m_tabStoQuer->primaDellaChiusura = [this](grid::SorgenteDati &s) {
        if (GridStorico->property("Tag").toInt() == 0 && !GridStorico->AspettoInModifica() && s.eAperta())
            GridStorico->SalvaAspetto();
    };
}

TIBQGenForm::~TIBQGenForm()
{
    // The list is closed while m_registro, which owns the transaction the source was bound to in
    // Storico, still exists.
    if (m_tabStoQuer)
        m_tabStoQuer->chiudiSenzaGestori();
    // The lock rolled back, the list committed.
    m_registro.reset();
}

// ---- layout -------------------------------------------------------------------------------

void TIBQGenForm::mostraControlliStorico(bool storico)
{
    // With storico true every history widget and menu action is shown or enabled, and the
    // table-choice controls EditTabella, EditPercorso and ButtonStorico are hidden; false does the
    // opposite. ButtonRicerche stays hidden in both cases.
    PopupMenu->setEnabled(storico);
    for (QAction *a : PopupMenu->actions())
        a->setEnabled(storico);
    for (QWidget *w : std::initializer_list<QWidget *>{
             Codice, Tabella, Percorso, Titolo, NOMEEXPORT, ButtonCodiceQuery, ButtonTitolo, ButtonClassificazione1,
             ButtonClassificazione2, ButtonNomeExport, PaginaClassificazione1, PaginaClassificazione2, Navigatore,
             PanelGriglia, NOTE, ButtonChiudiStorico, ButtonDuplica, ButtonNuovo, ButtonAnnulla, ButtonElimina,
             ButtonMemorizza, ButtonEdit, ButtonChiudi})
        w->setVisible(storico);
    ButtonRicerche->hide();
    EditTabella->setVisible(!storico);
    EditPercorso->setVisible(!storico);
    ButtonStorico->setVisible(!storico);
}

void TIBQGenForm::Storico()
{
    // Storico does nothing when not connected or when the history is already shown.
    if (!m_context->isConnected() || m_storico)
        return;
    // 1. the list in the history's own transaction, restarted; the record
    // locker the first time
    if (!m_registro) {
        // The registry is built once and kept across openings; its chiudiLista hook lets it close
        // the list source.
        m_registro = std::make_unique<RegistroStorico>(m_context->database(), m_avvisi);
        m_registro->chiudiLista = [this] { m_tabStoQuer->chiudi(); };
    }
    try {
        // A close failure is reported and aborts, as does a failed apri below. In both cases
        // m_storico stays false, so the layout is unchanged.
        m_tabStoQuer->chiudi();
    } catch (const db::Error &e) {
        platform::error(e.message());
        return;
    }
    if (!m_registro->apri())
        return;
    // The source reads through the registry's transaction, not the context's.
    m_tabStoQuer->collega(m_context->database(), m_registro->transazione());
    m_storico = true;
    // 2. the window and its controls
    if (!isVisible())
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                       | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    mostraControlliStorico(true);
    PanelAlto->setFixedHeight(228);
    resize(651, 475);
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    // 3. the grid, open; 4. browsing
    apriGrigliaStorico();
    // The form enters browsing (state 1) before riempiCampi, so the fields show the current row
    // read-only.
    SettaInterfaccia(1);
    riempiCampi();
    GridStorico->setFocus();
}

void TIBQGenForm::apriGrigliaStorico()
{
    // The grid is configured fully before the layout tables are created and the source is
    // attached. apri then runs primaDellApertura, and posiziona(-1) selects the first row. A
    // db::Error at any step is reported and leaves the grid as far as it got.
    GridStorico->CodiceProgetto = m_context->CodiceProgetto;
    GridStorico->setSituazione(m_context->SituazioneStorico);
    GridStorico->Utente = m_utente;
    GridStorico->TabellaPiccola = true;
    GridStorico->AbilitaRicerca = true;
    GridStorico->AbilitaOrdinamento = true;
    GridStorico->DatabaseImpostazioni = &m_context->database();
    GridStorico->DirBin = DirectoryBin;
    GridStorico->SezioneImpostazioni = NomeProgetto;
    GridStorico->NomeTabella = QStringLiteral("STOQUER");
    try {
        GridStorico->CreaTabelleAspetto();
        GridStorico->SetSorgenteDati(m_tabStoQuer);
        m_tabStoQuer->apri();
        posiziona(-1);
    } catch (const db::Error &e) {
        platform::error(e.message());
    }
}

void TIBQGenForm::ButtonChiudiStoricoClick()
{
    // A pending edit is settled first. If saving does not return the form to browsing, the history
    // stays open. A failed layout save is only reported, and the switch to table choice still
    // happens.
    if (!postInSospeso())
        return;
    try {
        GridStorico->SalvaAspetto();
    } catch (const db::Error &e) {
        platform::error(e.message());
    }
    LayoutSceltaTabella();
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    EditTabella->setFocus();
}

void TIBQGenForm::SettaInterfaccia(int stato)
{
    // State 1 is browsing: the text fields and NOTE become read-only and take the window colour.
    // Any other state makes them editable with the normal base colour. Codice and both
    // classification values always take the window colour. The classification pages switch between
    // value and edit combo. The browsing buttons, the navigator and the grid are enabled only in
    // state 1; Memorizza and Annulla are enabled only outside it.
    m_stato = stato;
    const bool consulta = stato == 1;
    for (QLineEdit *e : {Tabella, Percorso, Titolo, NOMEEXPORT}) {
        e->setReadOnly(consulta);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, palette().color(consulta ? QPalette::Window : QPalette::Base));
        e->setPalette(p);
    }
    NOTE->setReadOnly(consulta);
    for (QLineEdit *e : {Codice, ValoreClassificazione1, ValoreClassificazione2}) {
        QPalette p = e->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::Window));
        e->setPalette(p);
    }
    PaginaClassificazione1->setCurrentIndex(consulta ? 0 : 1);
    PaginaClassificazione2->setCurrentIndex(consulta ? 0 : 1);
    for (QWidget *w : std::initializer_list<QWidget *>{ButtonGeneraQuery, ButtonChiudiStorico, ButtonNuovo, ButtonEdit,
                                                       ButtonElimina, ButtonDuplica, ButtonChiudi, Navigatore,
                                                       GridStorico})
        w->setEnabled(consulta);
    ButtonMemorizza->setEnabled(!consulta);
    ButtonAnnulla->setEnabled(!consulta);
    for (QAction *a : PopupMenu->actions())
        a->setEnabled(consulta);
    AggiornaCampoDatabase();
}

int TIBQGenForm::codiceCorrente() const
{
    // The result is 0 when the source is closed, no row is current, the row is beyond those
    // loaded, or CODICE is null or not numeric. Callers such as controlliRiga treat 0 as "no
    // record".
    if (!m_tabStoQuer || !m_tabStoQuer->eAperta())
        return 0;
    const int r = GridStorico->rigaCorrente();
    if (r < 0 || r >= m_tabStoQuer->righeLette())
        return 0;
    const db::FieldValue v = m_tabStoQuer->valore(r, m_tabStoQuer->indiceCampo(QStringLiteral("CODICE")));
    return v ? int(db::toInt64(*v).value_or(0)) : 0;
}

QList<int> TIBQGenForm::codiciMostrati() const
{
    QList<int> out;
    if (!m_tabStoQuer || !m_tabStoQuer->eAperta())
        return out;
    // Every row is fetched first, so the list covers the whole result and not just the loaded
    // part; the codes come back in grid order.
    GridStorico->modello()->fetchAll();
    const int c = m_tabStoQuer->indiceCampo(QStringLiteral("CODICE"));
    for (int r = 0; r < m_tabStoQuer->righeLette(); ++r)
        out << int(db::toInt64(*m_tabStoQuer->valore(r, c)).value_or(0));
    return out;
}

bool TIBQGenForm::posiziona(int codice)
{
    // A negative codice means the first row; otherwise it is the row holding that code. For
    // example, with codes [5, 17, 9], 17 gives row 1 and true, while 3 gives false and leaves the
    // selection as it was. The fields are refilled either way.
    const QList<int> codici = codiciMostrati();
    int riga = -1;
    if (codice < 0)
        riga = codici.isEmpty() ? -1 : 0;
    else
        riga = int(codici.indexOf(codice));
    if (riga >= 0)
        GridStorico->setCurrentIndex(GridStorico->modello()->index(riga, std::max(0, GridStorico->currentIndex().column())));
    riempiCampi();
    return riga >= 0;
}

void TIBQGenForm::riempiCampi()
{
    const int r = GridStorico->rigaCorrente();
    // c is true only for a loaded row of an open source; otherwise every field is set to an empty
    // string.
    const bool c = m_tabStoQuer && m_tabStoQuer->eAperta() && r >= 0 && r < m_tabStoQuer->righeLette();
    const auto testo = [&](const char *campo) { return c ? testoDi(*m_tabStoQuer, r, campo) : QString(); };
    Codice->setText(testo("CODICE"));
    Tabella->setText(testo("TABELLA"));
    Percorso->setText(testo("PERCORSO"));
    Titolo->setText(testo("TITOLO"));
    NOMEEXPORT->setText(testo("NOMEEXPORT"));
    NOTE->setPlainText(testo("NOTE"));
    ValoreClassificazione1->setText(testo("CLASSIFICAZIONE1"));
    ValoreClassificazione2->setText(testo("CLASSIFICAZIONE2"));
    // A value no longer in its list (renamed or deleted there) stays the
    // row's until the user picks another: editing must not drop it.
    const std::pair<QComboBox *, const char *> liste[] = {{ComboClassificazione1, "CLASSIFICAZIONE1"},
                                                          {ComboClassificazione2, "CLASSIFICAZIONE2"}};
    for (const auto &[combo, campo] : liste) {
        const QString valore = testo(campo);
        // For example, a row whose CLASSIFICAZIONE1 is not in the combo appends that text and
        // selects it. An empty value likewise adds an empty entry when none exists.
        int i = combo->findText(valore);
        if (i < 0) {
            combo->addItem(valore);
            i = combo->count() - 1;
        }
        combo->setCurrentIndex(i);
    }
}

RigaStoQuer TIBQGenForm::rigaDaiCampi() const
{
    RigaStoQuer r;
    // The classifications come from the edit combos, not the read-only values. An empty or
    // non-numeric Codice parses to 0.
    r.Codice = Codice->text().toInt();
    r.Tabella = testoCampo(Tabella->text());
    r.Percorso = testoCampo(Percorso->text());
    r.Titolo = testoCampo(Titolo->text());
    r.NomeExport = testoCampo(NOMEEXPORT->text());
    r.Classificazione1 = testoCampo(ComboClassificazione1->currentText());
    r.Classificazione2 = testoCampo(ComboClassificazione2->currentText());
    r.Note = testoCampo(NOTE->toPlainText());
    return r;
}

void TIBQGenForm::riapriStorico(std::optional<int> codice)
{
    // This runs only while the registry is open. The list is closed, the registry's transaction is
    // renewed, and the list is reopened, which rebuilds the SQL from the filters. Then the row
    // with codice is selected, or the first row when there is no code or it is no longer listed.
    if (!m_tabStoQuer || !m_registro || !m_registro->aperto())
        return;
    try {
        m_tabStoQuer->chiudi();
        m_registro->rinnova();
        m_tabStoQuer->apri();
        if (!codice || !posiziona(*codice))
            posiziona(-1);
    } catch (const db::Error &e) {
        platform::error(e.message());
    }
}

void TIBQGenForm::azzeraFiltri()
{
    for (QComboBox *f : {FiltroClassificazione1, FiltroClassificazione2}) {
        // Signals are blocked so that neither reset to index 0 triggers the reload connected in
        // collegaStorico.
        f->blockSignals(true);
        f->setCurrentIndex(0);
        f->blockSignals(false);
    }
}

bool TIBQGenForm::aggiornaERiposiziona()
{
    // The result is true when there was no record (0) or the same code is current after the
    // reload. For example, if code 12 was deleted elsewhere, riapriStorico falls back to the first
    // row, codiceCorrente differs, and the result is false.
    const int codice = codiceCorrente();
    riapriStorico(codice);
    return codice == 0 || codiceCorrente() == codice;
}

bool TIBQGenForm::controlliRiga(bool conRiposiziona)
{
    // A record is required. With conRiposiziona the list is also reloaded, and the check fails if
    // the record has vanished.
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

bool TIBQGenForm::postInSospeso()
{
    // Outside the history, or while browsing, there is nothing pending. Otherwise Memorizza runs,
    // and success is judged by the form being back in state 1.
    if (!m_storico || m_stato == 1)
        return true;
    ButtonMemorizzaClick();
    return m_stato == 1;
}

void TIBQGenForm::cercaSuColonna(const QString &campo)
{
    // The search starts only if the grid can select a column with that field name.
    if (GridStorico->selezionaCampo(campo))
        GridStorico->CercaSuCampoCorrente();
}

void TIBQGenForm::ButtonCodiceQueryClick()
{
    // The code button acts only while browsing, since Codice is never edited.
    if (m_storico && m_stato == 1)
        cercaSuColonna(QStringLiteral("CODICE"));
}

void TIBQGenForm::ButtonTitoloClick()
{
    // While browsing the button searches the column; in edit states it moves focus to the matching
    // field, as do the two classification buttons below.
    if (m_storico && m_stato == 1)
        cercaSuColonna(QStringLiteral("TITOLO"));
    else
        Titolo->setFocus();
}

void TIBQGenForm::ButtonClassificazione1Click()
{
    if (m_storico && m_stato == 1)
        cercaSuColonna(QStringLiteral("CLASSIFICAZIONE1"));
    else
        ComboClassificazione1->setFocus();
}

void TIBQGenForm::ButtonClassificazione2Click()
{
    if (m_storico && m_stato == 1)
        cercaSuColonna(QStringLiteral("CLASSIFICAZIONE2"));
    else
        ComboClassificazione2->setFocus();
}

} // namespace vardof::storedqueries
