/*
 * Window over the STOSQL table of stored SQL texts. A grid lists code and title, two fields and a
 * memo show the current row, and a right-hand column holds the commands and a wizard that writes a
 * template text. The constructor builds both halves, connects them and calls Creazione, which
 * opens the table, binds the grid's query source to the lent context's transaction and loads the
 * full rows into m_righe. Grid row i and m_righe[i] must be the same row. m_editing, set only by
 * SettaggioInterfaccia, switches between browsing and editing: while editing, grid moves are
 * ignored and closing is refused. Esegui prepares the text, asks about whole-table changes and
 * parameters, then runs a command or shows a query's rows through the MostraRisultato seam.
 */
#include "tabletools/ui/TStoSQL.h"

#include "tabletools/ui/Bottone.h"
#include "tabletools/ui/TParametriSQLForm.h"
#include "tabletools/ui/TSelectRisForm.h"

#include "context/TTabForm.h"
#include "db/Error.h"
#include "entry/ui/TListTabForm.h"
#include "grid/ModelloGriglia.h"
#include "grid/SorgenteDati.h"
#include "grid/ui/TQmtGrid.h"
#include "platform/Hooks.h"
#include "platform/Messages.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QColor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vardof::tabletools {

namespace {

// The common start of every execution error; callers add the server's message after it.
const QString kEsecuzioneFallita = QStringLiteral("Esecuzione fallita. Controllare lo script SQL");

} // namespace

TStoSQL::MostraRisultato::Funzione TStoSQL::MostraRisultato::predefinita()
{
    // Default seam: a modal result window on the same context, given the directories and project
    // name, opened with apri() before exec(). A db::Error from apri() reaches the caller, and
    // ButtonEseguiClick catches it.
    return [](TStoSQL &finestra, const QString &sql, const ValoriParametri &parametri) {
        TSelectRisForm ris(finestra.contesto(), sql, &finestra, parametri);
        ris.DirectoryTemp = finestra.DirectoryTemp;
        ris.DirectoryLavoro = finestra.DirectoryLavoro;
        ris.DirectoryBin = finestra.DirectoryBin;
        ris.NomeProgetto = finestra.NomeProgetto;
        ris.apri();
        ris.exec();
    };
}

TStoSQL::TStoSQL(context::TTabForm *context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("TStoSQL"));
    // context is dereferenced here and used by every command, so it must not be null.
    setWindowTitle(QStringLiteral("Esecuzioni SQL - Ditta: ") + context->NomeProgetto);
    resize(900, 620);

    QVBoxLayout *sinistra = costruisciTesto();
    QWidget *colonnaDestra = costruisciComandi();
    auto *principale = new QHBoxLayout(this);
    principale->addLayout(sinistra, 1);
    principale->addWidget(colonnaDestra);
    collega();
    // Creazione runs after collega, so the grid moves made while loading already reach rigaScelta.
    Creazione();
}

QVBoxLayout *TStoSQL::costruisciTesto()
{
    auto *sinistra = new QVBoxLayout;
    auto *testate = new QHBoxLayout;
    ButtonCodice = bottone(this, "ButtonCodice", QStringLiteral("Codice"));
    ButtonTitolo = bottone(this, "ButtonTitolo", QStringLiteral("Titolo"));
    ButtonScript = bottone(this, "ButtonScript", QStringLiteral("Script SQL"));
    ButtonCodice->setFixedWidth(90);
    testate->addWidget(ButtonCodice);
    testate->addWidget(ButtonTitolo, 1);
    auto *campi = new QHBoxLayout;
    EditCodice = new QLineEdit(this);
    EditCodice->setObjectName(QStringLiteral("EditCodice"));
    EditCodice->setReadOnly(true);
    EditCodice->setFixedWidth(90);
    // The dark palette marks the code as not typeable: it is always set from the row.
    QPalette scura = EditCodice->palette();
    scura.setColor(QPalette::Base, QColor(64, 64, 64));
    scura.setColor(QPalette::Text, Qt::white);
    EditCodice->setPalette(scura);
    EditTitolo = new QLineEdit(this);
    EditTitolo->setObjectName(QStringLiteral("EditTitolo"));
    EditTitolo->setMaxLength(40);
    campi->addWidget(EditCodice);
    campi->addWidget(EditTitolo, 1);
    MemoSQL = new QPlainTextEdit(this);
    MemoSQL->setObjectName(QStringLiteral("MemoSQL"));
    MemoSQL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    GridSQL = new grid::TQmtGrid(this);
    GridSQL->setObjectName(QStringLiteral("GridSQL"));
    auto *note = new QHBoxLayout;
    auto *labelNote = new QLabel(QStringLiteral("Note"), this);
    EditNote =
        new QLineEdit(QStringLiteral("Note: le date nelle condizioni vanno espresse nel formato MM/GG/AAAA"), this);
    EditNote->setReadOnly(true);
    note->addWidget(labelNote);
    note->addWidget(EditNote, 1);
    sinistra->addLayout(testate);
    sinistra->addLayout(campi);
    sinistra->addWidget(ButtonScript);
    sinistra->addWidget(MemoSQL, 2);
    sinistra->addWidget(GridSQL, 3);
    sinistra->addLayout(note);
    return sinistra;
}

