/*
 * Gives each export size its raw text, its title and its short side in pixels. Reading raw text
 * back goes through rawValue() itself, so the two directions cannot drift apart.
 */
#include "Recording/ExportResolution.h"

#include "Localization/Localization.h"

std::optional<ExportResolution> ExportResolution::fromRawValue(const QString &raw)
{
    // The match is exact, including case, and a new size is found only once allCases() lists it.
    for (ExportResolution r : allCases()) {
        if (r.rawValue() == raw)
            return r;
    }
    return std::nullopt;
}

QString ExportResolution::rawValue() const
{
    switch (m_value) {
    case original: return QStringLiteral("original");
    case uhd: return QStringLiteral("uhd");
    case fullHD: return QStringLiteral("fullHD");
    case hd: return QStringLiteral("hd");
    }
    return {};
}

QString ExportResolution::title() const
{
    switch (m_value) {
    // The only title that goes through L().
    case original: return L("原始");
    case uhd: return QStringLiteral("4K");
    case fullHD: return QStringLiteral("1080p");
    case hd: return QStringLiteral("720p");
    }
    return {};
}

std::optional<int> ExportResolution::shortSide() const
{
    switch (m_value) {
    case original: return std::nullopt;
    case uhd: return 2160;
    case fullHD: return 1080;
    case hd: return 720;
    }
    return std::nullopt;
}
