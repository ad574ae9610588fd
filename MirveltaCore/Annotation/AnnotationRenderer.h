#pragma once

#include "Annotation/Annotation.h"

#include <limits>
#include <memory>
#include <QColorSpace>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <span>
#include <stop_token>
#include <vector>

class QPainter;
class QTextLayout;

// Burns marks into a captured image, and draws the same marks live for the canvas. Marks are in
// mark space (MarkSpace.h); the painter is in Qt's space, `size` points large with the origin at the
// top-left corner. Stacking, bottom to top: base, covers, the dimming layer of highlights with its
// holes, then every other mark in list order, the mark in progress last.
namespace AnnotationRenderer {

// A new image of the base's pixel size with the marks burnt in; the base itself when there are no
// marks; a null image when `size` is not positive, no bitmap can be made, or `stop` was requested
// before the drawing was done. `caches` false keeps the covers out of the cover cache (neither read
// nor stored).
QImage render(const QImage &base, QSizeF size, std::span<const Annotation> annotations, bool caches = true,
              const std::stop_token &stop = {});

// Draws into a painter whose transform already maps the drawing's points to its device, and leaves
// the painter's state as it found it. `draft` is the mark the pointer is drawing, drawn last. `live`
// computes every cover afresh without the cache (while the selection frame is dragged).
// `drawsBase` false leaves the base out: covers are then composited normally instead of replacing
// the pixels under them, and the dimming is not clipped to the base.
void draw(QPainter &painter, const QImage &base, QSizeF size, std::span<const Annotation> annotations,
          const Annotation *draft = nullptr, bool live = false, bool drawsBase = true,
          const std::stop_token &stop = {});

// The lines of a text laid out in `font`, whose point is one unit of the drawing. Carriage returns
// count as line breaks; empty lines are kept.
struct TextLines {
    struct Line {
        std::shared_ptr<QTextLayout> layout;
        double ascent = 0;
        double descent = 0;
        double leading = 0;
        double width = 0;
    };
    std::vector<Line> lines;
    QSizeF size;
};
TextLines measureTextLines(const QString &text, const QFont &font);
// Where each line's layout is drawn from when the text's top-left corner is at `topLeft` (Qt space),
// the lines going down.
std::vector<QPointF> linePositions(const TextLines &text, QPointF topLeft);

// Where a step's caption tag goes (its bottom-left corner, mark space), and whether it sits left of
// the circle: right of it when it fits within 2 points of the bounds, else left, else the roomier
// side, then clamped into the bounds.
struct StepLabelPlacement {
    MarkPoint origin;
    bool flippedLeft = false;
};
StepLabelPlacement stepLabelOrigin(MarkPoint center, double diameter, QSizeF tagSize, const MarkRect &bounds);

// A step's caption tag for a caption of `captionSize` (mark space): the rounded rectangle, its
// corner radius, and the top-left corner of the caption's text. `maxWidth` narrows the tag.
struct StepTag {
    MarkRect rect;
    double corner = 0;
    MarkPoint textTopLeft;
};
StepTag stepTag(MarkPoint center, double diameter, QSizeF captionSize, const MarkRect &bounds,
                double maxWidth = std::numeric_limits<double>::infinity());

// The colour space of an output bitmap for a source in `matching`: that space when it is valid
// (Qt's colour spaces are all RGB and can all be written), else sRGB.
QColorSpace preferredOutputColorSpace(const QColorSpace &matching);
// A transparent ARGB32_Premultiplied bitmap in that space; a null image for an empty size or when
// there is no memory for it.
QImage outputContext(int width, int height, const QColorSpace &matching);

// Drops the cached covers of one base image, or of all.
void clearCache(const QImage &base);
void clearCache();

} // namespace AnnotationRenderer
