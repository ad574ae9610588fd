#pragma once

#include <optional>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

// Where a pixelated or frosted cover takes its pixels from and how it is reduced: pure arithmetic,
// in Qt's space (points and pixels from the top-left corner).
namespace CoverGeometry {

// The pixels under a cover of `rect` (points of a drawing `size` points large whose image has
// `pixels`): the enclosing whole-pixel rectangle, cut to the image. Nothing when the drawing or the
// image is empty, the rectangle is not finite, or less than one pixel wide or high remains.
std::optional<QRect> pixelRect(const QRectF &rect, QSizeF size, QSize pixels);

// The area in points that a pixel rectangle covers: where a cover is painted.
QRectF destination(const QRect &pixelRect, QSizeF size, QSize pixels);

// Columns and rows of a pixelated cover: its destination's width and height over the block edge
// (points), rounded half away from zero, at least 1.
QSize mosaicBlocks(const QRectF &destination, double block);

// How a frosted cover of blur radius `radius` (points) over `pixelRect` is made: sigma in pixels,
// a padded crop so the blur sees what lies around the cover, and a reduction of that crop so that
// the blur stays cheap. A mark in progress is reduced further.
struct FrostPlan {
    double sigma = 0;
    int margin = 0;
    QRect padded;
    double reduction = 1;
    // The padded crop's size after the reduction.
    QSize reducedSize;
    double blurSigma = 0;
    // The cover's own area inside the reduced crop.
    QRect output;
};
FrostPlan frostPlan(const QRect &pixelRect, QSize pixels, double radius, double pixelsPerPoint, bool committed);

} // namespace CoverGeometry
