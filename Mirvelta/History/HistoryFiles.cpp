#include "History/HistoryFiles.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

bool writeAll(int fd, QByteArrayView bytes)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString randomTag()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString tag;
    for (int i = 0; i < 6; ++i)
        tag += QChar(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))]);
    return tag;
}

quint32 bigEndian(const uchar *p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }

bool readFully(int fd, uchar *buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

QString HistoryFiles::userTemporaryFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(u'/') && QFileInfo(runtime).isDir())
        return runtime;
    return QDir::homePath() + QStringLiteral("/.mirvelta");
}

bool HistoryFiles::makePrivateFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString partial;
    for (const QString &part : clean.split(u'/', Qt::SkipEmptyParts)) {
        partial += u'/' + part;
        if (::mkdir(encoded(partial).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    if (::stat(encoded(clean).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 07777) != 0700 && ::chmod(encoded(clean).constData(), 0700) != 0)
        return false;
    return true;
}

bool HistoryFiles::writeAtomically(const QString &path, QByteArrayView bytes, bool replace)
{
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    QString temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temporary = folder + QStringLiteral("/.") + target.fileName() + u'.' + randomTag() + QStringLiteral(".part");
        fd = ::open(encoded(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    bool moved = false;
    if (written && closed)
        moved = replace ? ::rename(encoded(temporary).constData(), encoded(path).constData()) == 0
                        : renameNoReplace(temporary, path);
    if (!moved) {
        ::unlink(encoded(temporary).constData());
        return false;
    }
    syncFolder(folder);
    return true;
}

bool HistoryFiles::isTemporaryName(const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\..+\.[A-Za-z0-9]{6}\.part$)"));
    return pattern.match(fileName).hasMatch();
}

bool HistoryFiles::renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray a = encoded(from), b = encoded(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without RENAME_NOREPLACE: a hard link fails on an existing name just the same.
    if (::link(a.constData(), b.constData()) != 0)
        return false;
    ::unlink(a.constData());
    return true;
}

std::optional<HistoryFiles::PngHeader> HistoryFiles::readPngHeader(const QString &path)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    static const uchar signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    uchar head[8 + 8 + 13 + 4];
    std::optional<PngHeader> header;
    if (readFully(fd, head, sizeof head) && std::equal(signature, signature + 8, head) && bigEndian(head + 8) == 13
        && std::equal(head + 12, head + 16, reinterpret_cast<const uchar *>("IHDR"))) {
        const quint32 w = bigEndian(head + 16), h = bigEndian(head + 20);
        if (w > 0 && h > 0 && w <= 0x7fffffff && h <= 0x7fffffff) {
            header = PngHeader{qint64(w), qint64(h), std::nullopt};
            // The density chunk must come before the image data; look no further than that.
            for (int chunk = 0; chunk < 64; ++chunk) {
                uchar lengthAndType[8];
                if (!readFully(fd, lengthAndType, 8))
                    break;
                const quint32 length = bigEndian(lengthAndType);
                const QByteArray type(reinterpret_cast<const char *>(lengthAndType + 4), 4);
                if (type == "IDAT" || type == "IEND" || length > 0x7fffffff)
                    break;
                if (type == "pHYs" && length == 9) {
                    uchar phys[9];
                    if (readFully(fd, phys, 9) && phys[8] == 1)
                        header->dotsPerInch = std::round(double(bigEndian(phys)) * 0.0254);
                    break;
                }
                if (::lseek(fd, off_t(length) + 4, SEEK_CUR) < 0)
                    break;
            }
        }
    }
    ::close(fd);
    return header;
}

QDateTime HistoryFiles::creationTime(const QString &path)
{
    const QFileInfo info(path);
    const QDateTime born = info.birthTime();
    return born.isValid() ? born : info.lastModified();
}

HistoryFiles::FolderLock::FolderLock(const QString &folder)
{
    m_fd =
        ::open(encoded(folder + QStringLiteral("/.lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

HistoryFiles::FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
