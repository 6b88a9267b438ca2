/*
 * Tests the export dialog TQIBEspForm by building it directly, with no parent, over a temporary
 * folder and a settings file inside it, while scoped scripted services answer file dialogs,
 * messages and program lookups from queues the test fills. Each test writes any settings first,
 * builds the dialog through dialogo(), drives it by calling its click handlers or setting widget
 * text, then checks widget state, Risultato, the values read back and what went into the settings
 * file. Parameterised suites cover the controls each export type shows, the search for the
 * spreadsheet program, and the table name rule. Further tests cover a fixed layout, merging with a
 * template, and the LibreOffice merge output.
 */
#include "output/ui/TQIBEspForm.h"

#include "platform/HostPaths.h"
#include "platform/IniFile.h"
#include "platform/Process.h"
#include "platform/ScriptedFileDialogs.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace vardof::test {
namespace {

using output::TQIBEspForm;

// Finds a child widget by object name. EXPECT_NE records a failure that carries the name but lets
// the test continue, so a renamed widget is reported by name.
template <class T>
T *controllo(QWidget &w, const char *nome)
{
    T *c = w.findChild<T *>(QLatin1String(nome));
    EXPECT_NE(c, nullptr) << nome;
    return c;
}

class EspForm : public ::testing::Test
{
protected:
    // Only the path is computed here. Both ini() and the dialog use this same path, so values the
    // test writes are the ones the dialog loads, and values the dialog saves are the ones the test
    // reads.
    void SetUp() override { m_ini = m_dir.file(QStringLiteral("ostrel.ini")); }
    std::unique_ptr<TQIBEspForm> dialogo(const QString &nome = QStringLiteral("CLIENTI.CSV"))
    {
        // Company "D01", the temporary folder, ";" as separator and the settings path are fixed.
        // The default CLIENTI.CSV is the name that kTipi's expected names are derived from.
        return std::make_unique<TQIBEspForm>(nullptr, nullptr, QStringLiteral("D01"), m_dir.path(), QStringLiteral(";"),
                                             nome, m_ini);
    }
    // A new IniFile over the same path on each call, so every read sees what the dialog has just
    // written.
    platform::IniFile ini() const { return platform::IniFile(m_ini); }

