/*
 * Runs the export dialog: it builds the controls, loads the stored settings, then reapplies the
 * rules of the chosen type each time the type changes. Each of the three export buttons first
 * checks what that way of exporting needs. It then records the output name, separator and memo
 * options, saves the settings and closes with its result. Settings go to the user's parameter
 * store when there is one, else to an ini file under a section named after the company. After the
 * dialog closes, the caller reads the chosen options back through opzioniTesto() and the getters.
 */
#include "output/ui/TQIBEspForm.h"

#include "core/NomeTabella.h"
#include "db/Error.h"
#include "params/TTabXForm.h"
#include "platform/FileDialogs.h"
#include "platform/HostPaths.h"
#include "platform/IniFile.h"
#include "platform/Messages.h"
#include "platform/Services.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vardof::output {

namespace {

const QString kStampaMemoEstesi = QStringLiteral("StampaMemoEstesi");
const QString kStampaMemoEstesiTag = QStringLiteral("StampaMemoEstesiTag");
const QString kDirTemp = QStringLiteral("Directory tabelle temporanee");
const QString kDirBin = QStringLiteral("Directory bin");
const QString kDirExport = QStringLiteral("Directory export Query");
const QString kProgrammaExcel = QStringLiteral("Programma riferimento Excel");
const QString kExcelPreimpostato = QStringLiteral("Excel Preimpostato");

// An empty path is refused before any file lookup, and only an existing regular file counts; a
// folder of that name does not.
bool esiste(const QString &path)
{
    return !path.isEmpty() && QFileInfo(platform::toNativeLocal(path)).isFile();
}

// Replaces the extension of the last path part only: a dot in a folder name sits before the last
// separator and is ignored. Example: "C:\dir.x\file" gets ".CSV" added to give
// "C:\dir.x\file.CSV", while "REPORT.txt" becomes "REPORT.CSV".
QString conEstensione(const QString &nome, const QString &estensione)
{
    const qsizetype dot = nome.lastIndexOf(QLatin1Char('.'));
    const qsizetype sep = std::max(nome.lastIndexOf(QLatin1Char('/')), nome.lastIndexOf(QLatin1Char('\\')));
    return (dot > sep ? nome.left(dot) : nome) + estensione;
}

// Uses the same test as conEstensione: true only when a dot follows the last '/' or '\', so
// "a.b/c" has none.
bool haEstensione(const QString &nome)
{
    const qsizetype dot = nome.lastIndexOf(QLatin1Char('.'));
    const qsizetype sep = std::max(nome.lastIndexOf(QLatin1Char('/')), nome.lastIndexOf(QLatin1Char('\\')));
    return dot > sep;
}

// Strips trailing separators but always keeps at least one character, so a root like "/" survives.
QString senzaSeparatoreFinale(QString path)
{
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

} // namespace

ImpostazioniEsportazione::ImpostazioniEsportazione(params::TTabXForm *store, const QString &ditta,
                                                   const QString &fileImpostazioni)
    : m_store(store)
    , m_ditta(ditta)
    , m_file(fileImpostazioni.isEmpty() ? QStringLiteral("ostrel.ini") : fileImpostazioni)
{
}

// With a store, a database error reads as an empty value. Callers such as caricaImpostazioni then
// fall through to their next choice instead of failing.
QString ImpostazioniEsportazione::leggi(const QString &nome) const
{
    if (m_store) {
        try {
            return m_store->CaricaParametro(nome);
        } catch (const db::Error &) {
            return QString();
        }
    }
    return platform::IniFile(m_file).readString(m_ditta, nome);
}

// With a store, the value is written under the store's own company, not m_ditta. A database error
// is shown to the user and swallowed, so saving never throws to the dialog.
void ImpostazioniEsportazione::scrivi(const QString &nome, const QString &valore)
{
    if (m_store) {
        try {
            m_store->ScriviParametroOstrel(m_store->Ditta, nome, valore);
        } catch (const db::Error &e) {
            platform::error(QStringLiteral("Impossibile salvare il parametro \"%1\":").arg(nome), e.message());
        }
        return;
    }
    platform::IniFile(m_file).writeString(m_ditta, nome, valore);
}

// The parent folder of the host folder, always ending with a separator so the relative paths below
// can be appended directly.
static QString cartellaSopraHost()
{
    QDir d(platform::toNativeLocal(platform::hostDir()));
    d.cdUp();
    return platform::ensureTrailingSeparator(d.path());
}

QString cartellaModelliUnione()
{
    return cartellaSopraHost() + QStringLiteral("dati/macro_libre_office/");
}

QString fileEsportazioneUnione()
{
    return cartellaSopraHost() + QStringLiteral("dati/export_xls/temp_export.xlsx");
}

// Order matters: settings are loaded after the controls exist, and applicaRegoleTipo(0) runs
// before the first show. While m_mostrato is still false, it starts from the given name rather
// than from the edit box.
TQIBEspForm::TQIBEspForm(QWidget *owner, params::TTabXForm *store, const QString &ditta, const QString &dirLavoro,
                         const QString &separatore, const QString &nomeFile, const QString &fileImpostazioni)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_impostazioni(store, ditta, fileImpostazioni)
{
    Q_UNUSED(dirLavoro);
    setObjectName(QStringLiteral("TQIBEspForm"));
    setWindowTitle(QStringLiteral("Esporta - Ditta: ") + ditta);
    setModal(true);
    disponiControlli(creaControlli());
    collegaControlli();
    caricaImpostazioni(nomeFile, separatore);
    // The rules of the first type.
    applicaRegoleTipo(0);
    // Every control keeps its place whatever the type hides and whatever a
    // warning does: a dialog that laid itself out again moved its buttons
    // and fields under the user's pointer and typing.
    for (QWidget *w :
         std::initializer_list<QWidget *>{ButtonSeparatore, EditSeparatore, ButtonLunghezzaFissa, CheckStampaMemoEstesi,
                                          CheckRTFInChiaro, ButtonPercorso, EditPercorso, CheckSaltaIntestazioni,
                                          LabelTagSostRitornoCapo, EditTagSostRitornoCapo, CheckQualificaCampi}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    // Together with the retained sizes above, a fixed size constraint keeps the dialog from
    // growing or shrinking as controls are hidden.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QGroupBox *TQIBEspForm::creaControlli()
{
    // Buttons are not auto-default, so Enter in an edit box does not press an export button.
    auto bottone = [this](QPushButton *&b, const char *nome, const QString &testo) {
        b = new QPushButton(testo, this);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
    };
    auto casella = [this](QLineEdit *&e, const char *nome) {
        e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
    };
    auto spunta = [this](QCheckBox *&c, const char *nome, const QString &testo) {
        c = new QCheckBox(testo, this);
        c->setObjectName(QLatin1String(nome));
    };
    bottone(ButtonNomeFile, "ButtonNomeFile", QStringLiteral("Nome del File"));
    casella(EditNomeFile, "EditNomeFile");
    EditNomeFile->setMaxLength(64);
    bottone(ButtonPercorso, "ButtonPercorso", QStringLiteral("&Selez.Percorso"));
    casella(EditPercorso, "EditPercorso");
    bottone(ButtonEsegExcel, "ButtonEsegExcel", QStringLiteral("&Eseguibile Excel"));
    casella(EditEseguibileExcel, "EditEseguibileExcel");
    bottone(ButtonExcelPreimpostato, "ButtonExcelPreimpostato", QStringLiteral("Excel preimpostato"));
    casella(EditExcelPreimpostato, "EditExcelPreimpostato");
    bottone(ButtonSeparatore, "ButtonSeparatore", QStringLiteral("Simbolo di separazione campi"));
    casella(EditSeparatore, "EditSeparatore");
    EditSeparatore->setMaxLength(1);
    spunta(ButtonLunghezzaFissa, "ButtonLunghezzaFissa", QStringLiteral("Imposta i campi a lunghezza fissa"));
    spunta(CheckStampaMemoEstesi, "CheckStampaMemoEstesi", QStringLiteral("Esporta campi memo estesi"));
    LabelTagSostRitornoCapo =
        new QLabel(QStringLiteral("Tag (opzionale) per sostituzione ritorno a capo nei memo:"), this);
    LabelTagSostRitornoCapo->setObjectName(QStringLiteral("LabelTagSostRitornoCapo"));
    casella(EditTagSostRitornoCapo, "EditTagSostRitornoCapo");
    spunta(CheckRTFInChiaro, "CheckRTFInChiaro", QStringLiteral("Esporta memo RTF in chiaro"));
    spunta(CheckSaltaIntestazioni, "CheckSaltaIntestazioni", QStringLiteral("Non riportare le intestazioni colonne"));
    spunta(CheckQualificaCampi, "CheckQualificaCampi",
           QStringLiteral("Riporta intestazioni colonne con qualif. campi"));
    bottone(OKBtn, "OKBtn", QStringLiteral("Esporta semplice"));
    bottone(BitBtnApriExcel, "BitBtnApriExcel", QStringLiteral("Apri foglio calcolo"));
    bottone(ButtonApriExcelUnione, "ButtonApriExcelUnione", QStringLiteral("Apri foglio calcolo con unione"));
    bottone(CancelBtn, "CancelBtn", QStringLiteral("Chiudi"));

    auto *gruppo = new QGroupBox(QStringLiteral("Tipo export"), this);
    gruppo->setObjectName(QStringLiteral("GroupTipoExport"));
    EditTipoExport = new QButtonGroup(this);
    EditTipoExport->setObjectName(QStringLiteral("EditTipoExport"));
    auto *gl = new QVBoxLayout(gruppo);
    // Each radio button's id equals its index, which is the type number used by applicaRegoleTipo,
    // m_tipo and EditTipoExportClick.
    for (int i = 0; i < kTipiExport; ++i) {
        auto *r = new QRadioButton(didascaliaTipo(TipoExport(i)), gruppo);
        r->setObjectName(QStringLiteral("TipoExport%1").arg(i));
        EditTipoExport->addButton(r, i);
        gl->addWidget(r);
    }
    // Type 0 starts checked to match the applicaRegoleTipo(0) call in the constructor.
    EditTipoExport->button(0)->setChecked(true);
    return gruppo;
}

void TQIBEspForm::disponiControlli(QGroupBox *gruppo)
{
    auto *grid = new QGridLayout;
    int row = 0;
    grid->addWidget(ButtonNomeFile, row, 0);
    grid->addWidget(EditNomeFile, row++, 1);
    grid->addWidget(ButtonPercorso, row, 0);
    grid->addWidget(EditPercorso, row++, 1);
    grid->addWidget(ButtonEsegExcel, row, 0);
    grid->addWidget(EditEseguibileExcel, row++, 1);
    grid->addWidget(ButtonExcelPreimpostato, row, 0);
    grid->addWidget(EditExcelPreimpostato, row++, 1);
    grid->addWidget(ButtonSeparatore, row, 0);
    grid->addWidget(EditSeparatore, row++, 1);
    grid->addWidget(ButtonLunghezzaFissa, row++, 0, 1, 2);
    grid->addWidget(CheckStampaMemoEstesi, row++, 0, 1, 2);
    grid->addWidget(LabelTagSostRitornoCapo, row, 0);
    grid->addWidget(EditTagSostRitornoCapo, row++, 1);
    grid->addWidget(CheckRTFInChiaro, row++, 0, 1, 2);
    grid->addWidget(CheckSaltaIntestazioni, row++, 0, 1, 2);
    grid->addWidget(CheckQualificaCampi, row++, 0, 1, 2);

    grid->setColumnStretch(1, 1);
    for (QLineEdit *e : {EditNomeFile, EditPercorso, EditEseguibileExcel, EditExcelPreimpostato})
        e->setMinimumWidth(320);
    EditSeparatore->setMaximumWidth(40);
    EditTagSostRitornoCapo->setMaximumWidth(120);

    auto *centro = new QHBoxLayout;
    centro->addLayout(grid, 1);
    centro->addWidget(gruppo);
    auto *bottoni = new QHBoxLayout;
    bottoni->addWidget(OKBtn);
    bottoni->addWidget(BitBtnApriExcel);
    bottoni->addWidget(ButtonApriExcelUnione);
    bottoni->addStretch(1);
    bottoni->addWidget(CancelBtn);
    auto *main = new QVBoxLayout(this);
    main->addLayout(centro);
    main->addLayout(bottoni);
}

void TQIBEspForm::collegaControlli()
{
    connect(ButtonNomeFile, &QPushButton::clicked, this, [this] { EditNomeFile->setFocus(); });
    connect(ButtonSeparatore, &QPushButton::clicked, this, [this] { EditSeparatore->setFocus(); });
    connect(ButtonPercorso, &QPushButton::clicked, this, &TQIBEspForm::ButtonPercorsoClick);
    connect(ButtonEsegExcel, &QPushButton::clicked, this, &TQIBEspForm::ButtonEsegExcelClick);
    connect(ButtonExcelPreimpostato, &QPushButton::clicked, this, &TQIBEspForm::ButtonExcelPreimpostatoClick);
    connect(ButtonLunghezzaFissa, &QCheckBox::clicked, this, &TQIBEspForm::ButtonLunghezzaFissaClick);
    connect(CheckStampaMemoEstesi, &QCheckBox::clicked, this, &TQIBEspForm::CheckStampaMemoEstesiClick);
    connect(CheckSaltaIntestazioni, &QCheckBox::clicked, this, &TQIBEspForm::CheckSaltaIntestazioniClick);
    connect(EditTipoExport, &QButtonGroup::idClicked, this, &TQIBEspForm::EditTipoExportClick);
    connect(OKBtn, &QPushButton::clicked, this, &TQIBEspForm::OKBtnClick);
    connect(BitBtnApriExcel, &QPushButton::clicked, this, &TQIBEspForm::BitBtnApriExcelClick);
    connect(ButtonApriExcelUnione, &QPushButton::clicked, this, &TQIBEspForm::ButtonApriExcelUnioneClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TQIBEspForm::CancelBtnClick);
}

// Run once from the constructor, before any type rules are applied.
void TQIBEspForm::caricaImpostazioni(const QString &nomeFile, const QString &separatore)
{
    // 1. The name (its extension made ".CSV") and the separator.
    m_nomeDato = nomeFile.isEmpty() ? nomeFile : conEstensione(nomeFile, QStringLiteral(".CSV"));
    EditNomeFile->setText(m_nomeDato);
    EditSeparatore->setText(separatore);
    // 2. The stored settings.
    QString cartella = m_impostazioni.leggi(kDirExport);
    // Export folder first, then the temporary-tables folder, then the bin folder; the first
    // non-empty one wins.
    if (cartella.isEmpty())
        cartella = m_impostazioni.leggi(kDirTemp);
    if (cartella.isEmpty())
        cartella = m_impostazioni.leggi(kDirBin);
    EditPercorso->setText(cartella);
    EditEseguibileExcel->setText(m_impostazioni.leggi(kProgrammaExcel));
    EditExcelPreimpostato->setText(m_impostazioni.leggi(kExcelPreimpostato));
    // Only the exact stored text "Si" turns the memo option on; anything else, including an empty
    // value, leaves it off.
    m_memoEstesi = m_impostazioni.leggi(kStampaMemoEstesi) == QLatin1String("Si");
    CheckStampaMemoEstesi->setChecked(m_memoEstesi);
    m_tag = m_impostazioni.leggi(kStampaMemoEstesiTag);
    EditTagSostRitornoCapo->setText(m_tag);
    // Hidden at first; applicaRegoleTipo and CheckStampaMemoEstesiClick show it only while
    // extended memos are checked.
    CheckRTFInChiaro->setVisible(false);
}

// Once shown, later type changes start from whatever the user has typed instead of the name given
// to the constructor.
void TQIBEspForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_mostrato = true;
}

// Rewrites the file name for the type and shows or enables only the controls that type uses.
// Example: with "DATI.CSV", type 2 gives "DATI.xls" and a later type 3 gives "DATI.xlsx".
void TQIBEspForm::applicaRegoleTipo(int tipo)
{
    m_tipo = tipo;
    const QString partenza = m_mostrato ? EditNomeFile->text() : m_nomeDato;
    switch (tipo) {
    case 0: EditNomeFile->setText(partenza); break;
    // Type 1 names a table. Because m_nomeDato carries ".CSV" whenever it is not empty, this gives
    // "EXPORT" unless no name was given at all.
    case 1: EditNomeFile->setText(haEstensione(m_nomeDato) ? QStringLiteral("EXPORT") : m_nomeDato); break;
    case 2:
    case 4:
    case 5:
    case 6: EditNomeFile->setText(conEstensione(partenza, QStringLiteral(".xls"))); break;
    default: EditNomeFile->setText(conEstensione(partenza, QStringLiteral(".xlsx"))); break;
    }
    const bool testo = tipo == 0;
    for (QWidget *w : std::initializer_list<QWidget *>{ButtonSeparatore, EditSeparatore, ButtonLunghezzaFissa,
                                                       CheckStampaMemoEstesi})
        w->setVisible(testo);
    // The RTF option exists only for types up to 5, and only with extended memos checked.
    CheckRTFInChiaro->setVisible(tipo <= 5 && CheckStampaMemoEstesi->isChecked());
    ButtonPercorso->setVisible(tipo != 1);
    EditPercorso->setVisible(tipo != 1);
    // Type 1 writes into a table, so the folder is hidden and disabled and chiudiCon leaves it out
    // of the output name.
    EditPercorso->setEnabled(tipo != 1);
    ButtonPercorso->setEnabled(tipo != 1);
    ButtonNomeFile->setText(tipo == 1 ? QStringLiteral("Nome Tabella") : QStringLiteral("Nome del File"));
    CheckSaltaIntestazioni->setVisible(testo);
    LabelTagSostRitornoCapo->setVisible(tipo <= 5);
    EditTagSostRitornoCapo->setVisible(tipo <= 5);
    // Qualified headers are pointless when a text export skips its headers, so the option hides in
    // that case.
    CheckQualificaCampi->setVisible(tipo <= 5 && !(testo && CheckSaltaIntestazioni->isChecked()));
    ButtonApriExcelUnione->setEnabled(tipo == 2 || tipo == 3 || tipo == 7);
    BitBtnApriExcel->setEnabled(tipo >= 2);
}

void TQIBEspForm::EditTipoExportClick(int tipo)
{
    // idClicked has already checked the button when the user clicks; setting it here lets code
    // call this slot with any type and keep the radio group in step.
    if (EditTipoExport->checkedId() != tipo)
        EditTipoExport->button(tipo)->setChecked(true);
    applicaRegoleTipo(tipo);
}

void TQIBEspForm::ButtonPercorsoClick()
{
    const auto scelta = platform::fileDialogs().chooseDirectory(QStringLiteral("Selez.Percorso"), EditPercorso->text());
    if (!scelta)
        return;
    QString cartella = *scelta;
    // The chosen folder always ends with the platform's separator, so chiudiCon can append the
    // file name to it.
    if (!cartella.endsWith(QLatin1Char('/')) && !cartella.endsWith(QLatin1Char('\\')))
        cartella += QDir::separator() == QLatin1Char('\\') ? QLatin1Char('\\') : QLatin1Char('/');
    EditPercorso->setText(cartella);
    // The folder is saved at once, not only when the dialog closes, so it is kept even after
    // Chiudi.
    m_impostazioni.scrivi(kDirExport, cartella);
}

void TQIBEspForm::ButtonEsegExcelClick()
{
    const QString attuale = EditEseguibileExcel->text();
    const QString calc = programmaLibreOfficeCalc();
    // A found Calc is offered only when the current program is empty or missing. If the user
    // declines, the file chooser opens as usual.
    if ((attuale.isEmpty() || !esiste(attuale)) && !calc.isEmpty()) {
        QStringList righe;
        if (!attuale.isEmpty())
            righe << QStringLiteral("\"%1\" non trovato").arg(attuale);
        righe << QStringLiteral("Ho trovato libreoffice calc in questo percorso: ") + calc
              << QStringLiteral("Posso impostarlo?") << QStringLiteral("YES - Imposta")
              << QStringLiteral("NO - Scelgo io");
        if (platform::confirm(righe.join(QStringLiteral("\r")))) {
            EditEseguibileExcel->setText(calc);
            return;
        }
    }
#ifdef Q_OS_WIN
    const QString filtro = QStringLiteral("File exe|*.exe");
#else
    const QString filtro = QStringLiteral("Tutti i file|*.*");
#endif
    // The chooser starts in the folder of the current program.
    const auto scelta =
        platform::fileDialogs().openFile(QStringLiteral("Eseguibile Excel"), QFileInfo(attuale).absolutePath(), filtro);
    if (scelta)
        EditEseguibileExcel->setText(*scelta);
}

void TQIBEspForm::ButtonExcelPreimpostatoClick()
{
    const auto scelta = platform::fileDialogs().openFile(
        QStringLiteral("Excel preimpostato"), QFileInfo(EditExcelPreimpostato->text()).absolutePath(),
        QStringLiteral("Fogli di calcolo|*.xls;*.xlsx;*.xlsm;*.ods|Tutti i file|*.*"));
    if (scelta)
        EditExcelPreimpostato->setText(*scelta);
}

void TQIBEspForm::ButtonLunghezzaFissaClick()
{
    // Swaps ';' and '|' only when the separator still holds the other mode's default; a separator
    // the user chose stays as it is.
    if (ButtonLunghezzaFissa->isChecked() && EditSeparatore->text() == QLatin1String(";"))
        EditSeparatore->setText(QStringLiteral("|"));
    else if (!ButtonLunghezzaFissa->isChecked() && EditSeparatore->text() == QLatin1String("|"))
        EditSeparatore->setText(QStringLiteral(";"));
}

void TQIBEspForm::CheckStampaMemoEstesiClick()
{
    CheckRTFInChiaro->setVisible(CheckStampaMemoEstesi->isChecked() && m_tipo <= 5);
}

void TQIBEspForm::CheckSaltaIntestazioniClick()
{
    if (CheckSaltaIntestazioni->isChecked()) {
        CheckQualificaCampi->setChecked(false);
        CheckQualificaCampi->setVisible(false);
    } else {
        // Unticking "skip headers" brings qualified headers back only for types up to 5, the same
        // rule applicaRegoleTipo uses.
        CheckQualificaCampi->setVisible(m_tipo <= 5);
    }
}

// Only types 6 and 7 need a working spreadsheet program. False keeps the dialog open, after the
// user has declined the found Calc or been warned.
bool TQIBEspForm::VerificaEseguibileExcel()
{
    if (m_tipo != 6 && m_tipo != 7)
        return true;
    const QString programma = EditEseguibileExcel->text();
    if (!programma.isEmpty() && esiste(programma))
        return true;
    QStringList righe;
    if (!programma.isEmpty())
        righe << QStringLiteral("Eseguibile Excel \"%1\" non trovato").arg(programma);
    // Whatever the machine has is offered by where it is: the user answers
    // a question instead of looking for a program.
    const QString calc = programmaLibreOfficeCalc();
    if (!calc.isEmpty()) {
        righe << QStringLiteral("LibreOffice trovato in \"%1\"").arg(calc)
              << QStringLiteral("Lo imposto come eseguibile Excel e procedo?");
        // Declining the offer returns false without the warning below, so the user stays in the
        // dialog to set the program by hand.
        if (!platform::confirm(righe.join(QStringLiteral("\r"))))
            return false;
        EditEseguibileExcel->setText(calc);
        return true;
    }
    if (programma.isEmpty())
        righe << QStringLiteral("Eseguibile Excel non indicato");
    righe << QStringLiteral("LibreOffice non è installato in questo computer (cercato nel percorso dei programmi e "
                            "nelle sue cartelle di installazione)")
          << QStringLiteral("Si prega di impostare un programma valido eseguibile Excel da aprire (Libre Office Calc) "
                            "nell'apposita sezione");
    platform::warning(righe.join(QStringLiteral("\r")));
    return false;
}

// Every export button ends here: it captures the fields before done() closes the dialog, so
// opzioniTesto() and NomeFile() still answer afterwards.
void TQIBEspForm::chiudiCon(int risultato)
{
    m_risultato = risultato;
    // A folder typed without its final separator still names the folder.
    m_nomeFileUscita = platform::ensureTrailingSeparator(EditPercorso->text()) + EditNomeFile->text();
    // For type 1 the output name is the bare table name, with no folder.
    if (m_tipo == 1)
        m_nomeFileUscita = EditNomeFile->text();
    m_separatoreUscita = EditSeparatore->text();
    m_memoEstesi = CheckStampaMemoEstesi->isChecked();
    m_tag = EditTagSostRitornoCapo->text();
    salvaImpostazioni();
    done(risultato);
}

// Called both on export and on Chiudi, so the memo, tag and program choices are kept however the
// dialog closes.
void TQIBEspForm::salvaImpostazioni()
{
    m_impostazioni.scrivi(kStampaMemoEstesi, m_memoEstesi ? QStringLiteral("Si") : QStringLiteral("No"));
    m_impostazioni.scrivi(kStampaMemoEstesiTag, EditTagSostRitornoCapo->text());
    m_impostazioni.scrivi(kProgrammaExcel, EditEseguibileExcel->text());
    m_impostazioni.scrivi(kExcelPreimpostato, EditExcelPreimpostato->text());
}

void TQIBEspForm::OKBtnClick()
{
    if (!VerificaEseguibileExcel())
        return;
    // A table's name is checked while it can still be corrected.
    if (m_tipo == 1) {
        const QString motivo = core::motivoNomeTabella(EditNomeFile->text());
        if (!motivo.isEmpty()) {
            platform::warning(motivo);
            EditNomeFile->setFocus();
            EditNomeFile->selectAll();
            return;
        }
    }
    chiudiCon(EsportaSemplice);
}

void TQIBEspForm::BitBtnApriExcelClick()
{
    if (!VerificaEseguibileExcel())
        return;
        // Without a program the desktop's opener is used outside Windows.
#ifdef Q_OS_WIN
    if (EditEseguibileExcel->text().isEmpty()) {
        platform::showMessage(QStringLiteral("Impostare prima l'eseguibile Excel"));
        return;
    }
#endif
    chiudiCon(ApriFoglioCalcolo);
}

void TQIBEspForm::ButtonApriExcelUnioneClick()
{
    if (!VerificaEseguibileExcel())
        return;
    const QString modello = EditExcelPreimpostato->text();
    if (!esiste(modello)) {
        platform::warning(QStringLiteral("Excel preimpostato \"%1\" non trovato").arg(modello));
        return;
    }
    // A template open in another session is refused, since the merge reads it.
    if (fileInUso(modello)) {
        platform::warning(QStringLiteral("Excel preimpostato \"%1\" aperto in un'altra sessione").arg(modello));
        return;
    }
    // Types 6 and 7 merge only with templates stored in cartellaModelliUnione(); folders are
    // compared case-insensitively after cleaning the paths.
    if (m_tipo == 6 || m_tipo == 7) {
        const QString cartella = cartellaModelliUnione();
        const QString delModello = QFileInfo(platform::toNativeLocal(modello)).absolutePath();
        if (QDir::cleanPath(delModello).compare(QDir::cleanPath(platform::toNativeLocal(cartella)), Qt::CaseInsensitive)
            != 0) {
            platform::warning(
                QStringLiteral("Attenzione: l'unione con LibreOffice funziona solo con template salvati in \"%1\"")
                    .arg(senzaSeparatoreFinale(cartella)));
            return;
        }
        const QString unione = fileEsportazioneUnione();
        // Any other output path is replaced by the fixed merge file. The folder and name boxes are
        // rewritten so that chiudiCon builds exactly that path.
        if (QDir::cleanPath(platform::toNativeLocal(EditPercorso->text() + EditNomeFile->text()))
            != QDir::cleanPath(platform::toNativeLocal(unione))) {
            platform::warning(QStringLiteral("Attenzione: sto creando un foglio di calcolo unendo un template che "
                                             "contiene macro e pivot, l'export avverrà su \"%1\"")
                                  .arg(unione));
            EditPercorso->setText(platform::extractFilePath(unione));
            EditNomeFile->setText(platform::extractFileName(unione));
        }
    }
    chiudiCon(ApriFoglioCalcoloUnione);
}

// Chiudi skips chiudiCon, so the output name and separator are not captured, but the settings are
// still saved.
void TQIBEspForm::CancelBtnClick()
{
    m_risultato = Chiudi;
    m_tag = EditTagSostRitornoCapo->text();
    salvaImpostazioni();
    done(Chiudi);
}

OpzioniTesto TQIBEspForm::opzioniTesto() const
{
    OpzioniTesto o;
    // After closing, the separator captured by chiudiCon is used; before that, the live edit box.
    // Only its first character counts, and an empty one becomes ';'.
    const QString sep = m_separatoreUscita.isEmpty() ? EditSeparatore->text() : m_separatoreUscita;
    o.separatore = sep.isEmpty() ? QLatin1Char(';') : sep.at(0);
    o.lunghezzaFissa = ButtonLunghezzaFissa->isChecked();
    o.memoEstesi = CheckStampaMemoEstesi->isChecked();
    o.tagRitornoCapo = EditTagSostRitornoCapo->text();
    o.rtfInChiaro = o.memoEstesi && CheckRTFInChiaro->isChecked();
    // Header skipping applies to text exports (type 0) only. Qualified headers are then always
    // off, whatever their box says.
    o.saltaIntestazioni = m_tipo == 0 && CheckSaltaIntestazioni->isChecked();
    o.qualificaCampi = CheckQualificaCampi->isChecked() && !o.saltaIntestazioni;
    return o;
}

// This and the getters below read the live controls, so they are valid while the dialog object
// exists, after closing too.
QString TQIBEspForm::programmaExcel() const
{
    return EditEseguibileExcel->text();
}

QString TQIBEspForm::excelPreimpostato() const
{
    return EditExcelPreimpostato->text();
}

QString TQIBEspForm::percorso() const
{
    return EditPercorso->text();
}

} // namespace vardof::output
