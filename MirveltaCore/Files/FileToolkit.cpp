/*
 * Finds the program's folders and reads, writes, renames, removes and locks files, handing back
 * each failure as a Status built from errno. Names are mostly taken relative to an open folder
 * descriptor, so a folder checked once stays the same folder for the calls after it. New content
 * travels one path: UserTarget::resolve settles where a user's path leads, PendingFile writes and
 * syncs a hidden temporary beside the target, and place renames it over. Renames that must not
 * overwrite go through renameNoReplace, which has two fallbacks for file systems lacking the
 * exclusive rename. The shape of temporary names is shared state of a kind: the functions that
 * make them and isTemporaryName must agree.
 */
#include "Files/FileToolkit.h"

#include "Files/TemporaryRecord.h"
#include "Logging/Logging.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <pwd.h>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace FileToolkit {

namespace {

// The bytes live in a temporary object, so constData() of a direct call is valid until the end of
// that full expression; keep the QByteArray in a variable when the pointer is needed for longer.
QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

// The folder part of a name ("" for a bare name) and the file name itself.
std::pair<QString, QString> split(const QString &name)
{
    // The slash stays with the folder part, so joining both halves restores the name: "a/b.txt"
    // gives "a/" and "b.txt", "/x" gives "/" and "x", and "a/" gives an empty file name.
    const qsizetype slash = name.lastIndexOf(u'/');
    if (slash < 0)
        return {QString(), name};
    return {name.left(slash + 1), name.mid(slash + 1)};
}

// isTemporaryName expects exactly six letters or digits here, so a change of length or alphabet
// has to be made in its pattern too.
QString randomTag()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString tag;
    // sizeof counts the terminating zero as well, hence the minus one: bounded(62) picks an index
    // from 0 to 61.
    for (int i = 0; i < 6; ++i)
        tag += QChar(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))]);
    return tag;
}

// A rename's durability depends on the folder's entry reaching the disk as well.
void syncFolderOf(int folder, const QString &name)
{
    const QString part = split(name).first;
    const int fd =
        ::openat(folder, part.isEmpty() ? "." : encoded(part).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure is logged and not returned, because the rename has already taken effect by the
    // time this runs.
    if (fd < 0 || ::fsync(fd) != 0) {
        const Status failed = Status::lastError();
        qCWarning(lcFiles) << "could not sync the folder of" << name << failed;
    }
    if (fd >= 0)
        ::close(fd);
}

// The path of a folder given as a descriptor (or the working folder).
QString pathOf(int folder)
{
    // AT_FDCWD is a marker and not an open descriptor, so it has no entry under /proc/self/fd to
    // read.
    if (folder == AT_FDCWD)
        return QDir::currentPath();
    return QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(folder)).symLinkTarget();
}

// The errors that mean the kernel or file system does not offer the operation, as opposed to
// refusing this one; renameNoReplace goes on to its next method for them.
bool lacksTheCall(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

} // namespace

// Reads errno, so it must come directly after the failed call, before logging or cleaning up can
// overwrite it.
Status Status::lastError() { return Status(errno); }

QString Status::description() const
{
    if (ok())
        return QStringLiteral("no error");
    if (m_error == notRegularFile)
        return QStringLiteral("Not a regular file");
    return qt_error_string(m_error);
}

QDebug operator<<(QDebug debug, const Status &status)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "(" << status.description() << ", errno " << status.error() << ")";
    return debug;
}

// The descriptor held so far is closed and the other object is left with -1, so a descriptor keeps
// a single owner.
Descriptor &Descriptor::operator=(Descriptor &&other) noexcept
{
    if (this != &other)
        reset(other.release());
    return *this;
}

// Gives up ownership without closing: the caller has to close the result. PendingFile uses this to
// see what close itself returns.
int Descriptor::release() { return std::exchange(m_fd, -1); }

void Descriptor::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

// --- folders ---

