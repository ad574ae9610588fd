#pragma once

#include <optional>
#include <QDateTime>
#include <QString>

// A finished movie (a raw recording, an export) moved out of its temporary place into a folder of
// the user's, never replacing a file there.
namespace KeptRecording {

// "录屏 yyyy-MM-dd HH.mm.ss.mov" (translated): a kept raw recording's name.
QString fileName(const QDateTime &date);
// Moves `movie` into `folder` as `name`; a taken name gets a space and 8 random characters before
// its extension. The final path, or nothing (logged) when the move fails, and the movie is left
// where it was. Blocking: off the GUI thread.
std::optional<QString> keep(const QString &movie, const QString &folder, const QString &name);

} // namespace KeptRecording
