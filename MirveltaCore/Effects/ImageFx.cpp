#include "Effects/ImageFx.h"

#include "Logging/Logging.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <QColorSpace>
#include <vector>

namespace ImageFx {

namespace {

// Four channels in one vector register (GCC and clang); the loops below run on whole pixels.
using Pixel = float __attribute__((vector_size(16)));

// One box of the cascade: the taps within `radius` weigh 1, the two next ones `edge` (0 to 1), so
// the variance can match any target, not only those of whole widths.
struct Box {
    int radius = 0;
    float edge = 0;
    float scale = 1;
};

// Three passes: a cost per pixel that does not grow with sigma, close to a Gaussian on average
// (within a level), though a full-contrast edge or a fine periodic pattern can differ by a few levels.
std::array<Box, 3> boxesFor(double sigma)
{
    const double variance = sigma * sigma / 3;
    const int radius = int(std::floor((std::sqrt(1 + 12 * variance) - 1) / 2));
    const double l = radius;
    const double edge =
        (variance * (2 * l + 1) - l * (l + 1) * (2 * l + 1) / 3) / (2 * (l + 1) * (l + 1) - 2 * variance);
    Box box{radius, float(edge), float(1 / (2 * l + 1 + 2 * edge))};
    return {box, box, box};
}

bool isOpaqueFormat(QImage::Format format) { return format == QImage::Format_RGB32; }

// The image as ARGB32_Premultiplied or RGB32, the two layouts the loops read.
QImage readable(const QImage &source)
{
    if (source.format() == QImage::Format_ARGB32_Premultiplied || source.format() == QImage::Format_RGB32)
        return source;
    return source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

#if defined(__SSE2__)

inline Pixel load(uint32_t p, uint32_t alphaMask)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(int(p | alphaMask));
    return Pixel(_mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero)));
}

