#pragma once

#include "Shortcuts/Shortcut.h"

#include <optional>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

class Keymap;

// A shortcut a desktop component keeps for itself, as its configuration names it.
struct DesktopShortcut {
    QString component; // "Openbox", "GNOME", "Xfce", or a KDE component's name
    QString action; // what the key does there
    quint32 keysym;
    Qt::KeyboardModifiers modifiers;

    bool operator==(const DesktopShortcut &) const = default;
};

// Readers of the desktops' own shortcut configurations, for naming a key another client holds.
// They take the bytes (the caller reads files and runs programs) and skip what they cannot read;
// malformed XML gives nothing at all.
namespace DesktopShortcuts {

struct Keys {
    quint32 keysym;
    Qt::KeyboardModifiers modifiers;
    bool operator==(const Keys &) const = default;
};

// A keysym by its name, any case when no name matches exactly.
std::optional<quint32> keysymNamed(QStringView name);
// Qt's modifier for a modifier as configurations write it; Meta is Alt's other name on the usual
// maps, Super's in Qt's text.
std::optional<Qt::KeyboardModifier> modifierNamed(QStringView name, bool metaIsSuper);

// "W-S-e": openbox's modifiers (S, C, A, W, M, Mod1..Mod5) and a keysym name.
std::optional<Keys> openboxKey(QStringView text);
// "<Primary><Alt>t": the accelerators of GNOME and Xfce.
std::optional<Keys> gtkAccelerator(QStringView text);
// "Meta+Ctrl+Down": Qt's portable text, as KDE stores it.
std::optional<Keys> qtKeys(QStringView text);

// openbox's rc.xml: the keybinds of <keyboard>; a chain is held by its first key.
QList<DesktopShortcut> openbox(const QByteArray &rcXml);
// The output of `gsettings list-recursively SCHEMA`: every key whose value holds accelerators.
QList<DesktopShortcut> gsettings(const QByteArray &listing);
// One active shortcut of KDE's kglobalshortcutsrc: its group, the component's friendly name and
// the action's.
struct KdeEntry {
    QString group;
    QString component;
    QString action;
    Keys keys;
};
QList<KdeEntry> kdeEntries(const QByteArray &kglobalshortcutsrc);
// KDE's kglobalshortcutsrc: the active shortcuts of each component.
QList<DesktopShortcut> kde(const QByteArray &kglobalshortcutsrc);
// Xfce's xfce4-keyboard-shortcuts.xml: the custom set of each group where there is one, else its
// defaults.
QList<DesktopShortcut> xfce(const QByteArray &channel);

// The combinations as the keys of this keyboard map would be recorded; the first shortcut of a
// combination names it.
QHash<Shortcut, DesktopShortcut> combos(const QList<DesktopShortcut> &shortcuts, const Keymap &keymap);

// The action as the user reads it: openbox's action names in the interface language, the
// others as their configuration names them.
QString actionTitle(const DesktopShortcut &shortcut);

} // namespace DesktopShortcuts
