/*
 * Runs a whole capture against a replayed source: configure, start, frames stitched on a worker,
 * then stop. Frames come either from the source's own thread or from the test through push(), and
 * the reports land in a record shared under a lock. Other tests hold back or fail one stage and
 * check that start and stop still end, with no image and no stray stream.
 */
#include "Scrolling/ScrollCapture.h"
#include "../Capture/Awaited.h"
#include "ReplaySource.h"
#include "SyntheticPage.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <latch>
#include <QTest>
#include <vector>

using Change = ScrollStitcher::Change;

// GoogleTest finds this by argument-dependent lookup, so it stays outside the unnamed namespace.
void PrintTo(const Change &c, std::ostream *os) { *os << int(c.kind) << "(" << c.height << ")"; }

namespace {

struct Reported {
    std::mutex lock;
    std::vector<Change> changes;
    int previews = 0;
};

class ScrollCaptureTest : public ::testing::Test {
protected:
    // The capture owns the source; `source` is a plain pointer into it, valid while the capture
    // lives. Tests set the source up between this call and start(), which reads those settings.
    std::unique_ptr<ScrollCapture> make(std::chrono::milliseconds stopWait = std::chrono::seconds(5))
    {
        auto owned = std::make_unique<ReplaySource>();
        source = owned.get();
        return std::make_unique<ScrollCapture>(
            std::move(owned), QSize(180, 400),
            [this](Change c, bool) {
                std::lock_guard l(reported.lock);
                reported.changes.push_back(c);
            },
            [this](const QImage &preview) {
                std::lock_guard l(reported.lock);
                EXPECT_LE(preview.width(), 180);
                ++reported.previews;
            },
            [](std::exception_ptr) {}, stopWait);
    }
    // Returns a copy taken under the lock, so a test can examine it while reports still come in.
    std::vector<Change> changes()
    {
        std::lock_guard l(reported.lock);
        return reported.changes;
    }

    ReplaySource *source = nullptr;
    Reported reported;
};

} // namespace

TEST_F(ScrollCaptureTest, ReplayedFramesAreStitchedIntoThePageRowsScrolledPast)
{
    const QImage page = SyntheticPage::page(400, 900);
    auto capture = make();
    // Each position held for a quarter of a second, as a wheel turns in steps: the repeats are
    // waiting (never reported); a slow worker may lose some of them to the full queue, or a
    // whole position, but never the last.
    for (int offset : {0, 60, 150, 240})
        for (int i = 0; i < 6; ++i)
            source->frames << SyntheticPage::x11Frame(SyntheticPage::view(page, offset, 300));
    // The frame list must be complete by now, because the source's start() copies it into its
    // thread.
    awaited(capture->start(CaptureTarget::display(1)));
    // The last offset plus the frame height, 240 + 300, gives 540. Stopping before that report
    // could cut the page short.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !changes().empty() && changes().back() == Change::extendedTo(540); }, 10000))
        << ::testing::PrintToString(changes());
    const QImage image = awaited(capture->stop(true));
    const std::vector<Change> all{Change::extendedTo(300), Change::extendedTo(360), Change::extendedTo(450),
                                  Change::extendedTo(540)};
    // Both lists must be sorted by height for std::includes. A height reported twice fails, since
    // `all` holds it once.
    const std::vector<Change> seen = changes();
    // Each height once, in order.
    EXPECT_TRUE(std::includes(all.begin(), all.end(), seen.begin(), seen.end(), [](const Change &a, const Change &b) {
        return a.height < b.height;
    })) << ::testing::PrintToString(seen);
    EXPECT_EQ(seen.front(), Change::extendedTo(300));
    EXPECT_EQ(reported.previews, int(seen.size()));
    ASSERT_EQ(image.size(), QSize(400, 540));
    // Converting both sides compares the pixels, whatever format the stitched image has.
    EXPECT_TRUE(image.convertToFormat(QImage::Format_RGB32)
                == page.copy(0, 0, 400, 540).convertToFormat(QImage::Format_RGB32));
}

TEST_F(ScrollCaptureTest, AFullQueueDropsFramesAndNothingIsReportedAfterStop)
{
    const QImage page = SyntheticPage::page(400, 2000);
    std::latch release(1);
    std::atomic<int> seen{0};
    auto owned = std::make_unique<ReplaySource>();
    source = owned.get();
    ScrollCapture capture(
        std::move(owned), QSize(180, 400),
        [&](Change, bool) {
            // The first report blocks the worker until the latch opens; later ones would pass
            // straight through.
            if (seen++ == 0)
                release.wait();
        },
        [](const QImage &) {}, [](std::exception_ptr) {});
    awaited(capture.start(CaptureTarget::display(1)));
    // The first frame holds the worker; four wait; the rest are turned away.
    for (int i = 0; i < 10; ++i) {
        source->push(SyntheticPage::x11Frame(SyntheticPage::view(page, i * 50, 300)));
        // The worker must have taken the first frame before more are pushed, or that frame could
        // fill a queue place and change the count of drops.
        if (i == 0)
            ASSERT_TRUE(QTest::qWaitFor([&] { return seen == 1; }, 5000));
    }
    // Ten pushed, less one in the worker and four queued, leaves five.
    EXPECT_EQ(capture.droppedFrames(), 5);
    // Stop is asked for while the worker is still held, so the four queued frames are discarded
    // and not stitched once the latch opens.
    auto stopped = capture.stop(false);
    release.count_down();
    EXPECT_TRUE(awaited(stopped).isNull());
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(capture.stitchedFrames(), 1);
}

