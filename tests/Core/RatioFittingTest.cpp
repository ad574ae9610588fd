/*
 * Checks the fitting of rectangles to an aspect ratio in whole ratio steps, so that 16:9 yields 16
 * by 9, 32 by 18 and so on. The tests go from the ratio value to the largest size in a given
 * space, then to a fresh drag and to handle drags on an existing rectangle. Both kinds of drag use
 * the same step rule and stop their reach at the bounds.
 */
#include "Geometry/RatioFitting.h"

#include <gtest/gtest.h>

TEST(AspectRatio, ClampsAndNeverReduces)
{
    EXPECT_EQ(AspectRatio(0, 0), AspectRatio(1, 1));
    EXPECT_EQ(AspectRatio(0, 5), AspectRatio(1, 5));
    EXPECT_EQ(AspectRatio(-3, 2), AspectRatio(1, 2));
    EXPECT_NE(AspectRatio(16, 9), AspectRatio(32, 18));
    EXPECT_DOUBLE_EQ(AspectRatio(4, 3).value(), 4.0 / 3.0);
}

TEST(AspectFitSize, ToleranceAndMinimumSteps)
{
    EXPECT_EQ(AspectFit::size({15.9999999, 9}, {16, 9}), QSizeF(16, 9));
    EXPECT_FALSE(AspectFit::size({16, 9}, {16, 9}, 2));
    // Width allows 100/4 = 25 steps and height 33, so the smaller count wins: 25 steps give 100 by
    // 75.
    EXPECT_EQ(AspectFit::size({100, 100}, {4, 3}, 0), QSizeF(100, 75));
    // A minimum of 0 still needs one whole step, and 3 points cannot hold a width of 4.
    EXPECT_FALSE(AspectFit::size({3, 100}, {4, 3}, 0));
}

TEST(AspectFitRect, FreshDrag)
{
    const QRectF bounds(0, 0, 100, 100);
    // The start rounds to (11, 10), which leaves 11 by 10 towards the origin. That holds two 4:3
    // steps, 8 by 6, and the start stays the bottom right corner, so the origin is (3, 4).
    EXPECT_EQ(AspectFit::rect({10.5, 10.4}, {0, 0}, {4, 3}, bounds), QRectF(3, 4, 8, 6));
    EXPECT_FALSE(AspectFit::rect({10, 10}, {12, 40}, {4, 3}, bounds));
    EXPECT_EQ(AspectFit::rect({10, 10}, {13.99999999, 40}, {4, 3}, bounds), QRectF(10, 10, 4, 3));
    // The bounds cap the reach.
    EXPECT_EQ(AspectFit::rect({90, 10}, {400, 400}, {1, 1}, bounds), QRectF(90, 10, 10, 10));
}

TEST(AspectFitResize, HandleDrags)
{
    const QRectF b(0, 0, 1000, 800);
    const QRectF r(100, 100, 160, 90);
    struct Case {
        // The signs pick the edge that moves: -1 is left or top, 1 is right or bottom, and 0
        // leaves that axis without a handle. With one axis at 0 the rectangle grows around its
        // middle on that axis, then shifts if it would cross the bounds.
        int h, v;
        QPointF to;
        AspectRatio ratio;
        QRectF rect;
        QRectF expected;
    } cases[] = {
        {1, 1, {400, 300}, {16, 9}, r, {100, 100, 288, 162}},
        {-1, 0, {40, 150}, {16, 9}, r, {52, 87, 208, 117}},
        {0, -1, {0, 0}, {16, 9}, r, {12, 1, 336, 189}},
        {1, 1, {101, 101}, {16, 9}, r, {100, 100, 16, 9}},
        {1, 1, {101, 101}, {1, 1}, r, {100, 100, 8, 8}},
        {0, 0, {500, 500}, {16, 9}, r, r},
        {2, 3, {400, 300}, {16, 9}, r, {100, 100, 288, 162}}, // only the sign counts
        {1, 0, {1200, 105}, {16, 9}, {990, 100, 10, 10}, {990, 100, 10, 10}},
        {0, 1, {0, 700}, {1, 1}, {900, 100, 90, 90}, {400, 100, 600, 600}},
        {1, 0, {500, 100}, {16, 9}, {1100, 100, 10, 10}, {1100, 100, 10, 10}}, // anchor outside
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AspectFit::resize(c.rect, c.h, c.v, c.to, c.ratio, b), c.expected)
            << c.h << "," << c.v << " to " << c.to.x() << "," << c.to.y();
    }
}

TEST(AspectFitResize, MinimumStepsFollowShorterSide)
{
    // 3:2 with minimum 8 needs 4 steps: a 12 by 8 floor.
    const QRectF got = AspectFit::resize({100, 100, 30, 20}, 1, 1, {100, 100}, {3, 2}, {0, 0, 1000, 800});
    EXPECT_EQ(got, QRectF(100, 100, 12, 8));
}
