#include "X11ScreenRecorder.h"

#include "EventSound.h"
#include "Logging/Logging.h"
#include "MonotonicClock.h"
#include "MovieFile.h"
#include "MovieWriter.h"
#include "PulseAudioSource.h"
#include "Recording/DroppingQueue.h"
#include "Recording/PointerTrack.h"
#include "Recording/RecordingArea.h"
#include "Recording/RecordingFailure.h"
#include "Recording/VideoEncoding.h"
#include "X11Connection.h"
#include "X11Displays.h"
#include "X11Pixels.h"
#include "X11PointerWatcher.h"
#include "X11Reply.h"
#include "X11ScreenComposer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <thread>
#include <unistd.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int queueDepth = 8;
constexpr size_t convertedDepth = 2;
// Converted frames in use at most: queued, being converted, being encoded and the last one kept.
constexpr size_t converterFrames = convertedDepth + 3;
// Row alignment of converted frames, as wide as the widest SIMD loads.
constexpr int yuvAlign = 64;
constexpr double frameInterval = 1.0 / VideoEncoding::framesPerSecond;
constexpr double shortest = 0.5;
// How much of the recording a crash, a kill or a full disk may take: the movie's fragments are
// closed this often.
constexpr double fragmentSeconds = 1;
// A screen unchanged this long sends no frame that would push the encoder's last ones into the
// movie; they are pushed by sending the last picture again, at most this many times.
constexpr double stillSeconds = 0.5;
constexpr int pushesMost = 120;
// Consecutive failed reads after which the capture counts as stopped by itself.
constexpr int failedReadsToStop = 30;
// Reads between two looks at whether a compositing manager runs.
constexpr int compositorCheck = 30;
// The longest a start waits for the first sound (a monitor's sink plays at most 2 s ahead), and a
// stop for the sound up to the stop time (a few pieces of 10 ms).
constexpr double soundWaitMost = 2.5;
constexpr double soundAfterStopMost = 0.1;

struct FrameFree {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

// A read of the screen, still in its shared-memory segment: converted on a thread of its own, so
// that a slow conversion never makes the capture miss its deadlines and runs beside the encoder.
struct ScreenRead {
    QImage image;
    double time = 0;
};

struct VideoFrame {
    FramePtr frame;
    double time = 0;
};

struct AudioPiece {
    std::vector<float> samples;
    int frames = 0;
    double time = 0;
};

// How long one stage takes per frame, written by the stage's one thread, read by anyone.
class StageTime {
public:
    void add(double seconds)
    {
        const auto ns = uint64_t(seconds * 1e9);
        m_count.fetch_add(1, std::memory_order_relaxed);
        m_total.fetch_add(ns, std::memory_order_relaxed);
        if (ns > m_longest.load(std::memory_order_relaxed))
            m_longest.store(ns, std::memory_order_relaxed);
    }
    ScreenRecorder::Figures::Stage figure() const
    {
        const uint64_t n = m_count.load();
        return {n ? double(m_total.load()) / double(n) / 1e6 : 0, double(m_longest.load()) / 1e6};
    }

private:
    std::atomic<uint64_t> m_count{0}, m_total{0}, m_longest{0};
};

timespec toTimespec(double seconds)
{
    timespec t{};
    t.tv_sec = time_t(seconds);
    t.tv_nsec = long((seconds - double(t.tv_sec)) * 1e9);
    return t;
}

// The arrow drawn when no cursor picture could be read: 12 × 19 points, hot spot at its tip.
QImage arrowPicture()
{
    QImage image(12, 19, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(0.5, 0.5);
    arrow.lineTo(0.5, 16.5);
    arrow.lineTo(4.5, 12.5);
    arrow.lineTo(7.5, 18.5);
    arrow.lineTo(9.5, 17.5);
    arrow.lineTo(6.5, 11.5);
    arrow.lineTo(11.5, 11.5);
    arrow.closeSubpath();
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::black);
    painter.drawPath(arrow);
    return image;
}

} // namespace

