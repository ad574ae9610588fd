/*
 * Reduces a Qt key event, or a bare key code, to the fields that shortcuts are compared by. A
 * keymap is asked for the unmodified keysym and characters; without one, or without a key code,
 * they are rebuilt from Qt's own values.
 */
#include "Shortcuts/KeyPress.h"

#include "Shortcuts/UsKeyboard.h"

#include <QKeyEvent>
#include <xkbcommon/xkbcommon.h>

KeyPress KeyPress::fromEvent(const QKeyEvent &event, const Keymap *keymap)
{
    KeyPress press;
    press.keycode = event.nativeScanCode();
    press.modifiers = event.modifiers() & combinationModifiers;
    press.isAutoRepeat = event.isAutoRepeat();
    if (keymap && press.keycode) {
        press.keysym = keymap->keysym(press.keycode);
        press.characters = keymap->characters(press.keycode);
    } else {
        // Qt's keysym has the modifiers applied; the lower case is what the letter key gives alone.
        press.keysym = xkb_keysym_to_lower(event.nativeVirtualKey());
        const int key = event.key();
        // In this range Qt's key values equal the ASCII characters, with letters in upper case:
        // Key_A is 0x41 and becomes "a".
        if (key >= 0x20 && key < 0x7f) {
            press.characters = QString(QChar(key)).toLower();
            if (!press.keysym)
                press.keysym = xkb_utf32_to_keysym(press.characters.front().unicode());
        }
    }
    return press;
}

// The temporary shared pointer lives until the call returns, so the raw pointer stays valid
// throughout.
KeyPress KeyPress::fromEvent(const QKeyEvent &event) { return fromEvent(event, Keymap::current().get()); }

KeyPress KeyPress::fromKey(quint32 keycode, Qt::KeyboardModifiers modifiers, const Keymap &keymap)
{
    KeyPress press;
    press.keycode = keycode;
    press.modifiers = modifiers & combinationModifiers;
    press.keysym = keymap.keysym(keycode);
    press.characters = keymap.characters(keycode);
    return press;
}

std::optional<QString> KeyPress::shortcutLetter() const
{
    const QString typed = characters.toLower();
    if (typed.size() == 1) {
        const QChar c = typed.front();
        // Other letters are passed over: "é" on a French layout falls through to the US reading of
        // that key.
        if (c.unicode() < 0x80 && (c.isLetter() || (c >= u'0' && c <= u'9')))
            return typed;
    }
    if (const std::optional<QChar> us = UsKeyboard::letterOrDigit(keycode))
        return QString(*us);
    if (UsKeyboard::keypadDigit(keycode) == 0)
        return QStringLiteral("0");
    return std::nullopt;
}
