#include "RecordingExport/MotionSmear.h"

#include "RecordingExport/FramePool.h"
#include "RecordingExport/MotionSmearParts.h"
#include "RecordingExport/MotionSmearSetUp.h"
#include "RecordingExport/RenderBands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
// GCC 12 warns inside its own 512-bit intrinsics about the undefined halves they start from.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

namespace MotionSmear {

namespace {

double smoothstep(double lo, double hi, double x)
{
    const double t = std::clamp((x - lo) / (hi - lo), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

int tapCount(double span, int limit) { return int(std::clamp(std::ceil(span) + 1, 1.0, double(limit))); }

// The per-channel sums of `count` taps of one image, in Tap's units, every tap inside it with its
// right and lower neighbour: no clamping.
struct TapSums {
    uint32_t lane[4] = {0, 0, 0, 0}; // blue, green, red, alpha
};

#if defined(__SSE2__)
// One tap, a channel per 32-bit lane: the pixels widened to words, each pair multiplied and added
// across, then down.
inline __m128i tapSse2(const FixedSampler &s, int32_t px, int32_t py)
{
    const __m128i zero = _mm_setzero_si128();
    const uint32_t *p = s.bits + (py >> 16) * s.stride + (px >> 16);
    const auto fx = int(Tap::weight(px)), fy = int(Tap::weight(py));
    const __m128i wx = _mm_set1_epi32((128 - fx) | fx << 16), wy = _mm_set1_epi32((128 - fy) | fy << 16);
    auto across = [&](const uint32_t *row) {
        const __m128i words = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(row)), zero);
        return _mm_madd_epi16(_mm_unpacklo_epi16(words, _mm_srli_si128(words, 8)), wx);
    };
    // [top, bottom], each below 2^15
    const __m128i rows = _mm_packs_epi32(across(p), across(p + s.stride));
    return _mm_madd_epi16(_mm_unpacklo_epi16(rows, _mm_srli_si128(rows, 8)), wy);
}

TapSums lanesOf(__m128i sum)
{
    alignas(16) uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(lanes), sum);
    return TapSums{{lanes[0], lanes[1], lanes[2], lanes[3]}};
}

TapSums sumInsideSse2(const FixedSampler &s, int32_t px, int32_t py, int32_t sx, int32_t sy, int count)
{
    __m128i sum = _mm_setzero_si128();
    for (int i = 0; i < count; ++i, px += sx, py += sy)
        sum = _mm_add_epi32(sum, tapSse2(s, px, py));
    return lanesOf(sum);
}

// The byte-pair multiply-add takes its weights unsigned and its pixels signed: pixels flipped by 128
// make every tap 2^21 short, put back once the taps are counted.
constexpr int32_t flippedTap = 1 << 21;

// A tap's weights across as bytes (128 - f, f, 128 - f, f), and down as words (128 - f, f).
inline int32_t acrossWeight(int32_t x) { return int32_t(0x00800080 + Tap::weight(x) * 0x00ff00ffu); }
inline int32_t downWeight(int32_t y)
{
    const auto f = int32_t(Tap::weight(y));
    return (128 - f) | f << 16;
}

// [left, right, lower left, lower right] in 16 bytes to one channel's four per 32-bit lane.
__attribute__((target("avx2"))) inline __m128i byChannelPattern()
{
    return _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
}

__attribute__((target("avx2"))) inline __m128i quadAt(const FixedSampler &s, int32_t x, int32_t y)
{
    const uint32_t *p = s.bits + (y >> 16) * s.stride + (x >> 16);
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + s.stride)));
}

// One tap per 128-bit half, a channel per 32-bit lane (flipped, see above).
__attribute__((target("avx2"))) TapSums sumInsideAvx2(const FixedSampler &s, int32_t px, int32_t py, int32_t sx,
                                                      int32_t sy, int count)
{
    const __m256i byChannel = _mm256_broadcastsi128_si256(byChannelPattern()), flip = _mm256_set1_epi8(char(0x80));
    __m256i sum = _mm256_setzero_si256();
    int i = 0;
    for (; i + 1 < count; i += 2, px += 2 * sx, py += 2 * sy) {
        const int32_t qx = px + sx, qy = py + sy;
        const __m256i quads = _mm256_inserti128_si256(_mm256_castsi128_si256(quadAt(s, px, py)), quadAt(s, qx, qy), 1);
        const __m256i wx = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_set1_epi32(acrossWeight(px))),
                                                   _mm_set1_epi32(acrossWeight(qx)), 1);
        const __m256i wy = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_set1_epi32(downWeight(py))),
                                                   _mm_set1_epi32(downWeight(qy)), 1);
        const __m256i pixels = _mm256_shuffle_epi8(_mm256_xor_si256(quads, flip), byChannel);
        sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_maddubs_epi16(wx, pixels), wy));
    }
    __m128i total = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    if (i < count) {
        const __m128i pixels =
            _mm_shuffle_epi8(_mm_xor_si128(quadAt(s, px, py), _mm_set1_epi8(char(0x80))), byChannelPattern());
        total = _mm_add_epi32(total, _mm_madd_epi16(_mm_maddubs_epi16(_mm_set1_epi32(acrossWeight(px)), pixels),
                                                    _mm_set1_epi32(downWeight(py))));
    }
    return lanesOf(_mm_add_epi32(total, _mm_set1_epi32(count * flippedTap)));
}

