#pragma once

#include <memory>
#include <QImage>
#include <QSize>
#include <QString>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

// FFmpeg handles that free themselves, a decoder opener, and the scaler between decoded frames and
// QImages. For the code that links FFmpeg itself: export, player, frame grabs.
namespace FrameConversion {

struct InputCloser {
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct SwsFreer {
    void operator()(SwsContext *c) const { sws_freeContext(c); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;
using Codec = std::unique_ptr<AVCodecContext, CodecFreer>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;

QString averror(int code);
// A decoder for the stream on all cores; null when there is none or it cannot be opened.
Codec openDecoder(const AVStream *stream);
// An AVFrame that reads and writes a QImage's pixels (BGRA); the image must outlive it.
Frame wrap(QImage &image);

// A scaler that is rebuilt only when the shapes change. BT.709 both ways; RGB is full range.
class Converter {
public:
    // `threads` 0 spreads every frame over all cores.
    explicit Converter(int threads = 0) : m_threads(threads) {}
    // A negative FFmpeg error when the scaler cannot be made or run.
    int convert(const AVFrame *from, AVFrame *to, int flags);

private:
    struct Shape {
        int sw, sh, sf, dw, dh, df, flags, space, range;
        bool operator==(const Shape &) const = default;
    };
    int m_threads = 0;
    Shape m_shape{};
    std::unique_ptr<SwsContext, SwsFreer> m_context;
};

// A decoded frame as a premultiplied ARGB32 image of `size`; Lanczos when it shrinks below 0.9 of
// the width, drawn into `into` when that is an image of this size and format (recycled memory).
// Null (logged by the caller) when it cannot be converted.
QImage toImage(Converter &converter, const AVFrame *frame, QSize size, QImage into = {});

} // namespace FrameConversion
