#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QString>

class QIODevice;

// Why a file named by a command could not be used; the English message is the reply's `error`.
class ImageFileError : public std::exception {
public:
    enum class Kind { notFound, unreadable, tooLarge };

    static ImageFileError notFound(const QString &path);
    static ImageFileError unreadable(const QString &path);
    static ImageFileError tooLarge(int64_t width, int64_t height);

    const char *what() const noexcept override { return m_what.constData(); }

    const Kind kind;
    const QString message;

private:
    ImageFileError(Kind kind, QString message);
    QByteArray m_what;
};

// Opens an image file that a client named by path. The file is opened once and every check runs on
// that descriptor: only regular files, at most maxFileBytes, decoded only by the still-image codecs
// below, and refused by the size its header claims before any pixel is decoded. Blocking: callers
// run it off the main thread.
namespace ImageFileLoader {

inline constexpr int64_t maxDimension = 16384;
inline constexpr int64_t maxPixels = 64000000;
inline constexpr int64_t maxFileBytes = 268435456;

// Past the limits above: more pixels on a side or in all than a picture may have to be decoded.
bool exceedsLimits(int64_t width, int64_t height);

struct Loaded {
    QImage image; // as stored, not turned
    int orientation = 1; // EXIF orientation 1-8
    std::optional<double> dpi;
};

Loaded loadWithMetadata(const QString &path);
// The pixels turned upright by the file's orientation; sides exchanged for 5-8.
Loaded loadUpright(const QString &path);

// Decoding only: `path` names the source in errors. What loadWithMetadata does after the file checks.
Loaded decode(QIODevice &device, const QString &path);

// Horizontal dots per inch from a PNG's pHYs chunk or a JPEG's JFIF header; none when the file
// records no physical size. Reads from the device's start and leaves it there.
std::optional<double> resolution(QIODevice &device);

// The turn that brings a stored image upright, for an EXIF orientation, as Qt's readers name it.
QImageIOHandler::Transformations transformation(int orientation);

// The stored image turned upright for an EXIF orientation.
QImage upright(const QImage &image, int orientation);

} // namespace ImageFileLoader
