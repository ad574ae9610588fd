#include "Desk/LookItem.h"

#include <cmath>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

LookItem::LookItem(QGraphicsItem *parent) : QGraphicsItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    setFlag(ItemUsesExtendedStyleOption);
}

void LookItem::setImage(const QImage &image)
{
    m_image = image;
    m_scaled = QPixmap();
    m_scaledFor = 0;
    update();
}

void LookItem::setRect(const QRectF &rect)
{
    if (rect == m_rect)
        return;
    prepareGeometryChange();
    m_rect = rect;
    m_scaled = QPixmap();
    m_scaledFor = 0;
}

void LookItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    if (m_image.isNull() || m_rect.isEmpty())
        return;
    const QTransform world = painter->worldTransform();
    // Only scaling and moving reach here; anything else is drawn straight from the picture.
    if (world.isRotating()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(m_rect, m_image);
        return;
    }
    const double m = world.m11();
    const QSize pixels(std::max(1, int(std::lround(m_rect.width() * m))),
                       std::max(1, int(std::lround(m_rect.height() * m))));
    if (m_scaled.isNull() || m_scaledFor != m || m_scaled.size() != pixels) {
        m_scaled = QPixmap::fromImage(m_image.size() == pixels
                                          ? m_image
                                          : m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_scaledFor = m;
    }
    // In device pixels, so the cached pixmap is copied 1:1.
    const QRectF target = world.mapRect(m_rect);
    const QRectF exposed = world.mapRect(option->exposedRect.intersected(m_rect)).intersected(target);
    if (exposed.isEmpty())
        return;
    const QRectF source = exposed.translated(-target.topLeft());
    painter->save();
    painter->resetTransform();
    painter->drawPixmap(exposed.topLeft(), m_scaled, source);
    painter->restore();
}
