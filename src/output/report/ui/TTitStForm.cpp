/*
 * Builds the print options dialog for one company, each group of controls made by its own helper
 * in the constructor and filled from the company's section of the settings file (ostrel.ini when
 * none is given). The three print-kind buttons drive RadioGroup1Click, which shows or hides
 * options, resets the report name and sets the font the chooser starts from; it touches every
 * control, so the constructor calls it only after all of them exist. m_fontScelto is the shared
 * font state: the grid font for kind 0, Courier New 8 for kind 1, or whatever the chooser
 * returned, and fontStampa reads it. Settings are written only by OK; Cancel just rejects.
 */
#include "output/report/ui/TTitStForm.h"

#include "platform/FileDialogs.h"
#include "platform/IniFile.h"
#include "platform/Messages.h"
#include "platform/Services.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vardof::output::report {

TTitStForm::TTitStForm(QWidget *owner, const QString &ditta, const QString &cartellaBin,
                       const QString &fileImpostazioni)
    : QDialog(owner)
    , m_ditta(ditta)
    , m_bin(cartellaBin)
    , m_file(fileImpostazioni.isEmpty() ? QStringLiteral("ostrel.ini") : fileImpostazioni)
    , m_fontScelto(QStringLiteral("Arial"), 10)
    , m_fontGriglia(QStringLiteral("Arial"), 8)
{
    setObjectName(QStringLiteral("TTitStForm"));
    setWindowTitle(QStringLiteral("Stampa - Ditta: ") + ditta);
    auto *v = new QVBoxLayout(this);
    v->addLayout(creaTitoloNote());
    v->addWidget(creaTipo());
    creaOpzioni(v);
    v->addLayout(creaReport());
    v->addLayout(creaBottoni());

    // A stored 1 checks the simple kind and 2 the third kind; any other value, including the 0
    // used when the key is missing, checks the advanced kind.
    const int tipo = platform::IniFile(m_file).readInteger(m_ditta, QStringLiteral("TipoStampa"), 0);
    (tipo == 1 ? RadioSemplice : tipo == 2 ? RadioCrystal : RadioAvanzato)->setChecked(true);
    // RadioGroup1Click overwrites the report name (cleared for kinds 0 and 1, set to TEXT for kind
    // 2), so the name loaded from ReportQuery is kept here first.
    const QString nome = EditNomeReport->text();
    RadioGroup1Click();
    EditNomeReport->setText(nome); // the saved name stays until the user changes the kind
    // The size is fixed to what the controls left visible by the chosen kind need, so the user
    // cannot resize the dialog.
    setFixedSize(sizeHint());
    EditTitolo->setFocus();
}

QLayout *TTitStForm::creaTitoloNote()
{
    auto *form = new QFormLayout;
    EditTitolo = new QLineEdit(this);
    EditTitolo->setObjectName(QStringLiteral("EditTitolo"));
    // The default note comes from NoteStampaDefault, empty when the key is missing; OK writes the
    // edited text back.
    EditNoteDefault = new QLineEdit(leggi(QStringLiteral("NoteStampaDefault"), QString()), this);
    EditNoteDefault->setObjectName(QStringLiteral("EditNoteDefault"));
    form->addRow(QStringLiteral("Titolo:"), EditTitolo);
    form->addRow(QStringLiteral("Note:"), EditNoteDefault);
    return form;
}

