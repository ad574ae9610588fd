#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// Shapes the browser's views share.
namespace HistoryPaint {

// The translucent capsule the controls sit on; the default look is the top bar's: white 18 % with
// a white 24 % inner edge.
void capsule(QPainter &painter, QRectF rect, QColor fill = QColor(255, 255, 255, 46),
             QColor edge = QColor(255, 255, 255, 61));

// A yellow star on a dark circle, for starred captures.
void starBadge(QPainter &painter, QRectF circle, int starPixels, QColor disc = QColor(0, 0, 0, 140));

} // namespace HistoryPaint
