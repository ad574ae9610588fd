#pragma once

#include <fcntl.h>
#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <sys/types.h>

class QDebug;
class TemporaryRecord;

// Every file the app and the tool write, and every folder they keep private, goes through here.
// Files are never written in place: a hidden temporary in the target's folder is written, synced
// and renamed over the name, or onto it only while the name is free.
//
// The error policy is the same for every call: nothing throws and nothing is shown. A call returns
// a Status holding the system's error number of the step that failed; the caller knows what the
// file is for and logs or shows that. What a call absorbs itself (a temporary it could not remove,
// a folder it could not sync) it logs under lcFiles.
//
// Calls that take a folder descriptor work relative to it (*at() calls), so a folder checked once
// cannot be swapped for another afterwards; AT_FDCWD with a path works the same as the path alone.
namespace FileToolkit {

// Not a system error number: a file the user named is a device, a FIFO or a socket, which is never
// written over. Status::description() knows it.
inline constexpr int notRegularFile = 0x10000;

class [[nodiscard]] Status {
public:
    Status() = default;
    static Status failure(int error) { return Status(error); }
    // The calling thread's errno.
    static Status lastError();

    bool ok() const { return m_error == 0; }
    explicit operator bool() const { return ok(); }
    int error() const { return m_error; }
    // The system's own text for the error (ours for notRegularFile).
    QString description() const;

private:
    explicit Status(int error) : m_error(error) {}
    int m_error = 0;
};
QDebug operator<<(QDebug debug, const Status &status);

// An owned file descriptor, closed when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor &&other) noexcept : m_fd(other.release()) {}
    Descriptor &operator=(Descriptor &&other) noexcept;
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    int release();
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

// What a write or a rename does with a file already under the target name. `replaceFile` is the
// rule for names the user gives: a regular file is replaced, a folder refused with EISDIR and
// anything else (a device, a FIFO, a socket, a link) with notRegularFile; a free name is taken
// only while it stays free.
enum class Existing { replace, keep, replaceFile };

// --- folders ---

// $HOME, else this user's entry in the password database.
QString homeFolder();
// Where the session manager makes each user's runtime folder.
inline constexpr char loginRuntimeRoot[] = "/run/user";
// $XDG_RUNTIME_DIR, cleaned, when it is an absolute path to an existing folder; without it, the
// login session's own runtime folder below `loginRoot` (see loginRuntimeFolder).
std::optional<QString> xdgRuntimeFolder(const QString &loginRoot = QString::fromLatin1(loginRuntimeRoot));
// <root>/<uid> when it is a real folder of ours with mode 0700: what the session manager makes for
// XDG_RUNTIME_DIR. Programs started with a bare environment (MCP clients do this) find the same
// folder as the app that way.
std::optional<QString> loginRuntimeFolder(const QString &root = QString::fromLatin1(loginRuntimeRoot));
// The per-user runtime folder: $XDG_RUNTIME_DIR, else ~/.mirvelta; never a shared /tmp name.
QString runtimeFolder();
// The app's state folder: $XDG_STATE_HOME/Mirvelta, else ~/.local/state/Mirvelta.
QString stateFolder();

// Creates what is missing of `path` (new folders 0700), then opens the folder itself without
// following a link there, requires a directory owned by this user and makes it 0700. A link,
// another kind of file or another owner give EACCES.
Status openPrivateFolder(const QString &path, Descriptor &folder);
Status makePrivateFolder(const QString &path);

// --- writing ---

// Writes every byte to a descriptor, going on after interruptions and short writes.
Status writeAll(int fd, QByteArrayView bytes);

// A hidden temporary file, written and synced beside the name it is meant for, that waits to be
// placed under a final name. Removed when the object goes unless it was placed. The folder
// descriptor, when one is given, must stay open for the object's life.
// With a record, the temporary's path is noted there before it is created and dropped once it is
// placed or removed, so that a process killed meanwhile leaves nothing unknown behind.
class PendingFile {
public:
    PendingFile(int folder, const QString &name, QByteArrayView bytes, mode_t mode = 0600,
                TemporaryRecord *record = nullptr);
    explicit PendingFile(const QString &path, QByteArrayView bytes, mode_t mode = 0600,
                         TemporaryRecord *record = nullptr)
        : PendingFile(AT_FDCWD, path, bytes, mode, record)
    {}
    ~PendingFile();
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    // How the write went; nothing can be placed after a failed one.
    Status written() const { return m_written; }
    // Renames the temporary to `name`, in the same folder, and syncs the folder. On failure the
    // temporary stays, so another name can be tried.
    Status place(const QString &name, Existing existing);
    const QString &temporaryName() const { return m_temporary; }

private:
    int m_folder;
    TemporaryRecord *m_record;
    QString m_temporary;
    QString m_recorded; // the temporary's absolute path, as the record knows it
    Status m_written;
    bool m_placed = false;
};

// PendingFile in one call: the target holds the old bytes or the new ones, never a mix, and no
// temporary is left behind. With Existing::keep a file under that name makes it fail with EEXIST.
Status writeAtomically(int folder, const QString &name, QByteArrayView bytes, Existing existing = Existing::replace,
                       mode_t mode = 0600);
inline Status writeAtomically(const QString &path, QByteArrayView bytes, Existing existing = Existing::replace,
                              mode_t mode = 0600)
{
    return writeAtomically(AT_FDCWD, path, bytes, existing, mode);
}

// The hidden name of a file that a writer of its own (a movie encoder) makes beside its target:
// ".mirvelta-<UUID>.<extension>".
QString hiddenTemporaryName(const QString &extension);
// Whether a file name is one of the hidden temporaries above (left behind by a crash).
bool isTemporaryName(const QString &fileName);
// Removes the temporaries that interrupted writes left in a folder. Fails only when the folder
// cannot be read; a temporary that cannot be removed is logged and passed over.
Status removeTemporaries(const QString &folder);

// --- renaming and removing ---

// Renames within one file system, doing with a file under the new name what `existing` says.
Status renameTo(int fromFolder, const QString &from, int toFolder, const QString &to, Existing existing);

// Renames within one file system, never over an existing file (EEXIST). Where the file system has
// no such rename, a hard link stands in, and without hard links an exclusively created placeholder.
Status renameNoReplace(int fromFolder, const QString &from, int toFolder, const QString &to);
inline Status renameNoReplace(const QString &from, const QString &to)
{
    return renameNoReplace(AT_FDCWD, from, AT_FDCWD, to);
}

// Moves `from` into `folder` as `fileName`, never over an existing file: a taken name gets a space
// and 8 random characters before its extension. Across file systems a hidden copy beside the target
// is placed instead and `from` removed. `placed` is the final path on success.
Status placeUnderFreeName(const QString &from, const QString &folder, const QString &fileName, QString &placed);

// Removes a file; one that is already gone is no failure.
Status removeFile(int folder, const QString &name);
inline Status removeFile(const QString &path) { return removeFile(AT_FDCWD, path); }

// --- files the user names ---

// A file the user named to be written, followed through symbolic links to the name that is
// written: its folder, held open, and the name in it. A link that points nowhere leads to where it
// points when that folder exists. What the name holds must be a regular file or nothing: a folder
// gives EISDIR, anything else notRegularFile. A missing folder gives ENOENT.
class UserTarget {
public:
    Status resolve(const QString &path);