// The three kinds of print; which one is chosen is set once every control
// is there, since the choice shows and hides them.
QWidget *TTitStForm::creaTipo()
{
    RadioGroup1 = new QGroupBox(QStringLiteral("Tipo stampa"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto *g1 = new QVBoxLayout(RadioGroup1);
    RadioAvanzato = new QRadioButton(QStringLiteral("Avanzato personalizzabile (tecn. Combit (R))"), RadioGroup1);
    RadioSemplice = new QRadioButton(QStringLiteral("Semplice personalizzabile (tecn. Combit (R))"), RadioGroup1);
    RadioCrystal = new QRadioButton(QStringLiteral("Semplice/Veloce (tecn. Cristal Report (TM))"), RadioGroup1);
    for (QRadioButton *r : {RadioAvanzato, RadioSemplice, RadioCrystal}) {
        g1->addWidget(r);
        connect(r, &QRadioButton::clicked, this, &TTitStForm::RadioGroup1Click);
    }
    return RadioGroup1;
}

// Page numbers, whole memos, lines per page and orientation, as the
// company's settings left them.
void TTitStForm::creaOpzioni(QBoxLayout *v)
{
    CheckNumeraPagine = new QCheckBox(QStringLiteral("Numera pagine"), this);
    CheckNumeraPagine->setObjectName(QStringLiteral("CheckNumeraPagine"));
    CheckNumeraPagine->setChecked(true);
    CheckStampaMemoEstesi = new QCheckBox(QStringLiteral("Stampa campi memo estesi"), this);
    CheckStampaMemoEstesi->setObjectName(QStringLiteral("CheckStampaMemoEstesi"));
    // The setting is stored as the words Si or No; any other stored text leaves the box unchecked.
    CheckStampaMemoEstesi->setChecked(leggi(QStringLiteral("StampaMemoEstesi"), QStringLiteral("No"))
                                      == QLatin1String("Si"));
    v->addWidget(CheckNumeraPagine);
    v->addWidget(CheckStampaMemoEstesi);

    auto *righe = new QHBoxLayout;
    Label3 = new QLabel(QStringLiteral("Numero righe per pagina:"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    // Lines per page are kept as free text with 50 as the default; nothing here checks that the
    // text is a number, and OK writes it back as typed.
    EditNumeroRigheStQuery = new QLineEdit(leggi(QStringLiteral("RigheStampaQuery"), QStringLiteral("50")), this);
    EditNumeroRigheStQuery->setObjectName(QStringLiteral("EditNumeroRigheStQuery"));
    righe->addWidget(Label3);
    righe->addWidget(EditNumeroRigheStQuery);
    v->addLayout(righe);

    // Untitled orientation group: a stored OrientamentoStampa of 1 checks landscape, any other
    // value (0 when missing) checks portrait.
    RadioGroup2 = new QGroupBox(this);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    auto *g2 = new QVBoxLayout(RadioGroup2);
    RadioVerticale = new QRadioButton(QStringLiteral("Stampa Verticale"), RadioGroup2);
    RadioOrizzontale = new QRadioButton(QStringLiteral("Stampa Orizzontale"), RadioGroup2);
    g2->addWidget(RadioVerticale);
    g2->addWidget(RadioOrizzontale);
    (platform::IniFile(m_file).readInteger(m_ditta, QStringLiteral("OrientamentoStampa"), 0) == 1 ? RadioOrizzontale
                                                                                                  : RadioVerticale)
        ->setChecked(true);
    v->addWidget(RadioGroup2);
}

QLayout *TTitStForm::creaReport()
{
    auto *report = new QHBoxLayout;
    report->addWidget(new QLabel(QStringLiteral("Nome file report:"), this));
    // Starts from the saved ReportQuery name, which the constructor protects from the first
    // RadioGroup1Click.
    EditNomeReport = new QLineEdit(leggi(QStringLiteral("ReportQuery"), QString()), this);
    EditNomeReport->setObjectName(QStringLiteral("EditNomeReport"));
    report->addWidget(EditNomeReport);
    ButtonSfoglia = new QPushButton(QStringLiteral("Sfoglia"), this);
    ButtonSfoglia->setObjectName(QStringLiteral("ButtonSfoglia"));
    report->addWidget(ButtonSfoglia);
    connect(ButtonSfoglia, &QPushButton::clicked, this, &TTitStForm::ButtonSfogliaClick);
    return report;
}

QLayout *TTitStForm::creaBottoni()
{
    auto *bottoni = new QHBoxLayout;
    ButtonFontStampa = new QPushButton(QStringLiteral("Font"), this);
    ButtonFontStampa->setObjectName(QStringLiteral("ButtonFontStampa"));
    ButtonEditReport = new QPushButton(QStringLiteral("Edita report"), this);
    ButtonEditReport->setObjectName(QStringLiteral("ButtonEditReport"));
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    // As the default button, OK is pressed by Enter in any of the line edits.
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    for (QPushButton *b : {ButtonFontStampa, ButtonEditReport})
        bottoni->addWidget(b);
    bottoni->addStretch();
    bottoni->addWidget(ButtonOK);
    bottoni->addWidget(ButtonCancel);

    connect(ButtonOK, &QPushButton::clicked, this, &TTitStForm::ButtonOKClick);
    // Cancel closes without writing any setting.
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonFontStampa, &QPushButton::clicked, this, &TTitStForm::ButtonFontStampaClick);
    connect(ButtonEditReport, &QPushButton::clicked, this, &TTitStForm::ButtonEditReportClick);
    return bottoni;
}

// Each call opens the settings file again and reads the key from the company's section, returning
// predefinito when the key is absent.
QString TTitStForm::leggi(const QString &chiave, const QString &predefinito) const
{
    return platform::IniFile(m_file).readString(m_ditta, chiave, predefinito);
}

// The chosen font follows the grid font only while the advanced kind is selected; under the other
// kinds the font they set is kept, and switching to kind 0 later copies m_fontGriglia anyway.
void TTitStForm::setFontGriglia(const QFont &font)
{
    m_fontGriglia = font;
    if (tipoStampa() == 0)
        m_fontScelto = font;
}

// 0 = advanced, 1 = simple, 2 = third button, the same numbers stored under TipoStampa; with no
// button checked the result is 0.
int TTitStForm::tipoStampa() const
{
    return RadioSemplice->isChecked() ? 1 : RadioCrystal->isChecked() ? 2 : 0;
}

bool TTitStForm::orizzontale() const
{
    return RadioOrizzontale->isChecked();
}

// Only the family, size and style come from the chosen font; the colour is the dialog palette's
// window-text colour, and a font with no point size (pointSize -1) is reported as 8 points.
FontStampa TTitStForm::fontStampa() const
{
    FontStampa f;
    f.nome = m_fontScelto.family();
    f.punti = m_fontScelto.pointSize() > 0 ? m_fontScelto.pointSize() : 8;
    const QColor c = palette().color(QPalette::WindowText);
    f.rosso = c.red();
    f.verde = c.green();
    f.blu = c.blue();
    f.grassetto = m_fontScelto.bold();
    f.corsivo = m_fontScelto.italic();
    f.sottolineato = m_fontScelto.underline();
    f.barrato = m_fontScelto.strikeOut();
    return f;
}

// Plain concatenation, so m_bin must end with a separator: "bin/" gives "bin/Report".
QString TTitStForm::cartellaReport() const
{
    return m_bin + QStringLiteral("Report");
}

// Kind 0 shows orientation and hides lines per page; kinds 1 and 2 do the reverse; kind 2 also
// hides the font and edit-report buttons.
void TTitStForm::RadioGroup1Click()
{
    const int tipo = tipoStampa();
    ButtonFontStampa->setVisible(tipo != 2);
    ButtonEditReport->setVisible(tipo != 2);
    RadioGroup2->setVisible(tipo == 0);
    Label3->setVisible(tipo != 0);
    EditNumeroRigheStQuery->setVisible(tipo != 0);
    if (tipo == 0) {
        EditNomeReport->clear();
        m_fontScelto = m_fontGriglia;
    } else if (tipo == 1) {
        EditNomeReport->clear();
        m_fontScelto = QFont(QStringLiteral("Courier New"), 8);
    } else {
        // Kind 2 leaves m_fontScelto as the previous kind set it.
        EditNomeReport->setText(QStringLiteral("TEXT"));
    }
    // The window is sized for the controls of one kind: another kind shows
    // more or fewer of them, and a fixed size would squeeze the rest.
    if (layout()) {
        // The layout is activated first so that sizeHint already counts the widgets just shown or
        // hidden.
        layout()->activate();
        setFixedSize(sizeHint());
    }
}

// The browser starts in the report folder with a filter of "description|pattern" pairs chosen by
// the print kind; a file is accepted only when its folder is exactly the report folder, compared
// after path cleaning and ignoring case, so files in subfolders are refused with a warning.
void TTitStForm::ButtonSfogliaClick()
{
    const QString filtro = tipoStampa() == 2
                               ? QStringLiteral("File report Crystal Report (*.rpt)|*.rpt|Tutti i file (*.*)|*.*")
                               : QStringLiteral("File report List & Label (*.lst)|*.lst|Tutti i file (*.*)|*.*");
    const auto scelto = platform::fileDialogs().openFile(QStringLiteral("Sfoglia"), cartellaReport(), filtro);
    if (!scelto)
        return;
    const QFileInfo f(*scelto);
    if (QDir::cleanPath(f.absolutePath())
            .compare(QDir::cleanPath(QFileInfo(cartellaReport()).absoluteFilePath()), Qt::CaseInsensitive)
        != 0) {
        platform::warning(QStringLiteral("Attenzione: Sono ammessi report presenti nella directory ")
                          + cartellaReport());
        return;
    }
    // Only the name is kept, without folder or last suffix: "vendite.2023.lst" becomes
    // "vendite.2023".
    EditNomeReport->setText(f.completeBaseName());
}

void TTitStForm::ButtonFontStampaClick()
{
    // The chooser opens on the current font.
    platform::FontChoice iniziale{m_fontScelto.family(), m_fontScelto.pointSize(), m_fontScelto.bold(),
                                  m_fontScelto.italic(), m_fontScelto.underline(), m_fontScelto.strikeOut()};
    const auto f = platform::fileDialogs().chooseFont(iniziale);
    if (!f)
        return;
    // A size of zero or less from the chooser becomes 8 points.
    QFont q(f->family, f->pointSize > 0 ? f->pointSize : 8);
    q.setBold(f->bold);
    q.setItalic(f->italic);
    q.setUnderline(f->underline);
    q.setStrikeOut(f->strikeOut);
    m_fontScelto = q;
}

void TTitStForm::ButtonEditReportClick()
{
    // With no handler set by the owner, the button does nothing.
    if (editaReport)
        editaReport();
}

// All six keys go to the company's section before accept; the title, page numbering and font are
// not written.
void TTitStForm::ButtonOKClick()
{
    platform::IniFile ini(m_file);
    ini.writeString(m_ditta, QStringLiteral("RigheStampaQuery"), EditNumeroRigheStQuery->text());
    ini.writeString(m_ditta, QStringLiteral("ReportQuery"), EditNomeReport->text());
    ini.writeString(m_ditta, QStringLiteral("NoteStampaDefault"), EditNoteDefault->text());
    ini.writeString(m_ditta, QStringLiteral("StampaMemoEstesi"),
                    CheckStampaMemoEstesi->isChecked() ? QStringLiteral("Si") : QStringLiteral("No"));
    ini.writeInteger(m_ditta, QStringLiteral("TipoStampa"), tipoStampa());
    ini.writeInteger(m_ditta, QStringLiteral("OrientamentoStampa"), orizzontale() ? 1 : 0);
    accept();
}

} // namespace vardof::output::report
