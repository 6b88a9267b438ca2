/*
 * A dialog that collects the source and destination paths and the options, then runs a conversion
 * and lists its anomalies. The dialog is itself the run's feedback. The conversion runs
 * synchronously inside Converti, while line() buffers anomaly texts up to kShownAnomalies and
 * progress() moves the bar and shows the buffered texts in one batch. setRunning disables the
 * controls for the run's length, and reject and closeEvent refuse to close meanwhile. "Componi
 * script" writes a definition file beside the source, through a wizard or as an empty file, and
 * opens it for editing.
 */
#include "convert/ui/TConvFileForm.h"

#include "context/TTabForm.h"
#include "convert/ConversionDefinition.h"
#include "convert/ConversionRun.h"
#include "convert/ConversionTexts.h"
#include "convert/ui/THelpConvFileForm.h"
#include "convert/ui/TSceltaWConvFileForm.h"
#include "convert/ui/TWConvFileForm.h"
#include "core/Cp1252.h"
#include "db/Error.h"
#include "params/TTabXForm.h"
#include "platform/FileDialogs.h"
#include "platform/Messages.h"
#include "platform/OutputFile.h"
#include "platform/Services.h"
#include "platform/widgets/TextEditorWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vardof::convert {

TConvFileForm::TConvFileForm(context::TTabForm *context, int userNumber, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    // Without a context the title shows only the fixed prefix.
    setWindowTitle(QStringLiteral("Conversione file - Ditta: ") + (context ? context->NomeProgetto : QString()));

    ButtonOrigine = new QPushButton(QStringLiteral("File &Origine"), this);
    // Paths are typed or pasted as well as browsed for.
    EditFileOrigine = new QLineEdit(this);
    ButtonDestinazione = new QPushButton(QStringLiteral("File &Destinazione"), this);
    EditFileDestinazione = new QLineEdit(this);
    ButtonComponiScript = new QPushButton(QStringLiteral("Componi script"), this);
    ButtonConverti = new QPushButton(QStringLiteral("&Converti"), this);
    ButtonChiudi = new QPushButton(QStringLiteral("Ch&iudi"), this);
    ButtonHelp = new QPushButton(QStringLiteral("?"), this);
    ButtonHelp->setToolTip(QStringLiteral("Help conversione file"));

    GroupOpzioni = new QGroupBox(QStringLiteral("Opzioni"), this);
    CheckSaltaRiga = new QCheckBox(QStringLiteral("Salta prima riga su file origine (perchè presenti le intestazioni)"),
                                   GroupOpzioni);
    CheckIntestazione = new QCheckBox(QStringLiteral("Inserisci intestazione campi su destinazione"), GroupOpzioni);
    LabelCarattere = new QLabel(QStringLiteral("Sostituisci eventuali caratteri \";\" con:"), GroupOpzioni);
    // Starts at ":", the same default as ConversionOptions::replacement.
    EditCarattere = new QLineEdit(QStringLiteral(":"), GroupOpzioni);
    EditCarattere->setMaximumWidth(60);
    auto *options = new QGridLayout(GroupOpzioni);
    options->addWidget(CheckSaltaRiga, 0, 0, 1, 2);
    options->addWidget(CheckIntestazione, 1, 0, 1, 2);
    options->addWidget(LabelCarattere, 2, 0);
    options->addWidget(EditCarattere, 2, 1, Qt::AlignLeft);

    LabelAnomalie = new QLabel(QStringLiteral("Anomalie:"), this);
    MemoAnomalie = new QPlainTextEdit(this);
    MemoAnomalie->setReadOnly(true);
    MemoAnomalie->setLineWrapMode(QPlainTextEdit::NoWrap);
    ProgressElab = new QProgressBar(this);
    ProgressElab->setRange(0, 100);
    // The bar is shown only while Converti runs.
    ProgressElab->hide();

    auto *files = new QGridLayout;
    files->addWidget(ButtonOrigine, 0, 0);
    files->addWidget(EditFileOrigine, 0, 1);
    files->addWidget(ButtonDestinazione, 1, 0);
    files->addWidget(EditFileDestinazione, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ButtonComponiScript);
    buttons->addStretch();
    buttons->addWidget(ButtonHelp);
    buttons->addWidget(ButtonConverti);
    buttons->addWidget(ButtonChiudi);
    auto *main = new QVBoxLayout(this);
    main->addLayout(files);
    main->addWidget(GroupOpzioni);
    main->addWidget(LabelAnomalie);
    // Stretch factor 1 gives the anomaly list all the spare height when the window grows.
    main->addWidget(MemoAnomalie, 1);
    main->addWidget(ProgressElab);
    main->addLayout(buttons);
    resize(640, 480);

    connect(ButtonOrigine, &QPushButton::clicked, this, &TConvFileForm::ButtonOrigineClick);
    connect(ButtonDestinazione, &QPushButton::clicked, this, &TConvFileForm::ButtonDestinazioneClick);
    connect(ButtonHelp, &QPushButton::clicked, this, &TConvFileForm::ButtonHelpClick);
    connect(ButtonComponiScript, &QPushButton::clicked, this, &TConvFileForm::ButtonComponiScriptClick);
    connect(ButtonConverti, &QPushButton::clicked, this, &TConvFileForm::ButtonConvertiClick);
    // Chiudi goes through reject, so it obeys the same running guard as Escape.
    connect(ButtonChiudi, &QPushButton::clicked, this, &TConvFileForm::reject);
    // textEdited fires only on the user's typing, not on setText, which is why ButtonOrigineClick
    // calls sourceChosen itself.
    connect(EditFileOrigine, &QLineEdit::textEdited, this, &TConvFileForm::sourceChosen);

    // User number 0 means no archive is recorded and m_store stays empty.
    if (userNumber != 0) {
        // The archive of the user, recorded for the tools this window may
        // open. The conversion itself does not need it: a user database
        // that cannot be read must not keep the window from opening.
        try {
            // The form serves as the store's feedback, as it does for the conversion.
            m_store = std::make_unique<params::TTabXForm>(static_cast<platform::RunFeedback &>(*this));
            m_store->SetUserPerNum(userNumber);
            const QString archivio = m_store->CaricaParametro(QStringLiteral("Archivio"));
            m_store->Inserisci(QStringLiteral("OSL"), QStringLiteral("Archivio"), QString(), archivio, QString(),
                               QString(), QString(), QString(), QString::number(userNumber));
        } catch (const db::Error &) {
        }
    }
}

