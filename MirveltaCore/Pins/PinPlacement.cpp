/*
 * Turns a stored capture's pixels into a frame in points on one of the current screens. It first
 * picks a full-size rectangle, at the old place or centred on a screen, and then shrinks that if
 * needed. The size before shrinking is returned beside the frame.
 */
#include "Pins/PinPlacement.h"

#include "Geometry/ScreenGeometry.h"

#include <algorithm>
#include <cmath>

namespace PinPlacement {

namespace {

constexpr double margin = 24;

QRectF centred(QSizeF size, const QRectF &in)
{
    return {in.center().x() - size.width() / 2, in.center().y() - size.height() / 2, size.width(), size.height()};
}

} // namespace

Placed fromHistory(QSize pixels, double scale, std::optional<QRectF> region, const QList<Screen> &screens,
                   std::optional<qsizetype> mainScreen, QPointF pointer)
{
    // A scale of zero or less counts as 1, which also keeps the division valid.
    const double s = scale > 0 ? scale : 1;
    const QSizeF size(pixels.width() / s, pixels.height() / s);
    const auto onSomeScreen = [&screens](const QRectF &r) {
        return std::ranges::any_of(screens, [&r](const Screen &screen) { return screen.frame.intersects(r); });
    };
    QRectF r;
    // Only the region's corner is used; the size comes from the pixels.
    if (region && onSomeScreen(QRectF(region->topLeft(), size))) {
        r = QRectF(region->topLeft(), size);
    } else if (!screens.isEmpty()) {
        QList<QRectF> frames;
        for (const Screen &screen : screens)
            frames << screen.frame;
        const auto index = ScreenGeometry::containing(pointer, frames, mainScreen);
        r = centred(size, screens.at(index.value_or(0)).visible);
    } else {
        // With no screen to fit, the capture keeps its full size.
        return {QRectF(region ? region->topLeft() : QPointF(), size), size};
    }
    for (const Screen &screen : screens) {
        // Also skips a rectangle without width or height, which intersects nothing, so the
        // divisions below don't meet a zero.
        if (!screen.frame.intersects(r))
            continue;
        const QRectF box = screen.visible.adjusted(margin, margin, -margin, -margin);
        const double f = std::min(box.width() / r.width(), box.height() / r.height());
        // A capture that fits stays where it is, even within the margin. A larger one is centred:
        // 3000 x 1000 in a box of 1872 x 1032 gives f = 0.624 and 1872 x 624.
        if (f < 1)
            r = centred(QSizeF(std::round(r.width() * f), std::round(r.height() * f)), box);
        break;
    }
    return {r, size};
}

} // namespace PinPlacement
