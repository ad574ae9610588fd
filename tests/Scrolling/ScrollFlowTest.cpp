#include "Scrolling/ScrollFlow.h"
#include "../Capture/Awaited.h"
#include "Desk/EditorDesk.h"
#include "Editor/ToolbarButton.h"
#include "Glass/ElidedText.h"
#include "History/HistoryStore.h"
#include "ReplaySource.h"
#include "Scrolling/ScrollSession.h"
#include "Shell/AppController.h"
#include "Shell/CaptureSound.h"
#include "SyntheticPage.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Height of both the region and each frame, so a page scrolled down by n rows stitches to
// frameHeight + n: offsets 0, 50 and 120 give 320.
constexpr int frameHeight = 200;

class ScrollFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set through a static call and capturing this fixture, so TearDown has to replace it
        // before the fixture goes.
        CaptureSound::setPlayer([this] { ++sounds; });
        AppController::Options options;
        options.scroll.startTimeout = startTimeout;
        options.scroll.locksRegion = false;
        // Called for a new source, it copies `frames` as they are then, so a test can change the
        // list between two captures. The local `source` hides the member, hence `this->source`;
        // that pointer does not own.
        options.scroll.frameSource = [this] {
            auto source = std::make_unique<ReplaySource>();
            source->setup = {QSize(300, frameHeight), std::nullopt, 1};
            source->frames = frames;
            this->source = source.get();
            return source;
        };
        // Accepting the alert at once keeps it from waiting for a person; its text stays behind
        // for the test.
        options.onAlertShown = [this](QMessageBox &alert) {
            alerts << alert.informativeText();
            alert.accept();
        };
        controller = std::make_unique<AppController>(std::move(options));
        // Saved pictures land in the temporary folder, where the tests count them.
        controller->preferences().setValue(OutputFolder::defaultsKey, shots.path());
    }
    void TearDown() override
    {
        // Pending history writes get up to five seconds before the controller is destroyed; the
        // sound player is cleared last, once the controller is gone.
        controller->history().waitForPendingWrites(QDeadlineTimer(5000));
        controller.reset();
        CaptureSound::setPlayer({});
    }
    // Frames of the page at these offsets, 24 a second from the start, each position held for
    // `repeats` frames as a wheel turns in steps (a slow frame may cost a few to the full queue).
    void scrollBy(std::initializer_list<int> offsets, int repeats = 4)
    {
        // Appends to what is there, so calls chain: {0, 50, 120} with the default repeats adds 12
        // frames, half a second's worth.
        for (int offset : offsets)
            for (int i = 0; i < repeats; ++i)
                frames << SyntheticPage::x11Frame(SyntheticPage::view(page, offset, frameHeight));
    }
    void start(CaptureAction action)
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        const QRectF region(QPointF(100, 100), QSizeF(300, frameHeight));
        flow().startScroll(CaptureTarget::display(1), screen, region, action, std::nullopt);
        // A fatal failure leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop as well.
        ASSERT_NE(flow().session(), nullptr);
    }
    ScrollFlow &flow() { return controller->scroll(); }
    // Needs a running session; `reaches` therefore tests the session before it reads the counter.
    ScrollControls &controls() { return *flow().session()->controls; }
    bool reaches(int height)
    {
        // The match is exact and polled, so ask for the height at which the frames end, not one
        // passed on the way.
        return QTest::qWaitFor(
            [&] { return flow().session() && controls().counter()->text() == QString::number(height) + " px"; }, 5000);
    }
    bool settles()
    {
        return QTest::qWaitFor([&] { return controller->activeSession().isIdle(); }, 10000);
    }
    int historyCount()
    {
        controller->history().waitForPendingWrites(QDeadlineTimer(5000));
        return int(controller->history().entries().size());
    }

    // Long enough for a loaded machine's first frame.
    std::chrono::milliseconds startTimeout{10000};
    PrivateXdg xdg{PrivateXdg::thisProcess};
    QTemporaryDir shots;
    // As wide as the region; with 1000 rows, offsets up to 800 still fill a frame.
    const QImage page = SyntheticPage::page(300, 1000);
    QList<QImage> frames;
    ReplaySource *source = nullptr;
    std::unique_ptr<AppController> controller;
    QStringList alerts;
    int sounds = 0;
};

