#pragma once

#include "Shortcuts/AppShortcuts.h"

#include <QList>

// The saved global shortcuts of the programs installed here that people run beside us: each
// program's configuration is read only when the program is on PATH, files of 4,000,000 bytes or
// more are not read, and i3's and sway's includes are followed no deeper than nine levels. KDE's
// applications count only outside a KDE session, where KDE's own grabs do not already name them.
// Any thread.
namespace AppShortcutFiles {

QList<AppShortcut> read();

} // namespace AppShortcutFiles
