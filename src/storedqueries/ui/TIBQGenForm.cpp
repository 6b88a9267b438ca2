/*
 * Builds the query registry window and runs the path from a chosen table to the query window. The
 * window's own constructor makes the table-selection controls in the upper panel's grid, and
 * PannelloStorico places the history controls in that same grid and below it. In the
 * table-selection layout, the user names a table and, optionally, a database file; the query
 * button checks that the table exists, on a second connection when a file is given, and opens the
 * query window in generic mode. In the history layout, the stored row supplies the table and path,
 * and the query window opens in stored mode. The history's record operations, definition files and
 * state are forwarded to the panel, which holds the list, the editing state and the engine. The
 * window's mode decides which layout each activation and each return from the query window shows.
 */
#include "storedqueries/ui/TIBQGenForm.h"

#include "context/OpenOrCreate.h"
#include "context/TTabForm.h"
#include "db/Catalog.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "entry/ui/TListTabForm.h"
#include "grid/SorgenteDati.h"
#include "grid/ui/TQmtGrid.h"
#include "platform/FileDialogs.h"
#include "platform/Hooks.h"
#include "platform/HostPaths.h"
#include "platform/Messages.h"
#include "platform/Services.h"
#include "qbe/ui/TIBLQueryForm.h"
#include "querystore/StoredQueryTables.h"
#include "storedqueries/Classificazioni.h"
#include "storedqueries/RegistroStorico.h"
#include "storedqueries/ui/PannelloStorico.h"
#include "storedqueries/ui/TMemoNoteForm.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>

#include <memory>

