/*
 * Moves pixels between FFmpeg frames and QImages in both directions. Decoded frames go through
 * toImage, which wraps the destination image as a frame and runs one or two scaling passes through
 * the contexts a Converter keeps. Images bound for the encoder go through toYuv420, which does its
 * own fixed-point arithmetic in parallel bands, with an AVX2 path and a scalar path that give the
 * same bytes. A Converter changes its scaler list and scratch frame as it works, so two threads
 * must not use one at the same time.
 */
#include "RecordingExport/FrameConversion.h"

#include "RecordingExport/FramePool.h"

#include "RecordingExport/RenderBands.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

extern "C" {
#include <libavutil/opt.h>
}

namespace FrameConversion {

QString averror(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

Codec openDecoder(const AVStream *stream, int threads)
{
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    Codec c(avcodec_alloc_context3(codec));
    if (!c || avcodec_parameters_to_context(c.get(), stream->codecpar) < 0)
        return nullptr;
    // Both fields must be set before avcodec_open2, which starts the decoder's threads. The time
    // base tells the decoder what unit the packets' timestamps are in.
    c->thread_count = threads;
    c->pkt_timebase = stream->time_base;
    if (avcodec_open2(c.get(), codec, nullptr) < 0)
        return nullptr;
    return c;
}

Frame wrap(QImage &image)
{
    Frame f(av_frame_alloc());
    f->format = AV_PIX_FMT_BGRA;
    f->width = image.width();
    f->height = image.height();
    // The non-const bits() detaches an image that shares its pixels, so the frame points at memory
    // belonging to `image` alone.
    f->data[0] = image.bits();
    f->linesize[0] = int(image.bytesPerLine());
    // The buffer reference makes this a reference-counted frame whose memory the scaler uses as it
    // stands. Its free callback does nothing because the QImage keeps ownership, so dropping the
    // frame leaves the pixels alone.
    f->buf[0] = av_buffer_create(
        image.bits(), size_t(image.sizeInBytes()), [](void *, uint8_t *) {}, nullptr, 0);
    return f;
}

int Converter::convert(const AVFrame *from, AVFrame *to, int flags)
{
    // Everything that gets fixed into a context belongs in this key. The source's colour range is
    // part of it because the conversion set up below depends on it.
    const Shape shape{from->width, from->height, from->format,     to->width,        to->height,
                      to->format,  flags,        from->colorspace, from->color_range};
    auto found = std::find_if(m_scalers.begin(), m_scalers.end(), [&](const Scaler &s) { return s.shape == shape; });
    if (found == m_scalers.end()) {
        std::unique_ptr<SwsContext, SwsFreer> made(sws_alloc_context());
        SwsContext *c = made.get();
        if (!c)
            return AVERROR(ENOMEM);
        // Options only count when set before sws_init_context. On any early return `made` frees
        // the context, and the list is left as it was.
        av_opt_set_int(c, "srcw", from->width, 0);
        av_opt_set_int(c, "srch", from->height, 0);
        av_opt_set_int(c, "src_format", from->format, 0);
        av_opt_set_int(c, "dstw", to->width, 0);
        av_opt_set_int(c, "dsth", to->height, 0);
        av_opt_set_int(c, "dst_format", to->format, 0);
        av_opt_set_int(c, "sws_flags", flags, 0);
        av_opt_set_int(c, "threads", m_threads, 0);
        if (const int result = sws_init_context(c, nullptr, nullptr); result < 0)
            return result;
        // BT.709 both ways (the scaler's default is BT.601).
        const int *bt709 = sws_getCoefficients(SWS_CS_ITU709);
        const bool fromRgb = from->format == AV_PIX_FMT_BGRA;
        const bool toRgb = to->format == AV_PIX_FMT_BGRA;
        // Only a frame marked as JPEG range is read as full range YUV; an unspecified range counts
        // as limited.
        const int fromRange = fromRgb ? 1 : (from->color_range == AVCOL_RANGE_JPEG ? 1 : 0);
        const int toRange = toRgb ? 1 : (fromRgb ? 0 : fromRange); // YUV to YUV keeps its range
        // The last three arguments are neutral: brightness 0, then contrast and saturation of 1.0
        // in 16.16 fixed point.
        sws_setColorspaceDetails(c, bt709, fromRange, bt709, toRange, 0, 1 << 16, 1 << 16);
        // The last entry is the one unused for longest, so dropping it first keeps the list at
        // `kept` entries or fewer.
        if (m_scalers.size() >= kept)
            m_scalers.pop_back();
        m_scalers.insert(m_scalers.begin(), Scaler{shape, std::move(made)});
        found = m_scalers.begin();
    } else if (found != m_scalers.begin()) {
        // Moves the hit to the front and keeps the order of the rest: A B C D with a hit on C
        // becomes C A B D. `found` then points at another entry, so it is set again.
        std::rotate(m_scalers.begin(), found, found + 1);
        found = m_scalers.begin();
    }
    return sws_scale_frame(found->context.get(), to, from);
}

// The converter owns the returned frame. A call with another shape frees it, and a call with the
// same shape returns it with its old pixels and colour tags.
AVFrame *Converter::scratch(int width, int height, int format)
{
    if (m_scratch && m_scratch->width == width && m_scratch->height == height && m_scratch->format == format)
        return m_scratch.get();
    m_scratch.reset(av_frame_alloc());
    if (!m_scratch)
        return nullptr;
    m_scratch->width = width;
    m_scratch->height = height;
    m_scratch->format = format;
    if (av_frame_get_buffer(m_scratch.get(), 0) < 0) {
        m_scratch.reset();
        return nullptr;
    }
    return m_scratch.get();
}

namespace {

// BT.709 weights scaled to the limited range (219 levels of luma, 224 of chroma) in 16-bit fixed point.
constexpr double kr = 0.2126, kb = 0.0722, kg = 1 - kr - kb;
// Conversion to an integer cuts towards zero, so half is added away from zero first: yR is
// 11965.95 before rounding and becomes 11966.
constexpr int32_t fixed(double v) { return int32_t(v * 65536 + (v < 0 ? -0.5 : 0.5)); }
constexpr int32_t yR = fixed(kr * 219 / 255), yG = fixed(kg * 219 / 255), yB = fixed(kb * 219 / 255);
// Blue minus luma spans ±(1 - kb) and red minus luma ±(1 - kr); these factors bring both to 224
// levels, 16 to 240 around 128.
constexpr double toCb = 224.0 / 255 / (2 * (1 - kb)), toCr = 224.0 / 255 / (2 * (1 - kr));
constexpr int32_t uR = fixed(-kr * toCb), uG = fixed(-kg * toCb), uB = fixed((1 - kb) * toCb);
constexpr int32_t vR = fixed((1 - kr) * toCr), vG = fixed(-kg * toCr), vB = fixed(-kb * toCr);

inline uint8_t luma(uint32_t p)
{
    const int32_t r = int32_t(p >> 16) & 0xff, g = int32_t(p >> 8) & 0xff, b = int32_t(p) & 0xff;
    // Adds the offset of 16 and one half for rounding. Black gives 16, and white gives 255 × 56284
    // plus the bias, which shifts down to 235, so the byte cannot wrap.
    return uint8_t((yR * r + yG * g + yB * b + (16 << 16) + (1 << 15)) >> 16);
}

// Row pair `top`, `bottom` from pixel `from` on: luma of both, chroma of each 2×2 block.
void planesFrom(int from, int w, const uint32_t *top, const uint32_t *bottom, uint8_t *yTop, uint8_t *yBottom,
                uint8_t *u, uint8_t *v)
{
    // `from` must be even, or the chroma loop would start on a block whose first column was
    // already handled.
    for (int x = from; x < w; ++x)
        yTop[x] = luma(top[x]);
    // Null when an odd height leaves the last row without a partner; `bottom` then repeats `top`,
    // so chroma still has four pixels to add.
    if (yBottom)
        for (int x = from; x < w; ++x)
            yBottom[x] = luma(bottom[x]);
    for (int cx = from / 2; cx < (w + 1) / 2; ++cx) {
        // An odd width repeats its last column: with w = 5 the third block reads x = 4 twice.
        const int x0 = 2 * cx, x1 = std::min(x0 + 1, w - 1);
        const uint32_t p[4] = {top[x0], top[x1], bottom[x0], bottom[x1]};
        // Each sum is at most 1020, which fits the 32-bit products and keeps the chroma results
        // within 16 to 240, so no clamp is needed.
        int32_t r = 0, g = 0, b = 0;
        for (const uint32_t q : p) {
            r += int32_t(q >> 16) & 0xff;
            g += int32_t(q >> 8) & 0xff;
            b += int32_t(q) & 0xff;
        }
        // Sums of four: two more bits to shift out.
        u[cx] = uint8_t((uR * r + uG * g + uB * b + (128 << 18) + (1 << 17)) >> 18);
        v[cx] = uint8_t((vR * r + vG * g + vB * b + (128 << 18) + (1 << 17)) >> 18);
    }
}

#if defined(__SSE2__)
// The same sums in 32-bit lanes, so the same bits: blue and red of a pixel are a pair of 16-bit
// lanes for one multiply-add, green and alpha another. Green's luma weight does not fit 16 bits:
// it goes in as weight - 65536 and green × 65536 is added back.
struct Weights {
    // In the BR pairs blue's weight is the low half and red's the high one, matching a masked
    // pixel. The G pairs have 0 in the high half, so alpha adds nothing.
    __m256i lumaBR, lumaG, uBR, uG, vBR, vG, lumaBias, chromaBias, low, order;
};

__attribute__((target("avx2"))) inline __m256i lumaOf(const Weights &k, __m256i pixels)
{
    const __m256i br = _mm256_and_si256(pixels, k.low), ga = _mm256_and_si256(_mm256_srli_epi32(pixels, 8), k.low);
    // The left shift by 16 pushes alpha out of the lane and leaves green × 65536, which offsets
    // the reduced weight: -25282 + 65536 = 40254, the value of yG.
    const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(br, k.lumaBR), _mm256_madd_epi16(ga, k.lumaG)),
                                         _mm256_add_epi32(_mm256_slli_epi32(ga, 16), k.lumaBias));
    return _mm256_srli_epi32(sum, 16);
}

// 16 luma values in 32-bit lanes to bytes, in order.
__attribute__((target("avx2"))) inline void storeLuma(uint8_t *to, __m256i first, __m256i second)
{
    // Packing works within each 128-bit half and leaves the quarters as first, second, first,
    // second; 0xd8 swaps the middle two back into order.
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(first, second), 0xd8);
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0xd8);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to), _mm256_castsi256_si128(bytes));
}

