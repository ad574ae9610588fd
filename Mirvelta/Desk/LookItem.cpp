#include "Desk/LookItem.h"

#include <cmath>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace {

// Above this many device pixels the picture is drawn piecewise instead of cached whole: scaling
// it whole would cost more than a zoom step may take.
constexpr double cachedPixelsAtMost = 2048.0 * 2048.0;

} // namespace

LookItem::LookItem(QGraphicsItem *parent) : QGraphicsItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    setFlag(ItemUsesExtendedStyleOption);
}

void LookItem::setImage(const QImage &image)
{
    m_image = image;
    m_levels.clear();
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

const QImage &LookItem::levelFor(double width)
{
    if (m_levels.isEmpty())
        m_levels << m_image;
    while (m_levels.last().width() >= 2 * width && m_levels.last().width() >= 2) {
        const QImage &last = m_levels.last();
        m_levels << last.scaled(last.width() / 2, std::max(1, last.height() / 2), Qt::IgnoreAspectRatio,
                                Qt::SmoothTransformation);
    }
    for (const QImage &level : std::as_const(m_levels))
        if (level.width() < 2 * width)
            return level;
    return m_levels.last();
}

void LookItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    if (m_image.isNull() || m_rect.isEmpty())
        return;
    const QTransform world = painter->worldTransform();
    const QRectF target = world.mapRect(m_rect);
    const QRectF exposed = world.mapRect(option->exposedRect.intersected(m_rect)).intersected(target);
    if (exposed.isEmpty())
        return;
    const QImage &level = levelFor(target.width());
    if (world.isRotating() || target.width() * target.height() > cachedPixelsAtMost) {
        // Large: only the exposed part, from the nearest halved copy.
        const double sx = level.width() / target.width(), sy = level.height() / target.height();
        const QRectF source((exposed.left() - target.left()) * sx, (exposed.top() - target.top()) * sy,
                            exposed.width() * sx, exposed.height() * sy);
        painter->save();
        painter->resetTransform();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(exposed, level, source);
        painter->restore();
        return;
    }
    const double m = world.m11();
    const QSize pixels(std::max(1, int(std::lround(target.width()))), std::max(1, int(std::lround(target.height()))));
    if (m_scaled.isNull() || m_scaledFor != m || m_scaled.size() != pixels) {
        m_scaled = QPixmap::fromImage(
            level.size() == pixels ? level : level.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_scaledFor = m;
    }
    // In device pixels, so the cached pixmap is copied 1:1.
    painter->save();
    painter->resetTransform();
    painter->drawPixmap(exposed.topLeft(), m_scaled, exposed.translated(-target.topLeft()));
    painter->restore();
}