namespace vardof::storedqueries {

QString TIBQGenForm::messaggioArchivioNonTrovato(const QString &percorso)
{
    return storedqueries::messaggioArchivioNonTrovato(percorso);
}

TIBQGenForm::TIBQGenForm(context::TTabForm *context, int userNumber, Mode mode, QWidget *parent)
    : QDialog(parent)
    , DirectoryTemp(context->DirectoryTemp)
    , DirectoryLavoro(context->DirectoryLavoro)
    , DirectoryBin(context->DirectoryBin)
    , NomeProgetto(context->NomeProgetto)
    , m_context(context)
    , m_utente(userNumber)
    , m_mode(mode)
{
    setWindowTitle(QStringLiteral("Query Generica - Ditta: ") + NomeProgetto);
    // Only the system menu and minimise among the border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // A fixed family at 13 pixels, so the fixed panel height and the window sizes set later fit
    // the text.
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    setFont(f);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The grid is returned so the history panel can put its fields into the same grid as the
    // table-selection controls.
    QGridLayout *griglia = creaSceltaTabella();
    PanelAlto->setFixedHeight(72);
    layout->addWidget(PanelAlto);
    layout->setStretch(0, 0);

    // Hidden and read-only here; its text and palette are handed to the notes form, which writes
    // back only when NOTE accepts input.
    NOTE = new QPlainTextEdit(PanelAlto);
    NOTE->setObjectName(QStringLiteral("NOTE"));
    NOTE->setReadOnly(true);
    NOTE->hide();

    // crea needs PanelAlto and the grid made above. It also makes PanelGriglia and the history
    // buttons that the next lines place, so this order cannot change.
    m_pannello = new PannelloStorico(*this);
    m_pannello->crea(PanelAlto, griglia);
    layout->addWidget(PanelGriglia, 1);

    auto *basso = new QHBoxLayout;
    basso->setContentsMargins(8, 4, 8, 8);
    ButtonStorico = new QPushButton(QStringLiteral("&Storico"), this);
    ButtonStorico->setObjectName(QStringLiteral("ButtonStorico"));
    basso->addWidget(ButtonStorico);
    // The history's buttons follow ButtonStorico in this order, and the stretch keeps them all to
    // the left.
    for (QPushButton *b : {ButtonChiudiStorico, ButtonRicerche, ButtonDuplica, ButtonNuovo, ButtonAnnulla,
                           ButtonElimina, ButtonMemorizza, ButtonEdit, ButtonChiudi})
        basso->addWidget(b);
    basso->addStretch();
    layout->addLayout(basso);

    connect(ButtonGeneraQuery, &QPushButton::clicked, this, &TIBQGenForm::ButtonGeneraQueryClick);
    connect(ButtonTabella, &QPushButton::clicked, this, &TIBQGenForm::ButtonTabellaClick);
    connect(ButtonDatabase, &QPushButton::clicked, this, &TIBQGenForm::ButtonDatabaseClick);
    connect(ButtonNote, &QPushButton::clicked, this, &TIBQGenForm::ButtonNoteClick);
    // Either field changing can change whether the path field and the database button accept
    // input.
    connect(EditTabella, &QLineEdit::textChanged, this, &TIBQGenForm::AggiornaCampoDatabase);
    connect(EditPercorso, &QLineEdit::textChanged, this, &TIBQGenForm::AggiornaCampoDatabase);
    connect(ButtonStorico, &QPushButton::clicked, this, &TIBQGenForm::Storico);

    // Creazione fills the classification lists that crea made. The window always starts in the
    // table-selection layout, and the history mode switches over on its first show.
    Creazione();
    LayoutSceltaTabella();
}

QGridLayout *TIBQGenForm::creaSceltaTabella()
{
    PanelAlto = new QWidget(this);
    PanelAlto->setObjectName(QStringLiteral("PanelAlto"));
    auto *griglia = new QGridLayout(PanelAlto);
    griglia->setContentsMargins(8, 8, 8, 8);
    griglia->setHorizontalSpacing(6);
    griglia->setVerticalSpacing(6);
    ButtonTabella = new QPushButton(QStringLiteral("&Tabella da interr."), PanelAlto);
    ButtonTabella->setObjectName(QStringLiteral("ButtonTabella"));
    ButtonDatabase = new QPushButton(QStringLiteral("Data&base"), PanelAlto);
    ButtonDatabase->setObjectName(QStringLiteral("ButtonDatabase"));
    EditTabella = new QLineEdit(PanelAlto);
    EditTabella->setObjectName(QStringLiteral("EditTabella"));
    EditPercorso = new QLineEdit(PanelAlto);
    EditPercorso->setObjectName(QStringLiteral("EditPercorso"));
    ButtonNote = new QPushButton(QStringLiteral("Note"), PanelAlto);
    ButtonNote->setObjectName(QStringLiteral("ButtonNote"));
    ButtonGeneraQuery =
        new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Query"), PanelAlto);
    ButtonGeneraQuery->setObjectName(QStringLiteral("ButtonGeneraQuery"));
    ButtonGeneraQuery->setToolTip(QStringLiteral("Interroga la tabella scelta"));
    // The default button, so Enter anywhere in the dialog questions the chosen table.
    ButtonGeneraQuery->setDefault(true);
    ButtonTabella->setMinimumWidth(130);
    // Row 0 holds the table, row 1 the database file; only the middle column stretches with the
    // window.
    griglia->addWidget(ButtonTabella, 0, 0);
    griglia->addWidget(EditTabella, 0, 1);
    griglia->addWidget(ButtonGeneraQuery, 0, 2);
    griglia->addWidget(ButtonDatabase, 1, 0);
    griglia->addWidget(EditPercorso, 1, 1);
    griglia->addWidget(ButtonNote, 1, 2);
    griglia->setColumnStretch(1, 1);
    return griglia;
}

void TIBQGenForm::Creazione()
{
    // Without a connection, the tables are not prepared and the classification lists stay empty.
    if (!m_context->isConnected())
        return;
    try {
        PreparaTabelleRegistro(m_context->transaction(), m_avvisi);
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Impossibile preparare le tabelle delle query memorizzate"), e.message());
        return;
    }
    // Each classification's edit and filter lists hold the same entries.
    const std::pair<int, std::pair<QComboBox *, QComboBox *>> liste[] = {
        {1, {ComboClassificazione1, FiltroClassificazione1}}, {2, {ComboClassificazione2, FiltroClassificazione2}}};
    // Each classification's entries are read once, then loaded into both its edit list and its
    // filter list.
    for (const auto &[n, combo] : liste) {
        const QStringList valori = vociClassificazione(m_context->transaction(), n, m_avvisi);
        for (QComboBox *c : {combo.first, combo.second}) {
            // Signals are blocked so the clear and refill do not fire the lists' change handlers.
            c->blockSignals(true);
            c->clear();
            c->addItems(valori);
            c->blockSignals(false);
        }
    }
}

void TIBQGenForm::LayoutSceltaTabella()
{
    // This must be reset before AggiornaCampoDatabase, which picks EditPercorso only when
    // m_storico is false.
    m_storico = false;
    m_pannello->mostraControlli(false);
    ButtonGeneraQuery->setEnabled(true);
    ButtonTabella->setEnabled(true);
    PanelAlto->setFixedHeight(72);
    for (QWidget *w : std::initializer_list<QWidget *>{ButtonTabella, ButtonDatabase, ButtonNote, ButtonGeneraQuery})
        w->show();
    // Changing the border icons of a shown dialog would hide it and end
    // its modal loop: they follow the layout only while it is hidden.
    if (!isVisible())
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                       | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                       | (m_mode == Mode::Storico ? Qt::WindowMaximizeButtonHint : Qt::WindowType(0)));
    // The minimum is dropped first so the window can shrink back to the table-selection size after
    // the history layout.
    setMinimumSize(0, 0);
    resize(637, 161);
    AggiornaCampoDatabase();
}

void TIBQGenForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // While ApriQuery runs the query window, shows are ignored; ApriQuery puts the right layout
    // back itself when that window returns.
    if (m_inApertura)
        return;
    // Every activation shows the layout of the window's mode again.
    if (m_mode == Mode::Storico) {
        if (!m_storico)
            QMetaObject::invokeMethod(this, &TIBQGenForm::Storico, Qt::QueuedConnection);
    } else {
        if (m_storico)
            LayoutSceltaTabella();
        EditTabella->setFocus();
    }
}

void TIBQGenForm::AggiornaCampoDatabase()
{
    // For example, in the history while browsing (state 1), libero is false: the path is
    // read-only, but the button stays enabled because it then searches the PERCORSO column. While
    // editing with Tabella set to "CLIENTI", both the path and the button are locked.
    QLineEdit *campo = m_storico ? Percorso : EditPercorso;
    bool libero;
    if (!m_storico)
        libero = EditTabella->text().isEmpty();
    else if (m_pannello->stato() == 1)
        libero = false;
    else
        libero = Tabella->text().isEmpty();
    // In the table-selection layout, and while editing in the history, the button is enabled only
    // when no table has been given yet.
    ButtonDatabase->setEnabled(m_storico && m_pannello->stato() == 1 ? true : libero);
    campo->setReadOnly(!libero);
    // A field that does not accept input looks like the window around it.
    QPalette p = campo->palette();
    p.setColor(QPalette::Base, palette().color(libero ? QPalette::Base : QPalette::Window));
    campo->setPalette(p);
}

void TIBQGenForm::ButtonTabellaClick()
{
    // While browsing the history, the button searches the grid's TABELLA column instead of
    // choosing a table.
    if (m_storico && m_pannello->stato() == 1) {
        m_pannello->cercaSuColonna(QStringLiteral("TABELLA"));
        return;
    }
    QLineEdit *campoTabella = m_storico ? Tabella : EditTabella;
    campoTabella->setFocus();
    const QString percorso = (m_storico ? Percorso : EditPercorso)->text().trimmed();
    std::optional<QString> scelta;
    // With no path, the table is chosen from the work database through the hooked chooser, which
    // needs the connection.
    if (percorso.isEmpty()) {
        if (!m_context->isConnected())
            return;
        scelta = platform::hooks::di<entry::TListTabForm::SceltaTabella>()(m_context->database(),
                                                                           m_context->transaction(), this);
    } else if (!archivioEsiste(percorso)) {
        platform::warning(messaggioArchivioNonTrovato(percorso));
        return;
    } else {
        // The other database file is opened only for the chooser and lives only until the end of
        // this block.
        AltroArchivio altro;
        if (!altro.apri(percorso, m_avvisi))
            return;
        scelta = platform::hooks::di<entry::TListTabForm::SceltaTabella>()(altro.connessione, *altro.transazione, this);
    }
    // A cancelled or empty choice leaves the field as it was.
    if (scelta && !scelta->isEmpty())
        campoTabella->setText(*scelta);
}

