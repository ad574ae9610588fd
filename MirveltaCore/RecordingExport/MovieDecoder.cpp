/*
 * Opens a movie through the FFmpeg libraries and turns its video stream into timed frames, one per
 * call. A successful `open` sets up the demuxer, decoder and packet that the other methods use;
 * without a decoder, `next` and `frameAt` give nothing. `next` pulls frames and feeds packets
 * until one comes out. `frameAt` seeks, then walks forward with `next`, one frame past its answer;
 * that extra frame waits in `m_peeked`, so `next` hands it out before decoding again.
 */
#include "RecordingExport/MovieDecoder.h"

#include "Logging/Logging.h"
#include "RecordingExport/FfmpegLibraries.h"

#include <cmath>
#include <QFile>

using namespace FrameConversion;

bool MovieDecoder::open(const QString &path, int threads)
{
    if (!FfmpegLibraries::load())
        return false; // logged there
    AVFormatContext *raw = nullptr;
    if (const int opened = avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr);
        opened < 0) {
        qCWarning(lcRecording) << "cannot open the movie" << path << averror(opened);
        return false;
    }
    // Owned from here on, so the early returns below need no clean-up of their own.
    m_input.reset(raw);
    if (const int found = avformat_find_stream_info(raw, nullptr); found < 0) {
        qCWarning(lcRecording) << "cannot read the movie's streams" << path << averror(found);
        return false;
    }
    m_stream = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_stream < 0) {
        qCWarning(lcRecording) << "the movie has no video" << path;
        return false;
    }
    m_decoder = openDecoder(raw->streams[m_stream], threads);
    if (!m_decoder) {
        qCWarning(lcRecording) << "the movie's video cannot be decoded" << path;
        return false;
    }
    m_packet.reset(av_packet_alloc());
    // Where the movie ends on its own clock: the sound encoder's lead-in lies before 0 and is no
    // part of its length.
    const double start = raw->start_time != AV_NOPTS_VALUE ? double(raw->start_time) / AV_TIME_BASE : 0;
    // With a start of -0.02 s and a duration of 10.02 s the movie ends at 10 s.
    m_duration = raw->duration != AV_NOPTS_VALUE ? start + double(raw->duration) / AV_TIME_BASE : 0;
    if (const AVStream *video = raw->streams[m_stream]; m_duration <= 0 && video->duration != AV_NOPTS_VALUE)
        m_duration = double(video->duration) * av_q2d(video->time_base);
    return true;
}

std::vector<int> MovieDecoder::soundStreams() const
{
    std::vector<int> streams;
    for (unsigned i = 0; m_input && i < m_input->nb_streams; ++i)
        if (m_input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            streams.push_back(int(i));
    return streams;
}

QSize MovieDecoder::size() const { return m_decoder ? QSize(m_decoder->width, m_decoder->height) : QSize(); }

std::optional<MovieDecoder::Decoded> MovieDecoder::next()
{
    // The exchange empties the slot, so a frame read ahead is given out once.
    if (m_peeked)
        return std::exchange(m_peeked, std::nullopt);
    if (!m_decoder)
        return std::nullopt;
    const AVStream *stream = m_input->streams[m_stream];
    Frame f(av_frame_alloc());
    for (;;) {
        const int got = avcodec_receive_frame(m_decoder.get(), f.get());
        if (got >= 0) {
            const int64_t ts = f->best_effort_timestamp;
            const double time = ts == AV_NOPTS_VALUE ? NAN : double(ts) * av_q2d(stream->time_base);
            return Decoded{std::move(f), time};
        }
        if (got == AVERROR_EOF)
            return std::nullopt;
        if (got != AVERROR(EAGAIN)) {
            qCWarning(lcRecording) << "cannot decode the movie" << averror(got);
            m_failed = true;
            return std::nullopt;
        }
        // After the null packet the decoder can take no more input.
        if (m_drained)
            return std::nullopt;
        if (av_read_frame(m_input.get(), m_packet.get()) < 0) {
            m_drained = true;
            // A null packet makes the decoder release the frames it still holds; the loop then
            // collects them until AVERROR_EOF.
            avcodec_send_packet(m_decoder.get(), nullptr);
            continue;
        }
        if (m_packet->stream_index == m_stream) {
            const int sent = avcodec_send_packet(m_decoder.get(), m_packet.get());
            // A damaged packet is passed over and decoding goes on with the next one; other errors
            // end it.
            if (sent < 0 && sent != AVERROR_INVALIDDATA) {
                qCWarning(lcRecording) << "cannot decode a packet" << averror(sent);
                m_failed = true;
                av_packet_unref(m_packet.get());
                return std::nullopt;
            }
        }
        av_packet_unref(m_packet.get());
    }
}

std::optional<MovieDecoder::Decoded> MovieDecoder::frameAt(double t, double tolerance,
                                                           const std::function<bool()> &cancelled)
{
    const auto stopped = [&cancelled] { return cancelled && cancelled(); };
    if (!m_decoder || stopped())
        return std::nullopt;
    const AVStream *stream = m_input->streams[m_stream];
    m_peeked.reset();
    m_drained = false;
    // Rounded down so the seek never aims past `t`: 1.501 s on a 1/600 s clock is 900.6 ticks, so
    // 900.
    const int64_t target = int64_t(std::floor(std::max(t, 0.0) / av_q2d(stream->time_base)));
    if (const int sought = av_seek_frame(m_input.get(), m_stream, target, AVSEEK_FLAG_BACKWARD); sought < 0)
        av_seek_frame(m_input.get(), m_stream, 0, AVSEEK_FLAG_BACKWARD);
    // Must follow the seek and precede `next`: it drops frames from the old position and ends
    // draining, so packets are accepted again.
    avcodec_flush_buffers(m_decoder.get());
    m_failed = false;
    std::optional<Decoded> current = next();
    if (!current)
        return std::nullopt;
    if (tolerance > 0 && std::abs(current->time - t) <= tolerance)
        return current;
    // A few microseconds of slack: times come back from a 1/600 s or 1/90000 s clock.
    for (;;) {
        if (stopped())
            return std::nullopt;
        std::optional<Decoded> following = next();
        if (!following)
            return current;
        // Negated so that a frame without a timestamp (NAN) ends the search too. For t = 0.5 and
        // frames at 0.48, 0.5 and 0.52, the last is kept and 0.5 returned.
        if (!(following->time <= t + 1e-6)) {
            m_peeked = std::move(following);
            return current;
        }
        current = std::move(following);
    }
}
