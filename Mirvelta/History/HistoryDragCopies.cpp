#include "History/HistoryDragCopies.h"

#include "History/HistoryEntry.h"
#include "History/HistoryFiles.h"
#include "History/HistoryStore.h"
#include "Output/ImageOutput.h"

#include <dirent.h>
#include <fcntl.h>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only a real directory of ours is used, never a link to one.
bool isOwnFolder(int dirfd, const char *name)
{
    struct stat st {};
    return ::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

bool prepareBase(const QString &base)
{
    const QByteArray name = QFile::encodeName(base);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0 && !isOwnFolder(AT_FDCWD, name.constData()))
        return false;
    return HistoryFiles::makePrivateFolder(base) && isOwnFolder(AT_FDCWD, name.constData());
}

bool isCopyName(const char *name)
{
    const QString n = QFile::decodeName(name);
    return n.endsWith(QStringLiteral(".png")) || HistoryFiles::isTemporaryName(n);
}

// Deletes the PNG copies in one per-drag folder, then the folder if nothing else is left in it.
void removeCopyFolder(int basefd, const char *name)
{
    const int fd = ::openat(basefd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (const dirent *item = ::readdir(dir)) {
        struct stat st {};
        if (isCopyName(item->d_name) && ::fstatat(fd, item->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(st.st_mode))
            ::unlinkat(fd, item->d_name, 0);
    }
    ::closedir(dir);
    ::unlinkat(basefd, name, AT_REMOVEDIR);
}

} // namespace

QString HistoryDragCopies::defaultFolder()
{
    return HistoryFiles::userTemporaryFolder() + QStringLiteral("/Mirvelta Drag");
}

std::optional<QString> HistoryDragCopies::makeCopy(const QString &base, const QString &source, const QString &name,
                                                   TimePoint now)
{
    removeOlderThan(base, std::chrono::seconds(600), now);
    if (!prepareBase(base))
        return std::nullopt;
    const QString folder = base + u'/' + HistoryId::canonical(QUuid::createUuid());
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0)
        return std::nullopt;
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    const QString destination = folder + u'/' + name + QStringLiteral(".png");
    if (!HistoryFiles::writeAtomically(destination, bytes, false))
        return std::nullopt;
    return destination;
}

void HistoryDragCopies::removeOlderThan(const QString &base, std::chrono::seconds age, TimePoint now)
{
    const int basefd = ::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (basefd < 0)
        return;
    struct stat baseStat {};
    DIR *dir = ::fstat(basefd, &baseStat) == 0 && baseStat.st_uid == ::geteuid() ? ::fdopendir(basefd) : nullptr;
    if (!dir) {
        ::close(basefd);
        return;
    }
    const auto cutoff = now - age;
    while (const dirent *item = ::readdir(dir)) {
        const QString name = QFile::decodeName(item->d_name);
        const auto id = HistoryId::parse(name);
        // Only the canonical names this code gives its folders; anything else here is left alone.
        if (!id || HistoryId::canonical(*id) != name || !isOwnFolder(basefd, item->d_name))
            continue;
        struct stat st {};
        ::fstatat(basefd, item->d_name, &st, AT_SYMLINK_NOFOLLOW);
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
    if (copy)
        data->setUrls({QUrl::fromLocalFile(*copy)});
    return data;
}
