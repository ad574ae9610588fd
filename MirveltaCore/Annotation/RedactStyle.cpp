/*
 * Turns cover styles into numbers, labels and a remembered setting, and back. Reading the setting
 * goes through lastUsedFrom, so a missing or unknown value ends as frosted.
 */
#include "Annotation/RedactStyle.h"

#include "Localization/Localization.h"
#include "Settings/Settings.h"

namespace {
constexpr const char *lastUsedKey = "redactStyle";
}

std::optional<RedactStyle> RedactStyle::fromRawValue(qint64 raw)
{
    // The range is tested on the full 64-bit value, before the cast could cut it down to a valid
    // one.
    if (raw < frosted || raw > solid)
        return std::nullopt;
    return RedactStyle(Value(raw));
}

QString RedactStyle::title() const
{
    switch (m_value) {
    case frosted: return L("毛玻璃");
    case pixelate: return L("马赛克");
    case solid: return L("纯色");
    }
    return {};
}

QString RedactStyle::sizeLabel() const { return m_value == frosted ? L("模糊程度：") : L("马赛克块大小："); }

RedactStyle RedactStyle::lastUsedFrom(const QVariant &stored)
{
    const std::optional<qint64> raw = Settings::integer(stored);
    // An optional without a value equals neither style, so an unreadable setting takes the
    // fallback as well.
    if (raw == pixelate || raw == solid)
        return Value(*raw);
    return frosted;
}

RedactStyle RedactStyle::lastUsed() { return lastUsedFrom(Settings::open()->value(lastUsedKey)); }

void RedactStyle::setLastUsed(RedactStyle style) { Settings::open()->setValue(lastUsedKey, style.rawValue()); }
