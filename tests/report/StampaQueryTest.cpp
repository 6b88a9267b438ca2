// "&Stampa" of the query window, offscreen: the options window answered by
// the test, the layout files it leaves, the messages, and the preview's
// pages saved as PDF.

#include "ReportProva.h"

#include "OutputDb.h"

#include "output/report/LayoutLst.h"
#include "output/report/StampaRisposta.h"
#include "output/report/ui/FinestraAnteprima.h"
#include "output/report/ui/FinestraDisegno.h"
#include "output/report/ui/StampaQuery.h"
#include "output/report/ui/TTitStForm.h"
#include "platform/IniFile.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QWidget>

using namespace vardof;
using namespace vardof::output::report;

using vardof::test::pagineDelPdf;

namespace {

// One scenario of printsTheChosenKind: the kind chosen in the options window, the report name
// typed there, and what the print must then do.
struct StampaCase
{
    const char *nome;
    int tipo;                  // 0 advanced, 1 simple, 2 fast
    const char *report;        // name typed in "Nome file report:"
    bool creaReport;           // a file of that name exists in the report folder, holding junk
    platform::Answer risposta; // to the question, when asked
    bool anteprima;            // the preview is shown
    const char *messaggio;     // the one message shown ("" none)
};

// Fixture with the 130-customer answer and a print context that writes every folder and setting
// under m_out.
class ConClienti : public test::OutputDb
{
protected:
    // 130 customers with an amount totalled with two decimals.
    output::RispostaDaEsportare clienti()
    {
        output::RispostaDaEsportare r;
        // A recursive CTE on RDB$DATABASE counts N from 1 to 130. Each row becomes a code, a name
        // and an amount N * 10.5 with two decimals, so N = 130 gives 1365.00.
        r.sql = QStringList{QStringLiteral("WITH RECURSIVE R (N) AS (SELECT 1 FROM RDB$DATABASE UNION ALL "
                                           "SELECT N + 1 FROM R WHERE N < 130)"),
                            QStringLiteral("SELECT CAST(N AS INTEGER) AS CODICE, 'Cliente ' || N AS NOME, "
                                           "CAST(N * 10.5 AS NUMERIC(15,2)) AS FATTURATO FROM R")};
        // The answer runs inside the fixture's transaction.
        r.transazione = &tra();
        // One entry per SELECT column, with indexes 0 to 2 in the same order.
        r.campi = {{0, QStringLiteral("CODICE"), {}, 6, 0},
                   {1, QStringLiteral("NOME"), {}, 20, 0},
                   {2, QStringLiteral("FATTURATO"), {}, 12, 11}};
        return r;
    }

    // The print of clienti() from a window of company D01, its folders and
    // settings file in m_out.
    ContestoStampa contesto(const QString &tabella = QString())
    {
        // Settings go to ostrel.ini in m_out. The report folder the tests build below is Report
        // under dirBin.
        ContestoStampa ctx;
        ctx.risposta = clienti();
        ctx.ditta = QStringLiteral("D01");
        ctx.tabella = tabella;
        ctx.dirBin = m_out.path();
        ctx.dirLavoro = m_out.path() + QLatin1Char('/');
        ctx.fileImpostazioni = m_out.file(QStringLiteral("ostrel.ini"));
        return ctx;
    }
};

class StampaQuery : public ConClienti, public ::testing::WithParamInterface<StampaCase>
{ };

} // namespace

