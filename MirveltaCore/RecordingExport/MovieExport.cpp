#include "RecordingExport/MovieExport.h"

#include "Logging/Logging.h"
#include "Recording/RecordingFailure.h"
#include "RecordingExport/FrameConversion.h"
#include "RecordingExport/FramePool.h"
#include "RecordingExport/MovieDecoder.h"
#include "RecordingExport/RecordingCompositor.h"
#include "RecordingExport/SoundMix.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/buffer.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int frameRate = 60;
constexpr int sampleRate = SoundMix::sampleRate;

struct OutputCloser {
    void operator()(AVFormatContext *c) const
    {
        if (c && !(c->oformat->flags & AVFMT_NOFILE))
            avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;
using FrameConversion::averror;
using FrameConversion::Codec;
using FrameConversion::Converter;
using FrameConversion::Frame;
using FrameConversion::Packet;

[[noreturn]] void fail(const char *what, int code = 0)
{
    if (code)
        qCWarning(lcRecording) << "export:" << what << averror(code);
    else
        qCWarning(lcRecording) << "export:" << what;
    throw RecordingFailure(RecordingFailure::exportFailed);
}

void check(int code, const char *what)
{
    if (code < 0)
        fail(what, code);
}

using Clock = std::chrono::steady_clock;
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }
int64_t nanosecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
}

// A decoded frame in the size the renderer wants it, converted once by whichever drawing needs it
// first (large frames: by the loop that hands them out, ahead of the drawing): frames are drawn
// side by side, and one source frame often serves several of them.
struct SourcePicture {
    SourcePicture(Frame decoded, QSize wanted) : frame(std::move(decoded)), size(wanted) {}

    const QImage &image(std::atomic<int64_t> &nanoseconds)
    {
        std::call_once(m_once, [&] {
            const auto began = Clock::now();
            // A scaler per drawing thread, on that thread alone: frames already run side by side, and
            // the shape changes with every frame of a zoom.
            thread_local Converter toRgb(1);
            m_image = FrameConversion::toImage(toRgb, frame.get(), size, FramePool::image(size));
            if (m_image.isNull())
                fail("cannot convert a frame");
            // A decoded frame has no transparency: said so, it is copied rather than blended.
            m_image.reinterpretAsFormat(QImage::Format_RGB32);
            frame.reset();
            nanoseconds += nanosecondsSince(began);
        });
        return m_image;
    }

    Frame frame;
    const QSize size;

private:
    std::once_flag m_once;
    QImage m_image;
};

// Bounded hand-over between two stages; `abort` wakes both sides for good.
template <typename T> class Handover {
public:
    explicit Handover(size_t depth) : m_depth(depth) {}
    bool push(T value, std::stop_token stop)
    {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait(lock, stop, [&] { return m_aborted || m_items.size() < m_depth; }) || m_aborted)
            return false;
        m_items.push_back(std::move(value));
        m_changed.notify_all();
        return true;
    }
    // Nothing once closed and drained, or aborted.
    std::optional<T> pop()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_aborted || m_closed || !m_items.empty(); });
        if (m_aborted || m_items.empty())
            return std::nullopt;
        T value = std::move(m_items.front());
        m_items.pop_front();
        m_changed.notify_all();
        return value;
    }
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }
    void abort()
    {
        std::lock_guard lock(m_mutex);
        m_aborted = true;
        m_changed.notify_all();
    }

private:
    const size_t m_depth;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<T> m_items;
    bool m_closed = false;
    bool m_aborted = false;
};

// The recorded sound of [start, start + length), mixed. Sound that is declared but cannot be read
// fails the export: a silent movie is not a success.
std::vector<float> mixedSound(const QString &path, const std::vector<int> &streams, double start, double length,
                              const std::stop_token &stop)
{
    SoundMix sound(path, streams, start);
    const auto total = size_t(std::llround(length * sampleRate));
    std::vector<float> mix;
    mix.reserve(total * 2);
    for (size_t done = 0; done < total; done += sampleRate) {
        if (stop.stop_requested())
            throw MovieExport::Cancelled{};
        sound.read(std::min<size_t>(sampleRate, total - done), mix);
    }
    if (!sound.everyTrackHeard())
        fail("the recording's sound could not be read");
    return mix;
}

