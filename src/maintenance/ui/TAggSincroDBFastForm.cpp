/*
 * Lists the rows of STOAGGSINCRODBFAST, edits one row at a time and runs the synchronisations.
 * StoredRowsForm drives the editing and calls showRow, newRow, enableFields, rowValues and
 * codiceCorrente, so this class only maps row fields to widgets and back. A run passes the work
 * transaction and m_opener to eseguiSincronizzazioni and keeps the outcome in m_esito. The run
 * reports its phases to SincroView, which opens and closes the progress windows. m_inElaborazione
 * is handed to the run's RunGuard, and the table pickers and a second run check it and return
 * while it is set.
 */
#include "maintenance/ui/TAggSincroDBFastForm.h"

#include "context/TTabForm.h"
#include "db/Error.h"
#include "entry/ui/TListTabForm.h"
#include "maintenance/ArchivioLavori.h"
#include "maintenance/ui/RunGuard.h"
#include "maintenance/ui/TMessaggioForm.h"
#include "platform/FileDialogs.h"
#include "platform/Messages.h"
#include "platform/Services.h"
#include "platform/widgets/WindowRunFeedback.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

namespace vardof::maintenance {

namespace {

// Used by both database file pickers: the label comes before '|' and the patterns after it, so
// both .gdb and .fdb files can be chosen.
const QString kFiltro = QStringLiteral("Archivi Interbase (*.gdb;*.fdb)|*.gdb;*.fdb");

// The two progress windows of a run; the run's guard keeps them open. The
// bar of the current copy is the feedback's progress.
class SincroView : public FasiSincro
{
public:
    // The guard is held by reference, so it must outlive the view; ButtonElaboraClick declares the
    // guard first, so the view and its windows go before it.
    SincroView(QWidget *parent, RunGuard &guard) : m_parent(parent), m_guard(guard) { }
    // Set by "Interrompi" once the user confirms; read by the run at every row.
    bool fermare = false;
    // The message window is painted with processEvents before the analysis starts, because the
    // analysis keeps the thread busy and the window would otherwise stay blank until it ends.
    void analisiIniziata() override
    {
        m_messaggio = std::make_unique<TMessaggioForm>(QStringLiteral("Analisi elaborazioni da eseguire"), m_parent);
        m_guard.holdOpen(m_messaggio.get());
        m_messaggio->show();
        QCoreApplication::processEvents();
    }
    // Resetting the pointer destroys the message window, so it closes as soon as the analysis
    // phase ends.
    void analisiFinita() override { m_messaggio.reset(); }
    // The click connection has the progress window as its context, so it goes when m_elab is
    // reset. A refused confirmation leaves fermare false and the run goes on; the run reads the
    // flag through the feedback's interruption.
    void esecuzioneIniziata() override
    {
        m_elab = std::make_unique<TAggSincroDBFastElabForm>(m_parent);
        m_guard.holdOpen(m_elab.get());
        QObject::connect(m_elab->ButtonInterrompi, &QPushButton::clicked, m_elab.get(), [this] {
            if (platform::confirm(
                    QStringLiteral("Interrompere l'elaborazione?\rLe elaborazioni già completate restano; "
                                   "quella in corso viene annullata.")))
                fermare = true;
        });
        m_elab->show();
    }
    // Calls outside the execution phase find no window and are ignored. For example, i=3 and n=10
    // show "Elaborazione 3 di 10", and percentuale fills the overall bar; progress() fills the
    // other bar.
    void elaborazione(int i, int n, int percentuale) override
    {
        if (!m_elab)
            return;
        m_elab->LabelElaborazione->setText(QStringLiteral("Elaborazione %1 di %2").arg(i).arg(n));
        m_elab->ProgressElaborazione->setValue(percentuale);
    }
    // Destroys the progress window, which also drops its Interrompi connection.
    void esecuzioneFinita() override { m_elab.reset(); }
    // Reached through feedback.onProgress with the percentage of the current copy; it is dropped
    // while no progress window exists.
    void progress(int percent)
    {
        if (m_elab)
            m_elab->ProgressAvanzamento->setValue(percent);
    }

private:
    QWidget *m_parent;
    RunGuard &m_guard;
    // Owned here, so each window lives only between the start and end calls of its phase, or until
    // the view is destroyed.
    std::unique_ptr<TMessaggioForm> m_messaggio;
    std::unique_ptr<TAggSincroDBFastElabForm> m_elab;
};

} // namespace

// The list is read in CODICE order. The default opener comes from aperturaLibreria with box
// feedback, and setOpener can replace it.
TAggSincroDBFastForm::TAggSincroDBFastForm(context::TTabForm *context, int userNumber, QWidget *parent)
    : StoredRowsForm(context, QStringLiteral("STOAGGSINCRODBFAST"),
                     QStringLiteral("SELECT\n  *\nFROM\n  STOAGGSINCRODBFAST\nORDER BY\n  CODICE"), parent)
    , m_user(userNumber)
    , m_opener(aperturaLibreria(platform::boxFeedback()))
{
    setWindowTitle(QStringLiteral("Sincro database - Ditta: ") + context->NomeProgetto);
    // GridSto is only a second name for the base class's grid, not a separate widget.
    GridSto = Grid;
    GridSto->setObjectName(QStringLiteral("GridSto"));

    auto *fields = new QWidget(this);
    auto *g = new QGridLayout(fields);
    // Read-only: the code comes from newRow and is what codiceCorrente returns for the save.
    EditCodice = new QLineEdit(fields);
    EditCodice->setReadOnly(true);
    EditTitolo = new QLineEdit(fields);
    // As long as TITOLO holds: a longer title typed would only be refused
    // by the server at the save.
    EditTitolo->setMaxLength(40);
    EditDBOrigine = new QLineEdit(fields);
    EditTabOrigine = new QLineEdit(fields);
    EditDBDestinazione = new QLineEdit(fields);
    EditTabDestinazione = new QLineEdit(fields);
    MemoNote = new QPlainTextEdit(fields);
    CheckAbilitata = new QCheckBox(QStringLiteral("Elaborazione abilitata"), fields);
    ComboTipoElab = new QComboBox(fields);
    // This is the only entry, so findText in showRow matches only this processing type.
    ComboTipoElab->addItem(kTipoRecordMancanti);
    LabelCodice = new QLabel(QStringLiteral("Codice"), fields);
    ButtonTitolo = new QPushButton(QStringLiteral("Titolo"), fields);
    ButtonNote = new QPushButton(QStringLiteral("Note"), fields);
    ButtonTipoElab = new QPushButton(QStringLiteral("Tipo elaborazione"), fields);
    ButtonDBOrigine = new QPushButton(QStringLiteral("&1. Database origine"), fields);
    ButtonTabOrigine = new QPushButton(QStringLiteral("&2. Tabella origine"), fields);
    ButtonDBDestinazione = new QPushButton(QStringLiteral("&3. Database destinazione"), fields);
    ButtonTabDestinazione = new QPushButton(QStringLiteral("&4. Tabella destinazione"), fields);
    // Each label and its field share a grid row; the post-increment on the field moves to the next
    // row. The check box alone takes column 1 of its own row.
    int row = 0;
    g->addWidget(LabelCodice, row, 0);
    g->addWidget(EditCodice, row++, 1);
    g->addWidget(ButtonTitolo, row, 0);
    g->addWidget(EditTitolo, row++, 1);
    g->addWidget(ButtonDBOrigine, row, 0);
    g->addWidget(EditDBOrigine, row++, 1);
    g->addWidget(ButtonTabOrigine, row, 0);
    g->addWidget(EditTabOrigine, row++, 1);
    g->addWidget(ButtonDBDestinazione, row, 0);
    g->addWidget(EditDBDestinazione, row++, 1);
    g->addWidget(ButtonTabDestinazione, row, 0);
    g->addWidget(EditTabDestinazione, row++, 1);
    g->addWidget(ButtonTipoElab, row, 0);
    g->addWidget(ComboTipoElab, row++, 1);
    g->addWidget(CheckAbilitata, row++, 1);
    g->addWidget(ButtonNote, row, 0);
    g->addWidget(MemoNote, row++, 1);
    build(fields, {});

    connect(ButtonTitolo, &QPushButton::clicked, this, &TAggSincroDBFastForm::Inserimento_ButtonTitoloClick);
    connect(ButtonNote, &QPushButton::clicked, this, &TAggSincroDBFastForm::Inserimento_ButtonNoteClick);
    connect(ButtonTipoElab, &QPushButton::clicked, this, &TAggSincroDBFastForm::Inserimento_ButtonTipoElabClick);
    // Unlike Titolo, Note and Tipo elaborazione, which only move the focus, the four numbered
    // buttons open file or table pickers.
    connect(ButtonDBOrigine, &QPushButton::clicked, this, &TAggSincroDBFastForm::ButtonDBOrigineClick);
    connect(ButtonTabOrigine, &QPushButton::clicked, this, &TAggSincroDBFastForm::ButtonTabOrigineClick);
    connect(ButtonDBDestinazione, &QPushButton::clicked, this, &TAggSincroDBFastForm::ButtonDBDestinazioneClick);
    connect(ButtonTabDestinazione, &QPushButton::clicked, this, &TAggSincroDBFastForm::ButtonTabDestinazioneClick);
    connect(ButtonElabora, &QPushButton::clicked, this, &TAggSincroDBFastForm::ButtonElaboraClick);
    resize(900, 650);

    // The table is ensured before the first reopen, which reads it. On db::Error only the message
    // is shown, and construction still goes on to reopen.
    try {
        ArchivioLavori(context->transaction()).assicuraStoAggSincroDbFast();
    } catch (const db::Error &) {
        platform::error(QStringLiteral("Errore interno di CREATE: impossibile creare la tabella STOAGGSINCRODBFAST"));
    }
    reopen(-1);
    SettaggioInterfaccia(false);
}

TAggSincroDBFastForm::~TAggSincroDBFastForm() = default;

// EditCodice is not in the list, so it keeps its read-only state in every mode.
void TAggSincroDBFastForm::enableFields(bool editing)
{
    for (QWidget *w : std::initializer_list<QWidget *>{EditTitolo, EditDBOrigine, EditTabOrigine, EditDBDestinazione,
                                                       EditTabDestinazione, MemoNote, CheckAbilitata, ComboTipoElab,
                                                       ButtonTitolo, ButtonNote, ButtonTipoElab, ButtonDBOrigine,
                                                       ButtonTabOrigine, ButtonDBDestinazione, ButtonTabDestinazione})
        w->setEnabled(editing);
}

// The four path and table fields are trimmed here and again in rowValues, so stored trailing
// blanks neither show nor go back on save. The check box is ticked only when the text is exactly
// "1".
void TAggSincroDBFastForm::showRow(int row)
{
    const ElencoLavori &r = rows();
    EditCodice->setText(r.testo(row, QStringLiteral("CODICE")));
    EditTitolo->setText(r.testo(row, QStringLiteral("TITOLO")));
    EditDBOrigine->setText(r.testo(row, QStringLiteral("DBORIGINE")).trimmed());
    EditTabOrigine->setText(r.testo(row, QStringLiteral("TABELLAORIGINE")).trimmed());
    EditDBDestinazione->setText(r.testo(row, QStringLiteral("DBDESTINAZIONE")).trimmed());
    EditTabDestinazione->setText(r.testo(row, QStringLiteral("TABELLADESTINAZIONE")).trimmed());
    MemoNote->setPlainText(r.testo(row, QStringLiteral("NOTE")));
    CheckAbilitata->setChecked(r.testo(row, QStringLiteral("ELABORAZIONEABILITATA")) == QLatin1String("1"));
    const QString tipo = r.testo(row, QStringLiteral("TIPOELABORAZIONE")).trimmed();
    // findText gives -1 for any type not in the combo, and setCurrentIndex(-1) leaves the combo
    // empty rather than showing a wrong type.
    ComboTipoElab->setCurrentIndex(ComboTipoElab->findText(tipo));
}

// Clears the fields by reusing showRow with row -1, then sets the new-row defaults: the given
// code, the first processing type, and enabled.
void TAggSincroDBFastForm::newRow(int codice)
{
    showRow(-1);
    EditCodice->setText(QString::number(codice));
    ComboTipoElab->setCurrentIndex(0);
    CheckAbilitata->setChecked(true);
}

void TAggSincroDBFastForm::afterEditEntered()
{
    EditTitolo->setFocus();
}

// toInt gives 0 for empty or non-numeric text.
int TAggSincroDBFastForm::codiceCorrente() const
{
    return EditCodice->text().toInt();
}

// Empty texts become null field values rather than empty strings. CODICE and ELABORAZIONEABILITATA
// always get a value: for example, an empty title saves as NULL and an unticked box as 0.
QMap<QString, db::FieldValue> TAggSincroDBFastForm::rowValues() const
{
    auto text = [](const QString &t) { return t.isEmpty() ? db::FieldValue() : db::FieldValue(db::Value(t)); };
    return {{QStringLiteral("CODICE"), db::Value(qint64(codiceCorrente()))},
            {QStringLiteral("TITOLO"), text(EditTitolo->text())},
            {QStringLiteral("DBORIGINE"), text(EditDBOrigine->text().trimmed())},
            {QStringLiteral("TABELLAORIGINE"), text(EditTabOrigine->text().trimmed())},
            {QStringLiteral("DBDESTINAZIONE"), text(EditDBDestinazione->text().trimmed())},
            {QStringLiteral("TABELLADESTINAZIONE"), text(EditTabDestinazione->text().trimmed())},
            {QStringLiteral("NOTE"), text(MemoNote->toPlainText())},
            {QStringLiteral("TIPOELABORAZIONE"), text(ComboTipoElab->currentText())},
            {QStringLiteral("ELABORAZIONEABILITATA"), db::Value(qint64(CheckAbilitata->isChecked() ? 1 : 0))}};
}

// The Inserimento handlers only move the focus to their field; the picker handlers call them
// first, so the field has the focus when the dialog closes.
void TAggSincroDBFastForm::Inserimento_ButtonTitoloClick()
{
    EditTitolo->setFocus();
}
void TAggSincroDBFastForm::Inserimento_ButtonDBOrigineClick()
{
    EditDBOrigine->setFocus();
}
void TAggSincroDBFastForm::Inserimento_ButtonTabOrigineClick()
{
    EditTabOrigine->setFocus();
}
void TAggSincroDBFastForm::Inserimento_ButtonDBDestinazioneClick()
{
    EditDBDestinazione->setFocus();
}
void TAggSincroDBFastForm::Inserimento_ButtonTabDestinazioneClick()
{
    EditTabDestinazione->setFocus();
}
void TAggSincroDBFastForm::Inserimento_ButtonNoteClick()
{
    MemoNote->setFocus();
}
void TAggSincroDBFastForm::Inserimento_ButtonTipoElabClick()
{
    ComboTipoElab->setFocus();
}

void TAggSincroDBFastForm::ButtonDBOrigineClick()
{
    Inserimento_ButtonDBOrigineClick();
    // The dialog opens at the current text. A cancelled dialog returns no file and leaves the
    // field as it was.
    if (auto file = platform::fileDialogs().openFile(QString(), EditDBOrigine->text(), kFiltro))
        EditDBOrigine->setText(*file);
}

void TAggSincroDBFastForm::ButtonDBDestinazioneClick()
{
    Inserimento_ButtonDBDestinazioneClick();
    if (auto file = platform::fileDialogs().openFile(QString(), EditDBDestinazione->text(), kFiltro))
        EditDBDestinazione->setText(*file);
}

// The tables listed are those of the work database from the context, not of the file in
// EditDBOrigine. The field changes only when Risposta is 1 and a table is chosen.
void TAggSincroDBFastForm::ButtonTabOrigineClick()
{
    if (m_inElaborazione)
        return;
    Inserimento_ButtonTabOrigineClick();
    entry::TListTabForm picker(m_context->database(), m_context->transaction(), this);
    picker.exec();
    if (picker.Risposta == 1 && !picker.tabellaScelta().isEmpty())
        EditTabOrigine->setText(picker.tabellaScelta());
}

// Checks the path and the file's existence before connecting, so each case gets its own message.
// The connection is made with m_opener only for the picker and is closed afterwards.
void TAggSincroDBFastForm::ButtonTabDestinazioneClick()
{
    if (m_inElaborazione)
        return;
    Inserimento_ButtonTabDestinazioneClick();
    const QString path = EditDBDestinazione->text().trimmed();
    if (path.isEmpty()) {
        platform::warning(QStringLiteral("Database destinazione non impostato"));
        return;
    }
    if (!databaseFileExists(path)) {
        platform::warning(QStringLiteral("Il database destinazione impostato è inesistente"));
        return;
    }
    db::Attachment destination;
    const auto [dir, file] = splitDatabasePath(path);
    if (!m_opener(destination, dir, file)) {
        platform::error(QStringLiteral("Errore di connessione al Database destinazione"));
        return;
    }
    {
        // Kept in its own block so the transaction ends before the disconnect below.
        db::Transaction t(destination);
        entry::TListTabForm picker(destination, t, this);
        picker.exec();
        if (picker.Risposta == 1 && !picker.tabellaScelta().isEmpty())
            EditTabDestinazione->setText(picker.tabellaScelta());
    }
    destination.disconnect();
}

// Refused while a row is being edited or a run is already going.
void TAggSincroDBFastForm::ButtonElaboraClick()
{
    if (editing() || m_inElaborazione)
        return;
    // The window's content is disabled for the run, which lets input through
    // between rows; closing the window or a progress window is refused until
    // it ends, and "Interrompi" of the progress window stops it.
    RunGuard guard(controlliElaborazione(), &m_inElaborazione);
    guard.holdOpen(this);
    // Declared after the guard so it is destroyed first, closing any progress window before the
    // guard lets go.
    SincroView view(this, guard);
    platform::WindowRunFeedback feedback;
    // Both lambdas hold the view by reference; this holds because the feedback is declared after
    // the view and so is destroyed before it.
    feedback.onProgress = [&view](int percent) { view.progress(percent); };
    feedback.interruption = [&view] { return view.fermare; };
    // Kept so ultimoEsito can report the last run after the window's handlers return.
    m_esito = eseguiSincronizzazioni(m_context->transaction(), m_opener, feedback, &view);
}

} // namespace vardof::maintenance