void TIBQGenForm::ButtonDatabaseClick()
{
    if (m_storico && m_pannello->stato() == 1) {
        m_pannello->cercaSuColonna(QStringLiteral("PERCORSO"));
        return;
    }
    const QString percorso = (m_storico ? Percorso : EditPercorso)->text().trimmed();
    // The dialog starts from the folder of the typed path when that path names an existing
    // directory; otherwise it starts from the work archive's folder.
    const QString inizio = !percorso.isEmpty() && QFileInfo(platform::toNativeLocal(percorso)).isDir()
                               ? platform::extractFilePath(percorso)
                               : platform::extractFilePath(m_context->Archivio);
    const std::optional<QString> scelto = platform::fileDialogs().openFile(
        QString(), inizio, QStringLiteral("Archivi Interbase (*.gdb;*.fdb)|*.gdb;*.fdb"));
    if (!scelto)
        return;
    // In the table-selection layout, the file only fills the path field.
    if (!m_storico) {
        EditPercorso->setText(*scelto);
        return;
    }
    // The row takes a number free in both databases at once, saved
    // without the question; the lock follows it to its new number.
    RigaStoQuer riga = m_pannello->rigaDaiCampi();
    riga.Percorso = testoCampo(*scelto);
    // Gets the current row's code from the Codice field; nullopt means the move was refused or
    // failed, and every field stays unchanged.
    const std::optional<int> codice = m_pannello->registro()->spostaSuArchivio(riga, Codice->text().toInt(), *scelto);
    if (!codice)
        return;
    Percorso->setText(*scelto);
    Codice->setText(QString::number(*codice));
    AggiornaCampoDatabase();
}

void TIBQGenForm::ButtonNoteClick()
{
    // The notes form works on a copy; the text comes back only when it is accepted and NOTE
    // accepts input.
    TMemoNoteForm form(NOTE->toPlainText(), NOTE->isReadOnly(), NOTE->palette(), this);
    if (form.exec() == QDialog::Accepted && !NOTE->isReadOnly())
        NOTE->setPlainText(form.testo());
}

void TIBQGenForm::ButtonGeneraQueryClick()
{
    // These are the table-selection values; in the history they are replaced by the stored row's
    // table and path.
    QString tabella = EditTabella->text().trimmed();
    QString percorso = EditPercorso->text().trimmed();
    std::optional<RigaStoQuer> memorizzata;
    if (m_storico) {
        // Stops unless a current row exists and is still there.
        if (!m_pannello->controlliRiga())
            return;
        // The row is read again by its code, so the query runs on the stored values, not on the
        // fields on screen.
        memorizzata = m_pannello->registro()->rigaDaInterrogare(codiceCorrente());
        if (!memorizzata)
            return;
        tabella = memorizzata->Tabella.value_or(QString()).trimmed();
        percorso = memorizzata->percorso();
    }
    if (tabella.isEmpty()) {
        platform::warning(QStringLiteral("Si prega di scegliere una tabella da interrogare"));
        return;
    }
    // In stored mode the key is the history's first code, with the row's code carried as a double
    // in the second code, plus the export name.
    if (memorizzata)
        ApriQuery(tabella, percorso,
                  ChiaveStorico{querystore::kCodice1Storico, double(memorizzata->Codice),
                                memorizzata->NomeExport.value_or(QString())});
    else
        ApriQuery(tabella, percorso, std::nullopt);
}

void TIBQGenForm::ApriQueryStorico(int codice)
{
    if (!m_context->isConnected())
        return;
    std::optional<RigaStoQuer> riga;
    try {
        // The row is read in its own short transaction on the work database, leaving the context
        // transaction untouched.
        db::Transaction lettura(m_context->database());
        riga = leggiStoQuer(lettura, codice);
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Errore durante la lettura della query memorizzata"), e.message());
        return;
    }
    if (!riga) {
        platform::warning(QStringLiteral("Query memorizzata ") + QString::number(codice)
                          + QStringLiteral(" non trovata"));
        return;
    }
    const QString tabella = riga->Tabella.value_or(QString()).trimmed();
    if (tabella.isEmpty()) {
        platform::warning(QStringLiteral("Si prega di scegliere una tabella da interrogare"));
        return;
    }
    ApriQuery(
        tabella, riga->percorso(),
        ChiaveStorico{querystore::kCodice1Storico, double(codice), riga->NomeExport.value_or(QString()).trimmed()});
}

