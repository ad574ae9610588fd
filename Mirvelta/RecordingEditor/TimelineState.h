#pragma once

#include "Recording/ZoomSegment.h"

#include <optional>

// Where the pointer hovers over the zoom lane; only the add-zoom ghost follows it.
struct HoverTracker {
    std::optional<double> time;
};

// What the timeline keeps between pointer events: the drag under way and where it began.
struct TimelineState {
    std::optional<ZoomSegment> dragBase; // the segment as a block or edge drag found it
    bool dragMoved = false; // the block drag went past 3 points: it moves, its release does not seek
    std::optional<double> trimBase; // trim start or end as a trim drag found it
    bool laneScrubbing = false; // the drag on the empty zoom lane scrubs
    HoverTracker hover;
};
