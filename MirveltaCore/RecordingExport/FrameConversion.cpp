#include "RecordingExport/FrameConversion.h"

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
    if (!m_context || !(shape == m_shape)) {
        m_context.reset(sws_alloc_context());
        SwsContext *c = m_context.get();
        av_opt_set_int(c, "srcw", from->width, 0);
        av_opt_set_int(c, "srch", from->height, 0);
        av_opt_set_int(c, "src_format", from->format, 0);
        av_opt_set_int(c, "dstw", to->width, 0);
        av_opt_set_int(c, "dsth", to->height, 0);
        av_opt_set_int(c, "dst_format", to->format, 0);
        av_opt_set_int(c, "sws_flags", flags, 0);
        av_opt_set_int(c, "threads", m_threads, 0);
        if (const int made = sws_init_context(c, nullptr, nullptr); made < 0) {
            m_context.reset();
            return made;
        }
        // BT.709 both ways (the scaler's default is BT.601).
        const int *bt709 = sws_getCoefficients(SWS_CS_ITU709);
        const bool fromRgb = from->format == AV_PIX_FMT_BGRA;
        const bool toRgb = to->format == AV_PIX_FMT_BGRA;
        const int fromRange = fromRgb ? 1 : (from->color_range == AVCOL_RANGE_JPEG ? 1 : 0);
        sws_setColorspaceDetails(c, bt709, fromRange, bt709, toRgb ? 1 : 0, 0, 1 << 16, 1 << 16);
        m_shape = shape;
    }
    return sws_scale_frame(m_context.get(), to, from);
}

QImage toImage(Converter &converter, const AVFrame *frame, QSize size, QImage into)
{
    QImage converted = into.size() == size && into.format() == QImage::Format_ARGB32_Premultiplied
                           ? std::move(into)
                           : QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (converted.isNull())
        return {};
    const bool shrinking = size.width() < 0.9 * frame->width;
    if (converter.convert(frame, wrap(converted).get(), shrinking ? SWS_LANCZOS : SWS_BILINEAR) < 0)
        return {};
    return converted;
}

} // namespace FrameConversion
