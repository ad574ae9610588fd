/*
 * Demuxes a movie and decodes its streams of one media type, handing frames to the caller's
 * callbacks. The decoders sit in a vector indexed by stream number, where null marks a stream of
 * another type. Packets go through in file order, then each decoder is drained.
 */
#include "MovieDecoding.h"

#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

bool decodeFrames(const QString &path, AVMediaType type,
                  const std::function<void(unsigned stream, const AVCodecParameters &)> &opened,
                  const std::function<void(unsigned stream, const AVFrame &, double time)> &take)
{
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, path.toLocal8Bit().constData(), nullptr, nullptr) < 0)
        return false;
    avformat_find_stream_info(format, nullptr);
    std::vector<AVCodecContext *> decoders(format->nb_streams, nullptr);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters *p = format->streams[i]->codecpar;
        if (p->codec_type != type)
            continue;
        decoders[i] = avcodec_alloc_context3(avcodec_find_decoder(p->codec_id));
        avcodec_parameters_to_context(decoders[i], p);
        avcodec_open2(decoders[i], avcodec_find_decoder(p->codec_id), nullptr);
        opened(i, *p);
    }
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    const auto receive = [&](unsigned s) {
        // A packet may yield no frame or several. The one AVFrame is reused, so `take` must copy
        // whatever it keeps.
        while (avcodec_receive_frame(decoders[s], frame) == 0)
            take(s, *frame, double(frame->best_effort_timestamp) * av_q2d(format->streams[s]->time_base));
    };
    while (av_read_frame(format, packet) >= 0) {
        const auto s = unsigned(packet->stream_index);
        if (decoders[s] && avcodec_send_packet(decoders[s], packet) >= 0)
            receive(s);
        av_packet_unref(packet);
    }
    for (unsigned s = 0; s < decoders.size(); ++s) {
        if (decoders[s]) {
            // A null packet starts draining: frames the decoder still holds come out now, before
            // its context is freed.
            avcodec_send_packet(decoders[s], nullptr);
            receive(s);
            avcodec_free_context(&decoders[s]);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    // Closed last, because `receive` reads the time bases of its streams.
    avformat_close_input(&format);
    return true;
}
