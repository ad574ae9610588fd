#pragma once

#include "Files/FileToolkit.h"

#include <QString>
#include <QStringList>

// Where raw recordings are written until the user has finished with them (exported or discarded):
// <cache>/Mirvelta/Recordings, each movie with its description beside it. A movie still there at
// launch was never finished with, and is offered back.
namespace RecordingsFolder {

// $XDG_CACHE_HOME/Mirvelta/Recordings, else ~/.cache/Mirvelta/Recordings; empty when neither is
// an absolute path (recording is off then).
QString path();
// A new movie name in `folder`, which is created (0700) first: "<UUID>.mov". Empty when the folder
// cannot be made.
QString newMoviePath(const QString &folder = path());
// "<UUID>.json" beside the movie "<UUID>.mov".
QString descriptionPath(const QString &movie);
// Only an absolute, clean path whose last two parts are Mirvelta/Recordings is ever emptied.
bool isRemovable(const QString &folder);
// At launch: the movies an earlier run left, oldest first, for the user to take back; everything
// else in the folder (descriptions without their movie, interrupted writes) is removed. Only when
// `holdsInstanceLock` (a second instance must never touch the first one's running recording) and
// the path is removable and no link; nothing is touched and nothing listed otherwise.
QStringList leftovers(const QString &folder, bool holdsInstanceLock);
// A movie the user has finished with, and its description.
FileToolkit::Status removeMovie(const QString &movie);

} // namespace RecordingsFolder
