// Drop-downs and spin boxes change only with the focus; read-only memos wrap.

#include "platform/widgets/WindowConventions.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

using vardof::platform::WindowConventions;

namespace {

// Sends one downward wheel notch, an angle delta of -120 with no pixel delta, no buttons and no
// modifiers, at the widget's centre. sendEvent delivers it synchronously, so its effect can be
// read on the very next line without running the event loop.
void wheelDown(QWidget *w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

// The four controls get the dialog as their parent when the layout adds them, so destroying the
// dialog member deletes them too and the raw pointers need no delete.
struct Window
{
    QDialog dialog;
    QComboBox *combo = new QComboBox;
    QSpinBox *spin = new QSpinBox;
    QPlainTextEdit *log = new QPlainTextEdit;
    QPlainTextEdit *editor = new QPlainTextEdit;

    Window()
    {
        auto *layout = new QVBoxLayout(&dialog);
        combo->addItems({QStringLiteral("uno"), QStringLiteral("due"), QStringLiteral("tre")});
        spin->setRange(0, 10);
        spin->setValue(5);
        log->setReadOnly(true);
        // Both memos start without wrapping, so a WidgetWidth read later on the read-only one can
        // only come from the conventions.
        log->setLineWrapMode(QPlainTextEdit::NoWrap);
        editor->setLineWrapMode(QPlainTextEdit::NoWrap);
        // The casts give the braced list a single element type, QWidget pointer, so it deduces as
        // an initializer_list.
        for (QWidget *w : {static_cast<QWidget *>(combo), static_cast<QWidget *>(spin), static_cast<QWidget *>(log),
                           static_cast<QWidget *>(editor)})
            layout->addWidget(w);
        // The window is shown and its events processed before any test looks, so whatever reacts
        // to the window appearing has already run.
        dialog.show();
        QApplication::processEvents();
    }
};

} // namespace

TEST(WindowConventionsTest, wheelWithoutFocusChangesNothing)
{
    const WindowConventions conventions;
    Window w;
    // Focus goes to the editor, so neither the combo nor the spin box holds it when the wheel
    // arrives.
    w.editor->setFocus();
    QApplication::processEvents();
    wheelDown(w.combo);
    wheelDown(w.spin);
    // The spin box's inner line edit gets its own notch, because the wheel can land on it rather
    // than on the spin box itself.
    wheelDown(w.spin->findChild<QLineEdit *>());
    EXPECT_EQ(w.combo->currentIndex(), 0);
    EXPECT_EQ(w.spin->value(), 5);
    // The policy must stay StrongFocus, which Qt defines without wheel focus, so the wheel cannot
    // move the focus onto the control.
    EXPECT_EQ(w.combo->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(w.spin->focusPolicy(), Qt::StrongFocus);
}

TEST(WindowConventionsTest, wheelWithFocusStillWorks)
{
    const WindowConventions conventions;
    Window w;
    w.dialog.activateWindow();
    w.combo->setFocus();
    QApplication::processEvents();
    // Where the platform grants no focus, the test is skipped rather than failed, since a wheel
    // without focus is expected to change nothing.
    if (!w.combo->hasFocus())
        GTEST_SKIP() << "the platform gives no focus";
    wheelDown(w.combo);
    // One notch down moves the combo from item 0 to item 1.
    EXPECT_EQ(w.combo->currentIndex(), 1);
}

TEST(WindowConventionsTest, readOnlyMemosWrapEditorsDoNot)
{
    const WindowConventions conventions;
    Window w;
    EXPECT_EQ(w.log->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(w.editor->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST(WindowConventionsTest, hostWindowsAreLeftAloneOnceTheEntryEnds)
{
    {
        // The conventions object is created and destroyed in this inner block before the window
        // exists, so the checks below show that nothing stays in force after it.
        const WindowConventions conventions;
    }
    Window w;
    w.editor->setFocus();
    QApplication::processEvents();
    wheelDown(w.combo);
    EXPECT_EQ(w.combo->currentIndex(), 1);
    EXPECT_EQ(w.log->lineWrapMode(), QPlainTextEdit::NoWrap);
}

// A window shows at least as wide as its caption, fixed size or not; one
// already wide enough keeps its size.
struct CaptionCase
{
    // Names the instance through the name generator at the end of the suite.
    const char *label;
    const char *caption;
    int width;
    // True applies a fixed size and false a plain resize, both 120 pixels high.
    bool fixed;
};

class CaptionWidthTest : public testing::TestWithParam<CaptionCase>
{ };

TEST_P(CaptionWidthTest, wholeCaptionFits)
{
    const WindowConventions conventions;
    const CaptionCase &c = GetParam();
    QDialog dialog;
    dialog.setWindowTitle(QString::fromUtf8(c.caption));
    if (c.fixed)
        dialog.setFixedSize(c.width, 120);
    else
        dialog.resize(c.width, 120);
    dialog.show();
    QApplication::processEvents();
    // The cap keeps a caption wider than the screen, as in the last case, from asking for more
    // than the available width. For "wide" the expected width is max(500, needed), so it stays 500
    // whenever the caption needs less.
    const int needed =
        std::min(vardof::platform::captionWidth(dialog.windowTitle()), dialog.screen()->availableGeometry().width());
    EXPECT_GE(dialog.width(), needed);
    EXPECT_EQ(dialog.width(), std::max(c.width, needed));
    EXPECT_EQ(dialog.height(), 120);
    // A window of fixed size stays fixed at its new width.
    EXPECT_EQ(dialog.minimumWidth() == dialog.maximumWidth(), c.fixed);
}

INSTANTIATE_TEST_SUITE_P(Cases, CaptionWidthTest,
                         testing::Values(CaptionCase{"narrow", "Parametri della query generica - Ditta: DEMO", 180,
                                                     false},
                                         CaptionCase{"fixed", "Generazione progressivo", 90, true},
                                         CaptionCase{"wide", "Azioni", 500, false},
                                         CaptionCase{"longerThanTheScreen",
                                                     "Una didascalia lunghissima che non entra nello schermo "
                                                     "Una didascalia lunghissima che non entra nello schermo "
                                                     "Una didascalia lunghissima che non entra nello schermo",
                                                     100, false}),
                         [](const auto &info) { return std::string(info.param.label); });

// Without a WindowConventions object alive, the same caption and 180 width as in the "narrow" case
// leave the dialog at 180.
TEST(WindowConventionsTest, captionsOfHostWindowsAreLeftAlone)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Parametri della query generica - Ditta: DEMO"));
    dialog.resize(180, 120);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.width(), 180);
}
