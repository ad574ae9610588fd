/*
 * Collects the shortcuts of the desktop that is running, told by XDG_CURRENT_DESKTOP or by the
 * name the window manager publishes on the X server. read() asks for that name once, tests it
 * against each supported desktop, and passes the matching configuration bytes to the
 * DesktopShortcuts parsers. GNOME's keys come from running a program and the others from files;
 * both sources are bounded in size and give empty bytes on failure.
 */
#include "DesktopShortcutFiles.h"

#include "Logging/Logging.h"
#include "X11Connection.h"
#include "X11Reply.h"

#include <cstring>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

QString configHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); }

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    // Asks only for an existing atom: a name that no client has interned gives XCB_ATOM_NONE
    // instead of adding a new atom to the server.
    const auto reply = x11Reply(xcb_intern_atom_reply, c, xcb_intern_atom(c, 1, uint16_t(strlen(name)), name));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t windowProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property)
{
    const auto reply =
        x11Reply(xcb_get_property_reply, c, xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1));
    // A missing property has length zero, so the exact size must be checked before the value is
    // read as a window.
    if (!reply || xcb_get_property_value_length(reply.get()) != sizeof(xcb_window_t))
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
}

// The name the window manager gives itself (EWMH), "Openbox" for openbox.
QString windowManagerName()
{
    const std::shared_ptr<X11Connection> x = X11Connection::shared();
    if (!x)
        return {};
    xcb_connection_t *c = x->get();
    const xcb_atom_t check = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
    const xcb_window_t wm = windowProperty(c, x->root(), check);
    // The child names itself as the same window, or a stale property points elsewhere.
    if (wm == XCB_WINDOW_NONE || windowProperty(c, wm, check) != wm)
        return {};
    // The length is counted in 32-bit units, so at most 1024 bytes of the name are fetched.
    const auto name = x11Reply(
        xcb_get_property_reply, c,
        xcb_get_property(c, 0, wm, x->atom(X11Connection::NetWmName), x->atom(X11Connection::Utf8String), 0, 256));
    if (!name)
        return {};
    // The property value has no terminating zero; its length must be passed along.
    return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(name.get())),
                             xcb_get_property_value_length(name.get()));
}

bool isDesktopOf(const QString &windowManager, const char *desktop, const char *wm)
{
    // Either sign is enough, and a part of the text matches: XDG_CURRENT_DESKTOP may be a list
    // such as "ubuntu:GNOME", which counts as GNOME. An empty window manager name matches nothing.
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QLatin1String(desktop), Qt::CaseInsensitive)
           || windowManager.contains(QLatin1String(wm), Qt::CaseInsensitive);
}

// The schemas that hold GNOME's window-manager, shell and media keys.
QByteArray gnomeListing()
{
    QByteArray listing;
    for (const char *schema : {"org.gnome.desktop.wm.keybindings", "org.gnome.shell.keybindings",
                               "org.gnome.mutter.keybindings", "org.gnome.settings-daemon.plugins.media-keys"}) {
        // Each schema is a program run of its own that blocks the calling thread; with the
        // three-second limit and the second after a kill, four stuck runs take about 16 seconds.
        listing += DesktopShortcutFiles::programOutput(QStringLiteral("gsettings"),
                                                       {QStringLiteral("list-recursively"), QString::fromLatin1(schema)});
        // Keeps the last line of one schema apart from the first line of the next, should the
        // output lack a final newline.
        listing += '\n';
    }
    return listing;
}

} // namespace

namespace DesktopShortcutFiles {

QByteArray readConfiguration(const QString &path)
{
    const QFileInfo info(path);
    // A missing file is ordinary and passes without a log line, unlike one that is too large or
    // cannot be opened.
    if (!info.isFile())
        return {};
    if (info.size() > DesktopShortcutFiles::largestFile) {
        qCWarning(lcPlatform) << "not reading" << path << "for shortcuts: it is too large";
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcPlatform) << "cannot read" << path << "for shortcuts:" << file.errorString();
        return {};
    }
    // The read is bounded as well, because the file may have grown since its size was asked.
    return file.read(DesktopShortcutFiles::largestFile);
}

QByteArray programOutput(const QString &name, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return {};
    QProcess process;
    process.start(program, arguments);
    // Only a timeout, a failed start or a crash discards the output; a program that ends by itself
    // with a nonzero exit code still has its output returned.
    if (!process.waitForFinished(3000) || process.exitStatus() != QProcess::NormalExit) {
        qCWarning(lcPlatform) << name << arguments << "did not finish";
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return process.readAllStandardOutput().left(largestFile);
}

bool runs(const char *desktop, const char *windowManager)
{
    return isDesktopOf(windowManagerName(), desktop, windowManager);
}

QString openboxConfiguration()
{
    const QString own = configHome() + QStringLiteral("/openbox/rc.xml");
    if (QFileInfo(own).isFile())
        return own;
    QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/etc/xdg");
    // The directories are in order of preference, so the first one that has the file wins and
    // later ones are not merged in.
    for (const QString &dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (const QString path = dir + QStringLiteral("/openbox/rc.xml"); QFileInfo(path).isFile())
            return path;
    return {};
}

QList<DesktopShortcut> read()
{
    // Only the running desktop's files: another desktop's would name keys it does not hold.
    const QString wm = windowManagerName();
    // The tests below are independent, not alternatives: with XDG_CURRENT_DESKTOP set to XFCE and
    // Openbox as window manager, both openbox's and Xfce's shortcuts end up in the list, in that
    // order.
    QList<DesktopShortcut> found;
    if (const QString rc = openboxConfiguration(); isDesktopOf(wm, "openbox", "Openbox") && !rc.isEmpty())
        found << DesktopShortcuts::openbox(readConfiguration(rc));
    if (isDesktopOf(wm, "KDE", "KWin"))
        found << DesktopShortcuts::kde(readConfiguration(configHome() + QStringLiteral("/kglobalshortcutsrc")));
    if (isDesktopOf(wm, "XFCE", "Xfwm4"))
        found << DesktopShortcuts::xfce(readConfiguration(
            configHome() + QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml/xfce4-keyboard-shortcuts.xml")));
    if (isDesktopOf(wm, "GNOME", "GNOME Shell"))
        found << DesktopShortcuts::gsettings(gnomeListing());
    return found;
}

} // namespace DesktopShortcutFiles
