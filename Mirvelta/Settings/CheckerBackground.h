#pragma once

#include <QSizeF>

class QPainter;

// The transparency checkerboard behind a preview without a backdrop: half-white ground with
// faint grey 9-point squares, grey at the top-left corner.
namespace CheckerBackground {

constexpr double square = 9;
void paint(QPainter &painter, QSizeF area);

} // namespace CheckerBackground
