// The live loupe's patch geometry and its refresh loop against a fake reader (offscreen).
#include "Selection/LoupeRefresh.h"
#include "Selection/SelectionSurface.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <QPromise>
#include <QTest>

namespace {

struct PatchCase {
    QPointF pointer;
    QSizeF screen;
    QRectF patch;

    friend void PrintTo(const PatchCase &c, std::ostream *out)
    {
        *out << "pointer " << c.pointer.x() << "," << c.pointer.y() << " on " << c.screen.width() << "x"
             << c.screen.height();
    }
};

class PatchRect : public ::testing::TestWithParam<PatchCase> {};

} // namespace

TEST_P(PatchRect, IsCentredOnWholePointsAndStaysOnTheScreen)
{
    EXPECT_EQ(LoupeRefresh::patchRect(GetParam().pointer, GetParam().screen), GetParam().patch);
}

// Half of the 120-point side is subtracted and the result rounded down: 400.5 - 60 gives 340 and
// 300.7 - 60 gives 240. At the far edges 735 and 538 are held to 800 - 120 = 680 and 600 - 120 =
// 480. A coordinate that is not a number yields 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatchRect,
    ::testing::Values(PatchCase{{400.5, 300.7}, {800, 600}, {340, 240, 120, 120}},
                      PatchCase{{10, 300}, {800, 600}, {0, 240, 120, 120}}, // near the left edge: 0, not negative
                      PatchCase{{795, 598}, {800, 600}, {680, 480, 120, 120}}, // near the far edges
                      PatchCase{{50, 30}, {300, 80}, {10, 0, 80, 80}}, // a low screen: the side is its height
                      PatchCase{{std::numeric_limits<double>::quiet_NaN(), 40}, {800, 600}, {0, 0, 120, 120}}));

TEST(LoupeRefresh, PatchPixelsFollowTheScale)
{
    EXPECT_EQ(LoupeRefresh::patchPixels(QRectF(10, 20, 120, 120), 2), QRect(20, 40, 240, 240));
    // The origin is rounded down, 4.5 to 4 and 7.5 to 7, while the size stays 120 × 1.5 = 180 and
    // does not grow to cover the fraction.
    EXPECT_EQ(LoupeRefresh::patchPixels(QRectF(3, 5, 120, 120), 1.5), QRect(4, 7, 180, 180));
}

namespace {

class Loop : public ::testing::Test {
protected:
    void SetUp() override
    {
        QImage frozen(800, 600, QImage::Format_RGB32);
        frozen.fill(Qt::gray);
        // At scale 1 points and pixels coincide, so the tests can use the same numbers for both.
        surface.setSnapshot(PixelSnapshot::make(frozen, 1));
        surface.pointer = QPointF(400, 300);
    }

    // Each read stays pending until the test answers it.
    LoupeRefresh::Read reader()
    {
        return [this](uint32_t displayID, const QRect &pixels, const QImage &under) {
            EXPECT_EQ(displayID, 3u);
            EXPECT_EQ(under.size(), pixels.size());
            asked.append(pixels);
            // A promise still held here means that the previous read was not answered yet.
            if (pending)
                ++overlaps;
            pending = std::make_shared<QPromise<QImage>>();
            pending->start();
            return pending->future();
        };
    }
    void answer(QColor colour)
    {
        QImage image(asked.last().size(), QImage::Format_RGB32);
        image.fill(colour);
        // Moved out before it is finished, so a read requested while finish() runs finds `pending`
        // empty and its new promise is not lost. Call this only while a read is pending.
        auto promise = std::move(pending);
        promise->addResult(image);
        promise->finish();
    }

    SelectionSurface surface{QSize(800, 600), CaptureAction::quickCopy, 0, 0};
    QList<QRect> asked;
    std::shared_ptr<QPromise<QImage>> pending;
    int overlaps = 0;
    // Declared last, so it is built after the members its callbacks use and destroyed before them.
    LoupeRefresh refresh{[this] { return LoupeRefresh::Target{&surface, QPointF(400, 300), 3}; }, reader()};
};

} // namespace

TEST_F(Loop, HandsEachReadToTheSurfaceAndReadsOneAtATime)
{
    refresh.start(std::chrono::milliseconds(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pending != nullptr; }, 2000));
    EXPECT_EQ(asked.last(), QRect(340, 240, 120, 120));
    QTest::qWait(20); // the loop waits for the read in flight
    EXPECT_EQ(asked.size(), 1);
    answer(Qt::red);
    ASSERT_TRUE(QTest::qWaitFor([&] { return surface.livePatch() != nullptr; }, 2000));
    EXPECT_EQ(surface.livePatch()->originX(), 340);
    EXPECT_EQ(surface.livePatch()->originY(), 240);
    EXPECT_EQ(surface.livePatch()->image().pixelColor(60, 60), QColor(Qt::red));
    // Waiting for the second request makes sure there is a promise to answer; the first answer may
    // arrive on the surface before the loop asks again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 2; }, 2000));
    answer(Qt::blue);
    // A patch already exists from the first answer, so the colour is what tells that the second
    // one has replaced it.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return surface.livePatch()->image().pixelColor(0, 0) == QColor(Qt::blue); }, 2000));
    EXPECT_EQ(overlaps, 0);
}

TEST_F(Loop, AReadThatEndsAfterTheStopChangesNothing)
{
    refresh.start(std::chrono::milliseconds(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pending != nullptr; }, 2000));
    refresh.stop();
    answer(Qt::red);
    // Gives the loop many times its 1 ms interval to deliver the late image or ask again; the
    // checks below show that it did neither.
    QTest::qWait(20);
    EXPECT_EQ(surface.livePatch(), nullptr);
    EXPECT_EQ(asked.size(), 1);
}
