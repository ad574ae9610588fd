/*
 * Paints a still image and a callback's drawing in two mouse-transparent widgets, both of which
 * leave the view untouched while they have nothing to draw.
 */
#include "Selection/SelectionViews.h"

#include <QPainter>
#include <QPaintEvent>

BackdropView::BackdropView(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void BackdropView::setImage(const QImage &image)
{
    if (image.isNull() && m_image.isNull())
        return;
    // The cache key is the same for copies sharing one pixel buffer; a separate image with equal
    // pixels still redraws.
    if (!image.isNull() && !m_image.isNull() && image.cacheKey() == m_image.cacheKey())
        return;
    m_image = image;
    update();
}

void BackdropView::paintEvent(QPaintEvent *event)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setClipRegion(event->region());
    p.drawImage(QRectF(rect()), m_image);
}

DrawingView::DrawingView(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void DrawingView::paintEvent(QPaintEvent *event)
{
    if (!drawing)
        return;
    QPainter p(this);
    drawing(p, event->rect());
}
