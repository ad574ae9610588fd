/*
 * Gathers the global shortcuts that other programs keep in their own settings. read() asks one
 * source after another and joins the results into a single list; this code finds the files and
 * commands, while the AppShortcuts parsers make sense of their contents. Hotkey daemons, tiling
 * window managers and the listed tools count only when their executable is found, so settings left
 * behind by a removed program add nothing. The tiling configurations are also followed through
 * their includes.
 */
#include "AppShortcutFiles.h"

#include "DesktopShortcutFiles.h"

#include <functional>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace {

using DesktopShortcutFiles::readConfiguration;

// Looks along the search path for executables; it does not tell whether the program is running.
bool installed(const QString &program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

QString configHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); }

// The order of the list is the order of preference. An empty result means that none of the paths
// is a regular file.
QString firstFile(const QStringList &paths)
{
    for (const QString &path : paths)
        if (QFileInfo(path).isFile())
            return path;
    return {};
}

// An include line's files: "~" and variables expanded, relative to the including file, a
// wildcard in the last part.
QStringList includedFiles(QString pattern, const QString &from, const QHash<QString, QString> &variables)
{
    // Variables go first, so one that expands to a path starting with "~/" still gets its home
    // folder below.
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        pattern.replace(it.key(), it.value());
    // Dropping only the tilde keeps the slash: "~/a" becomes the home path followed by "/a".
    if (pattern.startsWith(QLatin1String("~/")))
        pattern = QDir::homePath() + pattern.mid(1);
    // An absolute pattern ignores the including file's folder; a relative one is resolved against
    // it.
    const QFileInfo where(QFileInfo(from).dir(), pattern);
    QStringList files;
    // The last part serves as a name filter, so a plain name matches just itself and a wildcard
    // gives its files sorted by name.
    for (const QFileInfo &file : where.dir().entryInfoList({where.fileName()}, QDir::Files, QDir::Name))
        files << file.filePath();
    return files;
}

// i3 or sway: the first configuration it would read, and what that includes.
QList<AppShortcut> tiling(const QString &program, const QStringList &candidates)
{
    const QString first = firstFile(candidates);
    if (!installed(program) || first.isEmpty())
        return {};
    QList<AppShortcut> found;
    // One table serves the whole run, so it is handed to the parser and the include patterns of
    // every file.
    QHash<QString, QString> variables;
    QSet<QString> seen;
    // Held in a std::function because the lambda calls itself by name.
    std::function<void(const QString &, int)> readFile = [&](const QString &path, int depth) {
        // The canonical path resolves symbolic links, so a file reached by two names is read once
        // and files that include each other do not loop. Depth and the number of files seen are
        // limited as well.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (depth > AppShortcuts::deepestInclude || seen.contains(canonical)
            || seen.size() >= AppShortcuts::valueBudget)
            return;
        seen.insert(canonical);
        const AppShortcuts::TilingConfig config = AppShortcuts::tiling(readConfiguration(path), program, variables);
        // A file's own shortcuts go in before those of its includes, whatever their order in the
        // text.
        found << config.shortcuts;
        for (const QString &include : config.includes)
            for (const QString &file : includedFiles(include, path, variables))
                readFile(file, depth + 1);
    };
    readFile(first, 0);
    return found;
}

// One settings file of a tool. A tool with two files has two rows, and both are read.
struct ToolConfig {
    const char *program; // as the user knows it
    const char *executable;
    const char *file; // below the configuration folder
    // A regular expression for the entry names that hold a shortcut: the CopyQ one matches
    // "1\GlobalShortcut", a number, a backslash and the fixed word.
    const char *entries;
};

// Clipboard managers and screenshot tools that keep global shortcuts of their own.
constexpr ToolConfig tools[] = {
    {"CopyQ", "copyq", "copyq/copyq-commands.ini", R"(^\d+\\GlobalShortcut$)"},
    {"CopyQ", "copyq", "copyq/copyq.conf", R"(^\d+\\GlobalShortcut$)"},
    {"Parcellite", "parcellite", "parcellite/parcelliterc", R"(^\w+_key$)"},
    {"ClipIt", "clipit", "clipit/clipitrc", R"(^\w+_key$)"},
    {"ksnip", "ksnip", "ksnip/ksnip.conf", R"(HotKey$)"},
};

} // namespace

namespace AppShortcutFiles {

QList<AppShortcut> read()
{
    const QString config = configHome(), home = QDir::homePath();
    QList<AppShortcut> found;
    if (installed(QStringLiteral("xbindkeys")))
        found << AppShortcuts::xbindkeys(readConfiguration(home + QStringLiteral("/.xbindkeysrc")));
    if (installed(QStringLiteral("sxhkd")))
        found << AppShortcuts::sxhkd(readConfiguration(config + QStringLiteral("/sxhkd/sxhkdrc")));
    // The user's own files stand before the system-wide ones, and only the first that exists is
    // used as the starting point.
    found << tiling(QStringLiteral("i3"), {config + QStringLiteral("/i3/config"), home + QStringLiteral("/.i3/config"),
                                           QStringLiteral("/etc/xdg/i3/config"), QStringLiteral("/etc/i3/config")});
    found << tiling(QStringLiteral("sway"), {config + QStringLiteral("/sway/config"),
                                             home + QStringLiteral("/.sway/config"), QStringLiteral("/etc/sway/config")});
    found << AppShortcuts::gnomeCustom(DesktopShortcutFiles::programOutput(
        QStringLiteral("dconf"), {QStringLiteral("dump"), QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/")}));
    // With KWin running, this file is not read here.
    if (!DesktopShortcutFiles::runs("KDE", "KWin"))
        found << AppShortcuts::kdeApplications(readConfiguration(config + QStringLiteral("/kglobalshortcutsrc")));
    for (const ToolConfig &tool : tools)
        if (installed(QLatin1String(tool.executable)))
            found << AppShortcuts::iniHotKeys(readConfiguration(config + u'/' + QLatin1String(tool.file)),
                                              QLatin1String(tool.program),
                                              QRegularExpression(QLatin1String(tool.entries)));
    return found;
}

} // namespace AppShortcutFiles
