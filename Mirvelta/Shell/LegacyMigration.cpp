/*
 * Moves settings and data of the former product into this app's places, without overwriting what
 * is already there. run() copies preferences first, then renames the whole data folder if ours is
 * missing, or merges the history index and afterwards the remaining files. Markers in the settings
 * record finished stages; a data stage that failed leaves its marker unset, so the next run tries
 * again with what is left.
 */
#include "Shell/LegacyMigration.h"

#include "Commands/CommandLink.h"
#include "Files/FileToolkit.h"
#include "History/HistoryEntry.h"
#include "Logging/Logging.h"
#include "Settings/Settings.h"

#include <algorithm>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <QDir>
#include <QSet>
#include <QStandardPaths>
#include <sys/stat.h>

namespace LegacyMigration {

namespace {

constexpr const char *dataDoneKey = "migratedFromTessaloom";
// Kept apart from the data marker, so a repeated data migration does not bring back preferences
// the user has since removed.
constexpr const char *preferencesDoneKey = "migratedPreferencesFromTessaloom";
// Indexes beyond this are not ours to read whole.
constexpr qsizetype indexLimit = qsizetype(512) * 1024 * 1024;

enum class Kind { missing, folder, other };

// lstat does not follow links, so a link to a folder counts as other and is never merged into.
// Only ENOENT means missing; a path that cannot be examined, for instance for lack of permission,
// is not taken for a free one.
Kind kindOf(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT ? Kind::missing : Kind::other;
    return S_ISDIR(info.st_mode) ? Kind::folder : Kind::other;
}

void copyPreferences(const QString &oldFile, QSettings &ours)
{
    if (kindOf(oldFile) == Kind::missing)
        return;
    // Taken before copying starts: a key this app has already stored wins over the old value.
    const QStringList ownKeys = ours.allKeys();
    QSettings old(oldFile, Settings::jsonFormat());
    if (old.status() != QSettings::NoError) {
        qCWarning(lcSettings) << "the former product's settings could not be read:" << oldFile;
        return;
    }
    // These two keys are left for this app to set on its own.
    static const QSet<QString> neverCopied{QStringLiteral("hasRequestedScreenPermission"),
                                           QStringLiteral("launchAtLoginConfigured")};
    for (const QString &key : old.allKeys()) {
        if (neverCopied.contains(key) || ownKeys.contains(key))
            continue;
        ours.setValue(key, old.value(key));
    }
}

std::optional<nlohmann::json> readArray(const QString &path)
{
    QByteArray bytes;
    if (const FileToolkit::Status read = FileToolkit::readWholeFile(path, indexLimit, bytes); !read) {
        qCWarning(lcHistory) << "could not read" << path << read;
        return std::nullopt;
    }
    // The last argument turns exceptions off; broken JSON then gives a discarded value, which
    // fails the array test below.
    nlohmann::json array = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!array.is_array()) {
        qCWarning(lcHistory) << path << "is not a history index";
        return std::nullopt;
    }
    return array;
}

} // namespace

Paths standardPaths()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return {config + QStringLiteral("/Tessaloom/Tessaloom.json"), data + QStringLiteral("/Tessaloom"),
            CommandLink::dataFolder()};
}

// Joins the old index into ours and removes the old file. False means an index could not be read
// or the result not written; the old index is then still there for another try.
bool mergeHistoryIndex(const QString &oldIndex, const QString &newIndex)
{
    // With one side missing there is nothing to join. If only ours is missing, mergeFolder later
    // moves the old file across.
    if (kindOf(oldIndex) == Kind::missing || kindOf(newIndex) == Kind::missing)
        return true;
    const std::optional<nlohmann::json> old = readArray(oldIndex);
    const std::optional<nlohmann::json> ours = readArray(newIndex);
    // Both must be readable, since writing with only one of them would lose the other's entries.
    if (!old || !ours)
        return false;

    struct Element {
        nlohmann::json json;
        std::optional<double> date; // none for elements we cannot read
    };
    std::vector<Element> merged;
    QSet<QUuid> ids;
    for (const nlohmann::json &element : *ours) {
        const std::optional<HistoryEntry> entry = HistoryEntry::fromJson(element);
        // An element of ours that cannot be read still goes into the result unchanged, only
        // without an id or date.
        if (entry)
            ids.insert(entry->id);
        merged.push_back({element, entry ? std::optional(entry->date) : std::nullopt});
    }
    int dropped = 0;
    for (const nlohmann::json &element : *old) {
        const std::optional<HistoryEntry> entry = HistoryEntry::fromJson(element);
        if (!entry) {
            ++dropped;
            continue;
        }
        // Our entry wins when both have the same id; the set also removes repeats inside the old
        // index.
        if (ids.contains(entry->id))
            continue;
        ids.insert(entry->id);
        // Old entries are written out anew from the parsed form, while ours keep their original
        // JSON.
        merged.push_back({entry->toJson(), entry->date});
    }
    if (dropped > 0)
        qCWarning(lcHistory) << dropped << "unreadable entries of the former history were left out";
    // Newest first; what we cannot read keeps its order at the end.
    std::stable_sort(merged.begin(), merged.end(), [](const Element &a, const Element &b) {
        // Dates 300, none, 500 come out as 500, 300, none. Two undated elements compare as equal,
        // and the stable sort then keeps their order.
        if (a.date && b.date)
            return *a.date > *b.date;
        return a.date.has_value() && !b.date.has_value();
    });
    nlohmann::json array = nlohmann::json::array();
    for (Element &e : merged)
        array.push_back(std::move(e.json));
    const std::string text = array.dump();
    // Written before the old index is removed. If the run stops in between, the next one finds the
    // ids already present and adds nothing twice.
    if (const FileToolkit::Status written = FileToolkit::writeAtomically(newIndex, QByteArrayView(text)); !written) {
        qCWarning(lcHistory) << "could not write the merged history index" << newIndex << written;
        return false;
    }
    // A failed removal is only logged, because the entries are already in our index.
    if (const FileToolkit::Status removed = FileToolkit::removeFile(oldIndex); !removed)
        qCWarning(lcHistory) << "could not remove the former history index" << oldIndex << removed;
    return true;
}

