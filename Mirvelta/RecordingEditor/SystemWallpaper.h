#pragma once

#include <optional>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

// The desktop pictures installed on the system, offered as recording backdrops: scanned once per
// process, off the main thread, then cached.
namespace SystemWallpaper {

struct Item {
    QString path; // absolute; also the identity
    // The file name without its extension.
    QString name() const;
    bool operator==(const Item &) const = default;
};

// Where desktop pictures live: backgrounds/ and wallpapers/ of every XDG data folder.
QStringList folders();
// Pictures (png, jpg, jpeg, heic, webp) above 500,000 bytes in `folders` and their direct
// sub-folders, hidden files skipped, sorted by file name as a file manager does.
QList<Item> scan(const QStringList &folders);
// The cached list; nothing before the first scan finished.
std::optional<QList<Item>> cached();
// The cached list, or a scan on the pool that fills the cache when it is still empty.
QFuture<QList<Item>> load();

} // namespace SystemWallpaper
