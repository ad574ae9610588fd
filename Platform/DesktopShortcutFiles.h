#pragma once

#include "Shortcuts/DesktopShortcuts.h"

#include <QList>
#include <QString>
#include <QStringList>

// The running desktop's own shortcuts, from where each desktop keeps them: openbox's rc.xml, KDE's
// kglobalshortcutsrc, Xfce's keyboard-shortcuts channel, and GNOME's keybinding settings (through
// `gsettings`, under a GNOME session only). Files of 4,000,000 bytes or more are not read. Any thread.
namespace DesktopShortcutFiles {

constexpr qint64 largestFile = 3999999;

QList<DesktopShortcut> read();

// The bytes of a configuration file; empty when it is missing, unreadable or too large.
QByteArray readConfiguration(const QString &path);
// What the program, found on PATH, writes when run with `arguments`; empty when it is missing or
// does not finish within three seconds.
QByteArray programOutput(const QString &name, const QStringList &arguments);
// Whether the running desktop is `desktop` (as XDG_CURRENT_DESKTOP names it) or its window
// manager names itself `windowManager`.
bool runs(const char *desktop, const char *windowManager);

// The openbox configuration openbox itself reads: the user's, else the first of the system's.
QString openboxConfiguration();

} // namespace DesktopShortcutFiles
