#pragma once

#include <optional>
#include <QList>
#include <QString>
#include <QVariant>

// How a cover mark hides what lies under it. Raw values are stored in the settings.
class RedactStyle {
public:
    enum Value { frosted, pixelate, solid };

    RedactStyle(Value v = frosted) : m_value(v) {}
    operator Value() const { return m_value; }

    static QList<RedactStyle> allCases() { return {frosted, pixelate, solid}; }
    // Nothing outside 0 to 2.
    static std::optional<RedactStyle> fromRawValue(qint64 raw);
    int rawValue() const { return int(m_value); }
    QString title() const;
    QString sizeLabel() const;

    // The style a new canvas starts with ("redactStyle" in the settings): stored 1 and 2 are
    // pixelate and solid, anything else frosted. Writing stores at once.
    static RedactStyle lastUsed();
    static RedactStyle lastUsedFrom(const QVariant &stored);
    static void setLastUsed(RedactStyle style);

private:
    Value m_value;
};
