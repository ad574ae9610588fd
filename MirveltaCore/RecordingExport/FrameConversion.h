#pragma once

#include <memory>
#include <QImage>
#include <QSize>
#include <QString>
#include <vector>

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
// A decoder for the stream on `threads` threads (0: as many as the library likes); null when there
// is none or it cannot be opened.
Codec openDecoder(const AVStream *stream, int threads = 0);
// An AVFrame that reads and writes a QImage's pixels (BGRA); the image must outlive it.
Frame wrap(QImage &image);

// A scaler that keeps the last few shapes it was asked for: a zoom ramp comes back to the sizes it
// passed, and a shrink runs as two shapes. BT.709 both ways; RGB is full range.
class Converter {
public:
    // `threads` 0 spreads every frame over all cores.
    explicit Converter(int threads = 0) : m_threads(threads) {}
    // A negative FFmpeg error when the scaler cannot be made or run.
    int convert(const AVFrame *from, AVFrame *to, int flags);
    // A frame of this shape for in-between results, reused from call to call; null without memory.
    AVFrame *scratch(int width, int height, int format);

private:
    struct Shape {
        int sw, sh, sf, dw, dh, df, flags, space, range;
        bool operator==(const Shape &) const = default;
    };
    struct Scaler {
        Shape shape;
        std::unique_ptr<SwsContext, SwsFreer> context;
    };
    static constexpr size_t kept = 4;
    int m_threads = 0;
    std::vector<Scaler> m_scalers; // the most recently used first
    Frame m_scratch;
};

// A decoded frame as a premultiplied ARGB32 image of `size`; Lanczos when it shrinks below 0.9 of
// the width (on the YUV planes, then converted at the new size: half the work of doing both at once), drawn into `into` when that is an image of this size and format (recycled memory).
// Null (logged by the caller) when it cannot be converted.
QImage toImage(Converter &converter, const AVFrame *frame, QSize size, QImage into = {});

// `rgb` (opaque ARGB32) into `yuv`, a writable YUV420P frame of its size: BT.709, limited range,
// chroma the mean of each 2×2 block. What the encoder takes, without the scaler's filter pipeline.
void toYuv420(const QImage &rgb, AVFrame *yuv);

} // namespace FrameConversion
