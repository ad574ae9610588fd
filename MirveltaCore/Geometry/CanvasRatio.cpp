/*
 * Converts a canvas ratio between its enum value, its stored text, its display title and its
 * numeric aspect. Both lookups, by text and by aspect, walk allCases() and compare with what the
 * forward conversion returns, so a new case must be added to that list as well as to the switches.
 */
#include "Geometry/CanvasRatio.h"

#include "Localization/Localization.h"

// The comparison is exact and case-sensitive: "auto" gives automatic, while "Auto" or an empty
// string gives nothing.
std::optional<CanvasRatio> CanvasRatio::fromRawValue(const QString &raw)
{
    for (CanvasRatio r : allCases()) {
        if (r.rawValue() == raw)
            return r;
    }
    return std::nullopt;
}

QString CanvasRatio::rawValue() const
{
    switch (m_value) {
    case automatic: return QStringLiteral("auto");
    case wide: return QStringLiteral("wide");
    case standard: return QStringLiteral("standard");
    case square: return QStringLiteral("square");
    case portraitStandard: return QStringLiteral("portraitStandard");
    case tall: return QStringLiteral("tall");
    }
    return {};
}

QString CanvasRatio::title() const
{
    switch (m_value) {
    case automatic: return L("跟随画面");
    case wide: return QStringLiteral("16:9");
    case standard: return QStringLiteral("4:3");
    case square: return QStringLiteral("1:1");
    case portraitStandard: return QStringLiteral("3:4");
    case tall: return QStringLiteral("9:16");
    }
    return {};
}

std::optional<AspectRatio> CanvasRatio::aspect() const
{
    switch (m_value) {
    case automatic: return std::nullopt;
    case wide: return AspectRatio(16, 9);
    case standard: return AspectRatio(4, 3);
    case square: return AspectRatio(1, 1);
    case portraitStandard: return AspectRatio(3, 4);
    case tall: return AspectRatio(9, 16);
    }
    return std::nullopt;
}

std::optional<double> CanvasRatio::value() const
{
    if (const auto a = aspect())
        return a->value();
    return std::nullopt;
}

CanvasRatio CanvasRatio::matching(std::optional<AspectRatio> ratio)
{
    if (!ratio)
        return automatic;
    for (CanvasRatio r : allCases()) {
        // automatic has no aspect, so it cannot equal the ratio that is known to be present here;
        // 4:3 passes it and wide, then stops at standard.
        if (r.aspect() == ratio)
            return r;
    }
    return automatic;
}
