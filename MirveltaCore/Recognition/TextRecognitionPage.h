#pragma once

#include <QImage>
#include <QList>
#include <QRect>

// The picture as the engine reads it: grey, its ground levels, and each line dark on a light ground.
namespace TextRecognition {

// Grey levels this close count as one ground.
constexpr int kSameLevel = 6;

// Grey levels of the picture; one with transparency is first laid over a ground its visible pixels
// stand out from (white text on a see-through window would vanish over white).
QImage greyPage(const QImage &image);

// `grey` with its solid shapes (avatars, icons, filled marks: areas of one level whose every row
// is one run, at least `smallest` pixels across) painted over in the level around them. Layout
// analysis takes such a shape beside a name or above a label for a glyph and makes one tall line of
// the shape and every row of text beside it, which then reads as noise.
QImage withoutSolidShapes(const QImage &grey, int smallest);

// The median grey level along the border of `rect`.
int edgeLevel(const QImage &grey, const QRect &rect);

// The ground level of the whole page: its edge's level, unless the edge is a window's frame (a
// thin border of another level than what lies just inside it), where it is the level most of the
// page is.
int pageLevel(const QImage &grey);

// `rect` of `grey`, dark on light (inverted when its ground is dark), inside a border of `border`
// pixels in its ground level; the ground is the edge's level unless given.
QImage lineImage(const QImage &grey, const QRect &rect, int border);
QImage lineImage(const QImage &grey, const QRect &rect, int border, int edge);

// Parts of the page on a ground of the other polarity than the page's own (a blue button or
// bubble with white text on a light window), which layout analysis of the whole page passes over:
// their bounding boxes, at least `minimum` in both directions. A line of bold glyphs on the page's
// own ground, whose strokes are as dense, is none.
QList<QRect> oppositeGrounds(const QImage &grey, QSize minimum);

} // namespace TextRecognition