TEST_P(StampaQuery, printsTheChosenKind)
{
    const StampaCase &c = GetParam();
    platform::ScopedServices servizi;
    // The queued answer is what the print's question receives, in the cases that ask one.
    servizi.messages().queueAnswer(c.risposta);
    QWidget finestra;
    ContestoStampa ctx = contesto(QStringLiteral("CLIENTI"));
    const QString cartella = m_out.path() + QStringLiteral("/Report/");
    // For the invalid-layout case: a file named as typed, with .lst added, whose text is not a
    // layout.
    if (c.creaReport) {
        QDir().mkpath(cartella);
        QFile f(cartella + QLatin1String(c.report) + QStringLiteral(".lst"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("questo non e' un layout\r\n");
    }
    int anteprime = 0;
    int pagine = 0;
    // VARDOF_REPORT_PDF_DIR keeps the files for a look.
    const QString cartellaPdf = qEnvironmentVariable("VARDOF_REPORT_PDF_DIR", m_out.path());
    const QString pdf = cartellaPdf + QStringLiteral("/stampa_") + QLatin1String(c.nome) + QStringLiteral(".pdf");
    // esegui stands in for running each dialog in turn. The options window gets the kind's radio
    // button (1 simple, 2 fast, anything else advanced), the typed name and OK, and returns the
    // dialog's own result. The preview is counted, its pages read, and saved as PDF. Any other
    // dialog is simply accepted.
    ctx.esegui = [&](QDialog &d) {
        if (auto *o = qobject_cast<TTitStForm *>(&d)) {
            (c.tipo == 1 ? o->RadioSemplice : c.tipo == 2 ? o->RadioCrystal : o->RadioAvanzato)->click();
            o->EditNomeReport->setText(QLatin1String(c.report));
            o->ButtonOKClick();
            return int(o->result());
        }
        if (auto *a = qobject_cast<FinestraAnteprima *>(&d)) {
            ++anteprime;
            pagine = a->pagine();
            EXPECT_TRUE(a->salvaPdf(pdf));
        }
        return int(QDialog::Accepted);
    };
    // Runs the whole print, calling esegui for every dialog it opens.
    ButtonStampaClick(&finestra, ctx);

    // The preview opens exactly once in the cases that print, and never otherwise.
    EXPECT_EQ(anteprime, c.anteprima ? 1 : 0);
    const QStringList testi = servizi.messages().texts();
    // An empty messaggio means no message at all; otherwise exactly one, matched on its start
    // only.
    if (*c.messaggio) {
        ASSERT_EQ(testi.size(), 1);
        EXPECT_TRUE(testi[0].startsWith(QString::fromUtf8(c.messaggio))) << testi[0].toStdString();
    } else {
        EXPECT_TRUE(testi.isEmpty()) << testi.join(QLatin1Char('|')).toStdString();
    }
    if (c.anteprima) {
        // The 130 customers fill at least three pages, and the saved PDF has as many pages as the
        // preview counted.
        EXPECT_GE(pagine, 3);
        EXPECT_EQ(pagineDelPdf(pdf), pagine);
    }
    // The settings saved on OK.
    platform::IniFile ini(ctx.fileImpostazioni);
    EXPECT_EQ(ini.readInteger(QStringLiteral("D01"), QStringLiteral("TipoStampa"), -1), c.tipo);
    EXPECT_EQ(ini.readString(QStringLiteral("D01"), QStringLiteral("ReportQuery")), QLatin1String(c.report));
}

// Advanced with no name prints at once. A missing named layout asks whether to print with standard
// layouts; Yes prints and No stops. A file that is not a layout gets a warning and no preview,
// even though Yes is queued. Simple with a missing name warns without asking. Simple with no name,
// and fast, print without a word.
INSTANTIATE_TEST_SUITE_P(
    Cases, StampaQuery,
    ::testing::Values(StampaCase{"avanzata", 0, "", false, platform::Answer::Yes, true, ""},
                      StampaCase{"avanzata_report_mancante_si", 0, "CLIENTI", false, platform::Answer::Yes, true,
                                 "Report di tipo LST non trovato. Stampo con tracciati standard?"},
                      StampaCase{"avanzata_report_mancante_no", 0, "CLIENTI", false, platform::Answer::No, false,
                                 "Report di tipo LST non trovato. Stampo con tracciati standard?"},
                      StampaCase{"avanzata_report_non_valido", 0, "ROTTO", true, platform::Answer::Yes, false,
                                 "Attenzione: il file "},
                      StampaCase{"semplice", 1, "", false, platform::Answer::Yes, true, ""},
                      StampaCase{"semplice_report_mancante", 1, "NESSUNO", false, platform::Answer::Yes, false,
                                 "Attenzione: file "},
                      StampaCase{"veloce", 2, "TEXT", false, platform::Answer::Yes, true, ""}),
    [](const auto &info) { return std::string(info.param.nome); });

// Advanced print with no name. The layout written for the answer, QMTTemp.lst, must be exactly
// what CreaFileLSTAvanzato produces from options rebuilt here by hand.
TEST_F(StampaQuery, theAdvancedTemporaryLayoutIsTheOneWrittenForTheAnswer)
{
    platform::ScopedServices servizi;
    QWidget finestra;
    ContestoStampa ctx = contesto();
    // A grid font other than the default, to show that it reaches the layout.
    ctx.fontGriglia = QFont(QStringLiteral("Verdana"), 9);
    QByteArray scritto;
    ctx.esegui = [&](QDialog &d) {
        if (auto *o = qobject_cast<TTitStForm *>(&d)) {
            o->RadioAvanzato->click();
            o->RadioOrizzontale->setChecked(true);
            o->CheckNumeraPagine->setChecked(false);
            o->ButtonOKClick();
            return int(o->result());
        }
        // The dialog after the options window is the preview, and the temporary layout is read
        // while it runs.
        QFile f(m_out.path() + QStringLiteral("/Report/QMTTemp.lst"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        scritto = f.readAll();
        return int(QDialog::Accepted);
    };
    ButtonStampaClick(&finestra, ctx);
    OpzioniLayoutAvanzato o;
    // The three fields as the SQL types them: INTEGER as Intero, VARCHAR as Testo, NUMERIC(15,2)
    // as Decimale with 2 decimals. The grid columns are the same list.
    o.campi = o.colonneGriglia = {CampoLayout{QStringLiteral("CODICE"), TipoCampo::Intero, 0, 6, 0},
                                  CampoLayout{QStringLiteral("NOME"), TipoCampo::Testo, 0, 20, 0},
                                  CampoLayout{QStringLiteral("FATTURATO"), TipoCampo::Decimale, 2, 12, 11}};
    // Landscape and no page numbers, as chosen in the window.
    o.orizzontale = true;
    o.numeraPagine = false;
    o.font.nome = QStringLiteral("Verdana"); // the grid's font is the print font
    o.font.punti = 9;
    // Compared byte for byte, so any difference in fields, orientation, numbering or font fails
    // here.
    EXPECT_EQ(scritto, CreaFileLSTAvanzato(o));
    // Landscape is written as Orientation=2, and with numbering off there is no page-number text.
    EXPECT_TRUE(scritto.contains(" Orientation=2\r\n"));
    EXPECT_FALSE(scritto.contains("Pagina n"));
    // The FATTURATO total is formatted with a grouping mask. The literal is split after \xA8
    // because F is a hex digit and would otherwise extend the escape.
    EXPECT_TRUE(scritto.contains("Text=\xA8"
                                 "Fstr$(Totale.FATTURATO,\"---,---,---,--&.##\",1)\xA8"));
}

// The simple kinds print text pages whose columns are lined up in
// characters: whatever the grid's font, they are laid out in a fixed-pitch one.
class StampaTesto : public ConClienti, public ::testing::WithParamInterface<int>
{ };

// Simple (1) and fast (2) behave alike here: with a Verdana grid font, the temporary layout names
// Courier New and never Verdana.
TEST_P(StampaTesto, theTextPagesUseAFixedPitchFont)
{
    platform::ScopedServices servizi;
    QWidget finestra;
    ContestoStampa ctx = contesto();
    ctx.fontGriglia = QFont(QStringLiteral("Verdana"), 9);
    QByteArray scritto;
    ctx.esegui = [&](QDialog &d) {
        if (auto *o = qobject_cast<TTitStForm *>(&d)) {
            (GetParam() == 1 ? o->RadioSemplice : o->RadioCrystal)->click();
            o->ButtonOKClick();
            return int(o->result());
        }
        QFile f(m_out.path() + QStringLiteral("/Report/QMTTemp.lst"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        scritto = f.readAll();
        return int(QDialog::Accepted);
    };
    ButtonStampaClick(&finestra, ctx);
    EXPECT_TRUE(scritto.contains("Courier New")) << scritto.left(400).toStdString();
    EXPECT_FALSE(scritto.contains("Verdana"));
}

// Names the two instances after the kind.
INSTANTIATE_TEST_SUITE_P(Tipi, StampaTesto, ::testing::Values(1, 2), [](const auto &info) {
    return info.param == 1 ? std::string("semplice") : std::string("veloce");
});

// "Numero righe per pagina:" of the simple kinds, read as every number
// typed in the library is; what is not a whole number above zero leaves
// the company's setting (50 lines when none).
struct RigheCase
{
    const char *nome;
    const char *scritte; // as typed
    int pagine;          // of the 130 customers
};

class RighePerPagina : public ConClienti, public ::testing::WithParamInterface<RigheCase>
{ };

// The simple kind, with EditNumeroRigheStQuery set as typed. The preview's page count shows how
// many lines per page were used, and no message is ever shown.
TEST_P(RighePerPagina, setTheTextPages)
{
    const RigheCase &c = GetParam();
    platform::ScopedServices servizi;
    QWidget finestra;
    ContestoStampa ctx = contesto();
    int pagine = 0;
    ctx.esegui = [&](QDialog &d) {
        if (auto *o = qobject_cast<TTitStForm *>(&d)) {
            o->RadioSemplice->click();
            o->EditNumeroRigheStQuery->setText(QString::fromUtf8(c.scritte));
            o->ButtonOKClick();
            return int(o->result());
        }
        if (auto *a = qobject_cast<FinestraAnteprima *>(&d))
            pagine = a->pagine();
        return int(QDialog::Accepted);
    };
    ButtonStampaClick(&finestra, ctx);
    EXPECT_EQ(pagine, c.pagine);
    EXPECT_TRUE(servizi.messages().texts().isEmpty())
        << servizi.messages().texts().join(QLatin1Char('|')).toStdString();
}

// 20, and 20 between spaces, both give 11 pages, and 30 gives 6. Empty, zero, negative, a word and
// a comma decimal all give the same 4 pages: the count from the setting in force when the field is
// not used.
INSTANTIATE_TEST_SUITE_P(Cases, RighePerPagina,
                         ::testing::Values(RigheCase{"venti", "20", 11}, RigheCase{"venti_tra_spazi", " 20 ", 11},
                                           RigheCase{"trenta", "30", 6}, RigheCase{"vuoto", "", 4},
                                           RigheCase{"zero", "0", 4}, RigheCase{"negativo", "-20", 4},
                                           RigheCase{"parola", "venti", 4}, RigheCase{"decimale", "20,5", 4}),
                         [](const auto &info) { return std::string(info.param.nome); });

// The options window opens laid out for the kind saved last; choosing
// another kind shows more or fewer controls, and each keeps its full size.
class CambioTipo : public ConClienti, public ::testing::WithParamInterface<std::pair<int, int>>
{ };

// The last saved kind is written to the settings before the window is built, so the window opens
// laid out for it. After show, events are processed, another kind is clicked, and events are
// processed again, so the layout is settled before measuring.
TEST_P(CambioTipo, leavesEveryControlItsRoom)
{
    const auto [salvato, scelto] = GetParam();
    const QString ini = m_out.file(QStringLiteral("ostrel.ini"));
    platform::IniFile(ini).writeInteger(QStringLiteral("D01"), QStringLiteral("TipoStampa"), salvato);
    TTitStForm o(nullptr, QStringLiteral("D01"), m_out.path() + QLatin1Char('/'), ini);
    o.show();
    QCoreApplication::processEvents();
    (scelto == 1 ? o.RadioSemplice : scelto == 2 ? o.RadioCrystal : o.RadioAvanzato)->click();
    QCoreApplication::processEvents();
    // Every visible widget with a non-empty minimum size hint must be at least that tall. A
    // failure names the class, the object name and the text.
    for (QWidget *w : o.findChildren<QWidget *>()) {
        if (!w->isVisible() || w->minimumSizeHint().isEmpty())
            continue;
        EXPECT_GE(w->height(), w->minimumSizeHint().height())
            << w->metaObject()->className() << " " << w->objectName().toStdString() << " "
            << w->property("text").toString().toStdString();
    }
    // The three kind buttons must not overlap after the switch.
    EXPECT_FALSE(o.RadioAvanzato->geometry().intersects(o.RadioSemplice->geometry()));
    EXPECT_FALSE(o.RadioSemplice->geometry().intersects(o.RadioCrystal->geometry()));
}

// Pairs of saved and chosen kind, named from-to; for example, da2a0 is saved fast, then advanced
// chosen.
INSTANTIATE_TEST_SUITE_P(Tipi, CambioTipo,
                         ::testing::Values(std::pair{2, 0}, std::pair{2, 1}, std::pair{1, 0}, std::pair{0, 2},
                                           std::pair{0, 1}),
                         [](const auto &info) {
                             return "da" + std::to_string(info.param.first) + "a" + std::to_string(info.param.second);
                         });

// "Edita report" from the options window: our designer on the layout the
// print would use; an edit saved there is what the print then reads, and a
// user's layout is written by nobody but the designer.
struct EditaCase
{
    const char *nome;
    int tipo;                  // 0 advanced, 1 simple
    const char *report;        // "Nome file report:"
    bool esiste;               // the named layout exists (a valid one)
    platform::Answer risposta; // to the question, when asked
    const char *aperto;        // the file the designer opens, below the bin folder ("" none)
    const char *messaggio;     // the one message shown ("" none)
};

// A plain fixture, so the single test further down shares the customers and the context with the
// parameterized cases.
class EditaReport : public ConClienti
{ };

class EditaReportCasi : public EditaReport, public ::testing::WithParamInterface<EditaCase>
{ };

TEST_P(EditaReportCasi, opensTheDesignerOnTheLayoutThePrintReads)
{
    const EditaCase &c = GetParam();
    platform::ScopedServices servizi;
    servizi.messages().queueAnswer(c.risposta);
    QWidget finestra;
    ContestoStampa ctx = contesto(QStringLiteral("CLIENTI"));
    const QString cartella = m_out.path() + QStringLiteral("/Report/");
    // A valid layout for the three customer columns, written to the named file only where the case
    // says it exists.
    OpzioniLayoutAvanzato l;
    l.campi = l.colonneGriglia = {CampoLayout{QStringLiteral("CODICE"), TipoCampo::Intero, 0, 6, 0},
                                  CampoLayout{QStringLiteral("NOME"), TipoCampo::Testo, 0, 20, 0},
                                  CampoLayout{QStringLiteral("FATTURATO"), TipoCampo::Decimale, 2, 12, 11}};
    // Full path of the named layout; it is also the %1 of the expected question.
    const QString nominato = cartella + QLatin1String(c.report) + QStringLiteral(".lst");
    if (c.esiste) {
        QDir().mkpath(cartella);
        QFile f(nominato);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(CreaFileLSTAvanzato(l));
    }
    QString aperto;
    QByteArray salvato, stampato;
    int anteprime = 0;
    // In the options window: choose the kind, type the name, require the edit button to be shown,
    // click it, then OK. Clicking it runs the designer through this same esegui before OK. In the
    // designer: record its file, retitle the first column, save, and keep the saved bytes. In the
    // preview: count it and read the designer's file as the print finds it.
    ctx.esegui = [&](QDialog &d) {
        if (auto *o = qobject_cast<TTitStForm *>(&d)) {
            (c.tipo == 1 ? o->RadioSemplice : o->RadioAvanzato)->click();
            o->EditNomeReport->setText(QLatin1String(c.report));
            EXPECT_FALSE(o->ButtonEditReport->isHidden());
            o->ButtonEditReport->click();
            o->ButtonOKClick();
            return int(o->result());
        }
        if (auto *f = qobject_cast<FinestraDisegno *>(&d)) {
            aperto = f->file();
            // The first column retitled, saved.
            f->TabellaColonne->item(0, FinestraDisegno::Titolo)->setText(QStringLiteral("Codice cliente"));
            EXPECT_TRUE(f->ButtonSalvaClick());
            QFile s(aperto);
            EXPECT_TRUE(s.open(QIODevice::ReadOnly));
            salvato = s.readAll();
            return 0;
        }
        if (qobject_cast<FinestraAnteprima *>(&d)) {
            ++anteprime;
            QFile s(aperto);
            if (s.open(QIODevice::ReadOnly))
                stampato = s.readAll();
        }
        return int(QDialog::Accepted);
    };
    ButtonStampaClick(&finestra, ctx);

    const QStringList testi = servizi.messages().texts();
    // Compared in full, with %1 replaced by nominato.
    if (*c.messaggio) {
        // (Refused here, the print that follows asks its own question.)
        ASSERT_FALSE(testi.isEmpty());
        EXPECT_EQ(testi[0], QString::fromUtf8(c.messaggio).arg(nominato));
    } else {
        EXPECT_TRUE(testi.isEmpty()) << testi.join(QLatin1Char('|')).toStdString();
    }
    // No file to open means the designer never ran and the named layout was not created, as after
    // a No.
    if (!*c.aperto) {
        EXPECT_TRUE(aperto.isEmpty());
        EXPECT_FALSE(QFile::exists(nominato));
        return;
    }
    // The designer's file is relative to the bin folder; for example, Report/MIO.lst.
    EXPECT_EQ(aperto, m_out.path() + QLatin1Char('/') + QLatin1String(c.aperto));
    EXPECT_TRUE(salvato.contains("\"Codice cliente\""));
    EXPECT_EQ(anteprime, 1);
    // The print read the file as the designer left it, and left it so.
    if (c.tipo == 0 || *c.report) {
        EXPECT_EQ(stampato, salvato);
    }
    // A named layout stays on disk exactly as the designer saved it.
    if (*c.report) {
        QFile s(nominato);
        ASSERT_TRUE(s.open(QIODevice::ReadOnly));
        EXPECT_EQ(s.readAll(), salvato);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditaReportCasi,
    ::testing::Values(EditaCase{"avanzato_temporaneo", 0, "", false, platform::Answer::Yes, "Report/QMTTemp.lst", ""},
                      EditaCase{"avanzato_nominato", 0, "MIO", true, platform::Answer::Yes, "Report/MIO.lst", ""},
                      EditaCase{"avanzato_nominato_mancante_si", 0, "NUOVO", false, platform::Answer::Yes,
                                "Report/NUOVO.lst", "Report %1 non trovato. Crearlo dai tracciati standard?"},
                      EditaCase{"avanzato_nominato_mancante_no", 0, "NUOVO", false, platform::Answer::No, "",
                                "Report %1 non trovato. Crearlo dai tracciati standard?"},
                      EditaCase{"semplice_nominato_mancante_si", 1, "RIGHE", false, platform::Answer::Yes,
                                "Report/RIGHE.lst", "Report %1 non trovato. Crearlo dai tracciati standard?"},
                      EditaCase{"semplice_temporaneo", 1, "", false, platform::Answer::Yes, "Report/QMTTemp.lst", ""}),
    [](const auto &info) { return std::string(info.param.nome); });

// A user's layout carrying a line of its own is printed twice with the advanced kind, portrait
// then landscape. After each print the file is unchanged byte for byte, so the chosen orientation
// is never written into it. Each print still previews once, and no message is shown.
TEST_F(EditaReport, aNamedLayoutIsNeverRewrittenByThePrint)
{
    platform::ScopedServices servizi;
    QWidget finestra;
    ContestoStampa ctx = contesto();
    const QString file = m_out.path() + QStringLiteral("/Report/MIO.lst");
    QDir().mkpath(m_out.path() + QStringLiteral("/Report"));
    OpzioniLayoutAvanzato l;
    l.campi = l.colonneGriglia = {CampoLayout{QStringLiteral("NOME"), TipoCampo::Testo, 0, 20, 0}};
    const QByteArray mio = CreaFileLSTAvanzato(l) + "\r\n; a user's own line\r\n";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mio);
    }
    for (bool orizzontale : {false, true}) {
        int anteprime = 0;
        ctx.esegui = [&](QDialog &d) {
            if (auto *o = qobject_cast<TTitStForm *>(&d)) {
                o->RadioAvanzato->click();
                (orizzontale ? o->RadioOrizzontale : o->RadioVerticale)->setChecked(true);
                o->EditNomeReport->setText(QStringLiteral("MIO"));
                o->ButtonOKClick();
                return int(o->result());
            }
            ++anteprime;
            return int(QDialog::Accepted);
        };
        ButtonStampaClick(&finestra, ctx);
        EXPECT_EQ(anteprime, 1);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), mio);
    }
    EXPECT_TRUE(servizi.messages().texts().isEmpty())
        << servizi.messages().texts().join(QLatin1Char('|')).toStdString();
}

// Columns wider than the page: texts give up room, and what still does not
// fit is told before printing, with landscape offered. Never a column left
// off without a word.
struct ColonneLargheCase
{
    const char *nome;
    const char *colonne; // SELECT list over the 130 customers
    std::vector<output::CampoEsportato> campi;
    std::vector<platform::Answer> risposte;
    const char *domanda; // the first question ("" none)
    bool anteprima;
    bool orizzontale;     // the PDF's pages
    QStringList stampate; // column titles on the PDF
};

class ColonneLarghe : public ConClienti, public ::testing::WithParamInterface<ColonneLargheCase>
{ };

// Answers are queued in case order, one per question asked. The case's SELECT and fields replace
// the answer's, and the advanced kind prints with no report name, so the layout is built from
// them.
TEST_P(ColonneLarghe, everyColumnIsPrintedOrToldBefore)
{
    const ColonneLargheCase &c = GetParam();
    platform::ScopedServices servizi;
    for (platform::Answer a : c.risposte)
        servizi.messages().queueAnswer(a);
    QWidget finestra;
    ContestoStampa ctx = contesto(QStringLiteral("CLIENTI"));
    ctx.risposta.sql = QStringList{QStringLiteral("WITH RECURSIVE R (N) AS (SELECT 1 FROM RDB$DATABASE UNION ALL "
                                                  "SELECT N + 1 FROM R WHERE N < 130)"),
                                   QStringLiteral("SELECT ") + QLatin1String(c.colonne) + QStringLiteral(" FROM R")};
    ctx.risposta.campi = c.campi;
    const QString pdf = m_out.file(QStringLiteral("larghe_") + QLatin1String(c.nome) + QStringLiteral(".pdf"));
    bool anteprima = false;
    ctx.esegui = [&](QDialog &d) {
        if (auto *o = qobject_cast<TTitStForm *>(&d)) {
            o->RadioAvanzato->click();
            o->EditNomeReport->clear();
            o->ButtonOKClick();
            return int(o->result());
        }
        if (auto *a = qobject_cast<FinestraAnteprima *>(&d)) {
            anteprima = true;
            EXPECT_TRUE(a->salvaPdf(pdf));
        }
        return int(QDialog::Accepted);
    };
    ButtonStampaClick(&finestra, ctx);

    const QStringList testi = servizi.messages().texts();
    if (*c.domanda) {
        ASSERT_FALSE(testi.isEmpty());
        // The first message must be the question, word for word.
        EXPECT_EQ(testi[0], QString::fromUtf8(c.domanda));
    } else {
        EXPECT_TRUE(testi.isEmpty()) << testi.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(anteprima, c.anteprima);
    if (!c.anteprima)
        return;
    // Every listed title must be found in the PDF's text.
    const QString testo = test::testoDelPdf(pdf);
    for (const QString &t : c.stampate)
        EXPECT_TRUE(testo.contains(t)) << t.toStdString() << "\n" << testo.left(600).toStdString();
    // The pages count as landscape when the first figure of formatoDelPdf's text is greater than
    // the third.
    const QStringList formato = test::formatoDelPdf(pdf).split(QLatin1Char(' '));
    ASSERT_GE(formato.size(), 3);
    EXPECT_EQ(formato[0].toDouble() > formato[2].toDouble(), c.orizzontale)
        << formato.join(QLatin1Char(' ')).toStdString();
}

namespace {
// Builds n amount fields named IMPORTO1 to IMPORTOn, with indexes 0 to n - 1 and all the same
// width. importi(6, 18) matches the six columns of kImporti6.
std::vector<output::CampoEsportato> importi(int n, int larghezza)
{
    std::vector<output::CampoEsportato> out;
    for (int i = 0; i < n; ++i)
        out.push_back({i, QStringLiteral("IMPORTO%1").arg(i + 1), {}, larghezza, 0});
    return out;
}
// Six NUMERIC(15,2) amounts, N times 1.5 up to N times 6.5.
const char *kImporti6 = "CAST(N * 1.5 AS NUMERIC(15,2)) AS IMPORTO1, CAST(N * 2.5 AS NUMERIC(15,2)) AS IMPORTO2, "
                        "CAST(N * 3.5 AS NUMERIC(15,2)) AS IMPORTO3, CAST(N * 4.5 AS NUMERIC(15,2)) AS IMPORTO4, "
                        "CAST(N * 5.5 AS NUMERIC(15,2)) AS IMPORTO5, CAST(N * 6.5 AS NUMERIC(15,2)) AS IMPORTO6";
} // namespace

// A 300-character text among four narrow columns fits in portrait with no question. Six amounts of
// width 18 do not fit, and the question names IMPORTO6. Yes prints landscape with IMPORTO1 to
// IMPORTO6. Cancel prints nothing. No keeps portrait, with a second Yes answering what follows,
// and IMPORTO5 is still printed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColonneLarghe,
    ::testing::Values(
        ColonneLargheCase{"testo_300_fra_quattro",
                          "CAST(N AS INTEGER) AS CODICE, CAST('Cliente ' || N AS VARCHAR(300)) AS DESCRIZIONE, "
                          "'Bari' AS CITTA, 'BA' AS PROV, CAST(N * 10.5 AS NUMERIC(15,2)) AS FIDO",
                          {{0, QStringLiteral("CODICE"), {}, 6, 0},
                           {1, QStringLiteral("DESCRIZIONE"), {}, 300, 0},
                           {2, QStringLiteral("CITTA"), {}, 20, 0},
                           {3, QStringLiteral("PROV"), {}, 4, 0},
                           {4, QStringLiteral("FIDO"), {}, 12, 0}},
                          {},
                          "",
                          true,
                          false,
                          {QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE"), QStringLiteral("CITTA"),
                           QStringLiteral("PROV"), QStringLiteral("FIDO")}},
        ColonneLargheCase{"importi_in_orizzontale",
                          kImporti6,
                          importi(6, 18),
                          {platform::Answer::Yes},
                          "Le colonne non entrano nella pagina: IMPORTO6.\rStampare la pagina in orizzontale?",
                          true,
                          true,
                          {QStringLiteral("IMPORTO1"), QStringLiteral("IMPORTO6")}},
        ColonneLargheCase{"importi_annullata",
                          kImporti6,
                          importi(6, 18),
                          {platform::Answer::Cancel},
                          "Le colonne non entrano nella pagina: IMPORTO6.\rStampare la pagina in orizzontale?",
                          false,
                          false,
                          {}},
        ColonneLargheCase{"importi_verticale_senza",
                          kImporti6,
                          importi(6, 18),
                          {platform::Answer::No, platform::Answer::Yes},
                          "Le colonne non entrano nella pagina: IMPORTO6.\rStampare la pagina in orizzontale?",
                          true,
                          false,
                          {QStringLiteral("IMPORTO1"), QStringLiteral("IMPORTO5")}}),
    [](const auto &info) { return std::string(info.param.nome); });

// Values at the edges on a real page, read back with pdftotext: every
// figure whole and exact, in the advanced and in the simple print.
struct EstremiCase
{
    const char *nome;
    int tipo; // 0 advanced, 1 simple
    std::vector<const char *> stampati;
};

class StampaEstremi : public ConClienti, public ::testing::WithParamInterface<EstremiCase>
{ };

// The answer comes from estremi(); each kind prints it into a PDF that is read back as text.
TEST_P(StampaEstremi, everyFigureIsWholeAndExact)
{
    const EstremiCase &c = GetParam();
    platform::ScopedServices servizi;
    QWidget finestra;
    ContestoStampa ctx = contesto(QStringLiteral("ESTREMI"));
    ctx.risposta = estremi();
    const QString cartellaPdf = qEnvironmentVariable("VARDOF_REPORT_PDF_DIR", m_out.path());
    const QString pdf = cartellaPdf + QStringLiteral("/estremi_") + QLatin1String(c.nome) + QStringLiteral(".pdf");
    bool anteprima = false;
    ctx.esegui = [&](QDialog &d) {
        if (auto *o = qobject_cast<TTitStForm *>(&d)) {
            (c.tipo == 1 ? o->RadioSemplice : o->RadioAvanzato)->click();
            o->EditNomeReport->clear();
            o->ButtonOKClick();
            return int(o->result());
        }
        if (auto *a = qobject_cast<FinestraAnteprima *>(&d)) {
            anteprima = true;
            EXPECT_TRUE(a->salvaPdf(pdf));
        }
        return int(QDialog::Accepted);
    };
    ButtonStampaClick(&finestra, ctx);
    // Without a preview there is no PDF, so the test stops here and shows the messages.
    ASSERT_TRUE(anteprima) << servizi.messages().texts().join(QLatin1Char('|')).toStdString();
    const QString testo = test::testoDelPdf(pdf);
    // Each expected figure must appear. The loop after this one requires that the codes and years
    // (3600, 19418, 2024) never appear with thousands dots, and that the other two listed strings
    // are absent too.
    for (const char *t : c.stampati)
        EXPECT_TRUE(testo.contains(QString::fromUtf8(t))) << t << "\n" << testo.toStdString();
    // Codes and years are not amounts; 301 digits are not a figure.
    for (const char *t : {"3.600", "19.418", "2.024", "1.500.000.000", "9.999.999.999.999,\n"})
        EXPECT_FALSE(testo.contains(QString::fromUtf8(t))) << t << "\n" << testo.toStdString();
}

// The two kinds differ only in the first two figures, which the advanced kind prints with
// thousands dots and the simple one without. The rest, including 1,5E300 and the plain codes, are
// expected in both.
INSTANTIATE_TEST_SUITE_P(
    Cases, StampaEstremi,
    ::testing::Values(EstremiCase{"avanzata",
                                  0,
                                  {"9.999.999.999.999,99999", "123.456.789.012,12345", "10.123.456.789.012,12344",
                                   "9.999.999.999.999,99", "3.742.378.744,99", "10.003.742.378.744,98", "1,5E300",
                                   "uno due", "3600", "19418", "2024"}},
                      EstremiCase{"semplice",
                                  1,
                                  {"9999999999999,99999", "123456789012,12345", "10.123.456.789.012,12344",
                                   "9.999.999.999.999,99", "3.742.378.744,99", "10.003.742.378.744,98", "1,5E300",
                                   "uno due", "3600", "19418", "2024"}}),
    [](const auto &info) { return std::string(info.param.nome); });

// Empty, or the Windows folder in any letter case with or without a closing backslash, becomes the
// current folder plus a slash. Any other folder is returned as given.
TEST(CartellaBin, emptyOrTheWindowsFolderMeansTheCurrentFolder)
{
    const QString corrente = QDir::currentPath() + QLatin1Char('/');
    EXPECT_EQ(cartellaBinStampa(QString()), corrente);
    EXPECT_EQ(cartellaBinStampa(QStringLiteral("c:\\windows")), corrente);
    EXPECT_EQ(cartellaBinStampa(QStringLiteral("C:\\WINDOWS\\")), corrente);
    EXPECT_EQ(cartellaBinStampa(QStringLiteral("/opt/bin/")), QStringLiteral("/opt/bin/"));
}

// ---- the one-record print ---------------------------------------------------------

namespace {

// The one record as the query window hands it over: a line per field, its
// name and its value, the names column as wide as the longest name in
// characters.
output::RispostaDaEsportare unRecord(db::Transaction &tra, const QStringList &nomi)
{
    // The longest name sets the VARCHAR size of the names column, with a floor of 1; for the names
    // tested, DATAULTIMOCARICO gives 16.
    output::RispostaDaEsportare r;
    r.transazione = &tra;
    int lunghezza = 1;
    for (const QString &n : nomi)
        lunghezza = std::max(lunghezza, int(n.size()));
    QStringList righe;
    for (const QString &n : nomi) {
        // One SELECT per name, with two placeholders bound in order: the name, then a 23-character
        // value that fills VARCHAR(23).
        righe << QStringLiteral("SELECT CAST(? AS VARCHAR(%1)) AS CAMPO, CAST(? AS VARCHAR(23)) AS VALORE "
                                "FROM RDB$DATABASE")
                     .arg(lunghezza);
        r.parametri.push_back(db::FieldValue(n));
        r.parametri.push_back(db::FieldValue(QStringLiteral("Martello da carpentiere")));
    }
    // All the rows are joined with UNION ALL into a single statement.
    r.sql = QStringList{righe.join(QStringLiteral("\nUNION ALL\n"))};
    // The names field is as wide as the longest name, capped at 31; the value field is 20.
    r.campi = {{0, QStringLiteral("CAMPO"), {}, std::min(lunghezza, 31), 0}, {1, QStringLiteral("VALORE"), {}, 20, 0}};
    return r;
}

struct NomiCase
{
    const char *nome;
    const char *font;
    int punti;
    bool grassetto;
};

// Lets GoogleTest show only the case's name when it prints a parameter.
void PrintTo(const NomiCase &c, std::ostream *os)
{
    *os << c.nome;
}

class NomiUnRecord : public ConClienti, public ::testing::WithParamInterface<NomiCase>
{ };

} // namespace

// Capitals in the print's letters are wider than a layout character: the
// columns are measured, not counted, and every name and value prints whole.
TEST_P(NomiUnRecord, theNamesColumnHoldsTheLongestName)
{
    // Names of different lengths, all capitals, from DE up to DATAULTIMOCARICO.
    const NomiCase &c = GetParam();
    const QStringList nomi{QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE"), QStringLiteral("MEMORIZZATO"),
                           QStringLiteral("DATAULTIMOCARICO"), QStringLiteral("DE")};
    OpzioniStampaRisposta o;
    // Printed straight to a PDF in one-record mode with the case's font; errore receives the
    // reason if it fails.
    o.unRecord = true;
    o.font.nome = QString::fromLatin1(c.font);
    o.font.punti = c.punti;
    o.font.grassetto = c.grassetto;
    const QString pdf = m_out.file(QStringLiteral("record.pdf"));
    QString errore;
    ASSERT_TRUE(StampaRispostaPdf(unRecord(tra(), nomi), pdf, o, &errore)) << errore.toStdString();
    const QString testo = test::testoDelPdf(pdf);
    ASSERT_FALSE(testo.isEmpty());
    // No ellipsis anywhere, so nothing was cut. Every name is followed by a space, and the value
    // appears once per name, five times in all.
    EXPECT_FALSE(testo.contains(QChar(0x2026))) << testo.toStdString();
    for (const QString &n : nomi)
        EXPECT_TRUE(testo.contains(n + QStringLiteral(" "))) << n.toStdString() << "\n" << testo.toStdString();
    EXPECT_EQ(testo.count(QStringLiteral("Martello da carpentiere")), nomi.size()) << testo.toStdString();
}

// A small font, a large bold one and a larger one.
INSTANTIATE_TEST_SUITE_P(Cases, NomiUnRecord,
                         ::testing::Values(NomiCase{"arialSmall", "Arial", 8, false},
                                           NomiCase{"arialLargeBold", "Arial", 14, true},
                                           NomiCase{"verdanaLarge", "Verdana", 18, false}),
                         [](const auto &info) { return std::string(info.param.nome); });
