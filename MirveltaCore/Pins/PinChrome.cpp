/*
 * Computes where a pin's bar, tooltip and zoom badge go, and when the bar may stay. These are pure
 * functions of the rectangles passed in, with no state between calls.
 */
#include "Pins/PinChrome.h"

#include <algorithm>
#include <cmath>

namespace PinChrome {

BarPlace bar(const QRectF &pin, QSizeF size, const QRectF &visible)
{
    const double w = size.width(), h = size.height();
    // The right margin wins when both cannot hold.
    const double x =
        std::min(std::max(std::round(pin.center().x() - w / 2), visible.left() + 4), visible.right() - w - 4);
    if (pin.bottom() + 8 + h <= visible.bottom())
        return {QRectF(x, pin.bottom() + 8, w, h), false};
    if (pin.top() - 8 - h >= visible.top())
        return {QRectF(x, pin.top() - 8 - h, w, h), true};
    // Neither side has room, so the bar overlaps the pin. With a visible area and pin both
    // spanning 0 to 1000 and a bar 40 high, y is 952. The lower margin wins over the upper.
    const double y = std::min(visible.bottom() - 8 - h, std::max(visible.top() + 8, pin.bottom() - 8 - h));
    return {QRectF(x, y, w, h), false};
}

QRectF hint(const QRectF &button, double width, const std::optional<QRectF> &visible, bool preferAbove)
{
    const double x0 = std::round(button.center().x() - width / 2);
    const double below = button.bottom() + 6;
    const double above = button.top() - 6 - hintHeight;
    if (!visible)
        return {x0, preferAbove ? above : below, width, hintHeight};
    const QRectF &v = *visible;
    const double x = std::min(std::max(x0, v.left() + 4), v.right() - width - 4);
    // Over the button is the fallback when neither test passes, even if that leaves the visible
    // area.
    double y = above;
    if (preferAbove && above >= v.top())
        y = above;
    else if (below + hintHeight <= v.bottom())
        y = below;
    return {x, y, width, hintHeight};
}

QString zoomText(double zoom) { return QStringLiteral("%1%").arg(qint64(std::round(zoom * 100))); }

QRectF zoomBadge(const QRectF &pin, double width)
{
    // A pin 40 high gives an inset of 7, which centres the badge; from 50 upwards it is 12. Below
    // 26 the badge sits on the bottom edge.
    const double inset = pin.height() < hintHeight ? 0 : std::min((pin.height() - hintHeight) / 2, 12.0);
    return {std::round(pin.center().x() - width / 2), std::round(pin.bottom() - inset - hintHeight), width, hintHeight};
}

bool keepsBar(QPointF p, const QRectF &pin, const std::optional<QRectF> &bar, bool onHead, bool inRing)
{
    const auto grown = [](const QRectF &r) { return r.adjusted(-4, -4, 4, 4); };
    if (grown(pin).contains(p) || inRing)
        return true;
    if (bar && grown(*bar).contains(p))
        return true;
    if (onHead)
        return true;
    if (!bar)
        return false;
    // The bridge is a column 4 points wider than the bar on each side, reaching from the higher
    // top to the lower bottom, so the pointer can cross the gap between them.
    const double top = std::min(pin.top(), bar->top());
    const double bottom = std::max(pin.bottom(), bar->bottom());
    return QRectF(bar->left() - 4, top, bar->width() + 8, bottom - top).contains(p);
}

} // namespace PinChrome
