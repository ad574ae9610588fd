/*
 * Computes zoom limits, sizes and frames for a pin, and the corners that resize it. The functions
 * keep no state: a zoom goes through sizeAt() to become a size, and frameKeeping() turns that size
 * into a frame around a fixed point. resizeZoom() works the other way, from a pointer position to
 * a zoom, and does not apply the limits of zoomRange() itself.
 */
#include "Pins/PinZoom.h"

#include <algorithm>
#include <cmath>

namespace PinZoom {

namespace {

constexpr double maxSide = 4096;
constexpr double minSide = 16;

double clampTo(double x, double a, double b) { return std::min(std::max(x, a), b); }

// Whole points, halves away from zero.
double whole(double x) { return std::round(x); }

} // namespace

double Range::clamp(double zoom) const
{
    if (zoom < lower)
        return lower;
    if (zoom > upper)
        return upper;
    return zoom;
}

Range zoomRange(QSizeF base, double startZoom)
{
    const double w = base.width(), h = base.height();
    // A start zoom below 0.2 lowers the limit, but a side of 16 or more may not fall under 16
    // points. A side between 2 and 16 may not shrink at all: 10 / 10 gives a lower limit of 1.
    const double lower = std::max({std::min(0.2, startZoom), clampTo(w, 2, minSide) / std::max(w, 1.0),
                                   clampTo(h, 2, minSide) / std::max(h, 1.0)});
    // Never below the lower limit, so the range can't turn inside out. A base 400 x 300 may reach
    // 5, one 8192 wide only 0.5.
    const double upper = std::max(lower, std::min({5.0, maxSide / std::max(w, 1.0), maxSide / std::max(h, 1.0)}));
    return {lower, upper};
}

QSizeF sizeAt(QSizeF base, double zoom)
{
    const auto side = [zoom](double b) {
        // A base longer than maxSide keeps its own length as the cap, so zoom 1 doesn't cut it.
        // The minimum is applied last and wins.
        return std::max(std::min(whole(zoom * b), std::max(maxSide, b)), clampTo(b, 2, minSide));
    };
    return {side(base.width()), side(base.height())};
}

QRectF frameKeeping(const QRectF &frame, QSizeF size, QPointF unit, std::optional<QPointF> at)
{
    const QPointF anchor =
        at.value_or(QPointF(frame.x() + unit.x() * frame.width(), frame.y() + unit.y() * frame.height()));
    // Rounding the corner can shift the anchor by up to half a point. Growing a width of 200 at x
    // = 100 to 300 around its middle gives x = 50.
    return {QPointF(whole(anchor.x() - unit.x() * size.width()), whole(anchor.y() - unit.y() * size.height())), size};
}

double stepFactor(double d) { return std::exp(clampTo(d, -0.5, 0.5)); }

double scaleFor(int imagePixelWidth, double frameWidth) { return imagePixelWidth / std::max(frameWidth, 1.0); }

double resizeZoom(QPointF anchor, QPointF unit, QPointF pointer, QSizeF base)
{
    // The fixed corner decides which way is outwards: with the left edge fixed, moving right
    // enlarges the pin.
    const double dx = unit.x() == 0 ? pointer.x() - anchor.x() : anchor.x() - pointer.x();
    const double dy = unit.y() == 0 ? pointer.y() - anchor.y() : anchor.y() - pointer.y();
    // A pointer dragged past the fixed corner counts as zero, not as a negative size.
    const double zx = std::max(dx, 0.0) / std::max(base.width(), 1.0);
    const double zy = std::max(dy, 0.0) / std::max(base.height(), 1.0);
    return std::max(zx, zy);
}

std::optional<QPoint> corner(QSizeF size, QPointF p)
{
    const double w = size.width(), h = size.height();
    // The squares take at most a quarter of each side, so opposite ones can't meet: a 100 x 40
    // view gets 10. Below 16 points on either side there are none.
    const double s = std::min({16.0, w * 0.25, h * 0.25});
    if (s < 4)
        return std::nullopt;
    if (p.x() < 0 || p.y() < 0 || p.x() > w || p.y() > h)
        return std::nullopt;
    const bool column = p.x() <= s || p.x() >= w - s;
    const bool row = p.y() <= s || p.y() >= h - s;
    if (!column || !row)
        return std::nullopt;
    // A point on the inner edge of a square belongs to the left column and the bottom row.
    return QPoint(p.x() > s ? 1 : 0, p.y() < h - s ? 0 : 1);
}

double cornerRadius(QSizeF size) { return std::max(0.0, std::min({10.0, size.width() / 6, size.height() / 6})); }

} // namespace PinZoom
