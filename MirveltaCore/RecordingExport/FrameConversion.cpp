#include "RecordingExport/FrameConversion.h"

#include "RecordingExport/FramePool.h"

#include "RecordingExport/RenderBands.h"

#include <algorithm>
#include <cstdint>
#include <utility>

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

Codec openDecoder(const AVStream *stream)
{
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    Codec c(avcodec_alloc_context3(codec));
    if (!c || avcodec_parameters_to_context(c.get(), stream->codecpar) < 0)
        return nullptr;
    c->thread_count = 0;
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
    f->data[0] = image.bits();
    f->linesize[0] = int(image.bytesPerLine());
    f->buf[0] = av_buffer_create(
        image.bits(), size_t(image.sizeInBytes()), [](void *, uint8_t *) {}, nullptr, 0);
    return f;
}

int Converter::convert(const AVFrame *from, AVFrame *to, int flags)
{
    const Shape shape{from->width, from->height, from->format,     to->width,        to->height,
                      to->format,  flags,        from->colorspace, from->color_range};
    auto found = std::find_if(m_scalers.begin(), m_scalers.end(), [&](const Scaler &s) { return s.shape == shape; });
    if (found == m_scalers.end()) {
        std::unique_ptr<SwsContext, SwsFreer> made(sws_alloc_context());
        SwsContext *c = made.get();
        if (!c)
            return AVERROR(ENOMEM);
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
        const int fromRange = fromRgb ? 1 : (from->color_range == AVCOL_RANGE_JPEG ? 1 : 0);
        const int toRange = toRgb ? 1 : (fromRgb ? 0 : fromRange); // YUV to YUV keeps its range
        sws_setColorspaceDetails(c, bt709, fromRange, bt709, toRange, 0, 1 << 16, 1 << 16);
        if (m_scalers.size() >= kept)
            m_scalers.pop_back();
        m_scalers.insert(m_scalers.begin(), Scaler{shape, std::move(made)});
        found = m_scalers.begin();
    } else if (found != m_scalers.begin()) {
        std::rotate(m_scalers.begin(), found, found + 1);
        found = m_scalers.begin();
    }
    return sws_scale_frame(found->context.get(), to, from);
}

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
constexpr int32_t fixed(double v) { return int32_t(v * 65536 + (v < 0 ? -0.5 : 0.5)); }
constexpr int32_t yR = fixed(kr * 219 / 255), yG = fixed(kg * 219 / 255), yB = fixed(kb * 219 / 255);
constexpr double toCb = 224.0 / 255 / (2 * (1 - kb)), toCr = 224.0 / 255 / (2 * (1 - kr));
constexpr int32_t uR = fixed(-kr * toCb), uG = fixed(-kg * toCb), uB = fixed((1 - kb) * toCb);
constexpr int32_t vR = fixed((1 - kr) * toCr), vG = fixed(-kg * toCr), vB = fixed(-kb * toCr);

inline uint8_t luma(uint32_t p)
{
    const int32_t r = int32_t(p >> 16) & 0xff, g = int32_t(p >> 8) & 0xff, b = int32_t(p) & 0xff;
    return uint8_t((yR * r + yG * g + yB * b + (16 << 16) + (1 << 15)) >> 16);
}

} // namespace

void toYuv420(const QImage &image, AVFrame *yuv)
{
    const QImage rgb = image.depth() == 32 ? image : image.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width(), h = rgb.height();
    // Row pairs, so each band writes whole chroma rows.
    RenderBands::run((h + 1) / 2, [&](int first, int end) {
        for (int cy = first; cy < end; ++cy) {
            const auto *top = reinterpret_cast<const uint32_t *>(rgb.constScanLine(2 * cy));
            const auto *bottom = reinterpret_cast<const uint32_t *>(rgb.constScanLine(std::min(2 * cy + 1, h - 1)));
            uint8_t *yTop = yuv->data[0] + ptrdiff_t(2 * cy) * yuv->linesize[0];
            uint8_t *yBottom = 2 * cy + 1 < h ? yTop + yuv->linesize[0] : nullptr;
            uint8_t *u = yuv->data[1] + ptrdiff_t(cy) * yuv->linesize[1];
            uint8_t *v = yuv->data[2] + ptrdiff_t(cy) * yuv->linesize[2];
            for (int x = 0; x < w; ++x)
                yTop[x] = luma(top[x]);
            if (yBottom)
                for (int x = 0; x < w; ++x)
                    yBottom[x] = luma(bottom[x]);
            for (int cx = 0; cx < (w + 1) / 2; ++cx) {
                const int x0 = 2 * cx, x1 = std::min(x0 + 1, w - 1);
                const uint32_t p[4] = {top[x0], top[x1], bottom[x0], bottom[x1]};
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
    const bool shrinking = size.width() < 0.9 * frame->width;
    const Frame target = wrap(converted);
    if (shrinking && frame->format != AV_PIX_FMT_BGRA) {
        AVFrame *planes = converter.scratch(size.width(), size.height(), frame->format);
        if (!planes)
            return {};
        planes->colorspace = frame->colorspace;
        planes->color_range = frame->color_range;
        if (converter.convert(frame, planes, SWS_LANCZOS) < 0
            || converter.convert(planes, target.get(), SWS_BILINEAR) < 0)
            return {};
        return converted;
    }
    if (converter.convert(frame, target.get(), shrinking ? SWS_LANCZOS : SWS_BILINEAR) < 0)
        return {};
    return converted;
}

} // namespace FrameConversion
