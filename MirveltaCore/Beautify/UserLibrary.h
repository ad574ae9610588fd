#pragma once

#include <optional>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

// The user's own backdrop and frame pictures: copies of chosen files in the data folder, never
// written over an existing file. Runs off the GUI thread; reads only its arguments and the disk.
namespace UserLibrary {

struct ImportResult {
    std::optional<QString> added; // the file name of the last picture copied in
    QStringList rejected; // file names of chosen files that are no usable picture
    struct Oversized {
        QString name;
        QSize size; // as the file's header claims it
    };
    // Chosen pictures whose header claims more pixels than the image loader takes; never decoded.
    QList<Oversized> tooLarge;
    std::optional<QString> error; // the system's text for a folder or copy failure that ended the batch
};

// A chosen base name made fit for the library: "/" and "\" become "_", control characters go,
// leading dots go; empty comes back as `fallback`.
QString cleanName(const QString &baseName, const QString &fallback);

// The extension the copy keeps: the chosen file's, lower case, "png" when it has none; only
// letters and digits.
QString storedExtension(const QString &path);

// Both check the size a picture's header claims before they decode it, and decode it no larger
// than it will be drawn.

// Backdrops: each decodable picture is copied in under a new random name.
ImportResult addBackgrounds(const QStringList &paths, const QString &folder);

// Frames: each picture with a closed transparent screen is copied in under its own cleaned name,
// or that name followed by " 2", " 3", … when it is taken. Two imports at once never lose a file.
ImportResult importFrames(const QStringList &paths, const QString &folder);

// Moves a library file to the user's trash; the system's text when it could not.
std::optional<QString> moveToTrash(const QString &path);

} // namespace UserLibrary
