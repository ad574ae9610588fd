// Opening the history: folder, lock, index, agreement with the files on disk, and retention.
#include "History/HistoryStore.h"

#include "Commands/CommandLink.h"
#include "History/HistoryDragCopies.h"
#include "History/HistoryTextWorker.h"
#include "Logging/Logging.h"

#include <cerrno>
#include <malloc.h>
#include <QDir>
#include <QFileInfo>
#include <QSet>

using FileToolkit::Existing;
using FileToolkit::Status;

namespace {

constexpr const char *indexName = "index.json";
// Far beyond any index of HistoryStore::maxCount entries with their text, yet a bound on what a
// damaged or foreign file makes the parser take in.
constexpr qsizetype indexLimit = qsizetype(64) * 1024 * 1024;

} // namespace

HistoryStore::HistoryStore(int keptDays, const Environment &environment, QObject *parent)
    : QObject(parent)
    , m_folder(environment.folder.isEmpty() ? CommandLink::dataFolder() + QStringLiteral("/History")
                                            : environment.folder)
    , m_dragFolder(environment.dragFolder.isEmpty() ? HistoryDragCopies::defaultFolder() : environment.dragFolder)
    , m_now(environment.now ? environment.now : Clock([] { return std::chrono::system_clock::now(); }))
    , m_recognize(environment.recognize ? environment.recognize : defaultRecognizer())
    ,

    m_keptDays(keptDays)
{
    m_work.setMaxThreadCount(2);
    m_work.setThreadPriority(QThread::LowPriority);
    m_writeIndexFile =
        environment.writeIndexFile ? environment.writeIndexFile : [](const QString &path, const QByteArray &bytes) {
            return FileToolkit::writeAtomically(path, bytes);
        };
    m_writer->setMaxThreadCount(1);
    m_writer->setThreadPriority(QThread::LowPriority);

    prepareFolder();
    if (ownsFolder()) {
        // Nothing of an earlier run survives; the writer is serial, so this runs before any index write.
        m_writer->start([base = m_dragFolder, now = m_now()] {
            HistoryDragCopies::removeOlderThan(base, std::chrono::seconds(0), now);
        });
    }
    reconcileFiles(loadIndex());
    prune(m_now());

    m_thumbnailIdle.setSingleShot(true);
    m_thumbnailIdle.setInterval(environment.thumbnailIdleLimit.value_or(thumbnailIdleLimit));
    connect(&m_thumbnailIdle, &QTimer::timeout, this, [this] {
        if (m_thumbnailsHeld)
            return;
        m_thumbnails.clear();
        malloc_trim(0); // thumbnails are below the threshold for their own mappings
    });
    m_textSaveTimer.setSingleShot(true);
    m_textSaveTimer.setInterval(textSaveInterval);
    connect(&m_textSaveTimer, &QTimer::timeout, this, [this] {
        if (m_textUnsaved)
            saveIndex();
    });
    // Entries whose text never came (the app quit, or recognition failed a few times at most) are
    // tried again.
    if (ownsFolder())
        queueMissingText();
}

HistoryStore::~HistoryStore()
{
    // No image read outlives the store.
    for (QFuture<QImage> &read : m_imageReads)
        read.waitForFinished();
    m_recognitionQueue.clear();
    m_backlog.clear();
    // Cancelling a future while its worker finishes it can crash in Qt 6.4; at quit the running
    // recognition was stopped and waited for already, so this only reaches one that outlived that.
    if (!m_recognition.isFinished())
        m_recognition.cancel();
    m_work.clear();
    m_work.waitForDone();
    // A writer that outlived the quit deadline is left to the process's exit rather than waited for.
    if (!m_writer->waitForDone(m_writerAbandoned ? 0 : -1))
        (void)m_writer.release();
}

void HistoryStore::prepareFolder()
{
    if (const Status made = FileToolkit::makePrivateFolder(m_folder); !made) {
        qCWarning(lcHistory) << "the history folder" << m_folder << "cannot be used; nothing is kept this run" << made;
        return;
    }
    m_lock = std::make_unique<HistoryFiles::FolderLock>(m_folder);
    if (!ownsFolder())
        return;
    // Temporaries of writes that a crash interrupted.
    if (const Status cleaned = FileToolkit::removeTemporaries(m_folder); !cleaned)
        qCWarning(lcHistory) << "could not look for leftover temporaries in" << m_folder << cleaned;
}

