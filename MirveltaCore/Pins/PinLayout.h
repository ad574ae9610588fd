#pragma once

#include "Pins/PinArrangement.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Tidies the pins of one screen into rows or columns. Pure: sizes in, frames out.
namespace PinLayout {

// One frame per size, in order: lines wrap at the area's width (rows) or height (columns), and
// the whole block shrinks in steps of 8 % (never below `minimumScale`) until it fits the area. The
// block's top-left corner goes to `start`, moved inside the area where it would stick out. Empty
// for no sizes or an empty area.
QList<QRectF> frames(const QList<QSizeF> &sizes, PinArrangement axis, const QRectF &area, QPointF start, double gap,
                     double minimumScale = 0.1);

} // namespace PinLayout
