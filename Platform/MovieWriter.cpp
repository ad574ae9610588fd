#include "MovieWriter.h"

#include "Logging/Logging.h"
#include "Recording/VideoEncoding.h"
#include "RecordingExport/FfmpegLibraries.h"

#include <algorithm>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

namespace {

// Audio further off its expected place than this is padded or cut; closer is taken as it comes.
// Sound times follow the sample count and move only by more than 10 ms, when the source's clock
// ran away (SampleClock), so this covers rounding and settling, not the jitter of reads.
constexpr int64_t driftAllowance = MovieWriter::sampleRate / 200;
// Warming up ends once the encoder gave this many packets back (its pipeline full and turning
// over), or after the most frames.
constexpr int warmPackets = 4;
constexpr int warmFramesMost = 120;

QString averror(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

struct CodecContextFree {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct FifoFree {
    void operator()(AVAudioFifo *f) const { av_audio_fifo_free(f); }
};
struct FrameFree {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};

struct Stream {
    std::unique_ptr<AVCodecContext, CodecContextFree> codec;
    AVStream *stream = nullptr;
};

struct AudioTrack : Stream {
    std::unique_ptr<AVAudioFifo, FifoFree> fifo;
    std::unique_ptr<AVFrame, FrameFree> frame;
    int64_t accepted = 0; // samples put into the fifo
    int64_t encoded = 0; // samples handed to the encoder
    std::vector<float> planar;
};

} // namespace

struct MovieWriter::Private {
    AVFormatContext *format = nullptr;
    bool headerWritten = false;
    Stream video;
    AudioTrack audio[trackCount];
    std::unique_ptr<AVPacket, PacketFree> packet{av_packet_alloc()};
    std::unique_ptr<AVPacket, PacketFree> heldVideo{av_packet_alloc()};
    QSize size;
    int warmPacketsOut = 0; // packets of warm-up frames, which the file never sees
    bool keyFrameNext = false;
    int64_t videoTicksOut = -1;
    bool headerInFile = false;

    ~Private()
    {
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Into the muxer, which takes the packet's data.
    bool write(Stream &s, AVPacket *p)
    {
        av_packet_rescale_ts(p, s.codec->time_base, s.stream->time_base);
        p->stream_index = s.stream->index;
        if (const int w = av_interleaved_write_frame(format, p); w < 0) {
            qCWarning(lcRecording) << "writing the movie failed:" << averror(w);
            return false;
        }
        return true;
    }

    // The last video frame, held back: the muxer takes a frame's length for where the next one
    // starts, across fragments too, and the length is only known once the next frame comes.
    bool holdVideo(Stream &s, AVPacket *p)
    {
        videoTicksOut = std::max(videoTicksOut, p->pts);
        if (heldVideo->data) {
            heldVideo->duration = p->pts - heldVideo->pts;
            if (!write(s, heldVideo.get()))
                return false;
        }
        av_packet_move_ref(heldVideo.get(), p);
        return true;
    }

    // The last frame of the movie lasts one frame at the full rate; without a length the movie
    // would end where it starts, and lose it.
    bool writeHeldVideo()
    {
        if (!heldVideo->data)
            return true;
        heldVideo->duration = video.codec->time_base.den / VideoEncoding::framesPerSecond;
        return write(video, heldVideo.get());
    }

    bool drain(Stream &s)
    {
        for (;;) {
            const int r = avcodec_receive_packet(s.codec.get(), packet.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0) {
                qCWarning(lcRecording) << "encoding failed:" << averror(r);
                return false;
            }
            if (s.codec->codec_type != AVMEDIA_TYPE_VIDEO) {
                if (!write(s, packet.get()))
                    return false;
                continue;
            }
            // Warm-up frames sit before the movie's start.
            if (packet->pts < 0) {
                ++warmPacketsOut;
                av_packet_unref(packet.get());
                continue;
            }
            if (!holdVideo(s, packet.get()))
                return false;
        }
    }

    bool encode(Stream &s, const AVFrame *frame)
    {
        const int r = avcodec_send_frame(s.codec.get(), frame);
        if (r < 0 && r != AVERROR_EOF) {
            qCWarning(lcRecording) << "the encoder refused a frame:" << averror(r);
            return false;
        }
        return drain(s);
    }

    bool addVideo(QString *error)
    {
        const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
        if (!codec) {
            *error = QStringLiteral("no libx264 encoder");
            return false;
        }
        video.codec.reset(avcodec_alloc_context3(codec));
        AVCodecContext *c = video.codec.get();
        c->width = size.width();
        c->height = size.height();
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->time_base = {1, VideoEncoding::ticksPerSecond};
        c->framerate = {VideoEncoding::framesPerSecond, 1};
        c->gop_size = VideoEncoding::keyFrameInterval;
        c->max_b_frames = 0;
        c->bit_rate = VideoEncoding::averageBitRate(size);
        c->rc_max_rate = c->bit_rate * 3 / 2;
        c->rc_buffer_size = int(std::min<int64_t>(c->bit_rate * 2, INT32_MAX));
        c->color_primaries = AVCOL_PRI_BT709;
        c->color_trc = AVCOL_TRC_BT709;
        c->colorspace = AVCOL_SPC_BT709;
        c->color_range = AVCOL_RANGE_MPEG;
        c->thread_count = VideoEncoding::encoderThreads(size, int(std::thread::hardware_concurrency()));
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(c->priv_data, "preset", VideoEncoding::preset(size), 0);
        av_opt_set(c->priv_data, "profile", "high", 0);
        // A key frame asked for is an IDR frame: the movie can start at the one after warming up.
        av_opt_set_int(c->priv_data, "forced-idr", 1, 0);
        if (const int r = avcodec_open2(c, codec, nullptr); r < 0) {
            *error = QStringLiteral("cannot open the video encoder: ") + averror(r);
            return false;
        }
        video.stream = avformat_new_stream(format, nullptr);
        if (!video.stream) {
            *error = QStringLiteral("cannot add the video stream");
            return false;
        }
        video.stream->time_base = c->time_base;
        avcodec_parameters_from_context(video.stream->codecpar, c);
        return true;
    }

    bool addAudio(Track track)
    {
        const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec)
            return false;
        AudioTrack &a = audio[track];
        a.codec.reset(avcodec_alloc_context3(codec));
        AVCodecContext *c = a.codec.get();
        c->sample_fmt = AV_SAMPLE_FMT_FLTP;
        c->sample_rate = sampleRate;
        av_channel_layout_default(&c->ch_layout, channels(track));
        c->bit_rate = track == systemSound ? 192000 : 96000;
        c->time_base = {1, sampleRate};
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        // Noise substitution now and then codes a frame of a steady tone (a hum, a held note) as
        // noise: a warble in the sound. At these rates every band can be coded as it is.
        av_opt_set_int(c->priv_data, "aac_pns", 0, 0);
        if (const int r = avcodec_open2(c, codec, nullptr); r < 0) {
            qCWarning(lcRecording) << "no sound track: cannot open the AAC encoder:" << averror(r);
            a.codec.reset();
            return false;
        }
        a.stream = avformat_new_stream(format, nullptr);
        if (!a.stream) {
            a.codec.reset();
            return false;
        }
        a.stream->time_base = c->time_base;
        avcodec_parameters_from_context(a.stream->codecpar, c);
        a.fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, channels(track), sampleRate));
        a.frame.reset(av_frame_alloc());
        return true;
    }

