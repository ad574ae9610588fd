#pragma once

#include "Shortcuts/DesktopShortcuts.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

class Keymap;

// A global shortcut another program keeps in its saved configuration.
struct AppShortcut {
    QString program; // the name the user knows it by
    DesktopShortcuts::Keys keys;

    bool operator==(const AppShortcut &) const = default;
};

// Readers of the saved global shortcuts of programs people run beside us: hot-key daemons, tiling
// window managers, GNOME's custom keybindings, KDE's entries of applications, and clipboard and
// screenshot tools. They take the bytes (the caller reads files and runs programs), skip what they
// cannot read, and examine at most `valueBudget` values of one configuration.
namespace AppShortcuts {

constexpr int valueBudget = 4999;
// Configurations nested below this many includes are not read.
constexpr int deepestInclude = 9;

// ~/.xbindkeysrc: a quoted command, then its keys ("Control+Alt + a"). Key codes ("c:38") are
// not read.
QList<AppShortcut> xbindkeys(const QByteArray &rc);
// sxhkdrc: an unindented line of keys ("super + {_,shift + }{1-9}") above its indented command;
// of a chord chain only the first chord is held globally.
QList<AppShortcut> sxhkd(const QByteArray &rc);

// i3's or sway's config: the `bindsym` lines outside modes, with the `set $name` variables; the
// variables carry over into the configurations it includes, which it lists.
struct TilingConfig {
    QList<AppShortcut> shortcuts;
    QStringList includes;
};
TilingConfig tiling(const QByteArray &config, const QString &program, QHash<QString, QString> &variables);

// `dconf dump /org/gnome/settings-daemon/plugins/media-keys/`: the custom keybindings the list
// names, each under its own name.
QList<AppShortcut> gnomeCustom(const QByteArray &dump);

// kglobalshortcutsrc: the entries of applications, not of KDE's own components.
QList<AppShortcut> kdeApplications(const QByteArray &kglobalshortcutsrc);

// An ini file whose entries named like `entry` hold global shortcuts, as GTK accelerators
// ("<Ctrl><Alt>H") or Qt's text ("meta+shift+v"), several separated by commas.
QList<AppShortcut> iniHotKeys(const QByteArray &ini, const QString &program, const QRegularExpression &entry);

// The application map: each combination, as the keys of this keyboard map would be recorded, with
// the programs holding it, each named once.
QHash<Shortcut, QStringList> combos(const QList<AppShortcut> &shortcuts, const Keymap &keymap);

} // namespace AppShortcuts