// Each 32-bit lane's low byte in all four of its bytes.
__attribute__((target("avx2"), always_inline)) inline __m256i lowByteEverywhere(__m256i v)
{
    return _mm256_shuffle_epi8(
        v, _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12)));
}

// The lanes' weights across (bytes) from their 16.16 points: the weight in every byte, negated in
// the first and third, which 128 then makes 128 less it.
__attribute__((target("avx2"), always_inline)) inline __m256i acrossWeights(__m256i x)
{
    const __m256i f = _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_and_si256(x, _mm256_set1_epi32(0xffff)), _mm256_set1_epi32(256)), 9);
    return _mm256_add_epi8(_mm256_sign_epi8(lowByteEverywhere(f), _mm256_set1_epi32(0x01ff01ff)),
                           _mm256_set1_epi32(0x00800080));
}

// ... and down (words).
__attribute__((target("avx2"), always_inline)) inline __m256i downWeights(__m256i y)
{
    const __m256i f = _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_and_si256(y, _mm256_set1_epi32(0xffff)), _mm256_set1_epi32(256)), 9);
    return _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(f, 16), f), _mm256_set1_epi32(128));
}

// The mean of each lane's flipped sums of `count` taps, rounded: the sum put back and brought to
// levels times the count (below 2^15), then divided in floats, exact there (a quotient short of a
// whole number falls short by at least 1/96).
__attribute__((target("avx2"), always_inline)) inline __m256i meanLanes(__m256i sum, __m256i put, __m256 count)
{
    const __m256i levels = _mm256_srai_epi32(_mm256_add_epi32(sum, put), 14);
    return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(levels), count));
}

// The lanes' means, ARGB, from one channel's sums per register.
__attribute__((target("avx2"), always_inline)) inline void storeMeans(__m256i blue, __m256i green, __m256i red,
                                                                      __m256i alpha, __m256i count,
                                                                      uint32_t (&pixels)[8])
{
    const __m256i put = _mm256_mullo_epi32(count, _mm256_set1_epi32(flippedTap + 8192));
    const __m256 n = _mm256_cvtepi32_ps(_mm256_max_epi32(count, _mm256_set1_epi32(1)));
    const __m256i argb = _mm256_or_si256(
        _mm256_or_si256(meanLanes(blue, put, n), _mm256_slli_epi32(meanLanes(green, put, n), 8)),
        _mm256_or_si256(_mm256_slli_epi32(meanLanes(red, put, n), 16), _mm256_slli_epi32(meanLanes(alpha, put, n), 24)));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(pixels), argb);
}

// One lane's flipped tap per 128-bit half, added to its sums: `quads` the lanes' four pixels,
// `wx` and `wy` the weights of all eight lanes, `Lane` which of each half's four it is.
template <int Lane>
__attribute__((target("avx2"), always_inline)) inline void addLaneTaps(__m256i quads, __m256i wx, __m256i wy,
                                                                       __m256i &sum)
{
    constexpr int pick = Lane * 0x55;
    const __m256i pixels = _mm256_shuffle_epi8(_mm256_xor_si256(quads, _mm256_set1_epi8(char(0x80))),
                                               _mm256_broadcastsi128_si256(byChannelPattern()));
    sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi32(wx, pick), pixels),
                                                  _mm256_shuffle_epi32(wy, pick)));
}