// A frame being composited and, once drawn, the same in the encoder's planes: the drawing job
// converts it, side by side with the other frames, so the encoder's thread only encodes. Drawn
// without planes: the frame could not be drawn.
struct Drawn {
    QFuture<QImage> image;
    std::shared_ptr<Frame> planes;
};

// The encoder's planes of a frame size in one block each, recycled: fresh ones every frame cost a
// page fault per 4 KB on first write. The encoder copies a frame in, so a block comes back once the
// frame is sent.
class PlanesPool {
public:
    explicit PlanesPool(QSize size)
        : m_size(size), m_lumaStride(align(size.width())), m_chromaStride(align((size.width() + 1) / 2)),
          m_lumaBytes(size_t(m_lumaStride) * size_t(size.height())),
          m_chromaBytes(size_t(m_chromaStride) * size_t((size.height() + 1) / 2)),
          // Room past the end for the encoder's vector reads, as the library's own frames have.
          m_pool(av_buffer_pool_init(m_lumaBytes + 2 * m_chromaBytes + 64, nullptr))
    {}
    // Null without memory (logged) or for an image of another size (the encoder fails the export on it).
    Frame planes(const QImage &image) const
    {
        if (image.size() != m_size)
            return nullptr;
        Frame yuv(av_frame_alloc());
        if (yuv && m_pool) {
            yuv->format = AV_PIX_FMT_YUV420P;
            yuv->width = image.width();
            yuv->height = image.height();
            yuv->color_primaries = AVCOL_PRI_BT709;
            yuv->color_trc = AVCOL_TRC_BT709;
            yuv->colorspace = AVCOL_SPC_BT709;
            yuv->color_range = AVCOL_RANGE_MPEG;
            yuv->buf[0] = av_buffer_pool_get(m_pool.get());
        }
        if (!yuv || !yuv->buf[0]) {
            qCWarning(lcRecording) << "export: no memory for a frame's planes";
            return nullptr;
        }
        yuv->data[0] = yuv->buf[0]->data;
        yuv->data[1] = yuv->data[0] + m_lumaBytes;
        yuv->data[2] = yuv->data[1] + m_chromaBytes;
        yuv->linesize[0] = m_lumaStride;
        yuv->linesize[1] = yuv->linesize[2] = m_chromaStride;
        FrameConversion::toYuv420(image, yuv.get());
        return yuv;
    }

private:
    static int align(int bytes) { return (bytes + 63) & ~63; }
    struct Uninit {
        // The blocks still out are freed when they come back.
        void operator()(AVBufferPool *p) const { av_buffer_pool_uninit(&p); }
    };
    QSize m_size;
    int m_lumaStride, m_chromaStride;
    size_t m_lumaBytes, m_chromaBytes;
    std::unique_ptr<AVBufferPool, Uninit> m_pool;
};

struct Encoder {
    Codec codec;
    AVStream *stream = nullptr;
};

// Hands what the encoder has ready to `take`, in the stream's time base.
template <typename Take> void drainPackets(const Encoder &e, Take &&take)
{
    for (;;) {
        Packet packet(av_packet_alloc());
        if (!packet)
            fail("no memory for a packet");
        const int got = avcodec_receive_packet(e.codec.get(), packet.get());
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            return;
        check(got, "cannot encode");
        av_packet_rescale_ts(packet.get(), e.codec->time_base, e.stream->time_base);
        packet->stream_index = e.stream->index;
        take(std::move(packet));
    }
}

void writePacket(AVFormatContext *out, Packet &packet)
{
    check(av_interleaved_write_frame(out, packet.get()), "cannot write the movie");
}

