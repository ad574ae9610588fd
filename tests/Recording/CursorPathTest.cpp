#include "Recording/CursorPath.h"
#include "Recording/ZoomCamera.h"

#include <gtest/gtest.h>

namespace {

// A pointer sweeping across the area in zigzags, sampled at 60 Hz.
RecordedClip zigzagClip(double duration)
{
    RecordedClip clip;
    clip.duration = duration;
    for (int i = 0; i <= int(duration * 60); ++i)
        clip.cursor.push_back({i / 60.0, (i % 20) / 20.0, (i % 7) / 7.0});
    return clip;
}

std::vector<QPointF> rawTrack(const RecordedClip &clip) { return CursorPath::make(clip, 0)->points(); }

} // namespace

TEST(CursorPath, PointCountsAndMissingInput)
{
    RecordedClip clip;
    clip.cursor = {{0, 0.5, 0.5}};
    clip.duration = 1;
    EXPECT_EQ(CursorPath::make(clip, 0.5)->points().size(), 241u);
    clip.duration = 1.001;
    EXPECT_EQ(CursorPath::make(clip, 0.5)->points().size(), 242u);
    clip.duration = 0;
    EXPECT_FALSE(CursorPath::make(clip, 0.5));
    clip.duration = 1;
    clip.cursor.clear();
    EXPECT_FALSE(CursorPath::make(clip, 0.5));
}

TEST(CursorPath, WithoutSmoothingItIsTheLinearTrack)
{
    RecordedClip clip;
    clip.duration = 1;
    clip.cursor = {{0.25, 0.2, 0.4}, {0.5, 0.6, 0.8}, {0.5, 0.9, 0.1}, {2, 1.4, -0.2}};
    clip.clicks = {{0.3, 0.3, 0.5}};
    const CursorPath path = *CursorPath::make(clip, 0);
    EXPECT_EQ(path.smoothing(), 0);
    EXPECT_EQ(path.points()[0], QPointF(0.2, 0.4)); // before the first sample it holds the first
    const QPointF mid = path.points()[90]; // t = 0.375
    EXPECT_NEAR(mid.x(), 0.4, 1e-12);
    EXPECT_NEAR(mid.y(), 0.6, 1e-12);
    // Two samples at 0.5 s: the later one holds from then on; outside the area is kept.
    EXPECT_EQ(path.points()[120], QPointF(0.9, 0.1));
    const QPointF end = path.points()[240]; // t = 1, a third of the way to the last sample
    EXPECT_NEAR(end.x(), 0.9 + 0.5 / 1.5 * 0.5, 1e-12);
    EXPECT_NEAR(end.y(), 0.1 - 0.5 / 1.5 * 0.3, 1e-12);
    EXPECT_EQ(path.point(-1), path.points()[0]);
    EXPECT_EQ(path.point(5), path.points()[240]);
    const QPointF between = path.point(0.375 + 0.5 / 240);
    EXPECT_NEAR(between.x(), (path.points()[90].x() + path.points()[91].x()) / 2, 1e-12);
}

TEST(CursorPath, SmoothedAwayFromPressesAndRawAroundThem)
{
    RecordedClip clip = zigzagClip(4);
    clip.clicks = {{1.0, 0, 0}, {1.2, 0, 0}, {3.0, 0, 0}};
    clip.pointer.releases = {1.5, 2.6};
    const std::vector<QPointF> raw = rawTrack(clip);
    const CursorPath path = *CursorPath::make(clip, 1);
    ASSERT_EQ(path.points().size(), raw.size());
    const auto at = [&](double t) { return size_t(std::lround(t * 240)); };
    // Both presses pair with the one release: raw from 0.94 to 1.56 s.
    for (double t : {0.94, 1.0, 1.3, 1.5, 1.56})
        EXPECT_EQ(path.points()[at(t)], raw[at(t)]) << t;
    // A press with no release after it: raw from 2.94 to 3.06 s.
    for (double t : {2.94, 3.0, 3.06})
        EXPECT_EQ(path.points()[at(t)], raw[at(t)]) << t;
    // Smoothed well away from them, and partly so while easing back.
    const std::vector<QPointF> smooth = ZoomCamera::blurred(raw, 0.11 * 240);
    for (double t : {0.5, 2.2, 3.5})
        EXPECT_EQ(path.points()[at(t)], smooth[at(t)]) << t;
    const size_t easing = 392; // on the way back after the release
    const double d = (easing / 240.0 - 1.56) / 0.15;
    const double w = d * d * (3 - 2 * d);
    const QPointF halfway = raw[easing] + w * (smooth[easing] - raw[easing]);
    EXPECT_NEAR(path.points()[easing].x(), halfway.x(), 1e-9);
    EXPECT_NEAR(path.points()[easing].y(), halfway.y(), 1e-9);
}

TEST(CursorPath, PressAtTimeZeroStartsTheRawStretchAtTheFirstPoint)
{
    RecordedClip clip = zigzagClip(1);
    clip.clicks = {{0, 0, 0}};
    const std::vector<QPointF> raw = rawTrack(clip);
    const CursorPath path = *CursorPath::make(clip, 0.5);
    EXPECT_EQ(path.points()[0], raw[0]);
    EXPECT_EQ(path.points()[14], raw[14]); // 0.058 s
    EXPECT_NE(path.points()[120], raw[120]);
}
