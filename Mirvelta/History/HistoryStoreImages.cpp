// Thumbnails, full images and PNG bytes of stored captures, with the two memory caches.
#include "History/HistoryStore.h"

#include "Logging/Logging.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

// Reads stored pictures back from the history folder and keeps them in two memory caches, which
// are touched only on the store's own thread. A thumbnail comes from the cache, else from its
// file, else from the full image. Background loads take the paths and the current cache generation
// before they start; their continuations cache the result only if that generation still holds and
// the entry is still listed, but hand the picture to the caller either way.
QImage HistoryStore::readImage(const QString &path)
{
    QImageReader reader(path);
    QImage image = reader.read();
    // A missing file gives null without a warning, as a thumbnail not yet made is normal; only a
    // file that is there but does not decode is logged.
    if (image.isNull() && QFileInfo::exists(path))
        qCWarning(lcHistory) << "could not read the image" << path << ":" << reader.errorString();
    return image;
}

QImage HistoryStore::cachedThumbnail(const QUuid &id) { return m_thumbnails.object(id).value_or(QImage()); }

QImage HistoryStore::thumbnail(const QUuid &id)
{
    if (auto cached = m_thumbnails.object(id))
        return *cached;
    QImage image = readImage(thumbnailPath(id));
    if (image.isNull())
        return {};
    cacheThumbnail(id, image);
    return image;
}

QImage HistoryStore::readThumbnail(const QString &thumbnailFile, const QString &imageFile, bool rebuilds)
{
    QImage small = readImage(thumbnailFile);
    if (!small.isNull())
        return small;
    // A null image passes through thumbnail() as null, so callers get null when neither file can
    // be read.
    small = thumbnail(readImage(imageFile), 480);
    const QByteArray bytes = png(small, 1);
    // A process that does not own the folder still gets the picture but writes nothing.
    if (!rebuilds || bytes.isEmpty())
        return small;
    if (const FileToolkit::Status saved = FileToolkit::writeAtomically(thumbnailFile, bytes); !saved)
        qCWarning(lcHistory) << "could not write the thumbnail" << thumbnailFile << saved;
    return small;
}

QFuture<QImage> HistoryStore::loadThumbnail(const QUuid &id)
{
    if (auto cached = m_thumbnails.object(id))
        return QtFuture::makeReadyFuture(*cached);
    // If this is 4 and clear() or releaseImages() makes it 5 during the load, the result is
    // returned but not cached.
    const int generation = m_cacheGeneration;
    return QtConcurrent::run(&m_work,
                             [thumbnailFile = thumbnailPath(id), imageFile = imagePath(id), rebuilds = ownsFolder()] {
                                 return readThumbnail(thumbnailFile, imageFile, rebuilds);
                             })
        .then(this, [this, id, generation](const QImage &small) {
            if (!small.isNull() && generation == m_cacheGeneration && indexOf(id) >= 0)
                cacheThumbnail(id, small);
            return small;
        });
}

QImage HistoryStore::loadedThumbnail(const QFuture<QImage> &done, const char *purpose)
{
    try {
        // result() rethrows what the worker threw, so it has to stay inside the try.
        return done.result();
    } catch (const std::exception &e) {
        qCWarning(lcHistory) << "could not load a thumbnail for" << purpose << "-" << e.what();
        return {};
    }
}

QFuture<QImage> HistoryStore::loadThumbnail(const QUuid &id, std::function<QImage(const QImage &)> shape)
{
    // Even a cached thumbnail is shaped on the worker, which keeps that work off the main thread.
    if (auto cached = m_thumbnails.object(id))
        return QtConcurrent::run(&m_work, [small = *cached, shape = std::move(shape)] { return shape(small); });
    return QtConcurrent::run(&m_work, [thumbnailFile = thumbnailPath(id), imageFile = imagePath(id),
                                       rebuilds = ownsFolder(), shape = std::move(shape)] {
        // Each worker decodes into the same buffer, so scrolling through thousands of thumbnails
        // leaves no trail of freed ones in its memory; only the shaped picture is new.
        thread_local QImage decoded;
        if (QImageReader reader(thumbnailFile); reader.read(&decoded))
            return shape(decoded);
        const QImage small = readThumbnail(thumbnailFile, imageFile, rebuilds);
        // `shape` is never handed a null image.
        return small.isNull() ? small : shape(small);
    });
}

QFuture<QImage> HistoryStore::image(const QUuid &id, QSize fitting)
{
    // A picture cached for another size is a miss: asking for the full image after one fitted to
    // 800×600 reads the file again.
    if (auto cached = m_images.object(id); cached && cached->fitting == fitting)
        return QtFuture::makeReadyFuture(cached->image);
    const int generation = m_cacheGeneration;
    m_imageReads.removeIf([](const QFuture<QImage> &read) { return read.isFinished(); });
    // Made at the capture's scale here, where the image is still unshared: setting it later would copy it.
    const qsizetype at = indexOf(id);
    // The floor of 0.1 keeps the device pixel ratio above zero; an entry no longer listed gets 1.
    const double scale = at >= 0 ? std::max(m_entries[at].scale, 0.1) : 1.0;
    const QFuture<QImage> read = QtConcurrent::run(QThreadPool::globalInstance(), [file = imagePath(id), scale, fitting] {
        QImage full = readImage(file);
        if (full.isNull())
            return full;
        if (fitting.isEmpty() || (full.width() <= fitting.width() && full.height() <= fitting.height())) {
            full.setDevicePixelRatio(scale);
            return full;
        }
        QImage fitted = full.scaled(fitting, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // A 3000×2000 capture at scale 2 measures 1500×1000 points. Fitted to 1500×1500 it becomes
        // 1500×1000 pixels with ratio 2 × 1500 / 3000 = 1, so its size in points stays.
        fitted.setDevicePixelRatio(scale * fitted.width() / full.width());
        return fitted;
    });
    m_imageReads.append(read);
    // The read's continuation starts on its worker after the read counts as finished, so a store
    // that waited for it may be going: Qt 6.4 would post to it anyway. The app is the context.
    return QFuture<QImage>(read).then(qApp, [self = QPointer(this), id, generation, fitting](const QImage &read) {
        // `self` is null once the store is gone, so it is tested before its members are used.
        if (self && !read.isNull() && generation == self->m_cacheGeneration && self->indexOf(id) >= 0)
            self->m_images.insert(id, {read, fitting}, read.sizeInBytes());
        return read;
    });
}

QFuture<QByteArray> HistoryStore::pngData(const QUuid &id) const
{
    return QtConcurrent::run(QThreadPool::globalInstance(), [file = imagePath(id)] {
        QByteArray bytes;
        if (const FileToolkit::Status read = FileToolkit::readWholeFile(file, imageFileLimit, bytes); !read) {
            qCWarning(lcHistory) << "could not read the capture" << file << read;
            return QByteArray();
        }
        return bytes;
    });
}

void HistoryStore::cacheThumbnail(const QUuid &id, const QImage &image)
{
    // Starting a running timer restarts it, so the idle time counts from the latest thumbnail put
    // in.
    m_thumbnails.insert(id, image, std::max<qint64>(1, image.sizeInBytes()));
    m_thumbnailIdle.start();
}

void HistoryStore::holdThumbnails(bool held)
{
    m_thumbnailsHeld = held;
    if (!held)
        m_thumbnailIdle.start();
}

void HistoryStore::releaseImages()
{
    // Without the new generation, a read still running would refill the cache just emptied below.
    ++m_cacheGeneration;
    m_images.clear();
}
