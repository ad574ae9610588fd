#pragma once

#include <optional>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

// One coordinate space everywhere: Qt's global logical points, top-left origin, y down.
// Display points are relative to one display's top-left corner; pixels belong to a captured image.
namespace ScreenGeometry {

// Index of the screen under a point: first a frame that strictly contains it (in y-down terms the
// left and bottom edges belong to the frame, the right and top edges do not), then one that contains
// it with every edge, then the main screen, then the first. Nothing only when there are no screens.
std::optional<qsizetype> containing(QPointF point, const QList<QRectF> &frames, std::optional<qsizetype> mainIndex);

// A rectangle in global points as display points of the screen whose frame is `frame`.
QRectF toDisplayPoints(QRectF global, QRectF frame);

// Display points to image pixels at `scale`: outward to whole pixels, clipped to the image,
// nothing when less than one pixel wide or high remains.
std::optional<QRect> toPixels(QRectF displayRect, double scale, QSize imageSize);

} // namespace ScreenGeometry
