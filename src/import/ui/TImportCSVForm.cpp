/*
 * Drives the import window. Choosing a data file derives its script path and loads the script. The
 * wizard can rewrite that script, and Elabora runs the import with the script loaded last.
 * CaricaScript fills m_parametri, m_colonne and m_chiavi. The wizard's prefill and ImportRun read
 * them, and FormClose empties them. While a run is going on, m_inElaborazione keeps the buttons,
 * the sheet panel and every way of closing blocked. The nested Sink sends the run's lines,
 * progress, phase changes and interruption checks back to this window's controls.
 */
#include "import/ui/TImportCSVForm.h"

#include "platform/widgets/SceltaFoglio.h"
#include "sheets/LettoreFoglio.h"

#include "import/ImportRun.h"
#include "import/ScriptLoader.h"
#include "import/ui/TAvanzamentoForm.h"
#include "import/ui/THelpImpFileForm.h"
#include "import/ui/TWImportCSVForm.h"

#include "context/TTabForm.h"
#include "db/Error.h"
#include "platform/FileDialogs.h"
#include "platform/Messages.h"
#include "platform/Services.h"
#include "platform/widgets/WindowRunFeedback.h"

#include "params/TTabXForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace vardof::importcsv {

// What the run shows goes to this window's controls and to the platform's
// message boxes.
class TImportCSVForm::Sink : public platform::WindowRunFeedback, public FasiImport
{
public:
    // Keeps a reference to the form, so it must not outlive it; ButtonElaboraClick keeps it on its
    // stack for exactly one run.
    explicit Sink(TImportCSVForm &form) : f(form)
    {
        onLine = [this](const QString &testo) { f.MemoRiepilogo->appendPlainText(testo); };
        // Progress that arrives before mostraAvanzamento(true) or after the progress window is
        // gone is dropped instead of going through a null pointer.
        onProgress = [this](int percento) {
            if (f.m_avanzamento)
                f.m_avanzamento->imposta(percento);
        };
        // The request is taken when read: the run stops once for it.
        interruption = [this] { return std::exchange(f.m_richiestaInterruzione, false); };
    }

    // Clears the summary and any interruption request left over from a click after the last run,
    // so the new run does not stop at once; Interrompi can be clicked only from here until fine.
    void inizio() override
    {
        f.MemoRiepilogo->clear();
        f.m_richiestaInterruzione = false;
        f.ButtonInterrompi->setEnabled(true);
    }
    void fine() override { f.ButtonInterrompi->setEnabled(false); }
    void mostraAvanzamento(bool visibile) override
    {
        if (visibile) {
            // Parented to the form and owned by m_avanzamento. Resetting it destroys the window,
            // which is the only way it closes, since it ignores Escape and close requests.
            f.m_avanzamento = std::make_unique<TAvanzamentoForm>(&f);
            f.m_avanzamento->show();
        } else {
            f.m_avanzamento.reset();
        }
    }

private:
    TImportCSVForm &f;
};

