/*
 * Enlarges a texture by fixed-point bilinear sampling, in two passes over each piece of a row. A
 * matrix is first accepted and inverted by of(); fill() then clips the area and picks the vector
 * or the plain path. For each piece, fillWith() blends two texture rows down into the `rb` and
 * `ag` columns, then blends across those columns into the output. Blending down first lets
 * neighbouring output pixels share a column's result. Both paths must give identical bits, because
 * the processor decides which one runs.
 */
#include "RecordingExport/ScaledFill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

constexpr int fixedScale = 65536;
constexpr int halfPoint = fixedScale / 2;
// The painter fetches a span in pieces of this many pixels, each started afresh from the matrix.
constexpr int pieceLength = 2048;
// Room past a piece's columns for the eight-wide reads of its last pixels.
constexpr int slack = 16;

// One texture column, two rows blended down: red-blue and alpha-green apart, 8-bit weights,
// truncated. Over 16-bit lanes no sum passes 255 × 256, so wide lanes give the same bits.
inline void blendDown(uint32_t t, uint32_t b, uint32_t idisty, uint32_t disty, uint32_t &rb, uint32_t &ag)
{
    // The mask leaves eight spare bits above each channel, so one multiplication weighs two
    // channels. The weights must total 256: 200 over 100 with disty 64 gives (200 × 192 + 100 ×
    // 64) >> 8 = 175.
    rb = (((t & 0xff00ff) * idisty + (b & 0xff00ff) * disty) >> 8) & 0xff00ff;
    ag = ((((t >> 8) & 0xff00ff) * idisty + ((b >> 8) & 0xff00ff) * disty) >> 8) & 0xff00ff;
}

inline uint32_t blendAcross(const uint32_t *rb, const uint32_t *ag, int fx)
{
    // `fx` must not be negative, and column k + 1 must be filled even when its weight is 0.
    const auto k = size_t(fx >> 16);
    const uint32_t distx = uint32_t(fx & 0xffff) >> 8, idistx = 256 - distx;
    const uint32_t sumRB = (rb[k] * idistx + rb[k + 1] * distx) & 0xff00ff00;
    const uint32_t sumAG = (ag[k] * idistx + ag[k + 1] * distx) & 0xff00ff00;
    // The alpha-green sum already sits in the high byte of each half, where those channels belong,
    // so only red-blue is shifted down.
    return (sumRB >> 8) | sumAG;
}

// Columns [from, from + count) of the two rows, from where the texture wraps back to column 0.
template <bool Wide>
void blendRowsDown(const uint32_t *top, const uint32_t *bottom, int w, int from, int count, uint32_t disty,
                   uint32_t *rb, uint32_t *ag);
// `length` pixels across from 16.16 point `fx` (relative to the first blended column), `fdx` apart.
template <bool Wide>
void blendRowAcross(const uint32_t *rb, const uint32_t *ag, int fx, int fdx, int length, uint32_t *out);

template <>
void blendRowsDown<false>(const uint32_t *top, const uint32_t *bottom, int w, int x, int count, uint32_t disty,
                          uint32_t *rb, uint32_t *ag)
{
    for (int f = 0; f < count; ++f, ++x) {
        // One subtraction is enough because x starts inside the texture and grows by one.
        if (x >= w)
            x -= w;
        blendDown(top[x], bottom[x], 256 - disty, disty, rb[f], ag[f]);
    }
}

template <>
void blendRowAcross<false>(const uint32_t *rb, const uint32_t *ag, int fx, int fdx, int length, uint32_t *out)
{
    for (int i = 0; i < length; ++i, fx += fdx)
        out[i] = blendAcross(rb, ag, fx);
}

#if defined(__SSE2__)
#define AVX2 __attribute__((target("avx2")))

