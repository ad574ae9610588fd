/*
 * Sets up a floating, click-through window masked to a ring 2 wide, and paints the outline in it
 * for each paint event.
 */
#include "Scrolling/ScrollBorder.h"

#include "Scrolling/ScrollMask.h"
#include "Selection/SelectionDrawing.h"

#include <QPainter>
#include <QRegion>

ScrollBorder::ScrollBorder(const QRect &region)
{
    makeFloating(this);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(region.adjusted(-2, -2, 2, 2));
    setMask(QRegion(rect()) - QRegion(rect().adjusted(2, 2, -2, -2)));
}

void ScrollBorder::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Source mode writes the transparency itself; blended with SourceOver, a transparent fill
    // would change nothing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    SelectionDrawing::outline(p, QRectF(rect()).adjusted(1, 1, -1, -1), 1);
}
