#pragma once

#include "RecordingExport/MotionSmearParts.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
// GCC 12 warns inside its own 512-bit intrinsics about the undefined halves they start from.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

namespace MotionSmear {

// Eight neighbouring pixels' set-up, the one-pixel set-up's integers lane by lane: where a lane's
// taps lie, which of them can go to the eight-lane taps as they are, and which a halved pass skips.
struct EightSetUp {
    Eight eight; // the lanes' taps, meaningful where `ready`
    unsigned ready = 0; // bit per lane: every tap inside the sharp frame, nothing else to read
    unsigned skipped = 0; // bit per lane: a halved pass leaves it out
    unsigned coarse = 0; // bit per lane: read from the halved smears, into `pixels`
    bool inRow = false; // every lane ready, and the taps can be picked from runs of one row
    alignas(32) uint32_t pixels[8] = {};
};

struct RowStep {
    int64_t ax, ay, dx, dy; // at the row's current pixel, 32.32
    int64_t stepAx, stepAy, stepDx, stepDy; // from one pixel to the next
};

#define MOTION_SMEAR_SETUP_LANES __attribute__((target("avx2,avx512f,avx512vl,avx512dq")))

// Kept inline, in the one file that includes it, so that the pass it serves takes it in whole: a
// call for every eight pixels cost the smear 5-10 %.
namespace SetUpLanes {

#define SETUP_LANES MOTION_SMEAR_SETUP_LANES
SETUP_LANES inline __m512i alongLanes(int64_t start, int64_t step)
{
    return _mm512_add_epi64(_mm512_set1_epi64(start),
                            _mm512_mullo_epi64(_mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7), _mm512_set1_epi64(step)));
}
SETUP_LANES inline __m512i to16Lanes(__m512i v)
{
    return _mm512_srai_epi64(_mm512_add_epi64(v, _mm512_set1_epi64(int64_t(1) << 15)), 16);
}
// Squares of lanes whose values fit in 32 signed bits (or are ±2^31): the one-uop 32-bit multiply
// gives the whole 64-bit product.
SETUP_LANES inline __m512i squareLanes(__m512i v) { return _mm512_mul_epi32(v, v); }
SETUP_LANES inline __m256i firstLane(__m256i v) { return _mm256_broadcastd_epi32(_mm256_castsi256_si128(v)); }
SETUP_LANES inline __m512i gapSquaredLanes(__m512i n) { return _mm512_slli_epi64(squareLanes(n), 32); }
// C++ halves towards zero.
SETUP_LANES inline __m512i halfLanes(__m512i v)
{
    return _mm512_srai_epi64(_mm512_add_epi64(v, _mm512_srli_epi64(v, 63)), 1);
}
SETUP_LANES inline __mmask8 insideLanes(const FixedSampler &s, __m256i qx, __m256i qy)
{
    const __m256i cx = _mm256_srai_epi32(qx, 16), cy = _mm256_srai_epi32(qy, 16), lowest = _mm256_set1_epi32(-1);
    return _mm256_cmpgt_epi32_mask(cx, lowest) & _mm256_cmpgt_epi32_mask(_mm256_set1_epi32(s.w - 1), cx)
           & _mm256_cmpgt_epi32_mask(cy, lowest) & _mm256_cmpgt_epi32_mask(_mm256_set1_epi32(s.h - 1), cy);
}
// (v * reciprocal + 1/2) >> 32, to 32 bits: the step between taps.
SETUP_LANES inline __m256i tapStepLanes(__m512i v, __m512i reciprocal)
{
    return _mm512_cvtepi64_epi32(_mm512_srai_epi64(
        _mm512_add_epi64(_mm512_mullo_epi64(v, reciprocal), _mm512_set1_epi64(int64_t(1) << 31)), 32));
}

// One channel pair of FixedSampler::lerp in every lane.
SETUP_LANES inline __m256i mixPairs(__m256i p, __m256i q, __m256i f, __m256i g)
{
    const __m256i sum = _mm256_add_epi32(_mm256_mullo_epi32(p, g), _mm256_mullo_epi32(q, f));
    return _mm256_and_si256(_mm256_srli_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(0x00800080)), 8),
                            _mm256_set1_epi32(0x00ff00ff));
}

// FixedSampler::lerp in every lane.
SETUP_LANES inline __m256i lerpPixels(__m256i a, __m256i b, __m256i f)
{
    const __m256i low = _mm256_set1_epi32(0x00ff00ff), g = _mm256_sub_epi32(_mm256_set1_epi32(256), f);
    const __m256i rb = mixPairs(_mm256_and_si256(a, low), _mm256_and_si256(b, low), f, g);
    const __m256i ag =
        mixPairs(_mm256_and_si256(_mm256_srli_epi32(a, 8), low), _mm256_and_si256(_mm256_srli_epi32(b, 8), low), f, g);
    return _mm256_or_si256(rb, _mm256_slli_epi32(ag, 8));
}

