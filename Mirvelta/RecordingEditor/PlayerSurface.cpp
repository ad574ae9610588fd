/*
 * Paints the player's newest frame into a rounded rectangle with a shadow under it. A frame from
 * the player is stored and asks for a repaint; painting derives the rectangle from the widget's
 * size and the aspect, draws the shadow, then clips to the rounded shape for the picture. The
 * shadow image is cached and rebuilt when the rectangle's whole-pixel size changes.
 */
#include "RecordingEditor/PlayerSurface.h"

#include "Effects/ImageFx.h"
#include "PreviewPlayer.h"

#include <cmath>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double shadowBlur = 10;
constexpr double shadowOffset = 4;
// Room kept around the frame so its shadow shows.
constexpr double shadowRoom = 12;

} // namespace

PlayerSurface::PlayerSurface(PreviewPlayer &player, QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(160, 90);
    connect(&player, &PreviewPlayer::frameShown, this, [this](const QImage &frame) {
        m_frame = frame;
        update();
    });
}

void PlayerSurface::setAspect(double aspect)
{
    // frameRect() divides by the aspect, so zero, negative and non-finite values must not get in.
    if (!std::isfinite(aspect) || aspect <= 0 || aspect == m_aspect)
        return;
    m_aspect = aspect;
    update();
}

QRectF PlayerSurface::frameRect() const
{
    // At 16:9 a widget of 424 by 212 leaves 400 by 200. The full width would need a height of 225,
    // so the height decides and the result is about 355.6 by 200.
    const QRectF room = QRectF(rect()).adjusted(shadowRoom, 0, -shadowRoom, -shadowRoom);
    if (room.width() <= 0 || room.height() <= 0)
        return {};
    QSizeF size(room.width(), room.width() / m_aspect);
    if (size.height() > room.height())
        size = QSizeF(room.height() * m_aspect, room.height());
    return QRectF(room.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void PlayerSurface::paintEvent(QPaintEvent *)
{
    const QRectF target = frameRect();
    if (target.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(target, cornerRadius, cornerRadius);

    const QSize shadowSize = target.size().toSize();
    if (m_shadowFor != shadowSize) {
        QImage solid(shadowSize, QImage::Format_ARGB32_Premultiplied);
        solid.fill(Qt::transparent);
        QPainter p(&solid);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(
            [&] {
                QPainterPath path;
                path.addRoundedRect(QRectF(QPointF(), shadowSize), cornerRadius, cornerRadius);
                return path;
            }(),
            Qt::black);
        p.end();
        const ImageFx::Shadow shadow = ImageFx::dropShadow(solid, shadowBlur, QColor(0, 0, 0, qRound(255 * 0.18)));
        m_shadow = shadow.image;
        m_shadow.setOffset(QPoint(shadow.margin, shadow.margin));
        m_shadowFor = shadowSize;
    }
    painter.drawImage(target.topLeft() - QPointF(m_shadow.offset()) + QPointF(0, shadowOffset), m_shadow);

    painter.setClipPath(shape);
    if (m_frame.isNull()) {
        painter.fillPath(shape, Qt::black);
        return;
    }
    // The frame fills the rectangle; a frame of another shape loses its overhang.
    const QSizeF frameSize = m_frame.size();
    // Taking the larger ratio covers the target: a 100 by 100 frame in a 160 by 90 target grows to
    // 160 by 160, and the clip cuts 35 off the top and bottom.
    const double scale = std::max(target.width() / frameSize.width(), target.height() / frameSize.height());
    const QSizeF drawn = frameSize * scale;
    painter.drawImage(QRectF(target.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), m_frame);
}