// The file gets its packets in the order it always did, the whole sound first, then the pictures;
// but the sound is made beside the pictures, and the pictures encoded before it is done wait here
// (a second of sound takes about 40 ms to make, so only the first few do).
class PacketOrder {
public:
    PacketOrder(AVFormatContext *out, std::future<std::vector<Packet>> sound) : m_out(out), m_sound(std::move(sound)) {}
    void picture(Packet packet)
    {
        if (m_sound.valid() && m_sound.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            finish();
        if (m_sound.valid())
            m_held.push_back(std::move(packet));
        else
            writePacket(m_out, packet);
    }
    // Waits for the sound when it is still being made; rethrows its failure.
    void finish()
    {
        if (m_sound.valid())
            for (Packet &p : m_sound.get())
                writePacket(m_out, p);
        for (Packet &p : m_held)
            writePacket(m_out, p);
        m_held.clear();
    }

private:
    AVFormatContext *m_out;
    std::future<std::vector<Packet>> m_sound;
    std::vector<Packet> m_held;
};

// Above this many pixels a frame is large: the encoder and the compositor trade speed for memory.
constexpr int64_t largeFrame = int64_t(2560) * 1440;
bool isLarge(QSize size) { return int64_t(size.width()) * size.height() > largeFrame; }

// Frames drawn side by side. One frame's passes keep only some of the cores busy, and the encoder
// takes the frames in turn: at fullHD, with three drawn at once it waited for them nearly a third
// of its time, with six under a fifth, and nine were no faster. But each one drawing holds
// canvases and a source of their sizes: with a 4K canvas or a 4K source about 100 MB a frame, so
// two at once from a 4K source took a 4K export past 1 GB, and four a fullHD one to 950 MB.
int framesDrawnAtOnce(QSize canvas, QSize source)
{
    if (isLarge(canvas))
        return isLarge(source) ? 1 : 2;
    return isLarge(source) ? 3 : 6;
}

Encoder addVideo(AVFormatContext *out, QSize size, bool hevc)
{
    Encoder e{MovieExport::openVideoEncoder(size, hevc, out->oformat->flags & AVFMT_GLOBALHEADER),
              avformat_new_stream(out, nullptr)};
    if (!e.stream)
        fail("no memory for the video stream");
    AVCodecContext *c = e.codec.get();
    check(avcodec_parameters_from_context(e.stream->codecpar, c), "cannot describe the video stream");
    e.stream->time_base = c->time_base;
    e.stream->avg_frame_rate = c->framerate;
    return e;
}

Encoder addAudio(AVFormatContext *out)
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        fail("no AAC encoder");
    Encoder e{Codec(avcodec_alloc_context3(codec)), avformat_new_stream(out, nullptr)};
    if (!e.codec || !e.stream)
        fail("no memory for the audio encoder");
    AVCodecContext *c = e.codec.get();
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = sampleRate;
    c->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    c->bit_rate = 192000;
    c->time_base = {1, sampleRate};
    if (out->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    check(avcodec_open2(c, codec, nullptr), "cannot open the audio encoder");
    check(avcodec_parameters_from_context(e.stream->codecpar, c), "cannot describe the audio stream");
    e.stream->time_base = c->time_base;
    return e;
}

std::vector<Packet> encodeSound(const Encoder &e, const std::vector<float> &mix)
{
    std::vector<Packet> packets;
    auto keep = [&packets](Packet p) { packets.push_back(std::move(p)); };
    const size_t total = mix.size() / 2;
    const auto step = size_t(e.codec->frame_size > 0 ? e.codec->frame_size : 1024);
    for (size_t at = 0; at < total; at += step) {
        Frame f(av_frame_alloc());
        f->format = AV_SAMPLE_FMT_FLTP;
        f->sample_rate = sampleRate;
        av_channel_layout_copy(&f->ch_layout, &e.codec->ch_layout);
        f->nb_samples = int(std::min(step, total - at));
        check(av_frame_get_buffer(f.get(), 0), "no memory for sound");
        auto *left = reinterpret_cast<float *>(f->data[0]);
        auto *right = reinterpret_cast<float *>(f->data[1]);
        for (int i = 0; i < f->nb_samples; ++i) {
            left[i] = mix[(at + size_t(i)) * 2];
            right[i] = mix[(at + size_t(i)) * 2 + 1];
        }
        f->pts = int64_t(at);
        check(avcodec_send_frame(e.codec.get(), f.get()), "cannot encode sound");
        drainPackets(e, keep);
    }
    check(avcodec_send_frame(e.codec.get(), nullptr), "cannot finish the sound");
    drainPackets(e, keep);
    return packets;
}

} // namespace

