/*
 * Stretches a picture over a rectangle in a graphics scene and leaves the pixels to PictureTiles.
 * paint() hands over the rectangle already mapped through the painter's transform, and a finished
 * tile comes back through onTileReady as an update() of just its part.
 */
#include "Desk/LookItem.h"

#include "Desk/PictureTiles.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

LookItem::LookItem(QGraphicsItem *parent) : QGraphicsItem(parent), m_tiles(std::make_unique<PictureTiles>())
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    // Without this flag exposedRect would be the whole bounding rectangle, and paint() would ask
    // for tiles out of view.
    setFlag(ItemUsesExtendedStyleOption);
    m_tiles->onTileReady = [this](const QRectF &part) {
        // Fractions become item coordinates: part (0.25, 0, 0.25, 0.5) of a 400 x 200 rectangle at
        // (10, 20) repaints (110, 20, 100, 100).
        update(QRectF(m_rect.left() + part.left() * m_rect.width(), m_rect.top() + part.top() * m_rect.height(),
                      part.width() * m_rect.width(), part.height() * m_rect.height()));
    };
}

LookItem::~LookItem() = default;

const QImage &LookItem::image() const { return m_tiles->image(); }

bool LookItem::isSharp() const { return m_tiles->isSharp(); }

void LookItem::setImage(const QImage &image)
{
    m_tiles->setImage(image);
    update();
}

void LookItem::setRect(const QRectF &rect)
{
    if (rect == m_rect)
        return;
    prepareGeometryChange();
    m_rect = rect;
}

void LookItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    if (m_rect.isEmpty())
        return;
    const QTransform world = painter->worldTransform();
    const QRectF target = world.mapRect(m_rect);
    const QRectF exposed = world.mapRect(option->exposedRect.intersected(m_rect)).intersected(target);
    if (exposed.isEmpty())
        return;
    painter->save();
    painter->resetTransform();
    m_tiles->draw(*painter, target, exposed);
    painter->restore();
}
