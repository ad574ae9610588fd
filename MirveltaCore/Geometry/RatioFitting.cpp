/*
 * Turns a free box or a pointer position into a rectangle whose sides are the ratio's terms times
 * one whole step count. Both drag functions fix an anchor, measure the room from it to the bounds
 * and round the step count down; `resize` leaves that rounding to `size`. Nothing is kept between
 * calls.
 */
#include "Geometry/RatioFitting.h"

#include <algorithm>
#include <cmath>

namespace {

// Added before rounding down, so a quotient of 2.9999999 left by floating-point division still
// counts as 3 steps.
constexpr double stepTolerance = 1e-6;

// Halves away from zero, as std::round does.
double roundHalfAway(double v) { return std::round(v); }

} // namespace

namespace AspectFit {

std::optional<QSizeF> size(QSizeF fitting, AspectRatio ratio, int64_t minimumSteps)
{
    // The tighter side decides: 16:9 in 100 x 50 gives min(5.55, 6.25), so 5 steps and 80 x 45.
    const double k = std::floor(std::min(fitting.height() / double(ratio.height), fitting.width() / double(ratio.width))
                                + stepTolerance);
    // NaN compares false with everything, so the check below would let it through.
    if (!std::isfinite(k))
        return std::nullopt;
    if (k < double(std::max<int64_t>(minimumSteps, 1)))
        return std::nullopt;
    return QSizeF(double(ratio.width) * k, double(ratio.height) * k);
}

std::optional<QRectF> rect(QPointF from, QPointF toward, AspectRatio ratio, QRectF within)
{
    const QPointF s(roundHalfAway(from.x()), roundHalfAway(from.y()));
    const bool right = toward.x() >= s.x();
    const bool down = toward.y() >= s.y();
    const double roomX = right ? within.right() - s.x() : s.x() - within.left();
    const double roomY = down ? within.bottom() - s.y() : s.y() - within.top();
    // A start beyond the bounds on the drag's side makes the room negative, which ends as no
    // rectangle.
    const double reachX = std::min(roomX, std::abs(toward.x() - s.x()));
    const double reachY = std::min(roomY, std::abs(toward.y() - s.y()));
    const double k = std::floor(std::min(reachY / double(ratio.height), reachX / double(ratio.width)) + stepTolerance);
    if (!std::isfinite(k) || k < 1)
        return std::nullopt;
    const double w = double(ratio.width) * k;
    const double h = double(ratio.height) * k;
    return QRectF(right ? s.x() : s.x() - w, down ? s.y() : s.y() - h, w, h);
}

QRectF resize(QRectF r, int horizontal, int vertical, QPointF to, AspectRatio ratio, QRectF b, double minimum)
{
    if (horizontal == 0 && vertical == 0)
        return r;
    // The shorter side must reach `minimum`: with 8 and 4:3 that takes 3 steps, 12 x 9.
    const int64_t m = std::max<int64_t>(1, int64_t(std::ceil(minimum / double(std::min(ratio.width, ratio.height)))));

    const double ax = horizontal > 0 ? r.left() : r.right();
    const double ay = vertical > 0 ? r.top() : r.bottom();
    const double roomX = horizontal > 0 ? b.right() - ax : ax - b.left();
    const double roomY = vertical > 0 ? b.bottom() - ay : ay - b.top();

    auto wanted = [](int sign, double pointer, double anchor, double room, double whole) {
        // An axis without a handle offers the full bounds, so the dragged axis sets the size.
        if (sign == 0)
            return std::pair{whole, whole};
        const double d = sign > 0 ? pointer - anchor : anchor - pointer;
        // A pointer past the anchor counts as 0, so the rectangle shrinks but never flips.
        return std::pair{std::min(std::max(d, 0.0), room), room};
    };
    const auto [wantW, limitX] = wanted(horizontal, to.x(), ax, roomX, b.width());
    const auto [wantH, limitY] = wanted(vertical, to.y(), ay, roomY, b.height());

    double w, h;
    if (auto fit = size(QSizeF(wantW, wantH), ratio, m)) {
        w = fit->width();
        h = fit->height();
    } else {
        // Too small a drag falls back to the smallest allowed size, or to the unchanged rectangle
        // where even that lacks room.
        w = double(ratio.width * m);
        h = double(ratio.height * m);
        if (!(limitX + stepTolerance >= w && limitY + stepTolerance >= h))
            return r;
    }

    auto place = [](int sign, double anchor, double length, double mid, double lo, double hi) {
        if (sign > 0)
            return anchor;
        if (sign < 0)
            return anchor - length;
        // Keeps the old centre, then shifts inward if an edge would leave the bounds.
        return std::max(lo, std::min(roundHalfAway(mid - length / 2), hi - length));
    };
    const double x = place(horizontal, ax, w, r.center().x(), b.left(), b.right());
    const double y = place(vertical, ay, h, r.center().y(), b.top(), b.bottom());
    return QRectF(x, y, w, h);
}

} // namespace AspectFit