    int folder() const { return m_folder.get(); }
    const QString &folderPath() const { return m_folderPath; }
    const QString &name() const { return m_name; }
    QString path() const;
    // The permissions a new file there is made with: those of the file it replaces, else `mode`.
    mode_t modeFor(mode_t mode) const { return m_mode.value_or(mode); }

private:
    Descriptor m_folder;
    QString m_folderPath;
    QString m_name;
    std::optional<mode_t> m_mode;
};

// Writes a file the user named: the link is followed, a regular file replaced atomically (keeping
// its permissions), and nothing but a regular file is ever written over (see UserTarget).
Status writeUserFile(const QString &path, QByteArrayView bytes, mode_t mode = 0666, TemporaryRecord *record = nullptr);

// --- reading ---

// Reads exactly `size` bytes, going on after interruptions and short reads; a file that ends
// first gives ENODATA.
Status readExactly(int fd, void *buffer, size_t size);

// The whole of a regular file, at most `limit` bytes: a missing file gives ENOENT, a longer one
// EFBIG, a folder EISDIR and any other kind of file EINVAL (it is opened without waiting, so a
// FIFO put in its place cannot hold the caller).
Status readWholeFile(int folder, const QString &name, qsizetype limit, QByteArray &bytes);
inline Status readWholeFile(const QString &path, qsizetype limit, QByteArray &bytes)
{
    return readWholeFile(AT_FDCWD, path, limit, bytes);
}

// --- locking ---

// Takes an exclusive lock (flock) on a lock file in a folder, creating it 0600 without following a
// link; EWOULDBLOCK when another process holds it. The lock lasts as long as the descriptor.
Status lockExclusively(int folder, const QString &name, Descriptor &lock);

} // namespace FileToolkit
