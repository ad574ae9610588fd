#pragma once

#include "Files/FileToolkit.h"

#include <QString>

// Where raw recordings are written until an editor takes them: <cache>/Mirvelta/Recordings,
// emptied at launch.
namespace RecordingsFolder {

// $XDG_CACHE_HOME/Mirvelta/Recordings, else ~/.cache/Mirvelta/Recordings; empty when neither is
// an absolute path (recording is off then).
QString path();
// A new movie name in `folder`, which is created (0700) first: "<UUID>.mov". Empty when the folder
// cannot be made.
QString newMoviePath(const QString &folder = path());
// "<UUID>.json" beside the movie "<UUID>.mov".
QString descriptionPath(const QString &movie);
// Only an absolute, clean path whose last two parts are Mirvelta/Recordings is ever deleted.
bool isRemovable(const QString &folder);
// Deletes the folder with what it holds, but only when `holdsInstanceLock` (a second instance must
// never wipe the first one's running recording) and the path is removable. False when it did not.
bool removeLeftovers(const QString &folder, bool holdsInstanceLock);
// A movie the user has finished with, and its description.
FileToolkit::Status removeMovie(const QString &movie);

} // namespace RecordingsFolder
