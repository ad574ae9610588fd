#pragma once

#include "Recording/RecordingBackground.h"
#include "RecordingEditor/TimelineModel.h"

#include <functional>
#include <optional>
#include <QString>

// What the recording editor's transport bar, zoom card, swatches and export card do when worked.
// The buttons whose action is a single model call (play, export, cancel) call the model directly.
namespace EditorControlActions {

// Adds a zoom at the playhead and moves the playhead to its start without playing; nothing else
// when the model adds none.
std::optional<ZoomSegment> addZoomAtPlayhead(TimelineModel &model);
void deleteSelected(TimelineModel &model);
void deselect(TimelineModel &model);

// The hold slider: the segment keeps its start and ends at least 0.3 s later, never past its room.
void setHoldDuration(TimelineModel &model, const ZoomSegment &segment, double seconds);

// The scale slider's title, and whether it offers a reset (the segment has a scale of its own).
bool followsLookScale(const TimelineModel &model, const ZoomSegment &segment);
QString scaleTitle(const TimelineModel &model, const ZoomSegment &segment);

// The focus switch: on starts at the recorded pointer position at the segment's start.
bool hasCustomFocus(const TimelineModel &model, const ZoomSegment &segment);
void setCustomFocus(TimelineModel &model, const ZoomSegment &segment, bool on);

// The card's remove or restore button.
struct RemoveButton {
    QString title;
    QString symbol;
};
RemoveButton removeButton(const TimelineModel &model, const ZoomSegment &segment);
void removeOrRestore(TimelineModel &model, const ZoomSegment &segment);

void chooseBackground(TimelineModel &model, const RecordingBackground &background);
// Shows the last exported movie in the file manager.
void revealExported(const TimelineModel &model);

// The inspector slider's written value: the nearest step (halves away from zero), kept in range.
double snappedSliderValue(double value, double lowerBound, double upperBound, double step);
// Its reset button: the slider's own reset, else its default, else nothing.
void resetSlider(const std::function<void()> &reset, std::optional<double> defaultValue,
                 const std::function<void(double)> &setValue);

} // namespace EditorControlActions
