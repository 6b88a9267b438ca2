// "&Grafico" of the query window on an answer of the archive, offscreen:
// the fields a chart may use, the point rows of the answer, and an answer
// that cannot be read.

#include "OutputDb.h"

#include "output/report/ui/grafico/TGraficoForm.h"
#include "platform/LocalTable.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"

#include <QComboBox>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vardof;
using namespace vardof::output::report;

// Tests campiGrafico and ButtonGraficoClick without the query window. CampiCase rows feed a
// parameterised test: it builds one column of a given type code, scale and subtype, then checks
// whether campiGrafico keeps it and whether it is marked numeric. The table keeps text, date and
// time types as non-numeric, keeps integer and floating types as numeric, and drops blobs and
// booleans. The chart tests fill a ContestoGrafico with the answer, the working folder and the
// font, then drive the form through its esegui callback in place of a modal run, reading the
// stored point rows back from scripted local tables. An unreadable answer must give exactly one
// message and never open the form.
struct CampiCase
{
    int typeCode;
    int scale;
    int subType;
    bool ammesso;
    bool numerico;
};

class CampiDellaRisposta : public ::testing::TestWithParam<CampiCase>
{ };

TEST_P(CampiDellaRisposta, textDatesAndNumbersOnly)
{
    db::Column c;
    c.name = QStringLiteral("F");
    c.typeCode = GetParam().typeCode;
    c.scale = GetParam().scale;
    c.subType = GetParam().subType;
    // Only one column goes in, so the result holds either that column or nothing.
    const auto campi = campiGrafico({c});
    ASSERT_EQ(campi.size(), GetParam().ammesso ? 1 : 0);
    // numerico is checked only when the column was kept; for a dropped column there is no entry to
    // read.
    if (GetParam().ammesso) {
        EXPECT_EQ(campi.at(0).numerico, GetParam().numerico);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CampiDellaRisposta,
    ::testing::Values(CampiCase{db::TypeVarchar, 0, 0, true, false}, CampiCase{db::TypeChar, 0, 0, true, false},
                      CampiCase{db::TypeDate, 0, 0, true, false}, CampiCase{db::TypeTime, 0, 0, true, false},
                      CampiCase{db::TypeTimestamp, 0, 0, true, false}, CampiCase{db::TypeSmallint, 0, 0, true, true},
                      CampiCase{db::TypeInteger, 0, 0, true, true}, CampiCase{db::TypeBigint, 0, 0, true, true},
                      CampiCase{db::TypeBigint, 2, 2, true, true}, CampiCase{db::TypeFloat, 0, 0, true, true},
                      CampiCase{db::TypeDouble, 0, 0, true, true}, CampiCase{db::TypeBlob, 0, 1, false, false},
                      CampiCase{db::TypeBlob, 0, 0, false, false}, CampiCase{db::TypeBoolean, 0, 0, false, false}));

class GraficoQuery : public test::OutputDb
{ };

TEST_F(GraficoQuery, chartsTheAnswerOfTheArchive)
{
    platform::ScopedServices servizi;
    auto tabelle = std::make_shared<platform::ScriptedLocalTables>();
    auto prima = platform::setLocalTables(tabelle);
    QWidget query;
    // The font is set to 13 points so the check inside esegui can show that the context's font
    // reached the form.
    query.setFont(QFont(QStringLiteral("Sans"), 13));
    ContestoGrafico c;
    c.risposta = risposta();
    c.ditta = QStringLiteral("D01");
    // The working folder is given with a trailing separator.
    c.dirLavoro = m_out.path() + QLatin1Char('/');
    c.font = query.font();
    QStringList x, y;
    QList<QVariantList> righe;
    // esegui stands in for the form's modal run, and its return value acts as the dialog result.
    // Here the form is left with Rejected.
    c.esegui = [&](TGraficoForm &f) {
        EXPECT_EQ(f.font().pointSize(), 13);
        EXPECT_EQ(f.parentWidget(), &query);
        for (int i = 0; i < f.EditDescrizione1->count(); ++i)
            x << f.EditDescrizione1->itemText(i);
        f.EditDescrizione1->setCurrentIndex(f.EditDescrizione1->findText(QStringLiteral("NOME")));
        for (int i = 0; i < f.EditValore->count(); ++i)
            y << f.EditValore->itemText(i);
        f.EditValore->setCurrentIndex(f.EditValore->findText(QStringLiteral("IMPORTO")));
        // RadioGroup1 is set before drawing so the chart uses a known option, rather than whatever
        // option the form starts with.
        f.RadioGroup1->setItemIndex(0);
        f.ButtonVisualizza->click();
        // The rows are read right after drawing, while the form still exists to give the point
        // table's path.
        righe = tabelle->storedRows(f.tabellaPunti().percorso);
        EXPECT_NE(f.ultimoGrafico(), nullptr);
        return int(QDialog::Rejected);
    };
    ButtonGraficoClick(&query, c);
    platform::setLocalTables(prima);
    EXPECT_EQ(x, (QStringList{"ID", "NOME", "IMPORTO", "QTA", "PREZZO", "DATA", "ORA", "MOMENTO"}));
    // Only the numeric columns are offered as values: NOME and the date and time columns are
    // absent here but present in the description list.
    EXPECT_EQ(y, (QStringList{"ID", "IMPORTO", "QTA", "PREZZO"}));
    ASSERT_EQ(righe.size(), 3);
    // The first point keeps its label text whole, semicolon and accented letter included.
    EXPECT_EQ(righe.at(0).at(0), QStringLiteral("Caffè; latte"));
    EXPECT_EQ(righe.at(0).at(2), 1234.5);
    EXPECT_EQ(righe.at(1).at(2), -0.05);
    EXPECT_EQ(righe.at(2).at(2), 0.0); // NULL
    EXPECT_TRUE(servizi.messages().texts().isEmpty());
}

TEST_F(GraficoQuery, anAnswerThatCannotBeReadIsShownWithTheServersReason)
{
    platform::ScopedServices servizi;
    ContestoGrafico c;
    // Reading this answer must fail. The offending column's name has to appear in the message, as
    // the last check requires.
    c.risposta.sql = {QStringLiteral("SELECT NONCE FROM PROVA")};
    c.risposta.transazione = &tra();
    bool aperta = false;
    // If this callback runs, the test fails, because the form must not be opened for an answer
    // that cannot be read.
    c.esegui = [&](TGraficoForm &) {
        aperta = true;
        return 0;
    };
    // A null parent is passed: the error path is expected to report through the services' messages
    // alone.
    ButtonGraficoClick(nullptr, c);
    EXPECT_FALSE(aperta);
    const auto testi = servizi.messages().texts();
    ASSERT_EQ(testi.size(), 1);
    // The message starts with a fixed Italian sentence ending in a carriage return, followed by
    // the server's reason.
    EXPECT_TRUE(testi.at(0).startsWith(QStringLiteral("Impossibile leggere la risposta della query:\r")));
    EXPECT_TRUE(testi.at(0).contains(QStringLiteral("NONCE"))) << testi.at(0).toStdString();
}
