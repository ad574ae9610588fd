#pragma once

// The smear's own types, shared by its files in this folder alone: include it nowhere else.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <QImage>
#include <vector>

namespace MotionSmear {

// Bilinear in 8-bit weights, two channels per 32-bit lane, the edges extended: the halved smears
// and their reads. The smear's own taps are Tap's below.
struct FixedSampler {
    const uint32_t *bits;
    qsizetype stride; // in pixels
    int w, h;

    static uint32_t lerp(uint32_t a, uint32_t b, uint32_t f)
    {
        const uint32_t rb = ((a & 0x00ff00ff) * (256 - f) + (b & 0x00ff00ff) * f + 0x00800080) >> 8;
        const uint32_t ag = (((a >> 8) & 0x00ff00ff) * (256 - f) + ((b >> 8) & 0x00ff00ff) * f + 0x00800080) >> 8;
        return (rb & 0x00ff00ff) | ((ag & 0x00ff00ff) << 8);
    }
    // (x, y) in 16.16 pixel units, pixel centres at whole numbers.
    uint32_t at(int32_t x, int32_t y) const
    {
        const int x0 = x >> 16, y0 = y >> 16;
        const uint32_t fx = uint32_t(x >> 8) & 0xff, fy = uint32_t(y >> 8) & 0xff;
        const int xa = std::clamp(x0, 0, w - 1), xb = std::clamp(x0 + 1, 0, w - 1);
        const uint32_t *ra = bits + std::clamp(y0, 0, h - 1) * stride;
        const uint32_t *rb = bits + std::clamp(y0 + 1, 0, h - 1) * stride;
        return lerp(lerp(ra[xa], ra[xb], fx), lerp(rb[xa], rb[xb], fx), fy);
    }
    // A smear's tap at (x, y), the edges extended as `at` extends them, added to `sum` times `times`.
    void tap(int32_t x, int32_t y, uint64_t times, uint64_t (&sum)[4]) const;
};

// One tap of the smear: bilinear in 7-bit weights (they sum to 128, the fraction rounded), nothing
// rounded in between, so the lanes' byte-pair multiply-adds take it as it is. Per channel the tap is
// 16384 times the sampled value.
namespace Tap {
inline uint32_t weight(int32_t v) { return ((uint32_t(v) & 0xffff) + 256) >> 9; }
// The four neighbours' channels weighted, added to `sum` times `times`.
inline void add(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, uint32_t fx, uint32_t fy, uint64_t times,
                uint64_t (&sum)[4])
{
    for (int c = 0; c < 4; ++c) {
        const int shift = 8 * c;
        const uint32_t top = (128 - fx) * ((tl >> shift) & 0xff) + fx * ((tr >> shift) & 0xff);
        const uint32_t bottom = (128 - fx) * ((bl >> shift) & 0xff) + fx * ((br >> shift) & 0xff);
        sum[c] += ((128 - fy) * top + fy * bottom) * times;
    }
}
// Sums of `count` taps, each 16384 × `times` per level, to a pixel: the mean, rounded.
inline uint32_t mean(const uint64_t (&sum)[4], int count, uint64_t times)
{
    const uint64_t unit = 16384 * times, half = unit / 2 * uint64_t(count);
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c)
        out |= uint32_t((sum[c] + half) / unit / uint64_t(count)) << (8 * c);
    return out;
}
} // namespace Tap

inline void FixedSampler::tap(int32_t x, int32_t y, uint64_t times, uint64_t (&sum)[4]) const
{
    const int x0 = x >> 16, y0 = y >> 16;
    const int xa = std::clamp(x0, 0, w - 1), xb = std::clamp(x0 + 1, 0, w - 1);
    const uint32_t *ra = bits + std::clamp(y0, 0, h - 1) * stride;
    const uint32_t *rb = bits + std::clamp(y0 + 1, 0, h - 1) * stride;
    Tap::add(ra[xa], ra[xb], rb[xa], rb[xb], Tap::weight(x), Tap::weight(y), times, sum);
}

