#include "Recording/RecordingsFolder.h"

#include "Files/FileToolkit.h"
#include "Logging/Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace RecordingsFolder {

namespace {

constexpr QLatin1String movieSuffix(".mov");

} // namespace

QString path()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    // A relative folder is invalid by the base-directory rules.
    if (!QDir::isAbsolutePath(cache)) {
        const QString home = FileToolkit::homeFolder();
        if (!QDir::isAbsolutePath(home))
            return {};
        cache = home + QStringLiteral("/.cache");
    }
    return QDir::cleanPath(cache + QStringLiteral("/Mirvelta/Recordings"));
}

QString newMoviePath(const QString &folder)
{
    if (!isRemovable(folder))
        return {};
    if (FileToolkit::Status made = FileToolkit::makePrivateFolder(folder); !made) {
        qCWarning(lcRecording) << "cannot make the recordings folder" << folder << made;
        return {};
    }
    return folder + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + movieSuffix;
}

bool isRemovable(const QString &folder)
{
    return QDir::isAbsolutePath(folder) && QDir::cleanPath(folder) == folder
           && folder.endsWith(QStringLiteral("/Mirvelta/Recordings"))
           && folder != QStringLiteral("/Mirvelta/Recordings");
}

QString descriptionPath(const QString &movie)
{
    QString path = movie;
    if (path.endsWith(movieSuffix))
        path.chop(movieSuffix.size());
    return path + QStringLiteral(".json");
}

bool removeLeftovers(const QString &folder, bool holdsInstanceLock)
{
    if (!holdsInstanceLock) {
        qCInfo(lcRecording) << "recordings left as they are: another instance may be recording";
        return false;
    }
    if (!isRemovable(folder)) {
        qCWarning(lcRecording) << "refusing to clear" << folder << "as the recordings folder";
        return false;
    }
    const QFileInfo info(folder);
    if (!info.exists() && !info.isSymLink())
        return true;
    // A link would have its target's contents deleted.
    if (info.isSymLink() || !info.isDir()) {
        qCWarning(lcRecording) << "refusing to clear" << folder << ": not a plain folder";
        return false;
    }
    if (!QDir(folder).removeRecursively()) {
        qCWarning(lcRecording) << "could not remove all leftover recordings in" << folder;
        return false;
    }
    return true;
}

FileToolkit::Status removeMovie(const QString &movie)
{
    FileToolkit::Status removed = FileToolkit::removeFile(movie);
    if (const FileToolkit::Status description = FileToolkit::removeFile(descriptionPath(movie)); !description)
        qCWarning(lcRecording) << "could not remove the description of" << movie << description;
    return removed;
}

} // namespace RecordingsFolder
