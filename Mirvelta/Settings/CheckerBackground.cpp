/*
 * Lays a half-transparent white ground from the painter's origin, then grey squares on alternate
 * cells.
 */
#include "Settings/CheckerBackground.h"

#include <cmath>
#include <QPainter>

namespace CheckerBackground {

void paint(QPainter &painter, QSizeF area)
{
    if (area.isEmpty())
        return;
    painter.fillRect(QRectF(QPointF(), area), QColor(255, 255, 255, 128));
    const QColor grey(142, 142, 147, qRound(0.12 * 255));
    // Both loops include this last index, so a partial cell is drawn and then clipped: height 20
    // gives rows 2, hence r = 0, 1, 2.
    const int rows = int(std::floor(area.height() / square));
    const int columns = int(std::floor(area.width() / square));
    painter.save();
    painter.setClipRect(QRectF(QPointF(), area), Qt::IntersectClip);
    for (int r = 0; r <= rows; ++r)
        for (int c = r % 2; c <= columns; c += 2)
            painter.fillRect(QRectF(c * square, r * square, square, square), grey);
    painter.restore();
}

} // namespace CheckerBackground
