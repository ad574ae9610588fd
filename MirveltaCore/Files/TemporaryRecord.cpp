/*
 * Keeps a JSON list of unfinished temporaries on disk so that a later process can delete what a
 * killed one left. Construction opens the private folder, takes this process's lock, then clears
 * records whose lock is free. Afterwards add() and drop() change the list in memory and rewrite
 * the record through save(), while removeRunning() deletes the listed files but keeps the list.
 * The mutex guards the list between threads; the lock file guards the record between processes.
 */
#include "Files/TemporaryRecord.h"

#include "Commands/CommandJson.h"
#include "Logging/Logging.h"

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <nlohmann/json.hpp>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <sys/stat.h>
#include <unistd.h>

using FileToolkit::Status;

namespace {

constexpr qsizetype recordLimit = 1 << 20;

std::atomic<TemporaryRecord *> sharedRecord{nullptr};

// Removes a recorded temporary when it is still one of ours: a regular file of this user with a
// temporary's name.
void removeTemporary(const QString &path)
{
    // lstat() looks at the name itself, so a symbolic link under a recorded path fails S_ISREG and
    // is left alone.
    struct stat st {};
    if (!FileToolkit::isTemporaryName(QFileInfo(path).fileName())
        || ::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return;
    if (const Status removed = FileToolkit::removeFile(path); !removed)
        qCWarning(lcFiles) << "could not remove the unfinished temporary" << path << removed;
    else
        qCInfo(lcFiles) << "removed the unfinished temporary" << path;
}

} // namespace

// Process 4711 with the random value 0xbeef gets the id p4711-0000beef. The random part keeps a
// reused process id from meeting an older record.
TemporaryRecord::TemporaryRecord(const QString &folder)
    : m_folder(folder)
    , m_id(
          QStringLiteral("p%1-%2").arg(::getpid()).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')))
{
    if (const Status opened = FileToolkit::openPrivateFolder(folder, m_dir); !opened) {
        qCWarning(lcFiles) << "temporaries are not recorded: the folder" << folder << "cannot be used" << opened;
        return;
    }
    if (const Status locked = FileToolkit::lockExclusively(m_dir.get(), m_id + QStringLiteral(".lock"), m_lock);
        !locked)
        qCWarning(lcFiles) << "temporaries are not recorded: no lock in" << folder << locked;
    removeLeftovers();
}

TemporaryRecord::~TemporaryRecord()
{
    if (!m_lock.isOpen())
        return;
    // Nothing of ours is left to record: the record and its lock go.
    std::lock_guard lock(m_mutex);
    // Paths still listed keep both files on disk; once the lock descriptor closes, a process that
    // starts later can take the lock and clean up.
    if (m_paths.isEmpty()) {
        (void)FileToolkit::removeFile(m_dir.get(), m_id + QStringLiteral(".json"));
        (void)FileToolkit::removeFile(m_dir.get(), m_id + QStringLiteral(".lock"));
    }
}

void TemporaryRecord::removeLeftovers()
{
    // closedir() also closes the descriptor below it, so it gets a duplicate and m_dir stays open
    // for the calls that follow.
    DIR *dir = ::fdopendir(::dup(m_dir.get()));
    if (!dir) {
        qCWarning(lcFiles) << "could not look for records of unfinished temporaries in" << m_folder
                           << Status::lastError();
        return;
    }
    // Every process leaves its lock file, and a record when it wrote one.
    QSet<QString> ids;
    while (const dirent *item = ::readdir(dir)) {
        const QString name = QFile::decodeName(item->d_name);
        // Both suffixes have five characters, so p4711-0000beef.json and p4711-0000beef.lock give
        // one id in the set.
        if (name.endsWith(QLatin1String(".json")) || name.endsWith(QLatin1String(".lock")))
            ids.insert(name.chopped(5));
    }
    ::closedir(dir);
    ids.remove(m_id);
    for (const QString &id : std::as_const(ids)) {
        // A process that is still running holds its lock; its temporaries are its own business.
        FileToolkit::Descriptor theirs;
        // A missing lock file is created here, so a record without one is handled too. The lock is
        // held until this pass of the loop ends.
        if (!FileToolkit::lockExclusively(m_dir.get(), id + QStringLiteral(".lock"), theirs))
            continue;
        QByteArray bytes;
        const Status read = FileToolkit::readWholeFile(m_dir.get(), id + QStringLiteral(".json"), recordLimit, bytes);
        const std::optional<nlohmann::json> paths = read ? CommandJson::parse(bytes) : std::nullopt;
        // No record (ENOENT) is normal for a process that added nothing. Bytes that were read but
        // are not a JSON array do get the warning.
        if (paths && paths->is_array()) {
            for (const nlohmann::json &path : *paths)
                if (path.is_string())
                    removeTemporary(QString::fromStdString(path.get<std::string>()));
        } else if (read.error() != ENOENT) {
            qCWarning(lcFiles) << "the record" << id << "of unfinished temporaries cannot be read" << read;
        }
        (void)FileToolkit::removeFile(m_dir.get(), id + QStringLiteral(".json"));
        (void)FileToolkit::removeFile(m_dir.get(), id + QStringLiteral(".lock"));
    }
}

void TemporaryRecord::add(const QString &path)
{
    std::lock_guard lock(m_mutex);
    m_paths.append(path);
    save();
}

void TemporaryRecord::drop(const QString &path)
{
    std::lock_guard lock(m_mutex);
    if (m_paths.removeOne(path))
        save();
}

void TemporaryRecord::removeRunning()
{
    std::lock_guard lock(m_mutex);
    for (const QString &path : std::as_const(m_paths))
        removeTemporary(path);
}

QStringList TemporaryRecord::running() const
{
    std::lock_guard lock(m_mutex);
    return m_paths;
}

// Callers hold m_mutex, which is not recursive: locking it again here would deadlock. Without our
// lock the paths stay in memory only, since another process would take the record for an abandoned
// one.
void TemporaryRecord::save()
{
    if (!m_lock.isOpen())
        return;
    nlohmann::json paths = nlohmann::json::array();
    for (const QString &path : std::as_const(m_paths))
        paths.push_back(path.toStdString());
    if (const Status written =
            FileToolkit::writeAtomically(m_dir.get(), m_id + QStringLiteral(".json"), CommandJson::dump(paths));
        !written)
        qCWarning(lcFiles) << "could not record the temporaries being written in" << m_folder << written;
}

TemporaryRecord *TemporaryRecord::shared() { return sharedRecord.load(); }

void TemporaryRecord::setShared(TemporaryRecord *record) { sharedRecord.store(record); }