// `lo` is cut to 16 bits so that a negative weight's sign does not spill into `hi`: pair(-1, 2) is
// 0x0002ffff.
constexpr int32_t pair(int32_t lo, int32_t hi) { return int32_t(uint32_t(uint16_t(lo)) | (uint32_t(hi) << 16)); }

#define AVX2 __attribute__((target("avx2")))

// Channel sums of the two rows, `shift` picking blue and red or green and alpha (at most 510,
// no carry between the 16-bit halves).
AVX2 inline __m256i columns(const Weights &k, __m256i a, __m256i b, int shift)
{
    return _mm256_add_epi32(_mm256_and_si256(_mm256_srli_epi32(a, shift), k.low),
                            _mm256_and_si256(_mm256_srli_epi32(b, shift), k.low));
}

// Sums of neighbouring pixels' lanes, as whole 32-bit lanes: [0+1, 2+3, 8+9, 10+11 | 4+5, 6+7, 12+13, 14+15].
AVX2 inline __m256i pairs(__m256i first, __m256i second)
{
    const __m256 a = _mm256_castsi256_ps(first), b = _mm256_castsi256_ps(second);
    // Adds the even-numbered lanes to the odd-numbered ones. The float shuffle only moves bits, as
    // it can pick from two registers at once.
    return _mm256_add_epi32(_mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
                            _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
}

// 8 chroma values of 16 pixels, in order.
AVX2 inline void storeChroma(const Weights &k, __m256i br, __m256i ga, __m256i weightBR, __m256i weightG, uint8_t *to)
{
    __m256i c = _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(br, weightBR), _mm256_madd_epi16(ga, weightG)),
                                 k.chromaBias);
    // `order` undoes the interleaving left by pairs(): lanes holding blocks 0, 1, 4, 5, 2, 3, 6, 7
    // come out as 0 to 7.
    c = _mm256_permutevar8x32_epi32(_mm256_srai_epi32(c, 18), k.order);
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(c, c), 0xd8);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(to), _mm256_castsi256_si128(_mm256_packus_epi16(words, words)));
}