QString homeFolder()
{
    const char *home = std::getenv("HOME");
    if (home && *home)
        return QFile::decodeName(home);
    // sysconf gives -1 when it has no suggestion, and 16384 bytes are used then. The buffer
    // doubles while the entry does not fit, up to 1 MiB; if it still does not fit, `found` stays
    // null and the warning below is reached. The entry's strings lie inside the buffer, so they
    // are decoded before it goes away.
    const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? size_t(hint) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE
           && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (found && found->pw_dir)
        return QFile::decodeName(found->pw_dir);
    qCWarning(lcFiles) << "this user has no home folder: neither HOME nor the password database names one";
    return {};
}

std::optional<QString> xdgRuntimeFolder(const QString &loginRoot)
{
    // A relative runtime folder is invalid by the base-directory rules and is ignored.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.startsWith(u'/') || !QFileInfo(runtime).isDir())
        return loginRuntimeFolder(loginRoot);
    return QDir::cleanPath(runtime);
}

// A root of "/run/user" and user 1000 give "/run/user/1000". A missing folder is an ordinary,
// silent nothing, while one that exists but fails the checks is logged.
std::optional<QString> loginRuntimeFolder(const QString &root)
{
    const QString folder = QDir::cleanPath(root) + u'/' + QString::number(::geteuid());
    struct stat st {};
    // lstat looks at the name itself, so a symbolic link fails the folder test below even if it
    // leads to a private folder.
    if (::lstat(encoded(folder).constData(), &st) != 0)
        return std::nullopt;
    // The mask 07777 includes the set-id and sticky bits, so the mode must be exactly 0700; 01700
    // is refused as well.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0700) {
        qCWarning(lcFiles) << "not using" << folder << "as the runtime folder: not a private folder of ours";
        return std::nullopt;
    }
    return folder;
}

QString runtimeFolder()
{
    if (auto runtime = xdgRuntimeFolder())
        return *runtime;
    return homeFolder() + QStringLiteral("/.mirvelta");
}

QString stateFolder()
{
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative folder is invalid by the base-directory rules and is ignored.
    return (QDir::isAbsolutePath(state) ? state : homeFolder() + QStringLiteral("/.local/state"))
           + QStringLiteral("/Mirvelta");
}

// Missing levels are created with mode 0700, but parents that already exist keep their mode and
// owner: the checks concern the last folder alone. `folder` is assigned on success and left as it
// was on failure.
Status openPrivateFolder(const QString &path, Descriptor &folder)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString partial;
    // For "/a/b" this makes "/a" and then "/a/b". EEXIST also covers a plain file of that name,
    // which the open below then turns down.
    for (const QString &part : clean.split(u'/', Qt::SkipEmptyParts)) {
        partial += u'/' + part;
        if (::mkdir(encoded(partial).constData(), 0700) != 0 && errno != EEXIST)
            return Status::lastError();
    }
    // From here the checks and the mode change use the descriptor, so they apply to the folder
    // that was opened even if its name is given to something else meanwhile. O_NOFOLLOW concerns
    // the last part of the path; links among the parents are followed.
    Descriptor fd(::open(encoded(clean).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isOpen())
        return errno == ELOOP || errno == ENOTDIR ? Status::failure(EACCES) : Status::lastError();
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return Status::lastError();
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return Status::failure(EACCES);
    if ((st.st_mode & 07777) != 0700 && ::fchmod(fd.get(), 0700) != 0)
        return Status::lastError();
    folder = std::move(fd);
    return {};
}

Status makePrivateFolder(const QString &path)
{
    Descriptor folder;
    return openPrivateFolder(path, folder);
}

// --- writing ---

Status writeAll(int fd, QByteArrayView bytes)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than offered: if 4 of 10 go out, the next round starts at the
        // fifth byte. After a failure the bytes already taken stay written.
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Status::lastError();
        }
        p += n;
        left -= n;
    }
    return {};
}

