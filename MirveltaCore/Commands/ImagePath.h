#pragma once

#include <optional>
#include <QString>

// The one rule for image paths named in commands: a leading "~" alone or followed by "/" is the
// user's home folder ("~name" is not expanded). The app expands it for every client; the tool
// passes such a path on unchanged.
namespace ImagePath {

bool startsWithHome(const QString &path);
QString expandTilde(const QString &path);
// The expanded path with "." and ".." removed; none when it is empty or not absolute.
std::optional<QString> absolute(const QString &path);

} // namespace ImagePath
