/*
 * Checks the planner that turns recorded clicks into zoom segments and then into camera spans.
 * Clicks are grouped into segments, those are arranged together with manual ones and the user's
 * edits, and the arranged list is filtered into spans for the camera. Edits are keyed by segment
 * id, so ids have to survive each step. Times are in seconds, and the expected values below follow
 * from a minimum segment length of 0.3.
 */
#include "Recording/ZoomPlanner.h"

#include <gtest/gtest.h>

namespace {

std::vector<RecordedEvent> clicksAt(std::initializer_list<double> times)
{
    std::vector<RecordedEvent> out;
    for (double t : times)
        out.push_back({t, 0.5, 0.5});
    return out;
}

// A segment without clicks: count 0 and an empty index list, as a manual one has.
ZoomSegment segment(int id, double start, double end) { return ZoomSegment{id, start, end, 0, {}}; }

// Start and end of each segment, compared within a rounding error.
void expectTimes(const QList<ZoomSegment> &segments, const std::vector<std::pair<double, double>> &times)
{
    // Ends this helper on a mismatch, so the loop can't index past the shorter list.
    ASSERT_EQ(size_t(segments.size()), times.size());
    for (size_t i = 0; i < times.size(); ++i) {
        EXPECT_NEAR(segments[qsizetype(i)].start, times[i].first, 1e-9) << "segment " << i;
        EXPECT_NEAR(segments[qsizetype(i)].end, times[i].second, 1e-9) << "segment " << i;
    }
}

} // namespace

TEST(ZoomPlanner, ClicksGroupIntoSegments)
{
    // No result without a positive duration, for a click past the end (5.2 of 5), or for a
    // position outside 0 to 1.
    EXPECT_TRUE(ZoomPlanner::segments(clicksAt({1}), 2, 0).isEmpty());
    EXPECT_TRUE(ZoomPlanner::segments(clicksAt({1}), 2, -1).isEmpty());
    EXPECT_TRUE(ZoomPlanner::segments(clicksAt({5.2}), 2, 5).isEmpty());
    EXPECT_TRUE(ZoomPlanner::segments({{1, 1.2, 0.5}}, 2, 5).isEmpty());

    // A segment ends 2 s after its last click: 1.0 gives [1, 3], 3.5 extends it to 5.5, and 8.0 is
    // too late to join. The id is the index of the first click.
    const QList<ZoomSegment> grouped = ZoomPlanner::segments(clicksAt({1.0, 3.5, 8.0}), 2, 60);
    EXPECT_EQ(grouped, (QList<ZoomSegment>{{0, 1.0, 5.5, 2, {0, 1}}, {2, 8.0, 10.0, 1, {2}}}));

    // An invalid click keeps its index.
    const QList<ZoomSegment> skipped = ZoomPlanner::segments({{1, 2, 0}, {2, 0.5, 0.5}}, 2, 60);
    EXPECT_EQ(skipped, (QList<ZoomSegment>{{1, 2, 4, 1, {1}}}));

    // Up to 1.05 s after the last segment's end still extends it.
    EXPECT_EQ(ZoomPlanner::segments(clicksAt({1.0, 4.05}), 2, 60).size(), 1);
    EXPECT_EQ(ZoomPlanner::segments(clicksAt({1.0, 4.06}), 2, 60).size(), 2);

    // The end is capped at 60, which would leave 0.1 s, so the start moves back to 59.7.
    const QList<ZoomSegment> atEnd = ZoomPlanner::segments(clicksAt({59.9}), 2, 60);
    expectTimes(atEnd, {{59.7, 60}});
}

TEST(ZoomPlanner, RemovedClicksDoNotJoinKeptOnes)
{
    // Clicks join only when both are removed or both are kept; otherwise removing one would take
    // the other with it.
    const QList<ZoomSegment> apart = ZoomPlanner::segments(clicksAt({1.0, 1.5}), 2, 60, {1});
    ASSERT_EQ(apart.size(), 2);
    EXPECT_EQ(apart[0].id, 0);
    EXPECT_EQ(apart[1].id, 1);
    EXPECT_EQ(ZoomPlanner::segments(clicksAt({1.0, 1.5}), 2, 60, {0, 1}).size(), 1);
}