FrameConversion::Codec MovieExport::openVideoEncoder(QSize size, bool hevc, bool globalHeader)
{
    const AVCodec *codec = avcodec_find_encoder_by_name(hevc ? "libx265" : "libx264");
    if (!codec)
        fail(hevc ? "no HEVC encoder" : "no H.264 encoder");
    Codec made(avcodec_alloc_context3(codec));
    if (!made)
        fail("no memory for the video encoder");
    AVCodecContext *c = made.get();
    c->width = size.width();
    c->height = size.height();
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = {1, frameRate};
    c->framerate = {frameRate, 1};
    c->gop_size = 2 * frameRate;
    c->thread_count = 0;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_range = AVCOL_RANGE_MPEG;
    if (globalHeader)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (hevc) {
        av_opt_set(c->priv_data, "preset", "fast", 0);
        av_opt_set(c->priv_data, "crf", "20", 0);
        av_opt_set(c->priv_data, "x265-params", "log-level=error", 0);
        c->codec_tag = MKTAG('h', 'v', 'c', '1');
    } else {
        av_opt_set(c->priv_data, "preset", "veryfast", 0);
        av_opt_set(c->priv_data, "crf", "18", 0);
        av_opt_set(c->priv_data, "profile", "high", 0);
        // Without B-frames the encoder's frame threads wait far less on one another: twice the
        // frames a second on screen content, in files of about the same size. Quarter-pixel motion
        // refined once: screens mostly move by whole pixels; a fifth less processor time.
        if (isLarge(size)) {
            // A 4K frame costs the encoder about 50 ms of processor time: three threads cap it below
            // real time however idle the machine, and each thread more holds another ~60 MB: six, with
            // two frames drawn at once, took a 4K export past 1 GB.
            c->thread_count = 4;
            av_opt_set(c->priv_data, "x264-params", "bframes=0:subme=1:rc-lookahead=4", 0);
        } else {
            // Three quarters of the cores, at most six: the library's own choice (one and a half
            // per core) leaves the drawing less room and its frame threads wait on one another.
            c->thread_count = std::clamp(int(std::thread::hardware_concurrency()) * 3 / 4, 2, 6);
            av_opt_set(c->priv_data, "x264-params", "bframes=0:subme=1", 0);
        }
    }
    check(avcodec_open2(c, codec, nullptr), "cannot open the video encoder");
    return made;
}

double MovieExport::fraction() const
{
    if (m_finished.load())
        return 1;
    const int total = m_total.load();
    // The last step (moving the index to the front) follows the last frame.
    return total > 0 ? std::min(0.99, double(m_done.load()) / total) : 0;
}