// Fills `entries` from the index; false when there is no index file. An index that exists but
// cannot be read stays in place and is never written over; one that is not a readable index is
// moved aside, and one with unreadable elements is copied aside before anything replaces it.
bool HistoryStore::loadIndex()
{
    const QString path = m_folder + u'/' + QLatin1String(indexName);
    QByteArray bytes;
    const Status read = FileToolkit::readWholeFile(path, indexLimit, bytes);
    if (read.error() == ENOENT)
        return false;
    // Something else under the index's name (a folder, a device) would keep every save from
    // landing; it goes aside and the entries come back from the image files.
    if (read.error() == EISDIR || read.error() == EINVAL) {
        qCWarning(lcHistory) << "the history index" << path << "is no file; it is kept aside" << read;
        m_retentionHeld = true;
        if (!ownsFolder() || !keepAside(path, nullptr)) {
            m_indexLocked = true;
            return true;
        }
        return false;
    }
    if (!read) {
        qCWarning(lcHistory) << "the history index" << path << "cannot be read; it is kept as it is" << read;
        m_indexLocked = true;
        m_retentionHeld = true;
        return true;
    }
    auto reading = HistoryIndex::decode(bytes);
    if (!reading || reading->dropped > 0) {
        qCWarning(lcHistory) << "the history index" << path
                             << (reading ? "has entries that cannot be read" : "is no readable index")
                             << "; it is kept aside and retention waits for the next launch";
        m_retentionHeld = true;
        if (ownsFolder() && !keepAside(path, reading ? &bytes : nullptr))
            m_indexLocked = true;
    }
    if (!reading)
        return true;
    m_entries = std::move(reading->entries);
    if (reading->duplicates > 0) {
        qCWarning(lcHistory) << "the history index" << path << "names" << reading->duplicates
                             << "entries twice; the newer of each is kept";
        saveIndex();
    }
    // Once the whole file is kept aside, the index is written again without what could not be read.
    if (reading->dropped > 0)
        saveIndex();
    return true;
}

// "index-unreadable-<unix seconds>.json", never over an earlier one: the file itself is moved
// there, or with `copyOf` a copy of those bytes is written there.
bool HistoryStore::keepAside(const QString &from, const QByteArray *copyOf)
{
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(m_now().time_since_epoch()).count();
    for (int n = 0; n < 100; ++n) {
        const QString name =
            QStringLiteral("index-unreadable-%1%2.json").arg(seconds).arg(n ? QStringLiteral("-%1").arg(n) : QString());
        const QString to = m_folder + u'/' + name;
        if (QFileInfo::exists(to))
            continue;
        const Status kept =
            copyOf ? FileToolkit::writeAtomically(to, *copyOf, Existing::keep) : FileToolkit::renameNoReplace(from, to);
        if (!kept) {
            qCWarning(lcHistory) << "could not keep the history index aside as" << to
                                 << "; it is left in place and not written over" << kept;
            return false;
        }
        qCInfo(lcHistory) << "kept the history index aside as" << to;
        return true;
    }
    qCWarning(lcHistory) << "no free name to keep the history index aside; it is left in place and not written over";
    return false;
}

