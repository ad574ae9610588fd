#pragma once

#include <optional>
#include <QList>
#include <QPointF>
#include <QRectF>

// Where the discs of a pin's ring menu go around the head's ball: a full circle where the screen
// has room, an arc along the screen's edge where it has not, a moved circle in a tight corner.
// Global points, y down; angles in radians counterclockwise from the positive x-axis, so π/2
// points straight up on screen.
namespace PinRingLayout {

inline constexpr double discRadius = 19;

struct Layout {
    QPointF center;
    double radius = 0;
    QList<double> angles;
};

Layout layout(QPointF ball, double ballRadius, int count, const std::optional<QRectF> &usable);
// The screen point at `angle` on a circle.
QPointF point(QPointF center, double radius, double angle);
// Whether `p` is on the ring, on the ball, or in the corridor between them, grown by `padding`.
bool isInside(const Layout &ring, QPointF ball, double ballRadius, QPointF p, double padding);

} // namespace PinRingLayout