QWidget *TStoSQL::costruisciComandi()
{
    auto *destra = new QVBoxLayout;
    ButtonNuovo = bottone(this, "ButtonNuovo", QStringLiteral("Nuovo"));
    ButtonMemorizza = bottone(this, "ButtonMemorizza", QStringLiteral("Memorizza"));
    ButtonAnnulla = bottone(this, "ButtonAnnulla", QStringLiteral("Annulla"));
    ButtonElimina = bottone(this, "ButtonElimina", QStringLiteral("Elimina"));
    ButtonEdit = bottone(this, "ButtonEdit", QStringLiteral("Edit"));
    ButtonEsegui = bottone(this, "ButtonEsegui", QStringLiteral("Esegui"));
    ButtonEseguiBlock = bottone(this, "ButtonEseguiBlock", QStringLiteral("Esegui block"));
    ButtonAggiorna = bottone(this, "ButtonAggiorna", QStringLiteral("Aggiorna ±"));
    ButtonChiudi = bottone(this, "ButtonChiudi", QStringLiteral("Chiudi"));
    for (QPushButton *b : {ButtonNuovo, ButtonMemorizza, ButtonAnnulla, ButtonElimina, ButtonEdit, ButtonEsegui,
                           ButtonEseguiBlock, ButtonAggiorna, ButtonChiudi})
        destra->addWidget(b);
    destra->addSpacing(12);
    destra->addWidget(new QLabel(QStringLiteral("Wizard:"), this));
    ButtonDelete = bottone(this, "ButtonDelete", QStringLiteral("DELETE"));
    ButtonUpdate = bottone(this, "ButtonUpdate", QStringLiteral("UPDATE"));
    ButtonAlter = bottone(this, "ButtonAlter", QStringLiteral("ALTER"));
    ButtonSelect = bottone(this, "ButtonSelect", QStringLiteral("SELECT"));
    for (QPushButton *b : {ButtonDelete, ButtonUpdate, ButtonAlter, ButtonSelect})
        destra->addWidget(b);
    PanelWizard = new QWidget(this);
    PanelWizard->setObjectName(QStringLiteral("PanelWizard"));
    auto *wiz = new QVBoxLayout(PanelWizard);
    wiz->setContentsMargins(0, 0, 0, 0);
    GroupWizard = new QGroupBox(PanelWizard);
    GroupWizard->setLayout(new QVBoxLayout);
    // The group belongs to the dialog and collects the radio buttons ApriWizard creates; their ids
    // are the choice indices passed to testoWizard.
    m_scelte = new QButtonGroup(this);
    ButtonAvanti = bottone(PanelWizard, "ButtonAvanti", QStringLiteral("Avanti"));
    ButtonAnnullaWizard = bottone(PanelWizard, "ButtonAnnullaWizard", QStringLiteral("Annulla"));
    wiz->addWidget(GroupWizard);
    auto *wizBottoni = new QHBoxLayout;
    wizBottoni->addWidget(ButtonAvanti);
    wizBottoni->addWidget(ButtonAnnullaWizard);
    wiz->addLayout(wizBottoni);
    // The panel stays hidden and disabled until a wizard button opens it.
    PanelWizard->hide();
    PanelWizard->setEnabled(false);
    destra->addWidget(PanelWizard);
    destra->addStretch(1);

    // A column of fixed width: the wizard panel opens without moving the rest.
    auto *colonnaDestra = new QWidget(this);
    colonnaDestra->setLayout(destra);
    colonnaDestra->setFixedWidth(260);
    destra->setContentsMargins(0, 0, 0, 0);
    return colonnaDestra;
}

