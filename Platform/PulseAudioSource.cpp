/*
 * Records one PulseAudio device as float samples and hands each piece to a callback together with
 * the time of its first frame. open() connects while the caller waits, start() gives the main loop
 * a thread of its own, and stop() joins that thread before releasing the connection. The read
 * callback runs on whichever thread drives the loop, delivers the samples, and then publishes how
 * far the sound reaches. waitForSound() sleeps on that mark from another thread.
 */
#include "PulseAudioSource.h"

#include "Logging/Logging.h"
#include "MonotonicClock.h"
#include "SampleClock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

namespace {

constexpr int rate = 48000;
constexpr int connectMs = 3000;

} // namespace

// The main loop is driven by the calling thread while connecting, then only by the source's thread.
struct PulseAudioSource::Connection {
    pa_mainloop *loop = pa_mainloop_new();
    pa_context *context = nullptr;
    pa_stream *stream = nullptr;
    int channels = 1;
    PulseAudioSource::Delivery deliver;
    SampleClock clock{rate};
    // Set inside the read callback and looked at by run() after each turn of the loop, which ends
    // the recording.
    bool failed = false;
    std::mutex soundLock;
    std::condition_variable soundCame;
    // Where the sound delivered so far ends, and whether its clock has settled; soundLock held.
    double heardUntil = 0;
    bool settled = false;

    // Also cleans up when open() gives up halfway, so each handle may still be null. The order is
    // stream, context, loop, as each depends on the one after it.
    ~Connection()
    {
        if (stream) {
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
        }
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        pa_mainloop_free(loop);
    }

    // Empties the stream's whole backlog on each call. Delivery happens without the lock, so a
    // slow receiver does not block a thread in waitForSound().
    static void readable(pa_stream *s, size_t, void *self)
    {
        auto *c = static_cast<Connection *>(self);
        const size_t frameBytes = size_t(c->channels) * sizeof(float);
        const size_t ready = pa_stream_readable_size(s);
        if (ready == size_t(-1)) {
            c->failed = true;
            return;
        }
        // The backlog is measured before anything is taken out, so that the clock gets the current
        // time together with all the frames waiting at that time. A stereo frame is 8 bytes, so
        // 3840 bytes count as 480 frames.
        c->clock.observe(MonotonicClock::seconds(), int64_t(ready / frameBytes));
        double end = 0;
        while (pa_stream_readable_size(s) > 0) {
            const void *data = nullptr;
            size_t bytes = 0;
            if (pa_stream_peek(s, &data, &bytes) < 0) {
                c->failed = true;
                return;
            }
            // An empty buffer ends the loop without a drop, since there is no piece to release. A
            // hole has a size but no data, and has to be dropped like any other piece.
            if (bytes == 0)
                break;
            // A hole (no data) takes its place in the count: the writer fills it with silence.
            const int frames = int(bytes / frameBytes);
            const double first = c->clock.next(frames);
            if (data && frames > 0) {
                c->deliver(static_cast<const float *>(data), frames, first);
                // A piece of 480 frames that starts at 5.00 s ends at 5.01 s.
                end = first + double(frames) / rate;
            }
            pa_stream_drop(s);
        }
        // Stays zero when the call brought nothing but holes; the mark then does not move and no
        // one is woken.
        if (end > 0) {
            std::lock_guard lock(c->soundLock);
            c->heardUntil = end;
            c->settled = c->clock.settled();
            c->soundCame.notify_all();
        }
    }

    // Runs the loop until `state()` says ready (1) or failed (-1); false unless it became ready in time.
    template <typename State> bool settle(State state)
    {
        // The limit holds for each call, and open() makes two: one for the context, one for the
        // stream. Polling in slices of 20 ms lets the deadline be noticed even when the server
        // sends nothing.
        const double end = MonotonicClock::seconds() + connectMs / 1000.0;
        while (state() == 0) {
            if (MonotonicClock::seconds() > end || pa_mainloop_prepare(loop, 20 * 1000) < 0
                || pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0)
                return false;
        }
        return state() == 1;
    }
};

