// Builds a 10-minute clip (pointer at 60 Hz, a few hundred clicks in groups, cursor look tracks),
// then times what the editor does once per clip or per edit (planning, the pointer track, the
// camera, the cursor path) and what the renderer does for every one of the 36,000 frames at 60 fps
// (camera state, cursor position, look-track lookups). Beside the camera lookup it times a pass
// over every span, the cost the lookup avoids. Prints medians, p95 and maxima.
#include "Recording/CursorPath.h"
#include "Recording/ZoomCamera.h"
#include "Recording/ZoomPlanner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// At 60 samples and 60 frames a second, 600 s gives 36,000 frames to look up. The clip builder and
// the frame loop both derive their counts from this value, so they stay in step.
constexpr double clipSeconds = 600;

// Takes the values by copy, so sorting leaves the caller's samples in frame order. The list must
// hold at least one value.
double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    // Nearest rank without interpolation: adding 0.5 before truncation rounds the index. Nine runs
    // at p 0.5 give 0.5 * 8 + 0.5 = 4.5, so index 4, the fifth smallest. The min keeps the index
    // inside the list.
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// The steady clock never steps back, so a difference cannot be negative. The cost of reading the
// clock is part of each figure, which matters for lookups that take only nanoseconds.
double elapsedNs(Clock::time_point from)
{
    return std::chrono::duration<double, std::nano>(Clock::now() - from).count();
}

// The fixed seed makes every run with the same standard library time the same clip. Each draw
// advances the one generator, so adding or moving a draw changes all that follows it.
RecordedClip syntheticClip()
{
    std::mt19937 random(2026);
    std::normal_distribution<double> step(0, 0.004);
    std::uniform_real_distribution<double> unit(0, 1);
    RecordedClip clip;
    clip.duration = clipSeconds;
    clip.pixelSize = QSizeF(2880, 1800);
    double x = 0.5, y = 0.5, vx = 0, vy = 0;
    // The inclusive bound yields 36,001 samples, the last at exactly 600 s, so a click just before
    // the end still has a sample to index.
    for (int i = 0; i <= int(clipSeconds * 60); ++i) {
        // Keeping 0.9 of the velocity makes the pointer glide instead of jitter around one place.
        // The position may go 5% beyond the picture on each side. The velocity is not reset there,
        // so the pointer can rest at the edge until the velocity turns.
        vx = 0.9 * vx + step(random);
        vy = 0.9 * vy + step(random);
        x = std::clamp(x + vx, -0.05, 1.05);
        y = std::clamp(y + vy, -0.05, 1.05);
        clip.cursor.push_back({i / 60.0, x, y});
    }
    // Groups of one to four clicks every few seconds, each released 0.1 s later.
    for (double t = 1; t < clipSeconds - 1; t += 2 + 4 * unit(random)) {
        // Truncating 4 * unit gives 0 to 3, hence one to four clicks.
        const int group = 1 + int(4 * unit(random));
        for (int k = 0; k < group && t < clipSeconds; ++k, t += 0.2 + 0.5 * unit(random)) {
            // The sample at or just before the click: t = 12.34 gives 740.4, so sample 740. The
            // loop condition keeps t below 600, and the index therefore below 36,000.
            const RecordedEvent &at = clip.cursor[size_t(t * 60)];
            clip.clicks.push_back({t, at.x, at.y});
            // Clicks within a group are at least 0.2 s apart, so a release at 0.1 s comes before
            // the next click and both lists stay in time order.
            clip.pointer.releases.push_back(t + 0.1);
        }
    }
    // The three tracks share their times, 0.5 to 3.5 s apart. They start at 0, so every frame time
    // has an entry at or before it.
    for (double t = 0; t < clipSeconds; t += 0.5 + 3 * unit(random)) {
        clip.pointer.shape.push_back({t, int(8 * unit(random))});
        clip.pointer.hidden.push_back({t, unit(random) < 0.2});
        clip.pointer.scale.push_back({t, 2.0});
    }
    return clip;
}

// Median milliseconds of `runs` calls.
double medianMs(int runs, const std::function<void()> &work)
{
    // Nothing is discarded as warm-up: a slow first call is one of the samples, and the median
    // keeps it from deciding the result.
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto from = Clock::now();
        work();
        times.push_back(elapsedNs(from) / 1e6);
    }
    return percentile(times, 0.5);
}