    bool encodeAudio(AudioTrack &a, bool final)
    {
        const int frameSize = a.codec->frame_size;
        while (av_audio_fifo_size(a.fifo.get()) >= frameSize || (final && av_audio_fifo_size(a.fifo.get()) > 0)) {
            const int n = std::min(frameSize, av_audio_fifo_size(a.fifo.get()));
            AVFrame *f = a.frame.get();
            av_frame_unref(f);
            f->nb_samples = n;
            f->format = AV_SAMPLE_FMT_FLTP;
            f->sample_rate = sampleRate;
            av_channel_layout_copy(&f->ch_layout, &a.codec->ch_layout);
            if (av_frame_get_buffer(f, 0) < 0)
                return false;
            av_audio_fifo_read(a.fifo.get(), reinterpret_cast<void **>(f->data), n);
            f->pts = a.encoded;
            a.encoded += n;
            if (!encode(a, f))
                return false;
        }
        return true;
    }
};

MovieWriter::MovieWriter() : d(std::make_unique<Private>()) {}

MovieWriter::~MovieWriter() = default;

bool MovieWriter::open(const QString &path, QSize size, bool systemSoundOn, bool microphoneOn, QString *error)
{
    if (!FfmpegLibraries::load(error))
        return false;
    d->size = size;
    const QByteArray file = path.toLocal8Bit();
    if (const int r = avformat_alloc_output_context2(&d->format, nullptr, "mov", file.constData()); r < 0) {
        *error = QStringLiteral("cannot make a movie: ") + averror(r);
        return false;
    }
    if (!d->addVideo(error))
        return false;
    if (systemSoundOn)
        d->addAudio(systemSound);
    if (microphoneOn)
        d->addAudio(microphone);
    if (const int r = avio_open(&d->format->pb, file.constData(), AVIO_FLAG_WRITE); r < 0) {
        *error = QStringLiteral("cannot create the movie file: ") + averror(r);
        return false;
    }
    // Fragments are cut where flushFragment() asks.
    AVDictionary *options = nullptr;
    av_dict_set(&options, "movflags", VideoEncoding::rawMovieFlags, 0);
    const int header = avformat_write_header(d->format, &options);
    av_dict_free(&options);
    if (header < 0) {
        *error = QStringLiteral("cannot write the movie header: ") + averror(header);
        return false;
    }
    d->headerWritten = true;
    return true;
}

bool MovieWriter::hasTrack(Track track) const { return d->audio[track].codec != nullptr; }

