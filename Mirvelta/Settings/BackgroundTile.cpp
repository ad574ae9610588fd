/*
 * Draws one backdrop picture as a checkable tile and opens a context menu for it when the owner
 * has set a filler. Painting looks the thumbnail up in the shared preview store by the picture's
 * id, so a plain update() is enough once the thumbnail arrives. The layers go down in order:
 * picture or placeholder, border, then a built-in picture's name over its shadow.
 */
#include "Settings/BackgroundTile.h"

#include "Beautify/BeautifyPreviewStore.h"
#include "Common/ShotStyle.h"
#include "Effects/ImageFx.h"
#include "Localization/Localization.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

BackgroundTile::BackgroundTile(const BackgroundImage &image, QWidget *parent)
    : QAbstractButton(parent), m_image(image)
{
    setCheckable(true);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored); // the tile grid sizes it
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("image-") + image.id);
    if (image.isBuiltIn()) {
        setToolTip(image.name);
        setAccessibleName(image.name);
        setFont(ShotStyle::font(10, QFont::DemiBold));
    } else {
        setToolTip(L("自定义图片（右键可删除）"));
        setAccessibleName(L("自定义图片"));
    }
}

QRectF BackgroundTile::coverSource(QSizeF thumbnail, QSizeF tile)
{
    if (thumbnail.isEmpty() || tile.isEmpty())
        return {};
    // The tile's shape is grown to the largest size that fits in the thumbnail, then centred. A
    // 300 x 140 thumbnail in a 110 x 70 tile gives 220 x 140 at (40, 0), so 40 is cut from both
    // sides.
    const QSizeF taken = tile.scaled(thumbnail, Qt::KeepAspectRatio);
    return {QPointF((thumbnail.width() - taken.width()) / 2, (thumbnail.height() - taken.height()) / 2), taken};
}

void BackgroundTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF tile = rect();
    QPainterPath shape;
    shape.addRoundedRect(tile, radius, radius);
    const QImage thumbnail = BeautifyPreviewStore::shared().thumbnails().value(m_image.id);
    p.save();
    p.setClipPath(shape);
    if (thumbnail.isNull()) {
        QColor placeholder = palette().color(QPalette::WindowText);
        placeholder.setAlphaF(0.1f);
        p.fillRect(tile, placeholder);
    } else {
        p.drawImage(tile, thumbnail, coverSource(thumbnail.size(), tile.size()));
    }
    p.restore();
    // The border lies inside the tile: the pen runs half its width in from the edge.
    const double width = isChecked() ? 2.5 : 0.5;
    const QColor color = isChecked() ? ShotStyle::mint() : QColor(0, 0, 0, qRound(0.12 * 255));
    p.setPen(QPen(color, width));
    p.setBrush(Qt::NoBrush);
    const double half = width / 2;
    // The radius shrinks with the inset, so the stroke's outer edge follows the clip: a checked
    // tile has pen 2.5, inset 1.25 and radius 7.75, which reaches 9 outside.
    p.drawRoundedRect(tile.adjusted(half, half, -half, -half), radius - half, radius - half);
    if (m_image.isBuiltIn())
        paintName(p);
}

void BackgroundTile::paintName(QPainter &p) const
{
    const QFontMetricsF metrics(font());
    const QRectF box(6, height() - 4 - metrics.height(), std::max(0, width() - 12), metrics.height());
    const QString name = metrics.elidedText(m_image.name, Qt::ElideRight, box.width());
    // The shadow: the text blurred (radius 2), black at 55 %, half a point down.
    const qreal scale = devicePixelRatioF();
    const int margin = 4;
    // The margin leaves room for the blur to spread past the text; drawing at minus the margin
    // puts the text back under the white copy.
    QImage shadow((box.size() + QSizeF(2 * margin, 2 * margin)).toSize() * scale, QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(scale);
    shadow.fill(Qt::transparent);
    {
        QPainter s(&shadow);
        s.setFont(font());
        s.setPen(Qt::black);
        s.drawText(QRectF(QPointF(margin, margin), box.size()), Qt::AlignLeft | Qt::AlignVCenter, name);
    }
    shadow = ImageFx::gaussianBlur(shadow, 1 * scale);
    shadow.setDevicePixelRatio(scale);
    p.save();
    p.setOpacity(0.55);
    p.drawImage(box.topLeft() + QPointF(-margin, -margin + 0.5), shadow);
    p.restore();
    p.setFont(font());
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, name);
}

void BackgroundTile::contextMenuEvent(QContextMenuEvent *event)
{
    if (!menu)
        return;
    QMenu m;
    menu(m);
    m.exec(event->globalPos());
}
