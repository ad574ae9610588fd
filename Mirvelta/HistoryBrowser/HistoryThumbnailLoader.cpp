/*
 * Hands out thumbnails without waiting: from the store's cache, then from its own held images,
 * otherwise as a null image while a load runs. When one arrives, loaded() lets the view paint and
 * ask again. Views put their requests between beginPass() and endPass(), which discards held
 * images nobody asked for.
 */
#include "HistoryBrowser/HistoryThumbnailLoader.h"

#include "History/HistoryStore.h"

#include <QCoreApplication>
#include <QPointer>

HistoryThumbnailLoader::HistoryThumbnailLoader(HistoryStore &store, QObject *parent) : QObject(parent), m_store(store)
{}

QImage HistoryThumbnailLoader::thumbnail(const QUuid &id)
{
    m_asked.insert(id);
    if (QImage cached = m_store.cachedThumbnail(id); !cached.isNull())
        return cached;
    if (const auto it = m_held.constFind(id); it != m_held.constEnd())
        return *it;
    // One load per capture at a time, however often it is painted.
    if (m_loading.contains(id))
        return {};
    m_loading.insert(id);
    // Qt 6.4 does not guard a deleted context: the app is the context, and the loader is checked.
    m_store.loadThumbnail(id).then(qApp, [self = QPointer(this), id](QFuture<QImage> done) {
        if (!self)
            return;
        self->m_loading.remove(id);
        const QImage image = HistoryStore::loadedThumbnail(done, "the browser");
        // A failed load is not announced, so it causes no repaint; the next request tries again.
        if (image.isNull())
            return;
        self->m_held.insert(id, image);
        emit self->loaded();
    });
    return {};
}

void HistoryThumbnailLoader::endPass()
{
    for (auto it = m_held.begin(); it != m_held.end();)
        it = m_asked.contains(it.key()) ? std::next(it) : m_held.erase(it);
}
