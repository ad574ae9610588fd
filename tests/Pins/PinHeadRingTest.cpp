// The head's shape and place, and the ring menu's layout around its ball. Global points, y down.
#include "Pins/PinHeadShape.h"
#include "Pins/PinRingLayout.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;
const QRectF visible(0, 0, 1440, 875);

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

} // namespace

TEST(PinHead, ScaleAndVisibilityBySmallerSide)
{
    const struct {
        QSizeF pin;
        double scale;
        bool hidden;
    } cases[] = {{{400, 64}, 1, false},
                 {{32, 300}, 0.5, false},
                 {{28.8, 40}, 0.45, false},
                 {{16, 16}, 0.45, false},
                 {{15.9, 200}, 0.45, true}};
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(PinHeadShape::scale(c.pin), c.scale) << c.pin.width();
        EXPECT_EQ(PinHeadShape::hidden(c.pin), c.hidden) << c.pin.width();
    }
}

TEST(PinHead, OnlyTheBallAndNeedleTakeThePointer)
{
    const struct {
        QPointF p;
        double scale;
        bool on;
    } cases[] = {
        {{19.5, 19.5}, 1, true},     {{31, 31}, 1, true},        {{26, 27}, 1, true}, // ball, tip, needle band
        {{2, 2}, 1, false},          {{19.5, 8}, 1, false},      {{45, 45}, 1, false},
        {{31, 24}, 1, false},        {{19.5, 19.5}, 0.5, false}, // scaled down towards the tip, the ball moved
        {{25.25, 25.25}, 0.5, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PinHeadShape::contains(c.p, c.scale), c.on) << c.p.x() << "," << c.p.y() << " at " << c.scale;
}

TEST(PinHead, PlacedAtTheCornerAndPushedBackInsideTheScreen)
{
    EXPECT_EQ(PinHeadShape::origin({500, 500, 400, 300}, 1, visible), QPointF(477, 477));
    // The ball's square starts at the left edge...
    EXPECT_EQ(PinHeadShape::origin({0, 300, 400, 300}, 1, visible), QPointF(-8, 277));
    // ...but moves at most 4 + 23·s.
    EXPECT_EQ(PinHeadShape::origin({-100, 300, 400, 300}, 1, visible), QPointF(-96, 277));
    EXPECT_EQ(PinHeadShape::origin({500, 0, 400, 300}, 0.5, visible), QPointF(477, -23 + 3.5));
    EXPECT_EQ(PinHeadShape::origin({-100, -100, 10, 10}, 1, std::nullopt), QPointF(-123, -123));
    EXPECT_EQ(PinHeadShape::ball({477, 477}, 1), QPointF(496.5, 496.5));
    EXPECT_EQ(PinHeadShape::ball({0, 0}, 0.5), QPointF(25.25, 25.25));
}

TEST(PinRing, FullCircleArcOrMovedCircle)
{
    // Room everywhere: radius 72, the first disc straight above, then clockwise every 45°.
    const auto full = PinRingLayout::layout({700, 400}, 8.5, 8, visible);
    EXPECT_EQ(full.center, QPointF(700, 400));
    EXPECT_EQ(full.radius, 72);
    ASSERT_EQ(full.angles.size(), 8);
    for (int j = 0; j < 8; ++j)
        EXPECT_NEAR(full.angles[j], pi / 2 - j * pi / 4, 1e-12);
    EXPECT_NEAR(PinRingLayout::point(full.center, 72, full.angles[0]).y(), 328, 1e-9);

    // Near the left edge: an arc on the right at the first radius with a long enough run.
    const QRectF inner = visible.adjusted(23, 23, -23, -23);
    const auto arc = PinRingLayout::layout({40, 400}, 8.5, 8, visible);
    EXPECT_EQ(arc.center, QPointF(40, 400));
    EXPECT_EQ(arc.radius, 104);
    EXPECT_NEAR(std::remainder(arc.angles[0] - 99 * pi / 180, 2 * pi), 0, 1e-9);
    for (double a : arc.angles)
        EXPECT_TRUE(inner.contains(PinRingLayout::point(arc.center, arc.radius, a))) << a;
    EXPECT_NEAR(arc.angles[0] - arc.angles[1], arc.angles[6] - arc.angles[7], 1e-12);

    // A corner: the circle moves 72 inside the inset area and turns until no disc covers the ball.
    const auto corner = PinRingLayout::layout({30, 30}, 8.5, 8, visible);
    EXPECT_EQ(corner.center, QPointF(95, 95));
    EXPECT_EQ(corner.radius, 72);
    for (double a : corner.angles)
        EXPECT_GE(distance(PinRingLayout::point(corner.center, 72, a), QPointF(30, 30)), 30.5);

    // No screen: a circle of 56 about the ball.
    const auto loose = PinRingLayout::layout({-500, -500}, 8.5, 8, std::nullopt);
    EXPECT_EQ(loose.center, QPointF(-500, -500));
    EXPECT_EQ(loose.radius, 56);
    EXPECT_EQ(loose.angles.size(), 8);
}

TEST(PinRing, InsideTheDiscsTheBallOrTheCorridor)
{
    const PinRingLayout::Layout ring{{200, 0}, 72, {}};
    const QPointF ball(0, 0);
    const struct {
        QPointF p;
        bool inside;
    } cases[] = {
        {{309, 0}, true}, {{310, 0}, false}, // 72 + 19 + 18 from the centre
        {{40, 25}, true}, {{40, 40}, false}, // the corridor is 18 + 19 either side
        {{-36, 0}, true}, {{-38, 0}, false}, // and round its end at the ball
    };
    for (const auto &c : cases)
        EXPECT_EQ(PinRingLayout::isInside(ring, ball, 8.5, c.p, 18), c.inside) << c.p.x() << "," << c.p.y();
}
