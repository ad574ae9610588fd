#pragma once

#include <optional>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

// Where a pin's floating pieces go, in global points (y down): its button bar (and the pin
// editor's toolbar, placed by the same rule), the tooltip beside a hovered button, and the zoom
// badge.
namespace PinChrome {

struct BarPlace {
    QRectF frame;
    bool above = false; // over the pin rather than under it or inside it
};

// Under the pin 8 points away; over it when there is no room below; else inside it, 8 points up
// from its bottom edge. Centred on the pin and kept 4 points inside `visible`.
BarPlace bar(const QRectF &pin, QSizeF size, const QRectF &visible);

inline constexpr double hintHeight = 26;

// A tooltip `width` wide, 6 points under or over `button`. Kept inside `visible` when there is a
// screen: over the button only when asked and there is room, under it when there is room, over it
// otherwise.
QRectF hint(const QRectF &button, double width, const std::optional<QRectF> &visible, bool preferAbove);

// The zoom as the badge writes it: whole percent, halves away from zero.
QString zoomText(double zoom);
// The badge, `width` wide, centred on the pin and 12 points above its bottom edge (centred on
// lower pins); not kept on the screen.
QRectF zoomBadge(const QRectF &pin, double width);

// Whether a pointer at `p` is still near enough to keep the bar: over the pin or the bar (4-point
// margins), on the head or in the ring (asked by the caller), or in the bridge between pin and bar.
bool keepsBar(QPointF p, const QRectF &pin, const std::optional<QRectF> &bar, bool onHead, bool inRing);

} // namespace PinChrome