PulseAudioSource::PulseAudioSource(QString device, int channels, Delivery deliver)
    : m_device(std::move(device)), m_channels(channels), m_deliver(std::move(deliver))
{}

PulseAudioSource::~PulseAudioSource() { stop(); }

// Blocks until the device's stream is ready. The connection is kept only on full success; on any
// earlier return the local pointer releases whatever was made, and start() then has nothing to
// run.
bool PulseAudioSource::open()
{
    auto c = std::make_unique<Connection>();
    c->channels = m_channels;
    c->deliver = m_deliver;
    c->context = pa_context_new(pa_mainloop_get_api(c->loop), "Mirvelta");
    if (!c->context || pa_context_connect(c->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        qCWarning(lcRecording) << "no sound from" << m_device << ": no PulseAudio server";
        return false;
    }
    const auto failed = [&] {
        qCWarning(lcRecording) << "no sound from" << m_device << ":" << pa_strerror(pa_context_errno(c->context));
        return false;
    };
    const auto contextState = [&] {
        const pa_context_state_t s = pa_context_get_state(c->context);
        // A state that is good but not yet ready counts as still pending, which keeps settle()
        // turning the loop.
        return s == PA_CONTEXT_READY ? 1 : PA_CONTEXT_IS_GOOD(s) ? 0 : -1;
    };
    if (!c->settle(contextState))
        return failed();
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = rate;
    spec.channels = uint8_t(m_channels);
    c->stream = pa_stream_new(c->context, "recording", &spec, nullptr);
    if (!c->stream)
        return failed();
    // The callback keeps a raw pointer to the connection. It stays valid when ownership moves to
    // the member below, because only the pointer moves, not the object.
    pa_stream_set_read_callback(c->stream, &Connection::readable, c.get());
    pa_buffer_attr attributes{};
    attributes.maxlength = uint32_t(-1);
    // Asks for pieces of 10 ms: 480 frames, which is 1920 bytes in mono and 3840 in stereo.
    attributes.fragsize = uint32_t(rate / 100 * m_channels * int(sizeof(float)));
    const QByteArray device = m_device.toUtf8();
    const auto flags = PA_STREAM_ADJUST_LATENCY;
    const auto streamState = [&] {
        const pa_stream_state_t s = pa_stream_get_state(c->stream);
        return s == PA_STREAM_READY ? 1 : PA_STREAM_IS_GOOD(s) ? 0 : -1;
    };
    if (pa_stream_connect_record(c->stream, device.constData(), &attributes, flags) < 0 || !c->settle(streamState))
        return failed();
    m_connection = std::move(c);
    return true;
}

// Does nothing without an opened connection, or when the thread already exists.
void PulseAudioSource::start()
{
    if (m_connection && !m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

// Both times are on the monotonic clock, in seconds. A deadline already past still checks the
// condition once and returns its result. The connection is used throughout the wait, so stop()
// must not run meanwhile.
bool PulseAudioSource::waitForSound(double until, double deadline)
{
    if (!m_connection)
        return false;
    Connection &c = *m_connection;
    std::unique_lock lock(c.soundLock);
    return c.soundCame.wait_for(lock, std::chrono::duration<double>(deadline - MonotonicClock::seconds()),
                                [&] { return c.settled && c.heardUntil >= until; });
}

// The connection is released only after the join, because run() uses it up to its last line. A
// second call finds neither thread nor connection and does nothing, so the destructor can call it
// regardless.
void PulseAudioSource::stop()
{
    if (m_thread.joinable()) {
        m_stop = true;
        pa_mainloop_wakeup(m_connection->loop);
        m_thread.join();
    }
    m_connection.reset();
}

void PulseAudioSource::run()
{
    while (!m_stop.load() && !m_connection->failed) {
        // Blocks until something happens, so the stop flag is seen only after an event or the
        // wake-up from stop().
        if (pa_mainloop_iterate(m_connection->loop, 1, nullptr) < 0)
            break;
    }
    // An ordinary stop leaves the context ready and logs nothing.
    if (m_connection->failed || pa_context_get_state(m_connection->context) != PA_CONTEXT_READY)
        qCWarning(lcRecording) << "sound from" << m_device << "stopped: the stream could not be read";
}
