#pragma once

#include <optional>
#include <QRectF>
#include <QSize>
#include <QSizeF>

// Where the scrolling controls go around the captured region (global points, top-left origin).
// `usable` is the screen's available area inset by 8 points.
namespace ScrollPlacement {

constexpr double panelWidth = 476;
constexpr double panelHeight = 50;
constexpr double previewWidth = 180;

QRectF usableArea(const QRectF &available);

// Below the region when it fits, else above it, else at the top of the usable area beside it.
QRectF controlPanel(const QRectF &region, const QRectF &usable);

// The region as captured: the one selected, unless the control panel would have to sit over it,
// as over a region that (nearly) fills the screen; then its bottom band is left to the panel, as
// long as 100 points of it stay.
QRectF roomForControls(const QRectF &region, const QRectF &usable);

// The preview panel for an image of `pixels`: at most 180 points wide and usable height − 12 tall,
// its image's top level with the region's top, beside the region. None when there is no room beside
// it: a panel over the region would be read into the frames.
std::optional<QRectF> previewPanel(QSize pixels, const QRectF &region, const QRectF &usable, const QRectF &controls);

// The part of an editor's selection that a scrolling capture can take: the selection within its
// screen, when that is at least 48 points wide and 100 high; none otherwise.
std::optional<QRectF> scrollableSelection(const QRectF &selection, const QRectF &screenFrame);

// The largest preview, in points.
QSizeF previewLimit(const QRectF &usable);

// The tooltip of `button` (global points) of `size`: under the panel when it lies below the region,
// else above it, on the other side when that leaves the usable area.
QRectF tip(QSizeF size, const QRectF &button, const QRectF &panel, const QRectF &region, const QRectF &usable);

} // namespace ScrollPlacement