struct X11ScreenRecorder::Private {
    ErrorHandler onError;
    Setup setup;
    std::shared_ptr<X11Connection> x;
    std::unique_ptr<X11Pixels> pixels;
    std::unique_ptr<X11ScreenComposer> composer; // the capture thread's once it runs
    SwsContext *sws = nullptr;
    // Converted frames' memory, used again once the encoder let go of it: fresh memory for every
    // frame costs a page fault per 4 KiB, far more than the conversion itself in a virtual machine.
    AVBufferPool *yuvPool = nullptr;
    DroppingQueue<ScreenRead> frames{queueDepth};
    // Converted frames wait here for the encoder; a slow encoder makes `frames` fill and drop.
    DroppingQueue<VideoFrame> converted{convertedDepth};

    std::unique_ptr<X11PointerWatcher> watcher;
    std::unique_ptr<PulseAudioSource> sources[MovieWriter::trackCount];
    std::mutex audioLock;
    std::deque<AudioPiece> pendingAudio[MovieWriter::trackCount];

    std::optional<EventSound::Hush> hush;
    std::thread captureThread;
    std::thread convertThread;
    std::thread recordThread;
    std::atomic<bool> stopCapture{false};
    std::atomic<bool> running{false};
    std::atomic<uint64_t> written{0}, unchanged{0}, late{0};
    std::atomic<double> start{0};
    std::atomic<double> stopTime{0};
    std::atomic<double> begun{0}; // when the capture began
    StageTime readTime, convertTime, encodeTime;
    std::mutex secondsLock;
    std::vector<Figures::Second> seconds;

    // The record thread's own.
    MovieWriter writer;
    FramePtr lastFrame;
    int64_t lastTicks = -1;
    double lastFrameAt = 0; // when the last changed frame was written
    bool pushedLast = false; // the last frame written was the last picture pushed through again
    bool failed = false;
    std::exception_ptr outcome;

    ~Private()
    {
        if (sws)
            sws_freeContext(sws);
        av_buffer_pool_uninit(&yuvPool);
    }

    // The movie is left as far as its last whole fragment, which stop() keeps.
    void fail(const std::exception_ptr &error)
    {
        if (failed)
            return;
        failed = true;
        outcome = error;
        if (onError)
            onError(error, false);
    }

    bool makeConverter()
    {
        sws = sws_alloc_context();
        if (!sws)
            return false;
        av_opt_set_int(sws, "srcw", setup.pixels.width(), 0);
        av_opt_set_int(sws, "srch", setup.pixels.height(), 0);
        av_opt_set_int(sws, "src_format", AV_PIX_FMT_BGR0, 0);
        av_opt_set_int(sws, "dstw", setup.frameSize.width(), 0);
        av_opt_set_int(sws, "dsth", setup.frameSize.height(), 0);
        av_opt_set_int(sws, "dst_format", AV_PIX_FMT_YUV420P, 0);
        av_opt_set_int(sws, "sws_flags", SWS_BICUBIC, 0);
        // Without threads the conversion alone takes a third of a 4K frame's time.
        av_opt_set_int(sws, "threads", std::clamp(int(std::thread::hardware_concurrency()), 1, 8), 0);
        if (sws_init_context(sws, nullptr, nullptr) < 0)
            return false;
        // The default coefficients are BT.601; the movie is tagged BT.709.
        const int *bt709 = sws_getCoefficients(SWS_CS_ITU709);
        if (sws_setColorspaceDetails(sws, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16) < 0)
            return false;
        const int bytes =
            av_image_get_buffer_size(AV_PIX_FMT_YUV420P, setup.frameSize.width(), setup.frameSize.height(), yuvAlign);
        yuvPool = bytes > 0 ? av_buffer_pool_init(size_t(bytes), nullptr) : nullptr;
        return yuvPool != nullptr;
    }

