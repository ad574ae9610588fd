/*
 * Builds, compares and names key combinations. A key press, another program's keysym and stored
 * text all pass through the constructor, which lowers letters and drops other modifiers, so
 * equality and hashing can work on the two members as they are. key() decides which keys are
 * usable: fromKeyPress() and fromText() refuse a keysym it gives no label. The table of named keys
 * is searched before any character conversion, because arrows and function keys type no character
 * and Tab or Return type a control one.
 */
#include "Shortcuts/Shortcut.h"

#include "Localization/Localization.h"
#include "Shortcuts/UsKeyboard.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

namespace {

// One named key in its three forms: the keysym that is stored, the label key() returns, and the Qt
// key that display() and menuKey() need.
struct NamedKey {
    xkb_keysym_t keysym;
    const char16_t *label;
    Qt::Key qtKey;
};

// Keys shown by a name or glyph rather than by what they type.
constexpr NamedKey namedKeys[] = {
    {XKB_KEY_space, u"空格", Qt::Key_Space},
    {XKB_KEY_Tab, u"⇥", Qt::Key_Tab},
    {XKB_KEY_Return, u"↩", Qt::Key_Return},
    {XKB_KEY_KP_Enter, u"⌤", Qt::Key_Enter},
    {XKB_KEY_BackSpace, u"⌫", Qt::Key_Backspace},
    {XKB_KEY_Delete, u"⌦", Qt::Key_Delete},
    {XKB_KEY_Up, u"↑", Qt::Key_Up},
    {XKB_KEY_Down, u"↓", Qt::Key_Down},
    {XKB_KEY_Left, u"←", Qt::Key_Left},
    {XKB_KEY_Right, u"→", Qt::Key_Right},
    {XKB_KEY_Home, u"↖", Qt::Key_Home},
    {XKB_KEY_End, u"↘", Qt::Key_End},
    {XKB_KEY_Prior, u"⇞", Qt::Key_PageUp},
    {XKB_KEY_Next, u"⇟", Qt::Key_PageDown},
    {XKB_KEY_F1, u"F1", Qt::Key_F1},
    {XKB_KEY_F2, u"F2", Qt::Key_F2},
    {XKB_KEY_F3, u"F3", Qt::Key_F3},
    {XKB_KEY_F4, u"F4", Qt::Key_F4},
    {XKB_KEY_F5, u"F5", Qt::Key_F5},
    {XKB_KEY_F6, u"F6", Qt::Key_F6},
    {XKB_KEY_F7, u"F7", Qt::Key_F7},
    {XKB_KEY_F8, u"F8", Qt::Key_F8},
    {XKB_KEY_F9, u"F9", Qt::Key_F9},
    {XKB_KEY_F10, u"F10", Qt::Key_F10},
    {XKB_KEY_F11, u"F11", Qt::Key_F11},
    {XKB_KEY_F12, u"F12", Qt::Key_F12},
    {XKB_KEY_F13, u"F13", Qt::Key_F13},
    {XKB_KEY_F14, u"F14", Qt::Key_F14},
    {XKB_KEY_F15, u"F15", Qt::Key_F15},
    {XKB_KEY_F16, u"F16", Qt::Key_F16},
    {XKB_KEY_F17, u"F17", Qt::Key_F17},
    {XKB_KEY_F18, u"F18", Qt::Key_F18},
    {XKB_KEY_F19, u"F19", Qt::Key_F19},
    {XKB_KEY_F20, u"F20", Qt::Key_F20},
};

// The pointer leads into the constant table, so it stays valid and has no owner. Null tells the
// caller to treat the key as a character.
const NamedKey *namedKeyOfKeysym(quint32 keysym)
{
    for (const NamedKey &k : namedKeys) {
        if (k.keysym == keysym)
            return &k;
    }
    return nullptr;
}

const NamedKey *namedKeyOfLabel(const QString &label)
{
    for (const NamedKey &k : namedKeys) {
        if (label == QStringView(k.label))
            return &k;
    }
    return nullptr;
}

// Judges the first code point only. Escape converts to 27 and a keysym without a character to 0,
// so both fall under the control limit of 31; U+E000 to U+F8FF is the private-use area.
bool isLabel(const QString &label)
{
    const QList<uint> scalars = label.toUcs4();
    if (scalars.isEmpty())
        return false;
    const uint first = scalars.front();
    return first > 31 && !(first >= 0xE000 && first <= 0xF8FF);
}

// A main-row digit key is its digit whatever the layout puts on it.
quint32 keysymOfKey(quint32 keycode, quint32 keysym)
{
    // On a French layout the key at KEY_1 types an ampersand but still yields XKB_KEY_1. Keypad
    // digits are not main-row keys and keep their own keysym.
    if (const std::optional<int> digit = UsKeyboard::mainRowDigit(keycode))
        return XKB_KEY_0 + quint32(*digit);
    return keysym;
}

// Shift is left out because Shift with a letter is ordinary typing; a shortcut needs at least one
// of these three.
constexpr Qt::KeyboardModifiers holdingModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

// Without the lowering, Ctrl+Shift+A recorded as keysym A and the same keys named with keysym a
// would be unequal and miss each other in a hash.
Shortcut::Shortcut(quint32 keysym, Qt::KeyboardModifiers modifiers)
    : m_keysym(xkb_keysym_to_lower(keysym)), m_modifiers(modifiers & KeyPress::combinationModifiers)
{}

std::optional<Shortcut> Shortcut::fromKeyPress(const KeyPress &press)
{
    if (!(press.modifiers & holdingModifiers))
        return std::nullopt;
    const quint32 keysym = keysymOfKey(press.keycode, press.keysym);
    if (keysym == XKB_KEY_NoSymbol)
        return std::nullopt;
    const Shortcut shortcut(keysym, press.modifiers);
    // Checked on the built value, since key() works from the lowered keysym.
    if (shortcut.key().isEmpty())
        return std::nullopt;
    return shortcut;
}

std::optional<Shortcut> Shortcut::onKeyboard(quint32 keysym, Qt::KeyboardModifiers modifiers, const Keymap &keymap)
{
    const std::optional<quint32> key = keymap.keyOfKeysym(keysym);
    if (!key)
        return std::nullopt;
    // The key is looked up again by its place, so that the result equals what fromKeyPress() would
    // record: an ampersand found on the key at KEY_1 becomes 1. A key without a keysym of its own
    // keeps the one asked for.
    const quint32 own = keysymOfKey(*key, keymap.keysym(*key));
    return Shortcut(own == XKB_KEY_NoSymbol ? keysym : own, modifiers);
}

QString Shortcut::key() const
{
    // Digits come first and need no conversion: XKB_KEY_7 gives u'0' + 7.
    if (m_keysym >= XKB_KEY_0 && m_keysym <= XKB_KEY_9)
        return QString(QChar(u'0' + (m_keysym - XKB_KEY_0)));
    if (const NamedKey *named = namedKeyOfKeysym(m_keysym))
        return QString::fromUtf16(named->label);
    // A keysym without a character gives 0 here, which isLabel() turns into an empty label.
    // Upper-casing can lengthen the text: ß becomes SS.
    const char32_t c = xkb_keysym_to_utf32(m_keysym);
    const QString label = QString::fromUcs4(&c, 1).toUpper();
    return isLabel(label) ? label : QString();
}

bool Shortcut::isStandardAppShortcut(const Keymap *keymap) const
{
    // An exact match, so Ctrl+Shift+C does not count.
    if (m_modifiers != Qt::ControlModifier)
        return false;
    static const QStringList labels{"Q", "W", "C", "V", "X", "A", "Z", "H", "M", ","};
    if (labels.contains(key()))
        return true;
    // The label did not match, so the key's place decides. A Cyrillic letter on the key at KEY_C
    // gives the US letter c and counts as Ctrl+C. Without a keymap only the label is judged.
    const std::optional<quint32> place = keymap ? keymap->keyOfKeysym(m_keysym) : std::nullopt;
    if (!place)
        return false;
    // The comma needs its own test, as letterOrDigit() knows only letters and digits. The 8 turns
    // a kernel input code into an X key code.
    if (*place == quint32(KEY_COMMA + 8))
        return true;
    const std::optional<QChar> us = UsKeyboard::letterOrDigit(*place);
    return us && labels.contains(QString(us->toUpper()));
}

QString Shortcut::modifierText(Qt::KeyboardModifiers modifiers)
{
    QString text;
    if (modifiers & Qt::MetaModifier)
        text += QStringLiteral("Super+");
    if (modifiers & Qt::ControlModifier)
        text += QStringLiteral("Ctrl+");
    if (modifiers & Qt::AltModifier)
        text += QStringLiteral("Alt+");
    if (modifiers & Qt::ShiftModifier)
        text += QStringLiteral("Shift+");
    return text;
}

QString Shortcut::display() const
{
    const QString text = modifierText(m_modifiers);
    if (m_keysym == XKB_KEY_space)
        return text + L("空格");
    // Named keys take Qt's name for the key here, not the glyph that key() returns.
    if (const NamedKey *named = namedKeyOfKeysym(m_keysym))
        return text + QKeySequence(named->qtKey).toString(QKeySequence::NativeText);
    return text + key();
}

std::optional<quint32> Shortcut::keysymOfLabel(const QString &label)
{
    if (const NamedKey *named = namedKeyOfLabel(label))
        return named->keysym;
    // Lowered first, so "A" and "a" both give XKB_KEY_a, the form the constructor keeps.
    const QList<uint> scalars = label.toLower().toUcs4();
    if (scalars.size() != 1)
        return std::nullopt;
    const xkb_keysym_t keysym = xkb_utf32_to_keysym(scalars.front());
    if (keysym == XKB_KEY_NoSymbol)
        return std::nullopt;
    return keysym;
}

std::optional<QKeySequence> Shortcut::menuKey() const
{
    const QString label = key();
    std::optional<Qt::Key> qtKey;
    if (const NamedKey *named = namedKeyOfLabel(label)) {
        qtKey = named->qtKey;
    } else if (const QList<uint> scalars = label.toUcs4(); scalars.size() == 1) {
        // Qt numbers character keys by their upper-case code point, so A is 0x41. A label of two
        // code points, such as SS, or an empty one has no Qt key.
        qtKey = Qt::Key(QChar::toUpper(char32_t(scalars.front())));
    }
    if (!qtKey)
        return std::nullopt;
    return QKeySequence(QKeyCombination(m_modifiers, *qtKey));
}

QString Shortcut::text() const
{
    // Written as a capital for the reader; fromText() gets the capital's keysym and the
    // constructor lowers it again.
    if (m_keysym >= XKB_KEY_a && m_keysym <= XKB_KEY_z)
        return modifierText(m_modifiers) + QChar(u'A' + (m_keysym - XKB_KEY_a));
    char name[64];
    if (xkb_keysym_get_name(m_keysym, name, sizeof name) <= 0)
        return {};
    return modifierText(m_modifiers) + QString::fromLatin1(name);
}

std::optional<Shortcut> Shortcut::fromText(QStringView text)
{
    // Splitting at each plus sign works because the X name of that key is the word "plus", never
    // the sign itself.
    const QList<QStringView> parts = text.split(u'+');
    Qt::KeyboardModifiers modifiers;
    // Stops before the last part, which is the key. Modifiers may come in any order and repeat; an
    // unknown word refuses the whole text.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QStringView part = parts[i].trimmed();
        if (part.compare(u"Super", Qt::CaseInsensitive) == 0)
            modifiers |= Qt::MetaModifier;
        else if (part.compare(u"Ctrl", Qt::CaseInsensitive) == 0)
            modifiers |= Qt::ControlModifier;
        else if (part.compare(u"Alt", Qt::CaseInsensitive) == 0)
            modifiers |= Qt::AltModifier;
        else if (part.compare(u"Shift", Qt::CaseInsensitive) == 0)
            modifiers |= Qt::ShiftModifier;
        else
            return std::nullopt;
    }
    const QByteArray name = parts.back().trimmed().toLatin1();
    if (name.isEmpty() || !(modifiers & holdingModifiers))
        return std::nullopt;
    // The exact spelling goes first because X names can differ by case alone, as eacute and Eacute
    // do. The looser search then accepts hand-typed forms such as "SPACE".
    xkb_keysym_t keysym = xkb_keysym_from_name(name.constData(), XKB_KEYSYM_NO_FLAGS);
    if (keysym == XKB_KEY_NoSymbol)
        keysym = xkb_keysym_from_name(name.constData(), XKB_KEYSYM_CASE_INSENSITIVE);
    if (keysym == XKB_KEY_NoSymbol)
        return std::nullopt;
    const Shortcut shortcut(keysym, modifiers);
    if (shortcut.key().isEmpty())
        return std::nullopt;
    return shortcut;
}