// Pixels whose taps all read the sharp frame inside it, eight at a time, one per 32-bit lane, each
// with its own taps: per tap Tap's arithmetic, so the same bits. Lanes past their
// count (and unused lanes, count 0) add nothing.
struct Eight {
    alignas(32) int32_t px[8] = {}, py[8] = {}, sx[8] = {}, sy[8] = {}, count[8] = {};
    int at[8] = {}; // the pixels' places in the row
    int size = 0;
    int most = 0;
};

// Points along a row step by a constant: in integers with 32 fraction bits they step exactly, so
// every pixel's set-up is integer arithmetic (the same bits in any lane width) with no rounding of
// doubles per pixel. Pixel coordinates stay within ±32768, as 16.16 sample points need anyway.
constexpr double unit32 = 4294967296.0;
inline int64_t fixed32(double v) { return std::llround(v * unit32); }
// To 16.16, rounded.
inline int64_t to16(int64_t v) { return (v + (int64_t(1) << 15)) >> 16; }
// Travel beyond this (in 16.16) only ever reaches the tap limit: squares stay inside 64 bits.
constexpr int64_t travelCap = int64_t(1) << 30;

// What each pixel's set-up looks up instead of computing: the tap spacing as a multiply, and the
// squared spans where the tap count or the blurred copy's share change.
struct Divisors {
    int limit;
    std::vector<int64_t> reciprocal; // 2^32 / gaps, by gaps
    std::vector<int64_t> gapSquared; // (gaps << 16)^2, by gaps: the squared travel up to which they suffice
    std::vector<double> softAbove; // squared 16.16 travel above which taps this many gaps apart read the blurred copy
    int64_t capSquared; // squared travel from which the count is the limit

    Divisors(int tapLimit, double softFrom) : limit(std::max(tapLimit, 1))
    {
        reciprocal.resize(size_t(limit) + 1);
        gapSquared.resize(size_t(limit) + 1);
        softAbove.resize(size_t(limit) + 1);
        for (size_t n = 0; n < reciprocal.size(); ++n) {
            reciprocal[n] = n > 0 ? std::llround(unit32 / double(n)) : 0;
            gapSquared[n] = int64_t(n * n) << 32;
            const double at = softFrom * double(std::max<size_t>(n, 1)) * 65536;
            softAbove[n] = at > 0 ? at * at : -1;
        }
        capSquared = gapSquared[size_t(limit - 1)];
    }
    // The gaps between taps, ceil of the travel capped at limit - 1, from the neighbour's as a guess:
    // along a row the travel changes by a fraction of a pixel, so the walk is mostly no step at all.
    int gaps(int64_t squared, int guess) const
    {
        if (squared >= capSquared)
            return limit - 1;
        int n = guess;
        while (gapSquared[size_t(n)] < squared)
            ++n;
        while (n > 0 && gapSquared[size_t(n - 1)] >= squared)
            --n;
        return n;
    }
};

// The smear again at half the width and at half the height, for the pixels travelling `coarseFrom` or more
// (mostly across and mostly down respectively): the travel hides the detail lost along it.
struct Coarse {
    QImage across, down;
};

// A pass at half the width (`across`) or height computes only the pixels the full pass may read: those
// travelling about `from` or more, mostly along the halved side. A pixel's neighbours travel within a
// fraction of a pixel of it, so one pixel of slack covers them. Travel in 16.16.
struct HalfPass {
    bool across;
    int64_t fromSquared; // (from - 1)^2 in 16.16 squared
    HalfPass(bool isAcross, double from)
        : across(isAcross), fromSquared(from > 1 ? int64_t(std::ceil((from - 1) * (from - 1) * unit32)) : 0)
    {}
    bool wanted(int64_t dx, int64_t dy) const
    {
        const int64_t along = across ? 2 * dx : 2 * dy, other = across ? dy : dx;
        return std::abs(along) + 65536 >= std::abs(other) && along * along + other * other >= fromSquared;
    }
};

} // namespace MotionSmear
