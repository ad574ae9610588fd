// The timeline's one time-position mapping and the layout derived from it.
#include "RecordingEditor/TimelineGeometry.h"
#include "RecordingEditor/TimelineClock.h"

#include <gtest/gtest.h>

namespace G = TimelineGeometry;

namespace {
ZoomSegment segment(double start, double end, int id = 1) { return {id, start, end, 1, {0}}; }
} // namespace

TEST(TimelineGeometry, TimeAndPositionMapBothWays)
{
    struct Case {
        double duration, width, time, x;
    } cases[] = {
        {60, 600, 30, 300},
        {60, 600, 0, 0},
        {60, 600, 60, 600},
        {0, 100, 0.0005, 50}, // an empty recording divides by 0.001
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(G::x(c.time, c.duration, c.width), c.x) << c.duration << " " << c.time;
    // The pointer is limited to the track before it becomes a time.
    EXPECT_DOUBLE_EQ(G::time(300, 60, 600), 30);
    EXPECT_DOUBLE_EQ(G::time(-20, 60, 600), 0);
    EXPECT_DOUBLE_EQ(G::time(700, 60, 600), 60);
    EXPECT_DOUBLE_EQ(G::trackWidth(10), 1);
    EXPECT_DOUBLE_EQ(G::trackWidth(642), 600);
}

TEST(TimelineGeometry, TickStepIsTheFirstAtLeast56PointsApart)
{
    struct Case {
        double duration, width, step;
    } cases[] = {{60, 600, 10},    {5, 600, 1},      {60, 340, 10},     {60, 330, 15},
                 {3600, 600, 600}, {3600, 720, 300}, {100000, 600, 600}};
    for (const auto &c : cases)
        EXPECT_EQ(G::tickStep(c.duration, c.width), c.step) << c.duration << " on " << c.width;
}

TEST(TimelineGeometry, RulerTicksAndLabels)
{
    // 60 s on 600 points: labelled ticks every 10 s, half ticks between, the last label too close
    // to the edge.
    const auto ticks = G::majorTicks(60, 600);
    ASSERT_EQ(ticks.size(), 7);
    EXPECT_DOUBLE_EQ(ticks[1].x, 100);
    EXPECT_TRUE(ticks[5].labelled);
    EXPECT_FALSE(ticks[6].labelled);
    EXPECT_EQ(G::halfTicks(60, 600), (QList<double>{50, 150, 250, 350, 450, 550}));

    // A label 24 points from the edge is left out; its tick stays. 20 s on 96 points: 15 s steps.
    const auto edge = G::majorTicks(20, 96);
    ASSERT_EQ(edge.size(), 2);
    EXPECT_DOUBLE_EQ(edge[1].x, 72);
    EXPECT_FALSE(edge[1].labelled);
    EXPECT_TRUE(G::majorTicks(20, 97)[1].labelled);
    EXPECT_FALSE(G::majorTicks(1, 24)[0].labelled);

    // An empty recording: one labelled tick at 0 and no half tick.
    const auto empty = G::majorTicks(0, 200);
    ASSERT_EQ(empty.size(), 1);
    EXPECT_TRUE(empty[0].labelled);
    EXPECT_TRUE(G::halfTicks(0, 200).isEmpty());
}

TEST(TimelineGeometry, VideoLaneKeptRangeHandlesAndBadge)
{
    const auto v = G::videoLane(2, 8, 10, 100);
    EXPECT_EQ(v.border, QRectF(20, 0, 60, 46));
    EXPECT_EQ(v.leadingHandle, QRectF(20, 0, 12, 46));
    EXPECT_EQ(v.trailingHandle, QRectF(68, 0, 12, 46));
    EXPECT_EQ(G::trimHitArea(v.leadingHandle), QRectF(16, -4, 20, 54));

    // Narrower than 24 points: the border stays 24 and the trailing handle sits beside the leading one.
    const auto narrow = G::videoLane(5, 5.1, 10, 100);
    EXPECT_DOUBLE_EQ(narrow.border.width(), 24);
    EXPECT_DOUBLE_EQ(narrow.trailingHandle.left(), 62);

    struct Case {
        double trimEnd;
        bool badge;
    } cases[] = {{110, false}, {110.5, true}};
    for (const auto &c : cases)
        EXPECT_EQ(G::videoLane(0, c.trimEnd, 1024, 1024).showsBadge, c.badge) << c.trimEnd;
}

TEST(TimelineGeometry, BlocksWidenEvenlyAndHideTheirLabelWhenNarrow)
{
    // 0.1 s on a 100-point track of 10 s spans 1 point.
    const auto tiny = G::block(segment(5, 5.1), 10, 100);
    EXPECT_DOUBLE_EQ(tiny.rect.width(), 18);
    EXPECT_DOUBLE_EQ(tiny.rect.center().x(), 50.5);
    EXPECT_DOUBLE_EQ(tiny.handleWidth, 6);
    EXPECT_FALSE(tiny.showsLabel);
    EXPECT_EQ(tiny.rect.top(), 4);
    EXPECT_EQ(tiny.rect.height(), 28);

    struct Case {
        double end;
        bool label;
        double handle;
    } cases[] = {{46, false, 10}, {46.5, true, 10}, {24, false, 8}};
    for (const auto &c : cases) {
        const auto b = G::block(segment(0, c.end), 128, 128);
        EXPECT_EQ(b.showsLabel, c.label) << c.end;
        EXPECT_DOUBLE_EQ(b.handleWidth, c.handle);
    }
    const auto wide = G::block(segment(2, 6), 10, 100);
    EXPECT_EQ(wide.leadingHandle(), QRectF(20, 4, 10, 28));
    EXPECT_EQ(wide.trailingHandle(), QRectF(50, 4, 10, 28));
}

TEST(TimelineGeometry, DragsSnapToThePlayhead)
{
    // One second per point; "near" is under 6 points.
    struct Case {
        ZoomSegment base;
        double translation, playhead, start;
    } cases[] = {
        {segment(20, 40), 10, 100, 30}, // nothing near
        {segment(20, 40), 25, 50, 50}, // the start lands 5 points from the playhead
        {segment(20, 40), 24, 50, 44}, // 6 points is not near
        {segment(20, 40), 31, 75, 55}, // the start is far, the end 4 points off: the end snaps
        {segment(20, 24), 0, 22, 22}, // both near: the start wins
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(G::movedStart(c.base, c.translation, c.playhead, 128, 128), c.start) << c.translation;
    EXPECT_DOUBLE_EQ(G::movedEdge(40, 10, 54, 128, 128), 54);
    EXPECT_DOUBLE_EQ(G::movedEdge(40, 10, 56, 128, 128), 50);
}

TEST(TimelineGeometry, GhostWidthCaptionAndWhereItHides)
{
    struct Case {
        double length, duration, width, gw;
        bool caption;
    } cases[] = {
        {27, 128, 128, 27, false}, {90, 128, 128, 90, false}, {90.5, 128, 128, 90.5, true}, {2, 1000, 100, 24, false}};
    for (const auto &c : cases) {
        const auto g = G::ghost(1, c.length, c.duration, c.width);
        EXPECT_DOUBLE_EQ(g.rect.width(), c.gw);
        EXPECT_EQ(g.showsCaption, c.caption) << c.gw;
    }
    EXPECT_EQ(G::ghost(2, 2.7, 10, 100).rect, QRectF(20, 4, 27, 28));

    const QList<ZoomSegment> visible{segment(3, 5)};
    struct Hover {
        double time;
        bool blocked;
    } hovers[] = {{2.2, false}, {2.31, true}, {4, true}, {5, true}, {5.01, false}};
    for (const auto &h : hovers)
        EXPECT_EQ(G::ghostBlocked(h.time, visible), h.blocked) << h.time;
}

TEST(TimelineClock, MinutesSecondsAndTenths)
{
    struct Case {
        double t;
        const char *clock, *precise;
    } cases[] = {{-3, "0:00", "0:00.0"},    {std::nan(""), "0:00", "0:00.0"}, {59.999, "0:59", "1:00.0"},
                 {60, "1:00", "1:00.0"},    {61.5, "1:01", "1:01.5"},         {3600, "60:00", "60:00.0"},
                 {0.04, "0:00", "0:00.0"},  {0.05, "0:00", "0:00.1"},         {0.25, "0:00", "0:00.3"},
                 {59.94, "0:59", "0:59.9"}, {65.25, "1:05", "1:05.3"},        {599.99, "9:59", "10:00.0"}};
    for (const auto &c : cases) {
        EXPECT_EQ(TimelineClock::clock(c.t), QString::fromLatin1(c.clock)) << c.t;
        EXPECT_EQ(TimelineClock::preciseClock(c.t), QString::fromLatin1(c.precise)) << c.t;
    }
}