    FramePtr convert(const QImage &image)
    {
        FramePtr src(av_frame_alloc());
        FramePtr dst(av_frame_alloc());
        if (!src || !dst)
            return {};
        src->format = AV_PIX_FMT_BGR0;
        src->width = image.width();
        src->height = image.height();
        src->data[0] = const_cast<uint8_t *>(image.constBits());
        src->linesize[0] = int(image.bytesPerLine());
        // A frame without a buffer reference is copied whole before the conversion; this one
        // refers to the image, which outlives the call.
        src->buf[0] = av_buffer_create(
            src->data[0], size_t(image.sizeInBytes()), [](void *, uint8_t *) {}, nullptr, AV_BUFFER_FLAG_READONLY);
        if (!src->buf[0])
            return {};
        dst->format = AV_PIX_FMT_YUV420P;
        dst->width = setup.frameSize.width();
        dst->height = setup.frameSize.height();
        dst->color_primaries = AVCOL_PRI_BT709;
        dst->color_trc = AVCOL_TRC_BT709;
        dst->colorspace = AVCOL_SPC_BT709;
        dst->color_range = AVCOL_RANGE_MPEG;
        dst->buf[0] = av_buffer_pool_get(yuvPool);
        if (!dst->buf[0]
            || av_image_fill_arrays(dst->data, dst->linesize, dst->buf[0]->data, AV_PIX_FMT_YUV420P, dst->width,
                                    dst->height, yuvAlign)
                   < 0) {
            qCWarning(lcRecording) << "no memory for a converted frame";
            return {};
        }
        if (const int r = sws_scale_frame(sws, dst.get(), src.get()); r < 0) {
            qCWarning(lcRecording) << "a frame could not be converted:" << r;
            return {};
        }
        return dst;
    }

    // The figures of the second of the recording that `at` falls in; secondsLock held.
    Figures::Second &secondOf(double at)
    {
        const auto second = size_t(std::max(0.0, at - begun.load()));
        if (seconds.size() <= second)
            seconds.resize(second + 1);
        return seconds[second];
    }

    void noteRead(double at, size_t depth, bool dropped)
    {
        std::lock_guard lock(secondsLock);
        Figures::Second &second = secondOf(at);
        second.deepest = std::max(second.deepest, depth);
        second.dropped += dropped ? 1 : 0;
    }

    void noteStage(StageTime &stage, double Figures::Second::*longest, double from, double to)
    {
        stage.add(to - from);
        std::lock_guard lock(secondsLock);
        double &ms = secondOf(from).*longest;
        ms = std::max(ms, (to - from) * 1e3);
    }

    // Under a compositing manager the picture is painted from the windows' own pixmaps, ours
    // left out: the recording bar, border, toasts and pins never show in the recording.
    void followCompositor()
    {
        if (X11ScreenComposer::available(*x) == (composer != nullptr))
            return;
        composer = composer ? nullptr : std::make_unique<X11ScreenComposer>(x, *pixels, setup.pixels, qint64(getpid()));
        qCInfo(lcRecording) << (composer ? "a compositing manager runs: our windows are left out of the recording"
                                         : "no compositing manager: the recording shows the screen as it is");
    }

    void capture()
    {
        const uint8_t depth = x->screen()->root_depth;
        double deadline = begun.load();
        QImage last;
        int failedReads = 0;
        for (int read = 1; !stopCapture.load(std::memory_order_relaxed); ++read) {
            const timespec wake = toTimespec(deadline);
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
            if (stopCapture.load(std::memory_order_relaxed))
                break;
            const double now = MonotonicClock::seconds();
            deadline += frameInterval;
            if (deadline < now) {
                // Behind by more than a frame: those deadlines are gone, wait for the next one.
                const double missed = std::floor((now - deadline) / frameInterval) + 1;
                late += uint64_t(missed);
                deadline += missed * frameInterval;
            }
            QImage image = composer ? composer->compose() : QImage();
            if (image.isNull())
                image = pixels->grab(x->root(), setup.pixels, depth);
            const double readDone = MonotonicClock::seconds();
            readTime.add(readDone - now);
            // The server copied the pixels somewhere between the request and its reply; on a busy
            // machine the two can be more than a frame apart.
            const double readAt = (now + readDone) / 2;
            // After the read, where the round trip delays no picture.
            if (read % compositorCheck == 0)
                followCompositor();
            if (image.isNull()) {
                if (++failedReads == failedReadsToStop && onError)
                    onError(std::make_exception_ptr(CaptureFailure(CaptureFailure::displayGone)), false);
                continue;
            }
            failedReads = 0;
            if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
                image = image.convertToFormat(QImage::Format_RGB32);
            // Compared with the last frame queued, not the last read: a frame the full queue
            // dropped is offered again while the screen shows it.
            if (!last.isNull() && last.sizeInBytes() == image.sizeInBytes()
                && std::memcmp(last.constBits(), image.constBits(), size_t(image.sizeInBytes())) == 0) {
                ++unchanged;
                continue;
            }
            const size_t depthBefore = frames.size();
            const bool queued = frames.offer(ScreenRead{image, readAt});
            if (queued)
                last = std::move(image);
            noteRead(readAt, depthBefore, !queued);
        }
    }

