// The layout designer offscreen: each control changes what the saved file
// holds; leaving with changes asks; a file that cannot be written or read
// is told and left as it was.

#include "output/report/ui/FinestraDisegno.h"
#include "output/report/LayoutLst.h"
#include "platform/FileDialogs.h"
#include "platform/ScriptedFileDialogs.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"

#include "support/TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace vardof;
using namespace vardof::output::report;
using vardof::test::TempDir;

namespace {

// The same three-column layout as in the other tests, as raw file bytes, so it can be written to
// disk and compared again later.
QByteArray layoutClienti()
{
    OpzioniLayoutAvanzato o;
    o.campi = o.colonneGriglia = {CampoLayout{QStringLiteral("NOME"), TipoCampo::Testo, 0, 20, 0},
                                  CampoLayout{QStringLiteral("IMPORTO"), TipoCampo::Virgola, 0, 10, 11},
                                  CampoLayout{QStringLiteral("NOTE"), TipoCampo::Memo, 0, 10, 0}};
    return CreaFileLSTAvanzato(o);
}

QByteArray leggi(const QString &file)
{
    QFile f(file);
    // A file that cannot be opened reads as empty, which never equals a layout, so a missing file
    // shows up in the comparisons.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void scrivi(const QString &file, const QByteArray &testo)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testo);
}

// The expressions of one row's columns in order, including any hidden ones.
QStringList espressioni(const RigaModello &r)
{
    QStringList out;
    for (const ColonnaModello &c : r.colonne)
        out << c.espressione;
    return out;
}

// The row of the list whose text is exactly testo, or -1.
int riga(QListWidget *l, const QString &testo)
{
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->text() == testo)
            return i;
    return -1;
}

struct ControlloCase
{
    const char *nome;
    // Works on the open window and gets the scripted services, so a case can queue answers such as
    // a font choice.
    std::function<void(FinestraDisegno &, platform::ScopedServices &)> azione;
    std::function<void(const ModelloReport &)> verifica;
    // An empty string means no message may be shown.
    const char *messaggio = ""; // the one message shown, if any
};

class ControlliDisegno : public ::testing::TestWithParam<ControlloCase>
{ };