TConvFileForm::~TConvFileForm() = default;

ConversionOptions TConvFileForm::options() const
{
    ConversionOptions o;
    // A typed path may carry the blanks of a paste around it.
    o.source = EditFileOrigine->text().trimmed();
    o.destination = EditFileDestinazione->text().trimmed();
    o.skipFirstLine = CheckSaltaRiga->isChecked();
    o.header = CheckIntestazione->isChecked();
    // The replacement is taken as typed; unlike the paths it is not trimmed.
    o.replacement = EditCarattere->text();
    return o;
}

void TConvFileForm::ButtonOrigineClick()
{
    const auto path = platform::fileDialogs().openFile(
        QStringLiteral("File origine"), folderOf(EditFileOrigine->text()), QStringLiteral("Tutti i file (*.*)|*.*"));
    if (path) {
        EditFileOrigine->setText(*path);
        // A browsed source updates the automatic destination in the same way typing does.
        sourceChosen();
    }
}

// The destination defaults to the origin's name with ".dat" beside it, as
// the command line's does.
void TConvFileForm::sourceChosen()
{
    const QString destination = EditFileDestinazione->text();
    // A destination the user typed or browsed, which differs from the last one set here, is left
    // alone. An empty or automatic one follows the source.
    if (!destination.isEmpty() && destination != m_automaticDestination)
        return;
    const QString source = EditFileOrigine->text().trimmed();
    const QFileInfo info(source);
    QString folder = folderOf(source);
    // When folderOf gives nothing, the folder comes from QFileInfo's absolute path, with "/" added
    // so the name can be appended.
    if (folder.isEmpty())
        folder = info.absolutePath() + QLatin1Char('/');
    // completeBaseName drops only the last suffix: "a.b.txt" gives "a.b". A source such as ".txt"
    // has an empty base name and clears the destination.
    m_automaticDestination = source.isEmpty() || info.completeBaseName().isEmpty()
                                 ? QString()
                                 : withDefaultExtension(folder + info.completeBaseName());
    EditFileDestinazione->setText(m_automaticDestination);
}

