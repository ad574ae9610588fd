#pragma once

#include "Shortcuts/Keymap.h"

#include <optional>
#include <QString>

class QKeyEvent;

// A key-down as the shortcut code reads it: the key as a macOS virtual key code, the modifiers as
// AppKit bits, and what the key types with no modifier in the active layout.
struct KeyPress {
    std::optional<quint32> keyCode; // none for a key the key-code table does not know
    quint32 flags = 0;
    QString characters;
    bool isAutoRepeat = false;

    // From a Qt key event (its native scan code is the X key code), read through `keymap`; without
    // a keymap the characters come from Qt's key, which is right for the US layout.
    static KeyPress fromEvent(const QKeyEvent &event, const Keymap *keymap);
    static KeyPress fromEvent(const QKeyEvent &event);
    static KeyPress fromKey(quint32 keyCode, quint32 flags, const Keymap &keymap);

    // The letter or digit the press stands for on any keyboard layout: the typed character when it
    // is an ASCII letter or digit, else the one the key types on the US layout.
    std::optional<QString> shortcutLetter() const;
};
