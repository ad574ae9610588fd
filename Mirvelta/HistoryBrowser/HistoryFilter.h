#pragma once

#include "History/HistoryEntry.h"

#include <optional>
#include <QString>

// The browser's two layouts; the choice is remembered between openings.
enum class HistoryLayout { carousel, grid };

namespace HistoryLayouts {
QString rawValue(HistoryLayout layout);
// Exactly "grid" is the grid; anything else, absent included, is the carousel.
HistoryLayout fromStored(const QString &raw);
HistoryLayout toggled(HistoryLayout layout);
} // namespace HistoryLayouts

// Which captures the browser shows besides the search: all, the starred ones, or one app's.
struct HistoryFilter {
    enum Kind { all, starred, app };
    Kind kind = all;
    QString appKey; // for `app` only

    static HistoryFilter forApp(const QString &key) { return {app, key}; }
    // The bundle id, else the app name, else none.
    static std::optional<QString> appKeyOf(const HistoryEntry &entry);
    bool admits(const HistoryEntry &entry) const;
    bool operator==(const HistoryFilter &o) const { return kind == o.kind && (kind != app || appKey == o.appKey); }
};
