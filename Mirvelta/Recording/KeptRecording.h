#pragma once

#include <QDateTime>
#include <QString>

// A finished raw movie moved from the recordings folder (emptied at every launch) into the user's
// save folder, never replacing a file there.
namespace KeptRecording {

// "录屏 yyyy-MM-dd HH.mm.ss.mov" (translated).
QString fileName(const QDateTime &date);
// The movie's new path. Throws RecordingFailure(writerFailed) when it cannot be moved; the movie
// is left where it was then. Blocking: off the GUI thread.
QString keep(const QString &movie, const QString &folder, const QDateTime &date = QDateTime::currentDateTime());

} // namespace KeptRecording