void TConvFileForm::ButtonDestinazioneClick()
{
    const auto path =
        platform::fileDialogs().saveFile(QStringLiteral("File destinazione"), folderOf(EditFileDestinazione->text()),
                                         QStringLiteral("File convertiti (*.dat)|*.dat|Tutti i file (*.*)|*.*"));
    // A name saved without an extension gets the default one; a cancelled dialog changes nothing.
    if (path)
        EditFileDestinazione->setText(withDefaultExtension(*path));
}

void TConvFileForm::ButtonHelpClick()
{
    THelpConvFileForm help(this);
    help.exec();
}

bool TConvFileForm::ComposizioneGuidataFileConf(QStringList &list)
{
    // Without a context there is no wizard. Like a wizard that is not ready or is cancelled, this
    // returns false and leaves list untouched.
    if (!m_context)
        return false;
    TWConvFileForm wizard(this, CheckSaltaRiga->isChecked(), EditFileOrigine->text(), m_context);
    if (!wizard.isReady() || wizard.exec() != QDialog::Accepted)
        return false;
    list = wizard.Risultato();
    return true;
}

void TConvFileForm::ButtonComponiScriptClick()
{
    const QString source = EditFileOrigine->text();
    // Both checks come before the choice dialog, since each way of composing writes beside an
    // existing source.
    if (source.isEmpty()) {
        platform::warning(texts::composeSourceEmpty());
        return;
    }
    if (!QFileInfo(source).isFile()) {
        platform::warning(texts::composeSourceMissing());
        return;
    }
    TSceltaWConvFileForm choice(this);
    if (choice.exec() != QDialog::Accepted)
        return;

    // The same path is used whichever choice is made.
    const QString definition = definitionPath(source);
    if (choice.Scelta() == TSceltaWConvFileForm::ComposizioneGuidata) {
        QStringList lines;
        if (!ComposizioneGuidataFileConf(lines))
            return;
        // The last line has no line end, as the editor will show it.
        bool lossy = false;
        // The wizard's lines are written as CP1252 joined by CR LF. Characters the code page
        // cannot hold are still written; lossy only triggers the warning after the write.
        const QByteArray bytes = core::toCp1252(lines.join(QStringLiteral("\r\n")), &lossy);
        QString reason;
        if (!platform::OutputFile::writeAll(definition, bytes, &reason)) {
            platform::error(texts::definitionUnwritable(definition, reason));
            return;
        }
        if (lossy)
            platform::warning(texts::definitionLossy());
    } else if (!QFileInfo::exists(definition)) {
        QString reason;
        if (!platform::OutputFile::writeAll(definition, QByteArray(), &reason)) {
            platform::error(texts::definitionUnwritable(definition, reason));
            return;
        }
    }
    // In the editor the desktop associates with the file, or in ours where
    // the desktop has none: a definition must be writable from here.
    platform::openForEditing(definition, this);
}

