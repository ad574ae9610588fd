#pragma once

#include "Beautify/DeviceColor.h"
#include "Beautify/MacBookModel.h"
#include "Beautify/ShotPlacement.h"

#include <functional>
#include <optional>
#include <QImage>
#include <QPainterPath>

class QPainter;

// A MacBook drawn in code around the capture. The geometry is laid out bottom-up (origin at the
// bottom-left, y up, as the drawing's proportions are given): `render` draws under one flip, and
// everything it reports is mapped back to the picture's own pixels (top-left origin).
namespace DeviceFrame {

// The framed picture, or null when no bitmap can be made. `landing` receives where the capture
// landed, with the frame's pieces that lie over it (rounded corners, notch).
QImage render(const QImage &capture, const MacBookModel &model, DeviceColor color, std::optional<double> maxOutputWidth,
              const std::function<void(const ShotPlacement &)> &landing = {});

struct Content {
    QRectF rect; // where the capture itself is, in the painter's user space
    bool hasBackdrop = false; // fitted on a blurred fill of itself
};
// Draws the capture into a screen rectangle of the painter's user space (either orientation):
// edge to edge when the shapes match within 3 %, else fitted at 90 % over a blurred fill.
Content drawContent(QPainter &painter, const QImage &capture, const QRectF &screen);

// A closed rectangle path whose two corners at the rectangle's minimum y have radius `bottom` and
// the two at its maximum y radius `top` (each limited to half a side).
QPainterPath roundedRect(const QRectF &rect, double top, double bottom);

// The platform's tangent arc: a line from the current point towards `corner`, turning into an arc
// of `radius` tangent to the line from `corner` to `next`.
void arcToTangent(QPainterPath &path, QPointF corner, QPointF next, double radius);

} // namespace DeviceFrame