TEST(ZoomPlanner, ArrangingResolvesOverlaps)
{
    struct Case {
        std::vector<std::pair<double, double>> in;
        std::optional<double> duration;
        std::vector<std::pair<double, double>> out;
    };
    // An earlier segment is cut where the next starts, but keeps 0.3 s; the next is then pushed
    // later at its own length, so [1.1, 2] becomes [1.3, 2.2]. What passes the duration is pushed
    // back from the end: 59.9 to 60.2 becomes 59.7 to 60, and its neighbour 59.4 to 59.7. Without
    // a duration nothing is pushed back.
    const std::vector<Case> table = {
        {{{1, 4}, {3, 5}}, 60, {{1, 3}, {3, 5}}},
        {{{1, 4}, {1.1, 2}}, 60, {{1, 1.3}, {1.3, 2.2}}},
        {{{3, 4}}, 0.2, {{0, 0.2}}},
        {{{59.0, 59.8}, {59.5, 60.0}}, 60, {{59.0, 59.5}, {59.5, 60.0}}},
        {{{59.6, 59.9}, {59.7, 60.0}}, 60, {{59.4, 59.7}, {59.7, 60.0}}},
        {{{59.6, 59.9}, {59.7, 60.0}}, std::nullopt, {{59.6, 59.9}, {59.9, 60.2}}},
        {{{5, 6}, {2, 3}}, 60, {{2, 3}, {5, 6}}},
        {{{0, 0.3}, {0.1, 0.4}, {0.2, 0.5}}, 0.5, {{0, 0}, {0, 0.2}, {0.2, 0.5}}}, // squeezed against 0
    };
    for (const Case &c : table) {
        QList<ZoomSegment> manual;
        for (const auto &[start, end] : c.in)
            manual.append(segment(ZoomPlanner::manualIDs + int(manual.size()), start, end));
        SCOPED_TRACE(c.in.front().first);
        expectTimes(ZoomPlanner::arranged({}, manual, {}, c.duration), c.out);
    }
}

TEST(ZoomPlanner, EditsApplyAndRemovedSegmentsKeepTheirPlace)
{
    ZoomPlanner::Edits edits;
    // The start is raised to 0 first, then the end to 0.3 to keep the minimum length.
    edits[7].start = -1;
    edits[7].end = 0.1;
    expectTimes(ZoomPlanner::arranged({}, {segment(7, 3, 4)}, edits, std::nullopt), {{0, 0.3}});

    // The removed [1, 4] neither shortens [3, 5] nor yields a span.
    const QList<ZoomSegment> clicks{{0, 1, 4, 1, {0}}};
    const QList<ZoomSegment> manual{segment(ZoomPlanner::manualIDs, 3, 5)};
    ZoomPlanner::Edits removed;
    removed[0].removed = true;
    const QList<ZoomSegment> arranged = ZoomPlanner::arranged(clicks, manual, removed, 60);
    expectTimes(arranged, {{1, 4}, {3, 5}});
    const auto spans = ZoomPlanner::active(arranged, removed, ZoomSettings());
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0], (ZoomCamera::Span{3, 5, 2, std::nullopt}));
    // Ids in the last argument are left out as well, here without any edit marking them removed.
    EXPECT_TRUE(ZoomPlanner::active(arranged, {}, ZoomSettings(), {0, ZoomPlanner::manualIDs}).empty());
}

TEST(ZoomPlanner, SpansTakeEditedScaleAndFocusAndHonourEnabled)
{
    const QList<ZoomSegment> arranged{{0, 1, 3, 2, {0, 1}}, segment(ZoomPlanner::manualIDs, 5, 6)};
    ZoomPlanner::Edits edits;
    edits[ZoomPlanner::manualIDs].scale = 3;
    edits[ZoomPlanner::manualIDs].focus = QPointF(0.2, 0.7);
    // The click segment takes 1.5 from the settings, while the manual one's edited scale of 3
    // wins.
    const ZoomSettings settings{true, 1.5, 2};
    EXPECT_EQ(ZoomPlanner::active(arranged, edits, settings),
              (std::vector<ZoomCamera::Span>{{1, 3, 1.5, std::nullopt}, {5, 6, 3, QPointF(0.2, 0.7)}}));
    // Switching zoom off drops the click segment's span; the manual one stays.
    const ZoomSettings off{false, 1.5, 2};
    EXPECT_EQ(ZoomPlanner::active(arranged, edits, off), (std::vector<ZoomCamera::Span>{{5, 6, 3, QPointF(0.2, 0.7)}}));
}

TEST(ZoomSegment, DerivedTimes)
{
    const ZoomSegment s{3, 2, 5, 1, {3}};
    EXPECT_DOUBLE_EQ(s.length(), 3);
    // The shown range reaches 0.7 s beyond the segment on both sides.
    EXPECT_DOUBLE_EQ(s.shownStart(), 1.3);
    EXPECT_DOUBLE_EQ(s.shownEnd(), 5.7);
    EXPECT_FALSE(s.isManual());
    EXPECT_TRUE(segment(ZoomPlanner::manualIDs, 1, 2).isManual());
}
