/*
 * Writes a small test movie with the FFmpeg libraries and reads frame numbers back out of
 * pictures. In write, open sets up an encoder and its track, barcode draws the pictures, and drain
 * moves finished packets to the file after a frame is sent. The tracks must exist before the
 * header is written, and the encoders must be flushed before the trailer. Sound is encoded just
 * behind the pictures so that both land in the same stretch of the file. A negative code passed to
 * ok becomes an exception.
 */
#include "ClipFixture.h"

#include "Recording/VideoEncoding.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <QPainter>
#include <stdexcept>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace ClipFixture {

namespace {

// FFmpeg reports failure as a negative code; positive ones count as success, as when
// av_write_frame returns 1 for a completed flush.
void ok(int code, const char *what)
{
    if (code < 0)
        throw std::runtime_error(what);
}

// The codec context is freed by write at the end, while the stream belongs to the output context
// and goes with it.
struct Stream {
    AVCodecContext *codec = nullptr;
    AVStream *stream = nullptr;
};

// Takes packets until the encoder returns a negative code, which is the normal end: it wants more
// input, or it has been flushed.
void drain(AVFormatContext *out, Stream &s)
{
    AVPacket *p = av_packet_alloc();
    while (avcodec_receive_packet(s.codec, p) >= 0) {
        // Encoder ticks differ from the track's, which the muxer may choose itself. Frame 15 at 30
        // fps, for instance, is tick 300 in a track counting 1/600 s.
        av_packet_rescale_ts(p, s.codec->time_base, s.stream->time_base);
        p->stream_index = s.stream->index;
        // The muxer takes over the packet's data and leaves it blank, so the same packet can be
        // filled again.
        ok(av_interleaved_write_frame(out, p), "write");
    }
    av_packet_free(&p);
}

Stream open(AVFormatContext *out, const AVCodec *codec, const std::function<void(AVCodecContext *)> &setUp)
{
    Stream s{avcodec_alloc_context3(codec), avformat_new_stream(out, nullptr)};
    // The settings and the global header flag have to be in place before the encoder opens; the
    // parameters are copied afterwards, when the encoder has produced its header data.
    setUp(s.codec);
    if (out->oformat->flags & AVFMT_GLOBALHEADER)
        s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ok(avcodec_open2(s.codec, codec, nullptr), "open encoder");
    ok(avcodec_parameters_from_context(s.stream->codecpar, s.codec), "parameters");
    s.stream->time_base = s.codec->time_base;
    return s;
}

} // namespace

QImage barcode(QSize size, int index)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    for (int b = 0; b < bits; ++b) {
        // Multiplying before dividing makes neighbouring columns share an edge, so no gap is left
        // when the width is not a multiple of `bits`. Index 5, binary 101, turns columns 7 and 9
        // white. An index of 1024 or more loses its upper bits.
        const int x0 = size.width() * b / bits, x1 = size.width() * (b + 1) / bits;
        p.fillRect(x0, 0, x1 - x0, size.height(), (index >> (bits - 1 - b)) & 1 ? Qt::white : Qt::black);
    }
    return image;
}

int readBarcode(const QImage &frame, const QRect &region)
{
    int index = 0;
    for (int b = 0; b < bits; ++b) {
        // Samples the middle of a column, away from edges blurred by scaling and compression: x =
        // 16 for the first of ten columns in 320 pixels.
        const QPoint centre(region.left() + int(region.width() * (b + 0.5) / bits), region.center().y());
        index = index * 2 + (qGray(frame.pixel(centre)) > 128 ? 1 : 0);
    }
    return index;
}