void TConvFileForm::ButtonConvertiClick()
{
    // The button is already disabled while running; this guard also covers a click that arrives
    // through the events a run lets through.
    if (m_running)
        return;
    // An empty source gets its own message and the focus before the general path checks.
    if (EditFileOrigine->text().trimmed().isEmpty()) {
        platform::warning(QStringLiteral("Attenzione: si prega di specificare un file origine"));
        EditFileOrigine->setFocus();
        return;
    }
    const QString problem = checkPaths(options());
    if (!problem.isEmpty()) {
        platform::warning(problem);
        return;
    }
    if (!platform::confirm(texts::confirmStart()))
        return;
    Converti();
}

void TConvFileForm::Converti()
{
    // Each run starts with an empty list and counters reset, so the kShownAnomalies limit applies
    // per run.
    MemoAnomalie->clear();
    m_pendingAnomalies.clear();
    m_listedAnomalies = 0;
    ProgressElab->setValue(0);
    ProgressElab->show();
    setRunning(true);
    const ConversionResult result = convert::Converti(options(), *this);
    // Anomalies told after the last progress call are still pending and are shown here.
    flushAnomalies();
    setRunning(false);
    ProgressElab->hide();

    // Had 1500 anomalies been found with 1000 listed, this line tells of the 500 not shown and
    // names the anomaly file.
    if (result.anomalyCount > m_listedAnomalies)
        MemoAnomalie->appendPlainText(
            texts::moreAnomalies(result.anomalyCount - m_listedAnomalies, result.anomaliesFile));

    if (!result.error.isEmpty())
        platform::error(result.error);
    // The anomalies are listed above, but a run whose file of anomalies is
    // missing did not do all it had to.
    if (!result.anomaliesFileError.isEmpty())
        platform::error(result.anomaliesFileError);
    // "No anomalies" is written only for a completed run, since a run that stopped early may not
    // have looked at every line.
    if (result.anomalyCount == 0 && result.completed)
        MemoAnomalie->appendPlainText(texts::noAnomalies());
    // A line left out is a failed line: the run is not "completed".
    if (result.allConverted())
        platform::information(texts::completed());
    else if (result.succeeded())
        platform::warning(texts::completedWithLinesLeftOut(result.linesNotConverted));
}

void TConvFileForm::line(const QString &text)
{
    // Anomalies past the limit are counted only by the run, not here; Converti reports them with
    // the closing line.
    if (m_listedAnomalies >= kShownAnomalies)
        return;
    ++m_listedAnomalies;
    // Texts are held until the next progress call, so the list gets one append per batch instead
    // of one per anomaly.
    m_pendingAnomalies << text;
}

void TConvFileForm::progress(int percent)
{
    ProgressElab->setValue(percent);
    flushAnomalies();
}

void TConvFileForm::flushAnomalies()
{
    if (m_pendingAnomalies.isEmpty())
        return;
    // One appendPlainText with newline-joined texts adds each anomaly as its own line.
    MemoAnomalie->appendPlainText(m_pendingAnomalies.join(QLatin1Char('\n')));
    m_pendingAnomalies.clear();
}

// While a run lets events through, nothing may start a second one or close
// the window under it.
void TConvFileForm::setRunning(bool running)
{
    m_running = running;
    // Disabling the group also disables the check boxes and the replacement field inside it.
    for (QWidget *w : {static_cast<QWidget *>(ButtonOrigine), static_cast<QWidget *>(ButtonDestinazione),
                       static_cast<QWidget *>(ButtonComponiScript), static_cast<QWidget *>(ButtonConverti),
                       static_cast<QWidget *>(ButtonChiudi), static_cast<QWidget *>(ButtonHelp),
                       static_cast<QWidget *>(GroupOpzioni)})
        w->setEnabled(!running);
}

void TConvFileForm::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        // Ignoring the event keeps the window open while a run is in progress.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TConvFileForm::reject()
{
    // Escape and Chiudi both end here, and both do nothing while a run is in progress.
    if (!m_running)
        QDialog::reject();
}

} // namespace vardof::convert
