/*
 * Records where a capture landed in its dressed picture and carries that record along when the
 * picture is drawn into a larger one.
 */
#include "Beautify/ShotPlacement.h"

#include <algorithm>
#include <QTransform>

ShotPlacement ShotPlacement::whole(QSizeF size)
{
    const QRectF all(QPointF(0, 0), size);
    return ShotPlacement(all, all, {}, false);
}

ShotPlacement::ShotPlacement(QRectF shot, QRectF visible, QList<ShotCover> covers, bool hasBackdrop,
                             double cornerRadius)
    : shot(shot), visible(visible), hasBackdrop(hasBackdrop), cornerRadius(cornerRadius)
{
    for (ShotCover &cover : covers)
        if (!cover.rect.isEmpty())
            this->covers.append(std::move(cover));
}

ShotPlacement ShotPlacement::placed(QSizeF size, const QRectF &rect) const
{
    // Sizes below 1 count as 1, which avoids dividing by zero.
    const double sx = rect.width() / std::max(size.width(), 1.0);
    const double sy = rect.height() / std::max(size.height(), 1.0);
    // Points are scaled first and then shifted: with a 100 × 50 picture drawn into 200 × 100 at
    // (10, 20), the point (5, 5) lands on (20, 30).
    const QTransform map = QTransform::fromTranslate(rect.left(), rect.top()).scale(sx, sy);
    QList<ShotCover> moved;
    for (const ShotCover &cover : covers) {
        // The mask keeps its own pixels; only the rectangle it belongs to is scaled.
        ShotCover c{map.mapRect(cover.rect), std::nullopt, cover.mask};
        if (cover.shape)
            c.shape = map.map(*cover.shape);
        moved.append(std::move(c));
    }
    return ShotPlacement(map.mapRect(shot), map.mapRect(visible), std::move(moved), hasBackdrop,
                         std::min(sx, sy) * cornerRadius);
}
