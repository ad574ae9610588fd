#include "Shortcuts/NumericShortcutForm.h"

#include "Commands/CommandJson.h"

#include <nlohmann/json.hpp>
#include <xkbcommon/xkbcommon.h>

namespace NumericShortcutForm {

namespace {

// The old modifier bits: Shift, Control (Super here), Option (Alt) and Command (Ctrl).
constexpr quint64 shift = 0x20000, control = 0x40000, option = 0x80000, command = 0x100000;

// The keypad keys, whose labels read like the main row's: the old key code tells them apart.
struct KeypadKey {
    quint32 keyCode;
    xkb_keysym_t keysym;
};
constexpr KeypadKey keypad[] = {
    {65, XKB_KEY_KP_Decimal}, {67, XKB_KEY_KP_Multiply}, {69, XKB_KEY_KP_Add},   {75, XKB_KEY_KP_Divide},
    {76, XKB_KEY_KP_Enter},   {78, XKB_KEY_KP_Subtract}, {81, XKB_KEY_KP_Equal}, {82, XKB_KEY_KP_0},
    {83, XKB_KEY_KP_1},       {84, XKB_KEY_KP_2},        {85, XKB_KEY_KP_3},     {86, XKB_KEY_KP_4},
    {87, XKB_KEY_KP_5},       {88, XKB_KEY_KP_6},        {89, XKB_KEY_KP_7},     {91, XKB_KEY_KP_8},
    {92, XKB_KEY_KP_9},
};

// A whole number from 0 to `max`; fractions, negatives and other types are refused.
std::optional<quint64> unsignedMember(const nlohmann::json &coded, const char *name, quint64 max)
{
    const nlohmann::json *value = CommandJson::member(coded, name);
    const std::optional<int64_t> n = value ? CommandJson::wholeNumber(*value) : std::nullopt;
    if (!n || *n < 0 || quint64(*n) > max)
        return std::nullopt;
    return quint64(*n);
}

Qt::KeyboardModifiers modifiersOf(quint64 flags)
{
    Qt::KeyboardModifiers modifiers;
    if (flags & shift)
        modifiers |= Qt::ShiftModifier;
    if (flags & control)
        modifiers |= Qt::MetaModifier;
    if (flags & option)
        modifiers |= Qt::AltModifier;
    if (flags & command)
        modifiers |= Qt::ControlModifier;
    return modifiers;
}

QString dismissalName(quint64 keyCode, quint64 flags)
{
    quint32 bits = 0;
    if (flags & control)
        bits |= 0x1000;
    if (flags & option)
        bits |= 0x800;
    if (flags & shift)
        bits |= 0x200;
    if (flags & command)
        bits |= 0x100;
    return QStringLiteral("%1:%2").arg(keyCode).arg(bits);
}

} // namespace

std::optional<QString> dismissalName(const nlohmann::json &coded)
{
    if (!decode(coded))
        return std::nullopt;
    return dismissalName(*unsignedMember(coded, "keyCode", 0xFFFFFFFFu), *unsignedMember(coded, "flags", INT64_MAX));
}

QString defaultDismissalName(int rawValue)
{
    // The key codes of the defaults, all with Alt, by raw value: A, S, Z, X, D, W, R, V, F.
    static constexpr quint64 keys[] = {0, 1, 6, 7, 2, 13, 15, 9, 3};
    if (rawValue < 1 || rawValue > int(std::size(keys)))
        return {};
    return dismissalName(keys[rawValue - 1], option);
}

std::optional<Shortcut> decode(const nlohmann::json &coded)
{
    if (!coded.is_object())
        return std::nullopt;
    const std::optional<quint64> keyCode = unsignedMember(coded, "keyCode", 0xFFFFFFFFu);
    const std::optional<quint64> flags = unsignedMember(coded, "flags", quint64(INT64_MAX));
    const nlohmann::json *key = CommandJson::member(coded, "key");
    if (!keyCode || !flags || !key || !key->is_string())
        return std::nullopt;
    for (const KeypadKey &k : keypad) {
        if (k.keyCode == *keyCode)
            return Shortcut(k.keysym, modifiersOf(*flags));
    }
    const std::optional<quint32> keysym = Shortcut::keysymOfLabel(QString::fromStdString(key->get<std::string>()));
    if (!keysym)
        return std::nullopt;
    return Shortcut(*keysym, modifiersOf(*flags));
}

} // namespace NumericShortcutForm
