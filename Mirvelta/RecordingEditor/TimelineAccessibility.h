#pragma once

// The recording timeline for assistive technology: one container named "时间线" whose value is
// the playhead's time, holding the two trim handles (adjusted a tenth of a second at a time) and a
// button for each zoom block (pressing it selects the block).
namespace TimelineAccessibility {

// Lets every timeline answer as above; once is enough, more calls do nothing.
void install();

} // namespace TimelineAccessibility