void TStoSQL::collega()
{
    connect(ButtonNuovo, &QPushButton::clicked, this, &TStoSQL::ButtonNuovoClick);
    connect(ButtonEdit, &QPushButton::clicked, this, &TStoSQL::ButtonEditClick);
    connect(ButtonMemorizza, &QPushButton::clicked, this, &TStoSQL::ButtonMemorizzaClick);
    connect(ButtonAnnulla, &QPushButton::clicked, this, &TStoSQL::ButtonAnnullaClick);
    connect(ButtonAggiorna, &QPushButton::clicked, this, &TStoSQL::ButtonAggiornaClick);
    connect(ButtonElimina, &QPushButton::clicked, this, &TStoSQL::ButtonEliminaClick);
    connect(ButtonEsegui, &QPushButton::clicked, this, &TStoSQL::ButtonEseguiClick);
    connect(ButtonEseguiBlock, &QPushButton::clicked, this, &TStoSQL::ButtonEseguiBlockClick);
    connect(ButtonChiudi, &QPushButton::clicked, this, &QDialog::close);
    connect(ButtonDelete, &QPushButton::clicked, this, [this] { ApriWizard(GruppoWizard::Delete); });
    connect(ButtonUpdate, &QPushButton::clicked, this, [this] { ApriWizard(GruppoWizard::Update); });
    connect(ButtonAlter, &QPushButton::clicked, this, [this] { ApriWizard(GruppoWizard::Alter); });
    connect(ButtonSelect, &QPushButton::clicked, this, [this] { ApriWizard(GruppoWizard::Select); });
    connect(ButtonAvanti, &QPushButton::clicked, this, &TStoSQL::ButtonAvantiClick);
    connect(ButtonAnnullaWizard, &QPushButton::clicked, this, &TStoSQL::ButtonAnnullaWizardClick);
    // The row number passed by the signal is dropped; rigaScelta reads the grid's current index
    // itself.
    connect(GridSQL, &grid::TQmtGrid::rigaCorrenteCambiata, this, [this](int) { rigaScelta(); });
}

TStoSQL::~TStoSQL()
{
    // m_sorgente is null if Creazione failed before making it; otherwise the source is closed
    // through chiudiSenzaGestori.
    if (m_sorgente)
        m_sorgente->chiudiSenzaGestori();
}

void TStoSQL::Creazione()
{
    m_sorgente = std::make_unique<grid::SorgenteQuery>();
    // The list reads only code and title, sorted by code. The fields take the full rows from
    // leggiStoSql in m_righe, which rigaScelta and vaiA index by grid row.
    m_sorgente->SQL() = {QStringLiteral("SELECT CODICE, TITOLO FROM STOSQL"), QStringLiteral("ORDER BY CODICE")};
    GridSQL->CodiceProgetto = m_context->CodiceProgetto;
    GridSQL->TabellaPiccola = true;
    GridSQL->AbilitaRicerca = false;
    // The list keeps the rows in code order: the window's positions follow it.
    GridSQL->OrderBy = false;
    // With both kinds of re-sorting off, the grid cannot be put in another order, so grid row i
    // stays matched to m_righe[i].
    GridSQL->AbilitaOrdinamento = false;
    GridSQL->DatabaseImpostazioni = &m_context->database();
    try {
        // The throw goes to the same catch as a failed open, so an unconnected archive gets the
        // same message and the same disabled window.
        if (!m_context->isConnected())
            throw db::Error(QStringLiteral("Archivio non collegato"));
        // The grid's layout tables are made first, in a transaction of
        // their own: the work transaction, which the copy into TMP222 uses
        // to create that table, must start after them (or start again).
        if (GridSQL->CreaTabelleAspetto() && m_context->transaction().isActive())
            m_context->transaction().commit();
        // The table must exist before the source is bound to it; the source is opened only later,
        // in ricarica.
        apriOCreaStoSql(m_context->transaction());
        m_sorgente->collega(m_context->database(), m_context->transaction());
        GridSQL->SetSorgenteDati(m_sorgente.get());
        // Set only once the table and source are ready; SettaggioInterfaccia reads it to decide
        // whether the list and commands can be used.
        m_funzionante = true;
        ricarica(std::nullopt);
    } catch (const db::Error &e) {
        // Without its table the window cannot work: it says why and stays
        // empty, and the entry still returns to the host.
        platform::error(QStringLiteral("Impossibile aprire la tabella STOSQL"), e.message());
        // Covers every push button of the window, wizard ones included; only Chiudi stays usable.
        for (QPushButton *b : findChildren<QPushButton *>())
            b->setEnabled(b == ButtonChiudi);
    }
    // The window starts in browse mode; with m_funzionante false, SettaggioInterfaccia keeps the
    // list, Edit, Elimina, Nuovo and Esegui disabled.
    SettaggioInterfaccia(false);
    if (!m_funzionante)
        ButtonChiudi->setEnabled(true);
}

