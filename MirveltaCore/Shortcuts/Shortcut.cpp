#include "Shortcuts/Shortcut.h"

#include "Commands/CommandJson.h"
#include "Localization/Localization.h"
#include "Shortcuts/KeyCodeMap.h"

#include <nlohmann/json.hpp>

namespace {

struct NamedKey {
    quint32 keyCode;
    const char16_t *label;
    Qt::Key qtKey;
};

// Keys shown by a name or glyph rather than by what they type.
constexpr NamedKey namedKeys[] = {
    {49, u"空格", Qt::Key_Space}, {48, u"⇥", Qt::Key_Tab},       {36, u"↩", Qt::Key_Return},
    {76, u"⌤", Qt::Key_Enter},    {51, u"⌫", Qt::Key_Backspace}, {117, u"⌦", Qt::Key_Delete},
    {126, u"↑", Qt::Key_Up},      {125, u"↓", Qt::Key_Down},     {123, u"←", Qt::Key_Left},
    {124, u"→", Qt::Key_Right},   {115, u"↖", Qt::Key_Home},     {119, u"↘", Qt::Key_End},
    {116, u"⇞", Qt::Key_PageUp},  {121, u"⇟", Qt::Key_PageDown}, {122, u"F1", Qt::Key_F1},
    {120, u"F2", Qt::Key_F2},     {99, u"F3", Qt::Key_F3},       {118, u"F4", Qt::Key_F4},
    {96, u"F5", Qt::Key_F5},      {97, u"F6", Qt::Key_F6},       {98, u"F7", Qt::Key_F7},
    {100, u"F8", Qt::Key_F8},     {101, u"F9", Qt::Key_F9},      {109, u"F10", Qt::Key_F10},
    {103, u"F11", Qt::Key_F11},   {111, u"F12", Qt::Key_F12},    {105, u"F13", Qt::Key_F13},
    {107, u"F14", Qt::Key_F14},   {113, u"F15", Qt::Key_F15},    {106, u"F16", Qt::Key_F16},
    {64, u"F17", Qt::Key_F17},    {79, u"F18", Qt::Key_F18},     {80, u"F19", Qt::Key_F19},
    {90, u"F20", Qt::Key_F20},
};

const NamedKey *namedKeyOfCode(quint32 keyCode)
{
    for (const NamedKey &k : namedKeys) {
        if (k.keyCode == keyCode)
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

std::optional<QString> digitLabel(quint32 keyCode)
{
    for (int d = 0; d <= 9; ++d) {
        if (KeyCodeMap::mainRowDigitCode(d) == keyCode)
            return QString::number(d);
    }
    return std::nullopt;
}

bool isLabel(const QString &label)
{
    const QList<uint> scalars = label.toUcs4();
    if (scalars.isEmpty())
        return false;
    const uint first = scalars.front();
    return first > 31 && !(first >= 0xE000 && first <= 0xF8FF);
}

// A whole number from 0 to `max`; fractions, negatives and other types are refused.
std::optional<quint64> unsignedMember(const nlohmann::json &coded, const char *name, quint64 max)
{
    const nlohmann::json *value = CommandJson::member(coded, name);
    const std::optional<int64_t> n = value ? CommandJson::wholeNumber(*value) : std::nullopt;
    if (!n || *n < 0 || quint64(*n) > max)
        return std::nullopt;
    return quint64(*n);
}

} // namespace

Shortcut::Shortcut(quint32 keyCode, quint32 modifiers, const QString &key)
    : m_keyCode(keyCode), m_flags(modifiers & KeyCodeMap::modifierMask), m_key(key)
{}

std::optional<Shortcut> Shortcut::fromKeyPress(const KeyPress &press)
{
    using namespace KeyCodeMap;
    if ((press.flags & (control | option | command)) == 0 || !press.keyCode)
        return std::nullopt;
    QString label;
    if (const std::optional<QString> digit = digitLabel(*press.keyCode))
        label = *digit;
    else if (const NamedKey *named = namedKeyOfCode(*press.keyCode))
        label = QString::fromUtf16(named->label);
    else
        label = press.characters.toUpper();
    if (!isLabel(label))
        return std::nullopt;
    return Shortcut(*press.keyCode, press.flags, label);
}

bool Shortcut::isStandardAppShortcut() const
{
    if (m_flags != KeyCodeMap::command)
        return false;
    static const QList<quint32> codes{12, 13, 8, 9, 7, 0, 6, 4, 46, 43};
    static const QStringList labels{"Q", "W", "C", "V", "X", "A", "Z", "H", "M", ","};
    return codes.contains(m_keyCode) || labels.contains(m_key);
}

quint32 Shortcut::carbonFlags() const
{
    using namespace KeyCodeMap;
    quint32 carbon = 0;
    if (m_flags & control)
        carbon |= 0x1000;
    if (m_flags & option)
        carbon |= 0x800;
    if (m_flags & shift)
        carbon |= 0x200;
    if (m_flags & command)
        carbon |= 0x100;
    return carbon;
}

QString Shortcut::modifierText(quint32 flags)
{
    using namespace KeyCodeMap;
    QString text;
    if (flags & control)
        text += QStringLiteral("Super+");
    if (flags & command)
        text += QStringLiteral("Ctrl+");
    if (flags & option)
        text += QStringLiteral("Alt+");
    if (flags & shift)
        text += QStringLiteral("Shift+");
    return text;
}

QString Shortcut::display() const
{
    using namespace KeyCodeMap;
    const QString text = modifierText(m_flags);
    if (m_key == u"空格")
        return text + L("空格");
    if (const NamedKey *named = namedKeyOfLabel(m_key))
        return text + QKeySequence(named->qtKey).toString(QKeySequence::NativeText);
    return text + m_key;
}

std::optional<QKeySequence> Shortcut::menuKey() const
{
    std::optional<Qt::Key> key;
    if (const NamedKey *named = namedKeyOfLabel(m_key)) {
        key = named->qtKey;
    } else if (m_key.size() > 1 && m_key.startsWith(u'F')) {
        bool ok = false;
        const int n = m_key.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 20)
            key = Qt::Key(Qt::Key_F1 + n - 1);
    } else if (const QList<uint> scalars = m_key.toUcs4(); scalars.size() == 1) {
        key = Qt::Key(QChar::toUpper(char32_t(scalars.front())));
    }
    if (!key)
        return std::nullopt;
    return QKeySequence(QKeyCombination(KeyCodeMap::qtModifiers(m_flags), *key));
}

nlohmann::json Shortcut::toJson() const
{
    return nlohmann::json{{"keyCode", m_keyCode}, {"flags", m_flags}, {"key", m_key.toStdString()}};
}

std::optional<Shortcut> Shortcut::fromJson(const nlohmann::json &coded)
{
    if (!coded.is_object())
        return std::nullopt;
    const std::optional<quint64> keyCode = unsignedMember(coded, "keyCode", 0xFFFFFFFFu);
    const std::optional<quint64> flags = unsignedMember(coded, "flags", quint64(INT64_MAX));
    const nlohmann::json *key = CommandJson::member(coded, "key");
    if (!keyCode || !flags || !key || !key->is_string())
        return std::nullopt;
    return Shortcut(quint32(*keyCode), quint32(*flags & KeyCodeMap::modifierMask),
                    QString::fromStdString(key->get<std::string>()));
}
