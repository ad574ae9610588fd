#pragma once

#include <optional>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// The arithmetic of a pin's size: how far it may zoom, the size a zoom gives, where the frame goes
// when the zoom changes, and the corners that resize it. Qt coordinates (y down); a unit point is
// a position on the pin as fractions of its width and height from the top-left corner.
namespace PinZoom {

struct Range {
    double lower = 1;
    double upper = 1;
    double clamp(double zoom) const;
};

// Fixed for a pin's life: from its size at zoom 1 and the zoom it was created with.
Range zoomRange(QSizeF base, double startZoom);
// The displayed size at `zoom`, each side rounded on its own.
QSizeF sizeAt(QSizeF base, double zoom);
// `frame` resized to `size` so that unit point `unit` stays put, or lands on `at` when given.
QRectF frameKeeping(const QRectF &frame, QSizeF size, QPointF unit, std::optional<QPointF> at = std::nullopt);
// The factor of one wheel step `d` (natural-log units), at most e^0.5 either way.
double stepFactor(double d);

// Pixels per point of an image shown in `frameWidth` points.
double scaleFor(int imagePixelWidth, double frameWidth);

// The zoom a corner drag asks for: `anchor` is the fixed corner's point, `unit` its unit position,
// `pointer` where the pointer is now. The side the pointer pulled further wins.
double resizeZoom(QPointF anchor, QPointF unit, QPointF pointer, QSizeF base);
inline QPointF oppositeCorner(QPointF corner) { return {1 - corner.x(), 1 - corner.y()}; }

// The unit corner of a view of `size` under `p`; none away from the corners and on views too small
// to have any.
std::optional<QPoint> corner(QSizeF size, QPointF p);
// The rounded corners' radius of a view of `size`.
double cornerRadius(QSizeF size);

} // namespace PinZoom