void HistoryStore::reconcileFiles(bool indexFound)
{
    const bool owns = ownsFolder();
    QHash<QUuid, QString> images;
    QList<std::pair<QUuid, QString>> thumbnails;
    QStringList strays;
    const QStringList items =
        QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &name : items) {
        if (!name.endsWith(QStringLiteral(".png")))
            continue;
        const QStringView stem = QStringView(name).chopped(4);
        if (stem.endsWith(u"-thumb")) {
            if (const auto id = HistoryId::parse(stem.chopped(6)))
                thumbnails.append({*id, name});
            else
                strays.append(name);
            continue;
        }
        const auto id = HistoryId::parse(stem);
        if (!id)
            continue;
        // Paths are built from the canonical id, so a file named otherwise would never open.
        const QString canonical = HistoryId::canonical(*id) + QStringLiteral(".png");
        if (name != canonical) {
            if (!owns)
                continue;
            if (const Status renamed =
                    FileToolkit::renameNoReplace(m_folder + u'/' + name, m_folder + u'/' + canonical);
                !renamed) {
                qCWarning(lcHistory) << "could not rename the history image" << name << "to" << canonical << renamed;
                continue;
            }
        }
        images.insert(*id, m_folder + u'/' + canonical);
    }

    const qsizetype before = m_entries.size();
    m_entries.removeIf([&](const HistoryEntry &e) { return !images.contains(e.id); });
    bool changed = m_entries.size() != before;

    QSet<QUuid> known;
    known.reserve(m_entries.size());
    for (const HistoryEntry &e : std::as_const(m_entries))
        known.insert(e.id);
    bool recovered = false;
    for (auto it = images.cbegin(); it != images.cend(); ++it) {
        if (known.contains(it.key()))
            continue;
        if (auto e = entry(it.value(), it.key())) {
            m_entries.append(*e);
            changed = recovered = true;
        }
    }

    if (owns) {
        for (const auto &[id, name] : std::as_const(thumbnails)) {
            if (!images.contains(id)) {
                strays.append(name);
                continue;
            }
            // Named otherwise than the canonical form, it would never be read nor deleted with its
            // entry; one already under the canonical name wins.
            const QString canonical = HistoryId::canonical(id) + QStringLiteral("-thumb.png");
            if (name == canonical)
                continue;
            if (const Status renamed =
                    FileToolkit::renameNoReplace(m_folder + u'/' + name, m_folder + u'/' + canonical);
                renamed.error() == EEXIST)
                strays.append(name);
            else if (!renamed)
                qCWarning(lcHistory) << "could not rename the thumbnail" << name << "to" << canonical << renamed;
        }
        for (const QString &name : std::as_const(strays)) {
            if (const Status removed = FileToolkit::removeFile(m_folder + u'/' + name); !removed)
                qCWarning(lcHistory) << "could not remove the stray thumbnail" << name << removed;
        }
    }
    if (!indexFound && recovered)
        m_retentionHeld = true;
    if (changed) {
        HistoryIndex::sortNewestFirst(m_entries);
        saveIndex();
    }
}

std::optional<HistoryEntry> HistoryStore::entry(const QString &recoveredFrom, const QUuid &id)
{
    const auto header = HistoryFiles::readPngHeader(recoveredFrom);
    if (!header) {
        qCWarning(lcHistory) << "the file" << recoveredFrom << "is no PNG and stays out of the history";
        return std::nullopt;
    }
    HistoryEntry e;
    e.id = id;
    const QDateTime created = HistoryFiles::creationTime(recoveredFrom);
    e.date = HistoryEntry::referenceSeconds(created.isValid() ? created : QDateTime::currentDateTimeUtc());
    e.pixelWidth = header->width;
    e.pixelHeight = header->height;
    e.scale = std::max(header->dotsPerInch.value_or(144.0) / 72.0, 1.0);
    return e;
}

void HistoryStore::prune(std::chrono::system_clock::time_point now)
{
    if (!ownsFolder() || m_retentionHeld)
        return;
    const double cutoff = HistoryEntry::referenceSeconds(now) - double(m_keptDays) * 86400.0;
    QList<HistoryEntry> kept, removed;
    int counted = 0;
    for (const HistoryEntry &e : std::as_const(m_entries)) {
        if (e.starred) {
            kept.append(e);
        } else if (counted < maxCount && e.date >= cutoff) {
            kept.append(e);
            ++counted;
        } else {
            removed.append(e);
        }
    }
    if (removed.isEmpty())
        return;
    m_entries = std::move(kept);
    emit entriesChanged();
    removeFilesInBackground(removed);
    saveIndex();
}

int HistoryStore::expiredCount(int keepingDays, std::chrono::system_clock::time_point now) const
{
    const double cutoff = HistoryEntry::referenceSeconds(now) - double(keepingDays) * 86400.0;
    return int(std::ranges::count_if(m_entries, [&](const HistoryEntry &e) { return !e.starred && e.date < cutoff; }));
}

void HistoryStore::setKeptDays(int days)
{
    m_keptDays = days;
    prune(m_now());
}