// Each control is used on the open window, the file is saved with the save button and then read
// back from disk, so only what reached the file is checked.
TEST_P(ControlliDisegno, changeWhatTheSavedFileHolds)
{
    const ControlloCase &c = GetParam();
    TempDir tmp;
    const QString file = tmp.file(QStringLiteral("CLIENTI.lst"));
    scrivi(file, layoutClienti());
    // The scripted services stand in for dialogs and message boxes for as long as this object
    // lives, and record every message text.
    platform::ScopedServices servizi;
    bool aperta = false;
    // The dialog is handed to the callback instead of being run, so the test drives the controls
    // directly.
    ApriDisegno(nullptr, file, {}, [&](QDialog &d) {
        auto *f = qobject_cast<FinestraDisegno *>(&d);
        EXPECT_TRUE(f);
        if (!f)
            return 0;
        aperta = true;
        // The table has one row per column of the file, three for NOME, IMPORTO and NOTE.
        EXPECT_EQ(f->TabellaColonne->rowCount(), 3);
        c.azione(*f, servizi);
        // Every case must mark the window as changed and be cleared by a save that succeeds.
        EXPECT_TRUE(f->modificato());
        EXPECT_TRUE(f->ButtonSalvaClick());
        EXPECT_FALSE(f->modificato());
        return 1;
    });
    ASSERT_TRUE(aperta);
    // Messages are read after the window has gone, so they include any shown while saving.
    const QStringList testi = servizi.messages().texts();
    if (*c.messaggio) {
        ASSERT_EQ(testi.size(), 1);
        EXPECT_EQ(testi[0], QString::fromUtf8(c.messaggio));
    } else {
        EXPECT_TRUE(testi.isEmpty()) << testi.join(QLatin1Char('|')).toStdString();
    }
    QString errore;
    const auto m = LeggiLayout(leggi(file), &errore);
    ASSERT_TRUE(m) << errore.toStdString();
    c.verifica(*m);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ControlliDisegno,
    ::testing::Values(
        ControlloCase{"titolo",
                      [](FinestraDisegno &f, auto &) {
                          // The header row gets the title as a quoted literal, and the euro sign
                          // must survive the write.
                          f.TabellaColonne->item(1, FinestraDisegno::Titolo)->setText(QStringLiteral("Importo €"));
                      },
                      [](const ModelloReport &m) {
                          EXPECT_EQ(espressioni(m.testata), (QStringList{"\"NOME\"", "\"Importo €\"", "\"NOTE\""}));
                      }},
        ControlloCase{
            "campo",
            [](FinestraDisegno &f, auto &) {
                // Spaces around the field name are removed before it reaches the file.
                f.TabellaColonne->item(2, FinestraDisegno::Campo)->setText(QStringLiteral(" NOME "));
            },
            [](const ModelloReport &m) { EXPECT_EQ(m.dettaglio.colonne[2].espressione, QStringLiteral("NOME")); }},
        ControlloCase{"larghezza_con_la_virgola",
                      [](FinestraDisegno &f, auto &) {
                          // The width typed in millimetres with a decimal comma is stored in
                          // thousandths: 12,5 mm becomes 12500. Header and totals columns get the
                          // same value.
                          f.TabellaColonne->item(0, FinestraDisegno::Larghezza)->setText(QStringLiteral("12,5"));
                      },
                      [](const ModelloReport &m) {
                          EXPECT_EQ(m.dettaglio.colonne[0].larghezza, 12500);
                          EXPECT_EQ(m.testata.colonne[0].larghezza, 12500);
                          EXPECT_EQ(m.totali.colonne[0].larghezza, 12500);
                      }},
        // Read as every number typed in the library: a point in groups of three
        // is a thousands point, as the table itself shows a width of 1250 mm.
        ControlloCase{"larghezza_con_le_migliaia",
                      [](FinestraDisegno &f, auto &) {
                          // "12.5" has no three-digit group after the point, so it is decimal:
                          // 12500. "1.250" is 1250 mm: 1250000. " 1.234,5 " is trimmed and read as
                          // 1234.5 mm: 1234500.
                          f.TabellaColonne->item(0, FinestraDisegno::Larghezza)->setText(QStringLiteral("12.5"));
                          f.TabellaColonne->item(1, FinestraDisegno::Larghezza)->setText(QStringLiteral("1.250"));
                          f.TabellaColonne->item(2, FinestraDisegno::Larghezza)->setText(QStringLiteral(" 1.234,5 "));
                      },
                      [](const ModelloReport &m) {
                          EXPECT_EQ(m.dettaglio.colonne[0].larghezza, 12500);
                          EXPECT_EQ(m.dettaglio.colonne[1].larghezza, 1250000);
                          EXPECT_EQ(m.dettaglio.colonne[2].larghezza, 1234500);
                      }},
        ControlloCase{"larghezza_non_valida",
                      [](FinestraDisegno &f, auto &) {
                          // A width that is not a number is turned down with a message, and column
                          // 0 keeps its 40 mm. The valid width typed in column 2 is still saved.
                          f.TabellaColonne->item(0, FinestraDisegno::Larghezza)->setText(QStringLiteral("tanta"));
                          f.TabellaColonne->item(2, FinestraDisegno::Larghezza)->setText(QStringLiteral("30"));
                      },
                      [](const ModelloReport &m) {
                          EXPECT_EQ(m.dettaglio.colonne[0].larghezza, 40000);
                          EXPECT_EQ(m.dettaglio.colonne[2].larghezza, 30000);
                      },
                      "Larghezza non valida: indicare i millimetri (da 0 a 2000)"},
        ControlloCase{"allineamento",
                      [](FinestraDisegno &f, auto &) {
                          // The alignment combo is a cell widget; its index is the alignment value
                          // saved for both the detail and the header column.
                          qobject_cast<QComboBox *>(f.TabellaColonne->cellWidget(0, FinestraDisegno::Allineamento))
                              ->setCurrentIndex(1);
                      },
                      [](const ModelloReport &m) {
                          EXPECT_EQ(m.dettaglio.colonne[0].allinea, 1);
                          EXPECT_EQ(m.testata.colonne[0].allinea, 1);
                      }},
        ControlloCase{"nascosta",
                      [](FinestraDisegno &f, auto &) {
                          // Unchecking the Visibile cell hides the column in the detail and header
                          // rows but leaves the other columns shown.
                          f.TabellaColonne->item(2, FinestraDisegno::Visibile)->setCheckState(Qt::Unchecked);
                      },
                      [](const ModelloReport &m) {
                          EXPECT_FALSE(m.dettaglio.colonne[2].visibile);
                          EXPECT_FALSE(m.testata.colonne[2].visibile);
                          EXPECT_TRUE(m.dettaglio.colonne[1].visibile);
                      }},
        ControlloCase{
            "senza_totale",
            [](FinestraDisegno &f, auto &) {
                // A text field offers no total.
                EXPECT_FALSE(f.TabellaColonne->item(0, FinestraDisegno::Totale)->flags() & Qt::ItemIsUserCheckable);
                // Removing the total writes a quoted space into the totals cell in place of the
                // total's expression.
                f.TabellaColonne->item(1, FinestraDisegno::Totale)->setCheckState(Qt::Unchecked);
            },
            [](const ModelloReport &m) { EXPECT_EQ(m.totali.colonne[1].espressione, QStringLiteral("\" \"")); }},
        ControlloCase{"su",
                      [](FinestraDisegno &f, auto &) {
                          // The selected row is the one moved. The selection moves with it to row
                          // 1, and the table shows NOTE there before saving.
                          f.TabellaColonne->selectRow(2);
                          f.ButtonSuClick();
                          EXPECT_EQ(f.TabellaColonne->currentRow(), 1);
                          EXPECT_EQ(f.TabellaColonne->item(1, FinestraDisegno::Campo)->text(), QStringLiteral("NOTE"));
                      },
                      [](const ModelloReport &m) {
                          EXPECT_EQ(espressioni(m.testata), (QStringList{"\"NOME\"", "\"NOTE\"", "\"IMPORTO\""}));
                          EXPECT_EQ(m.dettaglio.colonne[1].espressione, QStringLiteral("NOTE"));
                      }},
        ControlloCase{"giu",
                      [](FinestraDisegno &f, auto &) {
                          // From row 0, two clicks take NOME to row 2. The third finds it last and
                          // leaves the order as it is.
                          f.TabellaColonne->selectRow(0);
                          f.ButtonGiuClick();
                          f.ButtonGiuClick();
                          f.ButtonGiuClick(); // already last: nothing
                      },
                      [](const ModelloReport &m) {
                          EXPECT_EQ(espressioni(m.testata), (QStringList{"\"IMPORTO\"", "\"NOTE\"", "\"NOME\""}));
                      }},
        ControlloCase{"orizzontale", [](FinestraDisegno &f, auto &) { f.RadioOrizzontale->setChecked(true); },
                      [](const ModelloReport &m) {
                          // The radio button alone must turn the page and swap its sides in the
                          // saved file.
                          EXPECT_TRUE(m.orizzontale);
                          EXPECT_GT(m.larghezzaPagina, m.altezzaPagina);
                      }},
        ControlloCase{
            "font_elenco",
            [](FinestraDisegno &f, platform::ScopedServices &s) {
                // The queued choice is what the font dialog returns. Its third and fourth values
                // are bold and italic, as the expectations here and below show.
                s.fileDialogs().queueFont(platform::FontChoice{QStringLiteral("Courier New"), 11, false, true});
                f.ButtonFontElencoClick();
                // The button's text shows the chosen font's name and size.
                EXPECT_TRUE(f.ButtonFontElenco->text().contains(QStringLiteral("Courier New 11")));
            },
            [](const ModelloReport &m) {
                EXPECT_EQ(m.font.nome, QStringLiteral("Courier New"));
                EXPECT_EQ(m.font.punti, 11);
                EXPECT_TRUE(m.font.corsivo);
            }},
        ControlloCase{"righe_del_testo",
                      [](FinestraDisegno &f, auto &) {
                          // The text is picked by its label in the list and edited through the
                          // controls, which work on the current text.
                          const int i = riga(f.ListaTesti, QStringLiteral("Note"));
                          ASSERT_GE(i, 0);
                          f.ListaTesti->setCurrentRow(i);
                          // The trailing newline adds no empty line: the saved text has exactly
                          // the two lines typed.
                          f.EditRigheTesto->setPlainText(QStringLiteral("Note\n\"Riservato\"\n"));
                          f.ComboAllineaTesto->setCurrentIndex(2);
                      },
                      [](const ModelloReport &m) {
                          // The text is found by its new lines rather than by position, so the
                          // order of texts in the file does not matter.
                          bool trovato = false;
                          for (const TestoModello &t : m.testi)
                              if (t.righe == QStringList{QStringLiteral("Note"), QStringLiteral("\"Riservato\"")}) {
                                  trovato = true;
                                  EXPECT_EQ(t.allinea, 2);
                              }
                          EXPECT_TRUE(trovato);
                      }},
        ControlloCase{"testo_nascosto_con_il_suo_font",
                      [](FinestraDisegno &f, platform::ScopedServices &s) {
                          // Visibility and font are both changed on the same selected text, so
                          // both must reach the file together.
                          const int i = riga(f.ListaTesti, QStringLiteral("Titolo"));
                          ASSERT_GE(i, 0);
                          f.ListaTesti->setCurrentRow(i);
                          f.CheckTestoVisibile->setChecked(false);
                          s.fileDialogs().queueFont(platform::FontChoice{QStringLiteral("Times New Roman"), 14, true});
                          f.ButtonFontTestoClick();
                      },
                      [](const ModelloReport &m) {
                          bool trovato = false;
                          for (const TestoModello &t : m.testi)
                              if (t.righe == QStringList{QStringLiteral("Titolo")}) {
                                  trovato = true;
                                  EXPECT_FALSE(t.visibile);
                                  EXPECT_EQ(t.font.nome, QStringLiteral("Times New Roman"));
                                  EXPECT_EQ(t.font.punti, 14);
                                  EXPECT_TRUE(t.font.grassetto);
                              }
                          EXPECT_TRUE(trovato);
                      }}),
    [](const auto &info) { return std::string(info.param.nome); });

