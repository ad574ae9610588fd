#pragma once

#include "Files/FileToolkit.h"

#include <optional>
#include <QDateTime>
#include <QString>

// What the history needs of its files beyond the file toolkit: the folder lock, and the PNG facts
// that recovery needs without decoding pixels.
namespace HistoryFiles {

struct PngHeader {
    qint64 width = 0;
    qint64 height = 0;
    std::optional<double> dotsPerInch; // horizontal, rounded to a whole number
};
// Reads the signature, the image header and the density chunk; none when the file is no PNG.
std::optional<PngHeader> readPngHeader(const QString &path);

// Birth time where the file system keeps one, else the last modification.
QDateTime creationTime(const QString &path);

// An exclusive lock on a folder (flock on its ".lock" file), held for the object's life.
class FolderLock {
public:
    explicit FolderLock(const QString &folder);
    bool isHeld() const { return m_lock.isOpen(); }

private:
    FileToolkit::Descriptor m_lock;
};

} // namespace HistoryFiles