SETUP_LANES inline __m256i clampLanes(__m256i v, int last)
{
    return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(last));
}

// FixedSampler::at in every lane where one of the two coordinates is whole (its weight 0, and
// the lerp with weight 0 gives its first pixel exactly): `x` and `y` in 16.16, `y` the same in every
// lane, and where `x` is whole (not `alongX`) eight neighbouring columns. Where the lanes' pixels
// lie in one run of eight inside the row, loaded as a run instead of gathered: the same pixels.
SETUP_LANES inline __m256i sampleLanes(const FixedSampler &s, __m256i x, __m256i y, bool alongX)
{
    const __m256i x0 = _mm256_srai_epi32(x, 16), y0 = _mm256_srai_epi32(y, 16);
    const __m256i stride = _mm256_set1_epi32(int32_t(s.stride)), one = _mm256_set1_epi32(1),
                  byte = _mm256_set1_epi32(0xff);
    const int first = _mm256_cvtsi256_si32(x0), row = _mm256_cvtsi256_si32(y0);
    if (first >= 0 && first + 8 <= s.w) {
        const uint32_t *upper = s.bits + std::clamp(row, 0, s.h - 1) * s.stride + first;
        if (alongX) {
            const __m256i at = _mm256_sub_epi32(x0, _mm256_set1_epi32(first));
            const int last = _mm256_extract_epi32(x0, 7) + 1;
            if (last - first <= 7 && last < s.w) {
                const __m256i run = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(upper));
                return lerpPixels(_mm256_permutevar8x32_epi32(run, at),
                                  _mm256_permutevar8x32_epi32(run, _mm256_add_epi32(at, one)),
                                  _mm256_and_si256(_mm256_srli_epi32(x, 8), byte));
            }
        } else {
            const uint32_t *lower = s.bits + std::clamp(row + 1, 0, s.h - 1) * s.stride + first;
            return lerpPixels(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(upper)),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i *>(lower)),
                              _mm256_and_si256(_mm256_srli_epi32(y, 8), byte));
        }
    }
    const auto *bits = reinterpret_cast<const int *>(s.bits);
    if (alongX) {
        const __m256i row = _mm256_mullo_epi32(clampLanes(y0, s.h - 1), stride);
        const __m256i a = _mm256_i32gather_epi32(bits, _mm256_add_epi32(row, clampLanes(x0, s.w - 1)), 4);
        const __m256i b =
            _mm256_i32gather_epi32(bits, _mm256_add_epi32(row, clampLanes(_mm256_add_epi32(x0, one), s.w - 1)), 4);
        return lerpPixels(a, b, _mm256_and_si256(_mm256_srli_epi32(x, 8), byte));
    }
    const __m256i column = clampLanes(x0, s.w - 1);
    const __m256i top = _mm256_mullo_epi32(clampLanes(y0, s.h - 1), stride);
    const __m256i bottom = _mm256_mullo_epi32(clampLanes(_mm256_add_epi32(y0, one), s.h - 1), stride);
    const __m256i a = _mm256_i32gather_epi32(bits, _mm256_add_epi32(top, column), 4);
    const __m256i b = _mm256_i32gather_epi32(bits, _mm256_add_epi32(bottom, column), 4);
    return lerpPixels(a, b, _mm256_and_si256(_mm256_srli_epi32(y, 8), byte));
}

} // namespace SetUpLanes

// A row's next eight pixels in 64-bit lanes, moved on by eight steps at a time: in wrapping
// integers the same as the row's start plus each pixel's steps.
struct RowLanes {
    __m512i ax, ay, dx, dy;
    __m512i eightAx, eightAy, eightDx, eightDy;
};

SETUP_LANES inline RowLanes rowLanes(const RowStep &r)
{
    using SetUpLanes::alongLanes;
    return RowLanes{alongLanes(r.ax, r.stepAx),          alongLanes(r.ay, r.stepAy),
                    alongLanes(r.dx, r.stepDx),          alongLanes(r.dy, r.stepDy),
                    _mm512_set1_epi64(8 * r.stepAx),     _mm512_set1_epi64(8 * r.stepAy),
                    _mm512_set1_epi64(8 * r.stepDx),     _mm512_set1_epi64(8 * r.stepDy)};
}

SETUP_LANES inline void nextEight(RowLanes &l)
{
    l.ax = _mm512_add_epi64(l.ax, l.eightAx);
    l.ay = _mm512_add_epi64(l.ay, l.eightAy);
    l.dx = _mm512_add_epi64(l.dx, l.eightDx);
    l.dy = _mm512_add_epi64(l.dy, l.eightDy);
}