void TIBQGenForm::ApriQuery(const QString &tabella, const QString &percorso,
                            const std::optional<ChiaveStorico> &storico)
{
    if (!m_context->isConnected())
        return;

    db::Transaction &traContesto = m_context->transaction();
    try {
        // The context transaction is committed and restarted so the query window starts on a fresh
        // transaction.
        if (traContesto.isActive())
            traContesto.commit();
        traContesto.start();
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Errore durante il riavvio della transazione"), e.message());
        return;
    }

    std::unique_ptr<AltroArchivio> altro;
    // The work database by default. A file path switches both the attachment and the transaction
    // to a second connection, which lives until this function returns.
    db::Attachment *att = &m_context->database();
    db::Transaction *tra = &traContesto;
    if (!percorso.isEmpty()) {
        if (!archivioEsiste(percorso)) {
            platform::warning(messaggioArchivioNonTrovato(percorso));
            return;
        }
        altro = std::make_unique<AltroArchivio>();
        if (!altro->apri(percorso, m_avvisi))
            return;
        att = &altro->connessione;
        tra = altro->transazione.get();
    }

    QString nome;
    try {
        // An empty name means the table does not exist; otherwise this catalog name, not the typed
        // text, goes to the query window.
        nome = db::catalog::relationName(*tra, tabella);
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Impossibile verificare la tabella \"") + tabella + QStringLiteral("\""),
                        e.message());
        return;
    }
    if (nome.isEmpty()) {
        QString testo = QStringLiteral("Tabella \"") + tabella + QStringLiteral("\" non trovata");
        if (!percorso.isEmpty())
            testo += QStringLiteral(" nell'archivio \"") + percorso + QLatin1Char('"');
        platform::warning(testo);
        return;
    }

    // The query window works in DirectoryLavoro for the work database and in the file's folder
    // otherwise.
    const QString directory = percorso.isEmpty() ? DirectoryLavoro : platform::extractFilePath(percorso);
    {
        qbe::TIBLQueryForm form(this, m_utente, *att, *tra, NomeProgetto, directory, DirectoryBin, nome);
        form.setArchivio(platform::extractFilePath(percorso.isEmpty() ? m_context->Archivio : percorso));
        if (storico)
            form.setModoStorico(storico->codice1, storico->codice2, storico->nomeExport);
        else
            form.setNuovaQueryStorico([this, nome, percorso](const std::function<void(int)> &scriviRighe) {
                return memorizzaQueryGenerica(nome, percorso, scriviRighe);
            });
        // This flag makes showEvent leave the layout alone while the query window's modal loop
        // runs.
        m_inApertura = true;
        form.exec();
        m_inApertura = false;
    }
    try {
        if (tra->isActive())
            tra->commitRetaining();
    } catch (const db::Error &e) {
        platform::error(e.message());
    }
    // Back from the query window, the layout of the window's mode shows again.
    if (m_mode == Mode::Storico) {
        if (!m_storico)
            Storico();
        else
            m_pannello->riapri(storico ? std::optional<int>(int(storico->codice2)) : std::nullopt);
    } else {
        LayoutSceltaTabella();
        EditTabella->setFocus();
    }
}

int TIBQGenForm::memorizzaQueryGenerica(const QString &tabella, const QString &percorso,
                                        const std::function<void(int codice)> &scriviRighe)
{
    QString titolo = tabella;
    // The box keeps the last answer. For example, a 45-character title is refused with a warning,
    // and the box opens again holding those 45 characters.
    for (;;) {
        const std::optional<QString> risposta =
            platform::inputBox(QStringLiteral("Memorizza query - Ditta: ") + NomeProgetto,
                               QStringLiteral("Titolo della query (max 40 car.)"), titolo);
        if (!risposta)
            return 0;
        // Left empty, the query is titled by its table.
        titolo = risposta->trimmed().isEmpty() ? tabella : risposta->trimmed();
        if (titolo.size() <= 40)
            break;
        platform::warning(QStringLiteral("Il titolo non può superare i 40 caratteri"));
    }
    RigaStoQuer riga;
    riga.Titolo = titolo;
    riga.Tabella = tabella;
    riga.Percorso = testoCampo(percorso);
    // The row is stored on the work database and its transaction, and scriviRighe then writes the
    // query's rows under the returned code.
    const int codice =
        MemorizzaQueryGenerica(m_context->database(), m_context->transaction(), riga, scriviRighe, m_avvisi);
    platform::information(QStringLiteral("Query memorizzata nello storico con il numero %1").arg(codice));
    return codice;
}