TEST_F(ScrollCaptureTest, StopBeforeAnyFrameGivesNoImage)
{
    auto capture = make();
    awaited(capture->start(CaptureTarget::display(1)));
    EXPECT_TRUE(awaited(capture->stop(true)).isNull());
    EXPECT_EQ(source->shared->stops, 1);
}

TEST_F(ScrollCaptureTest, StopWhileConfiguringEndsTheStartWithoutAStream)
{
    auto capture = make();
    source->holdConfigure = true;
    auto started = capture->start(CaptureTarget::display(1));
    // A second start changes nothing.
    EXPECT_TRUE(capture->start(CaptureTarget::display(1)).isFinished());
    auto stopped = capture->stop(true);
    // The configuration succeeds after the stop was asked for; start() must then end without error
    // and without starting the source.
    source->configured->addResult(source->setup);
    source->configured->finish();
    EXPECT_NO_THROW(awaited(started));
    EXPECT_TRUE(awaited(stopped).isNull());
    EXPECT_FALSE(source->shared->started);
}

TEST_F(ScrollCaptureTest, StopWhileStartingWaitsForTheStartThenStopsTheStream)
{
    auto capture = make();
    source->holdStart = true;
    auto started = capture->start(CaptureTarget::display(1));
    // The promise exists once the source's start() has run; finishing it earlier would use a null
    // pointer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return source->started != nullptr; }, 5000));
    auto stopped = capture->stop(false);
    // Gives a stop that wrongly ignores the pending start time to finish and be noticed.
    QTest::qWait(50);
    EXPECT_FALSE(stopped.isFinished());
    source->started->finish();
    awaited(stopped);
    EXPECT_NO_THROW(awaited(started));
    EXPECT_EQ(source->shared->stops, 1);
}

TEST_F(ScrollCaptureTest, AStartThatNeverEndsReleasesStopAfterTheLimit)
{
    auto capture = make(std::chrono::milliseconds(100));
    source->holdStart = true;
    (void)capture->start(CaptureTarget::display(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return source->started != nullptr; }, 5000));
    // The held start is never finished, so the 100 ms limit given to make() is what lets this stop
    // end.
    auto stopped = capture->stop(true);
    EXPECT_TRUE(awaited(stopped).isNull());
    EXPECT_GE(source->shared->stops, 1);
}

TEST_F(ScrollCaptureTest, RegionsAboveTheSizeLimitAreRefused)
{
    struct Case {
        QSize size;
        std::optional<QRect> crop;
        bool refused;
    };
    // The limit is 36,000,000 pixels, itself allowed: 6000 x 6000 passes, 6001 x 6000 is 6,000
    // over. With a crop, the crop's area counts and not the frame's, so 9000 x 9000 passes and 100
    // x 100 is refused.
    const Case cases[] = {
        {{6000, 6000}, std::nullopt, false},
        {{6001, 6000}, std::nullopt, true},
        {{9000, 9000}, QRect(0, 0, 6000, 6000), false},
        {{100, 100}, QRect(0, 0, 36'000'001, 1), true},
    };
    for (const Case &c : cases) {
        auto capture = make();
        source->setup = {c.size, c.crop, 1};
        try {
            awaited(capture->start(CaptureTarget::display(1)));
            EXPECT_FALSE(c.refused) << c.size.width();
            EXPECT_TRUE(source->shared->started);
        } catch (const CaptureFailure &f) {
            EXPECT_TRUE(c.refused) << c.size.width();
            EXPECT_EQ(f.kind(), CaptureFailure::imageTooLarge);
        }
        (void)awaited(capture->stop(false));
    }
}

TEST_F(ScrollCaptureTest, AConfigurationFailureIsThrownAndStopsTheCapture)
{
    auto capture = make();
    source->configureError = std::make_exception_ptr(CaptureFailure(CaptureFailure::displayGone));
    EXPECT_THROW(awaited(capture->start(CaptureTarget::display(1))), CaptureFailure);
    // Stop must still finish after a failed start, though there is no stream to end.
    EXPECT_TRUE(awaited(capture->stop(true)).isNull());
    EXPECT_FALSE(source->shared->started);
}
