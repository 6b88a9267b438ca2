// The query window as people use it, offscreen: a double click on the
// button that switches faces, Delete on a condition, typing right after a
// click on the current cell, a query with nothing marked, and a query of the
// generic mode closed after it was run.

#include "FinestraAvanzate.h"

#include "qbe/TIBFQuerForm.h"
#include "qbe/ui/GrigliaQuery.h"
#include "qbe/ui/InterrogationModel.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace vardof;
using namespace vardof::qbe;
using platform::Answer;

namespace {

constexpr auto *bottone = &test::controllo<QPushButton>;

class Abitudini : public test::FinestraAvanzate
{
protected:
    static GrigliaQuery *grid(TIBLQueryForm &f) { return test::controllo<GrigliaQuery>(f, "DBGrid1"); }
    static QModelIndex condizione(TIBLQueryForm &f, const char *nome)
    {
        return f.interrogationModel().index(f.tabIntTmp().indexOfNome(QString::fromUtf8(nome)),
                                            InterrogationModel::ColCondizione);
    }
    static void clic(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); }
    static void oltreDoppioClic() { QTest::qWait(QApplication::doubleClickInterval() + 100); }
};

TEST_F(Abitudini, theSecondClickOfADoubleClickOnEitherFaceButtonIsNotTaken)
{
    auto form = apri();
    clic(bottone(*form, "ButtonEseguiInterrogazione"));
    ASSERT_TRUE(form->rispostaVisibile());
    // "&Ritorna a Query" stands where the first click was.
    clic(bottone(*form, "ButtonRitornaQuery"));
    EXPECT_TRUE(form->rispostaVisibile());
    oltreDoppioClic();
    clic(bottone(*form, "ButtonRitornaQuery"));
    ASSERT_FALSE(form->rispostaVisibile());
    clic(bottone(*form, "ButtonEseguiInterrogazione"));
    EXPECT_FALSE(form->rispostaVisibile());
    oltreDoppioClic();
    clic(bottone(*form, "ButtonEseguiInterrogazione"));
    EXPECT_TRUE(form->rispostaVisibile());
}

TEST_F(Abitudini, deleteClearsTheConditionOfTheCurrentCell)
{
    auto form = apri();
    form->tabIntTmp().setCondizione(form->tabIntTmp().indexOfNome(QStringLiteral("CITTA")), QStringLiteral("ROMA"));
    form->interrogationModel().reset();
    grid(*form)->setCurrentIndex(condizione(*form, "CITTA"));
    QTest::keyClick(grid(*form), Qt::Key_Delete);
    EXPECT_EQ(form->tabIntTmp().at(form->tabIntTmp().indexOfNome(QStringLiteral("CITTA"))).Condizione, QString());
    EXPECT_EQ(grid(*form)->editorAperto(), nullptr);
}

TEST_F(Abitudini, whatIsTypedRightAfterAClickOnTheCurrentCellIsKept)
{
    auto form = apri();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const QModelIndex cella = condizione(*form, "CITTA");
    grid(*form)->setFocus();
    grid(*form)->setCurrentIndex(cella);
    QTest::mouseClick(grid(*form)->viewport(), Qt::LeftButton, {}, grid(*form)->visualRect(cella).center());
    // Each key to where the focus is, as the keyboard sends it.
    for (const char c : {'R', 'O', 'M', 'A'})
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : grid(*form), c);
    oltreDoppioClic();
    ASSERT_NE(grid(*form)->editorAperto(), nullptr);
    EXPECT_EQ(grid(*form)->editorAperto()->text(), QStringLiteral("ROMA"));
    grid(*form)->postEdit();
    EXPECT_EQ(grid(*form)->currentIndex().row(), cella.row());
    EXPECT_EQ(form->tabIntTmp().at(cella.row()).Condizione, QStringLiteral("ROMA"));
}

TEST_F(Abitudini, aQueryWithNothingMarkedSaysSo)
{
    auto form = apri();
    bottone(*form, "ButtonDeselezionaTutto")->click();
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    EXPECT_FALSE(form->rispostaVisibile());
    EXPECT_EQ(m_services.messages().texts(), QStringList{kMsgNessunCampo});
    // With a total it is no longer empty.
    form->tabIntTmp().setCondizione(0, QStringLiteral("(CALC (COUNT(*)) AS TOT)"));
    m_services.messages().clear();
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    EXPECT_TRUE(form->rispostaVisibile()) << m_services.messages().texts().join('|').toStdString();
}

// ---- a generic query closed after it was run ------------------------------------------

class Generica : public Abitudini
{
protected:
    // The registry's part, as the test plays it: the code it gives, and
    // whether it was asked.
    void collega(TIBLQueryForm &f, int codice)
    {
        f.setNuovaQueryStorico([this, codice](const std::function<void(int)> &scriviRighe) {
            ++m_chiamate;
            if (codice != 0)
                scriviRighe(codice);
            return codice;
        });
    }
    int m_chiamate = 0;
};

const QString kDomanda = QString::fromUtf8("La query non è memorizzata nello storico. Memorizzarla prima di chiudere?");

TEST_F(Generica, runAndClosedItIsOfferedAndStoredWithItsLook)
{
    auto form = apri();
    collega(*form, 12);
    form->tabIntTmp().setCondizione(form->tabIntTmp().indexOfNome(QStringLiteral("CITTA")), QStringLiteral("ROMA"));
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    ASSERT_TRUE(form->rispostaVisibile());
    m_services.messages().queueAnswer(Answer::Ok);
    bottone(*form, "ButtonRitornaQuery")->click();
    bottone(*form, "ButtonChiudi")->click();
    EXPECT_TRUE(form->isHidden());
    EXPECT_EQ(m_services.messages().texts(), QStringList{kDomanda});
    EXPECT_EQ(m_chiamate, 1);
    const auto salvate = righeSalvate(0, 12);
    ASSERT_EQ(salvate.size(), form->tabIntTmp().righe().size());
    EXPECT_EQ(salvate[2].Nome, QStringLiteral("CITTA"));
    EXPECT_EQ(salvate[2].Condizione, QStringLiteral("ROMA"));
    EXPECT_EQ(righeTabella(QStringLiteral("STOASP WHERE CODICE1=0 AND CODICE2=12")), 5);
}

TEST_F(Generica, cancelClosesWithoutStoringAndAQueryNeverRunIsNotOffered)
{
    auto form = apri();
    collega(*form, 12);
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    m_services.messages().queueAnswer(Answer::Cancel);
    form->reject(); // the title bar's close, from the answer face
    EXPECT_TRUE(form->isHidden());
    EXPECT_EQ(m_chiamate, 0);
    EXPECT_TRUE(righeSalvate(0, 12).empty());

    auto mai = apri();
    collega(*mai, 13);
    m_services.messages().clear();
    bottone(*mai, "ButtonChiudi")->click();
    EXPECT_TRUE(mai->isHidden());
    EXPECT_TRUE(m_services.messages().texts().isEmpty());
}

TEST_F(Generica, aStoreCancelledInTheRegistryKeepsTheWindowOpen)
{
    auto form = apri();
    collega(*form, 0);
    bottone(*form, "ButtonEseguiInterrogazione")->click();
    m_services.messages().queueAnswer(Answer::Ok);
    form->reject(); // the title bar's close, from the answer face
    EXPECT_FALSE(form->isHidden());
    EXPECT_EQ(m_chiamate, 1);
}

} // namespace