// The smeared pixels of the lanes, ARGB.
__attribute__((target("avx2"))) void smearEight(const FixedSampler &s, const Eight &e, uint32_t (&pixels)[8])
{
    __m256i x = _mm256_load_si256(reinterpret_cast<const __m256i *>(e.px));
    __m256i y = _mm256_load_si256(reinterpret_cast<const __m256i *>(e.py));
    const __m256i stepX = _mm256_load_si256(reinterpret_cast<const __m256i *>(e.sx));
    const __m256i stepY = _mm256_load_si256(reinterpret_cast<const __m256i *>(e.sy));
    const __m256i count = _mm256_load_si256(reinterpret_cast<const __m256i *>(e.count));
    const __m256i stride = _mm256_set1_epi32(int32_t(s.stride)), zero = _mm256_setzero_si256();
    // A pixel and its right neighbour in one 64-bit gather; lanes split so the halves come back in order.
    const auto *top = reinterpret_cast<const long long *>(s.bits);
    const auto *bottom = reinterpret_cast<const long long *>(s.bits + s.stride);
    const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    const __m256i last = _mm256_sub_epi32(count, _mm256_set1_epi32(1));
    // per register two lanes (0 and 4, 1 and 5, ...), a channel per 32-bit lane
    __m256i sum04 = zero, sum15 = zero, sum26 = zero, sum37 = zero;
    // A lane stays on its last tap once done, so every read is inside (unused lanes read the first
    // pixels); from there on it weighs nothing.
    for (int i = 0; i < e.most; ++i) {
        const __m256i live = _mm256_cmpgt_epi32(count, _mm256_set1_epi32(i));
        const __m256i split = _mm256_permutevar8x32_epi32(
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(y, 16), stride), _mm256_srai_epi32(x, 16)), order);
        const __m128i first = _mm256_castsi256_si128(split), second = _mm256_extracti128_si256(split, 1);
        const __m256i t0 = _mm256_i32gather_epi64(top, first, 4), t1 = _mm256_i32gather_epi64(top, second, 4);
        const __m256i b0 = _mm256_i32gather_epi64(bottom, first, 4), b1 = _mm256_i32gather_epi64(bottom, second, 4);
        const __m256i wx = _mm256_and_si256(acrossWeights(x), live), wy = downWeights(y);
        addLaneTaps<0>(_mm256_unpacklo_epi64(t0, b0), wx, wy, sum04);
        addLaneTaps<1>(_mm256_unpackhi_epi64(t0, b0), wx, wy, sum15);
        addLaneTaps<2>(_mm256_unpacklo_epi64(t1, b1), wx, wy, sum26);
        addLaneTaps<3>(_mm256_unpackhi_epi64(t1, b1), wx, wy, sum37);
        const __m256i more = _mm256_cmpgt_epi32(last, _mm256_set1_epi32(i));
        x = _mm256_add_epi32(x, _mm256_and_si256(stepX, more));
        y = _mm256_add_epi32(y, _mm256_and_si256(stepY, more));
    }
    // One channel per register: within each half, lanes by channels turned to channels by lanes.
    const __m256i bg01 = _mm256_unpacklo_epi32(sum04, sum15), ra01 = _mm256_unpackhi_epi32(sum04, sum15);
    const __m256i bg23 = _mm256_unpacklo_epi32(sum26, sum37), ra23 = _mm256_unpackhi_epi32(sum26, sum37);
    storeMeans(_mm256_unpacklo_epi64(bg01, bg23), _mm256_unpackhi_epi64(bg01, bg23), _mm256_unpacklo_epi64(ra01, ra23),
               _mm256_unpackhi_epi64(ra01, ra23), count, pixels);
}

// Lanes of one tap count on one row of the frame (the camera only scales and moves, so a row's
// pixels share their taps' rows) whose taps lie within 16 pixels of the first lane's: each tap
// reads two runs of 16 pixels and picks the lanes' pixels from them, instead of gathering.
bool sharesRows(const FixedSampler &s, const Eight &e)
{
    if (e.size != 8)
        return false;
    const int gaps = e.count[0] - 1;
    const int64_t firstEnd = int64_t(e.px[0]) + int64_t(gaps) * e.sx[0];
    const int64_t window = int64_t(14) << 16;
    for (int j = 1; j < 8; ++j) {
        if (e.count[j] != e.count[0] || e.py[j] != e.py[0] || e.sy[j] != e.sy[0])
            return false;
        const int64_t start = int64_t(e.px[j]) - e.px[0], end = int64_t(e.px[j]) + int64_t(gaps) * e.sx[j] - firstEnd;
        if (start < 0 || start > window || end < 0 || end > window)
            return false;
    }
    // The runs stay inside the row.
    return std::max(e.px[0] >> 16, int(firstEnd >> 16)) + 16 <= s.w;
}

#define MOTION_SMEAR_ROW_PICKS __attribute__((target("avx2,avx512f,avx512vl,avx512bw,avx512vbmi")))

