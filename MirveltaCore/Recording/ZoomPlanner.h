#pragma once

#include "Recording/RecordedClip.h"
#include "Recording/ZoomCamera.h"
#include "Recording/ZoomEdit.h"
#include "Recording/ZoomSegment.h"
#include "Recording/ZoomSettings.h"

#include <optional>
#include <QHash>
#include <QList>
#include <QSet>
#include <vector>

// Turns clicks, hand-added zooms and the user's edits into the zoom intervals the camera animates.
namespace ZoomPlanner {

constexpr double rampIn = 0.7;
constexpr double rampOut = 0.7;
constexpr double minimumLength = 0.3;
constexpr int manualIDs = 1000000;

using Edits = QHash<int, ZoomEdit>;

// Click-made segments, in click order. A click outside the clip or the area starts nothing but
// keeps its index; clicks within 1.05 s of the last segment's end extend it.
QList<ZoomSegment> segments(const std::vector<RecordedEvent> &clicks, double hold, double duration,
                            const QSet<int> &removedClicks = {});

// All segments with their edits applied, clamped into the clip, sorted by start, and with the
// overlaps of the kept ones resolved. Removed segments stay in the list but do not take part.
QList<ZoomSegment> arranged(const QList<ZoomSegment> &clicks, const QList<ZoomSegment> &manual, const Edits &edits,
                            std::optional<double> duration, const QSet<int> &removedIDs = {});

// The arranged segments that zoom, as camera spans.
std::vector<ZoomCamera::Span> active(const QList<ZoomSegment> &arranged, const Edits &edits,
                                     const ZoomSettings &settings, const QSet<int> &removedIDs = {});

} // namespace ZoomPlanner
