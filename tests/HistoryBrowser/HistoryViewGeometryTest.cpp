// The browser views' figures: stage cards, strip cells, the copy flight, the preview and which
// chips fit.
#include "HistoryBrowser/HistoryFilters.h"
#include "HistoryBrowser/HistoryFlight.h"
#include "HistoryBrowser/HistoryPreview.h"
#include "HistoryBrowser/HistoryStage.h"
#include "HistoryBrowser/HistoryStrip.h"

#include <gtest/gtest.h>

namespace {

// The views divide pixels by the scale, so 2000 by 1000 pixels at scale 2 is a card of 1000 by 500
// before any limit applies.
HistoryEntry capture(qint64 width, qint64 height, double scale)
{
    HistoryEntry e;
    e.id = QUuid::createUuid();
    e.pixelWidth = width;
    e.pixelHeight = height;
    e.scale = scale;
    return e;
}

// The expected figures are rounded to two decimals, such as 14.67 for 22 / 1.5, hence the
// tolerance.
void expectNear(QSizeF actual, QSizeF expected, const char *what)
{
    EXPECT_NEAR(actual.width(), expected.width(), 0.01) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 0.01) << what;
}

} // namespace

TEST(StagePlacement, CardsShrinkAndOverlapOutwardFromTheSelection)
{
    // Five copies of one entry, id included, so the cards can be told apart only by their index.
    const QList<HistoryEntry> five(5, capture(2000, 1000, 2));
    // The selected card comes first, then those on the left going outward, then those on the
    // right. Its natural 1000 is held to 832, 52 percent of the stage; the neighbour is 72 percent
    // of that, 599.04. Edge to edge their centres would be 416 + 299.52 = 715.52 apart, so at
    // 511.85 they overlap by about 203.67.
    const QList<HistoryStage::Placed> placed = HistoryStage::place(five, 2, {1600, 900});
    ASSERT_EQ(placed.size(), 5);
    expectNear(placed[0].size, {832, 416}, "selected");
    EXPECT_EQ(placed[0].x, 0);
    expectNear(placed[1].size, {599.04, 299.52}, "first on the left");
    EXPECT_NEAR(placed[1].x, -511.85, 0.01);
    EXPECT_EQ(placed[1].distance, -1);
    EXPECT_NEAR(placed[3].x, 511.85, 0.01);
    EXPECT_EQ(placed[3].distance, 1);
    EXPECT_EQ(placed[4].distance, 2);
}

TEST(StagePlacement, EndsSizesAndEmptyStages)
{
    const QList<HistoryEntry> nine(9, capture(800, 600, 1));
    struct Case {
        const char *name;
        std::optional<qsizetype> selected;
        QSizeF stage;
        QList<int> distances;
    };
    // Distance is negative towards lower indexes. Index 4 of nine has four neighbours on each
    // side, and the fourth is dropped. Without a selection or a width there are no cards at all.
    const QList<Case> cases{
        {"first: only newer ones", 0, {1600, 900}, {0, 1, 2, 3}},
        {"last: only older ones", 8, {1600, 900}, {0, -1, -2, -3}},
        {"middle: three each side", 4, {1600, 900}, {0, -1, -2, -3, 1, 2, 3}},
        {"no selection", std::nullopt, {1600, 900}, {}},
        {"no width", 4, {0, 900}, {}},
    };
    for (const Case &c : cases) {
        QList<int> distances;
        for (const HistoryStage::Placed &p : HistoryStage::place(nine, c.selected, c.stage))
            distances << p.distance;
        EXPECT_EQ(distances, c.distances) << c.name;
    }
    // A sliver keeps its height and gets the smallest width; a lone picture keeps its own size.
    expectNear(HistoryStage::place({capture(10, 4000, 1)}, 0, {1600, 900})[0].size, {24, 900}, "sliver");
    // 400 / 0.1 is 4000 wide, which is held to 832; three quarters of that is 624.
    expectNear(HistoryStage::place({capture(400, 300, 0)}, 0, {1600, 900})[0].size, {832, 624}, "scale 0 is 0.1");
    expectNear(HistoryStage::place({capture(400, 300, 2)}, 0, {1600, 900})[0].size, {200, 150}, "never enlarged");
}