// Per tap the lanes' four pixels are picked byte by byte from the two runs, one channel's per
// 32-bit lane: blue and green in the halves of one register, red and alpha in another's.
MOTION_SMEAR_ROW_PICKS void smearEightInRow(const FixedSampler &s, const Eight &e, uint32_t (&pixels)[8])
{
    __m256i x = _mm256_load_si256(reinterpret_cast<const __m256i *>(e.px));
    const __m256i stepX = _mm256_load_si256(reinterpret_cast<const __m256i *>(e.sx));
    const __m256i count = _mm256_load_si256(reinterpret_cast<const __m256i *>(e.count));
    const __m512i flip = _mm512_set1_epi8(char(0x80));
    // A channel's bytes of [left, right, lower left, lower right], from the left pixel's, the lower
    // run's from 64 on.
    const __m512i pickBG = _mm512_inserti64x4(_mm512_set1_epi32(0x44400400), _mm256_set1_epi32(0x45410501), 1);
    const __m512i pickRA = _mm512_inserti64x4(_mm512_set1_epi32(0x46420602), _mm256_set1_epi32(0x47430703), 1);
    int32_t x0 = e.px[0], y = e.py[0];
    __m512i sumBG = _mm512_setzero_si512(), sumRA = sumBG;
    for (int i = 0; i < e.most; ++i, x0 += e.sx[0], y += e.sy[0]) {
        const int base = x0 >> 16;
        const uint32_t *top = s.bits + (y >> 16) * s.stride + base;
        const __m512i upper = _mm512_xor_si512(_mm512_loadu_si512(top), flip);
        const __m512i lower = _mm512_xor_si512(_mm512_loadu_si512(top + s.stride), flip);
        // Each lane's left pixel in bytes from the runs' start, in every byte of its lane.
        const __m256i left = _mm256_sub_epi32(_mm256_srai_epi32(x, 16), _mm256_set1_epi32(base));
        const __m512i at = _mm512_broadcast_i64x4(lowByteEverywhere(_mm256_slli_epi32(left, 2)));
        const __m512i bg = _mm512_permutex2var_epi8(upper, _mm512_add_epi8(at, pickBG), lower);
        const __m512i ra = _mm512_permutex2var_epi8(upper, _mm512_add_epi8(at, pickRA), lower);
        const __m512i wx = _mm512_broadcast_i64x4(acrossWeights(x)), wy = _mm512_set1_epi32(downWeight(y));
        sumBG = _mm512_add_epi32(sumBG, _mm512_madd_epi16(_mm512_maddubs_epi16(wx, bg), wy));
        sumRA = _mm512_add_epi32(sumRA, _mm512_madd_epi16(_mm512_maddubs_epi16(wx, ra), wy));
        x = _mm256_add_epi32(x, stepX);
    }
    storeMeans(_mm512_castsi512_si256(sumBG), _mm512_extracti64x4_epi64(sumBG, 1), _mm512_castsi512_si256(sumRA),
               _mm512_extracti64x4_epi64(sumRA, 1), count, pixels);
}

const bool hasRowPicks = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")
                         && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
const bool hasAvx2 = __builtin_cpu_supports("avx2");
#endif

#if !defined(__SSE2__)
TapSums sumInsideScalar(const FixedSampler &s, int32_t px, int32_t py, int32_t sx, int32_t sy, int count)
{
    uint64_t sum[4] = {0, 0, 0, 0};
    for (int i = 0; i < count; ++i, px += sx, py += sy) {
        const uint32_t *p = s.bits + (py >> 16) * s.stride + (px >> 16);
        Tap::add(p[0], p[1], p[s.stride], p[s.stride + 1], Tap::weight(px), Tap::weight(py), 1, sum);
    }
    return TapSums{{uint32_t(sum[0]), uint32_t(sum[1]), uint32_t(sum[2]), uint32_t(sum[3])}};
}
#endif

// Which set-up and taps a row pass runs: one pixel at a time with 128-bit taps, the same with 256-bit
// taps, or eight neighbours' set-up at once in 64-bit lanes before the 256-bit taps. All give the same bits.
enum class Pass { narrow, wide, wideSetUp };

