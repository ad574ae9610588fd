/*
 * Carries out the editor controls' actions as free functions that keep no state. Those that act on
 * the model read from it and write back through its setters. Edits and look are fetched as copies,
 * changed and handed back whole, so a change takes effect only with the final setter call.
 */
#include "RecordingEditor/EditorControlActions.h"

#include "FileManager.h"
#include "Localization/Localization.h"

#include <algorithm>
#include <cmath>

namespace EditorControlActions {

std::optional<ZoomSegment> addZoomAtPlayhead(TimelineModel &model)
{
    const auto added = model.addZoom(model.currentTime());
    if (added)
        model.seek(added->start, false);
    return added;
}

void deleteSelected(TimelineModel &model)
{
    if (const auto segment = model.selected())
        model.deleteSegment(*segment);
}

void deselect(TimelineModel &model) { model.setSelectedSegment(std::nullopt); }

// With a minimum of 0.3, a start of 4 and room up to 10, 0.1 s ends at 4.3 and 9 s ends at 10. The
// room is applied last, so it wins over the minimum length.
void setHoldDuration(TimelineModel &model, const ZoomSegment &segment, double seconds)
{
    const double start = segment.start;
    const double upper = model.room(segment).second;
    const double end = std::min(std::max(start + ZoomPlanner::minimumLength, start + seconds), upper);
    ZoomPlanner::Edits edits = model.edits();
    // Starts from the segment's existing edit, or a default one, so that its other fields such as
    // the scale are kept.
    ZoomEdit edit = edits.value(segment.id);
    edit.start = start;
    edit.end = end;
    edits.insert(segment.id, edit);
    model.setEdits(edits);
}

// A segment without an edit and one whose edit has no scale both count as following.
bool followsLookScale(const TimelineModel &model, const ZoomSegment &segment)
{
    return !model.edits().value(segment.id).scale;
}

QString scaleTitle(const TimelineModel &model, const ZoomSegment &segment)
{
    return followsLookScale(model, segment) ? L("这一段的倍数（跟随整体）") : L("这一段的倍数");
}

bool hasCustomFocus(const TimelineModel &model, const ZoomSegment &segment) { return model.focus(segment).has_value(); }

void setCustomFocus(TimelineModel &model, const ZoomSegment &segment, bool on)
{
    model.setFocus(on ? std::optional(model.pointer(segment.start)) : std::nullopt, segment);
}

RemoveButton removeButton(const TimelineModel &model, const ZoomSegment &segment)
{
    if (model.isRemoved(segment))
        return {L("恢复这段缩放"), QStringLiteral("undo-2")};
    return {L("删除这段缩放"), QStringLiteral("trash-2")};
}

void removeOrRestore(TimelineModel &model, const ZoomSegment &segment)
{
    if (model.isRemoved(segment))
        model.setRemoved(false, segment);
    else
        model.deleteSegment(segment);
}

void chooseBackground(TimelineModel &model, const RecordingBackground &background)
{
    RecordingLook look = model.look();
    look.setBackgroundChoice(background);
    model.setLook(look);
}

void revealExported(const TimelineModel &model)
{
    const QString file = model.exportedFile();
    if (!file.isEmpty())
        FileManager::reveal(file);
}

// With a step of 0.25, 1.37 becomes 1.25. Limiting comes after rounding, so a bound off the grid
// can be returned: in 0 to 1 with a step of 0.6, 1 rounds to 1.2 and gives 1. The step is a
// divisor and must not be zero.
double snappedSliderValue(double value, double lowerBound, double upperBound, double step)
{
    const double w = step * std::round(value / step);
    return std::min(std::max(w, lowerBound), upperBound);
}

void resetSlider(const std::function<void()> &reset, std::optional<double> defaultValue,
                 const std::function<void(double)> &setValue)
{
    if (reset)
        reset();
    else if (defaultValue)
        setValue(*defaultValue);
}

} // namespace EditorControlActions
