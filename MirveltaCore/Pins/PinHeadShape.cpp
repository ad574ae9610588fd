/*
 * Sizes, places and hit-tests the push-pin head. Scaling keeps the tip fixed, so drawing position
 * and hit area agree only if callers pass the same scale throughout.
 */
#include "Pins/PinHeadShape.h"

#include <algorithm>
#include <cmath>

namespace PinHeadShape {

// A smaller side of 32 gives 0.5, 20 is raised to 0.45, and 64 or more gives 1.
double scale(QSizeF pin) { return std::clamp(std::min(pin.width(), pin.height()) / 64, 0.45, 1.0); }

bool hidden(QSizeF pin) { return std::min(pin.width(), pin.height()) < 16; }

bool contains(QPointF p, double scale)
{
    // Undo the scale about the tip, then measure from the ball's centre.
    const double k = scale > 0 ? scale : 1;
    const double ux = (p.x() - tip.x()) / k + tip.x() - ballCentre.x();
    const double uy = (p.y() - tip.y()) / k + tip.y() - ballCentre.y();
    if (std::hypot(ux, uy) <= 10)
        return true;
    // The needle runs along the diagonal: 11.5 is the per-axis distance from ball centre to tip,
    // and the last test measures the distance sideways from that line.
    const double along = (ux + uy) / 2;
    return along >= 0 && along <= 11.5 && std::abs(ux - uy) / std::sqrt(2.0) <= 2.5;
}

QPointF origin(const QRectF &pin, double scale, const std::optional<QRectF> &visible)
{
    // 23 is the tip's 31 less the 8 points it sits inside the pin.
    QPointF o(pin.left() - 23, pin.top() - 23);
    if (!visible)
        return o;
    const double s = 23 * scale;
    const double reach = 4 + s;
    const QRectF b(pin.left() + 8 - s, pin.top() + 8 - s, s, s); // the ball's square, ending at the tip
    const auto clamp = [reach](double v) { return v < 0 ? 0 : std::min(v, reach); };
    const double left = clamp(visible->left() - b.left());
    const double right = clamp(b.right() - visible->right());
    const double top = clamp(visible->top() - b.top());
    const double bottom = clamp(b.bottom() - visible->bottom());
    return o + QPointF(left - right, top - bottom);
}

QPointF ball(QPointF origin, double scale)
{
    // At scale 0.5 the centre moves from 19.5 to 25.25, halfway towards the tip.
    const double d = tip.x() - (tip.x() - ballCentre.x()) * scale;
    return origin + QPointF(d, d);
}

} // namespace PinHeadShape
