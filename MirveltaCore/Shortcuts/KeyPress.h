#pragma once

#include "Shortcuts/Keymap.h"

#include <optional>
#include <QString>

class QKeyEvent;

// A key-down as the shortcut code reads it: the key's place (its X key code), the keysym it gives
// with no modifier in the active layout, the Qt modifiers held (Shift, Ctrl, Alt and Meta, which
// is Super) and what the key types.
struct KeyPress {
    quint32 keycode = 0; // 0 when the event has none
    quint32 keysym = 0; // XKB_KEY_NoSymbol when the layout gives none
    Qt::KeyboardModifiers modifiers;
    QString characters;
    bool isAutoRepeat = false;

    // The modifiers a key combination is made of; lock, keypad and group bits are left out.
    static constexpr Qt::KeyboardModifiers combinationModifiers =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

    // From a Qt key event (its native scan code is the X key code), read through `keymap`; without
    // a keymap the keysym and characters come from Qt's, which is right for the US layout.
    static KeyPress fromEvent(const QKeyEvent &event, const Keymap *keymap);
    static KeyPress fromEvent(const QKeyEvent &event);
    static KeyPress fromKey(quint32 keycode, Qt::KeyboardModifiers modifiers, const Keymap &keymap);

    // The letter or digit the press stands for on any keyboard layout: the typed character when it
    // is an ASCII letter or digit, else the one the key types on the US layout.
    std::optional<QString> shortcutLetter() const;
};
