#pragma once

#include "Recording/ZoomSegment.h"

#include <optional>
#include <QList>
#include <QRectF>

// The timeline's layout and its one mapping between time and position. Positions are points in
// the track area (x from the track's left edge); lane rectangles are in the lane's own coordinates.
namespace TimelineGeometry {

constexpr double height = 112;
constexpr double labelWidth = 34;
constexpr double labelGap = 8;
constexpr double trackLeft = labelWidth + labelGap;
constexpr double rulerHeight = 18;
constexpr double videoTop = 24;
constexpr double videoHeight = 46;
constexpr double zoomTop = 76;
constexpr double zoomHeight = 36;
constexpr double playheadWidth = 11;
constexpr double laneRadius = 8;
constexpr double trimHandleWidth = 12;
constexpr double trimHitSlop = 4;
constexpr double blockTop = 4;
constexpr double blockHeight = 28;
constexpr double minimumBlockWidth = 18;
constexpr double snapDistance = 6; // "near": closer than this on the track
constexpr double clickTravel = 3; // a drag up to this far is a click

double trackWidth(double widgetWidth);
double x(double time, double duration, double width);
// The time under a pointer, the position limited to the track first.
double time(double x, double duration, double width);
bool near(double x1, double x2);

// Seconds between major ticks: the first step at least 56 points apart.
double tickStep(double duration, double width);
struct Tick {
    double time = 0;
    double x = 0;
    bool labelled = false; // far enough from the right edge for its text
};
// Major ticks from 0 to the end, and the half ticks that fall inside the ruler.
QList<Tick> majorTicks(double duration, double width);
QList<double> halfTicks(double duration, double width);

// The video lane's kept range, trimmed parts and handles.
struct VideoLane {
    double sx = 0, ex = 0;
    QRectF border; // the kept range's outline, never under 24 wide
    QRectF leadingHandle, trailingHandle;
    bool showsBadge = false;
};
VideoLane videoLane(double trimStart, double trimEnd, double duration, double width);
QRectF trimHitArea(const QRectF &handle);

// A zoom block in the zoom lane's coordinates; a short segment widens evenly to 18 points.
struct Block {
    QRectF rect;
    double handleWidth = 0;
    bool showsLabel = false;
    QRectF leadingHandle() const { return {rect.left(), rect.top(), handleWidth, rect.height()}; }
    QRectF trailingHandle() const { return {rect.right() - handleWidth, rect.top(), handleWidth, rect.height()}; }
};
Block block(const ZoomSegment &segment, double duration, double width);

// Where a moved block's start goes before the model limits it: the start or else the end
// snaps to the playhead at `playhead`.
double movedStart(const ZoomSegment &base, double translation, double playhead, double duration, double width);
// An edge dragged from `edge` by `translation`, snapped to the playhead.
double movedEdge(double edge, double translation, double playhead, double duration, double width);

// The add-zoom ghost for a hover at `time`, when it shows; `blocked` says whether a visible
// segment covers the time from its shown start to its end.
struct Ghost {
    QRectF rect; // in the zoom lane's coordinates
    bool showsCaption = false;
};
Ghost ghost(double time, double rampAndHold, double duration, double width);
bool ghostBlocked(double time, const QList<ZoomSegment> &visible);

} // namespace TimelineGeometry