TImportCSVForm::TImportCSVForm(context::TTabForm *context, int userNumber, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_userNumber(userNumber)
{
    setObjectName(QStringLiteral("TImportCSVForm"));
    setWindowTitle(QStringLiteral("Importazione file CSV - Ditta: ")
                   + (m_context ? m_context->NomeProgetto : QString()));

    auto nomina = [](QWidget *w, const char *nome) {
        w->setObjectName(QString::fromLatin1(nome));
        return w;
    };
    ButtonFile = new QPushButton(QStringLiteral("&File da acquisire"), this);
    nomina(ButtonFile, "ButtonFile");
    EditFile = new QLineEdit(this);
    nomina(EditFile, "EditFile");
    EditFile->setReadOnly(true);
    PannelloFoglio = new platform::SceltaFoglio(this);
    ButtonHelp = new QPushButton(QStringLiteral("?"), this);
    nomina(ButtonHelp, "ButtonHelp");
    LabelScript = new QLabel(QStringLiteral("Analisi script:"), this);
    MemoScript = new QPlainTextEdit(this);
    nomina(MemoScript, "MemoScript");
    MemoScript->setReadOnly(true);
    LabelRiepilogo = new QLabel(QStringLiteral("Riepilogo:"), this);
    MemoRiepilogo = new QPlainTextEdit(this);
    nomina(MemoRiepilogo, "MemoRiepilogo");
    MemoRiepilogo->setReadOnly(true);
    ButtonWizard = new QPushButton(QStringLiteral("&Wizard"), this);
    nomina(ButtonWizard, "ButtonWizard");
    // Wizard stays off until a file is chosen, because it writes the script next to that file.
    // Elabora stays off until a loaded script passes its check.
    ButtonWizard->setEnabled(false);
    CheckSaltaRiga = new QCheckBox(QStringLiteral("Salta prima riga"), this);
    nomina(CheckSaltaRiga, "CheckSaltaRiga");
    ButtonElabora = new QPushButton(QStringLiteral("&Elabora"), this);
    nomina(ButtonElabora, "ButtonElabora");
    ButtonElabora->setEnabled(false);
    ButtonInterrompi = new QPushButton(QStringLiteral("&Interrompi"), this);
    nomina(ButtonInterrompi, "ButtonInterrompi");
    ButtonInterrompi->setEnabled(false);
    ButtonChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    nomina(ButtonChiudi, "ButtonChiudi");
    // With autoDefault off, pressing Enter does not click whichever button last had focus.
    for (QPushButton *b : {ButtonFile, ButtonHelp, ButtonWizard, ButtonElabora, ButtonInterrompi, ButtonChiudi})
        b->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    auto *alto = new QHBoxLayout;
    alto->addWidget(ButtonFile);
    alto->addWidget(EditFile, 1);
    alto->addWidget(PannelloFoglio);
    alto->addWidget(ButtonHelp);
    layout->addLayout(alto);
    layout->addWidget(LabelScript);
    layout->addWidget(MemoScript, 1);
    layout->addWidget(LabelRiepilogo);
    // The summary gets twice the extra height given to the script memo.
    layout->addWidget(MemoRiepilogo, 2);
    auto *basso = new QHBoxLayout;
    basso->addWidget(ButtonWizard);
    basso->addWidget(CheckSaltaRiga);
    basso->addStretch();
    basso->addWidget(ButtonElabora);
    basso->addWidget(ButtonInterrompi);
    basso->addWidget(ButtonChiudi);
    layout->addLayout(basso);
    resize(760, 600);

    connect(ButtonFile, &QPushButton::clicked, this, &TImportCSVForm::ButtonFileClick);
    connect(ButtonHelp, &QPushButton::clicked, this, &TImportCSVForm::ButtonHelpClick);
    connect(ButtonWizard, &QPushButton::clicked, this, &TImportCSVForm::ButtonWizardClick);
    connect(ButtonElabora, &QPushButton::clicked, this, &TImportCSVForm::ButtonElaboraClick);
    connect(ButtonInterrompi, &QPushButton::clicked, this, &TImportCSVForm::ButtonInterrompiClick);
    // Chiudi goes through close(), so closeEvent can refuse it during a run.
    connect(ButtonChiudi, &QPushButton::clicked, this, &QDialog::close);

    // A user number of 0 skips the user-parameter store, and m_parametriUtente stays null.
    if (m_userNumber != 0) {
        // Other tools read the user's archive from here during this call.
        try {
            m_parametriUtente = std::make_unique<params::TTabXForm>(m_avvisi);
            m_parametriUtente->SetUserPerNum(m_userNumber);
            const QString archivio = m_parametriUtente->CaricaParametro(QStringLiteral("Archivio"));
            m_parametriUtente->Inserisci(QStringLiteral("OSL"), QStringLiteral("Archivio"), QString(), archivio,
                                         QString(), QString(), QString(), QString(), QString::number(m_userNumber));
        } catch (const db::Error &e) {
            // A failure is only shown; the window still opens.
            platform::error(e.message());
        }
    }
}

// FormClose checks m_chiuso, so calling it here after done() has already run does nothing twice.
TImportCSVForm::~TImportCSVForm()
{
    FormClose();
}

// ScriptFileError and db::Error carry their own message. Any other exception falls back to what(),
// decoded in the local 8-bit encoding.
void TImportCSVForm::mostraErrore(const std::exception &e)
{
    if (auto *f = dynamic_cast<const ScriptFileError *>(&e))
        platform::error(f->message());
    else if (auto *d = dynamic_cast<const db::Error *>(&e))
        platform::error(d->message());
    else
        platform::error(QString::fromLocal8Bit(e.what()));
}

void TImportCSVForm::CaricaScript(const QString &percorso)
{
    ScriptLoader loader(m_context->transaction());
    CaricamentoScript r;
    // Every path copies the result into the form through this lambda, so the members, both memos
    // and Elabora always describe the same load.
    auto applica = [&] {
        m_parametri = r.parametri;
        m_colonne = r.colonne;
        m_chiavi = r.chiavi;
        MemoScript->setPlainText(r.memoScript.join(u'\n'));
        MemoRiepilogo->setPlainText(r.memoRiepilogo.join(u'\n'));
        ButtonElabora->setEnabled(r.valido);
    };
    // A file that cannot be read leaves the previous load as it was.
    const QStringList righe = leggiRigheScript(percorso);
    // Elabora is turned off before the check, so any exception from analisi or verifica leaves it
    // off.
    ButtonElabora->setEnabled(false);
    try {
        loader.verifica(analizzaScript(righe), r);
    } catch (const db::Error &) {
        r.valido = false;
        r.colonne.clear();
        r.chiavi.clear();
        applica();
        throw;
    }
    applica();
    if (!r.valido)
        platform::warning(QStringLiteral("Irregolarità nello script"));
}

void TImportCSVForm::ButtonFileClick()
{
    const std::optional<QString> scelto =
        platform::fileDialogs().openFile(QStringLiteral("Selezione file"), QString(), QString());
    // Cancelling the file dialog leaves the file, the sheet list and the script as they were.
    if (!scelto)
        return;
    EditFile->setText(*scelto);
    // A workbook's sheets, to choose from when there are several; one that
    // cannot be read is refused, with its reason, when the run starts.
    PannelloFoglio->setFogli(sheets::eFoglio(*scelto) ? sheets::LettoreFoglio::elencoFogli(*scelto) : QStringList());
    // The Wizard button is enabled only when the chosen path is not empty.
    ButtonWizard->setEnabled(!scelto->isEmpty());
    try {
        // Load errors are shown here, not passed on, and the Wizard button stays enabled, so a
        // script that is missing or has a wrong first line can be composed.
        CaricaScript(percorsoScript(*scelto));
    } catch (const std::exception &e) {
        mostraErrore(e);
    }
}

void TImportCSVForm::ButtonHelpClick()
{
    THelpImpFileForm help(this);
    help.exec();
}

void TImportCSVForm::ButtonWizardClick()
{
    const QString percorso = percorsoScript(EditFile->text());
    std::unique_ptr<TWImportCSVForm> wizard;
    try {
        // The wizard's constructor reads the catalogue, so a db::Error ends the click before the
        // wizard is ever shown.
        wizard = std::make_unique<TWImportCSVForm>(this, percorso, m_context);
        // The wizard is prefilled only when a loaded script named a destination table.
        if (!m_parametri.tabellaDestinazione.isEmpty())
            wizard->precompila(m_parametri);
    } catch (const db::Error &e) {
        platform::error(e.message());
        return;
    }
    // Only an accepted wizard has written the file. The script is then loaded again, so the window
    // shows and runs exactly what was written.
    if (wizard->exec() != QDialog::Accepted)
        return;
    try {
        CaricaScript(percorso);
    } catch (const std::exception &e) {
        mostraErrore(e);
    }
}

void TImportCSVForm::ButtonElaboraClick()
{
    // Interrompi is enabled while the run is going on, so events reach the window during it;
    // without this guard, a second click could start a nested run.
    if (m_inElaborazione)
        return;
    m_inElaborazione = true;
    // A second run, a new script or closing the window in the middle of a
    // run would pull the parameters and the connection from under it; the
    // header row and the sheet are the run's own until it ends.
    for (QPushButton *b : {ButtonFile, ButtonWizard, ButtonElabora, ButtonChiudi})
        b->setEnabled(false);
    PannelloFoglio->setEnabled(false);
    CheckSaltaRiga->setEnabled(false);
    Sink sink(*this);
    ImportRun run(m_context->transaction(), m_parametri, m_colonne, m_chiavi);
    OpzioniImport opzioni;
    opzioni.foglio = PannelloFoglio->foglio();
    // The same Sink serves as the run's feedback and, through the pointer, receives its phase
    // calls: inizio, fine and mostraAvanzamento.
    run.esegui(EditFile->text(), CheckSaltaRiga->isChecked(), sink, opzioni, &sink);
    m_inElaborazione = false;
    PannelloFoglio->setEnabled(true);
    CheckSaltaRiga->setEnabled(true);
    ButtonFile->setEnabled(true);
    // As after choosing a file, Wizard depends on a path being present; Elabora comes back on
    // because a run was possible before it started.
    ButtonWizard->setEnabled(!EditFile->text().isEmpty());
    ButtonElabora->setEnabled(true);
    ButtonChiudi->setEnabled(true);
}

// This only sets the flag. The run sees it the next time it polls interruption, and the Sink's
// exchange clears it there.
void TImportCSVForm::ButtonInterrompiClick()
{
    if (platform::confirm(QStringLiteral("Interrompere l'elaborazione?")))
        m_richiestaInterruzione = true;
}

// Guarded by m_chiuso, so done() and the destructor can both call it. It drops the loaded script's
// parameters, columns and keys, and destroys the user-parameter store.
void TImportCSVForm::FormClose()
{
    if (m_chiuso)
        return;
    m_chiuso = true;
    m_parametri.reset();
    m_colonne.clear();
    m_chiavi.clear();
    m_parametriUtente.reset();
}

void TImportCSVForm::closeEvent(QCloseEvent *event)
{
    // The title bar's close button is ignored during a run.
    if (m_inElaborazione) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TImportCSVForm::reject()
{
    // Escape does nothing during a run.
    if (m_inElaborazione)
        return;
    QDialog::reject();
}

void TImportCSVForm::done(int result)
{
    // Every other way of ending the dialog is refused during a run too, since they all pass
    // through done().
    if (m_inElaborazione)
        return;
    QDialog::done(result);
    // The loaded script and the user store are released each time the dialog ends, not only when
    // it is destroyed.
    FormClose();
    m_chiuso = false; // the same window may be shown again
}

} // namespace vardof::importcsv