void TStoSQL::ricarica(std::optional<int> posizione)
{
    // m_righe is read first and the grid source reopened after it, both on the work transaction,
    // so both show the same rows.
    m_righe = leggiStoSql(m_context->transaction());
    m_sorgente->chiudi();
    m_sorgente->apri();
    // fetchAll loads every row into the model, so vaiA can make an index for any row, not only
    // those fetched so far.
    GridSQL->modello()->fetchAll();
    // For an empty table m_corrente becomes a default row, whose code 0 shows as an empty code
    // field.
    if (m_righe.empty()) {
        m_corrente = RigaStoSql();
        mostraCorrente();
        return;
    }
    // With no position the first row is chosen; otherwise vaiA finds the nearest one.
    vaiA(posizione.value_or(m_righe.front().codice));
}

void TStoSQL::vaiA(int codice)
{
    // Picks the last row whose code is not above codice, or row 0 if none is. With codes 3, 5, 9:
    // codice 7 gives row 1 (code 5); after code 5 is deleted, ricarica(5) lands on code 3; codice
    // 1 gives row 0. The caller must make sure m_righe is not empty.
    int riga = 0;
    for (size_t i = 0; i < m_righe.size(); ++i)
        if (m_righe[i].codice <= codice)
            riga = int(i);
    m_corrente = m_righe[size_t(riga)];
    const QModelIndex indice = GridSQL->model()->index(riga, 0);
    // Moving the current index fires rigaCorrenteCambiata, and rigaScelta then sets the same row
    // again when not editing.
    GridSQL->setCurrentIndex(indice);
    GridSQL->scrollTo(indice);
    mostraCorrente();
}

void TStoSQL::rigaScelta()
{
    // While editing, a grid move must not overwrite the fields being typed.
    if (m_editing)
        return;
    const int riga = GridSQL->currentIndex().row();
    // Skips -1, when there is no current index, and any row beyond m_righe.
    if (riga >= 0 && size_t(riga) < m_righe.size()) {
        m_corrente = m_righe[size_t(riga)];
        mostraCorrente();
    }
}