template <Pass How>
inline void smearRowsWith(const Input &in, const Divisors &divisors, const Coarse *coarse, const HalfPass *half,
                          QImage &out, int y0, int y1)
{
    constexpr bool Wide = How != Pass::narrow;
    auto sumInside = [](const FixedSampler &s, int32_t px, int32_t py, int32_t sx, int32_t sy, int count) {
#if defined(__SSE2__)
        if constexpr (Wide)
            return sumInsideAvx2(s, px, py, sx, sy, count);
        else
            return sumInsideSse2(s, px, py, sx, sy, count);
#else
        return sumInsideScalar(s, px, py, sx, sy, count);
#endif
    };
    const FixedSampler sharp{reinterpret_cast<const uint32_t *>(in.sharp.constBits()), in.sharp.bytesPerLine() / 4,
                             in.sharp.width(), in.sharp.height()};
    // Without a blurred copy every mix of sharp and soft is the sharp frame itself.
    const bool hasSoft = !in.soft.isNull();
    const QImage &softImage = hasSoft ? in.soft : in.sharp;
    const FixedSampler soft{reinterpret_cast<const uint32_t *>(softImage.constBits()), softImage.bytesPerLine() / 4,
                            softImage.width(), softImage.height()};
    auto inside = [&](const FixedSampler &s, int32_t x, int32_t y) {
        return (x >> 16) >= 0 && (x >> 16) < s.w - 1 && (y >> 16) >= 0 && (y >> 16) < s.h - 1;
    };
    // Sharp-frame points to sample coordinates: the margin, and pixel centres at whole numbers.
    const double shift = in.margin - 0.5;
    const double softFrom = in.softFrom - 0.5, softTo = in.softFrom + 0.5;
    const QTransform &o = in.open, &c = in.close;
    auto samplerOf = [](const QImage &image) {
        return FixedSampler{reinterpret_cast<const uint32_t *>(image.constBits()), image.bytesPerLine() / 4,
                            image.width(), image.height()};
    };
    const FixedSampler across = coarse ? samplerOf(coarse->across) : FixedSampler{},
                       down = coarse ? samplerOf(coarse->down) : FixedSampler{};
    const int64_t coarseSquared =
        coarse && in.coarseFrom < 32768 ? int64_t(std::ceil(in.coarseFrom * in.coarseFrom * unit32)) : INT64_MAX;
    const int64_t stepAx = fixed32(o.m11()), stepAy = fixed32(o.m12());
    const int64_t stepDx = fixed32(c.m11() - o.m11()), stepDy = fixed32(c.m12() - o.m12());
    const int width = out.width(); // a library call per pixel otherwise
    int gaps = 0;
#if defined(__SSE2__)
    Eight eight;
    // 32 set-ups of eight are about 9 KB: they stay in the first-level cache.
    constexpr int setUpRun = 32;
    std::vector<EightSetUp> setUps(How == Pass::wideSetUp ? setUpRun : 0);
#endif
    for (int y = y0; y < y1; ++y) {
        auto *line = reinterpret_cast<uint32_t *>(out.scanLine(y));
#if defined(__SSE2__)
        auto smearedEight = [&](const Eight &e, uint32_t(&pixels)[8]) {
            if (hasRowPicks && sharesRows(sharp, e))
                smearEightInRow(sharp, e, pixels);
            else
                smearEight(sharp, e, pixels);
        };
        auto flush = [&] {
            uint32_t pixels[8];
            smearedEight(eight, pixels);
            for (int j = 0; j < eight.size; ++j) {
                line[eight.at[j]] = pixels[j];
                eight.count[j] = 0;
            }
            eight.size = eight.most = 0;
        };
        // One pixel whose taps all lie inside the sharp frame, to the next eight-lane batch.
        auto batch = [&](int x, int32_t px, int32_t py, int32_t sx, int32_t sy, int count) {
            const int j = eight.size++;
            eight.px[j] = px;
            eight.py[j] = py;
            eight.sx[j] = sx;
            eight.sy[j] = sy;
            eight.count[j] = count;
            eight.at[j] = x;
            eight.most = std::max(eight.most, count);
            if (eight.size == 8)
                flush();
        };
#endif
        const double hy = y + 0.5;
        RowStep r{fixed32(o.m11() * 0.5 + o.m21() * hy + o.dx() + shift),
                  fixed32(o.m12() * 0.5 + o.m22() * hy + o.dy() + shift),
                  fixed32((c.m11() - o.m11()) * 0.5 + (c.m21() - o.m21()) * hy + c.dx() - o.dx()),
                  fixed32((c.m12() - o.m12()) * 0.5 + (c.m22() - o.m22()) * hy + c.dy() - o.dy()),
                  stepAx,
                  stepAy,
                  stepDx,
                  stepDy};
        auto pixel = [&](int x, int64_t ax, int64_t ay, int64_t dx, int64_t dy) {
            const int64_t tx = std::clamp(to16(dx), -travelCap, travelCap);
            const int64_t ty = std::clamp(to16(dy), -travelCap, travelCap);
            if (half && !half->wanted(tx, ty)) {
                line[x] = 0;
                return;
            }
            const int64_t squared = tx * tx + ty * ty;
            if (squared >= coarseSquared) {
                // Pixel x's centre is x / 2 - 1/4 along a halved side, after the pass's extra pixel.
                line[x] = std::abs(tx) >= std::abs(ty) ? across.at(x * 32768 + 49152, y * 65536)
                                                       : down.at(x * 65536, y * 32768 + 49152);
                return;
            }
            gaps = divisors.gaps(squared, gaps);
            const int count = gaps + 1;
            // Below the blurred copy's threshold (every pixel short of the tap limit) nothing to mix.
            uint32_t softWeight = 0;
            if (hasSoft && double(squared) > divisors.softAbove[size_t(gaps)]) {
                const double span = std::sqrt(double(squared)) / 65536;
                softWeight = uint32_t(std::lround(smoothstep(softFrom, softTo, span / std::max(gaps, 1)) * 256));
            }
            int32_t px, py, sx = 0, sy = 0;
            if (gaps > 0) {
                px = int32_t(to16(ax));
                py = int32_t(to16(ay));
                const int64_t rec = divisors.reciprocal[size_t(gaps)];
                sx = int32_t((tx * rec + (int64_t(1) << 31)) >> 32);
                sy = int32_t((ty * rec + (int64_t(1) << 31)) >> 32);
            } else {
                px = int32_t(to16(ax + dx / 2));
                py = int32_t(to16(ay + dy / 2));
            }
            uint64_t sum[4] = {0, 0, 0, 0};
            // Taps lie on a line: when both ends are inside, all are. Weighting is linear, so the
            // sums of each image weighted once equal the sums of every tap weighted.
            if (inside(sharp, px, py) && inside(sharp, px + sx * gaps, py + sy * gaps)) {
#if defined(__SSE2__)
                if constexpr (Wide) {
                    if (softWeight == 0) {
                        batch(x, px, py, sx, sy, count);
                        return;
                    }
                }
#endif
                if (softWeight < 256) {
                    const TapSums crisp = sumInside(sharp, px, py, sx, sy, count);
                    for (int k = 0; k < 4; ++k)
                        sum[k] += uint64_t(crisp.lane[k]) * (256 - softWeight);
                }
                if (softWeight > 0) {
                    const TapSums blurred = sumInside(soft, px, py, sx, sy, count);
                    for (int k = 0; k < 4; ++k)
                        sum[k] += uint64_t(blurred.lane[k]) * softWeight;
                }
            } else {
                for (int i = 0; i < count; ++i, px += sx, py += sy) {
                    if (softWeight < 256)
                        sharp.tap(px, py, 256 - softWeight, sum);
                    if (softWeight > 0)
                        soft.tap(px, py, softWeight, sum);
                }
            }
            line[x] = Tap::mean(sum, count, 256);
        };
        int x = 0;
#if defined(__SSE2__)
        if constexpr (How == Pass::wideSetUp) {
            // Eight neighbours at a time; lanes the batch cannot take go the one-pixel way. A run of
            // eights is set up before any of its taps: each set-up is a long chain of dependent steps,
            // and one eight's taps are too many for the processor to look past them to the next one.
            RowLanes lanes = rowLanes(r);
            while (!hasSoft && x + 8 <= width) {
                const int run = std::min(setUpRun, (width - x) / 8);
                for (int k = 0; k < run; ++k, nextEight(lanes))
                    setUpEight(sharp, coarse ? &across : nullptr, coarse ? &down : nullptr, y, divisors, half,
                               coarseSquared, lanes, x + 8 * k, setUps[k]);
                for (int k = 0; k < run; ++k, x += 8, r.ax += 8 * stepAx, r.ay += 8 * stepAy, r.dx += 8 * stepDx,
                         r.dy += 8 * stepDy) {
                    const EightSetUp &setUp = setUps[k];
                    if (setUp.ready == 0xff) {
                        uint32_t pixels[8];
                        if (setUp.inRow)
                            smearEightInRow(sharp, setUp.eight, pixels);
                        else
                            smearEight(sharp, setUp.eight, pixels);
                        std::copy(pixels, pixels + 8, line + x);
                        continue;
                    }
                    if (storeWithoutTaps(setUp, line + x))
                        continue;
                    const Eight &e = setUp.eight;
                    for (int j = 0; j < 8; ++j) {
                        if (setUp.skipped >> j & 1)
                            line[x + j] = 0;
                        else if (setUp.coarse >> j & 1)
                            line[x + j] = setUp.pixels[j];
                        else if (setUp.ready >> j & 1)
                            batch(x + j, e.px[j], e.py[j], e.sx[j], e.sy[j], e.count[j]);
                        else
                            pixel(x + j, r.ax + j * stepAx, r.ay + j * stepAy, r.dx + j * stepDx, r.dy + j * stepDy);
                    }
                }
            }
        }
#endif
        for (; x < width; ++x, r.ax += stepAx, r.ay += stepAy, r.dx += stepDx, r.dy += stepDy)
            pixel(x, r.ax, r.ay, r.dx, r.dy);
#if defined(__SSE2__)
        if (eight.size > 0)
            flush();
#endif
    }
}

