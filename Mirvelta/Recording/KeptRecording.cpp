#include "Recording/KeptRecording.h"

#include "Files/FileToolkit.h"
#include "Localization/Localization.h"
#include "Logging/Logging.h"
#include "Recording/RecordingFailure.h"

#include <cerrno>
#include <QDir>
#include <QFile>
#include <QUuid>

namespace {

// Across file systems a rename cannot move it: a hidden copy beside the target is placed instead.
FileToolkit::Status copyInto(const QString &movie, const QString &target)
{
    const QString temporary = QFileInfo(target).dir().filePath(
        QStringLiteral(".%1.%2.part")
            .arg(QFileInfo(target).fileName(), QUuid::createUuid().toString(QUuid::Id128).left(6)));
    if (!QFile::copy(movie, temporary)) {
        qCWarning(lcRecording) << "could not copy the recording to" << temporary;
        return FileToolkit::Status::failure(EIO);
    }
    QFile::setPermissions(temporary, QFile::ReadOwner | QFile::WriteOwner);
    const FileToolkit::Status placed = FileToolkit::renameNoReplace(temporary, target);
    if (!placed) {
        if (const auto removed = FileToolkit::removeFile(temporary); !removed)
            qCWarning(lcRecording) << "could not remove" << temporary << removed;
        return placed;
    }
    if (const auto removed = FileToolkit::removeFile(movie); !removed)
        qCWarning(lcRecording) << "the raw recording stays until the next launch:" << removed;
    return placed;
}

} // namespace

namespace KeptRecording {

QString fileName(const QDateTime &date)
{
    return L("录屏") + QLatin1Char(' ') + QLocale::c().toString(date, QStringLiteral("yyyy-MM-dd HH.mm.ss"))
           + QStringLiteral(".mov");
}

QString keep(const QString &movie, const QString &folder, const QDateTime &date)
{
    QString name = fileName(date);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QString target = QDir(folder).filePath(name);
        FileToolkit::Status moved = FileToolkit::renameNoReplace(movie, target);
        if (!moved && moved.error() == EXDEV)
            moved = copyInto(movie, target);
        if (moved)
            return target;
        if (moved.error() != EEXIST) {
            qCWarning(lcRecording) << "could not move the recording into" << folder << moved;
            throw RecordingFailure(RecordingFailure::writerFailed);
        }
        name = QFileInfo(name).completeBaseName() + QLatin1Char(' ')
               + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".mov");
    }
    qCWarning(lcRecording) << "no free name for the recording in" << folder;
    throw RecordingFailure(RecordingFailure::writerFailed);
}

} // namespace KeptRecording
