/*
 * Draws shared shapes with a caller's painter. Each function saves the painter's state and
 * restores it, so pens, brushes, fonts and hints do not leak into later drawing.
 */
#include "HistoryBrowser/HistoryPaint.h"

#include <QPainter>

namespace HistoryPaint {

void capsule(QPainter &painter, QRectF rect, QColor fill, QColor edge)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = rect.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, radius, radius);
    // A fully transparent edge skips the outline.
    if (edge.alpha() > 0) {
        painter.setPen(QPen(edge, 1));
        painter.setBrush(Qt::NoBrush);
        // Keeps the 1 px line within the fill: a rectangle 40 high gives an outline 39 high with
        // radius 19.5.
        const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    }
    painter.restore();
}

void starBadge(QPainter &painter, QRectF circle, int starPixels, QColor disc)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(circle);
    painter.setPen(QColor(255, 204, 0));
    QFont star = painter.font();
    star.setPixelSize(starPixels);
    painter.setFont(star);
    painter.drawText(circle, Qt::AlignCenter, QStringLiteral("★"));
    painter.restore();
}

} // namespace HistoryPaint