// The constructor cannot return a Status, so it keeps the outcome in m_written, and place reports
// it. The folder descriptor and the record are borrowed: both must outlast this object, since the
// destructor uses them. The temporary goes into the same folder part as `name`, which lets the
// later rename stay within one file system.
PendingFile::PendingFile(int folder, const QString &name, QByteArrayView bytes, mode_t mode, TemporaryRecord *record)
    : m_folder(folder), m_record(record)
{
    auto [part, fileName] = split(name);
    // The temporary's name adds 13 bytes; a name near the file system's limit is shortened for it.
    while (encoded(fileName).size() > 200)
        fileName.chop(fileName.back().isLowSurrogate() ? 2 : 1);
    const QString folderPath = record ? pathOf(folder) : QString();
    Descriptor fd;
    for (int attempt = 0; attempt < 8 && !fd.isOpen(); ++attempt) {
        // For "notes.txt" this gives a name like ".notes.txt.aB3xZ9.part". O_EXCL refuses a name
        // already in use, and that error alone leads to another try with a new tag.
        m_temporary = part + u'.' + fileName + u'.' + randomTag() + QStringLiteral(".part");
        if (record) {
            // The name is recorded before the file is created, so there is no moment at which the
            // temporary exists without the record having been told.
            m_recorded = QFileInfo(QDir(folderPath), m_temporary).absoluteFilePath();
            record->add(m_recorded);
        }
        // `fd` is not open here, so reset closes nothing and errno still holds openat's error
        // afterwards.
        fd.reset(::openat(folder, encoded(m_temporary).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fd.isOpen()) {
            const int error = errno;
            if (record)
                record->drop(m_recorded);
            // Dropping the record entry may change errno, and Status::lastError after the loop
            // still needs the error of openat.
            errno = error;
            if (error != EEXIST)
                break;
        }
    }
    if (!fd.isOpen()) {
        m_written = Status::lastError();
        // The empty name tells the destructor that there is nothing to remove.
        m_temporary.clear();
        m_recorded.clear();
        return;
    }
    // The content is synced before place can rename it; otherwise a crash could leave the final
    // name on a file whose data had not reached the disk. The first failure is the one kept, so a
    // later close error does not replace it.
    m_written = writeAll(fd.get(), bytes);
    if (m_written && ::fsync(fd.get()) != 0)
        m_written = Status::lastError();
    // A close that fails can mean the data never reached the file.
    if (::close(fd.release()) != 0 && m_written)
        m_written = Status::lastError();
}

PendingFile::~PendingFile()
{
    if (m_placed || m_temporary.isEmpty())
        return;
    // If the removal fails, the record keeps the name, as the file is still there.
    if (const Status removed = removeFile(m_folder, m_temporary); !removed)
        qCWarning(lcFiles) << "could not remove the temporary" << m_temporary << removed;
    else if (m_record)
        m_record->drop(m_recorded);
}

// `name` is relative to the folder given to the constructor. After a failed rename the temporary
// is still there, so place may be called again, perhaps with another name; after a success a
// further call gives EINVAL.
Status PendingFile::place(const QString &name, Existing existing)
{
    if (!m_written)
        return m_written;
    if (m_placed)
        return Status::failure(EINVAL);
    const Status moved = renameTo(m_folder, m_temporary, m_folder, name, existing);
    if (!moved)
        return moved;
    m_placed = true;
    if (m_record)
        m_record->drop(m_recorded);
    syncFolderOf(m_folder, name);
    return {};
}

Status writeAtomically(int folder, const QString &name, QByteArrayView bytes, Existing existing, mode_t mode)
{
    // If place fails, the destructor of `file` removes the temporary.
    PendingFile file(folder, name, bytes, mode);
    return file.place(name, existing);
}

// The upper-case identifier is what isTemporaryName looks for. It also wants an extension of 1 to
// 8 lower-case letters or digits, so a file with another extension would not be found by
// removeTemporaries.
QString hiddenTemporaryName(const QString &extension)
{
    return QStringLiteral(".mirvelta-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u'.'
           + extension;
}

// The name alone decides: ".notes.txt.aB3xZ9.part" matches, while "notes.part" does not.
bool isTemporaryName(const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\..+\.[A-Za-z0-9]{6}\.part|\.mirvelta-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\.[a-z0-9]{1,8})$)"));
    return pattern.match(fileName).hasMatch();
}

