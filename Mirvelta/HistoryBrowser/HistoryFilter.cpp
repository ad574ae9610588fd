/*
 * Turns the layout choice into text and back, and tests captures against the current filter by
 * kind or by app key.
 */
#include "HistoryBrowser/HistoryFilter.h"

namespace HistoryLayouts {

QString rawValue(HistoryLayout layout)
{
    return layout == HistoryLayout::grid ? QStringLiteral("grid") : QStringLiteral("carousel");
}

HistoryLayout fromStored(const QString &raw)
{
    return raw == QLatin1String("grid") ? HistoryLayout::grid : HistoryLayout::carousel;
}

HistoryLayout toggled(HistoryLayout layout)
{
    return layout == HistoryLayout::grid ? HistoryLayout::carousel : HistoryLayout::grid;
}

} // namespace HistoryLayouts

std::optional<QString> HistoryFilter::appKeyOf(const HistoryEntry &entry)
{
    if (entry.bundleID)
        return entry.bundleID;
    return entry.appName;
}

bool HistoryFilter::admits(const HistoryEntry &entry) const
{
    switch (kind) {
    case all: return true;
    case starred: return entry.starred;
    // An entry without a key yields an empty optional, which equals no string, so it fails even
    // when appKey is empty.
    case app: return appKeyOf(entry) == appKey;
    }
    return false;
}