template <>
AVX2 void blendRowsDown<true>(const uint32_t *top, const uint32_t *bottom, int w, int x, int count, uint32_t disty,
                              uint32_t *rb, uint32_t *ag)
{
    const __m256i down = _mm256_set1_epi16(short(disty)), up = _mm256_set1_epi16(short(256 - disty));
    const __m256i low = _mm256_set1_epi32(0x00ff00ff);
    int f = 0;
    while (f < count) {
        if (x >= w)
            x -= w;
        // Eight at a time up to where the texture wraps.
        const int run = std::min(count - f, w - x);
        int i = 0;
        for (; i + 8 <= run; i += 8) {
            const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(top + x + i));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bottom + x + i));
            // Products may pass 32767, but the low 16 bits are the same signed or unsigned, and
            // the shift below is a logical one.
            const __m256i sumRB = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(t, low), up),
                                                   _mm256_mullo_epi16(_mm256_and_si256(b, low), down));
            const __m256i sumAG =
                _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(t, 8), low), up),
                                 _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(b, 8), low), down));
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(rb + f + i), _mm256_srli_epi16(sumRB, 8));
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(ag + f + i), _mm256_srli_epi16(sumAG, 8));
        }
        // Finishes the columns left before the wrap; a texture narrower than eight pixels is
        // blended here entirely.
        for (; i < run; ++i)
            blendDown(top[x + i], bottom[x + i], 256 - disty, disty, rb[f + i], ag[f + i]);
        f += run;
        x += run;
    }
}

AVX2 inline __m256i blendEight(const uint32_t *from, __m256i index, __m256i idistx, __m256i distx, __m256i high)
{
    // The second load starts one column later, so the same index picks each pixel's right-hand
    // neighbour.
    const __m256i a = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(from)), index);
    const __m256i b =
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + 1)), index);
    return _mm256_and_si256(_mm256_add_epi16(_mm256_mullo_epi16(a, idistx), _mm256_mullo_epi16(b, distx)), high);
}

// Enlarging, eight neighbouring pixels read at most nine neighbouring columns: two loads of eight
// and a permute stand in for gathers.
template <>
AVX2 void blendRowAcross<true>(const uint32_t *rb, const uint32_t *ag, int fx, int fdx, int length, uint32_t *out)
{
    const __m256i steps = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(fdx));
    const __m256i fraction = _mm256_set1_epi32(0xff), two = _mm256_set1_epi32(0x01000100);
    const __m256i high = _mm256_set1_epi32(int(0xff00ff00));
    int i = 0;
    for (; i + 8 <= length; i += 8, fx += 8 * fdx) {
        const int k = fx >> 16;
        const __m256i points = _mm256_add_epi32(_mm256_set1_epi32(fx), steps);
        // Indices stay within 0 to 7 because of() limits fdx to 65536: a fraction below 1 plus
        // seven steps of at most 1 stays below 8. A larger step would make the permute wrap to
        // wrong columns.
        const __m256i index = _mm256_sub_epi32(_mm256_srai_epi32(points, 16), _mm256_set1_epi32(k));
        __m256i distx = _mm256_and_si256(_mm256_srli_epi32(points, 8), fraction);
        // Each 32-bit lane holds two channels, so the weight is copied into both 16-bit halves.
        distx = _mm256_or_si256(distx, _mm256_slli_epi32(distx, 16));
        const __m256i idistx = _mm256_sub_epi16(two, distx);
        const __m256i sumRB = blendEight(rb + k, index, idistx, distx, high);
        const __m256i sumAG = blendEight(ag + k, index, idistx, distx, high);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), _mm256_or_si256(_mm256_srli_epi32(sumRB, 8), sumAG));
    }
    for (; i < length; ++i, fx += fdx)
        out[i] = blendAcross(rb, ag, fx);
}

const bool hasAvx2 = __builtin_cpu_supports("avx2");
#endif

} // namespace

std::optional<ScaledFill> ScaledFill::of(const QTransform &textureToDevice)
{
    // The type must be exactly a scale: rotation, shear and plain translation are all left to the
    // painter.
    if (textureToDevice.type() != QTransform::TxScale)
        return std::nullopt;
    // The painter nudges the matrix by 1/65536 before inverting it, so whole points round down alike.
    bool invertible = false;
    const QTransform inverse =
        (QTransform::fromTranslate(1.0 / fixedScale, 1.0 / fixedScale) * textureToDevice).inverted(&invertible);
    if (!invertible)
        return std::nullopt;
    const double m11 = inverse.m11(), m22 = inverse.m22();
    // The limits of the painter's fixed-point path; outside them it samples in floating point.
    const double f1 = m11 * m11, f2 = m22 * m22;
    // The squared limits mean between 1/256 and 100 texture pixels per output pixel. Written as a
    // negation, the test also turns away NaN.
    if (!(f1 < 1e4 && f2 < 1e4 && f1 > 1.0 / fixedScale && f2 > 1.0 / fixedScale && std::abs(inverse.dx()) < 1e4
          && std::abs(inverse.dy()) < 1e4))
        return std::nullopt;
    const int fdx = int(m11 * fixedScale);
    // Squaring hid the sign, so a horizontally mirrored matrix is stopped here. The upper limit,
    // one texture column per output pixel, is also what keeps a piece's columns within the buffers
    // of fillWith(). Doubling the width gives 32768.
    if (fdx <= 0 || fdx > fixedScale)
        return std::nullopt;
    ScaledFill made;
    made.m_m11 = m11;
    made.m_m22 = m22;
    made.m_dx = inverse.dx();
    made.m_dy = inverse.dy();
    made.m_fdx = fdx;
    return made;
}