class ScrollFlowTimeout : public ScrollFlowTest {
protected:
    void SetUp() override
    {
        // Must come before the base SetUp, which copies the value into the options.
        startTimeout = std::chrono::milliseconds(300);
        ScrollFlowTest::SetUp();
    }
};

} // namespace

TEST_F(ScrollFlowTest, FinishAndTheOtherButtonDeliverEachOutputWithHistory)
{
    // `other` presses the second button, which delivers the opposite of `action`; `saved` expects
    // a file rather than a clipboard image.
    struct Case {
        CaptureAction action;
        bool other;
        bool saved;
    };
    const Case cases[] = {{CaptureAction::scrollCopy, false, false},
                          {CaptureAction::scrollCopy, true, true},
                          {CaptureAction::scrollSave, false, true},
                          {CaptureAction::scrollSave, true, false}};
    scrollBy({0, 50, 120});
    controller->settings().setKeepsHistory(true);
    int kept = 0;
    for (const Case &c : cases) {
        // Emptied, and the files counted, so that an earlier case's output cannot pass for this
        // one's.
        QGuiApplication::clipboard()->clear();
        const auto filesBefore = QDir(shots.path()).entryList(QDir::Files).size();
        ASSERT_NO_FATAL_FAILURE(start(c.action));
        ASSERT_TRUE(reaches(frameHeight + 120));
        (c.other ? controls().otherButton() : controls().finishButton())->click();
        // The click returns before delivery is over, hence the wait that follows.
        EXPECT_EQ(controller->activeSession().kind, ActiveSession::busy);
        ASSERT_TRUE(settles());
        QImage out;
        if (c.saved) {
            // Sorted by time, newest first, so the first entry is the file just written.
            const QStringList files = QDir(shots.path()).entryList(QDir::Files, QDir::Time);
            ASSERT_EQ(files.size(), filesBefore + 1);
            EXPECT_TRUE(files.first().startsWith(QStringLiteral("长截图 "))) << files.first().toStdString();
            out = QImage(QDir(shots.path()).filePath(files.first()));
        } else {
            const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
            ASSERT_TRUE(clip && clip->hasFormat("image/png"));
            out = QImage::fromData(clip->data("image/png"));
        }
        EXPECT_EQ(out.size(), QSize(300, frameHeight + 120));
        // Both sides go to one pixel format, so the comparison is of the pixels: page rows 0 to
        // 319.
        EXPECT_TRUE(out.convertToFormat(QImage::Format_RGB32)
                    == page.copy(0, 0, 300, frameHeight + 120).convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(historyCount(), ++kept);
    }
    EXPECT_EQ(sounds, 4);
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(ScrollFlowTest, CancelAndEscapeDropTheImage)
{
    scrollBy({0, 50});
    QGuiApplication::clipboard()->clear();
    for (bool escape : {false, true}) {
        ASSERT_NO_FATAL_FAILURE(start(CaptureAction::scrollCopy));
        ASSERT_TRUE(reaches(frameHeight + 50));
        if (escape)
            flow().escape();
        else
            controls().cancelButton()->click();
        ASSERT_TRUE(settles());
    }
    EXPECT_EQ(sounds, 0);
    // Neither run may leave an image on the clipboard, which was emptied before the first.
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(!clip || !clip->hasFormat("image/png"));
}

TEST_F(ScrollFlowTimeout, NothingStitchedInTimeEndsWithTheEmptyFrameAlert)
{
    // No frames were queued, so nothing can be stitched within the 300 ms timeout.
    ASSERT_NO_FATAL_FAILURE(start(CaptureAction::scrollCopy));
    ASSERT_TRUE(settles());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.isEmpty(); }, 5000));
    EXPECT_EQ(alerts, QStringList{CaptureFailure(CaptureFailure::emptyFrame).errorDescription()});
}

