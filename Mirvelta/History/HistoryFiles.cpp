/*
 * Gathers what the history needs from the disk itself: PNG size and density, a file's age, and the
 * folder lock. HistoryStore rebuilds an entry from readPngHeader and creationTime when an image
 * has none in the index. The header reader walks the file chunk by chunk and stops before the
 * pixel data.
 */
#include "History/HistoryFiles.h"

#include "Logging/Logging.h"

#include <cerrno>
#include <cmath>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

using FileToolkit::readExactly;

namespace {

// Bytes 00 00 01 2C give 300. Widening before the shift keeps a high top byte out of the sign bit
// of int.
quint32 bigEndian(const uchar *p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }

} // namespace

std::optional<HistoryFiles::PngHeader> HistoryFiles::readPngHeader(const QString &path)
{
    const FileToolkit::Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.isOpen()) {
        const FileToolkit::Status failed = FileToolkit::Status::lastError();
        qCWarning(lcHistory) << "could not open" << path << failed;
        return std::nullopt;
    }
    static const uchar signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Signature, chunk length and type, IHDR data, checksum: 33 bytes, which leaves the file
    // position at the next chunk.
    uchar head[8 + 8 + 13 + 4];
    if (!readExactly(fd.get(), head, sizeof head) || !std::equal(signature, signature + 8, head)
        || bigEndian(head + 8) != 13 || !std::equal(head + 12, head + 16, reinterpret_cast<const uchar *>("IHDR")))
        return std::nullopt;
    const quint32 w = bigEndian(head + 16), h = bigEndian(head + 20);
    if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff)
        return std::nullopt;
    PngHeader header{qint64(w), qint64(h), std::nullopt};
    // The density chunk must come before the image data; look no further than that.
    for (int chunk = 0; chunk < 64; ++chunk) {
        uchar lengthAndType[8];
        // A file that ends early still returns its size, just without a density.
        if (!readExactly(fd.get(), lengthAndType, 8))
            break;
        const quint32 length = bigEndian(lengthAndType);
        const QByteArray type(reinterpret_cast<const char *>(lengthAndType + 4), 4);
        if (type == "IDAT" || type == "IEND" || length > 0x7fffffff)
            break;
        if (type == "pHYs" && length == 9) {
            uchar phys[9];
            // Unit 1 is pixels per metre; otherwise the chunk gives only an aspect ratio. 5669 *
            // 0.0254 = 143.99 rounds to 144, which HistoryStore turns into scale 2.
            if (readExactly(fd.get(), phys, 9) && phys[8] == 1)
                header.dotsPerInch = std::round(double(bigEndian(phys)) * 0.0254);
            break;
        }
        // The extra 4 bytes are the chunk's checksum.
        if (::lseek(fd.get(), off_t(length) + 4, SEEK_CUR) < 0)
            break;
    }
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
    // A failure is only logged and the constructor still completes, so callers must ask isHeld().
    const FileToolkit::Status locked =
        FileToolkit::lockExclusively(AT_FDCWD, folder + QStringLiteral("/.lock"), m_lock);
    if (locked.error() == EWOULDBLOCK)
        qCInfo(lcHistory) << "another instance owns the history in" << folder << "; reading it only";
    else if (!locked)
        qCWarning(lcHistory) << "could not lock the history folder" << folder << locked;
}