template <bool Wide> void ScaledFill::fillWith(QImage &into, const QRect &r, const QImage &texture, int spanStart) const
{
    const int w = texture.width(), h = texture.height();
    // The remainder keeps the sign of v in C++, so row -1 of 100 needs the addition to become 99.
    auto wrap = [](int v, int size) {
        v %= size;
        return v < 0 ? v + size : v;
    };
    // Reused for every piece: 2048 pixels need at most 2050 columns, and the slack covers the
    // vector reads beyond them.
    std::vector<uint32_t> rb(size_t(pieceLength + slack), 0), ag(size_t(pieceLength + slack), 0);
    const auto *bits = reinterpret_cast<const uint32_t *>(texture.constBits());
    const qsizetype stride = texture.bytesPerLine() / 4;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto *line = reinterpret_cast<uint32_t *>(into.scanLine(y));
        // With m_m22 at 0.5 and m_dy at 0, y = 3 gives 1.75 - 0.5 = 1.25: row 1 blended with row 2
        // at weight 64 of 256. The shift rounds negative values down, so -0.25 gives the last row
        // and weight 192 for row 0.
        const int fy = int((m_m22 * (y + 0.5) + m_dy) * fixedScale) - halfPoint;
        const int y1 = wrap(fy >> 16, h), y2 = y1 + 1 == h ? 0 : y1 + 1;
        const uint32_t disty = uint32_t(fy & 0xffff) >> 8;
        // Pieces are counted from the span's start, not from the area. With spanStart 100 and a
        // left edge at 5000, the first piece starts at 4196 and drawing begins 804 pixels into it.
        const int first = spanStart + (r.left() - spanStart) / pieceLength * pieceLength;
        for (int piece = first; piece <= r.right(); piece += pieceLength) {
            const int x0 = std::max(piece, r.left());
            const int length = std::min(piece + pieceLength, r.right() + 1) - x0;
            // Stepped from the piece's start as the painter steps, not computed afresh per pixel.
            const int fx = int((m_m11 * (piece + 0.5) + m_dx) * fixedScale) - halfPoint + (x0 - piece) * m_fdx;
            const int offset = fx >> 16;
            // One extra column covers the starting fraction and one the right-hand neighbour: 100
            // pixels at half a column each need 50 + 2.
            const int count = int((int64_t(length) * m_fdx + fixedScale - 1) / fixedScale) + 2;
            blendRowsDown<Wide>(bits + stride * y1, bits + stride * y2, w, wrap(offset, w), count, disty, rb.data(),
                                ag.data());
            // Taking off the whole offset makes the first blended column number 0 and leaves only
            // the fraction.
            blendRowAcross<Wide>(rb.data(), ag.data(), fx - offset * fixedScale, m_fdx, length, line + x0);
        }
    }
}

void ScaledFill::fill(QImage &into, const QRect &area, const QImage &texture, int spanStart) const
{
    // Rows are written through raw pointers, so the area must be clipped first; a null texture
    // would also make the wrap divide by zero.
    const QRect r = area & into.rect();
    if (r.isEmpty() || texture.isNull())
        return;
    // A start right of the clipped area would make the piece count in fillWith() round the wrong
    // way.
    spanStart = std::min(spanStart, r.left());
#if defined(__SSE2__)
    if (hasAvx2)
        return fillWith<true>(into, r, texture, spanStart);
#endif
    fillWith<false>(into, r, texture, spanStart);
}
