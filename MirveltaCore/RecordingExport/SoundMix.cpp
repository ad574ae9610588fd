/*
 * Decodes the chosen sound tracks of a movie, resamples each to stereo float and sums them on one
 * timeline, counted in output frames from `start`. The constructor opens the file, prepares a
 * decoder and resampler per track, and seeks. Each read() pulls packets until its piece is
 * covered, while drain() adds decoded sound to `pending` at its timestamp. Handing a piece out
 * moves `base` on, so pieces come in order and cannot be read twice.
 */
#include "RecordingExport/SoundMix.h"

#include "Logging/Logging.h"
#include "Recording/RecordingFailure.h"
#include "RecordingExport/FrameConversion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <QFile>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace {

struct SwrFreer {
    void operator()(SwrContext *c) const { swr_free(&c); }
};

[[noreturn]] void fail(const char *what, int code = 0)
{
    if (code)
        qCWarning(lcRecording) << "sound:" << what << FrameConversion::averror(code);
    else
        qCWarning(lcRecording) << "sound:" << what;
    throw RecordingFailure(RecordingFailure::exportFailed);
}

// NAN marks a missing timestamp; it must be tested with isnan, because comparisons with it are
// false.
double seconds(const AVStream *s, int64_t ts) { return ts == AV_NOPTS_VALUE ? NAN : double(ts) * av_q2d(s->time_base); }

} // namespace

struct SoundMix::Private {
    struct Track {
        FrameConversion::Codec decoder;
        std::unique_ptr<SwrContext, SwrFreer> resampler;
        int64_t next = -1; // the mix's frame the track's next sample goes to
        bool heard = false;
    };

    FrameConversion::Input in;
    std::vector<int> streams;
    // Indexed by the file's stream number; streams that are not mixed keep a null decoder.
    std::vector<Track> tracks;
    double start = 0;
    FrameConversion::Packet packet{av_packet_alloc()};
    FrameConversion::Frame frame{av_frame_alloc()};
    std::vector<float> converted;
    // Mixed frames from `base` on, not read yet.
    std::vector<float> pending;
    int64_t base = 0;
    // Starting at minus infinity makes the first read() fetch packets before it judges how far the
    // file has been read.
    double lastPacket = -std::numeric_limits<double>::infinity();
    bool ended = false;

    void drain(int index)
    {
        Track &t = tracks[size_t(index)];
        const AVStream *s = in->streams[index];
        // One packet may yield several frames or none, so the decoder is emptied each time.
        while (avcodec_receive_frame(t.decoder.get(), frame.get()) >= 0) {
            // An upper bound that includes samples the resampler still holds; `n` is the real
            // count.
            const int room = swr_get_out_samples(t.resampler.get(), frame->nb_samples);
            converted.resize(size_t(std::max(room, 0)) * 2);
            auto *out = reinterpret_cast<uint8_t *>(converted.data());
            const int n = swr_convert(t.resampler.get(), &out, room, const_cast<const uint8_t **>(frame->extended_data),
                                      frame->nb_samples);
            const double at = seconds(s, frame->best_effort_timestamp);
            if (n <= 0)
                continue;
            t.heard = true;
            // Follow the timestamps across gaps; keep samples contiguous otherwise.
            const int64_t expected = std::isnan(at) ? t.next : std::llround((at - start) * sampleRate);
            // Differences up to 20 ms count as timestamp rounding and keep the samples joined;
            // larger ones move the track to its timestamp.
            if (t.next < 0 || std::llabs(expected - t.next) > sampleRate / 50)
                t.next = expected;
            // Drops sound before `base`, such as what a backward seek brings in. With base 0, next
            // -300 and n 1024, the first 300 frames are skipped and 724 are mixed.
            const int64_t first = std::max<int64_t>(t.next, base);
            const int64_t last = t.next + n;
            t.next = last;
            if (last <= first)
                continue;
            const size_t need = size_t(last - base) * 2;
            // New room is zeroed, so gaps are silent and the additions below start from nothing.
            if (pending.size() < need)
                pending.resize(need, 0.f);
            const float *from = converted.data() + (first - (last - n)) * 2;
            float *to = pending.data() + (first - base) * 2;
            for (int64_t i = 0; i < (last - first) * 2; ++i)
                to[i] += from[i];
        }
    }

