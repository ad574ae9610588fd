/*
 * One worker thread owns the PulseAudio connection, the stream and the mix, and feeds sound to the
 * server in a polling loop. Other threads leave a numbered order under the mutex and wake the
 * loop; the worker picks up the newest order, drops the old stream and opens a mix at the new
 * position. Each round then tops up the server's buffer and publishes how far playback has got,
 * paired with the monotonic time of that reading. The clock is worked out from that pair, so
 * asking for it never touches PulseAudio. A failure is final: the worker goes on taking orders but
 * plays nothing more.
 */
#include "PreviewSound.h"

#include "Logging/Logging.h"
#include "MonotonicClock.h"
#include "Recording/RecordingFailure.h"
#include "RecordingExport/SoundMix.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

constexpr int rate = SoundMix::sampleRate;
// Little enough sound ahead that a pause or seek is heard at once.
constexpr pa_usec_t bufferedUs = 80000;
// A sink that has not played the first sample by then is taken as not playing at all.
constexpr double startLimit = 2;
// The clock runs on from the last reading (one every 10 ms) for at most this long: a sink that
// stalls stops the picture within a frame, and its next reading moves the clock back less than one.
constexpr double extrapolation = 0.015;

} // namespace

// The main loop belongs to the sound's thread; the other threads leave orders and read the clock.
struct PreviewSound::Loop {
    pa_mainloop *loop = pa_mainloop_new();
    // pa_mainloop_wakeup() is lost unless the loop is already polling; an eventfd stays readable
    // until the loop has seen it, whenever it was written.
    int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

    // Guards the four fields below, which are all that the worker and the calling threads exchange
    // here.
    std::mutex mutex;
    bool stopping = false;
    quint64 order = 0; // incremented by every start and stop
    // Empty when the newest order is a stop.
    std::optional<double> orderStart;
    // The last reading: movie time heard at a monotonic time.
    std::optional<std::pair<double, double>> reading;

    Loop()
    {
        if (wake >= 0) {
            pa_mainloop_api *api = pa_mainloop_get_api(loop);
            // Reading the eventfd sets its count back to zero; left unread, it would stay readable
            // and the loop would spin. Several writes may merge into one wake-up, which loses
            // nothing because the order number, not the count, tells the worker what is new.
            api->io_new(api, wake, PA_IO_EVENT_INPUT,
                        [](pa_mainloop_api *, pa_io_event *, int fd, pa_io_event_flags_t, void *) {
                            eventfd_t count = 0;
                            eventfd_read(fd, &count);
                        },
                        nullptr);
        } else {
            qCWarning(lcPlatform) << "preview sound: no eventfd -" << strerror(errno);
        }
    }
    // The loop goes first because its io event still watches the descriptor. By now the worker has
    // been joined and has released the context that used this loop.
    ~Loop()
    {
        pa_mainloop_free(loop);
        if (wake >= 0)
            close(wake);
    }
    Loop(const Loop &) = delete;
    Loop &operator=(const Loop &) = delete;

    void wakeUp() const
    {
        if (wake >= 0)
            eventfd_write(wake, 1);
        else
            pa_mainloop_wakeup(loop);
    }
};

// The loop exists before the thread starts, since run() uses it from its first line.
PreviewSound::PreviewSound(QString path, std::vector<int> streams)
    : m_path(std::move(path)), m_streams(std::move(streams)), m_loop(std::make_unique<Loop>())
{
    m_thread = std::thread([this] { run(); });
}

// The flag is set before the wake-up, so the woken worker is sure to see it. The join waits for
// the round in progress to end, and only then may the members go.
PreviewSound::~PreviewSound()
{
    {
        std::lock_guard lock(m_loop->mutex);
        m_loop->stopping = true;
    }
    m_loop->wakeUp();
    m_thread.join();
}

// Only leaves the order and returns; opening the sound happens on the worker. Clearing the reading
// here makes clock() empty at once, so the picture cannot follow the old position until the new
// stream is heard.
void PreviewSound::start(double t)
{
    {
        std::lock_guard lock(m_loop->mutex);
        ++m_loop->order;
        m_loop->orderStart = t;
        m_loop->reading.reset();
    }
    m_loop->wakeUp();
}

void PreviewSound::stop()
{
    {
        std::lock_guard lock(m_loop->mutex);
        // A stop counts as an order too, so that a round already under way cannot publish a
        // reading of the stopped stream.
        ++m_loop->order;
        m_loop->orderStart.reset();
        m_loop->reading.reset();
    }
    m_loop->wakeUp();
}

std::optional<double> PreviewSound::clock() const
{
    std::lock_guard lock(m_loop->mutex);
    if (!m_loop->reading || m_failed.load())
        return std::nullopt;
    const auto [heard, at] = *m_loop->reading;
    // With a reading of 12.000 s taken at 100.000, a call at 100.010 gives 12.010, while one at
    // 100.200 gives 12.015 and stays there until the next reading. The lower bound keeps the
    // result from falling below the reading.
    return heard + std::clamp(MonotonicClock::seconds() - at, 0.0, extrapolation);
}

