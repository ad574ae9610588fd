#pragma once

#include <optional>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// The push-pin head stuck into a pin's top-left corner: a 50-point square whose drawn ball and
// needle end in a tip at (31, 31), 8 points inside the pin's corner. Global points, y down.
namespace PinHeadShape {

inline constexpr double side = 50;
inline constexpr QPointF tip{31, 31};
inline constexpr QPointF ballCentre{19.5, 19.5};
inline constexpr double ballRadius = 8.5;

// The art's scale about the tip for a pin of `size`: smaller on small pins.
double scale(QSizeF pin);
// Pins whose smaller side is under 16 points show no head.
bool hidden(QSizeF pin);
// Whether a point of the head (its own top-left coordinates) lies on the ball or the needle at
// `scale`; the rest of the square lets the pointer through.
bool contains(QPointF p, double scale);
// The head's top-left corner for a pin at `pin`, the ball pushed back inside `visible` by at most
// 4 + 23·scale points on each axis.
QPointF origin(const QRectF &pin, double scale, const std::optional<QRectF> &visible);
// Where the ball's centre lands on screen for a head whose top-left corner is `origin`.
QPointF ball(QPointF origin, double scale);

} // namespace PinHeadShape
