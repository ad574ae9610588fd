#pragma once

#include "Shortcuts/KeyPress.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <QKeySequence>
#include <QString>

// One global capture shortcut: the key (a macOS virtual key code), the modifiers held with it
// (AppKit bits, only Shift, Control, Option and Command) and the label the key is shown by.
class Shortcut {
public:
    Shortcut(quint32 keyCode, quint32 modifiers, const QString &key);

    // From a key-down while a shortcut is recorded: none without Ctrl, Alt or Super, or for a key
    // that has no label (Escape, keys that type a control character or nothing).
    static std::optional<Shortcut> fromKeyPress(const KeyPress &press);

    quint32 keyCode() const { return m_keyCode; }
    quint32 flags() const { return m_flags; }
    QString key() const { return m_key; }

    // The same key and modifiers; labels are not compared.
    bool sameCombination(const Shortcut &other) const
    {
        return m_keyCode == other.m_keyCode && m_flags == other.m_flags;
    }

    // Ctrl with one of the keys every application uses (quit, close, copy, paste, cut, select all,
    // undo, hide, minimise, preferences), by position or by the letter it types.
    bool isStandardAppShortcut() const;
    // The modifiers in Carbon's numbering, the form other applications' shortcuts are compared in.
    quint32 carbonFlags() const;
    // "Ctrl+Alt+A", in the order Qt writes key sequences.
    QString display() const;
    // The modifiers of `flags` (stored modifier flags) as display() writes them: "Ctrl+Alt+".
    static QString modifierText(quint32 flags);
    // The key equivalent of a menu item; none for a key a menu cannot show.
    std::optional<QKeySequence> menuKey() const;

    // Coded form: an object with exactly "keyCode", "flags" and "key"; decoding needs all three.
    nlohmann::json toJson() const;
    static std::optional<Shortcut> fromJson(const nlohmann::json &coded);

    bool operator==(const Shortcut &other) const = default;

private:
    quint32 m_keyCode;
    quint32 m_flags;
    QString m_key;
};
