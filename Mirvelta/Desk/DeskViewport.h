#pragma once

#include <optional>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

// How the editing desk's viewport sizes, fits and zooms its document: the shown picture with a
// margin on every side. Pure functions in the desk's own points (top-left origin, y down).
namespace DeskViewport {

inline constexpr double margin = 52;
inline constexpr double minimumMagnification = 0.1;
inline constexpr double maximumMagnification = 8;
inline constexpr QSize minimumWindow{960, 420};
// Fitting keeps a changed magnification when it stays this close to the fitted one (a pinch).
inline constexpr double fitTolerance = 0.0005;

// The document for content of `size`: the margin on every side.
QSizeF documentSize(QSizeF content);

// The part of the scene a view shows a document in: the document itself, centred by the view when
// smaller; when it fits above the strip the floating bar keeps free at the bottom (`reserve`, in
// scene units at the current magnification), that strip is added under it so it centres above it.
QRectF sceneRect(QSizeF document, double viewHeight, double reserve);

// The magnification at which the document fits `available` (the view without the bottom strip);
// a long picture fits its width only. Never above 1, never below the minimum.
double fittingMagnification(QSizeF available, QSizeF document, bool isLong);

// The window frame for a document on a screen's usable area (none: a 1440 × 900 area), with
// `chrome` the room the title bar and the toolbar take: at most 0.86 of the area, at least the
// minimum window, centred on the area.
QRect place(std::optional<QRect> usable, QSize chrome, QSizeF document);

enum class Zoom { in, out, actual };
// The magnification after a zoom step, within the range.
double zoomed(double current, Zoom step);

// The read-out: a whole percentage, halves away from zero.
QString zoomText(double magnification);

} // namespace DeskViewport