void smearRowsNarrow(const Input &in, const Divisors &divisors, const Coarse *coarse, const HalfPass *half, QImage &out,
                     int y0, int y1)
{
    smearRowsWith<Pass::narrow>(in, divisors, coarse, half, out, y0, y1);
}

#if defined(__SSE2__)
// Everything inlined, so the per-pixel set-up is compiled for the wide lanes too.
__attribute__((target("avx2"), flatten)) void smearRowsWide(const Input &in, const Divisors &divisors,
                                                            const Coarse *coarse, const HalfPass *half, QImage &out,
                                                            int y0, int y1)
{
    smearRowsWith<Pass::wide>(in, divisors, coarse, half, out, y0, y1);
}

__attribute__((target("avx2,avx512f,avx512vl,avx512dq,avx512bw,avx512vbmi"), flatten)) void smearRowsWideSetUp(
    const Input &in, const Divisors &divisors, const Coarse *coarse, const HalfPass *half, QImage &out, int y0, int y1)
{
    smearRowsWith<Pass::wideSetUp>(in, divisors, coarse, half, out, y0, y1);
}

const bool hasWideSetUp = hasRowPicks && __builtin_cpu_supports("avx512dq");
#endif

struct FloatSampler {
    const QImage &image;
    void at(double x, double y, double (&rgba)[4]) const
    {
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const double fx = x - x0, fy = y - y0;
        for (double &v : rgba)
            v = 0;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                const int cx = std::clamp(x0 + i, 0, image.width() - 1), cy = std::clamp(y0 + j, 0, image.height() - 1);
                const QRgb p = reinterpret_cast<const QRgb *>(image.constScanLine(cy))[cx];
                const double w = (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
                rgba[0] += qBlue(p) * w;
                rgba[1] += qGreen(p) * w;
                rgba[2] += qRed(p) * w;
                rgba[3] += qAlpha(p) * w;
            }
    }
};