TEST_F(ScrollFlowTest, AWarningShowsOnlyWhenNoExtensionFollowsSoon)
{
    // Back up once, then on: the extension right after replaces the pending warning.
    scrollBy({0, 80});
    // A single frame back at 40, about 42 ms, before the page moves on to 120.
    scrollBy({40}, 1);
    scrollBy({120});
    ASSERT_NO_FATAL_FAILURE(start(CaptureAction::scrollCopy));
    ASSERT_TRUE(reaches(frameHeight + 120));
    QTest::qWait(250);
    EXPECT_EQ(controls().title()->text(), QStringLiteral("向下滚动 · 框内仍可点击"));
    flow().finishScroll(false);
    ASSERT_TRUE(settles());

    frames.clear();
    // Holds 80 for half a second, then ends at 40 with no extension after it, so the warning
    // stays.
    scrollBy({0, 80}, 12);
    scrollBy({40});
    ASSERT_NO_FATAL_FAILURE(start(CaptureAction::scrollCopy));
    // Long enough for the sanitizer build beside the other suites: the title comes as soon as the
    // frames are stitched.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return controls().title()->text() == QStringLiteral("向下滚回进度处，可继续拼接"); }, 15000));
    // 200 + 80: scrolling back to 40 neither shortens the picture nor adds to it.
    EXPECT_EQ(controls().counter()->text(), QStringLiteral("280 px"));
    flow().finishScroll(false);
    ASSERT_TRUE(settles());
}

TEST_F(ScrollFlowTest, TheBackdropSwitchIsPersistedAndDressesTheResultWithoutAFrame)
{
    scrollBy({0, 60});
    BeautifyStyle style;
    // The device frame is on in the settings, to check at the end that the capture leaves that
    // preference alone.
    style.frameOn = true;
    controller->settings().setBeautify(style);
    ASSERT_NO_FATAL_FAILURE(start(CaptureAction::scrollCopy));
    controls().backgroundButton()->click();
    EXPECT_TRUE(controller->settings().beautify().backgroundOn);
    EXPECT_TRUE(controls().backgroundButton()->isActive());
    ASSERT_TRUE(reaches(frameHeight + 60));
    controls().finishButton()->click();
    ASSERT_TRUE(settles());
    const QImage copied = QImage::fromData(QGuiApplication::clipboard()->mimeData()->data("image/png"));
    // On the backdrop, larger on every side, with the stitched image inside and no device frame.
    EXPECT_GT(copied.width(), 300);
    EXPECT_GT(copied.height(), frameHeight + 60);
    EXPECT_TRUE(controller->settings().beautify().frameOn);
}

TEST_F(ScrollFlowTest, NoSecondCaptureStartsWhileOneRuns)
{
    scrollBy({0});
    ASSERT_NO_FATAL_FAILURE(start(CaptureAction::scrollCopy));
    ScrollSession *first = flow().session();
    // Passes its own assertion because the first session is still there; the pointer comparison
    // shows that it was not replaced.
    start(CaptureAction::scrollSave);
    EXPECT_EQ(flow().session(), first);
    flow().finishScroll(false);
    ASSERT_TRUE(settles());
}

TEST_F(ScrollFlowTest, EditOpensTheLongPictureOnADeskAndKeepsItOnce)
{
    scrollBy({0, 50, 120});
    controller->settings().setKeepsHistory(true);
    ASSERT_NO_FATAL_FAILURE(start(CaptureAction::scrollCopy));
    ASSERT_TRUE(reaches(frameHeight + 120));
    ASSERT_TRUE(controls().editButton()->isEnabled());
    controls().editButton()->click();
    ASSERT_TRUE(settles());
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->capture().desks().size() == 1; }, 5000));
    EditorDesk *desk = controller->capture().desks().front();
    EXPECT_TRUE(desk->isLong());
    // The desk's region keeps the selected size, although the picture is 320 rows high.
    EXPECT_EQ(desk->region().size(), QSizeF(300, frameHeight));
    EXPECT_EQ(historyCount(), 1);
    // Saving the desk unchanged adds nothing more to the history.
    EXPECT_FALSE(desk->claimHistory());
}
