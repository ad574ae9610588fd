/*
 * Collects large picture files from the data folders and keeps the list for the life of the
 * process. load() answers from the cache or starts a scan on the thread pool, and cached() gives
 * the present state without waiting for a scan. Both reach the shared list only under its lock.
 */
#include "RecordingEditor/SystemWallpaper.h"

#include <mutex>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent>

namespace SystemWallpaper {

namespace {

std::mutex cacheLock;
// Empty means not scanned yet; a scan that found nothing stores an empty list and isn't repeated.
std::optional<QList<Item>> cache;

} // namespace

QString Item::name() const { return QFileInfo(path).completeBaseName(); }

QStringList folders()
{
    // Folders are listed without checking that they exist; scan() gets no entries from a missing
    // one.
    QStringList result;
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        result << QDir(data).filePath(QStringLiteral("backgrounds"))
               << QDir(data).filePath(QStringLiteral("wallpapers"));
    return result;
}

QList<Item> scan(const QStringList &roots)
{
    static const QStringList kinds{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                   QStringLiteral("heic"), QStringLiteral("webp")};
    QStringList places;
    for (const QString &root : roots) {
        places << root;
        for (const QFileInfo &sub : QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            places << sub.absoluteFilePath();
    }
    QList<QFileInfo> found;
    for (const QString &place : places)
        for (const QFileInfo &f : QDir(place).entryInfoList(QDir::Files))
            if (kinds.contains(f.suffix().toLower()) && f.size() > 500000)
                found << f;
    QCollator collator;
    collator.setNumericMode(true);
    // Numeric mode puts "2.jpg" before "10.jpg"; the stable sort leaves equal names in folder
    // order.
    std::stable_sort(found.begin(), found.end(), [&](const QFileInfo &a, const QFileInfo &b) {
        return collator.compare(a.fileName(), b.fileName()) < 0;
    });
    QList<Item> items;
    for (const QFileInfo &f : found)
        items << Item{f.absoluteFilePath()};
    return items;
}

std::optional<QList<Item>> cached()
{
    std::lock_guard lock(cacheLock);
    return cache;
}

QFuture<QList<Item>> load()
{
    if (std::optional<QList<Item>> known = cached())
        return QtFuture::makeReadyFuture(*known);
    return QtConcurrent::run([] {
        // The scan runs before the lock is taken, so cached() never waits for the disk. Loads that
        // overlap each scan, and the first to finish sets the cache.
        QList<Item> items = scan(folders());
        std::lock_guard lock(cacheLock);
        if (!cache)
            cache = items;
        return items;
    });
}

} // namespace SystemWallpaper
