// Adding captures, the coalesced index save, and removing entries with their files.
#include "History/HistoryStore.h"

#include "Logging/Logging.h"
#include "Output/ImageOutput.h"
#include "Threads/BoundedWait.h"

#include <cmath>
#include <QColorSpace>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Carries each change of the history from the list in memory to the folder. A new capture is
// encoded and written on a worker, and only then does a continuation on the store's thread put its
// entry in the list. Changes to the list emit entriesChanged and schedule an index save, and a
// turn's changes share one write. Index writes and file deletions go through the one-thread
// writer, so they run in the order they were queued. Changes are ignored unless this process owns
// the folder.
struct Written {
    bool image = false;
    QImage thumbnail;
};

// readThumbnail() uses the same 480 when it rebuilds a thumbnail, so the two must change together.
constexpr int thumbnailSide = 480;

} // namespace

// PNG at 72 × max(scale, 1) dots per inch; empty when the image cannot be encoded.
QByteArray HistoryStore::png(const QImage &image, double scale)
{
    try {
        // Callers test for empty bytes instead of catching, as this also runs inside pool work.
        return ImageOutput::encode(image, scale);
    } catch (const std::exception &error) {
        qCWarning(lcHistory) << "could not encode a" << image.size() << "image as PNG:" << error.what();
        return {};
    }
}

QString HistoryStore::imagePath(const QUuid &id) const
{
    return m_folder + u'/' + HistoryId::canonical(id) + QStringLiteral(".png");
}

QString HistoryStore::thumbnailPath(const QUuid &id) const
{
    return m_folder + u'/' + HistoryId::canonical(id) + QStringLiteral("-thumb.png");
}

qsizetype HistoryStore::indexOf(const QUuid &id) const
{
    // A linear search; the index it gives holds only until the list next changes.
    const auto it = std::ranges::find(m_entries, id, &HistoryEntry::id);
    return it == m_entries.end() ? -1 : it - m_entries.begin();
}

void HistoryStore::add(const QImage &image, const QByteArray &png, double scale, std::optional<QRectF> region,
                       std::optional<HistoryApp> app)
{
    if (!ownsFolder())
        return;
    HistoryEntry entry;
    entry.id = QUuid::createUuid();
    entry.date = HistoryEntry::referenceSeconds(m_now());
    if (app) {
        entry.appName = app->name;
        entry.bundleID = app->windowClass;
    }
    entry.region = region;
    entry.pixelWidth = image.width();
    entry.pixelHeight = image.height();
    entry.scale = scale;
    // If clear() runs while the files are being written, the numbers differ in the continuation,
    // and the capture is deleted instead of listed.
    const int generation = m_clearGeneration;
    ++m_pendingWrites;

    // The image is shared, not copied: the main thread only hands it over.
    QtConcurrent::run(&m_work, [image, given = png, scale, imageFile = imagePath(entry.id),
                                thumbnailFile = thumbnailPath(entry.id)] {
        Written written;
        const QByteArray bytes = given.isEmpty() ? HistoryStore::png(image, scale) : given;
        if (bytes.isEmpty())
            return written;
        if (const FileToolkit::Status saved = FileToolkit::writeAtomically(imageFile, bytes); !saved) {
            qCWarning(lcHistory) << "could not write the capture" << imageFile << "; it stays out of the history"
                                 << saved;
            return written;
        }
        // Set only once the image file is on disk. Thumbnail trouble after this point does not
        // keep the entry out.
        written.image = true;
        written.thumbnail = thumbnail(image, thumbnailSide);
        if (const QByteArray small = HistoryStore::png(written.thumbnail, 1); !small.isEmpty()) {
            // A missing thumbnail file is made again from the image when it is first shown.
            if (const FileToolkit::Status saved = FileToolkit::writeAtomically(thumbnailFile, small); !saved)
                qCWarning(lcHistory) << "could not write the thumbnail" << thumbnailFile << saved;
        }
        return written;
    }).then(this, [this, entry, generation](const Written &written) {
        if (written.image && generation != m_clearGeneration) {
            // The entry never joined the list, so only its files need to go.
            removeFiles(entry);
        } else if (written.image) {
            if (!written.thumbnail.isNull())
                cacheThumbnail(entry.id, written.thumbnail);
            insert(entry);
        }
        // Lowered after insert(), so waitForPendingWrites() does not see zero before the entry is
        // listed.
        --m_pendingWrites;
    });
}

void HistoryStore::insert(const HistoryEntry &entry)
{
    // Keeps the list newest first even when adds finish out of order. With dates 30, 20, 10, a new
    // 20 goes before the 10, after the equal one.
    const auto at = std::ranges::find_if(m_entries, [&](const HistoryEntry &e) { return e.date < entry.date; });
    m_entries.insert(at, entry);
    emit entriesChanged();
    // Pruning comes after the insertion, so the new entry counts towards the limit. Should it be
    // dropped at once, recognizeNext() finds no index for its id and skips it.
    prune(m_now());
    saveIndex();
    recognizeText(entry.id);
}

