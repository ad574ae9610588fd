#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <stop_token>

// Image effects shared by the annotation covers, beautify and the recording renderer. Every result
// is Format_ARGB32_Premultiplied; sources of other formats are converted first (Format_RGB32 is read
// as opaque, whatever its unused byte holds). Sources are only read (constBits), so an image that
// is shared elsewhere is never detached and keeps its cacheKey.
namespace ImageFx {

// Gaussian blur of standard deviation `sigma` pixels, with the edge pixels extended outwards
// without limit. Three box passes per axis whose variances add up to sigma²: the cost per pixel
// does not depend on sigma. A sigma of zero or less gives an unblurred copy. A null image once
// `stop` is requested.
QImage gaussianBlur(const QImage &source, double sigma, const std::stop_token &stop = {});

// The platform's shadow "blur" value is twice the Gaussian's sigma: a shadow of blur 18 is a blur
// of sigma 9. Every shadow goes through this one rule.
inline double shadowSigma(double blur) { return blur / 2; }

// A shadow of `source`'s shape: `color` where the source is opaque, in proportion to its alpha,
// blurred by the platform's `blur` value. The image is larger than the source by `margin` on every
// side, so the blur is not cut off: draw it at (-margin, -margin) plus the shadow's offset.
struct Shadow {
    QImage image;
    int margin = 0;
};
Shadow dropShadow(const QImage &source, double blur, const QColor &color);

// One pixel per block: `blocks` columns and rows, each the average of the source pixels under it.
// Blocks that would be narrower than a pixel are merged. Drawn back without interpolation, every
// pixel becomes one sharp block.
QImage pixelate(const QImage &source, QSize blocks);

// A read-only view of `rect` (inside the image) that shares the pixels of a 32-bit image without
// copying; other formats get a copy. The view must not outlive `image`.
QImage view(const QImage &image, const QRect &rect);

} // namespace ImageFx
