/*
 * Converts between recording time and horizontal position, and lays out ticks, trim handles, zoom
 * blocks and the ghost from that. The functions keep no state, so painting, dragging and
 * accessibility agree when they pass the same duration and width. Positions count from the track's
 * left edge, not the widget's.
 */
#include "RecordingEditor/TimelineGeometry.h"

#include <algorithm>
#include <cmath>

namespace TimelineGeometry {

namespace {
// Keeps an empty recording from causing a division by zero.
double span(double duration) { return std::max(duration, 0.001); }
} // namespace

double trackWidth(double widgetWidth) { return std::max(widgetWidth - trackLeft, 1.0); }

double x(double time, double duration, double width) { return time / span(duration) * width; }

// The width must be positive, which trackWidth() ensures; positions outside the track give its
// ends.
double time(double x, double duration, double width) { return duration * std::clamp(x, 0.0, width) / width; }

bool near(double x1, double x2) { return std::abs(x1 - x2) < snapDistance; }

double tickStep(double duration, double width)
{
    const double perSecond = width / span(duration);
    // Takes the first step at least 56 wide: 60 seconds over 600 give 10 per second, so 5 (50) is
    // too tight and 10 (100) is chosen.
    for (double s : {1, 2, 5, 10, 15, 30, 60, 120, 300})
        if (perSecond * s >= 56)
            return s;
    return 600;
}

QList<Tick> majorTicks(double duration, double width)
{
    QList<Tick> ticks;
    // Written as a negation so that NaN is caught too; with it the loop below would never end.
    if (!(duration + 0.0001 >= 0))
        return ticks;
    const double step = tickStep(duration, width);
    for (int i = 0;; ++i) {
        // Multiples, not a running sum: no drift over a long recording.
        const double t = i * step;
        // The tolerance keeps a tick that falls on the very end despite rounding.
        if (t > duration + 0.0001)
            break;
        const double tx = x(t, duration, width);
        ticks.append({t, tx, tx < width - 24});
    }
    return ticks;
}

QList<double> halfTicks(double duration, double width)
{
    QList<double> xs;
    const double step = tickStep(duration, width);
    for (const Tick &t : majorTicks(duration, width)) {
        const double x2 = x(t.time + step / 2, duration, width);
        if (x2 < width)
            xs.append(x2);
    }
    return xs;
}

VideoLane videoLane(double trimStart, double trimEnd, double duration, double width)
{
    VideoLane v;
    v.sx = x(trimStart, duration, width);
    v.ex = x(trimEnd, duration, width);
    v.border = QRectF(v.sx, 0, std::max(v.ex - v.sx, 24.0), videoHeight);
    v.leadingHandle = QRectF(v.sx, 0, trimHandleWidth, videoHeight);
    // Never starts before the leading handle ends, so both can be grabbed on a very short
    // selection.
    v.trailingHandle =
        QRectF(std::max(v.ex - trimHandleWidth, v.sx + trimHandleWidth), 0, trimHandleWidth, videoHeight);
    v.showsBadge = v.ex - v.sx > 110;
    return v;
}

QRectF trimHitArea(const QRectF &handle)
{
    return handle.adjusted(-trimHitSlop, -trimHitSlop, trimHitSlop, trimHitSlop);
}

Block block(const ZoomSegment &segment, double duration, double width)
{
    const double left = x(segment.start, duration, width);
    const double d = x(segment.end, duration, width) - left;
    const double bw = std::max(d, minimumBlockWidth);
    Block b;
    // A block widened to the minimum grows equally on both sides and stays centred on its time.
    b.rect = QRectF(left - (bw - d) / 2, blockTop, bw, blockHeight);
    b.handleWidth = std::min(bw / 3, 10.0);
    b.showsLabel = bw > 46;
    return b;
}

double movedStart(const ZoomSegment &base, double translation, double playhead, double duration, double width)
{
    const double t = base.start + translation / width * duration;
    const double headX = x(playhead, duration, width);
    // The start is tried before the end, so it wins when both are near the playhead. Snapping the
    // end keeps the length. The result isn't limited to the recording.
    if (near(x(t, duration, width), headX))
        return playhead;
    if (near(x(t + base.length(), duration, width), headX))
        return playhead - base.length();
    return t;
}

double movedEdge(double edge, double translation, double playhead, double duration, double width)
{
    const double t = edge + translation / width * duration;
    return near(x(t, duration, width), x(playhead, duration, width)) ? playhead : t;
}

Ghost ghost(double time, double rampAndHold, double duration, double width)
{
    // At 10 per second, 3 seconds give 30, while 2 would give 20 and are raised to 24.
    const double gw = std::max(rampAndHold / span(duration) * width, 24.0);
    return {QRectF(x(time, duration, width), blockTop, gw, zoomHeight - 8), gw > 90};
}

bool ghostBlocked(double time, const QList<ZoomSegment> &visible)
{
    // Tests from the shown start, both ends included, so a ghost can't begin on a block's edge.
    return std::any_of(visible.begin(), visible.end(),
                       [time](const ZoomSegment &s) { return s.shownStart() <= time && time <= s.end; });
}

} // namespace TimelineGeometry