    void drainAudio()
    {
        // Sound waits for the first frame, whose time decides where each track begins; what came
        // before it is cut off there.
        if (!failed && lastTicks < 0)
            return;
        std::deque<AudioPiece> pieces[MovieWriter::trackCount];
        {
            std::lock_guard lock(audioLock);
            for (int t = 0; t < MovieWriter::trackCount; ++t)
                pieces[t].swap(pendingAudio[t]);
        }
        if (failed)
            return;
        const double s = start.load();
        // Sound ends with the picture at the stop time, however much a source gave at once.
        const double stop = stopTime.load();
        const int64_t end = std::llround((stop - s) * MovieWriter::sampleRate);
        for (int t = 0; t < MovieWriter::trackCount; ++t) {
            for (const AudioPiece &piece : pieces[t]) {
                const auto position = int64_t(std::llround((piece.time - s) * MovieWriter::sampleRate));
                const int frames = stop > 0 ? int(std::clamp<int64_t>(end - position, 0, piece.frames)) : piece.frames;
                if (!writer.writeAudio(MovieWriter::Track(t), piece.samples.data(), frames, position)) {
                    fail(std::make_exception_ptr(RecordingFailure(RecordingFailure::writerFailed)));
                    return;
                }
            }
        }
    }

    void convertReads()
    {
        while (std::optional<ScreenRead> read = frames.take()) {
            const double before = MonotonicClock::seconds();
            FramePtr frame = convert(read->image);
            noteStage(convertTime, &Figures::Second::convert, before, MonotonicClock::seconds());
            // Its segment back to the pool for the next read.
            read->image = QImage();
            if (frame && !converted.put(VideoFrame{std::move(frame), read->time}))
                break;
        }
        converted.close();
    }

    void writeFrame(VideoFrame item)
    {
        if (failed)
            return;
        if (lastTicks < 0)
            start = item.time;
        int64_t ticks = ticksAt(item.time);
        // Read just before the last picture was pushed through the encoder up to now: right after.
        if (ticks <= lastTicks && pushedLast)
            ticks = lastTicks + 1;
        if (ticks <= lastTicks)
            return;
        const double before = MonotonicClock::seconds();
        if (!writer.writeVideo(item.frame.get(), ticks)) {
            fail(std::make_exception_ptr(RecordingFailure(RecordingFailure::writerFailed)));
            return;
        }
        noteStage(encodeTime, &Figures::Second::encode, before, MonotonicClock::seconds());
        lastTicks = ticks;
        lastFrame = std::move(item.frame);
        lastFrameAt = MonotonicClock::seconds();
        pushedLast = false;
        ++written;
    }

    int64_t ticksAt(double time) const { return std::llround((time - start.load()) * VideoEncoding::ticksPerSecond); }

    // The same picture again, a tick apart up to now, until the frames sent before are in the
    // movie, which then lasts until now as the recording does.
    void pushThroughEncoder(double now)
    {
        const int64_t pushed = lastTicks;
        int64_t ticks = std::max(lastTicks + 1, ticksAt(now) - pushesMost + 1);
        for (int n = 0; n < pushesMost && writer.videoTicksOut() <= pushed; ++n, ++ticks) {
            if (!writer.writeVideo(lastFrame.get(), ticks)) {
                fail(std::make_exception_ptr(RecordingFailure(RecordingFailure::writerFailed)));
                return;
            }
            lastTicks = ticks;
            pushedLast = true;
        }
    }

