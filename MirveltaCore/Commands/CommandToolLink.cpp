/*
 * Finds out what sits at the path of the command-line tool's link and makes or repoints that link.
 * The inspection sorts the path into one of the Found cases by looking at the entry itself, and
 * the installation acts on that case. An existing entry is replaced through a temporary link and a
 * rename. Nothing is remembered between calls: the file system is read anew each time. For the
 * system-wide link only a shell command is composed, not run.
 */
#include "Commands/CommandToolLink.h"

#include "Commands/CommandLink.h"
#include "Files/FileToolkit.h"
#include "Logging/Logging.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace CommandToolLink {

namespace {

const QString toolName = QStringLiteral("mirvelta");

QString linkName() { return CommandLink::isDevelopment ? QStringLiteral("mirvelta-dev") : toolName; }

// The app's folder holds the `Mirvelta` executable with the tool beside it.
bool isCopyOfApp(const QString &destination)
{
    // The tool's file has the plain name in a development build too; only the link's name gets the
    // -dev ending. isFile() follows links and fails for a missing file, so a dangling destination
    // is not a copy.
    const QFileInfo tool(destination);
    return tool.fileName() == toolName && tool.isFile()
           && QFileInfo(tool.dir().filePath(QStringLiteral("Mirvelta"))).isFile();
}

bool makeLink(const QString &toolPath, const QString &path)
{
    // symlink() does not check that the tool exists, and it fails when something already has the
    // name at path.
    if (::symlink(QFile::encodeName(toolPath).constData(), QFile::encodeName(path).constData()) == 0)
        return true;
    qCWarning(lcCommands) << "cannot make the link" << path << "to the command-line tool:" << std::strerror(errno);
    return false;
}

} // namespace

QString userLinkPath() { return FileToolkit::homeFolder() + QStringLiteral("/.local/bin/") + linkName(); }

QString systemLinkPath() { return QStringLiteral("/usr/local/bin/") + linkName(); }

std::optional<QString> destination(const QString &linkPath)
{
    const QByteArray path = QFile::encodeName(linkPath);
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    const ssize_t n = ::readlink(path.constData(), buffer.data(), size_t(buffer.size()));
    // readlink() adds no terminating null and cuts a long destination without an error. A result
    // that fills the whole buffer may have been cut, so it counts as unread.
    if (n < 0 || n >= buffer.size())
        return std::nullopt;
    return QFile::decodeName(buffer.left(n));
}

// An empty optional equals no string, so a missing entry or a plain file gives false.
bool pointsAt(const QString &linkPath, const QString &toolPath) { return destination(linkPath) == toolPath; }

Found inspect(const QString &linkPath, const QString &toolPath)
{
    struct stat st {};
    // lstat() looks at the link and not at what it leads to, so a dangling link is found here
    // instead of passing for an absent entry.
    if (::lstat(QFile::encodeName(linkPath).constData(), &st) != 0) {
        if (errno == ENOENT)
            return Found::nothing;
        qCWarning(lcCommands) << "cannot look at" << linkPath << ":" << std::strerror(errno);
        return Found::unreadable;
    }
    // Only a real folder matches; a link to a folder goes on to the link checks below.
    if (S_ISDIR(st.st_mode))
        return Found::folder;
    const std::optional<QString> current = S_ISLNK(st.st_mode) ? destination(linkPath) : std::nullopt;
    if (!current)
        return Found::foreign;
    // This must come before the copy check, because this app's own tool also has the app beside it
    // and would pass as a copy.
    if (*current == toolPath)
        return Found::ours;
    return isCopyOfApp(*current) ? Found::copyOfApp : Found::foreign;
}

Outcome install(const QString &linkPath, const QString &toolPath, bool replaceForeign)
{
    const QByteArray path = QFile::encodeName(linkPath);
    // Only a replaceable entry leaves this switch by break and reaches the rename below; the other
    // cases return from inside it.
    switch (inspect(linkPath, toolPath)) {
    case Found::unreadable: return Outcome::failed;
    case Found::folder: return Outcome::folderInTheWay;
    case Found::ours: return Outcome::alreadyLinked;
    case Found::foreign:
        if (!replaceForeign)
            return Outcome::foreign;
        break;
    case Found::copyOfApp: break;
    case Found::nothing: {
        const QString folder = QFileInfo(linkPath).path();
        if (!QDir().mkpath(folder)) {
            qCWarning(lcCommands) << "cannot create" << folder << "for the command-line tool's link";
            return Outcome::failed;
        }
        // symlink() never replaces: a file that appeared meanwhile is left as it is.
        return makeLink(toolPath, linkPath) ? Outcome::linked : Outcome::failed;
    }
    }
    // The new link is made in the same folder because rename() cannot cross file systems. The
    // process number keeps two running instances apart, as in ".mirvelta.new-4321". A leftover of
    // that name is removed first, or symlink() would fail on it.
    const QString fresh = QFileInfo(linkPath).path() + QStringLiteral("/.") + linkName() + QStringLiteral(".new-")
                          + QString::number(::getpid());
    (void)FileToolkit::removeFile(fresh);
    if (!makeLink(toolPath, fresh))
        return Outcome::failed;
    // rename() swaps the name in one step and replaces the old link itself, not the file it leads
    // to. On failure the old entry stays and the temporary link is cleaned up.
    if (::rename(QFile::encodeName(fresh).constData(), path.constData()) != 0) {
        qCWarning(lcCommands) << "cannot replace the link" << linkPath << ":" << std::strerror(errno);
        if (const auto removed = FileToolkit::removeFile(fresh); !removed)
            qCWarning(lcCommands) << "cannot remove" << fresh << ":" << removed;
        return Outcome::failed;
    }
    return Outcome::linked;
}

QString quoted(const QString &path)
{
    QString escaped = path;
    // Nothing can be escaped inside single quotes, so the word is closed, an escaped quote added
    // and the word reopened: it's becomes 'it'\''s'.
    escaped.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

std::optional<QString> manualCommand(const QString &toolPath, const QString &linkPath)
{
    for (const QChar c : toolPath + linkPath)
        if (c.category() == QChar::Other_Control)
            return std::nullopt;
    // With -n, ln replaces an existing link to a folder instead of making the new link inside that
    // folder; -- ends the options, so a path cannot be taken for one.
    return QStringLiteral("sudo mkdir -p ") + QFileInfo(linkPath).path() + QStringLiteral(" && sudo ln -sfn -- ")
           + quoted(toolPath) + QLatin1Char(' ') + linkPath;
}

} // namespace CommandToolLink
