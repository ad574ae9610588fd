#include "Commands/ImagePath.h"

#include "Files/FileToolkit.h"

#include <QDir>

namespace ImagePath {

bool startsWithHome(const QString &path) { return path == u'~' || path.startsWith(QLatin1String("~/")); }

QString expandTilde(const QString &path)
{
    if (!startsWithHome(path))
        return path;
    // Without a home folder the path stays relative, and is refused as such.
    const QString home = FileToolkit::homeFolder();
    return home.isEmpty() ? path : home + path.mid(1);
}

std::optional<QString> absolute(const QString &path)
{
    const QString expanded = expandTilde(path);
    if (expanded.isEmpty() || !QDir::isAbsolutePath(expanded))
        return std::nullopt;
    return QDir::cleanPath(expanded);
}

} // namespace ImagePath