void MovieExport::run(const QString &source, std::optional<Range> range, RecordingRenderer renderer, const QString &to,
                      std::stop_token stop)
{
    // The recycled frames of this run are not kept once it ends.
    struct Trim {
        ~Trim() { FramePool::trim(); }
    } trim;
    m_done = 0;
    m_total = 0;
    m_finished = false;
    m_timings = {};
    const QByteArray target = QFile::encodeName(to);
    Output out;
    bool created = false;
    auto discard = [&] {
        out.reset();
        if (created && ::unlink(target.constData()) != 0 && errno != ENOENT)
            qCWarning(lcRecording) << "export: cannot remove the unfinished movie" << to << strerror(errno);
    };
    try {
        if (stop.stop_requested())
            throw Cancelled{};
        MovieDecoder movie;
        // Two threads: decoding is a small share of the work, and each thread holds frames of its own.
        if (!movie.open(source, 2))
            fail("cannot read the raw movie's video");
        const std::vector<int> soundStreams = movie.soundStreams();
        const double clipLength = movie.duration();
        double start = 0, end = clipLength;
        if (range) {
            start = std::clamp(range->start, 0.0, clipLength);
            end = std::clamp(range->end, start, clipLength);
            renderer.setTimeOffset(start);
        }
        const double length = end - start;
        const int frames = int(std::ceil(length * frameRate - 1e-6));
        if (frames <= 0)
            fail("nothing to export");
        m_total = frames + frames / 50 + 1;

        auto shared = std::make_shared<const RecordingRenderer>(renderer);
        const QSize canvas = shared->canvasSize();
        const bool large = isLarge(canvas);
        AVFormatContext *rawOut = nullptr;
        check(avformat_alloc_output_context2(&rawOut, nullptr, "mp4", target.constData()), "cannot make an MP4");
        out.reset(rawOut);
        Encoder picture = addVideo(out.get(), canvas, shared->scene().layout.usesHEVC());
        std::optional<Encoder> sound;
        if (!soundStreams.empty())
            sound = addAudio(out.get());
        check(avio_open(&out->pb, target.constData(), AVIO_FLAG_WRITE), "cannot create the movie file");
        created = true;
        AVDictionary *options = nullptr;
        av_dict_set(&options, "movflags", "+faststart", 0);
        const int header = avformat_write_header(out.get(), &options);
        av_dict_free(&options);
        check(header, "cannot start the movie");

        // A stop, or a failure of the pictures, stops the sound too.
        std::stop_source soundStop;
        const std::stop_callback forwardStop(stop, [&soundStop] { soundStop.request_stop(); });
        double soundSeconds = 0;
        std::future<std::vector<Packet>> soundPackets;
        if (sound)
            soundPackets = std::async(std::launch::async, [&soundSeconds, &encoder = *sound, source, soundStreams,
                                                           start, length, token = soundStop.get_token()] {
                const auto began = Clock::now();
                std::vector<Packet> packets =
                    encodeSound(encoder, mixedSound(source, soundStreams, start, length, token));
                soundSeconds = since(began);
                return packets;
            });
        PacketOrder order(out.get(), std::move(soundPackets));
        struct StopSound {
            std::stop_source &s;
            ~StopSound() { s.request_stop(); }
        } stopSound{soundStop};

        // Frames go to the compositor in order, as many drawn at once as the queue holds; the
        // encoder takes the results in the same order.
        std::atomic<int64_t> composeNanoseconds{0}, convertNanoseconds{0}, planesNanoseconds{0};
        const auto encoderPlanes = std::make_shared<const PlanesPool>(canvas);
        // Each frame drawn spreads its passes over all cores too. The loop below converts the sources
        // of large frames, ahead of the drawing.
        const int drawing = framesDrawnAtOnce(canvas, movie.size());
        RecordingCompositor compositor(drawing);
        // And one more waiting, its source converted, so that a worker never waits for the loop.
        Handover<Drawn> composed(size_t(drawing) + 1);
        std::exception_ptr encoderFailure;
        std::thread encoding([&] {
            try {
                for (int64_t k = 0;; ++k) {
                    const auto waited = Clock::now();
                    std::optional<Drawn> next = composed.pop();
                    if (!next)
                        break;
                    next->image.waitForFinished();
                    m_timings.encoderWait += since(waited);
                    if (next->image.isCanceled() && stop.stop_requested())
                        break;
                    if (next->image.isCanceled() || !*next->planes || (*next->planes)->width != canvas.width()
                        || (*next->planes)->height != canvas.height())
                        fail("a frame could not be drawn");
                    AVFrame *yuv = next->planes->get();
                    const auto began = Clock::now();
                    yuv->pts = k;
                    check(avcodec_send_frame(picture.codec.get(), yuv), "cannot encode a frame");
                    drainPackets(picture, [&order](Packet p) { order.picture(std::move(p)); });
                    m_timings.encode += since(began);
                    ++m_done;
                }
                if (!stop.stop_requested()) {
                    check(avcodec_send_frame(picture.codec.get(), nullptr), "cannot finish the video");
                    drainPackets(picture, [&order](Packet p) { order.picture(std::move(p)); });
                    order.finish();
                }
            } catch (...) {
                encoderFailure = std::current_exception();
                composed.abort();
            }
        });
        // Whatever ends the loop, the encoder is stopped and joined before anything is torn down.
        struct Join {
            std::thread &t;
            Handover<Drawn> &h;
            RecordingCompositor &c;
            bool finished = false;
            ~Join()
            {
                if (!finished) {
                    c.cancelAll();
                    h.abort();
                }
                if (t.joinable())
                    t.join();
            }
        } join{encoding, composed, compositor};

        // The next decoded frame (the one at or before `at` when given), or nothing at the end.
        auto decodeNext = [&](std::optional<double> at = std::nullopt) {
            const auto began = Clock::now();
            std::optional<MovieDecoder::Decoded> f = at ? movie.frameAt(*at) : movie.next();
            m_timings.decode += since(began);
            if (!f && movie.failed())
                fail("cannot decode the raw movie");
            return f;
        };
        std::optional<MovieDecoder::Decoded> current,
            upcoming = decodeNext(start > 0 ? std::optional(start) : std::nullopt);
        std::shared_ptr<SourcePicture> picked;
        int currentSerial = 0, pickedSerial = -1;
        for (int k = 0; k < frames; ++k) {
            if (stop.stop_requested())
                throw Cancelled{};
            const double movieTime = double(k) / frameRate;
            // The last frame at or before the time; the first one when the clip starts later.
            while (upcoming && (!current || upcoming->time <= start + movieTime + 1e-9)) {
                current = std::move(upcoming);
                ++currentSerial;
                upcoming = decodeNext();
            }
            if (current) {
                const QSize size = shared->workingSize(QSize(current->frame->width, current->frame->height), movieTime);
                if (pickedSerial != currentSerial || picked->size != size) {
                    picked = std::make_shared<SourcePicture>(Frame(av_frame_clone(current->frame.get())), size);
                    if (!picked->frame)
                        fail("no memory for a frame");
                    pickedSerial = currentSerial;
                    if (large)
                        picked->image(convertNanoseconds);
                }
            }
            auto planes = std::make_shared<Frame>();
            QFuture<QImage> frame = compositor.request(
                [&composeNanoseconds, &convertNanoseconds, &planesNanoseconds, shared, picked, planes, movieTime,
                 encoderPlanes] {
                    try {
                        auto began = Clock::now();
                        const QImage image = picked ? picked->image(convertNanoseconds) : QImage();
                        began = Clock::now();
                        QImage drawn = shared->renderFrame(image, movieTime);
                        composeNanoseconds += nanosecondsSince(began);
                        began = Clock::now();
                        if (!drawn.isNull())
                            *planes = encoderPlanes->planes(drawn);
                        planesNanoseconds += nanosecondsSince(began);
                        // Only the planes wait for the encoder: the canvas goes back to the pool now.
                        return QImage();
                    } catch (const RecordingFailure &) {
                        return QImage(); // logged; the encoder fails the export on it
                    }
                });
            const auto pushed = Clock::now();
            if (!composed.push(Drawn{frame, planes}, stop))
                break;
            m_timings.handOutWait += since(pushed);
        }
        composed.close();
        join.finished = !stop.stop_requested();
        if (encoding.joinable())
            encoding.join();
        m_timings.compose = double(composeNanoseconds.load()) / 1e9;
        m_timings.convertIn = double(convertNanoseconds.load()) / 1e9;
        m_timings.convertOut = double(planesNanoseconds.load()) / 1e9;
        if (encoderFailure)
            std::rethrow_exception(encoderFailure);
        if (stop.stop_requested())
            throw Cancelled{};
        m_timings.audio = soundSeconds; // the encoder has waited for the sound by now
        check(av_write_trailer(out.get()), "cannot finish the movie");
        if (out->pb)
            check(avio_closep(&out->pb), "cannot close the movie");
        out.reset();
        m_finished = true;
    } catch (...) {
        discard();
        throw;
    }
}
