#pragma once

#include "RecordingExport/MotionSmearParts.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
// GCC 12 warns inside its own 512-bit intrinsics about the undefined halves they start from.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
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
SETUP_LANES inline __m512i gapSquaredLanes(__m512i n) { return _mm512_slli_epi64(_mm512_mullo_epi64(n, n), 32); }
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
// the lerp with weight 0 gives its first pixel exactly): `x` and `y` in 16.16.
SETUP_LANES inline __m256i sampleLanes(const FixedSampler &s, __m256i x, __m256i y, bool alongX)
{
    const __m256i x0 = _mm256_srai_epi32(x, 16), y0 = _mm256_srai_epi32(y, 16);
    const __m256i stride = _mm256_set1_epi32(int32_t(s.stride)), one = _mm256_set1_epi32(1),
                  byte = _mm256_set1_epi32(0xff);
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

// Pixels x to x + 7 of row y, from `r` at pixel x. `across` and `down` are the halved smears when
// the pass reads them, `half` the halved pass itself when this is one. Only where the processor has
// AVX-512 F, VL and DQ.
SETUP_LANES inline void setUpEight(const FixedSampler &s, const FixedSampler *across, const FixedSampler *down, int y,
                                   const Divisors &divisors, const HalfPass *half, int64_t coarseSquared,
                                   const RowStep &r, int x, EightSetUp &out)
{
    using namespace SetUpLanes;
    const __m512i ax = alongLanes(r.ax, r.stepAx), ay = alongLanes(r.ay, r.stepAy), dx = alongLanes(r.dx, r.stepDx),
                  dy = alongLanes(r.dy, r.stepDy);
    const __m512i cap = _mm512_set1_epi64(travelCap), capLow = _mm512_set1_epi64(-travelCap);
    const __m512i tx = _mm512_min_epi64(_mm512_max_epi64(to16Lanes(dx), capLow), cap);
    const __m512i ty = _mm512_min_epi64(_mm512_max_epi64(to16Lanes(dy), capLow), cap);
    __mmask8 wanted = 0xff;
    if (half) {
        const __m512i a = _mm512_slli_epi64(half->across ? tx : ty, 1), o = half->across ? ty : tx;
        const __mmask8 steep = _mm512_cmpge_epi64_mask(_mm512_add_epi64(_mm512_abs_epi64(a), _mm512_set1_epi64(65536)),
                                                       _mm512_abs_epi64(o));
        const __m512i reach = _mm512_add_epi64(_mm512_mullo_epi64(a, a), _mm512_mullo_epi64(o, o));
        wanted = steep & _mm512_cmpge_epi64_mask(reach, _mm512_set1_epi64(half->fromSquared));
    }
    const __m512i squared = _mm512_add_epi64(_mm512_mullo_epi64(tx, tx), _mm512_mullo_epi64(ty, ty));
    const __mmask8 fine = _mm512_cmplt_epi64_mask(squared, _mm512_set1_epi64(coarseSquared));
    // The smallest gaps whose (gaps << 16)^2 reaches the squared travel: from the square root in
    // doubles, then put right by one either way where that rounding missed.
    __m512i gaps = _mm512_cvttpd_epi64(
        _mm512_roundscale_pd(_mm512_div_pd(_mm512_sqrt_pd(_mm512_cvtepi64_pd(squared)), _mm512_set1_pd(65536)),
                             _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC));
    const __m512i one = _mm512_set1_epi64(1), zero = _mm512_setzero_si512();
    gaps = _mm512_mask_add_epi64(gaps, _mm512_cmplt_epi64_mask(gapSquaredLanes(gaps), squared), gaps, one);
    const __m512i fewer = _mm512_sub_epi64(gaps, one);
    gaps = _mm512_mask_mov_epi64(
        gaps, _mm512_cmpgt_epi64_mask(gaps, zero) & _mm512_cmpge_epi64_mask(gapSquaredLanes(fewer), squared), fewer);
    const __m512i most = _mm512_set1_epi64(divisors.limit - 1);
    gaps = _mm512_mask_mov_epi64(gaps, _mm512_cmpge_epi64_mask(squared, _mm512_set1_epi64(divisors.capSquared)), most);
    gaps = _mm512_min_epi64(_mm512_max_epi64(gaps, zero), most);
    const __mmask8 moving = _mm512_cmpgt_epi64_mask(gaps, zero);
    const __m512i reciprocal = _mm512_i64gather_epi64(gaps, divisors.reciprocal.data(), 8);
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
    out.skipped = unsigned(__mmask8(~wanted));
    out.ready = unsigned(wanted & fine & within);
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
    Eight &e = out.eight;
    const __m256i count = _mm256_add_epi32(gaps32, _mm256_set1_epi32(1));
    _mm256_store_si256(reinterpret_cast<__m256i *>(e.px), px);
    _mm256_store_si256(reinterpret_cast<__m256i *>(e.py), py);
    _mm256_store_si256(reinterpret_cast<__m256i *>(e.sx), sx);
    _mm256_store_si256(reinterpret_cast<__m256i *>(e.sy), sy);
    _mm256_store_si256(reinterpret_cast<__m256i *>(e.count), count);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(e.at),
                        _mm256_add_epi32(_mm256_set1_epi32(x), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    e.size = 8;
    e.most = *std::max_element(e.count, e.count + 8);
}
#undef SETUP_LANES

} // namespace MotionSmear
#endif