    void record()
    {
        double fragmentDue = MonotonicClock::seconds() + fragmentSeconds;
        for (;;) {
            bool closed = false;
            std::optional<VideoFrame> item = converted.take(std::chrono::milliseconds(20), &closed);
            drainAudio();
            if (item)
                writeFrame(std::move(*item));
            else if (closed)
                break;
            if (const double now = MonotonicClock::seconds(); now >= fragmentDue) {
                fragmentDue = now + fragmentSeconds;
                if (!failed && lastTicks >= 0) {
                    if (now - lastFrameAt >= stillSeconds)
                        pushThroughEncoder(now);
                    if (!failed && !writer.flushFragment())
                        fail(std::make_exception_ptr(RecordingFailure(RecordingFailure::writerFailed)));
                }
            }
        }
        drainAudio();
        if (failed)
            return;
        if (lastTicks < 0) {
            outcome = std::make_exception_ptr(RecordingFailure(RecordingFailure::nothingRecorded));
            return;
        }
        // The last picture again at the stop time, so a still screen lasts until the stop.
        const int64_t stopTicks = ticksAt(stopTime.load());
        if (stopTicks > lastTicks && writer.writeVideo(lastFrame.get(), stopTicks))
            lastTicks = stopTicks;
        lastFrame.reset();
        // Failing to finish leaves the whole fragments before the end: stop() keeps them.
        if (!writer.finish()) {
            failed = true;
            outcome = std::make_exception_ptr(RecordingFailure(RecordingFailure::writerFailed));
        }
    }

    void startAudio(MovieWriter::Track track)
    {
        const char *device =
            track == MovieWriter::systemSound ? PulseAudioSource::systemSound : PulseAudioSource::microphone;
        auto source = std::make_unique<PulseAudioSource>(
            QString::fromLatin1(device), MovieWriter::channels(track),
            [this, track](const float *samples, int count, double time) {
                AudioPiece piece{
                    std::vector<float>(samples, samples + size_t(count) * size_t(MovieWriter::channels(track))), count,
                    time};
                std::lock_guard lock(audioLock);
                // A record thread that stalls for seconds gets the newest sound, not unbounded memory.
                if (pendingAudio[track].size() < 1000)
                    pendingAudio[track].push_back(std::move(piece));
            });
        if (!source->open())
            return;
        source->start();
        sources[track] = std::move(source);
    }

    // Waits for every source's sound up to `until` (0: any), its times settled: the first frame
    // waits for the sound, so the tracks begin with the picture, and the stop for the sound up to
    // the stop time.
    void waitForSound(double until, double deadline)
    {
        for (int t = 0; t < MovieWriter::trackCount; ++t) {
            if (sources[t] && !sources[t]->waitForSound(until, deadline))
                qCWarning(lcRecording) << (t == MovieWriter::systemSound ? "system sound" : "microphone")
                                       << (until > 0 ? "fell behind: its track ends early"
                                                     : "not heard yet: its track begins with silence");
        }
    }

    // Stops every input; the record thread goes on with what is queued.
    void stopInputs()
    {
        if (watcher)
            watcher->stop();
        stopCapture = true;
        if (captureThread.joinable())
            captureThread.join();
        stopTime = MonotonicClock::seconds();
        waitForSound(stopTime, stopTime + soundAfterStopMost);
        for (auto &source : sources) {
            if (source)
                source->stop();
        }
        hush.reset();
        frames.close();
        if (convertThread.joinable())
            convertThread.join();
        if (recordThread.joinable())
            recordThread.join();
        running = false;
    }
};

X11ScreenRecorder::X11ScreenRecorder(ErrorHandler onError) : d(std::make_unique<Private>())
{
    d->onError = std::move(onError);
}

X11ScreenRecorder::~X11ScreenRecorder()
{
    if (d->running)
        cancel();
}

