#pragma once

#include "Beautify/BeautifyStyle.h"
#include "Beautify/MacBookModel.h"
#include "Beautify/ShotPlacement.h"

#include <functional>
#include <optional>
#include <QImage>

class QPainter;

// The beautify renderer: the capture in a device frame, then on a backdrop with padding, shadow
// and (without a frame) rounded corners. Thread-safe; never fails: each stage that cannot be drawn
// leaves the picture of the stage before.
namespace Beautifier {

// `scale` is the capture's pixels per point; `maxOutputWidth` limits the result's width in pixels;
// `isLong` measures the padding by the width alone. `landing` is called once, on this thread,
// with where the capture ended up.
QImage apply(const BeautifyStyle &style, const QImage &image, double scale, const MacBookModel &model,
             std::optional<double> maxOutputWidth = std::nullopt, bool isLong = false,
             const std::function<void(const ShotPlacement &)> &landing = {});

// A transparent bitmap for output in `matching`'s colour space (sRGB when unusable); null for an
// empty size or when there is no memory.
QImage context(int width, int height, const QColorSpace &matching);

// Draws `image` into `rect` of the painter's user space right way up, even under a flipped transform.
void drawUpright(QPainter &painter, const QRectF &rect, const QImage &image);

// A drop shadow of `source`'s shape (clipped to corners of `radius`) as if drawn into `rect`, in
// device pixels, moved down by `drop` pixels. The blur runs at a reduced resolution when it is
// wide, so its cost does not grow with the picture.
void drawShadow(QPainter &painter, const QImage &source, const QRectF &deviceRect, double radius, double blur,
                const QColor &color, double drop);

} // namespace Beautifier