struct UscitaCase
{
    const char *nome;
    platform::Answer risposta;
    // Whether the file on disk must differ from the layout first written.
    bool salvato;
    // Whether the window must have emitted finished exactly once.
    bool chiusa;
};

class UscitaDisegno : public ::testing::TestWithParam<UscitaCase>
{ };

// A title is changed and Chiudi is clicked, so the save question is always asked. The queued
// answer decides what happens to the file and the window.
TEST_P(UscitaDisegno, withChangesAsksFirst)
{
    const UscitaCase &c = GetParam();
    TempDir tmp;
    const QString file = tmp.file(QStringLiteral("CLIENTI.lst"));
    scrivi(file, layoutClienti());
    platform::ScopedServices servizi;
    servizi.messages().queueAnswer(c.risposta);
    int chiusa = 0;
    ApriDisegno(nullptr, file, {}, [&](QDialog &d) {
        auto &f = static_cast<FinestraDisegno &>(d);
        // finished is counted to tell a window that closed from one that stayed open after Cancel.
        QObject::connect(&f, &QDialog::finished, [&] { ++chiusa; });
        f.TabellaColonne->item(0, FinestraDisegno::Titolo)->setText(QStringLiteral("Cliente"));
        f.ButtonChiudi->click();
        return 0;
    });
    // Exactly one question is shown, whatever the answer.
    EXPECT_EQ(servizi.messages().texts(), QStringList{QStringLiteral("Salvare le modifiche al report?")});
    EXPECT_EQ(chiusa, c.chiusa ? 1 : 0);
    // Comparing with the original bytes tells a saved file from one left untouched.
    EXPECT_EQ(leggi(file) == layoutClienti(), !c.salvato);
}