void report(const char *what, const std::vector<double> &ns)
{
    std::printf("  %-44s p50 %8.0f ns   p95 %8.0f ns   max %9.0f ns\n", what, percentile(ns, 0.5), percentile(ns, 0.95),
                *std::max_element(ns.begin(), ns.end()));
}

} // namespace

int main()
{
    const RecordedClip clip = syntheticClip();
    const ZoomSettings settings;
    std::printf("clip: %.0f s, %zu pointer samples, %zu clicks, %zu shape changes\n", clip.duration, clip.cursor.size(),
                clip.clicks.size(), clip.pointer.shape.size());

    // These live outside the timed calls because each stage reads what the previous one left:
    // segments feed the arrangement, spans and track feed the camera. Every repeat overwrites its
    // output with a new result, so the stages must keep this order.
    QList<ZoomSegment> segments;
    QList<ZoomSegment> arranged;
    std::vector<ZoomCamera::Span> spans;
    std::vector<QPointF> track;
    ZoomCamera camera;
    std::optional<CursorPath> path;
    std::printf("once per clip or per edit (median of 9):\n");
    std::printf("  %-44s %8.3f ms\n", "ZoomPlanner::segments",
                medianMs(9, [&] { segments = ZoomPlanner::segments(clip.clicks, 2, clip.duration); }));
    std::printf("  %-44s %8.3f ms\n", "ZoomPlanner::arranged + active", medianMs(9, [&] {
                    arranged = ZoomPlanner::arranged(segments, {}, {}, clip.duration);
                    spans = ZoomPlanner::active(arranged, {}, settings);
                }));
    std::printf("  %-44s %8.3f ms\n", "ZoomCamera::smoothedTrack",
                medianMs(9, [&] { track = ZoomCamera::smoothedTrack(clip.cursor, clip.duration); }));
    std::printf("  %-44s %8.3f ms\n", "ZoomCamera (aim paths of every span)",
                medianMs(9, [&] { camera = ZoomCamera(spans, track, clip.clicks); }));
    std::printf("  %-44s %8.3f ms\n", "CursorPath at smoothing 0.5",
                medianMs(9, [&] { path = CursorPath::make(clip, 0.5); }));
    std::printf("  %zu segments, %zu spans, %zu track points, %zu cursor-path points\n", size_t(segments.size()),
                spans.size(), track.size(), path->points().size());

    const int frames = int(clipSeconds * 60);
    std::vector<double> cameraNs, cursorNs, frameNs, everySpanNs;
    cameraNs.reserve(size_t(frames));
    double sink = 0;
    // Each round clears the samples, so only the third is reported and the first two serve as
    // warm-up. Clearing keeps the vectors' capacity, so later rounds do not reallocate while they
    // collect.
    for (int round = 0; round < 3; ++round) {
        cameraNs.clear();
        cursorNs.clear();
        frameNs.clear();
        everySpanNs.clear();
        for (int f = 0; f < frames; ++f) {
            const double t = f / 60.0;
            auto from = Clock::now();
            const ZoomCamera::State state = camera.state(t);
            cameraNs.push_back(elapsedNs(from));

            from = Clock::now();
            const QPointF p = path->point(t);
            const int shape = CursorTrack::valueAt(clip.pointer.shape, t, 0);
            const double scale = CursorTrack::valueAt(clip.pointer.scale, t, 2.0);
            const qsizetype hidden = CursorTrack::lastAtOrBefore(clip.pointer.hidden, t);
            cursorNs.push_back(elapsedNs(from));
            // The sum of the two timings, which leaves out the reference pass below.
            frameNs.push_back(cameraNs.back() + cursorNs.back());

            from = Clock::now();
            double strongest = 0;
            for (const ZoomCamera::Span &s : spans)
                strongest = std::max(strongest, ZoomCamera::weight(s, t) * std::log(std::max(s.scale, 1.0)));
            everySpanNs.push_back(elapsedNs(from));
            // Using every result keeps the compiler from dropping the timed work. The sum is taken
            // after the last clock reading, so it adds nothing to the figures.
            sink += state.scale + p.x() + shape + scale + double(hidden) + strongest;
        }
    }
    std::printf("per frame, %d frames at 60 fps (third round):\n", frames);
    report("ZoomCamera::state", cameraNs);
    report("cursor position and look tracks", cursorNs);
    report("everything a frame looks up", frameNs);
    report("reference: weights of every span", everySpanNs);
    std::printf("(checksum %.3f)\n", sink);
    return 0;
}