// A leftover cannot be told from a temporary still being written, so call this while nobody is
// writing in the folder. A file that cannot be removed is logged and skipped; the result reports a
// failure to open the folder.
Status removeTemporaries(const QString &folder)
{
    DIR *dir = ::opendir(encoded(folder).constData());
    if (!dir)
        return Status::lastError();
    // This descriptor belongs to `dir` and is closed by closedir, so it must not be handed to a
    // Descriptor.
    const int fd = ::dirfd(dir);
    while (const dirent *item = ::readdir(dir)) {
        const QString name = QFile::decodeName(item->d_name);
        if (!isTemporaryName(name))
            continue;
        if (const Status removed = removeFile(fd, name); !removed)
            qCWarning(lcFiles) << "could not remove the leftover temporary" << name << "in" << folder << removed;
        else
            qCDebug(lcFiles) << "removed the leftover temporary" << name << "in" << folder;
    }
    ::closedir(dir);
    return {};
}

// --- renaming and removing ---

namespace {

Status refusalFor(mode_t mode) { return Status::failure(S_ISDIR(mode) ? EISDIR : notRegularFile); }

} // namespace

Status renameTo(int fromFolder, const QString &from, int toFolder, const QString &to, Existing existing)
{
    if (existing == Existing::keep)
        return renameNoReplace(fromFolder, from, toFolder, to);
    const QByteArray target = encoded(to);
    if (existing == Existing::replaceFile) {
        // Checked as late as can be; a name that is free now is only taken while it stays free.
        struct stat st {};
        // The name itself is examined, so a symbolic link counts as not a regular file and is
        // refused. When the name is free, the exclusive rename makes sure that a file appearing
        // after this check is not overwritten.
        if (::fstatat(toFolder, target.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? renameNoReplace(fromFolder, from, toFolder, to) : Status::lastError();
        if (!S_ISREG(st.st_mode))
            return refusalFor(st.st_mode);
    }
    if (::renameat(fromFolder, encoded(from).constData(), toFolder, target.constData()) != 0)
        return Status::lastError();
    return {};
}

// Tries an exclusive rename, then a hard link plus removal of the old name, then an empty
// placeholder that is renamed over. Whichever method runs, a taken name comes back as EEXIST,
// which placeUnderFreeName relies on.
Status renameNoReplace(int fromFolder, const QString &from, int toFolder, const QString &to)
{
    const QByteArray source = encoded(from), target = encoded(to);
    if (::renameat2(fromFolder, source.constData(), toFolder, target.constData(), RENAME_NOREPLACE) == 0)
        return {};
    if (!lacksTheCall(errno))
        return Status::lastError();
    // A hard link fails on an existing name just the same.
    if (::linkat(fromFolder, source.constData(), toFolder, target.constData(), 0) == 0) {
        // The file already has its new name at this point, so failing to remove the old one is
        // logged and still counts as success.
        if (::unlinkat(fromFolder, source.constData(), 0) != 0) {
            const Status failed = Status::lastError();
            qCWarning(lcFiles) << "renamed by a hard link, but the old name" << from << "stays" << failed;
        }
        return {};
    }
    // linkat answers EPERM on a file system without hard links, so this error leads on to the last
    // method too.
    if (errno != EPERM && !lacksTheCall(errno))
        return Status::lastError();
    // No hard links either: claim the name exclusively, then rename over that empty file of ours.
    qCDebug(lcFiles) << "no exclusive rename or hard link for" << to << "; claiming the name first";
    const int claim =
        ::openat(toFolder, target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (claim < 0)
        return Status::lastError();
    ::close(claim);
    if (::renameat(fromFolder, source.constData(), toFolder, target.constData()) == 0)
        return {};
    // The error is saved first because removing the placeholder can change errno. Without that
    // removal, an empty file would go on occupying the name.
    const Status failed = Status::lastError();
    if (const Status removed = removeFile(toFolder, to); !removed)
        qCWarning(lcFiles) << "could not remove the placeholder" << to << removed;
    return failed;
}

namespace {

// What tells a second file of a taken name apart: 8 upper-case hexadecimal digits.
QString nameTag()
{
    // The padding keeps small numbers at eight digits: 0x1a2b becomes "00001A2B".
    return QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, u'0').toUpper();
}

// A rename cannot cross file systems: a hidden copy beside the target is placed instead.
Status copyUnderName(const QString &from, const QString &target)
{
    const QString temporary = QFileInfo(target).dir().filePath(u'.' + QFileInfo(target).fileName() + u'.' + randomTag()
                                                               + QStringLiteral(".part"));
    // QFile::copy reports just true or false, so a general EIO stands for the cause.
    if (!QFile::copy(from, temporary))
        return Status::failure(EIO);
    // The copy takes over the original's permissions; this reduces them to reading and writing by
    // the owner before the file gets its visible name.
    QFile::setPermissions(temporary, QFile::ReadOwner | QFile::WriteOwner);
    const Status placed = renameNoReplace(temporary, target);
    if (!placed) {
        if (const Status removed = removeFile(temporary); !removed)
            qCWarning(lcFiles) << "could not remove" << temporary << removed;
        return placed;
    }
    // The copy is in place by now, so an original that cannot be removed leaves two files and a
    // success.
    if (const Status removed = removeFile(from); !removed)
        qCWarning(lcFiles) << "copied, but the original" << from << "stays:" << removed;
    return placed;
}

} // namespace

Status placeUnderFreeName(const QString &from, const QString &folder, const QString &fileName, QString &placed)
{
    const QFileInfo name(fileName);
    const QString suffix = name.suffix().isEmpty() ? QString() : u'.' + name.suffix();
    QString candidate = QDir(folder).filePath(fileName);
    Status moved;
    for (int attempt = 0; attempt < 2; ++attempt) {
        moved = renameNoReplace(from, candidate);
        if (!moved && moved.error() == EXDEV)
            moved = copyUnderName(from, candidate);
        if (moved) {
            placed = candidate;
            return moved;
        }
        if (moved.error() != EEXIST)
            return moved;
        candidate = QDir(folder).filePath(name.completeBaseName() + u' ' + nameTag() + suffix);
    }
    return moved;
}

// A file that is already gone counts as removed. With flags of 0, unlinkat refuses folders, and
// for a symbolic link it removes the link and not its target.
Status removeFile(int folder, const QString &name)
{
    if (::unlinkat(folder, encoded(name).constData(), 0) == 0 || errno == ENOENT)
        return {};
    return Status::lastError();
}

// --- files the user names ---

namespace {

// Longer chains than the kernel's own limit are a loop.
constexpr int mostLinks = 40;

} // namespace

// Follows links by hand until it reaches a regular file or a free name, so that a later rename
// replaces the file at the end of the chain and leaves the links standing. The members are set at
// the very end, so a failure leaves them unchanged.
Status UserTarget::resolve(const QString &path)
{
    if (path.isEmpty())
        return Status::failure(ENOENT);
    QString current = path.startsWith(u'/') ? path : QDir::currentPath() + u'/' + path;
    // The kernel's own view first: it also sees through links that name no path, such as
    // /proc/self/fd/1 on a pipe.
    struct stat st {};
    // A failing stat is no error yet: the path may name a file still to be created, and the loop
    // below finds out.
    if (::stat(encoded(current).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return refusalFor(st.st_mode);
    // Round 0 looks at the path itself, so up to 40 links can be followed before the 41st gives
    // ELOOP.
    for (int link = 0; link <= mostLinks; ++link) {
        auto [part, name] = split(current);
        if (name.isEmpty() || name == u'.' || name == QLatin1String(".."))
            return Status::failure(EISDIR);
        // Resolves the folder part alone, since the last name may be a link to follow here or may
        // not exist yet. A missing folder fails at this point and is not created.
        char *real = ::realpath(encoded(part).constData(), nullptr);
        if (!real)
            return Status::lastError();
        const QString folderPath = QFile::decodeName(real);
        std::free(real);
        Descriptor folder(::open(encoded(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.isOpen())
            return Status::lastError();
        const QByteArray fileName = encoded(name);
        const bool exists = ::fstatat(folder.get(), fileName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (!exists && errno != ENOENT)
            return Status::lastError();
        if (exists && S_ISLNK(st.st_mode)) {
            std::array<char, PATH_MAX> target{};
            const ssize_t n = ::readlinkat(folder.get(), fileName.constData(), target.data(), target.size());
            if (n < 0)
                return Status::lastError();
            // readlinkat cuts a long target without saying so and adds no terminating zero, so a
            // completely filled buffer is treated as too long.
            if (size_t(n) == target.size())
                return Status::failure(ENAMETOOLONG);
            const QString pointsTo = QFile::decodeName(QByteArray(target.data(), qsizetype(n)));
            // A relative target counts from the link's own folder: "../b/f" in "/a" becomes
            // "/a/../b/f", which realpath tidies in the next round.
            current = pointsTo.startsWith(u'/') ? pointsTo
                                                : (folderPath.endsWith(u'/') ? folderPath : folderPath + u'/') + pointsTo;
            continue;
        }
        if (exists && !S_ISREG(st.st_mode))
            return refusalFor(st.st_mode);
        m_folder = std::move(folder);
        m_folderPath = folderPath;
        m_name = name;
        // No mode means the file does not exist yet. For an existing file the permission bits are
        // kept and the set-id and sticky bits left out.
        m_mode = exists ? std::optional<mode_t>(st.st_mode & 0777) : std::nullopt;
        return {};
    }
    return Status::failure(ELOOP);
}

QString UserTarget::path() const
{
    // The root folder already ends in a slash, so "/" and "x" give "/x" and not "//x".
    return (m_folderPath.endsWith(u'/') ? m_folderPath : m_folderPath + u'/') + m_name;
}

Status writeUserFile(const QString &path, QByteArrayView bytes, mode_t mode, TemporaryRecord *record)
{
    UserTarget target;
    if (const Status resolved = target.resolve(path); !resolved)
        return resolved;
    // `target` is declared before `file` and so destroyed after it, which keeps the folder
    // descriptor open while the destructor of `file` may still remove the temporary.
    PendingFile file(target.folder(), target.name(), bytes, target.modeFor(mode), record);
    return file.place(target.name(), Existing::replaceFile);
}

// --- reading ---

Status readExactly(int fd, void *buffer, size_t size)
{
    auto *p = static_cast<char *>(buffer);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, p + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Status::lastError();
        // The stream ended early: the result is ENODATA, and the buffer holds the `done` bytes
        // that did arrive.
        if (n == 0)
            return Status::failure(ENODATA);
        done += size_t(n);
    }
    return {};
}

Status readWholeFile(int folder, const QString &name, qsizetype limit, QByteArray &bytes)
{
    // Without O_NONBLOCK, opening a named pipe that has no writer would wait; this way the open
    // returns and the type check below refuses it.
    const Descriptor fd(::openat(folder, encoded(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isOpen())
        return Status::lastError();
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return Status::lastError();
    if (S_ISDIR(st.st_mode))
        return Status::failure(EISDIR);
    if (!S_ISREG(st.st_mode))
        return Status::failure(EINVAL);
    if (st.st_size > limit)
        return Status::failure(EFBIG);
    // The size is only a hint: files under /proc say 0, and a file may grow while it is read.
    QByteArray content;
    content.reserve(qsizetype(st.st_size) + 1);
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Status::lastError();
        if (n == 0)
            break;
        // Checked before appending: with a limit of 100 and 90 bytes held, a chunk of 20 fails,
        // while one of 10 fits exactly. `bytes` is left untouched on failure.
        if (content.size() + n > limit)
            return Status::failure(EFBIG);
        content.append(chunk, n);
    }
    bytes = std::move(content);
    return {};
}

// --- locking ---

Status lockExclusively(int folder, const QString &name, Descriptor &lock)
{
    // The lock lasts as long as this open file does, so the caller has to keep `lock`; O_CLOEXEC
    // stops programs started later from holding it on. The file itself stays in the folder after
    // the lock ends.
    Descriptor fd(::openat(folder, encoded(name).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.isOpen())
        return Status::lastError();
    // LOCK_NB makes a lock held elsewhere an immediate failure (EWOULDBLOCK) instead of a wait;
    // just an interrupted call is repeated.
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            return Status::lastError();
    }
    lock = std::move(fd);
    return {};
}

} // namespace FileToolkit
