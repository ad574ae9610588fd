// Arranging a screen's pins and placing a pin's floating pieces. The cases come in y-up screen
// terms (origin at the bottom left); `down` turns them into the code's top-left terms once.
#include "Pins/PinLayout.h"
#include "Pins/PinChrome.h"

#include <gtest/gtest.h>

namespace {

// A rectangle given y-up inside a space `height` points high.
QRectF down(const QRectF &r, double height) { return {r.x(), height - r.y() - r.height(), r.width(), r.height()}; }

} // namespace

TEST(PinLayout, SizesByScreenGiveFrames)
{
    const QRectF area(0, 0, 1000, 800);
    const QList<QSizeF> three{{400, 300}, {300, 200}, {500, 400}};
    const struct {
        const char *name;
        QList<QSizeF> sizes;
        PinArrangement axis;
        QPointF startUp;
        QList<QRectF> framesUp;
    } cases[] = {
        // The third wraps: 420 + 300 + 20 + 500 > 1000.
        {"rows",
         three,
         PinArrangement::horizontal,
         {100, 700},
         {{100, 420, 400, 300}, {520, 520, 300, 200}, {100, 0, 500, 400}}},
        // A second column at 420; the block moves left from 100 to 80 to fit.
        {"columns",
         three,
         PinArrangement::vertical,
         {100, 700},
         {{80, 400, 400, 300}, {80, 180, 300, 200}, {500, 300, 500, 400}}},
        // 1420 high: shrunk by 0.92 seven times, to 502 × 390 each.
        {"shrunk",
         {{900, 700}, {900, 700}},
         PinArrangement::horizontal,
         {0, 800},
         {{0, 410, 502, 390}, {0, 0, 502, 390}}},
    };
    for (const auto &c : cases) {
        QList<QRectF> expected;
        for (const QRectF &r : c.framesUp)
            expected << down(r, 800);
        EXPECT_EQ(PinLayout::frames(c.sizes, c.axis, area, {c.startUp.x(), 800 - c.startUp.y()}, 20), expected)
            << c.name;
    }
}

TEST(PinLayout, NeverBelowTheMinimumScaleAndNothingForNothing)
{
    // Too large even at a tenth: placed at the area's top-left corner and left to overflow.
    const QList<QRectF> huge =
        PinLayout::frames({{30000, 30000}}, PinArrangement::horizontal, {50, 60, 1000, 800}, {500, 500}, 20);
    EXPECT_EQ(huge, QList<QRectF>{QRectF(50, 60, 3000, 3000)});
    const QList<QRectF> big =
        PinLayout::frames({{3000, 2000}}, PinArrangement::vertical, {0, 0, 1000, 800}, {0, 0}, 20);
    ASSERT_EQ(big.size(), 1);
    EXPECT_LE(big[0].width(), 1000);
    EXPECT_GT(big[0].width(), 1000 * 0.92);
    EXPECT_TRUE(PinLayout::frames({}, PinArrangement::horizontal, {0, 0, 100, 100}, {0, 0}, 20).isEmpty());
    EXPECT_TRUE(PinLayout::frames({{10, 10}}, PinArrangement::horizontal, {0, 0, 0, 100}, {0, 0}, 20).isEmpty());
}

TEST(PinChrome, BarUnderOverOrInsideThePin)
{
    const QRectF visible(0, 0, 1440, 875);
    const QSizeF bar(304, 42);
    const struct {
        QRectF pin;
        QRectF frame;
        bool above;
    } cases[] = {
        {{100, 100, 400, 300}, {148, 408, 304, 42}, false}, // room below
        {{100, 575, 400, 300}, {148, 525, 304, 42}, true}, // touching the bottom
        {{100, 0, 400, 875}, {148, 825, 304, 42}, false}, // the whole height: inside, 8 up
        {{0, 100, 100, 100}, {4, 208, 304, 42}, false}, // kept off the left edge
        {{1400, 100, 40, 40}, {1132, 148, 304, 42}, false}, // and off the right one
    };
    for (const auto &c : cases) {
        const PinChrome::BarPlace placed = PinChrome::bar(c.pin, bar, visible);
        EXPECT_EQ(placed.frame, c.frame) << c.pin.x() << "," << c.pin.y();
        EXPECT_EQ(placed.above, c.above) << c.pin.x() << "," << c.pin.y();
    }
}

TEST(PinChrome, TooltipBesideItsButton)
{
    const QRectF visible(0, 0, 1440, 875);
    const struct {
        QRectF button;
        std::optional<QRectF> visible;
        bool preferAbove;
        QRectF frame;
    } cases[] = {
        {{100, 400, 32, 32}, visible, false, {86, 438, 60, 26}},
        {{100, 840, 32, 32}, visible, false, {86, 808, 60, 26}}, // no room below
        {{100, 400, 32, 32}, visible, true, {86, 368, 60, 26}},
        {{100, 10, 32, 32}, visible, true, {86, 48, 60, 26}}, // no room above
        {{100, 10, 32, 32}, QRectF(0, 0, 200, 60), true, {86, -22, 60, 26}}, // room nowhere
        {{1420, 400, 32, 32}, visible, false, {1376, 438, 60, 26}}, // 4 inside the right edge
        {{1420, 10, 32, 32}, std::nullopt, true, {1406, -22, 60, 26}}, // no screen: as asked
    };
    for (const auto &c : cases)
        EXPECT_EQ(PinChrome::hint(c.button, 60, c.visible, c.preferAbove), c.frame) << c.button.y();
}

TEST(PinChrome, ZoomBadge)
{
    EXPECT_EQ(PinChrome::zoomText(1), "100%");
    EXPECT_EQ(PinChrome::zoomText(1.125), "113%");
    EXPECT_EQ(PinChrome::zoomText(0.25), "25%");
    EXPECT_EQ(PinChrome::zoomBadge({0, 0, 100, 200}, 50), QRectF(25, 162, 50, 26)); // 12 up
    EXPECT_EQ(PinChrome::zoomBadge({0, 0, 100, 40}, 50), QRectF(25, 7, 50, 26)); // 7 up
    EXPECT_EQ(PinChrome::zoomBadge({0, 0, 100, 20}, 50), QRectF(25, -6, 50, 26)); // on the bottom edge
}

TEST(PinChrome, TheBarStaysWhileThePointerIsWithinReach)
{
    const QRectF pin(100, 100, 200, 100);
    const QRectF bar(150, 208, 100, 42);
    EXPECT_TRUE(PinChrome::keepsBar({200, 204}, pin, bar, false, false)); // the gap
    EXPECT_TRUE(PinChrome::keepsBar({303, 150}, pin, bar, false, false)); // the margin
    EXPECT_TRUE(PinChrome::keepsBar({0, 0}, pin, bar, true, false));
    EXPECT_TRUE(PinChrome::keepsBar({0, 0}, pin, bar, false, true));
    EXPECT_FALSE(PinChrome::keepsBar({200, 260}, pin, bar, false, false));
    EXPECT_FALSE(PinChrome::keepsBar({200, 206}, pin, std::nullopt, false, false));
    // A bar inside the pin: the bridge is the pin's own span.
    EXPECT_TRUE(PinChrome::keepsBar({148, 199}, pin, QRectF(150, 150, 100, 42), false, false));
}
