/*
 * Gives a dragged capture a real file with a readable name. dragProvider asks makeCopy for the
 * path; makeCopy first lets removeOlderThan sweep out old copies, then writes the PNG into a new
 * UUID-named subfolder. The folder work goes through open descriptors and names relative to them,
 * so a path swapped midway does not redirect it.
 */
#include "History/HistoryDragCopies.h"

#include "History/HistoryEntry.h"
#include "History/HistoryStore.h"
#include "Logging/Logging.h"
#include "Output/ImageOutput.h"

#include <cerrno>
#include <dirent.h>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <sys/stat.h>
#include <unistd.h>

using FileToolkit::Descriptor;
using FileToolkit::Status;

namespace {

// Only a real directory of ours is used, never a link to one.
bool isOwnFolder(int dirfd, const char *name)
{
    struct stat st {};
    return ::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

bool isCopyName(const char *name)
{
    // Temporary names count as copies too, so a leftover under such a name does not keep its
    // folder alive.
    const QString n = QFile::decodeName(name);
    return n.endsWith(QStringLiteral(".png")) || FileToolkit::isTemporaryName(n);
}

// Deletes the PNG copies in one per-drag folder, then the folder if nothing else is left in it.
void removeCopyFolder(int basefd, const char *name)
{
    // O_NOFOLLOW refuses a link even if one took the folder's place after isOwnFolder looked. Once
    // fdopendir succeeds the stream owns the descriptor and closedir closes it; only the failure
    // path closes it by hand.
    const int fd = ::openat(basefd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR *dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        // Saved first, because logging and closing may overwrite errno.
        const Status failed = Status::lastError();
        qCWarning(lcHistory) << "could not open the drag copy folder" << name << failed;
        if (fd >= 0)
            ::close(fd);
        return;
    }
    while (const dirent *item = ::readdir(dir)) {
        // Subfolders and links fail the regular file test even when their names match, so they are
        // left in place.
        struct stat st {};
        if (!isCopyName(item->d_name) || ::fstatat(fd, item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(st.st_mode))
            continue;
        if (const Status removed = FileToolkit::removeFile(fd, QFile::decodeName(item->d_name)); !removed)
            qCWarning(lcHistory) << "could not remove the drag copy" << item->d_name << removed;
    }
    ::closedir(dir);
    // Anything else in there (not ours to remove) keeps the folder.
    if (::unlinkat(basefd, name, AT_REMOVEDIR) != 0 && errno != ENOTEMPTY && errno != EEXIST) {
        const Status failed = Status::lastError();
        qCWarning(lcHistory) << "could not remove the drag copy folder" << name << failed;
    }
}

} // namespace

QString HistoryDragCopies::defaultFolder() { return FileToolkit::runtimeFolder() + QStringLiteral("/Mirvelta Drag"); }

std::optional<QString> HistoryDragCopies::makeCopy(const QString &base, const QString &source, const QString &name,
                                                   TimePoint now)
{
    // The receiving program opens the copy by its path, so it has to stay for a while; copies ten
    // minutes old or more go when a new one is made.
    removeOlderThan(base, std::chrono::seconds(600), now);
    Descriptor baseFolder;
    if (const Status opened = FileToolkit::openPrivateFolder(base, baseFolder); !opened) {
        qCWarning(lcHistory) << "the drag copy folder" << base << "cannot be used" << opened;
        return std::nullopt;
    }
    const QString subfolder = HistoryId::canonical(QUuid::createUuid());
    const QByteArray encodedSubfolder = QFile::encodeName(subfolder);
    Descriptor folder;
    // mkdirat fails if the name already exists, so the folder is new, and 0700 keeps it to this
    // user. If either call fails the descriptor stays closed, and the one check below covers both.
    if (::mkdirat(baseFolder.get(), encodedSubfolder.constData(), 0700) == 0)
        folder.reset(
            ::openat(baseFolder.get(), encodedSubfolder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isOpen()) {
        const Status failed = Status::lastError();
        qCWarning(lcHistory) << "could not make a drag copy folder in" << base << failed;
        return std::nullopt;
    }
    QByteArray bytes;
    if (const Status read = FileToolkit::readWholeFile(source, HistoryStore::imageFileLimit, bytes); !read) {
        qCWarning(lcHistory) << "could not read" << source << "for a drag copy" << read;
        return std::nullopt;
    }
    const QString fileName = name + QStringLiteral(".png");
    if (const Status written = FileToolkit::writeAtomically(folder.get(), fileName, bytes, FileToolkit::Existing::keep);
        !written) {
        qCWarning(lcHistory) << "could not write the drag copy" << fileName << "in" << base << written;
        return std::nullopt;
    }
    // The path is put together only for the caller; the file itself was written through the
    // folder's descriptor.
    return base + u'/' + subfolder + u'/' + fileName;
}

void HistoryDragCopies::removeOlderThan(const QString &base, std::chrono::seconds age, TimePoint now)
{
    const int basefd = ::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (basefd < 0) {
        // A missing base folder just means there is nothing to clean up, so it is not logged.
        if (const Status failed = Status::lastError(); failed.error() != ENOENT)
            qCWarning(lcHistory) << "could not open the drag copy folder" << base << failed;
        return;
    }
    struct stat baseStat {};
    // A base folder owned by another user is not touched. After fdopendir the stream owns basefd,
    // yet the number stays usable for the calls in the loop until closedir.
    DIR *dir = ::fstat(basefd, &baseStat) == 0 && baseStat.st_uid == ::geteuid() ? ::fdopendir(basefd) : nullptr;
    if (!dir) {
        qCWarning(lcHistory) << "the drag copy folder" << base << "is not ours to clean up";
        ::close(basefd);
        return;
    }
    // With now at 12:10:00 and an age of 600 seconds the cutoff is 12:00:00: a folder changed at
    // that very moment goes, one changed a second later stays.
    const auto cutoff = now - age;
    while (const dirent *item = ::readdir(dir)) {
        const QString name = QFile::decodeName(item->d_name);
        const auto id = HistoryId::parse(name);
        // Only the canonical names this code gives its folders; anything else here is left alone.
        if (!id || HistoryId::canonical(*id) != name || !isOwnFolder(basefd, item->d_name))
            continue;
        struct stat st {};
        if (::fstatat(basefd, item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // A folder's modification time moves when an entry is added or removed, so it tells when
        // the copy was put there, not how old the capture is.
        const auto changed = TimePoint(std::chrono::duration_cast<TimePoint::duration>(
            std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
        if (changed <= cutoff)
            removeCopyFolder(basefd, item->d_name);
    }
    ::closedir(dir);
}

QMimeData *HistoryStore::dragProvider(const HistoryEntry &entry)
{
    auto *data = new QMimeData;
    const auto copy = HistoryDragCopies::makeCopy(
        m_dragFolder, imagePath(entry.id), ImageOutput::fileName(false, entry.dateTime().toLocalTime()), m_now());
    // On failure the data comes back without a URL rather than as null, so the caller gets an
    // object either way. It has no parent, so whoever receives it must take ownership.
    if (copy)
        data->setUrls({QUrl::fromLocalFile(*copy)});
    return data;
}
