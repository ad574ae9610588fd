/*
 * Copies pictures the user chose into a library folder and moves them out to the trash. Backdrops
 * and frames share one import loop and differ only in two callbacks, one that judges the bytes and
 * one that proposes a name for each attempt. Each file is read into memory once, and the size
 * check, the judgement and the copy all work on those same bytes. An unusable file is noted and
 * skipped, while a folder or copy failure ends the batch.
 */
#include "Beautify/UserLibrary.h"

#include "Beautify/FrameImage.h"
#include "Commands/ImageFileLoader.h"
#include "Files/FileToolkit.h"
#include "Image/ScaledDecoder.h"
#include "Localization/SystemErrorText.h"
#include "Logging/Logging.h"

#include <cerrno>
#include <functional>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QUuid>

namespace UserLibrary {

namespace {

// Larger than any picture the decoders accept within their own limits.
constexpr qsizetype maxPictureBytes = 512ll * 1024 * 1024;
constexpr int maxNumber = 10000;

// A backdrop is usable when it decodes at all; a small scaled read keeps that cheap.
bool decodes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return false;
    // Scales the longer side down to 64 and never enlarges: 4096 × 2048 is read as 64 × 32. A thin
    // 8192 × 10 picture would get height 0, so each side is raised to at least 1.
    const double k = std::min(1.0, 64.0 / std::max(size.width(), size.height()));
    return !ScaledDecoder::read(reader, QSize(std::max(1, int(size.width() * k)), std::max(1, int(size.height() * k))))
                .isNull();
}

// The size the picture's header claims when that is past the image loader's limits; nothing is decoded.
std::optional<QSize> oversized(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QSize claimed = reader.size();
    // A header that gives no valid size is not reported here; such a file goes on to the accept
    // callback.
    if (claimed.isValid() && ImageFileLoader::exceedsLimits(claimed.width(), claimed.height()))
        return claimed;
    return std::nullopt;
}

// Copies every chosen file that `accept` takes, under the first name `nameFor` gives that is free.
ImportResult importAll(const QStringList &paths, const QString &folder,
                       const std::function<bool(const QByteArray &, const QString &)> &accept,
                       const std::function<QString(const QString &, int attempt)> &nameFor)
{
    ImportResult result;
    FileToolkit::Descriptor dir;
    if (const auto status = FileToolkit::openPrivateFolder(folder, dir); !status) {
        qCWarning(lcFiles) << "library folder" << folder << "could not be made:" << status;
        result.error = systemErrorText(status.error());
        return result;
    }
    for (const QString &path : paths) {
        const QString shown = QFileInfo(path).fileName();
        QByteArray bytes;
        // A file that cannot be read counts as rejected and does not stop the others.
        if (const auto read = FileToolkit::readWholeFile(path, maxPictureBytes, bytes); !read) {
            qCWarning(lcFiles) << "chosen picture" << path << "could not be read:" << read;
            result.rejected.append(shown);
            continue;
        }
        // Has to come before accept, which decodes the picture.
        if (const std::optional<QSize> size = oversized(bytes)) {
            qCWarning(lcFiles) << "chosen picture" << path << "claims" << *size << "pixels, past the limits";
            result.tooLarge.append({shown, *size});
            continue;
        }
        if (!accept(bytes, path)) {
            result.rejected.append(shown);
            continue;
        }
        // The bytes are written once; the loop below only retries the naming, so a taken name
        // costs no second write.
        FileToolkit::PendingFile pending(dir.get(), nameFor(path, 0), bytes);
        FileToolkit::Status placed = pending.written();
        QString name;
        for (int attempt = 0; placed.ok() && attempt < maxNumber; ++attempt) {
            name = nameFor(path, attempt);
            placed = pending.place(name, FileToolkit::Existing::keep);
            // Only EEXIST leads to another name. Any other failure leaves the loop with its status
            // intact and is reported below.
            if (placed.ok() || placed.error() != EEXIST)
                break;
            placed = {}; // taken: try the next name
        }
        // Files copied earlier in the batch stay in the folder, and added still names the last of
        // them.
        if (!placed) {
            qCWarning(lcFiles) << "picture" << path << "could not be copied into" << folder << ":" << placed;
            result.error = systemErrorText(placed.error());
            return result;
        }
        result.added = name;
    }
    return result;
}

} // namespace

// Works on UTF-16 units, dropping control characters and also invisible format characters such as
// direction marks. Surrogate halves pass, so emoji survive. For example, "..a/b" becomes "..a_b"
// and then "a_b".
QString cleanName(const QString &baseName, const QString &fallback)
{
    QString out;
    for (const QChar c : baseName) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            out.append(QLatin1Char('_'));
        else if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            out.append(c);
    }
    qsizetype dots = 0;
    while (dots < out.size() && out[dots] == QLatin1Char('.'))
        ++dots;
    out = out.mid(dots).trimmed();
    return out.isEmpty() ? fallback : out;
}

// One character outside ASCII letters and digits discards the whole suffix: "photo.JPG" gives
// "jpg", but "photo.j~g" gives "png".
QString storedExtension(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const QChar c : suffix)
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            return QStringLiteral("png");
    return suffix.isEmpty() ? QStringLiteral("png") : suffix;
}

ImportResult addBackgrounds(const QStringList &paths, const QString &folder)
{
    // The attempt number is ignored because each call draws a new UUID, so a retry gets a
    // different name anyway.
    return importAll(
        paths, folder, [](const QByteArray &bytes, const QString &) { return decodes(bytes); },
        [](const QString &path, int) {
            return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('.')
                   + storedExtension(path);
        });
}

ImportResult importFrames(const QStringList &paths, const QString &folder)
{
    return importAll(
        paths, folder,
        [](const QByteArray &bytes, const QString &path) {
            const QImage image = FrameImage::load(bytes, path);
            return !image.isNull() && FrameImage::screenRect(image).has_value();
        },
        [](const QString &path, int attempt) {
            // Only the last suffix is cut off: "My.Frame.png" keeps "My.Frame", and its second try
            // is "My.Frame 2.png". A file called just ".png" has an empty base and becomes
            // "Frame.png".
            const QString base = cleanName(QFileInfo(path).completeBaseName(), QStringLiteral("Frame"));
            const QString extension = storedExtension(path);
            return attempt == 0 ? base + QLatin1Char('.') + extension
                                : QStringLiteral("%1 %2.%3").arg(base).arg(attempt + 1).arg(extension);
        });
}

// An empty result means success; a value is the error text.
std::optional<QString> moveToTrash(const QString &path)
{
    QFile file(path);
    if (file.moveToTrash())
        return std::nullopt;
    qCWarning(lcFiles) << "library picture" << path << "could not be moved to the trash:" << file.errorString();
    return file.errorString();
}

} // namespace UserLibrary