AVX2 void planesAvx2(int w, const uint32_t *top, const uint32_t *bottom, uint8_t *yTop, uint8_t *yBottom, uint8_t *u,
                     uint8_t *v)
{
    const Weights k{_mm256_set1_epi32(pair(yB, yR)),
                    _mm256_set1_epi32(pair(yG - 65536, 0)),
                    _mm256_set1_epi32(pair(uB, uR)),
                    _mm256_set1_epi32(pair(uG, 0)),
                    _mm256_set1_epi32(pair(vB, vR)),
                    _mm256_set1_epi32(pair(vG, 0)),
                    _mm256_set1_epi32((16 << 16) + (1 << 15)),
                    _mm256_set1_epi32((128 << 18) + (1 << 17)),
                    _mm256_set1_epi32(0x00ff00ff),
                    _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7)};
    int x = 0;
    // Only whole groups of 16 pixels are taken, so nothing is read or written past the row's end.
    // At a width of 1366 this covers 1360 pixels.
    for (; x + 16 <= w; x += 16) {
        const __m256i t0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(top + x));
        const __m256i t1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(top + x + 8));
        const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bottom + x));
        const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bottom + x + 8));
        storeLuma(yTop + x, lumaOf(k, t0), lumaOf(k, t1));
        if (yBottom)
            storeLuma(yBottom + x, lumaOf(k, b0), lumaOf(k, b1));
        const __m256i br = pairs(columns(k, t0, b0, 0), columns(k, t1, b1, 0));
        const __m256i ga = pairs(columns(k, t0, b0, 8), columns(k, t1, b1, 8));
        storeChroma(k, br, ga, k.uBR, k.uG, u + x / 2);
        storeChroma(k, br, ga, k.vBR, k.vG, v + x / 2);
    }
    // Finishes the remaining 0 to 15 pixels. `x` is a multiple of 16 here, so it meets the even
    // start that planesFrom needs.
    planesFrom(x, w, top, bottom, yTop, yBottom, u, v);
}

