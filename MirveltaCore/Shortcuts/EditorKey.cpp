/*
 * Holds the fixed set of keys an editor command can have, and tests key presses against them. A
 * stored name becomes a key only by lookup in that set, so the rest of the code works with known
 * raw values, and display and matches rely on that.
 */
#include "Shortcuts/EditorKey.h"

#include "Localization/Localization.h"
#include "Shortcuts/UsKeyboard.h"

#include <QKeySequence>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

bool isLatinCapital(QChar c) { return c >= u'A' && c <= u'Z'; }

} // namespace

const QList<EditorKey> &EditorKey::options()
{
    static const QList<EditorKey> keys = [] {
        QList<EditorKey> k;
        for (int d = 1; d <= 9; ++d)
            k.append(EditorKey(QString::number(d)));
        k.append(EditorKey(QStringLiteral("0")));
        for (char16_t c = u'A'; c <= u'Z'; ++c)
            k.append(EditorKey(QString(QChar(c))));
        k.append(EditorKey(QStringLiteral("space")));
        k.append(EditorKey(QStringLiteral("return")));
        return k;
    }();
    return keys;
}

EditorKey EditorKey::space() { return EditorKey(QStringLiteral("space")); }
EditorKey EditorKey::returnKey() { return EditorKey(QStringLiteral("return")); }

std::optional<EditorKey> EditorKey::fromStored(const QString &rawValue)
{
    for (const EditorKey &k : options()) {
        if (k.m_rawValue == rawValue)
            return k;
    }
    return std::nullopt;
}

QString EditorKey::display() const
{
    if (*this == space())
        return L("空格");
    if (*this == returnKey())
        return QKeySequence(Qt::Key_Return).toString(QKeySequence::NativeText);
    return m_rawValue;
}

bool EditorKey::matches(const KeyPress &press) const
{
    // The two named keys must be dealt with before the first character is read, or "space" would
    // pass for the letter s.
    if (*this == space())
        return press.keysym == XKB_KEY_space;
    if (*this == returnKey())
        return press.keysym == XKB_KEY_Return || press.keysym == XKB_KEY_KP_Enter;
    const QChar c = m_rawValue.front();
    // Digits go by key position because some layouts, such as French, type punctuation on the
    // unshifted main row.
    if (c >= u'0' && c <= u'9') {
        const int digit = c.digitValue();
        return UsKeyboard::mainRowDigit(press.keycode) == digit || UsKeyboard::keypadDigit(press.keycode) == digit;
    }
    const QString typed = press.characters.toUpper();
    // The letter typed outranks the position: on a French layout the key at the US Q position
    // types "a" and matches A, not Q.
    if (typed.size() == 1 && isLatinCapital(typed.front()))
        return typed.front() == c;
    // Reached when no single Latin letter was typed: a Russian "ф" matches A by position. A press
    // without a key code cannot match here.
    return press.keycode != 0 && UsKeyboard::letterKey(c) == press.keycode;
}
