// The window under the offscreen platform: keys, the close question, placement and the quit
// guard's questions.
#include "TextWindow/RecognizedTextWindow.h"
#include "Shell/ManualClock.h"

#include "Localization/Localization.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTextEdit>

namespace {

class RecognizedTextWindowTest : public ::testing::Test {
protected:
    // A window left open, also after a failed assertion, would enter the next test's cascade and
    // its questions about unsaved edits, since both look at all open windows.
    void TearDown() override
    {
        const QList<RecognizedTextWindow *> left = RecognizedTextWindow::openWindows();
        qDeleteAll(left);
    }

    // A closed window deletes itself, so tests hold a QPointer, which turns null, and check that
    // to see whether it closed.
    QPointer<RecognizedTextWindow> open(const QString &text)
    {
        QPointer<RecognizedTextWindow> window =
            RecognizedTextWindow::showText(text, {[this](const QString &t) { copied << t; }, [] {}, clock.timers()});
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return window;
    }
    static void type(RecognizedTextWindow *window, const QString &text)
    {
        auto *editor = window->findChild<QTextEdit *>();
        // Typed text goes after the recognised text, as results such as "识别y" expect.
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, text);
    }
    static void press(RecognizedTextWindow *window, int key, Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(window->findChild<QTextEdit *>(), Qt::Key(key), modifiers);
        QCoreApplication::processEvents();
        // processEvents() leaves deferred deletions waiting, so they are sent here; without this
        // the QPointer of a closed window would not be null yet.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void answer(RecognizedTextWindow *window, const char *button)
    {
        QMessageBox *sheet = window->closeSheet();
        ASSERT_TRUE(sheet);
        // Buttons are found by their text in the current language, so `button` is the Chinese
        // source text passed through L().
        for (QAbstractButton *b : sheet->buttons())
            if (b->text() == L(button)) {
                b->click();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                // Stop here: the click may have destroyed the sheet together with the remaining
                // buttons.
                return;
            }
        FAIL() << "no button " << button;
    }

    ManualClock clock;
    QStringList copied;
};

} // namespace

TEST_F(RecognizedTextWindowTest, CtrlWClosesAtOnceOnlyWithoutUncopiedEdits)
{
    auto plain = open(QStringLiteral("识别"));
    press(plain, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(plain);

    auto edited = open(QStringLiteral("识别"));
    type(edited, QStringLiteral("x"));
    press(edited, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(edited->closeSheet()); // not the window's key
    press(edited, Qt::Key_W, Qt::ControlModifier);
    // The edit has not been copied, so the window stays and puts its question first.
    ASSERT_TRUE(edited);
    EXPECT_TRUE(RecognizedTextWindow::hasUnsavedEdits());
    answer(edited, "取消");
    ASSERT_TRUE(edited && edited->isVisible());
    edited->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(edited));
    press(edited, Qt::Key_W, Qt::ControlModifier);
    answer(edited, "放弃");
    EXPECT_FALSE(edited);
    // Neither the plain close nor the discarded edit may touch the clipboard.
    EXPECT_TRUE(copied.isEmpty());

    auto kept = open(QStringLiteral("识别"));
    type(kept, QStringLiteral("y"));
    // Closing by the window itself, not by the key, must lead to the same question.
    kept->close();
    answer(kept, "复制并关闭");
    EXPECT_FALSE(kept);
    EXPECT_EQ(copied, QStringList({"识别y"}));
    EXPECT_FALSE(RecognizedTextWindow::hasUnsavedEdits());
}

TEST_F(RecognizedTextWindowTest, CtrlEnterCopiesAllAndCloses)
{
    auto window = open(QStringLiteral("a\nb"));
    type(window, QStringLiteral("c"));
    // The copy includes the typed "c", so no edit is left uncopied and no question comes.
    press(window, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(window);
    EXPECT_EQ(copied, QStringList({"a\nbc"}));
}

TEST_F(RecognizedTextWindowTest, NewWindowsCascadeFromTheLastVisibleOne)
{
    auto first = open(QStringLiteral("one"));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Halved odd sizes round by a pixel, so allow one in each direction.
    EXPECT_LE((first->geometry().center() - area.center()).manhattanLength(), 2);
    auto second = open(QStringLiteral("two"));
    EXPECT_EQ(second->frameGeometry().topLeft(), first->frameGeometry().topLeft() + QPoint(22, 22));
    second->hide();
    auto third = open(QStringLiteral("three"));
    // With the second window hidden, the last visible one is the first. The third is placed 22
    // pixels from it, which is just where the second was.
    EXPECT_EQ(third->frameGeometry().topLeft(), second->frameGeometry().topLeft());
}

TEST_F(RecognizedTextWindowTest, TheFirstEditedWindowIsBroughtForward)
{
    EXPECT_FALSE(RecognizedTextWindow::showUnsavedEdits());
    auto first = open(QStringLiteral("one"));
    auto second = open(QStringLiteral("two"));
    auto third = open(QStringLiteral("three"));
    EXPECT_FALSE(RecognizedTextWindow::showUnsavedEdits());
    // The third window is edited first and made active below, yet the second must come forward:
    // the order of opening decides, not that of editing or of activation.
    type(third, QStringLiteral("!"));
    type(second, QStringLiteral("!"));
    third->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(third));
    EXPECT_TRUE(RecognizedTextWindow::showUnsavedEdits());
    EXPECT_TRUE(QTest::qWaitForWindowActive(second));
}
