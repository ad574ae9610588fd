#pragma once

#include <optional>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

// Where a stored capture shows again when it is pinned from the history.
namespace PinPlacement {

struct Screen {
    QRectF frame;
    QRectF visible; // the frame less panels and docks
};

struct Placed {
    QRectF frame;
    QSizeF actualSize; // the capture's size in points: its size at zoom 1
};

// Where the capture was taken when that is still on a screen, else centred on the screen under the
// pointer; then shrunk to fit inside the first screen it touches, 24 points from its edges.
Placed fromHistory(QSize pixels, double scale, std::optional<QRectF> region, const QList<Screen> &screens,
                   std::optional<qsizetype> mainScreen, QPointF pointer);

} // namespace PinPlacement