// Moves entries that have no counterpart and descends where both sides are folders. False means a
// move or listing failed; a name already taken is no failure.
bool mergeFolder(const QString &from, const QString &to, const QString &skippedName)
{
    QDir source(from);
    if (!source.exists()) {
        qCWarning(lcFiles) << "could not list" << from;
        return false;
    }
    // Hidden and system entries are included so that dot files and broken links are moved too.
    const QStringList names =
        source.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    bool result = true;
    for (const QString &name : names) {
        // The name is not passed down, so it applies to this level only.
        if (name == skippedName)
            continue;
        const QString entry = from + u'/' + name;
        const QString target = to + u'/' + name;
        const Kind there = kindOf(target);
        if (there == Kind::missing) {
            // A folder moves with all its contents in one rename, and a target that has appeared
            // since the check is not overwritten.
            if (const FileToolkit::Status moved = FileToolkit::renameNoReplace(entry, target); !moved) {
                qCWarning(lcFiles) << "could not move" << entry << "to" << target << moved;
                result = false;
            }
        } else if (there == Kind::folder && kindOf(entry) == Kind::folder) {
            // The recursive call stands first so that it still runs after an earlier failure.
            result = mergeFolder(entry, target) && result;
        }
        // Otherwise the name is taken: ours wins and the old one stays behind.
    }
    if (!result)
        return false;
    // Only an empty folder is removed; one that still holds skipped or conflicting entries stays.
    if (QDir(from).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        && ::rmdir(QFile::encodeName(from).constData()) != 0)
        qCWarning(lcFiles) << "could not remove the emptied folder" << from << FileToolkit::Status::lastError();
    return true;
}

void run(const Paths &paths)
{
    auto settings = Settings::open();
    if (settings->value(dataDoneKey).toBool())
        return;
    if (!settings->value(preferencesDoneKey).toBool()) {
        copyPreferences(paths.oldSettingsFile, *settings);
        settings->setValue(preferencesDoneKey, true);
        // Saves the copied preferences and their marker before the data is touched.
        settings->sync();
    }

    bool done = false;
    if (kindOf(paths.oldDataFolder) == Kind::missing) {
        done = true;
    } else if (kindOf(paths.newDataFolder) == Kind::missing) {
        // A rename needs the target's parent folder, which may not exist on a first launch.
        QDir().mkpath(QFileInfo(paths.newDataFolder).path());
        const FileToolkit::Status moved = FileToolkit::renameNoReplace(paths.oldDataFolder, paths.newDataFolder);
        if (!moved)
            qCWarning(lcFiles) << "could not move the former data folder" << paths.oldDataFolder << moved;
        done = moved.ok();
    } else if (kindOf(paths.oldDataFolder) != Kind::folder || kindOf(paths.newDataFolder) != Kind::folder) {
        // done stays false here, so the check is repeated at the next run.
        qCWarning(lcFiles) << "the former data folder or ours is not a folder; nothing merged";
    } else {
        const QString index = QStringLiteral("/History/index.json");
        // Must come before mergeFolder, which would find index.json taken on our side and leave
        // the old entries unmerged.
        const bool indexMerged = mergeHistoryIndex(paths.oldDataFolder + index, paths.newDataFolder + index);
        // If the index merge failed, the old History folder is skipped and stays whole beside its
        // index for the next try.
        const bool folderMerged =
            mergeFolder(paths.oldDataFolder, paths.newDataFolder, indexMerged ? QString() : QStringLiteral("History"));
        done = indexMerged && folderMerged;
    }
    if (done) {
        settings->setValue(dataDoneKey, true);
        settings->sync();
    }
}

} // namespace LegacyMigration