QSize MovieWriter::size() const { return d->size; }

bool MovieWriter::warmUp()
{
    if (!d->video.codec)
        return false;
    std::unique_ptr<AVFrame, FrameFree> black(av_frame_alloc());
    black->format = AV_PIX_FMT_YUV420P;
    black->width = d->size.width();
    black->height = d->size.height();
    if (av_frame_get_buffer(black.get(), 0) < 0)
        return false;
    const ptrdiff_t lines[4] = {black->linesize[0], black->linesize[1], black->linesize[2], 0};
    av_image_fill_black(black->data, lines, AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, black->width, black->height);
    constexpr int64_t step = VideoEncoding::ticksPerSecond / VideoEncoding::framesPerSecond;
    for (int k = 0; k < warmFramesMost && d->warmPacketsOut < warmPackets; ++k) {
        black->pts = (k - warmFramesMost) * step;
        if (!d->encode(d->video, black.get()))
            return false;
    }
    d->keyFrameNext = true;
    return true;
}

bool MovieWriter::writeVideo(const AVFrame *frame, int64_t ticks)
{
    std::unique_ptr<AVFrame, FrameFree> ref(av_frame_clone(frame));
    if (!ref)
        return false;
    ref->pts = ticks;
    ref->pict_type = d->keyFrameNext ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    d->keyFrameNext = false;
    return d->encode(d->video, ref.get());
}

int64_t MovieWriter::videoTicksOut() const { return d->videoTicksOut; }

int64_t MovieWriter::audioPosition(Track track) const { return d->audio[track].accepted; }

bool MovieWriter::writeAudio(Track track, const float *samples, int frames, int64_t position)
{
    AudioTrack &a = d->audio[track];
    if (!a.codec || frames <= 0)
        return true;
    const int ch = channels(track);
    // Deinterleaves `n` frames (silence without samples) into the fifo.
    const auto push = [&](const float *in, int n) {
        a.planar.assign(static_cast<size_t>(n) * size_t(ch), 0.f);
        std::vector<void *> planes(static_cast<size_t>(ch));
        for (int c = 0; c < ch; ++c) {
            float *plane = a.planar.data() + size_t(c) * size_t(n);
            planes[size_t(c)] = plane;
            for (int i = 0; in && i < n; ++i)
                plane[i] = in[size_t(i) * size_t(ch) + size_t(c)];
        }
        if (av_audio_fifo_write(a.fifo.get(), planes.data(), n) < n)
            return false;
        a.accepted += n;
        return true;
    };
    int64_t skip = 0;
    if (position < a.accepted - driftAllowance) {
        skip = a.accepted - position;
        if (skip >= frames)
            return true;
    } else if (position > a.accepted + driftAllowance) {
        // A gap (a stalled source, a late start): silence up to where these samples belong.
        if (!push(nullptr, int(std::min<int64_t>(position - a.accepted, int64_t(sampleRate) * 10))))
            return false;
    }
    if (!push(samples + size_t(skip) * size_t(ch), frames - int(skip)))
        return false;
    return d->encodeAudio(a, false);
}

bool MovieWriter::flushFragment()
{
    if (!d->headerWritten)
        return false;
    // Packets held back for interleaving first, then the fragment they complete, then out of the
    // file's buffer: a fragment partly in the file is lost whole.
    int r = av_interleaved_write_frame(d->format, nullptr);
    if (r >= 0)
        r = av_write_frame(d->format, nullptr);
    // The first cut writes the movie's header alone; the fragment waits for a second one.
    if (r >= 0 && !d->headerInFile) {
        d->headerInFile = true;
        r = av_write_frame(d->format, nullptr);
    }
    if (r >= 0) {
        avio_flush(d->format->pb);
        r = d->format->pb->error;
    }
    if (r < 0) {
        qCWarning(lcRecording) << "writing a fragment of the movie failed:" << averror(r);
        return false;
    }
    return true;
}

bool MovieWriter::finish()
{
    if (!d->headerWritten)
        return false;
    bool ok = d->encode(d->video, nullptr) && d->writeHeldVideo();
    for (AudioTrack &a : d->audio) {
        if (a.codec)
            ok = d->encodeAudio(a, true) && d->encode(a, nullptr) && ok;
    }
    if (const int r = av_write_trailer(d->format); r < 0) {
        qCWarning(lcRecording) << "cannot finish the movie:" << averror(r);
        ok = false;
    }
    if (const int r = avio_closep(&d->format->pb); r < 0) {
        qCWarning(lcRecording) << "cannot close the movie:" << averror(r);
        ok = false;
    }
    d->headerWritten = false;
    return ok;
}

void MovieWriter::abandon()
{
    if (d->format && d->format->pb) {
        // An I/O context in error writes nothing more, not even when it is closed.
        if (d->format->pb->error >= 0)
            d->format->pb->error = AVERROR_EXIT;
        avio_closep(&d->format->pb);
    }
    d->headerWritten = false;
}