    // One more packet of the file; false at its end.
    bool readPacket()
    {
        if (av_read_frame(in.get(), packet.get()) < 0) {
            for (int index : streams) {
                // A null packet tells the decoder that input has ended, so it releases the frames
                // it was holding back.
                avcodec_send_packet(tracks[size_t(index)].decoder.get(), nullptr);
                drain(index);
            }
            return false;
        }
        const int index = packet->stream_index;
        const bool wanted = tracks[size_t(index)].decoder != nullptr;
        const double at = seconds(in->streams[index], packet->pts);
        if (wanted && avcodec_send_packet(tracks[size_t(index)].decoder.get(), packet.get()) >= 0)
            drain(index);
        av_packet_unref(packet.get());
        // Only mixed tracks count: a video packet far ahead would otherwise end reading before the
        // sound arrived. The maximum guards against timestamps that step back.
        if (wanted && !std::isnan(at))
            lastPacket = std::max(lastPacket, at);
        return true;
    }
};

SoundMix::SoundMix(const QString &path, const std::vector<int> &streams, double start) : d(std::make_unique<Private>())
{
    d->streams = streams;
    d->start = start;
    AVFormatContext *raw = nullptr;
    const int opened = avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr);
    if (opened < 0)
        fail("cannot open the raw movie", opened);
    d->in.reset(raw);
    const int found = avformat_find_stream_info(d->in.get(), nullptr);
    if (found < 0)
        fail("cannot read the raw movie's streams", found);
    if (!d->packet || !d->frame)
        fail("no memory for sound");
    d->tracks.resize(d->in->nb_streams);
    for (int index : streams) {
        if (index < 0 || index >= int(d->in->nb_streams))
            fail("the recording's sound track is missing");
        Private::Track &t = d->tracks[size_t(index)];
        t.decoder = FrameConversion::openDecoder(d->in->streams[index]);
        if (!t.decoder)
            fail("the recording's sound cannot be decoded");
        SwrContext *swr = nullptr;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLT, sampleRate, &t.decoder->ch_layout,
                                t.decoder->sample_fmt, t.decoder->sample_rate, 0, nullptr)
                < 0
            || swr_init(swr) < 0) {
            // The track does not own the context yet, so it is freed here before fail() throws.
            swr_free(&swr);
            fail("the recording's sound cannot be resampled");
        }
        t.resampler.reset(swr);
    }
    // Stream -1 takes the time in AV_TIME_BASE units. The seek aims at or before `start`, and
    // drain() trims the surplus.
    if (start > 0)
        av_seek_frame(d->in.get(), -1, int64_t(start * AV_TIME_BASE), AVSEEK_FLAG_BACKWARD);
}

SoundMix::~SoundMix() = default;

void SoundMix::read(size_t frames, std::vector<float> &out)
{
    // Tracks are interleaved in the file within about a second: read until a packet lies that far
    // past the piece, so every track's samples for it are in.
    const double pieceEnd = d->start + double(d->base + int64_t(frames)) / sampleRate;
    while (!d->ended && d->lastPacket <= pieceEnd + 1)
        d->ended = !d->readPacket();
    const size_t values = frames * 2;
    const size_t have = std::min(values, d->pending.size());
    out.reserve(out.size() + values);
    // Two full-scale tracks summed must not wrap: hold the peaks.
    for (size_t i = 0; i < have; ++i)
        out.push_back(std::clamp(d->pending[i], -1.f, 1.f));
    // The caller gets exactly `frames` frames, padded with silence: 1024 asked and 600 pending
    // give 1200 values and 848 zeros.
    out.resize(out.size() + values - have, 0.f);
    d->pending.erase(d->pending.begin(), d->pending.begin() + std::ptrdiff_t(have));
    d->base += int64_t(frames);
}

bool SoundMix::everyTrackHeard() const
{
    // True for an empty stream list; otherwise it means something only after reading, since
    // drain() sets the flags.
    return std::all_of(d->streams.begin(), d->streams.end(), [&](int i) { return d->tracks[size_t(i)].heard; });
}