ScreenRecorder::Setup X11ScreenRecorder::setup(const CaptureTarget &target, const QString &path)
{
    const std::shared_ptr<X11Connection> x = X11Connection::shared();
    if (!x)
        throw CaptureFailure(CaptureFailure::displayGone);
    Setup s;
    s.path = path;
    const QList<DisplayInfo> displays = X11Displays::list(*x);
    if (const CaptureTarget::Display *display = target.asDisplay()) {
        const auto found = std::find_if(displays.begin(), displays.end(),
                                        [&](const DisplayInfo &d) { return d.id == display->displayID; });
        if (found == displays.end())
            throw CaptureFailure(CaptureFailure::displayGone);
        const QRectF points = display->rect.value_or(QRectF(QPointF(0, 0), found->frame.size()));
        const double scale = found->scale;
        s.pixels = QRect(found->pixels.x() + int(std::round(points.x() * scale)),
                         found->pixels.y() + int(std::round(points.y() * scale)),
                         int(std::round(points.width() * scale)), int(std::round(points.height() * scale)))
                       .intersected(found->pixels);
        s.frameSize = RecordingArea::recordedSize(points.size(), scale);
        s.pixelsPerPoint = scale;
    } else {
        xcb_connection_t *c = x->get();
        const xcb_window_t window = target.asWindow()->windowID;
        const X11Reply<xcb_get_geometry_reply_t> g = x11Reply(xcb_get_geometry_reply, c, xcb_get_geometry(c, window));
        const X11Reply<xcb_translate_coordinates_reply_t> t =
            x11Reply(xcb_translate_coordinates_reply, c, xcb_translate_coordinates(c, window, x->root(), 0, 0));
        if (!g || !t)
            throw CaptureFailure(CaptureFailure::windowGone);
        s.pixels = QRect(t->dst_x, t->dst_y, g->width, g->height);
        const auto on = std::find_if(displays.begin(), displays.end(),
                                     [&](const DisplayInfo &d) { return d.pixels.contains(s.pixels.center()); });
        const QRect screen = on != displays.end()
                                 ? on->pixels
                                 : QRect(0, 0, x->screen()->width_in_pixels, x->screen()->height_in_pixels);
        s.pixels = s.pixels.intersected(screen);
        s.frameSize = RecordingArea::recordedSize(QSizeF(s.pixels.size()), 1);
        s.pixelsPerPoint = on != displays.end() ? on->scale : 1;
    }
    if (s.pixels.isEmpty())
        throw CaptureFailure(CaptureFailure::emptyFrame);
    return s;
}

void X11ScreenRecorder::start(const Setup &setup)
{
    d->setup = setup;
    d->x = X11Connection::shared();
    if (!d->x)
        throw CaptureFailure(CaptureFailure::displayGone);
    if (setup.path.isEmpty() || setup.pixels.isEmpty() || setup.frameSize.width() < 2 || setup.frameSize.height() < 2) {
        qCWarning(lcRecording) << "nothing to record into: path" << setup.path << "area" << setup.pixels;
        throw RecordingFailure(RecordingFailure::writerFailed);
    }
    // Every queued read holds its segment, as do the one compared with and the one converted.
    d->pixels = std::make_unique<X11Pixels>(d->x, std::chrono::seconds(20), queueDepth + 3);
    // The converter reads the pixels as BGR0.
    d->pixels->setKeepsTopByte(true);
    const double soundFrom = MonotonicClock::seconds();
    if (setup.systemSound)
        d->startAudio(MovieWriter::systemSound);
    if (setup.microphone)
        d->startAudio(MovieWriter::microphone);
    // The encoder warms up beside the reader and the converter: all three spend their start-up
    // on first touches of fresh memory.
    std::future<QString> encoderReady = std::async(std::launch::async, [p = d.get()] {
        QString error;
        if (!p->writer.open(p->setup.path, p->setup.frameSize, p->sources[MovieWriter::systemSound] != nullptr,
                            p->sources[MovieWriter::microphone] != nullptr, &error))
            return error;
        return p->writer.warmUp() ? QString() : QStringLiteral("the video encoder failed on its first frames");
    });
    // Segments attached now, not between the first deadlines, where each costs a round trip
    // that makes the read later than its time stamp.
    std::vector<QImage> warm;
    warm.reserve(queueDepth + 3);
    for (int i = 0; i < queueDepth + 3; ++i)
        warm.push_back(d->pixels->grab(d->x->root(), setup.pixels, d->x->screen()->root_depth));
    const bool converting = d->makeConverter();
    if (converting) {
        // Before the first deadline: the converter's threads started, every segment's pages mapped
        // here too (the first reading of each costs a fault per page), and as many converted
        // frames in memory as can be in use at once.
        std::deque<FramePtr> converted;
        for (const QImage &image : warm) {
            converted.push_back(d->convert(image));
            if (converted.size() > converterFrames)
                converted.pop_front();
        }
    }
    warm.clear();
    const QString error = encoderReady.get();
    if (!converting || !error.isEmpty()) {
        if (!converting)
            qCWarning(lcRecording) << "no frame converter for" << setup.pixels.size() << "to" << setup.frameSize;
        else
            qCWarning(lcRecording) << "cannot write" << setup.path << ":" << error;
        for (auto &source : d->sources)
            source.reset();
        QFile::remove(setup.path);
        throw RecordingFailure(RecordingFailure::writerFailed);
    }
    d->waitForSound(0, soundFrom + soundWaitMost);
    d->watcher = std::make_unique<X11PointerWatcher>(d->x, setup.pixels, setup.pixelsPerPoint);
    d->running = true;
    d->hush.emplace();
    d->recordThread = std::thread([p = d.get()] { p->record(); });
    d->convertThread = std::thread([p = d.get()] { p->convertReads(); });
    d->watcher->start();
    d->followCompositor();
    d->begun = MonotonicClock::seconds();
    d->captureThread = std::thread([p = d.get()] { p->capture(); });
}

