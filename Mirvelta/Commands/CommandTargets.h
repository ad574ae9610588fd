#pragma once

#include "Commands/CommandHost.h"
#include "Commands/CommandVocabulary.h"
#include "Geometry/CaptureTarget.h"

#include <optional>
#include <QList>
#include <vector>

// The `windows` listing and the turning of a request's target fields into one capture target,
// with the same numbering of displays everywhere. Pure: the lists come from the caller.
namespace CommandTargets {

struct Resolved {
    CaptureTarget target;
    std::optional<WindowInfo> window; // window targets
    std::optional<DisplayInfo> display; // display targets
};

// Displays numbered from 1 by their place among the screens; a screen without a display
// identifier is left out but keeps its number.
std::vector<DisplayInfo> displayInfos(const QList<CommandScreen> &screens);
// Front to back; each with the number of the screen holding its centre, when one does.
std::vector<WindowInfo> windowInfos(const QList<WindowCandidate> &candidates, const QList<CommandScreen> &screens);

// Whether the request names a window (app or window) rather than a part of a display.
bool namesWindow(const CommandRequest &request);
// Both kinds of target at once; thrown before any listing.
void requireSingleKind(const CommandRequest &request);

// Throw CommandError with the message that tells the caller what to change.
Resolved resolveDisplay(const CommandRequest &request, const std::vector<DisplayInfo> &displays);
Resolved resolveWindow(const CommandRequest &request, const std::vector<WindowInfo> &windows);

} // namespace CommandTargets
