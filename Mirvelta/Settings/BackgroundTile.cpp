#include "Settings/BackgroundTile.h"

#include "Beautify/BeautifyPreviewStore.h"
#include "Capture/ShotStyle.h"
#include "Glass/ElidedText.h"
#include "Localization/Localization.h"

#include <QContextMenuEvent>
#include <QGraphicsDropShadowEffect>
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
        m_name = new ElidedText(this);
        m_name->setObjectName(QStringLiteral("name"));
        m_name->setText(image.name);
        m_name->setFont(ShotStyle::font(10, QFont::DemiBold));
        m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *shadow = new QGraphicsDropShadowEffect(m_name);
        shadow->setColor(QColor(0, 0, 0, qRound(0.55 * 255)));
        // Qt's radius is the blur's whole reach, about twice the radius it is asked for elsewhere.
        shadow->setBlurRadius(4);
        shadow->setOffset(0, 0.5);
        m_name->setGraphicsEffect(shadow);
    } else {
        setToolTip(L("自定义图片（右键可删除）"));
        setAccessibleName(L("自定义图片"));
    }
}

QRectF BackgroundTile::coverSource(QSizeF thumbnail, QSizeF tile)
{
    if (thumbnail.isEmpty() || tile.isEmpty())
        return {};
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
    p.drawRoundedRect(tile.adjusted(half, half, -half, -half), radius - half, radius - half);
}

void BackgroundTile::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    if (!m_name)
        return;
    const int available = std::max(0, width() - 12);
    const QSize hint = m_name->sizeHint();
    m_name->setGeometry(6, height() - 4 - hint.height(), std::min(hint.width(), available), hint.height());
}

void BackgroundTile::contextMenuEvent(QContextMenuEvent *event)
{
    if (!menu)
        return;
    QMenu m;
    menu(m);
    m.exec(event->globalPos());
}
