#pragma once

#include "Annotation/Annotation.h"
#include "Commands/CommandMark.h"

#include <QPoint>
#include <span>
#include <vector>

// The `edit` command's marks as annotations. Marks are in pixels of the whole upright image
// (top-left origin); annotations in points of the cropped image they are drawn on. `origin` is the
// crop's top-left pixel, `height` the cropped image's height in pixels, `scale` its pixels per point.
// A point (x, y) becomes ((x - ox) / s, (oy + height - y) / s).
namespace CommandMarkAnnotations {

// Marks without the geometry their kind needs are skipped. No colour is red (black for covers), no
// size medium, no cover style frosted; steps without a number count on from the one before, up to
// 999. Marks are expected to have passed ImageEditParser::validate; a mark with a coordinate that
// is not finite, or a scale that is not positive, is still refused here.
std::vector<Annotation> annotations(std::span<const CommandMark> marks, QPoint origin, qint64 height, double scale);

} // namespace CommandMarkAnnotations
