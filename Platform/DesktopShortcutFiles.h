#pragma once

#include "Shortcuts/DesktopShortcuts.h"

#include <QList>
#include <QString>

// The running desktop's own shortcuts, from where each desktop keeps them: openbox's rc.xml, KDE's
// kglobalshortcutsrc, Xfce's keyboard-shortcuts channel, and GNOME's keybinding settings (through
// `gsettings`, under a GNOME session only). Files of 4,000,000 bytes or more are not read. Any thread.
namespace DesktopShortcutFiles {

QList<DesktopShortcut> read();

// The openbox configuration openbox itself reads: the user's, else the first of the system's.
QString openboxConfiguration();

} // namespace DesktopShortcutFiles
