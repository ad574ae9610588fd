#include "Commands/ImageFileLoader.h"

#include "Commands/CommandMessages.h"
#include "Logging/Logging.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <mutex>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QTransform>
#include <sys/stat.h>
#include <unistd.h>

ImageFileError::ImageFileError(Kind kind, QString message)
    : kind(kind), message(std::move(message)), m_what(this->message.toUtf8())
{}

ImageFileError ImageFileError::notFound(const QString &path)
{
    return ImageFileError(Kind::notFound, QStringLiteral("No file at ") + path + QLatin1Char('.'));
}

ImageFileError ImageFileError::unreadable(const QString &path)
{
    return ImageFileError(Kind::unreadable, CommandMessages::unreadableImage(path));
}

ImageFileError ImageFileError::tooLarge(int64_t width, int64_t height)
{
    return ImageFileError(Kind::tooLarge, QStringLiteral("The image (%1×%2) exceeds the maximum supported size (%3 px "
                                                         "per side, %4 MP).")
                                              .arg(width)
                                              .arg(height)
                                              .arg(ImageFileLoader::maxDimension)
                                              .arg(ImageFileLoader::maxPixels / 1000000));
}

namespace ImageFileLoader {

namespace {

void validateDimensions(int64_t width, int64_t height, const QString &path)
{
    if (width < 1 || height < 1)
        throw ImageFileError::unreadable(path);
    if (exceedsLimits(width, height))
        throw ImageFileError::tooLarge(width, height);
}

// Still-image codecs only: no plugin that reads other files or runs a decoder nobody audited here.
bool isAllowedFormat(const QByteArray &format)
{
    static const std::array<QByteArray, 8> allowed{"png", "jpeg", "jpg", "webp", "tiff", "tif", "bmp", "gif"};
    return std::find(allowed.begin(), allowed.end(), format.toLower()) != allowed.end();
}

// Indexed by EXIF orientation: 1 up, 2 mirrored, 3 down, 4 flipped, 5-8 turned a quarter.
constexpr std::array<QImageIOHandler::Transformation, 9> turns{
    QImageIOHandler::TransformationNone,     QImageIOHandler::TransformationNone,
    QImageIOHandler::TransformationMirror,   QImageIOHandler::TransformationRotate180,
    QImageIOHandler::TransformationFlip,     QImageIOHandler::TransformationFlipAndRotate90,
    QImageIOHandler::TransformationRotate90, QImageIOHandler::TransformationMirrorAndRotate90,
    QImageIOHandler::TransformationRotate270};

int exifOrientation(QImageIOHandler::Transformations t)
{
    for (int orientation = 2; orientation <= 8; ++orientation)
        if (t == turns[size_t(orientation)])
            return orientation;
    return 1;
}

uint32_t bigEndian32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return uint32_t(u[0]) << 24 | uint32_t(u[1]) << 16 | uint32_t(u[2]) << 8 | uint32_t(u[3]);
}

uint16_t bigEndian16(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return uint16_t(u[0] << 8 | u[1]);
}

// A PNG keeps its resolution in whole dots per metre, so a whole number of dots per inch comes
// back a little off: 144 dpi is stored as 5669 per metre, which is 143.99. The stored figure is
// within one of the exact one, so the one whole dpi that close is the one meant.
double dotsPerInch(uint32_t perMetre)
{
    const double dpi = perMetre * 0.0254;
    const double whole = std::round(dpi);
    return std::abs(dpi - whole) <= 0.0254 ? whole : dpi;
}

std::optional<double> pngResolution(QIODevice &device)
{
    // Chunks up to the first IDAT; pHYs must come before it.
    qint64 at = 8;
    for (int chunks = 0; chunks < 4096; ++chunks) {
        if (!device.seek(at))
            return std::nullopt;
        const QByteArray head = device.read(8);
        if (head.size() < 8)
            return std::nullopt;
        const uint32_t length = bigEndian32(head.constData());
        const QByteArray type = head.mid(4, 4);
        if (type == "IDAT" || type == "IEND" || length > 0x7fffffffu)
            return std::nullopt;
        if (type == "pHYs") {
            const QByteArray data = device.read(9);
            if (length != 9 || data.size() < 9 || data[8] != 1)
                return std::nullopt; // unit 0 gives only an aspect ratio
            const uint32_t perMetre = bigEndian32(data.constData());
            if (perMetre == 0)
                return std::nullopt;
            return dotsPerInch(perMetre);
        }
        at += 12 + qint64(length);
    }
    return std::nullopt;
}

// libpng allocates a chunk's declared length before reading it, so a few hundred bytes could
// ask for two gigabytes. A chunk that runs past the end of the file fails the decoding anyway;
// refuse it first.
bool pngChunksFitFile(QIODevice &device)
{
    const qint64 size = device.size();
    qint64 at = 8;
    for (int chunks = 0; chunks < 1000000; ++chunks) {
        if (at + 8 > size || !device.seek(at))
            return true; // what is left is too short for a chunk: the decoder judges it
        const QByteArray head = device.read(8);
        if (head.size() < 8)
            return true;
        const uint32_t length = bigEndian32(head.constData());
        if (length > 0x7fffffffu || at + 12 + qint64(length) > size)
            return false;
        if (head.mid(4, 4) == "IEND")
            return true;
        at += 12 + qint64(length);
    }
    return false; // no picture needs a million chunks
}

std::optional<double> jfifResolution(const QByteArray &head)
{
    // SOI, then an APP0 segment "JFIF\0" with version, units and densities.
    if (head.size() < 18 || head.mid(6, 5) != QByteArray("JFIF\0", 5))
        return std::nullopt;
    const int units = static_cast<unsigned char>(head[13]);
    const double x = bigEndian16(head.constData() + 14);
    if (x <= 0)
        return std::nullopt;
    if (units == 1)
        return x;
    if (units == 2)
        return x * 2.54;
    return std::nullopt;
}

void raiseAllocationLimit()
{
    // The largest image allowed, 64 MP at four bytes a pixel, must not be refused by Qt's own limit.
    static std::once_flag once;
    std::call_once(once, [] {
        if (QImageReader::allocationLimit() < 300)
            QImageReader::setAllocationLimit(300);
    });
}

} // namespace