    // Tests queue answers and read recorded messages and processes through this object.
    platform::ScopedServices m_servizi;
    TempDir m_dir;
    QString m_ini;
};

// ---- what each type shows -------------------------------------------------------

struct CasoTipo
{
    // Export type index passed to EditTipoExportClick; kTipi holds 0 through 7.
    int tipo;
    // Expected EditNomeFile text after switching from CLIENTI.CSV. The base name is kept and the
    // extension follows the type, e.g. type 3 gives CLIENTI.xlsx, while type 1 replaces the whole
    // name with EXPORT.
    const char *nomeFile;
    const char *bottoneNome;
    // One flag stands for three widgets: EditSeparatore, ButtonLunghezzaFissa and
    // CheckStampaMemoEstesi.
    bool separatore; // separator, fixed length, memo
    // Checked against EditPercorso being both visible and enabled.
    bool percorso;
    bool salta; // "Non riportare le intestazioni colonne"
    // Covers both EditTagSostRitornoCapo and CheckQualificaCampi.
    bool tag;   // tag, qualified headers
    // Checked as the enabled state of BitBtnApriExcel, not its visibility; unione does the same
    // for ButtonApriExcelUnione.
    bool apri;
    bool unione;
};

// Only type 0 shows the separator group and the header-skip box, only type 1 hides the path, types
// 6 and 7 hide the tag widgets, and merge is enabled only for types 2, 3 and 7.
const CasoTipo kTipi[] = {
    {0, "CLIENTI.CSV", "Nome del File", true, true, true, true, false, false},
    {1, "EXPORT", "Nome Tabella", false, false, false, true, false, false},
    {2, "CLIENTI.xls", "Nome del File", false, true, false, true, true, true},
    {3, "CLIENTI.xlsx", "Nome del File", false, true, false, true, true, true},
    {4, "CLIENTI.xls", "Nome del File", false, true, false, true, true, false},
    {5, "CLIENTI.xls", "Nome del File", false, true, false, true, true, false},
    {6, "CLIENTI.xls", "Nome del File", false, true, false, false, true, false},
    {7, "CLIENTI.xlsx", "Nome del File", false, true, false, false, true, true},
};

class RegoleTipo : public EspForm, public ::testing::WithParamInterface<CasoTipo>
{ };

TEST_P(RegoleTipo, showsItsControls)
{
    const CasoTipo &c = GetParam();
    auto d = dialogo();
    d->EditTipoExportClick(c.tipo);
    // isHidden, not isVisible, because the dialog is never shown. Every child of an unshown window
    // reports isVisible false, while isHidden is true only for widgets the dialog hid itself.
    auto visibile = [&](const char *nome) { return !controllo<QWidget>(*d, nome)->isHidden(); };
    EXPECT_EQ(controllo<QLineEdit>(*d, "EditNomeFile")->text(), QString::fromLatin1(c.nomeFile));
    EXPECT_EQ(controllo<QPushButton>(*d, "ButtonNomeFile")->text(), QString::fromLatin1(c.bottoneNome));
    EXPECT_EQ(visibile("EditSeparatore"), c.separatore);
    EXPECT_EQ(visibile("ButtonLunghezzaFissa"), c.separatore);
    EXPECT_EQ(visibile("CheckStampaMemoEstesi"), c.separatore);
    EXPECT_EQ(visibile("EditPercorso"), c.percorso);
    EXPECT_EQ(controllo<QWidget>(*d, "EditPercorso")->isEnabled(), c.percorso);
    EXPECT_EQ(visibile("CheckSaltaIntestazioni"), c.salta);
    EXPECT_EQ(visibile("EditTagSostRitornoCapo"), c.tag);
    EXPECT_EQ(visibile("CheckQualificaCampi"), c.tag);
    EXPECT_EQ(controllo<QWidget>(*d, "BitBtnApriExcel")->isEnabled(), c.apri);
    EXPECT_EQ(controllo<QWidget>(*d, "ButtonApriExcelUnione")->isEnabled(), c.unione);
    // The code the dialog reports must match output::codiceTipo for the same index, so the dialog
    // and that function agree on every type.
    EXPECT_EQ(d->TipoExportCodice(), output::codiceTipo(output::TipoExport(c.tipo)));
}

INSTANTIATE_TEST_SUITE_P(Tipi, RegoleTipo, ::testing::ValuesIn(kTipi));

TEST_F(EspForm, opensWithItsCaption)
{
    // Written before the dialog is built, because the dialog reads them when it is constructed.
    ini().writeString(QStringLiteral("D01"), QStringLiteral("Directory bin"), QStringLiteral("/bin/"));
    ini().writeString(QStringLiteral("D01"), QStringLiteral("Directory tabelle temporanee"), QStringLiteral("/tmp/"));
    ini().writeString(QStringLiteral("D01"), QStringLiteral("StampaMemoEstesi"), QStringLiteral("Si"));
    ini().writeString(QStringLiteral("D01"), QStringLiteral("StampaMemoEstesiTag"), QStringLiteral("[BR]"));
    auto d = dialogo(QStringLiteral("ordini.txt"));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Esporta - Ditta: D01"));
    // The proposed "ordini.txt" keeps its base name and takes type 0's upper-case CSV extension.
    EXPECT_EQ(controllo<QLineEdit>(*d, "EditNomeFile")->text(), QStringLiteral("ordini.CSV"));
    // With no "Directory export Query" set, the path falls back to the temporary tables folder.
    // The write below shows that the export folder takes precedence once it exists.
    EXPECT_EQ(controllo<QLineEdit>(*d, "EditPercorso")->text(), QStringLiteral("/tmp/"));
    EXPECT_TRUE(controllo<QCheckBox>(*d, "CheckStampaMemoEstesi")->isChecked());
    EXPECT_EQ(controllo<QLineEdit>(*d, "EditTagSostRitornoCapo")->text(), QStringLiteral("[BR]"));
    ini().writeString(QStringLiteral("D01"), QStringLiteral("Directory export Query"), QStringLiteral("/exp/"));
    // A second dialog, built after the write, picks up the new folder.
    EXPECT_EQ(controllo<QLineEdit>(*dialogo(), "EditPercorso")->text(), QStringLiteral("/exp/"));
}

TEST_F(EspForm, fixedLengthAndHeaders)
{
    auto d = dialogo();
    // A checkbox despite its Button prefix, so click() toggles it.
    auto *fissa = controllo<QCheckBox>(*d, "ButtonLunghezzaFissa");
    auto *sep = controllo<QLineEdit>(*d, "EditSeparatore");
    fissa->click();
    // Checking fixed length replaces ";" with "|", and unchecking it restores the ";" given to the
    // constructor.
    EXPECT_EQ(sep->text(), QStringLiteral("|"));
    fissa->click();
    EXPECT_EQ(sep->text(), QStringLiteral(";"));
    sep->setText(QStringLiteral("#"));
    fissa->click();
    // A separator the user typed is left as it is when the box is checked again.
    EXPECT_EQ(sep->text(), QStringLiteral("#"));

    auto *qualifica = controllo<QCheckBox>(*d, "CheckQualificaCampi");
    qualifica->setChecked(true);
    controllo<QCheckBox>(*d, "CheckSaltaIntestazioni")->click();
    // Skipping headers both unchecks and hides the qualified-headers box, so a header option can't
    // remain set with no headers to apply it to.
    EXPECT_FALSE(qualifica->isChecked());
    EXPECT_TRUE(qualifica->isHidden());
    controllo<QCheckBox>(*d, "CheckSaltaIntestazioni")->click();
    EXPECT_FALSE(qualifica->isHidden());

    auto *rtf = controllo<QCheckBox>(*d, "CheckRTFInChiaro");
    // The RTF box appears only after the long-memo box is clicked.
    EXPECT_TRUE(rtf->isHidden());
    controllo<QCheckBox>(*d, "CheckStampaMemoEstesi")->click();
    EXPECT_FALSE(rtf->isHidden());
}

TEST_F(EspForm, closingGivesTheChoiceAndSavesTheSettings)
{
    auto d = dialogo();
    controllo<QLineEdit>(*d, "EditPercorso")->setText(QStringLiteral("/dati/"));
    controllo<QCheckBox>(*d, "CheckStampaMemoEstesi")->setChecked(true);
    controllo<QLineEdit>(*d, "EditTagSostRitornoCapo")->setText(QStringLiteral("<a capo>"));
    controllo<QLineEdit>(*d, "EditEseguibileExcel")->setText(QStringLiteral("/usr/bin/foglio"));
    d->OKBtnClick();
    EXPECT_EQ(d->Risultato(), output::EsportaSemplice);
    // Risultato and QDialog::result carry the same value after OK.
    EXPECT_EQ(d->result(), output::EsportaSemplice);
    // NomeFile joins the path box and the name box, so "/dati/" plus CLIENTI.CSV gives
    // "/dati/CLIENTI.CSV".
    EXPECT_EQ(d->NomeFile(), QStringLiteral("/dati/CLIENTI.CSV"));
    EXPECT_EQ(d->Separatore(), QStringLiteral(";"));
    EXPECT_TRUE(d->StampaMemoEstesi());
    // OK saves the memo choice, its tag and the program path to the settings file.
    EXPECT_EQ(ini().readString(QStringLiteral("D01"), QStringLiteral("StampaMemoEstesi")), QStringLiteral("Si"));
    EXPECT_EQ(ini().readString(QStringLiteral("D01"), QStringLiteral("StampaMemoEstesiTag")),
              QStringLiteral("<a capo>"));
    EXPECT_EQ(ini().readString(QStringLiteral("D01"), QStringLiteral("Programma riferimento Excel")),
              QStringLiteral("/usr/bin/foglio"));

    auto d1 = dialogo();
    controllo<QLineEdit>(*d1, "EditPercorso")->setText(QStringLiteral("/dati"));
    d1->OKBtnClick();
    // "/dati" without a trailing slash still gives "/dati/CLIENTI.CSV", so the dialog adds the
    // separator when it is missing.
    EXPECT_EQ(d1->NomeFile(), QStringLiteral("/dati/CLIENTI.CSV")) << "cartella senza separatore finale";

    auto d2 = dialogo();
    controllo<QCheckBox>(*d2, "CheckStampaMemoEstesi")->setChecked(false);
    d2->CancelBtnClick();
    EXPECT_EQ(d2->Risultato(), output::Chiudi);
    // The first dialog's OK stored "Si". It still reads "Si" after d2 closes with the box cleared,
    // which shows the cleared box was not written.
    EXPECT_EQ(ini().readString(QStringLiteral("D01"), QStringLiteral("StampaMemoEstesi")), QStringLiteral("Si"))
        << "Chiudi salva il valore caricato, non la casella";
}

TEST_F(EspForm, folderChoiceSaved)
{
    // The scripted file dialog returns this folder on the next request.
    m_servizi.fileDialogs().queueFile(QStringLiteral("/export"));
    auto d = dialogo();
    d->ButtonPercorsoClick();
    // The chosen folder gets a trailing slash and is saved at once, with no OK needed.
    EXPECT_EQ(controllo<QLineEdit>(*d, "EditPercorso")->text(), QStringLiteral("/export/"));
    EXPECT_EQ(ini().readString(QStringLiteral("D01"), QStringLiteral("Directory export Query")),
              QStringLiteral("/export/"));
}

// ---- the spreadsheet program of the LibreOffice types ------------------------------------

// What the machine has (scripted), what the box holds, and what the export
// buttons do about it: LibreOffice found is offered by where it is.
struct CasoEseguibile
{
    const char *nome;
    // Files that exist for the scripted process service; percorso lists the folders searched as
    // PATH.
    QStringList installati; // programs on the scripted machine
    QStringList percorso;   // its PATH
    const char *casella;    // the program box as the dialog opens
    // The single answer queued for the question the dialog asks.
    platform::Answer risposta;
    int risultato;
    // Expected message text. When empty, the test builds it from casella and kNonInstallato.
    const char *messaggio;
    const char *programma; // the box afterwards
};

// Tail of the warning shown when no LibreOffice is found. Lines inside a message are separated by
// "\r".
const char *const kNonInstallato =
    "LibreOffice non è installato in questo computer (cercato nel percorso dei programmi e nelle sue cartelle di "
    "installazione)\rSi prega di impostare un programma valido eseguibile Excel da aprire (Libre Office Calc) "
    "nell'apposita sezione";

// Cases cover these rules: a PATH hit such as /usr/bin/soffice wins over one in /usr/lib. Under
// /opt the higher version 24.2 wins over 7.6, and scalc wins over soffice. A program folder is
// found even with an empty PATH. A program in an unknown folder such as /altrove is not found.
const CasoEseguibile kEseguibili[] = {
    {"nelPercorso",
     {"/usr/lib/libreoffice/program/soffice", "/usr/bin/soffice"},
     {"/usr/bin"},
     "",
     platform::Answer::Yes,
     output::EsportaSemplice,
     "LibreOffice trovato in \"/usr/bin/soffice\"\rLo imposto come eseguibile Excel e procedo?",
     "/usr/bin/soffice"},
    {"comeLibreoffice",
     {"/usr/local/bin/libreoffice"},
     {"/usr/local/bin"},
     "",
     platform::Answer::Yes,
     output::EsportaSemplice,
     "LibreOffice trovato in \"/usr/local/bin/libreoffice\"\rLo imposto come eseguibile Excel e procedo?",
     "/usr/local/bin/libreoffice"},
    // Outside the PATH, in its own folder: the newest version, Calc's own program.
    {"inOpt",
     {"/opt/libreoffice7.6/program/soffice", "/opt/libreoffice24.2/program/soffice",
      "/opt/libreoffice24.2/program/scalc"},
     {"/usr/bin"},
     "",
     platform::Answer::Yes,
     output::EsportaSemplice,
     "LibreOffice trovato in \"/opt/libreoffice24.2/program/scalc\"\rLo imposto come eseguibile Excel e procedo?",
     "/opt/libreoffice24.2/program/scalc"},
    {"inProgram",
     {"/usr/lib/libreoffice/program/soffice"},
     {},
     "",
     platform::Answer::Yes,
     output::EsportaSemplice,
     "LibreOffice trovato in \"/usr/lib/libreoffice/program/soffice\"\rLo imposto come eseguibile Excel e procedo?",
     "/usr/lib/libreoffice/program/soffice"},
    // No keeps the dialog open, and the box as it was.
    {"rifiutato",
     {"/usr/bin/soffice"},
     {"/usr/bin"},
     "/manca/scalc",
     platform::Answer::No,
     output::Chiudi,
     "Eseguibile Excel \"/manca/scalc\" non trovato\rLibreOffice trovato in \"/usr/bin/soffice\"\rLo imposto come "
     "eseguibile Excel e procedo?",
     "/manca/scalc"},
    {"nonInstallato", {}, {"/usr/bin"}, "", platform::Answer::Yes, output::Chiudi, "", ""},
    {"nonInstallatoNeIndicato",
     {"/altrove/soffice"},
     {"/usr/bin"},
     "/manca/scalc",
     platform::Answer::Yes,
     output::Chiudi,
     "",
     "/manca/scalc"},
};

class EseguibileLibreOffice : public EspForm, public ::testing::WithParamInterface<CasoEseguibile>
{ };

TEST_P(EseguibileLibreOffice, trovatoDoveSiTrova)
{
    const CasoEseguibile &c = GetParam();
    // Sets which files exist and the PATH before the dialog is built.
    m_servizi.processes().setInstalledPrograms(c.installati, c.percorso);
    auto d = dialogo();
    // Type 6 needs the spreadsheet program. altriTipiNonChiedonoIlProgramma shows that type 3 does
    // not.
    d->EditTipoExportClick(6);
    auto *casella = controllo<QLineEdit>(*d, "EditEseguibileExcel");
    casella->setText(QString::fromUtf8(c.casella));
    m_servizi.messages().queueAnswer(c.risposta);
    d->OKBtnClick();
    EXPECT_EQ(d->Risultato(), c.risultato);
    QString atteso = QString::fromUtf8(c.messaggio);
    if (atteso.isEmpty())
        atteso = (*c.casella ? QStringLiteral("Eseguibile Excel \"%1\" non trovato\r").arg(QString::fromUtf8(c.casella))
                             : QStringLiteral("Eseguibile Excel non indicato\r"))
                 + QString::fromUtf8(kNonInstallato);
    // Exactly one message in every case, so a refusal or a warning never asks a second question.
    EXPECT_EQ(m_servizi.messages().texts(), QStringList{atteso});
    // The box holds the found program only after Yes. After No, or when nothing is found, it keeps
    // what it had.
    EXPECT_EQ(casella->text(), QString::fromUtf8(c.programma));
}

INSTANTIATE_TEST_SUITE_P(Casi, EseguibileLibreOffice, ::testing::ValuesIn(kEseguibili),
                         [](const auto &info) { return std::string(info.param.nome); });

// The types that need no spreadsheet program never ask for one.
TEST_F(EspForm, altriTipiNonChiedonoIlProgramma)
{
    auto d = dialogo();
    d->EditTipoExportClick(3);
    controllo<QLineEdit>(*d, "EditEseguibileExcel")->setText(QStringLiteral("/manca/scalc"));
    // A missing program does not block type 3, and no message is shown.
    d->OKBtnClick();
    EXPECT_EQ(d->Risultato(), output::EsportaSemplice);
    EXPECT_TRUE(m_servizi.messages().texts().isEmpty());
}

// "&Eseguibile Excel" offers what it found in the same way.
TEST_F(EspForm, bottoneEseguibileProponeQuelloTrovato)
{
    m_servizi.processes().setInstalledPrograms({QStringLiteral("/usr/bin/soffice")}, {QStringLiteral("/usr/bin")});
    auto d = dialogo();
    m_servizi.messages().queueAnswer(platform::Answer::Yes);
    // Yes to the question writes the found path into the program box.
    d->ButtonEsegExcelClick();
    EXPECT_EQ(m_servizi.messages().texts(),
              QStringList{QStringLiteral("Ho trovato libreoffice calc in questo percorso: /usr/bin/soffice\rPosso "
                                         "impostarlo?\rYES - Imposta\rNO - Scelgo io")});
    EXPECT_EQ(controllo<QLineEdit>(*d, "EditEseguibileExcel")->text(), QStringLiteral("/usr/bin/soffice"));
}

// ---- a layout that stays put -----------------------------------------------------------------

// Whatever the type hides and whatever a warning says, every button and
// field keeps its place and the dialog its size: a click or a typed path
// lands where the user aimed.
TEST_F(EspForm, laDisposizioneNonCambia)
{
    auto d = dialogo();
    // Shown and given events so that layout has run and the geometries are real.
    d->show();
    QApplication::processEvents();
    const char *const nomi[] = {"OKBtn",        "BitBtnApriExcel", "ButtonApriExcelUnione", "CancelBtn",
                                "EditNomeFile", "EditPercorso",    "EditEseguibileExcel",   "EditExcelPreimpostato"};
    const auto posti = [&] {
        // The dialog's own geometry comes first, so a change in the dialog's size also breaks the
        // comparison.
        QList<QRect> r{d->geometry()};
        for (const char *nome : nomi)
            r << controllo<QWidget>(*d, nome)->geometry();
        return r;
    };
    const QList<QRect> prima = posti();
    // Types that hide different groups (6, 1, 3, 0, 7), each compared with the first layout.
    for (int tipo : {6, 1, 3, 0, 7}) {
        d->EditTipoExportClick(tipo);
        QApplication::processEvents();
        EXPECT_EQ(posti(), prima) << "tipo " << tipo;
    }
    d->EditTipoExportClick(1);
    controllo<QLineEdit>(*d, "EditNomeFile")->setText(QStringLiteral("MIA TABELLA"));
    // "MIA TABELLA" is refused under type 1, which produces exactly one warning. The layout must
    // survive that warning too.
    d->OKBtnClick();
    QApplication::processEvents();
    EXPECT_EQ(m_servizi.messages().texts().size(), 1);
    EXPECT_EQ(posti(), prima);
}

// ---- the name of a table ------------------------------------------------------------------

// "Tabella Interbase": a name that is not a plain identifier is refused
// with its reason while it can still be corrected; the dialog stays, the
// name stays in its box.
struct CasoNomeTabella
{
    const char *nome;
    // Expected warning text. An empty string means the name is accepted.
    const char *avviso; // empty: accepted
};

class NomeTabellaEsportata : public EspForm, public ::testing::WithParamInterface<CasoNomeTabella>
{ };

TEST_P(NomeTabellaEsportata, rifiutatoConIlMotivo)
{
    const CasoNomeTabella &c = GetParam();
    auto d = dialogo();
    d->EditTipoExportClick(1);
    auto *nome = controllo<QLineEdit>(*d, "EditNomeFile");
    nome->setText(QString::fromUtf8(c.nome));
    d->OKBtnClick();
    // A refusal keeps the dialog open (Chiudi) and shows one message of the Warning kind.
    if (*c.avviso) {
        EXPECT_EQ(d->Risultato(), output::Chiudi);
        EXPECT_EQ(m_servizi.messages().texts(), QStringList{QString::fromUtf8(c.avviso)});
        ASSERT_EQ(m_servizi.messages().messages().size(), 1);
        EXPECT_EQ(m_servizi.messages().messages().at(0).kind, platform::Warning);
    } else {
        EXPECT_EQ(d->Risultato(), output::EsportaSemplice);
        EXPECT_TRUE(m_servizi.messages().texts().isEmpty());
        // Type 1 has no path, so NomeFile is the bare table name.
        EXPECT_EQ(d->NomeFile(), QString::fromUtf8(c.nome));
    }
    // In both branches the box still holds the typed name, so it can be corrected.
    EXPECT_EQ(nome->text(), QString::fromUtf8(c.nome));
}

INSTANTIATE_TEST_SUITE_P(
    Casi, NomeTabellaEsportata,
    ::testing::Values(
        CasoNomeTabella{"TMP_CLIENTI", ""}, CasoNomeTabella{"copia_2024", ""},
        CasoNomeTabella{
            "MIA TABELLA",
            "Nome della tabella \"MIA TABELLA\" non valido: contiene uno spazio. Un nome di tabella ha solo "
            "lettere senza accenti, cifre e _, e comincia con una lettera"},
        CasoNomeTabella{"TMP_X;DROP",
                        "Nome della tabella \"TMP_X;DROP\" non valido: contiene il carattere «;». Un nome di tabella "
                        "ha solo lettere senza accenti, cifre e _, e comincia con una lettera"},
        CasoNomeTabella{"A\"\"B",
                        "Nome della tabella \"A\"\"B\" non valido: contiene il carattere «\"». Un nome di tabella ha "
                        "solo lettere senza accenti, cifre e _, e comincia con una lettera"},
        CasoNomeTabella{"", "Nome della tabella non indicato"},
        CasoNomeTabella{"TMP_RSUCC0001_0000",
                        "Nome della tabella \"TMP_RSUCC0001_0000\" non valido: è riservato alle risposte delle query "
                        "concatenate (TMP_RSUCC...)"}));

TEST_F(EspForm, mergeWithTemplate)
{
    const QString modello = m_dir.file(QStringLiteral("modello.xlsx"));
    {
        QFile f(modello);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte, so the template exists and is not empty.
        f.write("x");
    }
    const struct
    {
        int tipo;
        const char *modello; // relative to the test folder
        bool lock;           // LibreOffice holds it open
        const char *avviso;  // beginning of the warning, empty: accepted
    } casi[] = {
        {3, "manca.xlsx", false, "Excel preimpostato \""},
        {3, "modello.xlsx", true, "Excel preimpostato \""},
        {7, "modello.xlsx", false, "Attenzione: l'unione con LibreOffice funziona solo con template salvati in \""},
        {3, "modello.xlsx", false, ""},
    };
    for (const auto &c : casi) {
        // Messages are cleared so that each case counts only its own warning.
        m_servizi.messages().clear();
        // A LibreOffice lock file next to the template marks it as open. It is created or removed
        // so that each case sets its own state.
        QFile lock(m_dir.file(QStringLiteral(".~lock.modello.xlsx#")));
        if (c.lock) {
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
            lock.close();
        } else {
            lock.remove();
        }
        auto d = dialogo();
        d->EditTipoExportClick(c.tipo);
        // An existing executable, so the program check does not give the warning first.
        controllo<QLineEdit>(*d, "EditEseguibileExcel")->setText(QStringLiteral("/bin/sh"));
        controllo<QLineEdit>(*d, "EditExcelPreimpostato")->setText(m_dir.file(QString::fromLatin1(c.modello)));
        d->ButtonApriExcelUnioneClick();
        if (*c.avviso) {
            EXPECT_EQ(d->Risultato(), output::Chiudi) << c.modello;
            ASSERT_EQ(m_servizi.messages().texts().size(), 1);
            // Only the start of the warning is compared, because the rest contains the path inside
            // the temporary folder.
            EXPECT_TRUE(m_servizi.messages().texts().at(0).startsWith(QString::fromUtf8(c.avviso)))
                << m_servizi.messages().texts().at(0).toStdString();
        } else {
            EXPECT_EQ(d->Risultato(), output::ApriFoglioCalcoloUnione);
            EXPECT_TRUE(m_servizi.messages().texts().isEmpty());
        }
    }
}

TEST_F(EspForm, libreOfficeMergeMovesTheOutputFile)
{
    // Points the host folder into the test folder, so the merge template folder is created under
    // it.
    platform::setHostDir(m_dir.file(QStringLiteral("host")) + QLatin1Char('/'));
    const QString cartella = output::cartellaModelliUnione();
    QDir().mkpath(platform::toNativeLocal(cartella));
    const QString modello = cartella + QStringLiteral("mod.xlsx");
    {
        QFile f(platform::toNativeLocal(modello));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto d = dialogo();
    d->EditTipoExportClick(7);
    controllo<QLineEdit>(*d, "EditEseguibileExcel")->setText(QStringLiteral("/bin/sh"));
    controllo<QLineEdit>(*d, "EditExcelPreimpostato")->setText(modello);
    d->ButtonApriExcelUnioneClick();
    EXPECT_EQ(d->Risultato(), output::ApriFoglioCalcoloUnione);
    ASSERT_EQ(m_servizi.messages().texts().size(), 1);
    // A successful LibreOffice merge still shows one notice.
    EXPECT_TRUE(
        m_servizi.messages().texts().at(0).startsWith(QStringLiteral("Attenzione: sto creando un foglio di calcolo")));
    // The output is moved to fileEsportazioneUnione. cleanPath removes differences such as doubled
    // separators.
    EXPECT_EQ(QDir::cleanPath(d->NomeFile()), QDir::cleanPath(output::fileEsportazioneUnione()));
    platform::setHostDir(QString());
}

} // namespace
} // namespace vardof::test
