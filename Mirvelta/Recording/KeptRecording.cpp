/*
 * Names a finished movie by its date and moves it into a folder, reporting a failed move as an
 * empty result.
 */
#include "Recording/KeptRecording.h"

#include "Files/FileToolkit.h"
#include "Localization/Localization.h"
#include "Logging/Logging.h"

namespace KeptRecording {

QString fileName(const QDateTime &date)
{
    // The C locale keeps the date's digits the same whatever the user's locale.
    return L("录屏") + QLatin1Char(' ') + QLocale::c().toString(date, QStringLiteral("yyyy-MM-dd HH.mm.ss"))
           + QStringLiteral(".mov");
}

std::optional<QString> keep(const QString &movie, const QString &folder, const QString &name)
{
    QString placed;
    if (const FileToolkit::Status moved = FileToolkit::placeUnderFreeName(movie, folder, name, placed); !moved) {
        qCWarning(lcRecording) << "cannot move the movie into" << folder << "as" << name << moved;
        return std::nullopt;
    }
    return placed;
}

} // namespace KeptRecording
