/*
 * Checks the zoom camera's scale and focus over time against values worked out by hand or by a
 * simpler second calculation. Spans with a fixed focus test the ramps and the blending on their
 * own, with no pointer data. Spans without one make the camera follow a path built from a 60 Hz
 * pointer track and clicks, so those tests look at the path's points and size as well as the
 * resulting state. Random input comes from seeded generators, which keeps it the same from run to
 * run with a given standard library.
 */
#include "Recording/ZoomCamera.h"
#include "Recording/ZoomPlanner.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

using Span = ZoomCamera::Span;

void expectState(const ZoomCamera::State &s, double scale, QPointF focus)
{
    EXPECT_NEAR(s.scale, scale, 1e-6);
    EXPECT_NEAR(s.focus.x(), focus.x(), 1e-6);
    EXPECT_NEAR(s.focus.y(), focus.y(), 1e-6);
}

// A pointer track at 60 Hz resting at `from` and moving to `to` at `change` seconds.
std::vector<QPointF> steppedTrack(QPointF from, QPointF to, double change, double length)
{
    std::vector<QPointF> track;
    // Both ends count, so 4 seconds give 241 points; with a change at 0.5 s, point 30 is the first
    // at `to`.
    for (int i = 0; i <= int(length * 60); ++i)
        track.push_back(i < int(change * 60) ? from : to);
    return track;
}

// Where a followed span's aim settles: its last path point.
QPointF settledAim(const std::vector<QPointF> &track, const std::vector<RecordedEvent> &clicks, double scale)
{
    // No focus in the span means the aim follows the track. The track should run past 3 s, so that
    // the zoom-out has pointer positions too.
    return ZoomCamera::followPath(track, clicks, Span{0, 3, scale, std::nullopt}).back();
}

} // namespace

TEST(ZoomCamera, EaseAndWeight)
{
    EXPECT_EQ(ZoomCamera::ease(0), 0);
    EXPECT_DOUBLE_EQ(ZoomCamera::ease(1), 1);
    EXPECT_NEAR(ZoomCamera::ease(0.5), 0.8925, 1e-4);
    EXPECT_EQ(ZoomCamera::ease(-1), 0);
    EXPECT_DOUBLE_EQ(ZoomCamera::ease(2), 1);

    const Span span{2, 5, 2, std::nullopt};
    // The ramps lie outside the span and take 0.7 s each: in from 1.3 to 2, out from 5 to 5.7.
    // Half-way in, at 1.65, the weight is ease(0.5) = 0.8925; half-way out, at 5.35, it is 1 -
    // 0.8925 = 0.1075.
    const std::vector<std::pair<double, double>> table = {{1.3, 0},       {5.7, 0},       {2, 1}, {3.5, 1}, {5, 1},
                                                          {1.65, 0.8925}, {5.35, 0.1075}, {0, 0}, {9, 0}};
    for (const auto &[t, w] : table)
        EXPECT_NEAR(ZoomCamera::weight(span, t), w, 1e-4) << t;
}

TEST(ZoomCamera, FixedFocusSpanAndItsRamp)
{
    const ZoomCamera camera({Span{2, 5, 2, QPointF(0.3, 0.4)}}, {}, {});
    expectState(camera.state(3), 2, {0.3, 0.4});
    const double w = ZoomCamera::ease(0.5);
    // Only the scale ramps, and it does so in its logarithm: 2 to the power 0.8925 is 1.856. The
    // focus is at the span's point from the start of the ramp.
    expectState(camera.state(1.65), std::exp(w * std::log(2.0)), {0.3, 0.4});
    EXPECT_NEAR(camera.state(1.65).scale, 1.856, 1e-3);
    // With no weight left from any span the camera rests at scale 1 on the centre.
    expectState(camera.state(1.3), 1, {0.5, 0.5});
    expectState(camera.state(6), 1, {0.5, 0.5});
    expectState(ZoomCamera().state(3), 1, {0.5, 0.5});
}

