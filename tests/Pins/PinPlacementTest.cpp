// Where a capture from the history shows when it is pinned again.
#include "Pins/PinPlacement.h"

#include <gtest/gtest.h>

namespace {

// Two screens side by side, each as its full frame and then its visible area; only the first
// differs, losing 25 points at the top.
const QList<PinPlacement::Screen> screens{
    {QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)},
    {QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1080)},
};

} // namespace

TEST(PinPlacement, BackWhereItWasTakenAtItsOwnSize)
{
    const auto placed = PinPlacement::fromHistory({400, 200}, 2, QRectF(100, 200, 300, 300), screens, 0, {0, 0});
    // 400 x 200 pixels at scale 2 make 200 x 100 points; the region gives only the corner, not its
    // 300 x 300 size.
    EXPECT_EQ(placed.frame, QRectF(100, 200, 200, 100));
    EXPECT_EQ(placed.actualSize, QSizeF(200, 100));
}

TEST(PinPlacement, OffEveryScreenItCentresOnThePointersScreen)
{
    const auto placed = PinPlacement::fromHistory({200, 100}, 1, QRectF(-5000, 0, 10, 10), screens, 0, {2000, 500});
    // The pointer at x = 2000 picks the second screen although index 0 is passed: centre (2400,
    // 540) less half the size.
    EXPECT_EQ(placed.frame, QRectF(2300, 490, 200, 100));
    const auto none = PinPlacement::fromHistory({200, 100}, 1, std::nullopt, screens, 0, {100, 100});
    // Centred on the visible area, 25 + 875 / 2 - 50 = 412.5; the full frame would give 400.
    EXPECT_EQ(none.frame, QRectF(620, 412.5, 200, 100));
}

TEST(PinPlacement, TooLargeShrinksIntoTheScreenLessAMargin)
{
    // 2880 x 1800 points on a 1440 x 875 visible area: box 1392 x 827, factor 827 / 1800.
    const auto placed = PinPlacement::fromHistory({2880, 1800}, 1, QRectF(0, 0, 10, 10), screens, 0, {0, 0});
    // The tighter ratio wins, and 2880 * 827 / 1800 = 1323.168 comes out as whole points.
    EXPECT_EQ(placed.frame.size(), QSizeF(1323, 827));
    EXPECT_EQ(placed.frame.center(), QRectF(24, 49, 1392, 827).center());
    // The unshrunk size is still reported.
    EXPECT_EQ(placed.actualSize, QSizeF(2880, 1800));
}

TEST(PinPlacement, NoScreenKeepsTheRegionsCorner)
{
    const auto placed = PinPlacement::fromHistory({100, 100}, 1, QRectF(7, 8, 1, 1), {}, std::nullopt, {0, 0});
    EXPECT_EQ(placed.frame, QRectF(7, 8, 100, 100));
}
