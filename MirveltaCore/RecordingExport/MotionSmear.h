#pragma once

#include <limits>
#include <QImage>
#include <QTransform>

// Motion blur of a moving camera: every output pixel averages the sharp frame along the segment
// between where the shutter's opening and closing show it, one tap per pixel of travel. Where taps
// lie 2 or more pixels apart they read the blurred copy instead, so wide travel does not band.
namespace MotionSmear {

struct Input {
    QImage sharp; // ARGB32 premultiplied, covering the canvas grown by `margin` on every side
    QImage soft; // the same size, blurred; null reads `sharp`
    int margin = 0;
    QTransform open; // output point -> sharp-frame point when the shutter opens
    QTransform close; // ... and when it closes
    int limit = 96;
    double softFrom = 1.5;
    // Pixels whose travel reaches this many pixels are smeared at half resolution and scaled up:
    // there the travel hides the lost detail, and a quarter of the pixels take half the taps.
    double coarseFrom = std::numeric_limits<double>::infinity();
};

// SIMD width of `apply`: the widest the processor has (set-up of eight pixels at once where it has
// 512-bit registers), 256-bit taps with one pixel's set-up at a time, or 128-bit lanes. All give the
// same bits.
enum class Lanes { widest, taps256, narrow };

// The smeared canvas of `size`. Fixed point, row bands on the renderer's pool.
QImage apply(const Input &in, QSize size, Lanes lanes = Lanes::widest);
// The same in double precision, one pixel at a time: the yardstick for `apply`.
QImage reference(const Input &in, QSize size);

} // namespace MotionSmear