TEST(ZoomCamera, ScaleOneNeverZooms)
{
    // A scale below 1 has a negative logarithm and would shrink the picture, so it must count as
    // 1. The span's own focus must not show either.
    for (double scale : {1.0, 0.5}) {
        const ZoomCamera camera({Span{1, 3, scale, QPointF(0.2, 0.2)}}, {}, {});
        expectState(camera.state(2), 1, {0.5, 0.5});
    }
}

TEST(ZoomCamera, OverlappingRampsBlendInLogScale)
{
    // Zooming out of one span while zooming into the next.
    const Span a{1, 2, 2, QPointF(0.2, 0.2)};
    const Span b{2.5, 4, 4, QPointF(0.8, 0.6)};
    const ZoomCamera camera({a, b}, {}, {});
    // Inside both ramps: the first span fades out from 2 to 2.7, the second fades in from 1.8 to
    // 2.5.
    const double t = 2.3;
    const double wa = ZoomCamera::weight(a, t);
    const double wb = ZoomCamera::weight(b, t);
    ASSERT_GT(wa, 0);
    ASSERT_GT(wb, 0);
    // The scale comes from the stronger span alone, since adding the two would zoom further than
    // either asks for. The focus is the weighted mean of both.
    const double strongest = std::max(wa * std::log(2.0), wb * std::log(4.0));
    const QPointF focus = (wa * QPointF(0.2, 0.2) + wb * QPointF(0.8, 0.6)) / (wa + wb);
    expectState(camera.state(t), std::exp(strongest), focus);
}

TEST(ZoomCamera, TheAimKeepsStillInsideItsMarginAndJumpsToClicksAwayFromIt)
{
    const QPointF rest(0.5, 0.5);
    struct Case {
        QPointF pointer;
        std::vector<RecordedEvent> clicks;
        QPointF aim;
    };
    // Scale 2: margin 0.15, snap distance 0.05.
    const std::vector<Case> table = {
        {{0.6, 0.5}, {}, {0.5, 0.5}},          {{0.7, 0.5}, {}, {0.55, 0.5}},
        {{0.5, 0.3}, {}, {0.5, 0.45}},         {rest, {{1, 0.54, 0.5}}, {0.5, 0.5}},
        {rest, {{1, 0.56, 0.5}}, {0.56, 0.5}}, {rest, {{1, 1.2, 0.5}}, {0.5, 0.5}}, // outside the area: not used
    };
    // The aim moves only as far as it must to bring the pointer back to the margin: a pointer at
    // 0.7 is 0.2 from the aim, 0.05 beyond the margin, so the aim goes to 0.55. A click at 0.54 is
    // within the snap distance and changes nothing, while one at 0.56 becomes the aim itself.
    for (const Case &c : table) {
        const QPointF aim = settledAim(steppedTrack(rest, c.pointer, 0.5, 4), c.clicks, 2);
        EXPECT_NEAR(aim.x(), c.aim.x(), 1e-6) << c.pointer.x() << "," << c.pointer.y();
        EXPECT_NEAR(aim.y(), c.aim.y(), 1e-6) << c.pointer.x() << "," << c.pointer.y();
    }
}

TEST(ZoomCamera, AfterTheSpanTheAimSettlesLikeACriticallyDampedSpring)
{
    // The pointer keeps moving to the end, so the aim is still moving when the zoom-out begins.
    std::vector<QPointF> track;
    // Still at 0.3 for a second, then moving to 0.7 between 1 s and 3 s, exactly as long as the
    // span lasts.
    for (int i = 0; i <= 240; ++i)
        track.emplace_back(0.3 + 0.4 * std::clamp((i - 60) / 120.0, 0.0, 1.0), 0.5);
    const auto path = ZoomCamera::followPath(track, {}, Span{1, 3, 2, std::nullopt});
    // Two seconds at 60 Hz with both ends make 121 points, and the 0.7 s zoom-out adds 42.
    ASSERT_EQ(path.size(), size_t(121 + 42));
    // With a fixed target, steps d of a critically damped spring obey d2 - 2e d1 + e^2 d0 = 0 with
    // e = exp(-12 / 60).
    const double e = std::exp(-12.0 / 60);
    // The last 30 points lie well within those 42, where the target no longer moves.
    for (size_t j = path.size() - 30; j + 3 < path.size(); ++j) {
        const double d0 = path[j + 1].x() - path[j].x();
        const double d1 = path[j + 2].x() - path[j + 1].x();
        const double d2 = path[j + 3].x() - path[j + 2].x();
        // An aim at rest would satisfy the equation with zeros, so the steps must be real
        // movement.
        ASSERT_GT(std::abs(d0), 1e-6);
        EXPECT_NEAR(d2 - 2 * e * d1 + e * e * d0, 0, 1e-12) << j;
    }
}

