#pragma once

#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

// File work of the history: private folders, atomic writes, the folder lock and the PNG facts that
// recovery needs without decoding pixels.
namespace HistoryFiles {

// The per-user temporary folder: $XDG_RUNTIME_DIR, else ~/.mirvelta; never a shared /tmp name.
QString userTemporaryFolder();

// Creates the folder and missing parents (new ones 0700) and makes the folder itself 0700.
// False when it is not a directory of ours in the end.
bool makePrivateFolder(const QString &path);

// Writes a file 0600 through a temporary name in the same folder that is synced and renamed into
// place, so a reader sees the old or the new content, never a mix. With `replace` false an
// existing file is kept and the write fails.
bool writeAtomically(const QString &path, QByteArrayView bytes, bool replace = true);
// Whether a file name is one of writeAtomically's temporaries (left behind by a crash).
bool isTemporaryName(const QString &fileName);

// Renames within one file system, never over an existing file.
bool renameNoReplace(const QString &from, const QString &to);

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
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;
    bool isHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace HistoryFiles