void write(const QString &path, const Options &o)
{
    AVFormatContext *out = nullptr;
    const QByteArray file = path.toLocal8Bit();
    ok(avformat_alloc_output_context2(&out, nullptr, "mov", file.constData()), "output");
    Stream video = open(out, avcodec_find_encoder_by_name("libx264"), [&](AVCodecContext *c) {
        c->width = o.width;
        c->height = o.height;
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        // One tick is one frame, so the frame number serves as the timestamp.
        c->time_base = {1, o.fps};
        // Puts a key frame at least once a second, in step with the fragments cut below.
        c->gop_size = o.fps;
        c->max_b_frames = 0;
        c->color_range = AVCOL_RANGE_MPEG;
        c->colorspace = AVCOL_SPC_BT709;
        av_opt_set(c->priv_data, "preset", "ultrafast", 0);
        av_opt_set(c->priv_data, "crf", "10", 0);
    });
    std::vector<Stream> sounds;
    sounds.reserve(size_t(o.soundTracks));
    for (int i = 0; i < o.soundTracks; ++i)
        sounds.push_back(open(out, avcodec_find_encoder(AV_CODEC_ID_AAC), [&](AVCodecContext *c) {
            c->sample_fmt = AV_SAMPLE_FMT_FLTP;
            c->sample_rate = 48000;
            c->ch_layout = i == 0 ? AVChannelLayout AV_CHANNEL_LAYOUT_STEREO : AVChannelLayout AV_CHANNEL_LAYOUT_MONO;
            c->bit_rate = 96000;
            c->time_base = {1, 48000};
        }));
    ok(avio_open(&out->pb, file.constData(), AVIO_FLAG_WRITE), "create");
    // Fragmented and interleaved as the recorder writes its movies.
    AVDictionary *flags = nullptr;
    av_dict_set(&flags, "movflags", VideoEncoding::rawMovieFlags, 0);
    ok(avformat_write_header(out, &flags), "header");
    av_dict_free(&flags);

    // A 32-bit ARGB pixel lies in little-endian memory as B, G, R, A, hence BGRA.
    SwsContext *sws = sws_getContext(o.width, o.height, AV_PIX_FMT_BGRA, o.width, o.height, AV_PIX_FMT_YUV420P,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
    AVFrame *yuv = av_frame_alloc();
    yuv->format = AV_PIX_FMT_YUV420P;
    yuv->width = o.width;
    yuv->height = o.height;
    ok(av_frame_get_buffer(yuv, 0), "frame");
    const int total = int(o.seconds * 48000);
    std::vector<int> soundAt(sounds.size(), 0);
    // Sound up to `until` samples, in whole encoder frames.
    const auto writeSound = [&](int until) {
        for (size_t i = 0; i < sounds.size(); ++i) {
            Stream &s = sounds[i];
            // `at` refers into soundAt, so a track carries on where the last call stopped. With
            // 1024-sample frames and `until` at 1600, frames start at 0 and 1024 and reach 2048,
            // where the next call begins.
            for (int &at = soundAt[i]; at < std::min(until, total); at += s.codec->frame_size) {
                AVFrame *f = av_frame_alloc();
                f->format = AV_SAMPLE_FMT_FLTP;
                f->sample_rate = 48000;
                av_channel_layout_copy(&f->ch_layout, &s.codec->ch_layout);
                // The last frame may be short: 144000 samples are 140 frames of 1024 and one of
                // 640.
                f->nb_samples = std::min(s.codec->frame_size, total - at);
                ok(av_frame_get_buffer(f, 0), "sound");
                // Planar samples give a channel its own buffer. The phase runs on from `at`, so
                // the tone does not jump between frames, and track i sounds at 440 * (i + 1) Hz.
                for (int c = 0; c < f->ch_layout.nb_channels; ++c)
                    for (int n = 0; n < f->nb_samples; ++n)
                        reinterpret_cast<float *>(f->data[c])[n] =
                            0.3f * float(std::sin(2 * M_PI * (440.0 * double(i + 1)) * (at + n) / 48000));
                f->pts = at;
                ok(avcodec_send_frame(s.codec, f), "encode sound");
                av_frame_free(&f);
                drain(out, s);
            }
        }
    };
    const int frames = int(std::lround(o.seconds * o.fps));
    for (int k = 0; k < frames; ++k) {
        const QImage picture = barcode(QSize(o.width, o.height), k);
        const uint8_t *src[] = {picture.constBits()};
        const int stride[] = {int(picture.bytesPerLine())};
        // The encoder may still hold the previous picture's buffer; this gets a fresh one in that
        // case, so that picture is not overwritten.
        ok(av_frame_make_writable(yuv), "writable");
        sws_scale(sws, src, stride, 0, o.height, yuv->data, yuv->linesize);
        yuv->pts = k;
        ok(avcodec_send_frame(video.codec, yuv), "encode");
        drain(out, video);
        writeSound(int(std::lround(double(k + 1) * 48000 / o.fps)));
        if ((k + 1) % o.fps == 0) {
            // Empties the interleaving queue first, so that waiting packets still go into the
            // fragment that the next call closes.
            ok(av_interleaved_write_frame(out, nullptr), "interleave");
            ok(av_write_frame(out, nullptr), "fragment");
        }
    }
    // A null frame makes the encoder give up the pictures it holds back; it accepts no more after
    // that.
    ok(avcodec_send_frame(video.codec, nullptr), "flush");
    drain(out, video);
    // Writes what remains when the rounded frame count ends before the sound does.
    writeSound(total);
    for (Stream &s : sounds) {
        ok(avcodec_send_frame(s.codec, nullptr), "flush sound");
        drain(out, s);
    }
    ok(av_write_trailer(out), "trailer");
    avio_closep(&out->pb);
    sws_freeContext(sws);
    av_frame_free(&yuv);
    avcodec_free_context(&video.codec);
    for (Stream &s : sounds)
        avcodec_free_context(&s.codec);
    avformat_free_context(out);
}

} // namespace ClipFixture
