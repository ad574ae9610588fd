// The controller's side of the desk: outputs, their history entries, and the quit question.
#include "../Editor/EditorTestSupport.h"
#include "Desk/EditorDesk.h"
#include "Editor/EditorCanvas.h"
#include "History/HistoryStore.h"
#include "Output/OutputFolder.h"
#include "Shell/AppController.h"
#include "Shell/CaptureSound.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace EditorTest;

namespace {

// Runs a real controller with its two outside effects replaced: sounds are only counted, and
// alerts are recorded and answered by the test. The answer hook must be set before the action that
// raises the alert.
class DeskFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        CaptureSound::setPlayer([this] { ++sounds; });
        AppController::Options options;
        options.onAlertShown = [this](QMessageBox &alert) {
            asked << alert.text();
            if (answer)
                answer(alert);
        };
        controller = std::make_unique<AppController>(std::move(options));
        // Saved pictures go to a temporary folder, so a test can count files there without
        // touching the user's own.
        controller->preferences().setValue(OutputFolder::defaultsKey, shots.path());
    }
    void TearDown() override
    {
        // History writes run in the background, so they get time to finish before the controller
        // and the temporary folders go away.
        controller->history().waitForPendingWrites(QDeadlineTimer(5000));
        controller.reset();
        // The player captures this fixture, so it must be replaced before the fixture is
        // destroyed.
        CaptureSound::setPlayer({});
    }
    EditorDesk *open()
    {
        EditorDesk *desk = controller->capture().openDesk(filled(QSize(200, 100)), 1, QRectF(10, 10, 200, 100),
                                                          QGuiApplication::primaryScreen(), std::nullopt, {}, false);
        // If the desk does not appear in time the failure is recorded, but the pointer is still
        // returned and the test goes on.
        EXPECT_TRUE(QTest::qWaitFor([desk] { return desk->isVisible(); }, 3000));
        return desk;
    }
    static void mark(EditorDesk *desk, QPointF from = QPointF(20, 20))
    {
        desk->canvas()->setTool(EditorTool::rectangle);
        drag(desk->canvas(), from, from + QPointF(60, 40));
    }
    int historyCount()
    {
        // Waiting first makes the count final: an unwanted second entry still being written would
        // be missed otherwise.
        controller->history().waitForPendingWrites(QDeadlineTimer(5000));
        return int(controller->history().entries().size());
    }

    // Declared first so that the private directories exist before the controller is built and are
    // removed after the other members are gone.
    PrivateXdg xdg{PrivateXdg::thisProcess};
    QTemporaryDir shots;
    std::unique_ptr<AppController> controller;
    std::function<void(QMessageBox &)> answer;
    QStringList asked;
    int sounds = 0;
};

} // namespace

TEST_F(DeskFlow, SavingTheSameMarksTwiceWritesTwoFilesButKeepsOneHistoryEntry)
{
    EditorDesk *desk = open();
    mark(desk);
    const auto files = [this] { return QDir(shots.path()).entryList(QDir::Files).size(); };
    desk->perform(EditorCommand::saveFile);
    ASSERT_TRUE(QTest::qWaitFor([&] { return files() == 1; }, 5000));
    QTest::qWait(1100); // file names carry the second
    desk->perform(EditorCommand::saveFile);
    ASSERT_TRUE(QTest::qWaitFor([&] { return files() == 2; }, 5000));
    // Both saves carry the same marks, so the second writes a file but adds no history entry.
    EXPECT_EQ(historyCount(), 1);
    // A new mark makes a new revision, and the copy that follows therefore adds the second entry.
    // It spans (100, 30) to (160, 70), clear of the first mark, which ends at x = 80.
    mark(desk, QPointF(100, 30));
    desk->perform(EditorCommand::copy);
    ASSERT_TRUE(QTest::qWaitFor([&] { return historyCount() == 2; }, 5000));
    EXPECT_TRUE(desk->isVisible()) << "a desk stays open after its outputs";
    EXPECT_EQ(controller->capture().desks(), QList<EditorDesk *>{desk});
}

TEST_F(DeskFlow, ACopyPutsTheMarkedPictureOnTheClipboardAndSavesTheMarks)
{
    EditorDesk *desk = open();
    mark(desk);
    // Without this check the later test for no unsaved marks would also pass if the drag had drawn
    // nothing.
    ASSERT_TRUE(desk->hasUnsavedMarks());
    desk->perform(EditorCommand::copyCommand);
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
            return clip && clip->hasFormat("image/png");
        },
        5000));
    const QImage pasted = QImage::fromData(QGuiApplication::clipboard()->mimeData()->data("image/png"));
    EXPECT_EQ(pasted.size(), QSize(200, 100));
    // The mark runs from (20, 20) to (80, 60), so (20, 40) lies halfway down its left edge. A
    // pixel inside the outline could still have the plain fill colour.
    EXPECT_NE(pasted.pixel(20, 40), filled(QSize(1, 1)).pixel(0, 0));
    EXPECT_FALSE(desk->hasUnsavedMarks());
    EXPECT_TRUE(QTest::qWaitFor([&] { return sounds == 1; }, 2000));
}

TEST_F(DeskFlow, QuittingAsksForADeskWithUnsavedMarksAndCancelBringsItForward)
{
    EditorDesk *desk = open();
    mark(desk);
    // Set before requestQuit(), because the alert hook calls it as soon as the question is shown.
    answer = [](QMessageBox &alert) {
        for (QAbstractButton *b : alert.buttons())
            if (b->text() == QStringLiteral("取消"))
                b->click();
    };
    controller->requestQuit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty(); }, 3000));
    EXPECT_EQ(asked, QStringList{QStringLiteral("有截图的标注还没有保存，确定退出吗？")});
    // Gives the controller time to act on the click; otherwise the checks below could pass before
    // a wrong quit had begun.
    QTest::qWait(50);
    EXPECT_FALSE(controller->isTerminating());
    EXPECT_TRUE(desk->isVisible());
    EXPECT_EQ(controller->capture().desks().size(), 1);
}

TEST_F(DeskFlow, AClosedDeskLeavesTheList)
{
    EditorDesk *first = open();
    EditorDesk *second = open();
    first->close();
    // Lets work that closing has put in the event queue run before the list is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->capture().desks(), QList<EditorDesk *>{second});
}