#undef AVX2

// planesAvx2 is compiled for AVX2 whatever the build's baseline, so it may run only where this is
// true.
const bool planesWide = __builtin_cpu_supports("avx2");
#endif

} // namespace

void toYuv420(const QImage &image, AVFrame *yuv)
{
    // Images of 32 bits are read in place with their top byte ignored; other depths are converted
    // first.
    const QImage rgb = image.depth() == 32 ? image : image.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width(), h = rgb.height();
    // Row pairs, so each band writes whole chroma rows.
    RenderBands::run((h + 1) / 2, [&](int first, int end) {
        for (int cy = first; cy < end; ++cy) {
            const auto *top = reinterpret_cast<const uint32_t *>(rgb.constScanLine(2 * cy));
            // With a height of 5 the third pair reads row 4 twice and has no second luma row to
            // write.
            const auto *bottom = reinterpret_cast<const uint32_t *>(rgb.constScanLine(std::min(2 * cy + 1, h - 1)));
            uint8_t *yTop = yuv->data[0] + ptrdiff_t(2 * cy) * yuv->linesize[0];
            uint8_t *yBottom = 2 * cy + 1 < h ? yTop + yuv->linesize[0] : nullptr;
            uint8_t *u = yuv->data[1] + ptrdiff_t(cy) * yuv->linesize[1];
            uint8_t *v = yuv->data[2] + ptrdiff_t(cy) * yuv->linesize[2];
#if defined(__SSE2__)
            if (planesWide) {
                planesAvx2(w, top, bottom, yTop, yBottom, u, v);
                continue;
            }
#endif
            planesFrom(0, w, top, bottom, yTop, yBottom, u, v);
        }
    });
}

QImage toImage(Converter &converter, const AVFrame *frame, QSize size, QImage into)
{
    // The scaler writes rows in whole groups of 8 pixels: an image without room past each row's end
    // would have its next row's first pixels, or the heap after it, overwritten.
    QImage converted = into.size() == size && into.format() == QImage::Format_ARGB32_Premultiplied
                               && into.bytesPerLine() >= FramePool::paddedBytesPerLine(size.width())
                           ? std::move(into)
                           : FramePool::image(size);
    if (converted.isNull())
        return {};
    // Only the width decides: from a 1920 pixel frame, 1700 counts as shrinking and 1800 does not.
    const bool shrinking = size.width() < 0.9 * frame->width;
    const Frame target = wrap(converted);
    if (shrinking && frame->format != AV_PIX_FMT_BGRA) {
        AVFrame *planes = converter.scratch(size.width(), size.height(), frame->format);
        if (!planes)
            return {};
        // The second pass takes its source range from these tags. Without them a full-range frame
        // would be read as limited, or with whatever an earlier frame left in the scratch.
        planes->colorspace = frame->colorspace;
        planes->color_range = frame->color_range;
        if (converter.convert(frame, planes, SWS_LANCZOS) < 0
            || converter.convert(planes, target.get(), SWS_BILINEAR) < 0)
            return {};
        return converted;
    }
    // Frames that are already BGRA, and sizes that hardly shrink or grow, take a single pass.
    if (converter.convert(frame, target.get(), shrinking ? SWS_LANCZOS : SWS_BILINEAR) < 0)
        return {};
    return converted;
}

} // namespace FrameConversion