TEST(ZoomCamera, FollowedAimStaysInsideTheRecordedArea)
{
    // The range goes beyond 0 to 1 on purpose, to bring in pointer positions outside the area.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(-0.2, 1.2);
    std::vector<RecordedEvent> samples;
    for (int i = 0; i <= 600; ++i)
        samples.push_back({i * 0.05, unit(random), unit(random)});
    const std::vector<QPointF> track = ZoomCamera::smoothedTrack(samples, 30);
    for (double scale : {2.0, 4.0}) {
        // Half the width of the visible part, as a share of the area: at scale 2 it is 0.25, so
        // the aim has to stay between 0.25 and 0.75 for the view not to pass the edge.
        const double half = 0.5 / scale;
        const auto path = ZoomCamera::followPath(track, {}, Span{1, 28, scale, std::nullopt});
        for (const QPointF &p : path) {
            ASSERT_GE(p.x(), half - 1e-9);
            ASSERT_LE(p.x(), 1 - half + 1e-9);
            ASSERT_GE(p.y(), half - 1e-9);
            ASSERT_LE(p.y(), 1 - half + 1e-9);
        }
    }
}

TEST(ZoomCamera, TrackAndPathSizes)
{
    EXPECT_EQ(ZoomCamera::smoothedTrack({{0, 0.5, 0.5}}, 1).size(), 61u);
    EXPECT_TRUE(ZoomCamera::smoothedTrack({}, 1).empty());
    EXPECT_TRUE(ZoomCamera::smoothedTrack({{0, 0.5, 0.5}}, 0).empty());
    // Clamped into the area before the blur.
    EXPECT_EQ(ZoomCamera::smoothedTrack({{0, 1.5, -0.5}}, 1).front(), QPointF(1, 0));

    const std::vector<QPointF> two{{0, 0}, {1, 1}};
    // Two points come back unchanged whatever the blur asked for here, and so does a longer track
    // with a blur of 0.
    EXPECT_EQ(ZoomCamera::blurred(two, 3), two);
    const std::vector<QPointF> three{{0, 0}, {1, 1}, {0, 0}};
    EXPECT_EQ(ZoomCamera::blurred(three, 0), three);
    const auto soft = ZoomCamera::blurred(three, 1);
    EXPECT_GT(soft[0].x(), 0);
    EXPECT_LT(soft[1].x(), 1);

    // Without a track the path is still not empty: one point at the centre.
    EXPECT_EQ(ZoomCamera::followPath({}, {}, Span{1, 2, 2, std::nullopt}), std::vector<QPointF>{QPointF(0.5, 0.5)});
    const std::vector<QPointF> track(600, QPointF(0.5, 0.5));
    EXPECT_EQ(ZoomCamera::followPath(track, {}, Span{1, 2, 2, std::nullopt}).size(), size_t(61 + 42));
}

TEST(ZoomCamera, WithoutPointerSamplesTheClicksMakeTheTrack)
{
    const std::vector<RecordedEvent> clicks{{0.5, 0.9, 0.9}, {1.0, 0.9, 0.9}};
    // The empty list is the pointer samples; the clicks come after it.
    const ZoomCamera camera = ZoomCamera::forClip({Span{0.5, 1.5, 2, std::nullopt}}, {}, clicks, 2);
    const QPointF aim = camera.paths()[0].back();
    EXPECT_NEAR(aim.x(), 0.75, 1e-6); // on the clicks, kept inside the area at scale 2
    EXPECT_NEAR(aim.y(), 0.75, 1e-6);
}

