#pragma once

#include <optional>
#include <QImage>
#include <QRectF>

// The small picture that flies from a copied capture's card to the status item.
namespace HistoryFlight {

// Where the flight ends: 22 points wide with the card's proportions, centred on `target`, or
// without one on a 24-point square at the top centre of `screen`.
QRectF endFrame(QRectF start, std::optional<QRectF> target, QRectF screen);

// Shows `picture` at `start` (screen coordinates) and moves it to `end` in half a second, fading
// to 15 % where windows can fade; it goes when it arrives.
void launch(const QImage &picture, QRectF start, QRectF end);

} // namespace HistoryFlight
