#pragma once

#include <QList>
#include <QRectF>

// The two ways the pins of one screen line up.
enum class PinArrangement { horizontal, vertical };

namespace PinOrder {

// Whether the pin at `a` comes before the one at `b` when a screen's pins are arranged.
bool before(const QRectF &a, const QRectF &b, PinArrangement arrangement);
// Indices into `frames` in arranged order; equal frames keep their order in the list.
QList<qsizetype> arranged(const QList<QRectF> &frames, PinArrangement arrangement);

} // namespace PinOrder
