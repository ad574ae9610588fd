#include "MovieFile.h"

#include "Files/FileToolkit.h"
#include "Logging/Logging.h"
#include "RecordingExport/MovieDecoder.h"

#include <array>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace MovieFile {

namespace {

uint64_t bigEndian(const unsigned char *bytes, int count)
{
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

} // namespace

std::optional<Info> read(const QString &path)
{
    MovieDecoder decoder;
    if (!decoder.open(path, 1))
        return std::nullopt;
    return Info{decoder.size(), decoder.duration()};
}

bool cutToWhole(const QString &path)
{
    FileToolkit::Descriptor file(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    struct stat about {};
    if (!file.isOpen() || ::fstat(file.get(), &about) != 0 || !S_ISREG(about.st_mode)) {
        qCWarning(lcRecording) << "cannot open the movie" << path << "to make it whole:" << FileToolkit::Status::lastError();
        return false;
    }
    // Top-level boxes, each a size and a type: the header (ftyp, moov), then a moof and its mdat
    // per fragment, and an index of the fragments once the movie was finished.
    const auto size = uint64_t(about.st_size);
    uint64_t at = 0, whole = 0;
    bool header = false;
    while (at + 8 <= size) {
        std::array<unsigned char, 16> head{};
        const size_t headSize = at + 16 <= size ? 16 : 8;
        if (::pread(file.get(), head.data(), headSize, off_t(at)) != ssize_t(headSize))
            break;
        uint64_t boxSize = bigEndian(head.data(), 4);
        uint64_t headerSize = 8;
        if (boxSize == 1) {
            if (headSize < 16)
                break;
            boxSize = bigEndian(head.data() + 8, 8);
            headerSize = 16;
        } else if (boxSize == 0) {
            boxSize = size - at; // up to the end of the file
        }
        if (boxSize < headerSize || boxSize > size - at)
            break;
        const QByteArray type(reinterpret_cast<const char *>(head.data()) + 4, 4);
        header = header || type == "moov";
        // A fragment is whole once its data follows its index.
        if (type != "moof")
            whole = at + boxSize;
        at += boxSize;
    }
    if (!header) {
        qCWarning(lcRecording) << "the movie" << path << "has no whole header";
        return false;
    }
    if (whole < size) {
        if (::ftruncate(file.get(), off_t(whole)) != 0) {
            qCWarning(lcRecording) << "cannot cut the movie" << path << "after its last whole fragment:"
                                   << FileToolkit::Status::lastError();
            return false;
        }
        qCInfo(lcRecording) << "the movie" << path << "was cut off; kept" << whole << "of" << size << "bytes";
    }
    return true;
}

} // namespace MovieFile