TEST(ZoomCamera, LookupAgreesWithAPassOverEverySpan)
{
    // Many overlapping spans of random lengths; the binary search must find every contributing one.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> start(0, 600), length(0.3, 8), scale(0.8, 4), unit(0, 1);
    std::vector<Span> spans;
    for (int i = 0; i < 300; ++i) {
        // Starts are in random order, so the camera is handed spans that are not sorted.
        const double s = start(random);
        spans.push_back(Span{s, s + length(random), scale(random), QPointF(unit(random), unit(random))});
    }
    // It starts before most of the others and ends after most of them, so the ends do not follow
    // the order of the starts. A search that stops at the first span already over would miss it.
    spans.push_back(Span{10, 590, 2, QPointF(0.1, 0.9)}); // one long span reaching over the others
    const ZoomCamera camera(spans, {}, {});
    for (double t = -1; t < 602; t += 0.173) {
        double strongest = 0, total = 0;
        QPointF sum;
        for (const Span &s : spans) {
            const double w = ZoomCamera::weight(s, t);
            if (w > 0) {
                // The scales go down to 0.8, and those below 1 add no zoom. Their weight still
                // counts in the focus, as the next two lines show.
                strongest = std::max(strongest, w * std::log(std::max(s.scale, 1.0)));
                sum += w * *s.focus;
                total += w;
            }
        }
        const ZoomCamera::State state = camera.state(t);
        // Below this the zoom is under about 0.05 percent, and the camera is expected to give
        // exactly 1.
        if (strongest > 0.0005) {
            EXPECT_NEAR(state.scale, std::exp(strongest), 1e-9) << t;
            EXPECT_NEAR(state.focus.x(), sum.x() / total, 1e-9) << t;
            EXPECT_NEAR(state.focus.y(), sum.y() / total, 1e-9) << t;
        } else {
            EXPECT_EQ(state.scale, 1) << t;
        }
    }
}

TEST(ZoomCamera, FollowedFocusIsInterpolatedAlongThePathAndHoldsItsEnds)
{
    std::vector<RecordedEvent> samples;
    // The pointer drifts steadily from 0.2 to 0.8 in 10 seconds, which makes neighbouring path
    // points differ once the aim is moving, so a wrong index can show.
    for (int i = 0; i <= 100; ++i)
        samples.push_back({i * 0.1, 0.2 + 0.006 * i, 0.5});
    const ZoomCamera camera = ZoomCamera::forClip({Span{2, 6, 2, std::nullopt}}, samples, {}, 10);
    const std::vector<QPointF> &path = camera.paths()[0];
    ASSERT_EQ(path.size(), size_t(241 + 42));
    // The path begins at the span's start, 2 s. During the zoom-in before it, the focus holds the
    // first point while the scale ramps.
    expectState(camera.state(1.5), std::exp(ZoomCamera::weight(camera.spans()[0], 1.5) * std::log(2.0)), path[0]);
    expectState(camera.state(3.0), 2, path[60]);
    const QPointF between = path[90] + 0.5 * (path[91] - path[90]);
    // Point 90 falls at 3.5 s, so half a step later the focus is midway between points 90 and 91.
    expectState(camera.state(2 + 90.5 / 60), 2, between);
    // In the zoom-out, where the path goes on past the span: 4.505 s after the start is position
    // 270.3, three tenths of the way from point 270 to 271.
    const double late = 6.505;
    const double u = (late - 2) * 60;
    const auto k = size_t(u);
    const QPointF tail = path[k] + (u - double(k)) * (path[k + 1] - path[k]);
    expectState(camera.state(late), std::exp(ZoomCamera::weight(camera.spans()[0], late) * std::log(2.0)), tail);
}