QImage HistoryStore::thumbnail(const QImage &image, int longSide)
{
    if (image.isNull())
        return {};
    // For a long side of 480, 1920×1080 gives 0.25 and so 480×270, while 300×200 is capped at 1
    // and keeps its size.
    const double factor = std::min(1.0, double(longSide) / std::max(image.width(), image.height()));
    // At least one pixel: 10000×5 at factor 0.048 would otherwise round to a height of 0.
    const int width = std::max(1, int(std::lround(image.width() * factor)));
    const int height = std::max(1, int(std::lround(image.height() * factor)));
    QImage source = image;
    // An image without a colour space is not converted; its values are taken as sRGB by the tag
    // set below.
    if (source.colorSpace().isValid() && source.colorSpace() != QColorSpace::SRgb)
        source.convertToColorSpace(QColorSpace::SRgb);
    QImage small = source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    small.setColorSpace(QColorSpace::SRgb);
    return small;
}

// Every change within one event-loop turn ends in one write of the final list.
void HistoryStore::saveIndex()
{
    if (!ownsFolder() || m_indexLocked || m_saveScheduled)
        return;
    m_saveScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // flush() may have written the list since this call was queued; it clears the flag,
            // and the call then does nothing.
            if (!m_saveScheduled)
                return;
            m_saveScheduled = false;
            writeIndex(m_entries);
        },
        Qt::QueuedConnection);
}

void HistoryStore::writeIndex(const QList<HistoryEntry> &entries)
{
    ++m_indexWrites;
    // Each write carries the whole list, including the recognised texts that were waiting for a
    // save.
    m_textUnsaved = false;
    // The writer gets its own copy of the list and path, so the main thread can go on changing
    // entries while they are encoded.
    m_writer->start([entries, path = m_folder + QStringLiteral("/index.json"), write = m_writeIndexFile] {
        // The old index stays whole; the next change writes the full list again.
        if (const FileToolkit::Status saved = write(path, HistoryIndex::encode(entries)); !saved)
            qCWarning(lcHistory) << "could not write the history index" << path << saved;
    });
}

bool HistoryStore::flush(QDeadlineTimer deadline)
{
    // Recognised texts wait on a timer without a scheduled save, so they are checked separately
    // here or they would miss this flush.
    if (m_saveScheduled || (m_textUnsaved && ownsFolder() && !m_indexLocked)) {
        m_saveScheduled = false;
        writeIndex(m_entries);
    }
    const bool done = m_writer->waitForDone(BoundedWait::msecsLeft(deadline));
    m_writerAbandoned = !done;
    return done;
}

bool HistoryStore::waitForPendingWrites(QDeadlineTimer deadline)
{
    // The adds finish on this thread, so the wait runs the event loop rather than blocking it.
    return BoundedWait::runEvents(deadline, [this] { return m_pendingWrites == 0; });
}

void HistoryStore::setStarred(bool starred, const QUuid &id)
{
    const qsizetype i = indexOf(id);
    if (!ownsFolder() || i < 0)
        return;
    // Nothing is pruned here: an unstarred entry past its days stays until the next prune().
    m_entries[i].starred = starred;
    emit entriesChanged();
    saveIndex();
}

void HistoryStore::remove(const QUuid &id)
{
    const qsizetype i = indexOf(id);
    if (!ownsFolder() || i < 0)
        return;
    // The entry is out of the list before the signal, so listeners see the final state; the copy
    // still gives the file paths.
    const HistoryEntry entry = m_entries.takeAt(i);
    emit entriesChanged();
    removeFiles(entry);
    saveIndex();
}

void HistoryStore::clear()
{
    if (!ownsFolder())
        return;
    // The first counter turns away adds still being written, the second keeps picture loads still
    // running out of the emptied caches. Starred entries are cleared too.
    ++m_clearGeneration;
    ++m_cacheGeneration;
    const QList<HistoryEntry> taken = std::exchange(m_entries, {});
    m_images.clear();
    m_thumbnails.clear();
    emit entriesChanged();
    removeFilesInBackground(taken);
    saveIndex();
}

void HistoryStore::removeFiles(const HistoryEntry &entry) { removeFilesInBackground({entry}); }

void HistoryStore::removeFilesInBackground(const QList<HistoryEntry> &entries)
{
    QStringList files;
    for (const HistoryEntry &e : entries) {
        // The caches are emptied right here on the store's thread; only the file paths go to the
        // writer.
        m_thumbnails.remove(e.id);
        m_images.remove(e.id);
        files << imagePath(e.id) << thumbnailPath(e.id);
    }
    if (files.isEmpty())
        return;
    m_writer->start([files] {
        for (const QString &file : files) {
            // A failed removal is logged and the loop goes on with the remaining files.
            if (const FileToolkit::Status removed = FileToolkit::removeFile(file); !removed)
                qCWarning(lcHistory) << "could not remove" << file << removed;
        }
    });
}
