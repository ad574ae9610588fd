#pragma once

#include "Shortcuts/KeyPress.h"

#include <optional>
#include <QList>
#include <QString>
#include <utility>

// A key that triggers an editor command on its own, without modifiers: a digit, a letter A-Z,
// "space" or "return".
class EditorKey {
public:
    // The key with that raw value when it is one of `options()` (compared exactly); else none.
    static std::optional<EditorKey> fromStored(const QString &rawValue);

    QString rawValue() const { return m_rawValue; }
    QString id() const { return m_rawValue; }
    QString display() const;

    // Whether a key-down is this key on any keyboard layout: digits by their main-row and keypad
    // keys, letters by the letter typed, or by the US position when the layout types no Latin letter.
    bool matches(const KeyPress &press) const;

    // "1"-"9", "0", "A"-"Z", "space", "return".
    static const QList<EditorKey> &options();
    static EditorKey space();
    static EditorKey returnKey();

    bool operator==(const EditorKey &other) const = default;

private:
    explicit EditorKey(QString rawValue) : m_rawValue(std::move(rawValue)) {}
    QString m_rawValue;
};
