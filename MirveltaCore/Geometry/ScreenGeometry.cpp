/*
 * Picks the screen for a point and carries rectangles from global points to display points to
 * image pixels. `toDisplayPoints` only moves the origin; scaling and clipping wait until
 * `toPixels`.
 */
#include "Geometry/ScreenGeometry.h"

#include <cmath>

namespace ScreenGeometry {

std::optional<qsizetype> containing(QPointF p, const QList<QRectF> &frames, std::optional<qsizetype> mainIndex)
{
    // Strict pass: x in [left, right), y in (top, bottom]: the y-up rule "top edge excluded" seen y-down.
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const QRectF &f = frames[i];
        if (p.x() >= f.left() && p.x() < f.right() && p.y() > f.top() && p.y() <= f.bottom())
            return i;
    }
    // Catches points the strict pass refuses, such as those on the top or right edge of the
    // outermost screen.
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const QRectF &f = frames[i];
        if (p.x() >= f.left() && p.x() <= f.right() && p.y() >= f.top() && p.y() <= f.bottom())
            return i;
    }
    if (mainIndex && *mainIndex >= 0 && *mainIndex < frames.size())
        return mainIndex;
    if (!frames.isEmpty())
        return 0;
    return std::nullopt;
}

QRectF toDisplayPoints(QRectF global, QRectF frame) { return global.translated(-frame.topLeft()); }

std::optional<QRect> toPixels(QRectF r, double scale, QSize imageSize)
{
    // Rounding outward keeps partly covered pixels: at scale 1.5, edges 1 and 3 become 1.5 and
    // 4.5, so 1 to 5, four pixels.
    const double x0 = std::floor(r.left() * scale);
    const double y0 = std::floor(r.top() * scale);
    const double x1 = std::ceil(r.right() * scale);
    const double y1 = std::ceil(r.bottom() * scale);
    const double cx0 = std::max(x0, 0.0), cy0 = std::max(y0, 0.0);
    const double cx1 = std::min(x1, double(imageSize.width())), cy1 = std::min(y1, double(imageSize.height()));
    // Written as negated comparisons so that NaN edges also give nothing.
    if (!(cx1 - cx0 >= 1) || !(cy1 - cy0 >= 1))
        return std::nullopt;
    return QRect(int(cx0), int(cy0), int(cx1 - cx0), int(cy1 - cy0));
}

} // namespace ScreenGeometry