// Pairs of pixels of `image` averaged, rounded: side by side (`across`) or one over the other. An odd
// last one stays as it is.
QImage halved(const QImage &image, bool across)
{
    const QSize size =
        across ? QSize((image.width() + 1) / 2, image.height()) : QSize(image.width(), (image.height() + 1) / 2);
    QImage out = FramePool::image(size);
    if (out.isNull())
        return {};
    const int w = image.width(), h = image.height();
    auto mean = [](uint32_t a, uint32_t b) { return FixedSampler::lerp(a, b, 128); };
    RenderBands::run(size.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto *line = reinterpret_cast<uint32_t *>(out.scanLine(y));
            int x = 0;
            // The lerp at one half is (a + b + 1) / 2 per channel: the byte average, four pixels at once.
            if (across) {
                const auto *from = reinterpret_cast<const uint32_t *>(image.constScanLine(y));
#if defined(__SSE2__)
                for (; 2 * x + 8 <= w; x += 4) {
                    const uint32_t *pair = from + ptrdiff_t(2) * x;
                    const __m128 a = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(pair)));
                    const __m128 b = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(pair + 4)));
                    const __m128i even = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
                    const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(line + x), _mm_avg_epu8(even, odd));
                }
#endif
                for (; x < size.width(); ++x)
                    line[x] = mean(from[ptrdiff_t(2) * x], from[std::min(2 * x + 1, w - 1)]);
            } else {
                const auto *top = reinterpret_cast<const uint32_t *>(image.constScanLine(2 * y));
                const auto *bottom =
                    reinterpret_cast<const uint32_t *>(image.constScanLine(std::min(2 * y + 1, h - 1)));
#if defined(__SSE2__)
                for (; x + 4 <= size.width(); x += 4)
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(line + x),
                                     _mm_avg_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(top + x)),
                                                  _mm_loadu_si128(reinterpret_cast<const __m128i *>(bottom + x))));
#endif
                for (; x < size.width(); ++x)
                    line[x] = mean(top[x], bottom[x]);
            }
        }
    });
    return out;
}

void smearRows(Pass how, const Input &in, const Divisors &divisors, const Coarse *coarse, const HalfPass *half,
               QImage &out)
{
    RenderBands::run(out.height(), [&](int y0, int y1) {
#if defined(__SSE2__)
        if (how == Pass::wideSetUp)
            return smearRowsWideSetUp(in, divisors, coarse, half, out, y0, y1);
        if (how == Pass::wide)
            return smearRowsWide(in, divisors, coarse, half, out, y0, y1);
#endif
        smearRowsNarrow(in, divisors, coarse, half, out, y0, y1);
    });
}

