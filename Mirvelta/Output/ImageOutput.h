#pragma once

#include "Output/ImageFormat.h"

#include <exception>
#include <optional>
#include <QByteArray>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFuture>
#include <QImage>
#include <QString>

class QThreadPool;

// The one place where capture images become bytes, files or clipboard contents. Encoders are pure
// and run on any thread; file writes run one at a time on the output queue; the clipboard is
// touched on the main thread only. Failures are thrown, never shown.
namespace ImageOutput {

// What the clipboard and the history encode besides the user's file formats.
enum class ContentType { png, tiff };

// A file that could not be written or moved into place. The text names the file and carries the
// system's own description of the cause.
class FileError : public std::exception {
public:
    FileError(const QString &path, int error);
    QString message() const { return m_message; }
    int error() const { return m_error; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
    int m_error;
};

// --- encoders (throw CaptureFailure::encodingFailed) ---

// The resolution written with PNG, TIFF and JPEG files: max(scale, 1) × 72 dots per inch.
double dotsPerInch(double scale);
// PNG, or LZW-compressed TIFF, carrying the resolution.
QByteArray encode(const QImage &image, double scale, ContentType type = ContentType::png);
// A file in that format; never falls back to another format.
QByteArray encode(const QImage &image, double scale, ImageFormat format);
// Transparent and translucent pixels come out composed over opaque white.
QByteArray jpeg(const QImage &image, double scale);
// Lossy WebP of an sRGB image at most 16383 pixels on each side; carries no resolution.
QByteArray webp(const QImage &image);

// --- file names ---

// "截图 " or "长截图 " (translated) and the local time as yyyy-MM-dd HH.mm.ss.SSS in Western digits.
QString fileName(bool isLong, const QDateTime &date = QDateTime::currentDateTime());

// --- saving ---

// Where dialogs start when no folder is known: the user's desktop folder, when it exists.
std::optional<QString> desktopFolder();

struct Saved {
    QString file; // the file written; its extension is that of the format actually used
    QByteArray png; // the bytes written when the file is a PNG, else empty
};

// The serial queue every file write runs on, in the order asked for.
QThreadPool &queue();

// Writes into `folder` under a new name, never replacing a file: a hidden temporary name first,
// then a move that fails on an existing name, retried once with an 8-digit suffix. A format that
// cannot hold the image falls back to PNG.
QFuture<Saved> save(const QImage &image, double scale, const QString &folder, bool isLong,
                    ImageFormat format = ImageFormat::png);
// The same, synchronous, with the date of the name given (the queue's work item).
Saved saveNow(const QImage &image, double scale, const QString &folder, bool isLong, ImageFormat format,
              const QDateTime &date);

// Where a Save As file goes and in which format: a typed extension that names a format able to
// hold the image wins; otherwise `format` (the chosen type), and the name gets that extension,
// replacing an image extension the app cannot write there and added to anything else.
struct SaveAsTarget {
    QString path;
    ImageFormat format;
};
SaveAsTarget saveAsTarget(const QString &chosen, ImageFormat format, QSize pixels);

// Asks for a name in a modal save dialog (called on the main thread, which it does not block), then
// encodes and writes on the queue, replacing a file the user agreed to replace. None when the
// user cancelled.
QFuture<std::optional<QString>> saveAs(const QImage &image, double scale, const std::optional<QString> &startingIn,
                                       ImageFormat format = ImageFormat::png);

// At quit: runs the event loop until the saves under way, and what their results set off on this
// thread (the toast, the history), are done, or until `deadline`; false when a save still runs.
// A save cut off that way leaves its temporary to the record (Files/TemporaryRecord.h). GUI thread.
bool waitForSaves(QDeadlineTimer deadline);

// --- clipboard ---

// Encodes PNG off the main thread, then puts it on the clipboard, which offers `image/png` and
// `image/tiff` as one item; returns the PNG bytes. An encoding failure leaves the clipboard as it was.
QFuture<QByteArray> copy(const QImage &image, double scale);
// Puts stored PNG bytes on the clipboard unchanged, offered as TIFF too.
QFuture<void> copy(const QByteArray &png, double scale);
// Replaces the clipboard with `image/png` and `image/tiff` (made from the PNG when a program asks
// for it); main thread. Throws clipboardUnavailable.
void put(const QByteArray &png, double scale);
// Replaces the clipboard with plain text; main thread. Throws clipboardUnavailable.
void copyText(const QString &text);

} // namespace ImageOutput
