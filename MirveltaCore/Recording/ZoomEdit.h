#pragma once

#include <optional>
#include <QPointF>

// The user's change to one zoom segment. `focus` is a fixed centre normalised to the recorded area
// (top-left origin); without it the zoom follows the pointer.
struct ZoomEdit {
    std::optional<double> scale;
    bool removed = false;
    std::optional<double> start;
    std::optional<double> end;
    std::optional<QPointF> focus;

    bool operator==(const ZoomEdit &) const = default;
};