namespace {

// The memo shows every kind of line end as one line break.
QString perMemo(const QString &sql)
{
    QString t = sql;
    // "\r\n" is replaced first so it becomes one "\n" and not two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

} // namespace

void TStoSQL::mostraCorrente()
{
    // Code 0 means no row (an empty table) and shows as an empty field.
    EditCodice->setText(m_corrente.codice ? QString::number(m_corrente.codice) : QString());
    EditTitolo->setText(m_corrente.titolo);
    MemoSQL->setPlainText(perMemo(m_corrente.sql));
}

void TStoSQL::prendiCampi()
{
    m_corrente.titolo = EditTitolo->text();
    // A text left as it was keeps its own line ends; a typed one gets CR LF.
    const QString memo = MemoSQL->toPlainText();
    // Example: a stored "A\r\nB" shows as "A\nB". If left as it was, the stored text stays as it
    // is; if edited to "A\nC", it is stored as "A\r\nC".
    if (memo != perMemo(m_corrente.sql)) {
        QString t = memo;
        t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        m_corrente.sql = t;
    }
}

void TStoSQL::SettaggioInterfaccia(bool editing)
{
    // m_editing changes only here.
    m_editing = editing;
    for (QPushButton *b : {ButtonCodice, ButtonTitolo, ButtonScript})
        b->setEnabled(editing);
    EditTitolo->setReadOnly(!editing);
    MemoSQL->setReadOnly(!editing);
    for (QWidget *w :
         std::initializer_list<QWidget *>{ButtonChiudi, ButtonEdit, ButtonElimina, ButtonNuovo, ButtonEsegui, GridSQL})
        w->setEnabled(!editing && m_funzionante);
    // Chiudi depends on editing alone, even when the table did not open.
    ButtonChiudi->setEnabled(!editing);
}

void TStoSQL::ButtonNuovoClick()
{
    try {
        m_corrente = RigaStoSql();
        // The new code is fetched before anything changes on screen; if it fails, the window stays
        // in browse mode.
        m_corrente.codice = prossimoCodice(m_context->transaction());
    } catch (const db::Error &e) {
        platform::error(kEsecuzioneFallita + QStringLiteral("\r\n (") + e.message() + QLatin1Char(')'));
        return;
    }
    // m_nuova tells scriviRiga to add the row instead of changing an existing one.
    m_nuova = true;
    mostraCorrente();
    SettaggioInterfaccia(true);
    EditTitolo->setFocus();
}

void TStoSQL::ButtonEditClick()
{
    // With no rows there is nothing to edit; Nuovo or the wizard make the first one.
    if (m_righe.empty())
        return;
    m_nuova = false;
    SettaggioInterfaccia(true);
}

void TStoSQL::ButtonMemorizzaClick()
{
    if (!m_editing) {
        platform::information(QStringLiteral("Non ci sono modifiche da salvare"));
        return;
    }
    Memorizza();
}

void TStoSQL::Memorizza()
{
    // The fields are copied into m_corrente before the checks, so a failed check keeps what was
    // typed.
    prendiCampi();
    // A row without a title cannot be told from the others in the list, and
    // one without a text has nothing to run.
    if (m_corrente.titolo.trimmed().isEmpty()) {
        platform::warning(QStringLiteral("Specificare un titolo"));
        EditTitolo->setFocus();
        return;
    }
    if (m_corrente.sql.trimmed().isEmpty()) {
        platform::warning(QStringLiteral("Specificare il testo SQL"));
        MemoSQL->setFocus();
        return;
    }
    try {
        scriviRiga(m_context->transaction(), m_corrente, m_nuova);
        // Committing the work transaction also commits anything else still pending in it.
        m_context->transaction().commit();
    } catch (const db::Error &e) {
        // The row stays in editing: another user may have taken its number.
        platform::error(e.message());
        return;
    }
    // The code is kept before ricarica replaces m_righe, so the list goes back to the saved row.
    const int posizione = m_corrente.codice;
    m_nuova = false;
    SettaggioInterfaccia(false);
    ricarica(posizione);
}

void TStoSQL::ButtonAnnullaClick()
{
    if (!m_editing) {
        platform::information(QStringLiteral("Non ci sono modifiche da annullare"));
        return;
    }
    if (platform::confirm(QStringLiteral("Sicuro di voler annullare le modifiche?")))
        Annulla();
}

void TStoSQL::Annulla()
{
    // The code is taken before the reload. For a new row that was never saved, the code is not in
    // the table, so vaiA lands on the nearest lower code.
    const int posizione = m_corrente.codice;
    m_nuova = false;
    try {
        // The rollback discards all uncommitted work of the work transaction, not only this row.
        m_context->transaction().rollback();
        SettaggioInterfaccia(false);
        ricarica(posizione);
    } catch (const db::Error &e) {
        platform::error(e.message());
        // On failure the window goes back to browse mode without reading the list again.
        SettaggioInterfaccia(false);
    }
}

void TStoSQL::ButtonAggiornaClick()
{
    // Aggiorna runs Annulla without the confirmation: a rollback followed by a reload on the
    // current code.
    if (m_funzionante)
        Annulla();
}

void TStoSQL::ButtonEliminaClick()
{
    if (m_righe.empty()) {
        platform::information(QStringLiteral("Non ci sono record da cancellare!"));
        return;
    }
    if (!platform::confirm(QStringLiteral("Sicuro di voler cancellare il record selezionato?")))
        return;
    // After the delete, ricarica on the removed code lands on the row before it, or on the first
    // row if it was the first.
    const int posizione = m_corrente.codice;
    try {
        cancellaRiga(m_context->transaction(), m_corrente.codice);
        m_context->transaction().commit();
    } catch (const db::Error &e) {
        platform::error(e.message());
        return;
    }
    SettaggioInterfaccia(false);
    ricarica(posizione);
}

bool TStoSQL::confermaTuttaLaTabella(IstruzioneSql &istruzione)
{
    const QString tabella = istruzione.tabellaTutteLeRighe();
    // An empty name means the statement does not touch every row of a table. Otherwise the user is
    // asked, with the table's row count, and the default answer is No.
    return tabella.isEmpty()
           || platform::confirmDefaultNo(domandaTutteLeRighe(tabella, righeTabella(m_context->transaction(), tabella)));
}

void TStoSQL::ButtonEseguiClick()
{
    if (m_editing) {
        platform::information(QStringLiteral("Si prega di memorizzare le modifiche prima"));
        return;
    }
    // The stored text runs, not the memo; outside editing the two match.
    const QString testo = m_corrente.sql;
    try {
        // Prepared once: the server says what the text is (a query shows
        // its rows; a command that changes every row of its table is asked
        // first, and the rows a change touched are told) and what its
        // parameters are.
        IstruzioneSql istruzione(m_context->transaction(), testo);
        // Only commands are asked the whole-table question; a query goes straight to parameters.
        const bool comando = !istruzione.interrogazione();
        if (comando && !confermaTuttaLaTabella(istruzione))
            return;
        // cambiaRighe is read before the command runs; it decides whether the row count is told.
        const bool cambiaRighe = comando && istruzione.cambiaRighe();
        // nullopt means the parameter dialog was cancelled, and nothing runs; a text with no
        // parameters gives an empty list without a dialog.
        const std::optional<ValoriParametri> parametri = chiediParametri(istruzione);
        if (!parametri)
            return;
        if (comando) {
            const qint64 righe = eseguiComando(m_context->transaction(), istruzione, *parametri);
            platform::information(QStringLiteral("Script SQL eseguito correttamente")
                                  + (cambiaRighe ? QLatin1Char('\r') + righeInteressate(righe) : QString()));
            // After a command the list is read again, staying on the current code.
            ricarica(m_corrente.codice);
        } else {
            // The result window gets the same text and the same bound values.
            platform::hooks::di<MostraRisultato>()(*this, testo, *parametri);
        }
    } catch (const db::Error &e) {
        platform::error(kEsecuzioneFallita + QStringLiteral("\r\n (") + e.message() + QLatin1Char(')'));
    } catch (const std::exception &) {
        // Exceptions other than db::Error show only the prefix, without detail.
        platform::error(kEsecuzioneFallita);
    }
}

std::optional<ValoriParametri> TStoSQL::chiediParametri(const QString &testo)
{
    // Prepares the text on the work transaction itself, then shares the path of the overload
    // below.
    IstruzioneSql istruzione(m_context->transaction(), testo);
    return chiediParametri(istruzione);
}

std::optional<ValoriParametri> TStoSQL::chiediParametri(IstruzioneSql &istruzione)
{
    const QStringList nomi = nomiParametri(istruzione.testo());
    // No names means no dialog and an empty set of values.
    if (nomi.isEmpty())
        return ValoriParametri();
    // The server says what each parameter is, so that a number or a date
    // is typed as the screen shows it.
    const std::vector<db::Column> tipi = istruzione.tipiParametri(nomi);
    // m_ultimiParametri fills the lines by name. It is shared by every stored text, so a parameter
    // with the same name in another text starts from the same value.
    TParametriSQLForm dialogo(nomi, tipi, m_context->NomeProgetto, m_ultimiParametri, this);
    if (dialogo.exec() != QDialog::Accepted)
        return std::nullopt;
    const QHash<QString, QString> testi = dialogo.testi();
    for (auto it = testi.constBegin(); it != testi.constEnd(); ++it)
        m_ultimiParametri.insert(it.key(), it.value());
    return dialogo.valori();
}

void TStoSQL::ButtonEseguiBlockClick()
{
    if (m_editing) {
        platform::information(QStringLiteral("Si prega di memorizzare le modifiche prima"));
        return;
    }
    try {
        // The same safeguard as "Esegui": a block is sent as stored, but
        // the server still says what it is before it runs.
        IstruzioneSql blocco(m_context->transaction(), m_corrente.sql, db::ParamStyle::AsWritten);
        if (!confermaTuttaLaTabella(blocco))
            return;
        const bool cambiaRighe = blocco.cambiaRighe();
        const qint64 righe = eseguiBlocco(m_context->transaction(), blocco);
        platform::information(QStringLiteral("Script SQL eseguito correttamente")
                              + (cambiaRighe ? QLatin1Char('\r') + righeInteressate(righe) : QString()));
    } catch (const db::Error &e) {
        // Here the server message goes to platform::error as a second argument, not in
        // parentheses.
        platform::error(kEsecuzioneFallita + QStringLiteral(":"), e.message());
    } catch (const std::exception &e) {
        platform::error(kEsecuzioneFallita + QStringLiteral(":\r") + QString::fromUtf8(e.what()));
    }
}

void TStoSQL::ApriWizard(GruppoWizard gruppo)
{
    m_gruppo = gruppo;
    // The previous group's radio buttons are taken out of the group and deleted, so the new ids
    // start again from 0.
    for (QAbstractButton *b : m_scelte->buttons()) {
        m_scelte->removeButton(b);
        delete b;
    }
    GroupWizard->setTitle(titoloGruppo(gruppo));
    int i = 0;
    for (const QString &scelta : sceltePerGruppo(gruppo)) {
        auto *r = new QRadioButton(scelta, GroupWizard);
        GroupWizard->layout()->addWidget(r);
        m_scelte->addButton(r, i);
        // The first choice starts checked, so checkedId is not -1 when the group has at least one
        // choice.
        if (i++ == 0)
            r->setChecked(true);
    }
    PanelWizard->setEnabled(true);
    PanelWizard->show();
}

void TStoSQL::ButtonAnnullaWizardClick()
{
    PanelWizard->hide();
    PanelWizard->setEnabled(false);
}

void TStoSQL::ButtonAvantiClick()
{
    // The panel closes before the table is chosen, whatever the outcome.
    ButtonAnnullaWizardClick();
    const std::optional<QString> tabella = platform::hooks::di<entry::TListTabForm::SceltaTabella>()(
        m_context->database(), m_context->transaction(), this);
    // A cancelled table choice leaves the row and mode as they were.
    if (!tabella)
        return;
    if (!m_editing) {
        // Three cases. Already editing: the template replaces the memo text. Browsing with rows:
        // the current row enters editing, as with Edit. No rows: a new row is made through
        // ButtonNuovoClick, and the wizard stops if that failed and editing did not start.
        if (m_righe.empty() && !m_nuova) {
            // No row to put the template in: a new one takes it.
            ButtonNuovoClick();
            if (!m_editing)
                return;
        } else {
            m_nuova = false;
            SettaggioInterfaccia(true);
        }
    }
    MemoSQL->setFocus();
    MemoSQL->clear();
    // std::max maps -1, when nothing is checked, to the first choice.
    m_corrente.sql = testoWizard(m_gruppo, std::max(0, m_scelte->checkedId()), *tabella);
    // The template goes into both m_corrente.sql and the memo, so prendiCampi finds the memo
    // unchanged and keeps the template's line ends.
    MemoSQL->setPlainText(perMemo(m_corrente.sql));
}

void TStoSQL::closeEvent(QCloseEvent *event)
{
    // Both ways out are guarded: Chiudi and the window frame go through close() into closeEvent,
    // and Esc goes through reject.
    if (m_editing) {
        platform::warning(QStringLiteral("Si prega di salvare o annullare le modifiche prima di chiudere la finestra"));
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TStoSQL::reject()
{
    if (m_editing) {
        platform::warning(QStringLiteral("Si prega di salvare o annullare le modifiche prima di chiudere la finestra"));
        return;
    }
    QDialog::reject();
}

} // namespace vardof::tabletools