void PreviewSound::run()
{
    pa_context *context = pa_context_new(pa_mainloop_get_api(m_loop->loop), "Mirvelta");
    pa_stream *stream = nullptr;
    std::unique_ptr<SoundMix> mix;
    double streamStart = 0, streamOpened = 0;
    // The number of the last order taken up; both counters begin at 0, so nothing is opened before
    // the first start().
    quint64 served = 0;
    std::vector<float> piece;
    const auto dropStream = [&] {
        if (stream) {
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
            stream = nullptr;
        }
        mix.reset();
    };
    // Nothing sets the flag back, so clock() stays empty from here on and later orders open no
    // stream. The thread itself keeps running until the destructor stops it.
    const auto fail = [&](const QString &why) {
        qCWarning(lcPlatform) << "preview sound:" << why << "- the preview keeps time without sound";
        m_failed = true;
        dropStream();
    };
    // Connecting only begins here; the rounds below look at the context's state until it is ready
    // or broken.
    if (!context || pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        fail(QStringLiteral("no PulseAudio server"));

    for (;;) {
        std::optional<double> wanted;
        bool changed = false;
        {
            std::lock_guard lock(m_loop->mutex);
            if (m_loop->stopping)
                break;
            if (m_loop->order != served) {
                // Orders between two rounds collapse into the last: after starts at 1, 2 and 3 s,
                // only 3 s is opened.
                served = m_loop->order;
                wanted = m_loop->orderStart;
                changed = true;
            }
        }
        const bool ready = context && pa_context_get_state(context) == PA_CONTEXT_READY;
        if (!m_failed && context && !PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
            fail(QString::fromUtf8(pa_strerror(pa_context_errno(context))));
        if (changed && !m_failed) {
            // Disconnecting without draining throws away what the server still had buffered, which
            // is what makes a pause or seek immediate. After a stop nothing is reopened, and the
            // loop sleeps until the next order.
            dropStream();
            if (wanted) {
                try {
                    mix = std::make_unique<SoundMix>(m_path, m_streams, *wanted);
                    streamStart = *wanted;
                    streamOpened = MonotonicClock::seconds();
                } catch (const RecordingFailure &) {
                    fail(QStringLiteral("the recording's sound cannot be read")); // the cause is logged
                }
            }
        }
        // The stream is made once the server is there, for the latest start.
        if (mix && !stream && ready) {
            pa_sample_spec format{};
            format.format = PA_SAMPLE_FLOAT32LE;
            format.rate = rate;
            format.channels = 2;
            pa_buffer_attr attributes{};
            attributes.maxlength = uint32_t(-1);
            // The length follows from the format set above: at 48 kHz, for instance, 80 ms of
            // stereo floats is 3840 frames of 8 bytes, 30720 bytes.
            attributes.tlength = uint32_t(pa_usec_to_bytes(bufferedUs, &format));
            attributes.prebuf = uint32_t(-1);
            attributes.minreq = uint32_t(-1);
            attributes.fragsize = uint32_t(-1);
            stream = pa_stream_new(context, "recording preview", &format, nullptr);
            // The timing flags keep the stream's time moving between the server's own updates;
            // without them, readings 10 ms apart could repeat the same value.
            const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE
                                                 | PA_STREAM_INTERPOLATE_TIMING);
            if (!stream || pa_stream_connect_playback(stream, nullptr, &attributes, flags, nullptr, nullptr) < 0)
                fail(QString::fromUtf8(pa_strerror(pa_context_errno(context))));
        }
        if (stream && !m_failed) {
            const pa_stream_state_t state = pa_stream_get_state(stream);
            if (!PA_STREAM_IS_GOOD(state)) {
                fail(QString::fromUtf8(pa_strerror(pa_context_errno(context))));
            } else if (state == PA_STREAM_READY) {
                try {
                    // Asks for no more than the server has room for, in whole stereo frames, so
                    // the write does not run ahead of the buffer length chosen above.
                    const size_t frames = pa_stream_writable_size(stream) / (2 * sizeof(float));
                    if (frames > 0) {
                        piece.clear();
                        mix->read(frames, piece);
                        if (pa_stream_write(stream, piece.data(), piece.size() * sizeof(float), nullptr, 0,
                                            PA_SEEK_RELATIVE)
                            < 0)
                            fail(QString::fromUtf8(pa_strerror(pa_context_errno(context))));
                    }
                } catch (const RecordingFailure &) {
                    fail(QStringLiteral("the recording's sound cannot be read on"));
                }
                pa_usec_t heard = 0;
                // The stream is checked again because a failed write above has already dropped it.
                // A time of zero means nothing has been heard yet, so it gives no reading.
                if (stream && pa_stream_get_time(stream, &heard) >= 0 && heard > 0) {
                    std::lock_guard lock(m_loop->mutex);
                    // A new order may have arrived during this round; its cleared reading must not
                    // be filled with the old stream's time. Otherwise a stream started at 12.5 s
                    // with 250000 µs heard gives 12.75 s.
                    if (m_loop->order == served)
                        m_loop->reading = std::make_pair(streamStart + double(heard) / 1e6, MonotonicClock::seconds());
                }
            }
            // Counted from the opening of the mix, so a wait for the server is included. One
            // reading is enough to pass this check for the rest of the stream.
            if (stream && !m_failed && MonotonicClock::seconds() - streamOpened > startLimit) {
                std::unique_lock lock(m_loop->mutex);
                const bool silent = !m_loop->reading && m_loop->order == served;
                lock.unlock();
                if (silent)
                    fail(QStringLiteral("the sound device does not play"));
            }
        }
        // Woken by orders; otherwise a reading every 10 ms while sound plays.
        if (pa_mainloop_prepare(m_loop->loop, stream ? 10 * 1000 : -1) < 0 || pa_mainloop_poll(m_loop->loop) < 0
            || pa_mainloop_dispatch(m_loop->loop) < 0)
            break;
    }
    // The stream goes before its context, and both before the thread ends, because the main loop
    // they are attached to is freed after the join.
    dropStream();
    if (context) {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
}
