#pragma once

#include "Capture/CaptureAction.h"
#include "Geometry/CanvasRatio.h"
#include "Selection/SelectionResult.h"

#include <optional>
#include <QString>

// The overlay's hint: what a click or a drag does now, with its symbol.
struct SelectionHintRow {
    QString symbol;
    QString text;
    bool operator==(const SelectionHintRow &) const = default;
};

struct SelectionHintState {
    bool smallSelection = false;
    bool dragMoved = false;
    std::optional<SelectionHoverTarget> hover;
    CanvasRatio ratio; // the chosen ratio
    CanvasRatio effectiveRatio; // the chosen ratio, or 1:1 while Shift holds a free one
};

SelectionHintRow selectionHint(CaptureAction action, const SelectionHintState &state);

// A window title as the hint shows it: its first 24 characters (as a reader counts them).
QString hintTitle(const QString &title);