// Pixels x to x + 7 of row y, from `r` at pixel x. `across` and `down` are the halved smears when
// the pass reads them, `half` the halved pass itself when this is one. Only where the processor has
// AVX-512 F, VL and DQ.
SETUP_LANES inline void setUpEight(const FixedSampler &s, const FixedSampler *across, const FixedSampler *down, int y,
                                   const Divisors &divisors, const HalfPass *half, int64_t coarseSquared,
                                   const RowLanes &l, int x, EightSetUp &out)
{
    using namespace SetUpLanes;
    const __m512i ax = l.ax, ay = l.ay, dx = l.dx, dy = l.dy;
    const __m512i cap = _mm512_set1_epi64(travelCap), capLow = _mm512_set1_epi64(-travelCap);
    const __m512i tx = _mm512_min_epi64(_mm512_max_epi64(to16Lanes(dx), capLow), cap);
    const __m512i ty = _mm512_min_epi64(_mm512_max_epi64(to16Lanes(dy), capLow), cap);
    __mmask8 wanted = 0xff;
    if (half) {
        const __m512i a = _mm512_slli_epi64(half->across ? tx : ty, 1), o = half->across ? ty : tx;
        const __mmask8 steep = _mm512_cmpge_epi64_mask(_mm512_add_epi64(_mm512_abs_epi64(a), _mm512_set1_epi64(65536)),
                                                       _mm512_abs_epi64(o));
        const __m512i reach = _mm512_add_epi64(squareLanes(a), squareLanes(o));
        wanted = steep & _mm512_cmpge_epi64_mask(reach, _mm512_set1_epi64(half->fromSquared));
    }
    const __m512i squared = _mm512_add_epi64(squareLanes(tx), squareLanes(ty));
    const __mmask8 fine = _mm512_cmplt_epi64_mask(squared, _mm512_set1_epi64(coarseSquared));
    out.coarse = 0;
    if (across && down && __mmask8(wanted & ~fine)) {
        // Pixel x's centre is x / 2 - 1/4 along a halved side, after the pass's extra pixel.
        const __m256i xs = _mm256_add_epi32(_mm256_set1_epi32(x), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256i halfX = _mm256_add_epi32(_mm256_slli_epi32(xs, 15), _mm256_set1_epi32(49152));
        const __m256i wholeX = _mm256_slli_epi32(xs, 16), wholeY = _mm256_set1_epi32(y * 65536),
                      halfY = _mm256_set1_epi32(y * 32768 + 49152);
        const __mmask8 mostlyAcross = _mm512_cmpge_epi64_mask(_mm512_abs_epi64(tx), _mm512_abs_epi64(ty));
        const __m256i picked = _mm256_mask_blend_epi32(mostlyAcross, sampleLanes(*down, wholeX, halfY, false),
                                                       sampleLanes(*across, halfX, wholeY, true));
        _mm256_store_si256(reinterpret_cast<__m256i *>(out.pixels), picked);
        out.coarse = unsigned(__mmask8(wanted & ~fine));
    }
    out.skipped = unsigned(__mmask8(~wanted));
    // Lanes that are all skipped or read the halved smears need nothing more: in a fast ramp that is
    // half of the eights, the halved passes' included.
    if (__mmask8(wanted & fine) == 0) {
        out.ready = 0;
        out.inRow = false;
        return;
    }
    // The smallest gaps whose (gaps << 16)^2 reaches the squared travel: from the square root in
    // floats, then put right by one either way where that rounding missed (floats miss by far less
    // than one below the largest travel, 2^14 pixels). The root in doubles took twice as long.
    const __m256 root =
        _mm256_sqrt_ps(_mm256_mul_ps(_mm512_cvtepi64_ps(squared), _mm256_set1_ps(1.0F / 4294967296.0F)));
    __m512i gaps = _mm512_cvtepi32_epi64(_mm256_cvttps_epi32(_mm256_ceil_ps(root)));
    const __m512i one = _mm512_set1_epi64(1), zero = _mm512_setzero_si512();
    gaps = _mm512_mask_add_epi64(gaps, _mm512_cmplt_epi64_mask(gapSquaredLanes(gaps), squared), gaps, one);
    const __m512i fewer = _mm512_sub_epi64(gaps, one);
    gaps = _mm512_mask_mov_epi64(
        gaps, _mm512_cmpgt_epi64_mask(gaps, zero) & _mm512_cmpge_epi64_mask(gapSquaredLanes(fewer), squared), fewer);
    const __m512i most = _mm512_set1_epi64(divisors.limit - 1);
    gaps = _mm512_mask_mov_epi64(gaps, _mm512_cmpge_epi64_mask(squared, _mm512_set1_epi64(divisors.capSquared)), most);
    gaps = _mm512_min_epi64(_mm512_max_epi64(gaps, zero), most);
    const __mmask8 moving = _mm512_cmpgt_epi64_mask(gaps, zero);
    // Along a row the gaps mostly stay put for many pixels: one load then, not a gather.
    const int64_t firstGaps = _mm_cvtsi128_si64(_mm512_castsi512_si128(gaps));
    const __m512i reciprocal =
        _mm512_cmpeq_epi64_mask(gaps, _mm512_set1_epi64(firstGaps)) == 0xff
            ? _mm512_set1_epi64(divisors.reciprocal[size_t(firstGaps)])
            : _mm512_i64gather_epi64(gaps, divisors.reciprocal.data(), 8);
    const __m256i sx = tapStepLanes(tx, reciprocal), sy = tapStepLanes(ty, reciprocal);
    // Still pixels sample the middle of their travel.
    const __m256i px = _mm512_cvtepi64_epi32(
        _mm512_mask_mov_epi64(to16Lanes(_mm512_add_epi64(ax, halfLanes(dx))), moving, to16Lanes(ax)));
    const __m256i py = _mm512_cvtepi64_epi32(
        _mm512_mask_mov_epi64(to16Lanes(_mm512_add_epi64(ay, halfLanes(dy))), moving, to16Lanes(ay)));
    const __m256i gaps32 = _mm512_cvtepi64_epi32(gaps);
    const __mmask8 within = insideLanes(s, px, py)
                            & insideLanes(s, _mm256_add_epi32(px, _mm256_mullo_epi32(sx, gaps32)),
                                          _mm256_add_epi32(py, _mm256_mullo_epi32(sy, gaps32)));
    out.ready = unsigned(wanted & fine & within);
    // As the tap pass's own check decides on the stored lanes, without its lane-by-lane loop.
    out.inRow = false;
    if (out.ready == 0xff) {
        const __m512i px64 = _mm512_cvtepi32_epi64(px);
        const __m512i end = _mm512_add_epi64(px64, _mm512_mul_epi32(gaps, _mm512_cvtepi32_epi64(sx)));
        const __m512i start = _mm512_sub_epi64(px64, _mm512_broadcastq_epi64(_mm512_castsi512_si128(px64)));
        const __m512i past = _mm512_sub_epi64(end, _mm512_broadcastq_epi64(_mm512_castsi512_si128(end)));
        const __m512i window = _mm512_set1_epi64(int64_t(14) << 16);
        const __mmask8 near = _mm512_cmpge_epi64_mask(start, zero) & _mm512_cmple_epi64_mask(start, window)
                              & _mm512_cmpge_epi64_mask(past, zero) & _mm512_cmple_epi64_mask(past, window);
        const __mmask8 same = _mm256_cmpeq_epi32_mask(gaps32, firstLane(gaps32)) & _mm256_cmpeq_epi32_mask(py, firstLane(py))
                              & _mm256_cmpeq_epi32_mask(sy, firstLane(sy));
        const int64_t firstEnd = _mm_cvtsi128_si64(_mm512_castsi512_si128(end));
        out.inRow = __mmask8(near & same) == 0xff
                    && std::max(_mm256_cvtsi256_si32(px) >> 16, int(firstEnd >> 16)) + 16 <= s.w;
    }
    Eight &e = out.eight;
    const __m256i count = _mm256_add_epi32(gaps32, _mm256_set1_epi32(1));
    _mm256_store_si256(reinterpret_cast<__m256i *>(e.px), px);
    _mm256_store_si256(reinterpret_cast<__m256i *>(e.py), py);
    _mm256_store_si256(reinterpret_cast<__m256i *>(e.sx), sx);
    _mm256_store_si256(reinterpret_cast<__m256i *>(e.sy), sy);
    _mm256_store_si256(reinterpret_cast<__m256i *>(e.count), count);
    // The tap pass stores the eight at x itself (`at` and `size` serve batches only); lanes sharing
    // their rows share their count too.
    e.most = int(out.inRow ? firstGaps : _mm512_reduce_max_epi64(gaps)) + 1;
}
// Fast travel reads only the halved smears, and the halved passes leave out whole runs: eights
// with no taps of their own are stored at once. False where any lane has taps.
SETUP_LANES inline bool storeWithoutTaps(const EightSetUp &setUp, uint32_t *to)
{
    if ((setUp.skipped | setUp.coarse) != 0xff)
        return false;
    const __m256i pixels = _mm256_load_si256(reinterpret_cast<const __m256i *>(setUp.pixels));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(to), _mm256_maskz_mov_epi32(__mmask8(setUp.coarse), pixels));
    return true;
}
#undef SETUP_LANES

} // namespace MotionSmear
#endif
