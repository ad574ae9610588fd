/*
 * Makes grid tiles ready to paint and keeps them by capture. A request is answered from the held
 * tiles, else shaped at once from the store's cached thumbnail, else left to a load whose result
 * is held later and announced by `loaded`. Each request also marks its capture as asked for, and
 * the end of a pass drops the tiles and loads without that mark, so the marks must be cleared
 * before a pass asks.
 */
#include "HistoryBrowser/HistoryTilePictures.h"

#include "History/HistoryStore.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

HistoryTilePictures::HistoryTilePictures(HistoryStore &store, QObject *parent) : QObject(parent), m_store(store) {}

HistoryTilePictures::~HistoryTilePictures()
{
    for (Loading &load : m_loading)
        load.future.cancel();
}

QImage HistoryTilePictures::shape(const QImage &thumbnail, QSizeF size, qreal ratio)
{
    if (thumbnail.isNull())
        return {};
    // At least one pixel each way, since scaling to an empty size gives a null image. For 160 ×
    // 100 points at ratio 1.5 the picture is 240 × 150 pixels and the whole image 243 × 153.
    const QSize pixels((size * ratio).toSize().expandedTo(QSize(1, 1)));
    const QSize whole(((size + QSizeF(2 * margin, 2 * margin)) * ratio).toSize());
    QImage out(whole, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    // From here the painter works in points, so the margin, radius and pen width scale with the
    // screen.
    out.setDevicePixelRatio(ratio);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF picture(QPointF(margin, margin), size);
    QPainterPath clip;
    clip.addRoundedRect(picture, 4, 4);
    painter.setClipPath(clip);
    painter.drawImage(picture, thumbnail.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // The pen is centred on the outline, so half its width falls outside the clip and into the
    // margin.
    painter.setClipping(false);
    painter.setPen(QPen(QColor(255, 255, 255, 20), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(clip);
    return out;
}

QImage HistoryTilePictures::picture(const QUuid &id, QSizeF size, qreal ratio)
{
    m_asked.insert(id);
    // A tile held at another size or ratio is no match; the new one replaces it under the same
    // key.
    if (const auto it = m_held.constFind(id); it != m_held.constEnd() && it->size == size && it->ratio == ratio)
        return it->image;
    if (const QImage cached = m_store.cachedThumbnail(id); !cached.isNull()) {
        QImage made = shape(cached, size, ratio);
        m_held.insert(id, {made, size, ratio});
        return made;
    }
    if (m_loading.contains(id))
        return {};
    const QFuture<QImage> load =
        m_store.loadThumbnail(id, [size, ratio](const QImage &small) { return shape(small, size, ratio); });
    // If load 1 is dropped and the capture asked for again as load 2, a late result of load 1 must
    // not remove load 2's entry.
    const quint64 number = ++m_loads;
    m_loading.insert(id, {load, number});
    // Qt 6.4 does not guard a deleted context: the app is the context, and the holder is checked.
    QFuture<QImage>(load).then(qApp, [self = QPointer(this), id, size, ratio, number](QFuture<QImage> done) {
        // A load let go by a pass (its tile went far out of view) brings nothing back.
        if (!self || done.isCanceled())
            return;
        if (const auto it = self->m_loading.constFind(id); it == self->m_loading.constEnd() || it->number != number)
            return;
        // Removed before the result is checked, so a failed load can be started again by a later
        // request.
        self->m_loading.remove(id);
        const QImage image = HistoryStore::loadedThumbnail(done, "the grid");
        if (image.isNull())
            return;
        self->m_held.insert(id, {image, size, ratio});
        emit self->loaded(id);
    });
    return {};
}

void HistoryTilePictures::endPass()
{
    for (auto it = m_held.begin(); it != m_held.end();)
        it = m_asked.contains(it.key()) ? std::next(it) : m_held.erase(it);
    // Loads for tiles that went far out of view, still waiting for a worker, are not needed now.
    for (auto it = m_loading.begin(); it != m_loading.end();) {
        if (m_asked.contains(it.key())) {
            ++it;
            continue;
        }
        // Cancelled while the entry still holds the future.
        it->future.cancel();
        it = m_loading.erase(it);
    }
}