// The smear of `in` at half the width or height: an output point P is the full-size point with that
// side doubled, and a full-size sample coordinate u (pixel centres whole) is u / 2 - 1/4 along it.
QImage smearHalved(Pass how, const Input &in, const Divisors &divisors, QSize size, bool across)
{
    const double kx = across ? 2 : 1, ky = across ? 1 : 2;
    Input half;
    half.sharp = halved(in.sharp, across);
    half.soft = in.soft.isNull() ? QImage() : halved(in.soft, across);
    // Into sample coordinates of the halved image, less the 1/2 the smear subtracts.
    const QTransform toHalf = QTransform::fromTranslate(in.margin - 0.5, in.margin - 0.5)
                              * QTransform::fromScale(1 / kx, 1 / ky)
                              * QTransform::fromTranslate(across ? 0.25 : 0.5, across ? 0.5 : 0.25);
    // One pixel more at either end of the halved side, so the full pass interpolates there too.
    const QTransform toFull =
        QTransform::fromTranslate(across ? -1 : 0, across ? 0 : -1) * QTransform::fromScale(kx, ky);
    half.open = toFull * in.open * toHalf;
    half.close = toFull * in.close * toHalf;
    half.limit = in.limit;
    half.softFrom = in.softFrom;
    QImage out = FramePool::image(across ? QSize((size.width() + 1) / 2 + 2, size.height())
                                         : QSize(size.width(), (size.height() + 1) / 2 + 2));
    if (half.sharp.isNull() || (!in.soft.isNull() && half.soft.isNull()) || out.isNull())
        return {};
    const HalfPass pass(across, in.coarseFrom);
    smearRows(how, half, divisors, nullptr, &pass, out);
    return out;
}

} // namespace

QImage apply(const Input &in, QSize size, Lanes lanes)
{
    Pass how = Pass::narrow;
#if defined(__SSE2__)
    if (lanes != Lanes::narrow && hasAvx2)
        how = lanes == Lanes::widest && hasWideSetUp ? Pass::wideSetUp : Pass::wide;
#endif
    if (in.sharp.isNull() || size.isEmpty())
        return {};
    const Divisors divisors(in.limit, in.softFrom - 0.5);
    Coarse coarse;
    // Travel is the length of an affine map's displacement, convex: the farthest is at a corner.
    // Short of the threshold (a pixel spare against rounding) nobody reads the halved passes.
    double farthest = 0;
    for (const QPointF corner : {QPointF(0.5, 0.5), QPointF(size.width() - 0.5, 0.5), QPointF(0.5, size.height() - 0.5),
                                 QPointF(size.width() - 0.5, size.height() - 0.5)})
        farthest = std::max(farthest, QLineF(in.open.map(corner), in.close.map(corner)).length());
    const bool coarsely = std::isfinite(in.coarseFrom) && farthest >= in.coarseFrom - 1;
    if (coarsely) {
        coarse.across = smearHalved(how, in, divisors, size, true);
        coarse.down = smearHalved(how, in, divisors, size, false);
        if (coarse.across.isNull() || coarse.down.isNull())
            return {};
    }
    // Only now: at 4K the halved passes' copies and this canvas are 30 MB each.
    QImage out = FramePool::image(size);
    if (out.isNull())
        return {};
    smearRows(how, in, divisors, coarsely ? &coarse : nullptr, nullptr, out);
    return out;
}

QImage reference(const Input &in, QSize size)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    const FloatSampler sharp{in.sharp}, soft{in.soft.isNull() ? in.sharp : in.soft};
    const double shift = in.margin - 0.5;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QPointF here(x + 0.5, y + 0.5);
            const QPointF a = in.open.map(here), b = in.close.map(here);
            const double span = std::hypot(b.x() - a.x(), b.y() - a.y());
            const int count = tapCount(span, in.limit);
            const double softness = smoothstep(in.softFrom - 0.5, in.softFrom + 0.5, span / std::max(count - 1, 1));
            double sum[4] = {0, 0, 0, 0};
            for (int i = 0; i < count; ++i) {
                const QPointF p = count > 1 ? a + (b - a) * (double(i) / (count - 1)) : (a + b) / 2;
                double crisp[4] = {0, 0, 0, 0}, blurred[4] = {0, 0, 0, 0};
                if (softness < 1)
                    sharp.at(p.x() + shift, p.y() + shift, crisp);
                if (softness > 0)
                    soft.at(p.x() + shift, p.y() + shift, blurred);
                for (int k = 0; k < 4; ++k)
                    sum[k] += crisp[k] + (blurred[k] - crisp[k]) * softness;
            }
            auto v = [&](int k) { return int(std::lround(sum[k] / count)); };
            reinterpret_cast<QRgb *>(out.scanLine(y))[x] = qRgba(v(2), v(1), v(0), v(3));
        }
    return out;
}

} // namespace MotionSmear