// ---- the history layout: its panel does the work -----------------------------

TIBQGenForm::~TIBQGenForm()
{
    // This runs before QObject deletes the window's children, so the panel still exists to release
    // the list and the lock.
    m_pannello->rilascia();
}

int TIBQGenForm::stato() const
{
    return m_pannello->stato();
}

int TIBQGenForm::codiceCorrente() const
{
    return m_pannello->codiceCorrente();
}

QList<int> TIBQGenForm::codiciMostrati() const
{
    return m_pannello->codiciMostrati();
}

bool TIBQGenForm::posiziona(int codice)
{
    return m_pannello->posiziona(codice);
}

void TIBQGenForm::Storico()
{
    // This and the handlers below only forward to the panel, which holds the editing state and the
    // engine.
    m_pannello->apri();
}
void TIBQGenForm::ButtonChiudiStoricoClick()
{
    m_pannello->chiudi();
}
void TIBQGenForm::ButtonNuovoClick()
{
    m_pannello->nuovo();
}
void TIBQGenForm::ButtonEditClick()
{
    m_pannello->modifica();
}
void TIBQGenForm::ButtonMemorizzaClick()
{
    m_pannello->memorizza();
}
void TIBQGenForm::ButtonAnnullaClick()
{
    m_pannello->annulla();
}
void TIBQGenForm::ButtonEliminaClick()
{
    m_pannello->elimina();
}
void TIBQGenForm::ButtonDuplicaClick()
{
    m_pannello->duplica();
}
void TIBQGenForm::IBLQueryFormRiassegnanumeroquery1Click()
{
    m_pannello->rinumera();
}
void TIBQGenForm::SalvaQuerySuFileClick()
{
    m_pannello->salvaSuFile();
}
void TIBQGenForm::CaricaQueryDaFileClick()
{
    m_pannello->caricaDaFile();
}
void TIBQGenForm::CopiaQueryInRitaglioClick()
{
    m_pannello->copiaInRitaglio();
}
void TIBQGenForm::CaricaQueryDaRitaglioClick()
{
    m_pannello->caricaDaRitaglio();
}
void TIBQGenForm::ButtonCodiceQueryClick()
{
    m_pannello->codiceQuery();
}
void TIBQGenForm::ButtonTitoloClick()
{
    m_pannello->titolo();
}
void TIBQGenForm::ButtonClassificazione1Click()
{
    m_pannello->classificazione1();
}
void TIBQGenForm::ButtonClassificazione2Click()
{
    m_pannello->classificazione2();
}

void TIBQGenForm::ButtonChiudiClick()
{
    // A row left in edit keeps the window open.
    if (!m_pannello->postInSospeso())
        return;
    // The engine exists only once the history has been opened.
    if (RegistroStorico *registro = m_pannello->registro())
        registro->conferma();
    // close() reaches reject() through the dialog's close event, so the grid's appearance is saved
    // there.
    close();
}

void TIBQGenForm::closeEvent(QCloseEvent *event)
{
    // The dialog's own close goes through reject(), where the refusal is.
    QDialog::closeEvent(event);
}

void TIBQGenForm::reject()
{
    // Any state other than 1 means a row is being edited or was just created.
    if (m_storico && m_pannello->stato() != 1) {
        platform::warning(QStringLiteral(
            "E' necessario memorizzare o annullare le modifiche in corso prima di chiudere la finestra"));
        return;
    }
    if (m_storico) {
        try {
            // A failure to save the appearance is reported, but the window still closes.
            GridStorico->SalvaAspetto();
        } catch (const db::Error &e) {
            platform::error(e.message());
        }
    }
    QDialog::reject();
}

} // namespace vardof::storedqueries