RecordedClip X11ScreenRecorder::stop()
{
    if (!d->running)
        throw RecordingFailure(RecordingFailure::nothingRecorded);
    d->stopInputs();
    const QString path = d->setup.path;
    // A writer that failed (a full disk) leaves what it wrote before: that part is kept.
    if (d->failed) {
        d->writer.abandon();
        if (!MovieFile::cutToWhole(path)) {
            QFile::remove(path);
            std::rethrow_exception(d->outcome);
        }
    } else if (d->outcome) {
        QFile::remove(path);
        std::rethrow_exception(d->outcome);
    }
    const double start = d->start.load();
    const std::optional<MovieFile::Info> stored = MovieFile::read(path);
    double duration = stored ? stored->duration : 0;
    if (!(duration > 0) && !d->failed)
        duration = std::max(0.0, d->stopTime.load() - start);
    if (duration < shortest) {
        QFile::remove(path);
        if (d->failed)
            std::rethrow_exception(d->outcome);
        throw RecordingFailure(RecordingFailure::tooShort);
    }
    if (d->failed)
        qCWarning(lcRecording) << "the writer failed; kept the first" << duration << "seconds of" << path;
    RecordedClip clip;
    clip.path = path;
    clip.pixelSize = QSizeF(d->setup.frameSize);
    clip.duration = duration;
    const PointerTrack &track = d->watcher->track();
    clip.clicks = PointerTrack::shifted(track.clicks(), start, duration);
    clip.cursor = PointerTrack::shifted(track.cursor(), start, duration);
    clip.pointer = d->watcher->looks().measured(start, duration);
    if (clip.pointer.shapes.empty()) {
        if (std::optional<CursorShape> arrow = X11PointerWatcher::shape(arrowPicture(), QPoint(1, 1))) {
            clip.pointer.shapes.push_back(std::move(*arrow));
            clip.pointer.shape = {{0, 0}};
        }
    } else if (clip.pointer.shape.empty()) {
        clip.pointer.shape = {{0, 0}};
    }
    if (clip.pointer.scale.empty())
        clip.pointer.scale = {{0, d->setup.pixelsPerPoint}};
    // The first look is read a moment after the first frame: it is the look at the start.
    for (double *first : {&clip.pointer.shape.front().time, &clip.pointer.scale.front().time})
        *first = 0;
    if (!clip.pointer.hidden.empty())
        clip.pointer.hidden.front().time = 0;
    qCInfo(lcRecording).nospace() << "recording finished: " << duration << " s, clicks: " << clip.clicks.size();
    return clip;
}

void X11ScreenRecorder::cancel()
{
    if (d->running)
        d->stopInputs();
    if (!d->setup.path.isEmpty())
        QFile::remove(d->setup.path);
}

ScreenRecorder::Figures X11ScreenRecorder::figures() const
{
    Figures f;
    f.offered = d->frames.offered();
    f.dropped = d->frames.dropped();
    f.written = d->written;
    f.unchanged = d->unchanged;
    f.late = d->late;
    f.read = d->readTime.figure();
    f.convert = d->convertTime.figure();
    f.encode = d->encodeTime.figure();
    std::lock_guard lock(d->secondsLock);
    f.seconds = d->seconds;
    return f;
}

QSize X11ScreenRecorder::pixelSize() const { return d->setup.frameSize; }

double X11ScreenRecorder::sessionStart() const { return d->start.load(); }
