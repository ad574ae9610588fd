#include "Recording/KeptRecording.h"

#include "Files/FileToolkit.h"
#include "Localization/Localization.h"
#include "Logging/Logging.h"
#include "Recording/RecordingFailure.h"

namespace KeptRecording {

QString fileName(const QDateTime &date)
{
    return L("录屏") + QLatin1Char(' ') + QLocale::c().toString(date, QStringLiteral("yyyy-MM-dd HH.mm.ss"))
           + QStringLiteral(".mov");
}

QString keep(const QString &movie, const QString &folder, const QDateTime &date)
{
    QString placed;
    if (const FileToolkit::Status moved = FileToolkit::placeUnderFreeName(movie, folder, fileName(date), placed);
        !moved) {
        qCWarning(lcRecording) << "could not move the recording into" << folder << moved;
        throw RecordingFailure(RecordingFailure::writerFailed);
    }
    return placed;
}

} // namespace KeptRecording