inline uint32_t store(Pixel v)
{
    // Premultiplied colour never exceeds alpha; float rounding must not make it.
    const __m128 alpha = _mm_shuffle_ps(__m128(v), __m128(v), _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i whole = _mm_cvttps_epi32(_mm_add_ps(_mm_min_ps(__m128(v), alpha), _mm_set1_ps(0.5f)));
    // Saturating packs clamp to 0..255.
    const __m128i words = _mm_packs_epi32(whole, whole);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

#else

inline Pixel load(uint32_t p, uint32_t alphaMask)
{
    p |= alphaMask;
    return Pixel{float(p & 0xff), float((p >> 8) & 0xff), float((p >> 16) & 0xff), float(p >> 24)};
}

inline uint32_t store(Pixel v)
{
    const auto channel = [](float f) { return uint32_t(std::clamp(f + 0.5f, 0.0f, 255.0f)); };
    const uint32_t a = channel(v[3]);
    // Premultiplied colour never exceeds alpha; float rounding must not make it.
    return std::min(channel(v[0]), a) | std::min(channel(v[1]), a) << 8 | std::min(channel(v[2]), a) << 16 | a << 24;
}

#endif

// Lines of pixels side by side: element (i, lane) of a buffer is at i * stride + lane. The passes
// take four lanes at a time: each lane's running sum is a chain of dependent additions, and four
// independent chains keep the processor busy.
constexpr int lanes = 4;

struct Reach {
    int pad = 0; // positions on each side of a line, made of its extended end pixels
    int guard = 0; // positions at each end that the passes read but never write
};

Reach reachOf(const std::array<Box, 3> &boxes)
{
    Reach r;
    for (const Box &b : boxes) {
        r.pad += b.radius + 1;
        r.guard = std::max(r.guard, b.radius + 1);
    }
    // The passes' results are exact where none of them read an unwritten guard position.
    r.pad += r.guard;
    return r;
}

// Runs the three passes over lines of `length` positions; the result ends up in `b`.
void runPasses(Pixel *a, Pixel *b, int length, ptrdiff_t stride, const Reach &reach, const std::array<Box, 3> &boxes)
{
    for (int offset = 0; offset < stride; offset += lanes) {
        const Pixel *in = a + offset;
        Pixel *out = b + offset;
        Pixel *spare = a + offset;
        for (const Box &box : boxes) {
            const int l = box.radius;
            const Pixel edge = Pixel{1, 1, 1, 1} * box.edge;
            const Pixel scale = Pixel{1, 1, 1, 1} * box.scale;
            // Locals, not an array, so the running sums stay in registers.
            Pixel s0{}, s1{}, s2{}, s3{};
            for (int i = reach.guard - l; i <= reach.guard + l; ++i) {
                s0 += in[i * stride];
                s1 += in[i * stride + 1];
                s2 += in[i * stride + 2];
                s3 += in[i * stride + 3];
            }
            for (int x = reach.guard; x < length - reach.guard; ++x) {
                const Pixel *before = in + (x - l - 1) * stride;
                const Pixel *after = in + (x + l + 1) * stride;
                const Pixel *leaving = in + (x - l) * stride;
                Pixel *result = out + x * stride;
                result[0] = (s0 + edge * (before[0] + after[0])) * scale;
                result[1] = (s1 + edge * (before[1] + after[1])) * scale;
                result[2] = (s2 + edge * (before[2] + after[2])) * scale;
                result[3] = (s3 + edge * (before[3] + after[3])) * scale;
                s0 += after[0] - leaving[0];
                s1 += after[1] - leaving[1];
                s2 += after[2] - leaving[2];
                s3 += after[3] - leaving[3];
            }
            std::swap(spare, out);
            in = spare;
        }
    }
}

// Extends every lane's line by its end pixels.
void extendEnds(Pixel *line, int count, int stride, int pad)
{
    for (int lane = 0; lane < stride; ++lane) {
        const Pixel first = line[pad * stride + lane];
        const Pixel last = line[(pad + count - 1) * stride + lane];
        for (int i = 0; i < pad; ++i) {
            line[i * stride + lane] = first;
            line[(pad + count + i) * stride + lane] = last;
        }
    }
}

// Rows four at a time, from `source` into `result`; false when stopped.
bool blurRows(const QImage &source, QImage &result, const std::array<Box, 3> &boxes, uint32_t alphaMask,
              const std::stop_token &stop)
{
    const int width = source.width();
    const int height = source.height();
    const Reach reach = reachOf(boxes);
    const int length = width + 2 * reach.pad;
    std::vector<Pixel> a(size_t(length) * lanes), b(size_t(length) * lanes);
    for (int y0 = 0; y0 < height; y0 += lanes) {
        if (stop.stop_requested())
            return false;
        for (int lane = 0; lane < lanes; ++lane) {
            // Lanes past the last row repeat it; their results are not kept.
            const auto *line =
                reinterpret_cast<const uint32_t *>(source.constScanLine(std::min(y0 + lane, height - 1)));
            for (int x = 0; x < width; ++x)
                a[size_t(reach.pad + x) * lanes + size_t(lane)] = load(line[x], alphaMask);
        }
        extendEnds(a.data(), width, lanes, reach.pad);
        runPasses(a.data(), b.data(), length, lanes, reach, boxes);
        for (int lane = 0; lane < lanes && y0 + lane < height; ++lane) {
            auto *line = reinterpret_cast<uint32_t *>(result.scanLine(y0 + lane));
            for (int x = 0; x < width; ++x)
                line[x] = store(b[size_t(reach.pad + x) * lanes + size_t(lane)]);
        }
    }
    return true;
}

// Columns sixteen at a time, in place: a visit to a row reads or writes one cache line of it.
// False when stopped.
bool blurColumns(QImage &image, const std::array<Box, 3> &boxes, const std::stop_token &stop)
{
    constexpr int strip = 16;
    const int width = image.width();
    const int height = image.height();
    const Reach reach = reachOf(boxes);
    const int length = height + 2 * reach.pad;
    std::vector<Pixel> a(size_t(length) * strip), b(size_t(length) * strip);
    for (int x0 = 0; x0 < width; x0 += strip) {
        if (stop.stop_requested())
            return false;
        const int columns = std::min(strip, width - x0);
        for (int y = 0; y < height; ++y) {
            const auto *line = reinterpret_cast<const uint32_t *>(image.constScanLine(y));
            Pixel *to = a.data() + size_t(reach.pad + y) * strip;
            for (int lane = 0; lane < strip; ++lane)
                to[lane] = load(line[x0 + std::min(lane, columns - 1)], 0);
        }
        extendEnds(a.data(), height, strip, reach.pad);
        runPasses(a.data(), b.data(), length, strip, reach, boxes);
        for (int y = 0; y < height; ++y) {
            auto *line = reinterpret_cast<uint32_t *>(image.scanLine(y));
            const Pixel *from = b.data() + size_t(reach.pad + y) * strip;
            for (int lane = 0; lane < columns; ++lane)
                line[x0 + lane] = store(from[lane]);
        }
    }
    return true;
}

QImage newImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        qCWarning(lcOutput) << "no memory for an image of" << size;
    return image;
}

} // namespace

QImage view(const QImage &image, const QRect &rect)
{
    const QRect r = rect & image.rect();
    if (r.isEmpty())
        return {};
    if (image.depth() != 32)
        return image.copy(r);
    const uchar *start = image.constBits() + qsizetype(r.y()) * image.bytesPerLine() + qsizetype(r.x()) * 4;
    QImage shared(start, r.width(), r.height(), image.bytesPerLine(), image.format());
    shared.setColorSpace(image.colorSpace());
    return shared;
}

