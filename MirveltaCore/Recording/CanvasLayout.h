#pragma once

#include "Recording/ExportResolution.h"
#include "Recording/RecordingLook.h"

#include <optional>
#include <QRectF>
#include <QSizeF>

// The canvas of a rendered recording and where the recorded frame goes on it, in canvas pixels
// (top-left origin). Canvas sides are whole even numbers; the content's origin is whole pixels,
// its size is not rounded.
struct CanvasLayout {
    static constexpr double largestLongSide = 8192;
    static constexpr double largestShortSide = 4320;

    QSizeF canvas;
    QRectF content;

    bool operator==(const CanvasLayout &) const = default;

    static CanvasLayout make(QSizeF source, const RecordingLook &look, ExportResolution resolution);
    // A canvas of `aspect` (width / height) with this short side; the long side stays within 16:9.
    static QSizeF size(double aspect, double shortSide);
    // The source-sized canvas: the source 1:1 in the padded content area, within the largest sides.
    static QSizeF originalSize(QSizeF source, double aspect, std::optional<double> padding);
    // Above 4096 × 2304 the export writes HEVC.
    bool usesHEVC() const;
};
