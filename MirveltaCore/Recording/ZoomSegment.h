#pragma once

#include <QList>

// One zoom interval: made from a group of clicks (id = index of its first click) or added by hand
// (id from ZoomPlanner::manualIDs up, no clicks). Fully zoomed in from `start`, leaving from `end`.
struct ZoomSegment {
    int id = 0;
    double start = 0;
    double end = 0;
    int clicks = 0;
    QList<int> clickIndexes;

    double length() const { return end - start; }
    double shownStart() const;
    double shownEnd() const;
    bool isManual() const { return clicks == 0; }
    bool operator==(const ZoomSegment &) const = default;
};