QImage gaussianBlur(const QImage &source, double sigma, const std::stop_token &stop)
{
    if (source.isNull())
        return {};
    const QImage in = readable(source);
    const int width = in.width();
    const int height = in.height();
    QImage result = newImage(in.size());
    if (result.isNull())
        return {};
    result.setColorSpace(source.colorSpace());
    const uint32_t alphaMask = isOpaqueFormat(in.format()) ? 0xff000000u : 0;
    if (!(sigma > 0) || !std::isfinite(sigma)) {
        for (int y = 0; y < height; ++y) {
            const auto *from = reinterpret_cast<const uint32_t *>(in.constScanLine(y));
            auto *to = reinterpret_cast<uint32_t *>(result.scanLine(y));
            for (int x = 0; x < width; ++x)
                to[x] = from[x] | alphaMask;
        }
        return result;
    }
    // Far beyond the picture's size a larger sigma changes next to nothing, but the padding of
    // every line grows with it: a bound keeps absurd values from asking for absurd memory.
    const std::array<Box, 3> boxes = boxesFor(std::min(sigma, 4.0 * std::max(width, height) + 4));
    if (!blurRows(in, result, boxes, alphaMask, stop) || !blurColumns(result, boxes, stop))
        return {};
    return result;
}

Shadow dropShadow(const QImage &source, double blur, const QColor &color)
{
    if (source.isNull())
        return {};
    const double sigma = std::max(shadowSigma(blur), 0.0);
    const int margin = int(std::ceil(3 * sigma));
    QImage shape = newImage(source.size() + QSize(2 * margin, 2 * margin));
    if (shape.isNull())
        return {};
    shape.fill(0);
    const QImage in = readable(source);
    const uint32_t alphaMask = isOpaqueFormat(in.format()) ? 0xff000000u : 0;
    const QRgb tint = color.rgba();
    const auto ta = uint32_t(qAlpha(tint));
    const uint32_t tr = uint32_t(qRed(tint)) * ta, tg = uint32_t(qGreen(tint)) * ta, tb = uint32_t(qBlue(tint)) * ta;
    for (int y = 0; y < in.height(); ++y) {
        const auto *from = reinterpret_cast<const uint32_t *>(in.constScanLine(y));
        auto *to = reinterpret_cast<uint32_t *>(shape.scanLine(y + margin)) + margin;
        for (int x = 0; x < in.width(); ++x) {
            const uint32_t alpha = (from[x] | alphaMask) >> 24;
            // Colour premultiplied by the tint's alpha and the source's, each product over 255².
            const auto part = [alpha](uint32_t c) { return (c * alpha + 32512) / 65025; };
            to[x] = part(tb) | part(tg) << 8 | part(tr) << 16 | part(ta * 255) << 24;
        }
    }
    return {gaussianBlur(shape, sigma), margin};
}

QImage pixelate(const QImage &source, QSize blocks)
{
    if (source.isNull() || blocks.isEmpty())
        return {};
    const QImage in = readable(source);
    const int width = in.width();
    const int height = in.height();
    const int columns = std::min(blocks.width(), width);
    const int rows = std::min(blocks.height(), height);
    QImage result = newImage(QSize(columns, rows));
    if (result.isNull())
        return {};
    result.setColorSpace(source.colorSpace());
    const uint32_t alphaMask = isOpaqueFormat(in.format()) ? 0xff000000u : 0;

    // Block edges at whole pixels; every block at least one pixel wide and high.
    const auto edges = [](int extent, int count) {
        std::vector<int> e(size_t(count) + 1);
        for (int i = 0; i <= count; ++i)
            e[size_t(i)] = int(qint64(extent) * i / count);
        return e;
    };
    const std::vector<int> xs = edges(width, columns);
    const std::vector<int> ys = edges(height, rows);
    std::vector<uint64_t> sums(size_t(columns) * 4);
    for (int j = 0; j < rows; ++j) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = ys[size_t(j)]; y < ys[size_t(j) + 1]; ++y) {
            const auto *line = reinterpret_cast<const uint32_t *>(in.constScanLine(y));
            for (int i = 0; i < columns; ++i) {
                uint64_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;
                for (int x = xs[size_t(i)]; x < xs[size_t(i) + 1]; ++x) {
                    const uint32_t p = line[x] | alphaMask;
                    c0 += p & 0xff;
                    c1 += (p >> 8) & 0xff;
                    c2 += (p >> 16) & 0xff;
                    c3 += p >> 24;
                }
                uint64_t *s = &sums[size_t(i) * 4];
                s[0] += c0;
                s[1] += c1;
                s[2] += c2;
                s[3] += c3;
            }
        }
        auto *out = reinterpret_cast<uint32_t *>(result.scanLine(j));
        const auto blockHeight = uint64_t(ys[size_t(j) + 1] - ys[size_t(j)]);
        for (int i = 0; i < columns; ++i) {
            const uint64_t count = blockHeight * uint64_t(xs[size_t(i) + 1] - xs[size_t(i)]);
            const uint64_t *s = &sums[size_t(i) * 4];
            const auto mean = [count](uint64_t total) { return uint32_t((total + count / 2) / count); };
            out[i] = mean(s[0]) | mean(s[1]) << 8 | mean(s[2]) << 16 | mean(s[3]) << 24;
        }
    }
    return result;
}

} // namespace ImageFx