TEST(StripCells, HeightsAndHeldProportions)
{
    struct Case {
        qint64 width, height;
        bool selected;
        QSizeF size;
    };
    // The width is the height times the picture's proportions, held between 0.6 and 2.2: 60 * 0.6
    // = 36 and 60 * 2.2 = 132. In between, 1.6 gives 96, or 140.8 at the selected height of 88. A
    // picture without a size gets the narrowest cell.
    const QList<Case> cases{
        {100, 1000, false, {36, 60}},    {5000, 500, false, {132, 60}}, {1600, 1000, false, {96, 60}},
        {1600, 1000, true, {140.8, 88}}, {0, 0, false, {36, 60}},
    };
    for (const Case &c : cases)
        expectNear(HistoryStrip::cellSize(capture(c.width, c.height, 2), c.selected), c.size, "cell");
}

TEST(CopyFlight, EndsSmallOnTheStatusItemOrAtTheTopOfTheScreen)
{
    const QRectF screen(0, 0, 1440, 900);
    // The flight ends 22 wide and keeps the card's proportions: 300 by 200 becomes 22 by 14.67.
    const QRectF noTarget = HistoryFlight::endFrame({100, 200, 300, 200}, std::nullopt, screen);
    EXPECT_EQ(noTarget.center(), QPointF(720, 18));
    expectNear(noTarget.size(), {22, 14.67}, "card proportions");
    const QRectF onItem = HistoryFlight::endFrame({0, 0, 0, 50}, QRectF(1300, 0, 24, 24), screen);
    EXPECT_EQ(onItem.center(), QPointF(1312, 12));
    EXPECT_EQ(onItem.height(), 50 * 22) << "a zero-width card divides by one";
}

TEST(Preview, FitsTheScreenWithoutEnlarging)
{
    expectNear(HistoryPreview::fittedSize({400, 300}, {1440, 900}), {400, 300}, "small");
    // Height is the tighter limit here: 648 is 72 percent of 900, and 648 * 1.5 gives the width of
    // 972.
    expectNear(HistoryPreview::fittedSize({3000, 2000}, {1440, 900}), {972, 648}, "large");
}

TEST(FilterChips, AppCountsTriedAndTheFilteredAppKept)
{
    // The full count is tried first, then the smaller even numbers down to no app chip at all, so
    // 3 goes on to 2 and 0.
    EXPECT_EQ(HistoryFilters::appCounts(6), (QList<int>{6, 4, 2, 0}));
    EXPECT_EQ(HistoryFilters::appCounts(4), (QList<int>{4, 2, 0}));
    EXPECT_EQ(HistoryFilters::appCounts(3), (QList<int>{3, 2, 0}));
    EXPECT_EQ(HistoryFilters::appCounts(2), (QList<int>{2, 0}));
    EXPECT_EQ(HistoryFilters::appCounts(0), (QList<int>{0}));

    QList<HistoryBrowserModel::AppChoice> six;
    for (int i = 0; i < 6; ++i)
        six.append({QString::number(i), QString::number(i), std::nullopt, 10 - i});
    const auto keys = [](const QList<HistoryBrowserModel::AppChoice> &apps) {
        QStringList list;
        for (const auto &a : apps)
            list << a.key;
        return list;
    };
    // The filtered app is added behind the first four although it ranks last, so a row can hold
    // one more than the count asked for. An app already among the first ones is not repeated, and
    // a filter without an app adds nothing.
    EXPECT_EQ(keys(HistoryFilters::rowApps(six, 4, HistoryFilter::forApp("5"))),
              (QStringList{"0", "1", "2", "3", "5"}));
    EXPECT_EQ(keys(HistoryFilters::rowApps(six, 0, HistoryFilter::forApp("5"))), (QStringList{"5"}));
    EXPECT_EQ(keys(HistoryFilters::rowApps(six, 2, HistoryFilter::forApp("1"))), (QStringList{"0", "1"}));
    EXPECT_EQ(keys(HistoryFilters::rowApps(six, 2, {HistoryFilter::starred})), (QStringList{"0", "1"}));
}
