/*
 * Chooses where raw movies go, names them, and clears up after earlier runs. path() gives the
 * folder, newMoviePath() creates it and makes up a name, and removeMovie() deletes a finished
 * movie with its description. leftovers() deletes whatever is neither a movie nor a movie's
 * description, so isRemovable() guards it, and guards newMoviePath() too: no movie is named in a
 * folder that could not be tidied later.
 */
#include "Recording/RecordingsFolder.h"

#include "Files/FileToolkit.h"
#include "Logging/Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

namespace RecordingsFolder {

namespace {

constexpr QLatin1String movieSuffix(".mov");

} // namespace

QString path()
{
    // An unset variable gives an empty string, which is not absolute and so takes the home folder
    // branch.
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
    // Also catches the empty path() of a machine without a usable cache folder, before anything is
    // created.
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
    // Comparing with cleanPath() rejects "..", doubled slashes and a trailing slash, so the suffix
    // test sees the real last parts. The last condition demands a parent: "/a/Mirvelta/Recordings"
    // passes, "/Mirvelta/Recordings" does not.
    return QDir::isAbsolutePath(folder) && QDir::cleanPath(folder) == folder
           && folder.endsWith(QStringLiteral("/Mirvelta/Recordings"))
           && folder != QStringLiteral("/Mirvelta/Recordings");
}

QString descriptionPath(const QString &movie)
{
    QString path = movie;
    // A name without the suffix is kept whole and just gains ".json".
    if (path.endsWith(movieSuffix))
        path.chop(movieSuffix.size());
    return path + QStringLiteral(".json");
}

QStringList leftovers(const QString &folder, bool holdsInstanceLock)
{
    if (!holdsInstanceLock) {
        qCInfo(lcRecording) << "recordings left as they are: another instance may be recording";
        return {};
    }
    if (!isRemovable(folder)) {
        qCWarning(lcRecording) << "refusing to tidy" << folder << "as the recordings folder";
        return {};
    }
    const QFileInfo info(folder);
    // exists() follows links, so a dangling link looks missing; isSymLink() sends it on to the
    // refusal below.
    if (!info.exists() && !info.isSymLink())
        return {};
    // Through a link, another folder's files would be deleted.
    if (info.isSymLink() || !info.isDir()) {
        qCWarning(lcRecording) << "refusing to tidy" << folder << ": not a plain folder";
        return {};
    }
    QDir dir(folder);
    QStringList movies;
    QSet<QString> kept;
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                    QDir::Time | QDir::Reversed);
    // Two passes are needed: a description can come before its movie in time order, so `kept` must
    // be complete before anything is deleted.
    for (const QFileInfo &entry : entries) {
        // Hidden names are the temporaries of interrupted writes.
        if (entry.isFile() && !entry.isSymLink() && entry.fileName().endsWith(movieSuffix)
            && !entry.fileName().startsWith(u'.')) {
            movies.append(entry.filePath());
            kept << entry.filePath() << descriptionPath(entry.filePath());
        }
    }
    for (const QFileInfo &entry : entries) {
        // The kind is checked again because a folder or link may bear a kept description's name;
        // it is removed all the same.
        if (kept.contains(entry.filePath()) && entry.isFile() && !entry.isSymLink())
            continue;
        // Only real folders are emptied recursively. A link goes through remove(), which deletes
        // the link and leaves its target.
        const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                                 : dir.remove(entry.fileName());
        if (!removed)
            qCWarning(lcRecording) << "could not remove the leftover" << entry.filePath();
    }
    return movies;
}

FileToolkit::Status removeMovie(const QString &movie)
{
    FileToolkit::Status removed = FileToolkit::removeFile(movie);
    // A description that stays behind is only logged, since leftovers() removes it once its movie
    // is gone; the returned status speaks for the movie alone.
    if (const FileToolkit::Status description = FileToolkit::removeFile(descriptionPath(movie)); !description)
        qCWarning(lcRecording) << "could not remove the description of" << movie << description;
    return removed;
}

} // namespace RecordingsFolder
