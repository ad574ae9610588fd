#pragma once

#include "Shortcuts/KeyPress.h"

#include <optional>
#include <QHashFunctions>
#include <QKeySequence>
#include <QString>

// One key combination: a keysym and the Qt modifiers held with it (only Shift, Ctrl, Alt and
// Meta, which is Super). The global capture shortcuts are these, and so is every other holder's
// combination they are compared with. A letter is kept as its lower-case keysym, the key it sits
// on; the label is the key as the user reads it.
class Shortcut {
public:
    Shortcut(quint32 keysym, Qt::KeyboardModifiers modifiers);

    // From a key-down while a shortcut is recorded: none without Ctrl, Alt or Super, or for a key
    // that has no label (Escape, keys that type a control character or nothing). A main-row digit
    // key is its digit on every layout.
    static std::optional<Shortcut> fromKeyPress(const KeyPress &press);
    // A keysym and modifiers as another program names them, as the key that gives the keysym on
    // this keyboard map would be recorded; none when no key of the map gives it.
    static std::optional<Shortcut> onKeyboard(quint32 keysym, Qt::KeyboardModifiers modifiers, const Keymap &keymap);

    quint32 keysym() const { return m_keysym; }
    Qt::KeyboardModifiers modifiers() const { return m_modifiers; }
    // The key's label: a digit, a name or glyph of the named keys, or the upper-cased character;
    // empty for a key that types a control character, a private-use one or nothing.
    QString key() const;

    // Ctrl with one of the keys every application uses (quit, close, copy, paste, cut, select all,
    // undo, hide, minimise, preferences), by the letter it types or, on the running keyboard, by
    // the US letter of the key's place.
    bool isStandardAppShortcut(const Keymap *keymap) const;
    // "Ctrl+Alt+A", the modifiers in the order Qt writes them on Linux.
    QString display() const;
    // The modifiers as display() writes them: "Ctrl+Alt+".
    static QString modifierText(Qt::KeyboardModifiers modifiers);
    // The keysym a label stands for: a digit, a named key's label or glyph, or the character of a
    // one-character label in either case; none for anything else.
    static std::optional<quint32> keysymOfLabel(const QString &label);
    // The key equivalent of a menu item; none for a key a menu cannot show.
    std::optional<QKeySequence> menuKey() const;

    // The stored form, which a user can edit: the modifiers as display() writes them and the
    // keysym's X name, a letter in upper case ("Super+Shift+F5", "Alt+A", "Ctrl+space").
    QString text() const;
    // Read back from text(); none unless every part is a modifier name or, last, a keysym name
    // (any case) of a key with a label.
    static std::optional<Shortcut> fromText(QStringView text);

    bool operator==(const Shortcut &other) const = default;

private:
    quint32 m_keysym;
    Qt::KeyboardModifiers m_modifiers;
};

inline size_t qHash(const Shortcut &shortcut, size_t seed = 0)
{
    return qHashMulti(seed, shortcut.keysym(), shortcut.modifiers().toInt());
}
