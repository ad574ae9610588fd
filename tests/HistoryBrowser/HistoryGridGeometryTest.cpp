// Column counts and thumbnail sizes of the grid.
#include "HistoryBrowser/HistoryGridGeometry.h"

#include <gtest/gtest.h>

// Checks the grid's arithmetic on plain numbers, without a window: columns for a width, thumbnail
// sizes for pixel sizes and scales, and tile places for days of given counts. The last test also
// goes back from a point to its tile, so drawing and hit testing must agree.
TEST(HistoryGridGeometry, ColumnsFollowTheWidthUpToSix)
{
    // Two columns begin at exactly 586 and three at 828, a step of 242; 1312 and 1554 lie on the
    // same step. Past six columns extra width adds none.
    const QList<std::pair<double, int>> cases{{100, 1},  {585, 1},  {586, 2},  {827, 2}, {828, 3},
                                              {1312, 5}, {1554, 6}, {2000, 6}, {5000, 6}};
    for (const auto &[width, columns] : cases)
        EXPECT_EQ(HistoryGridGeometry::columns(width), columns) << width;
    EXPECT_EQ(HistoryGridGeometry::gridWidth(6), 1434);
}

TEST(HistoryGridGeometry, ThumbnailsFitTheirBlockWithinLimits)
{
    struct Case {
        qint64 w, h;
        double scale;
        QSizeF expected;
    };
    const QList<Case> cases{
        {200, 120, 2, {116.0 * 100 / 60, 116}},
        {40, 20, 2, {40, 20}}, // enlarged at most twice
        {4000, 10, 1, {200, 8}}, // never thinner than 8
        {40, 20, 0, {200, 100}}, // scale 0 measured as 0.1
    };
    for (const Case &c : cases) {
        const QSizeF size = HistoryGridGeometry::thumbnailSize(c.w, c.h, c.scale);
        EXPECT_NEAR(size.width(), c.expected.width(), 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(size.height(), c.expected.height(), 0.01) << c.w << "x" << c.h;
    }
}

TEST(HistoryGridGeometry, DaysStartNewRowsAndTilesAreFoundWhereTheyAreDrawn)
{
    // 1070 points wide: four columns, centred.
    const HistoryGridGeometry grid(1070, {5, 2});
    ASSERT_EQ(grid.columnCount(), 4);
    const double left = (1070 - HistoryGridGeometry::gridWidth(4)) / 2;
    EXPECT_EQ(grid.tileRect(0, 0).left(), left);
    EXPECT_EQ(grid.tileRect(0, 4).left(), left) << "the fifth tile starts the second row";
    EXPECT_GT(grid.tileRect(0, 4).top(), grid.tileRect(0, 3).bottom());
    EXPECT_EQ(grid.headerRect(1).top(),
              grid.tileRect(0, 4).bottom() + HistoryGridGeometry::rowGap + HistoryGridGeometry::headerGapAbove);
    EXPECT_EQ(grid.tileRect(1, 0).left(), left);
    for (const auto &[day, position] : QList<std::pair<int, int>>{{0, 0}, {0, 3}, {0, 4}, {1, 1}}) {
        const auto found = grid.tileAt(grid.tileRect(day, position).center());
        ASSERT_TRUE(found);
        EXPECT_EQ(found->day, day);
        EXPECT_EQ(found->position, position);
    }
    // The fifth tile is alone in its row, so one column step of 242 to its right hits an empty
    // place.
    EXPECT_FALSE(grid.tileAt(grid.tileRect(0, 4).center() + QPointF(242, 0))) << "no sixth tile on day one";
    EXPECT_FALSE(grid.tileAt(grid.headerRect(1).center()));
    EXPECT_EQ(grid.contentHeight(), grid.tileRect(1, 0).bottom() + HistoryGridGeometry::verticalPadding);
}
