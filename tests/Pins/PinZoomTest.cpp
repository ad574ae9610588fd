// The zoom limits, sizes and corners of a pin. The cases come in y-up terms, as a unit point from
// the bottom-left; they are turned into the code's top-left terms once, by `down`.
#include "Pins/PinZoom.h"
#include "Pins/PinArrangement.h"

#include <gtest/gtest.h>

namespace {

QPointF down(QPointF yUp) { return {yUp.x(), 1 - yUp.y()}; }

} // namespace

TEST(PinZoom, RangeFromBaseSizeAndStartZoom)
{
    const struct {
        QSizeF base;
        double start, lower, upper;
    } cases[] = {
        {{800, 600}, 1, 0.2, 5},         {{4000, 3000}, 1, 0.2, 1.024}, {{20000, 100}, 1, 0.2, 0.2048},
        {{40000, 100}, 1, 0.2, 0.2},     {{10, 10}, 1, 1, 5},           {{1, 1}, 1, 2, 5},
        {{2000, 1000}, 0.1, 0.1, 2.048},
    };
    for (const auto &c : cases) {
        const PinZoom::Range r = PinZoom::zoomRange(c.base, c.start);
        EXPECT_DOUBLE_EQ(r.lower, c.lower) << c.base.width() << "x" << c.base.height();
        EXPECT_DOUBLE_EQ(r.upper, c.upper) << c.base.width() << "x" << c.base.height();
    }
}

TEST(PinZoom, SizeRoundsAndCapsEachSideOnItsOwn)
{
    EXPECT_EQ(PinZoom::sizeAt({800, 600}, 0.5), QSizeF(400, 300));
    EXPECT_EQ(PinZoom::sizeAt({800, 600}, 10), QSizeF(4096, 4096));
    EXPECT_EQ(PinZoom::sizeAt({333, 333}, 0.5), QSizeF(167, 167));
    EXPECT_EQ(PinZoom::sizeAt({800, 600}, 5), QSizeF(4000, 3000));
}

TEST(PinZoom, TheKeptUnitPointStaysPut)
{
    const QRectF f(100, 200, 400, 300);
    // Top-left kept (the wheel and actual size).
    EXPECT_EQ(PinZoom::frameKeeping(f, {800, 600}, down({0, 1})), QRectF(100, 200, 800, 600));
    // Bottom-right kept (a drag from the top-left corner).
    EXPECT_EQ(PinZoom::frameKeeping(f, {200, 150}, down({1, 0})), QRectF(300, 350, 200, 150));
    // A point given: the unit point lands there.
    EXPECT_EQ(PinZoom::frameKeeping(f, {200, 150}, {0, 0}, QPointF(10.5, 20.4)), QRectF(11, 20, 200, 150));
}

TEST(PinZoom, OneStepIsAtMostEToTheHalf)
{
    EXPECT_DOUBLE_EQ(PinZoom::stepFactor(3), std::exp(0.5));
    EXPECT_DOUBLE_EQ(PinZoom::stepFactor(-3), std::exp(-0.5));
    EXPECT_DOUBLE_EQ(PinZoom::stepFactor(0.1), std::exp(0.1));
}

TEST(PinZoom, CornerDragZoomsByTheSideThePointerPulledFurther)
{
    // Bottom-right grabbed on a 200 x 100 base at (0, 0): the top-left stays.
    const QPointF unit = PinZoom::oppositeCorner(QPoint(1, 1));
    EXPECT_EQ(unit, QPointF(0, 0));
    EXPECT_DOUBLE_EQ(PinZoom::resizeZoom({0, 0}, unit, {300, 100}, {200, 100}), 1.5);
    EXPECT_DOUBLE_EQ(PinZoom::resizeZoom({0, 0}, unit, {100, 300}, {200, 100}), 3);
    // Past the fixed corner: zoom 0, which the range raises.
    EXPECT_DOUBLE_EQ(PinZoom::resizeZoom({0, 0}, unit, {-50, -50}, {200, 100}), 0);
    // Top-left grabbed: the bottom-right stays, and pulling up and left grows it.
    EXPECT_DOUBLE_EQ(PinZoom::resizeZoom({200, 100}, {1, 1}, {-200, 50}, {200, 100}), 2);
}

TEST(PinZoom, CornersOfTheView)
{
    const struct {
        QSizeF size;
        QPointF yUp;
        std::optional<QPointF> corner; // y-up unit corner
    } cases[] = {
        {{200, 100}, {10, 90}, QPointF(0, 1)},  {{200, 100}, {100, 90}, std::nullopt},
        {{200, 100}, {16, 5}, QPointF(0, 0)},   {{200, 100}, {195, 95}, QPointF(1, 1)},
        {{200, 100}, {195, 16}, QPointF(1, 0)}, {{15, 100}, {2, 2}, std::nullopt},
        {{200, 100}, {-1, 5}, std::nullopt},
    };
    for (const auto &c : cases) {
        const QPointF p(c.yUp.x(), c.size.height() - c.yUp.y());
        const auto got = PinZoom::corner(c.size, p);
        ASSERT_EQ(got.has_value(), c.corner.has_value()) << c.yUp.x() << "," << c.yUp.y();
        if (got) {
            EXPECT_EQ(QPointF(*got), down(*c.corner)) << c.yUp.x() << "," << c.yUp.y();
        }
    }
}

TEST(PinZoom, CornerRadius)
{
    EXPECT_DOUBLE_EQ(PinZoom::cornerRadius({60, 60}), 10);
    EXPECT_DOUBLE_EQ(PinZoom::cornerRadius({600, 600}), 10);
    EXPECT_DOUBLE_EQ(PinZoom::cornerRadius({30, 90}), 5);
}

TEST(PinOrder, ArrangedOrder)
{
    // In y-up terms: equal left edges, the higher one first; equal tops, the left one first.
    const QList<QRectF> sameLeft{{10, 300, 50, 50}, {10, 100, 50, 50}, {5, 500, 50, 50}};
    EXPECT_EQ(PinOrder::arranged(sameLeft, PinArrangement::horizontal), (QList<qsizetype>{2, 1, 0}));
    const QList<QRectF> sameTop{{300, 10, 50, 50}, {100, 10, 50, 50}, {500, 5, 50, 50}};
    EXPECT_EQ(PinOrder::arranged(sameTop, PinArrangement::vertical), (QList<qsizetype>{2, 1, 0}));
    // Equal frames keep the list's order.
    const QList<QRectF> same{{0, 0, 10, 10}, {0, 0, 10, 10}};
    EXPECT_EQ(PinOrder::arranged(same, PinArrangement::vertical), (QList<qsizetype>{0, 1}));
}
