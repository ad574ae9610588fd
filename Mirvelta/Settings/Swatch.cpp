/*
 * Paints a checkable colour dot: the fill, a faint dark edge, and a ring in the outer margin when
 * checked.
 */
#include "Settings/Swatch.h"

#include "Common/ShotStyle.h"

#include <QPainter>

Swatch::Swatch(const QBrush &fill, int size, QWidget *parent) : QAbstractButton(parent), m_fill(fill)
{
    setCheckable(true);
    setFixedSize(size + 6, size + 6);
    setCursor(Qt::PointingHandCursor);
}

void Swatch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // With `size` 20 the widget is 26 wide and this circle 20.
    const QRectF circle = QRectF(rect()).adjusted(3, 3, -3, -3);
    p.setPen(Qt::NoPen);
    p.setBrush(m_fill);
    p.drawEllipse(circle);
    // Borders are drawn inside their shapes: the pen runs half its width in from the edge.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, qRound(0.14 * 255)), 0.5));
    p.drawEllipse(circle.adjusted(0.25, 0.25, -0.25, -0.25));
    if (isChecked()) {
        p.setPen(QPen(ShotStyle::mint(), 2));
        // The 2-wide pen runs 1 in from the edge and covers 0 to 2, leaving a gap of 1 before the
        // fill.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}