bool exceedsLimits(int64_t width, int64_t height)
{
    // The product only once both sides are known to be small enough not to overflow.
    return width > maxDimension || height > maxDimension || width * height > maxPixels;
}

std::optional<double> resolution(QIODevice &device)
{
    if (!device.seek(0))
        return std::nullopt;
    const QByteArray head = device.read(32);
    std::optional<double> dpi;
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        dpi = pngResolution(device);
    else if (head.startsWith("\xff\xd8\xff\xe0"))
        dpi = jfifResolution(head);
    device.seek(0);
    return dpi;
}

Loaded decode(QIODevice &device, const QString &path)
{
    raiseAllocationLimit();
    Loaded loaded;
    loaded.dpi = resolution(device);

    QImageReader reader(&device);
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format.isEmpty() || !isAllowedFormat(format)) {
        qCInfo(lcCommands) << "refused an image file in format" << format;
        throw ImageFileError::unreadable(path);
    }
    if (format == "png") {
        const bool fits = pngChunksFitFile(device);
        device.seek(0);
        if (!fits) {
            qCInfo(lcCommands) << "refused a PNG file whose chunks claim more than the file holds";
            throw ImageFileError::unreadable(path);
        }
    }
    // The header's size, before anything is decoded.
    const QSize claimed = reader.size();
    if (claimed.isValid())
        validateDimensions(claimed.width(), claimed.height(), path);

    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        qCInfo(lcCommands) << "could not decode an image file:" << reader.errorString();
        throw ImageFileError::unreadable(path);
    }
    validateDimensions(image.width(), image.height(), path);
    loaded.orientation = exifOrientation(reader.transformation());
    loaded.image = std::move(image);
    return loaded;
}

Loaded loadWithMetadata(const QString &path)
{
    // One descriptor for every check and the decoding, so nothing can be swapped in between; a FIFO
    // opened without blocking is refused by its type, never read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG || error == EISDIR)
            throw ImageFileError::notFound(path);
        qCInfo(lcCommands) << "could not open an image file:" << strerror(error);
        throw ImageFileError::unreadable(path);
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw ImageFileError::unreadable(path);
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        throw ImageFileError::notFound(path);
    if (S_ISDIR(status.st_mode))
        throw ImageFileError::notFound(path);
    if (!S_ISREG(status.st_mode) || status.st_size > maxFileBytes)
        throw ImageFileError::unreadable(path);
    return decode(file, path);
}

QImageIOHandler::Transformations transformation(int orientation)
{
    return orientation >= 1 && orientation <= 8 ? turns[size_t(orientation)] : QImageIOHandler::TransformationNone;
}

QImage upright(const QImage &image, int orientation)
{
    if (orientation < 2 || orientation > 8)
        return image;
    QImage turned;
    if (orientation == 8) {
        turned = image.transformed(QTransform().rotate(270));
    } else {
        const bool mirror = orientation == 2 || orientation == 3 || orientation == 7;
        const bool flip = orientation == 3 || orientation == 4 || orientation == 5;
        turned = image.mirrored(mirror, flip);
        if (orientation >= 5)
            turned = turned.transformed(QTransform().rotate(90));
    }
    // Grey and indexed sources come out as 8-bit RGBA in sRGB; RGB ones keep their colour space.
    turned = turned.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!turned.colorSpace().isValid())
        turned.setColorSpace(QColorSpace::SRgb);
    return turned;
}

Loaded loadUpright(const QString &path)
{
    Loaded loaded = loadWithMetadata(path);
    if (loaded.orientation != 1) {
        loaded.image = upright(loaded.image, loaded.orientation);
        if (loaded.image.isNull())
            throw ImageFileError::unreadable(path);
        loaded.orientation = 1;
    }
    return loaded;
}

} // namespace ImageFileLoader
