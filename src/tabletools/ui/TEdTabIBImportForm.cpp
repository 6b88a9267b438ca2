/*
 * Builds the import window and runs one import from it. The constructor lays out the option panel,
 * a read-only summary and a progress row that stays hidden until a run starts, and links two check
 * boxes to the fields they show. ButtonImportaClick copies the options into OpzioniImport and
 * hands them to a TImportFile with callbacks that write lines to the summary, move the bar and
 * read a local stop flag. It first has the importer verify the import, then, once the user
 * confirms, run it. While the run lasts, m_inCorso stops reject from closing the window, and
 * "Interrompi" is bound, for that run only, to a handler that sets the stop flag.
 */
#include "tabletools/ui/TEdTabIBImportForm.h"

#include "context/TTabForm.h"
#include "core/CellFormat.h"
#include "db/Error.h"
#include "platform/FileDialogs.h"
#include "platform/Messages.h"
#include "platform/Services.h"
#include "platform/widgets/SceltaFoglio.h"
#include "platform/widgets/WindowRunFeedback.h"
#include "sheets/LettoreFoglio.h"
#include "tabletools/ImportTabella.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <functional>

namespace vardof::tabletools {

TEdTabIBImportForm::TEdTabIBImportForm(context::TTabForm *context, const QString &tabella, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_tabella(tabella)
{
    setObjectName(QStringLiteral("TEdTabIBImportForm"));
    setWindowTitle(QStringLiteral("Import - Ditta: ") + context->NomeProgetto);
    resize(720, 520);
    // costruisciOpzioni has to run first: the layout below, the visibility lambda and the
    // connections all use the widgets it creates.
    costruisciOpzioni();
    MemoRiepilogo = new QPlainTextEdit(this);
    MemoRiepilogo->setObjectName(QStringLiteral("MemoRiepilogo"));
    MemoRiepilogo->setReadOnly(true);
    PanelProgresso = new QWidget(this);
    auto *lp = new QHBoxLayout(PanelProgresso);
    BarraProgresso = new QProgressBar(PanelProgresso);
    BarraProgresso->setRange(0, 100);
    ButtonInterrompi = new QPushButton(QStringLiteral("Interrompi"), PanelProgresso);
    lp->addWidget(BarraProgresso, 1);
    lp->addWidget(ButtonInterrompi);
    // The progress row is shown only while ButtonImportaClick runs an import and is hidden again
    // once it ends.
    PanelProgresso->hide();
    auto *l = new QVBoxLayout(this);
    l->addWidget(PanelAlto);
    l->addWidget(MemoRiepilogo, 1);
    l->addWidget(PanelProgresso);
    // Auto-default is turned off on every button, so Enter typed in a field such as EditFile does
    // not press one of them.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);

    // The record count and the tag field are visible only while their check box is ticked. The
    // lambda is called once here so that the starting state, with both boxes unticked, hides them.
    const auto aggiornaOpzioni = [this] {
        LabelCR->setVisible(CheckAbilitaCR->isChecked());
        SpinEditCR->setVisible(CheckAbilitaCR->isChecked());
        LabelTag->setVisible(CheckMemoEstesi->isChecked());
        EditMemoEstesiTag->setVisible(CheckMemoEstesi->isChecked());
    };
    aggiornaOpzioni();
    connect(CheckAbilitaCR, &QCheckBox::toggled, this, aggiornaOpzioni);
    connect(CheckMemoEstesi, &QCheckBox::toggled, this, aggiornaOpzioni);
    connect(ButtonFile, &QPushButton::clicked, this, &TEdTabIBImportForm::ButtonFileClick);
    connect(ButtonImporta, &QPushButton::clicked, this, &TEdTabIBImportForm::ButtonImportaClick);
    connect(ButtonInterrompi, &QPushButton::clicked, this, &TEdTabIBImportForm::ButtonInterrompiClick);
    // "Chiudi" goes through the reject override, which does not close the window while an import
    // is running.
    connect(ButtonChiudi, &QPushButton::clicked, this, &TEdTabIBImportForm::reject);
}

// The file, the options of the run and its buttons.
void TEdTabIBImportForm::costruisciOpzioni()
{
    PanelAlto = new QWidget(this);
    auto *alto = new QVBoxLayout(PanelAlto);
    auto *rigaFile = new QHBoxLayout;
    ButtonFile = new QPushButton(QStringLiteral("File"), PanelAlto);
    ButtonFile->setObjectName(QStringLiteral("ButtonFile"));
    EditFile = new QLineEdit(PanelAlto);
    EditFile->setObjectName(QStringLiteral("EditFile"));
    PannelloFoglio = new platform::SceltaFoglio(PanelAlto);
    rigaFile->addWidget(ButtonFile);
    rigaFile->addWidget(EditFile, 1);
    rigaFile->addWidget(PannelloFoglio);
    connect(EditFile, &QLineEdit::editingFinished, this, [this] {
        // A workbook's sheets, to choose from when there are several; one
        // that cannot be read is refused, with its reason, by the import.
        const QString file = EditFile->text();
        // A sheet list is read only for a file that eFoglio accepts; any other file empties the
        // sheet choice.
        PannelloFoglio->setFogli(sheets::eFoglio(file) ? sheets::LettoreFoglio::elencoFogli(file) : QStringList());
    });
    CheckSaltaPrimaRiga = new QCheckBox(QStringLiteral("Salta prima riga"), PanelAlto);
    CheckSaltaPrimaRiga->setObjectName(QStringLiteral("CheckSaltaPrimaRiga"));
    CheckSaltaPrimaRiga->setChecked(true);
    auto *rigaCR = new QHBoxLayout;
    CheckAbilitaCR = new QCheckBox(QStringLiteral("Abilita import CR"), PanelAlto);
    LabelCR = new QLabel(QStringLiteral("Tot. campi per record:"), PanelAlto);
    SpinEditCR = new QSpinBox(PanelAlto);
    // The spin box allows 1 to 1000 fields per record and starts at 1.
    SpinEditCR->setRange(1, 1000);
    SpinEditCR->setValue(1);
    rigaCR->addWidget(CheckAbilitaCR);
    rigaCR->addWidget(LabelCR);
    rigaCR->addWidget(SpinEditCR);
    rigaCR->addStretch(1);
    auto *rigaTag = new QHBoxLayout;
    CheckMemoEstesi = new QCheckBox(QStringLiteral("Import memo estesi con tag CR"), PanelAlto);
    LabelTag = new QLabel(QStringLiteral("Tag CR:"), PanelAlto);
    EditMemoEstesiTag = new QLineEdit(PanelAlto);
    rigaTag->addWidget(CheckMemoEstesi);
    rigaTag->addWidget(LabelTag);
    rigaTag->addWidget(EditMemoEstesiTag);
    rigaTag->addStretch(1);
    auto *validazione = new QGroupBox(QStringLiteral("Validazione dati importazione"), PanelAlto);
    auto *lv = new QHBoxLayout(validazione);
    RadioRecord = new QRadioButton(QStringLiteral("Record per record"), validazione);
    RadioCampo = new QRadioButton(QStringLiteral("Campo per campo"), validazione);
    RadioRecord->setChecked(true);
    lv->addWidget(RadioRecord);
    lv->addWidget(RadioCampo);
    auto *bottoni = new QHBoxLayout;
    ButtonImporta = new QPushButton(QStringLiteral("Importa"), PanelAlto);
    ButtonImporta->setObjectName(QStringLiteral("ButtonImporta"));
    ButtonChiudi = new QPushButton(QStringLiteral("Chiudi"), PanelAlto);
    ButtonChiudi->setObjectName(QStringLiteral("ButtonChiudi"));
    bottoni->addStretch(1);
    bottoni->addWidget(ButtonImporta);
    bottoni->addWidget(ButtonChiudi);
    alto->addLayout(rigaFile);
    alto->addWidget(CheckSaltaPrimaRiga);
    alto->addLayout(rigaCR);
    alto->addLayout(rigaTag);
    alto->addWidget(validazione);
    alto->addLayout(bottoni);
}

void TEdTabIBImportForm::ButtonFileClick()
{
    const std::optional<QString> scelto = platform::fileDialogs().openFile(
        QStringLiteral("Selezione file"), QString(),
        QStringLiteral(
            "File di testo (*.txt;*.csv)|*.txt;*.csv|Fogli di calcolo (*.xlsx;*.ods;*.xls)|*.xlsx;*.ods;*.xls|"
            "Tutti i file (*.*)|*.*"));
    if (scelto) {
        EditFile->setText(*scelto);
        // Emitting editingFinished by hand triggers the same sheet-list refresh as typing the path
        // and leaving the field.
        emit EditFile->editingFinished();
    }
}

void TEdTabIBImportForm::ButtonImportaClick()
{
    const QString file = EditFile->text();
    // An empty path or a missing file is refused before the summary is cleared, so the summary of
    // the previous run stays on screen.
    if (file.isEmpty()) {
        platform::warning(QStringLiteral("Specificare un file"));
        return;
    }
    if (!QFileInfo::exists(file)) {
        platform::warning(QStringLiteral("Il file \"%1\" non è stato trovato").arg(file));
        return;
    }
    MemoRiepilogo->clear();
    OpzioniImport o;
    o.tabella = m_tabella;
    o.file = file;
    o.saltaPrimaRiga = CheckSaltaPrimaRiga->isChecked();
    // "Campo per campo" selects per-field validation; "Record per record", checked at start,
    // leaves perCampo false.
    o.perCampo = RadioCampo->isChecked();
    o.perNumeroCampi = CheckAbilitaCR->isChecked();
    o.campiPerRecord = SpinEditCR->value();
    o.tagACapo = CheckMemoEstesi->isChecked();
    o.tag = EditMemoEstesiTag->text();
    o.foglio = PannelloFoglio->foglio();
    // fermare lives on this method's stack. Both the interruption callback and the stop handler
    // hold it by reference, and the stop handler is disconnected before this method returns.
    bool fermare = false;
    platform::WindowRunFeedback fb;
    fb.onLine = [this](const QString &t) { MemoRiepilogo->appendPlainText(t); };
    fb.onProgress = [this](int p) { BarraProgresso->setValue(p); };
    fb.interruption = [&] { return fermare; };
    TImportFile importer(m_context->transaction(), o, fb);
    try {
        // A nonzero result or an exception counts as a refusal: an error box appears and the
        // method returns before anything is disabled or connected.
        if (importer.VerificaImportazione() != 0) {
            platform::error(QStringLiteral("Importazione non consentita"));
            return;
        }
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Importazione non consentita"), e.message());
        return;
    } catch (const std::exception &e) {
        platform::error(QStringLiteral("Importazione non consentita"), QString::fromUtf8(e.what()));
        return;
    }
    if (!platform::confirm(QStringLiteral("Avviare l'importazione?")))
        return;
    // Disabling PanelAlto blocks the options, "Importa" and "Chiudi". "Interrompi" is in
    // PanelProgresso and stays usable.
    PanelAlto->setEnabled(false);
    BarraProgresso->setValue(0);
    PanelProgresso->show();
    m_inCorso = true;
    // The m_inCorso check makes the handler ignore a click that comes after the run has ended.
    // fermare is set only when the user answers yes.
    QMetaObject::Connection stop = connect(ButtonInterrompi, &QPushButton::clicked, this, [&] {
        if (m_inCorso
            && platform::confirm(QStringLiteral("Interrompere l'elaborazione?\r"
                                                "I dati fin'ora importati rimarranno comunque memorizzati")))
            fermare = true;
    });
    // riuscita becomes true only if EseguiImportazione returns without throwing. After a throw,
    // only the catch's error box is shown and none of the summary boxes below.
    bool riuscita = false;
    try {
        importer.EseguiImportazione();
        riuscita = true;
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Importazione fallita"), e.message());
    } catch (const std::exception &e) {
        platform::error(QStringLiteral("Importazione fallita"), QString::fromUtf8(e.what()));
    }
    // The disconnect comes before m_inCorso is reset and before fermare goes out of scope.
    disconnect(stop);
    m_inCorso = false;
    // dopoImport is called whether or not the run succeeded.
    if (dopoImport)
        dopoImport();
    PanelProgresso->hide();
    const auto numero = [](qint64 n) { return core::groupedText(QString::number(n)); };
    // The branches are checked in order: a stop, then refused rows, then plain success. For
    // example, 1200 rows inserted and 3 refused with no stop gives the second warning.
    if (riuscita && importer.interrotta())
        // What was read before the stop stays stored, as the question said.
        platform::warning(QStringLiteral("Importazione interrotta\rRighe importate: %1\rRighe non importate: %2")
                              .arg(numero(importer.righeInserite()), numero(importer.righeRifiutate())));
    else if (riuscita && importer.righeRifiutate() > 0)
        platform::warning(QStringLiteral("Importazione effettuata\rRighe importate: %1\rRighe non importate: %2 "
                                         "(vedere il riepilogo)")
                              .arg(numero(importer.righeInserite()), numero(importer.righeRifiutate())));
    else if (riuscita)
        platform::information(QStringLiteral("Importazione effettuata"));
    // The panel is enabled again on every path that reaches the end of the run, whether it failed
    // or not.
    PanelAlto->setEnabled(true);
}

void TEdTabIBImportForm::ButtonInterrompiClick()
{
    // The stop question is asked by the handler the running import connects.
}

// While m_inCorso is true, Esc, the title-bar close and "Chiudi" all end up here and are ignored;
// QDialog routes its close through reject.
void TEdTabIBImportForm::reject()
{
    if (m_inCorso)
        return;
    QDialog::reject();
}

} // namespace vardof::tabletools
