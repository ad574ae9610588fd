/*
 * Works out which image pixels a cover reads, where it is painted and how far it is shrunk before
 * blurring. The cover's rectangle first grows to whole pixels; the painted area, the block counts
 * and the blur plan then follow from that pixel rectangle and so agree with each other.
 */
#include "Annotation/CoverGeometry.h"

#include <algorithm>
#include <cmath>

namespace CoverGeometry {

std::optional<QRect> pixelRect(const QRectF &rect, QSizeF size, QSize pixels)
{
    if (!(size.width() > 0) || !(size.height() > 0) || pixels.width() < 1 || pixels.height() < 1)
        return std::nullopt;
    const QRectF r = rect.normalized();
    const double sx = pixels.width() / size.width();
    const double sy = pixels.height() / size.height();
    // At 2 pixels per point, 10.3 to 20.2 points is 20.6 to 40.4 and widens to pixels 20 to 41.
    const double left = std::floor(r.left() * sx);
    const double top = std::floor(r.top() * sy);
    const double right = std::ceil(r.right() * sx);
    const double bottom = std::ceil(r.bottom() * sy);
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom))
        return std::nullopt;
    // Values are cut to the image before the casts below, since a double outside the range of int
    // must not be converted.
    const double x0 = std::max(left, 0.0);
    const double y0 = std::max(top, 0.0);
    const double x1 = std::min(right, double(pixels.width()));
    const double y1 = std::min(bottom, double(pixels.height()));
    if (!(x1 - x0 >= 1) || !(y1 - y0 >= 1))
        return std::nullopt;
    return QRect(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
}

QRectF destination(const QRect &p, QSizeF size, QSize pixels)
{
    const double sx = pixels.width() / size.width();
    const double sy = pixels.height() / size.height();
    return {p.x() / sx, p.y() / sy, p.width() / sx, p.height() / sy};
}

QSize mosaicBlocks(const QRectF &destination, double block)
{
    const auto count = [block](double extent) {
        // 95 points at a block edge of 10 give 9.5, so 10 blocks; an edge of zero gives no finite
        // count and falls back to 1.
        const double n = std::round(extent / block);
        return std::isfinite(n) ? int(std::clamp(n, 1.0, 1e6)) : 1;
    };
    return {count(destination.width()), count(destination.height())};
}

FrostPlan frostPlan(const QRect &p, QSize pixels, double radius, double pixelsPerPoint, bool committed)
{
    FrostPlan plan;
    plan.sigma = radius * pixelsPerPoint;
    plan.margin = int(std::min(std::ceil(2 * plan.sigma), 96.0));
    plan.padded = p.adjusted(-plan.margin, -plan.margin, plan.margin, plan.margin) & QRect(QPoint(0, 0), pixels);

    // The reduced blur has a sigma of 4 pixels (3 while drawing), but is never shrunk below a
    // quarter (a fifth), nor to less than 4 pixels across.
    const double target = committed ? 4 : 3;
    const double floor = committed ? 0.25 : 0.2;
    // For a committed cover with a sigma of 20 pixels, 4 / 20 = 0.2 is raised to 0.25. A cover 10
    // pixels wide would then shrink to 2.5, so it is not reduced at all.
    const double d0 = std::max(plan.sigma >= 1 ? std::min(target / plan.sigma, 1.0) : 1.0, floor);
    plan.reduction = p.width() * d0 >= 4 && p.height() * d0 >= 4 && d0 < 1 ? d0 : 1;

    const double d = plan.reduction;
    plan.reducedSize = QSize(std::max(1, int(std::lround(plan.padded.width() * d))),
                             std::max(1, int(std::lround(plan.padded.height() * d))));
    plan.blurSigma = plan.sigma * d;
    QRect output(int(std::floor((p.x() - plan.padded.x()) * d)), int(std::floor((p.y() - plan.padded.y()) * d)),
                 std::max(int(std::ceil(p.width() * d)), 1), std::max(int(std::ceil(p.height() * d)), 1));
    // Position and size are rounded separately and can together reach past the reduced crop, so
    // the result is cut to it.
    plan.output = output & QRect(QPoint(0, 0), plan.reducedSize);
    return plan;
}

} // namespace CoverGeometry