// Yes saves and closes, No closes without saving, and Cancel does neither.
INSTANTIATE_TEST_SUITE_P(Cases, UscitaDisegno,
                         ::testing::Values(UscitaCase{"si", platform::Answer::Yes, true, true},
                                           UscitaCase{"no", platform::Answer::No, false, true},
                                           UscitaCase{"annulla", platform::Answer::Cancel, false, false}),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST(FinestraDisegno, closesWithoutAskingWhenNothingChanged)
{
    TempDir tmp;
    const QString file = tmp.file(QStringLiteral("CLIENTI.lst"));
    scrivi(file, layoutClienti());
    platform::ScopedServices servizi;
    int chiusa = 0;
    ApriDisegno(nullptr, file, {}, [&](QDialog &d) {
        QObject::connect(&d, &QDialog::finished, [&] { ++chiusa; });
        static_cast<FinestraDisegno &>(d).ButtonChiudi->click();
        return 0;
    });
    // With no change, Chiudi closes at once, asks nothing and leaves the file byte for byte as it
    // was.
    EXPECT_EQ(chiusa, 1);
    EXPECT_TRUE(servizi.messages().texts().isEmpty());
    EXPECT_EQ(leggi(file), layoutClienti());
}

TEST(FinestraDisegno, aFileThatCannotBeWrittenIsToldAndKeepsTheChanges)
{
    TempDir tmp;
    // The layout sits in its own folder so the folder can be removed while the window is open.
    QDir(tmp.path()).mkdir(QStringLiteral("Report"));
    const QString file = tmp.file(QStringLiteral("Report/CLIENTI.lst"));
    scrivi(file, layoutClienti());
    platform::ScopedServices servizi;
    ApriDisegno(nullptr, file, {}, [&](QDialog &d) {
        auto &f = static_cast<FinestraDisegno &>(d);
        f.TabellaColonne->item(0, FinestraDisegno::Titolo)->setText(QStringLiteral("Cliente"));
        // The folder goes while the designer is open.
        QDir(tmp.file(QStringLiteral("Report"))).removeRecursively();
        // Saving into a folder that no longer exists must fail and leave the window marked as
        // changed, so the edit is not lost.
        EXPECT_FALSE(f.ButtonSalvaClick());
        EXPECT_TRUE(f.modificato());
        return 0;
    });
    const QStringList testi = servizi.messages().texts();
    ASSERT_EQ(testi.size(), 1);
    // The message names the file in quotes and adds the system's reason after a carriage return.
    EXPECT_TRUE(
        testi[0].startsWith(QStringLiteral("Impossibile salvare il report \"") + file + QStringLiteral("\":\r")))
        << testi[0].toStdString();
    EXPECT_TRUE(testi[0].contains(QStringLiteral("No such file"))) << testi[0].toStdString();
    // The temporary directory must be left empty: the failed save creates neither the folder nor
    // the file.
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

struct AperturaCase
{
    const char *nome;
    const char *contenuto; // nullptr: no file
    const char *messaggio;
};

class AperturaDisegno : public ::testing::TestWithParam<AperturaCase>
{ };

// Neither a missing file nor a file that is not a layout may reach the window callback. One
// message must say which case it was.
TEST_P(AperturaDisegno, aFileThatIsNotALayoutIsToldAndNotOpened)
{
    TempDir tmp;
    const QString file = tmp.file(QStringLiteral("X.lst"));
    // With no content the file is never created, which gives the missing-file case.
    if (GetParam().contenuto)
        scrivi(file, GetParam().contenuto);
    platform::ScopedServices servizi;
    int aperte = 0;
    // The callback counts openings, so any call to it would show as a failure.
    ApriDisegno(nullptr, file, {}, [&](QDialog &) { return ++aperte; });
    EXPECT_EQ(aperte, 0);
    const QStringList testi = servizi.messages().texts();
    ASSERT_EQ(testi.size(), 1);
    // %1 in the expected message is replaced by the full path of the file.
    EXPECT_EQ(testi[0], QString::fromUtf8(GetParam().messaggio).arg(file));
    // A file that could not be opened as a layout must be left byte for byte as it was.
    if (GetParam().contenuto) {
        EXPECT_EQ(leggi(file), QByteArray(GetParam().contenuto));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AperturaDisegno,
    ::testing::Values(AperturaCase{"mancante", nullptr, "Attenzione: file %1 non trovato, impossibile continuare"},
                      AperturaCase{"non_un_layout", "questo non e' un layout\r\n",
                                   "Il file %1 non è un report modificabile:\rmanca l'elenco delle colonne"}),
    [](const auto &info) { return std::string(info.param.nome); });

// The preview callback gets the layout as edited but not yet saved: a column unchecked just before
// the click must reach it hidden.
TEST(FinestraDisegno, thePreviewPrintsTheLayoutAsItStandsBeforeSaving)
{
    TempDir tmp;
    const QString file = tmp.file(QStringLiteral("CLIENTI.lst"));
    scrivi(file, layoutClienti());
    platform::ScopedServices servizi;
    std::optional<ModelloReport> visto;
    // Passing a preview callback is what makes the Anteprima button shown; the test below passes
    // none and finds it hidden.
    ApriDisegno(
        nullptr, file, [&](QWidget *, const ModelloReport &m) { visto = m; },
        [&](QDialog &d) {
            auto &f = static_cast<FinestraDisegno &>(d);
            EXPECT_FALSE(f.ButtonAnteprima->isHidden());
            f.TabellaColonne->item(2, FinestraDisegno::Visibile)->setCheckState(Qt::Unchecked);
            f.ButtonAnteprima->click();
            f.ButtonChiudi->click(); // not saved: the question answered Yes by default
            return 0;
        });
    // visto is filled only if the preview callback ran.
    ASSERT_TRUE(visto);
    EXPECT_FALSE(visto->dettaglio.colonne[2].visibile);
}

TEST(FinestraDisegno, withoutAPreviewTheButtonIsHidden)
{
    TempDir tmp;
    const QString file = tmp.file(QStringLiteral("CLIENTI.lst"));
    scrivi(file, layoutClienti());
    platform::ScopedServices servizi;
    ApriDisegno(nullptr, file, {}, [&](QDialog &d) {
        EXPECT_TRUE(static_cast<FinestraDisegno &>(d).ButtonAnteprima->isHidden());
        return 0;
    });
}

} // namespace
