#include "Scrolling/ScreenFrameSource.h"

#include "Logging/Logging.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <QtConcurrent>
#include <thread>

struct ScreenFrameSource::Beat {
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;
};

namespace {

// A failing read a few times in a row is a source that has stopped (the display went away).
constexpr int failuresToStop = 3;
// Windows that have just left the region (the selection overlay) are repainted under first.
constexpr std::chrono::milliseconds settle{150};

void run(const std::shared_ptr<ScreenFrameSource::Beat> &beat, const CaptureEngine::Setup &setup,
         std::chrono::nanoseconds interval, const FrameSource::Sink &sink)
{
    auto next = std::chrono::steady_clock::now() + settle;
    int failures = 0;
    std::unique_lock lock(beat->lock);
    beat->wake.wait_until(lock, next, [&] { return beat->stopping; });
    while (!beat->stopping) {
        lock.unlock();
        try {
            CaptureEngine::Shot shot = CaptureEngine::screenshot(setup);
            failures = 0;
            sink.frame(shot.image);
        } catch (const std::exception &e) {
            qCWarning(lcCapture) << "a scrolling frame could not be read:" << e.what();
            if (++failures >= failuresToStop) {
                lock.lock();
                if (!beat->stopping && sink.stopped)
                    sink.stopped(std::current_exception());
                return;
            }
        }
        next += interval;
        const auto now = std::chrono::steady_clock::now();
        // A late beat is not made up for with a burst.
        if (next < now)
            next = now;
        lock.lock();
        beat->wake.wait_until(lock, next, [&] { return beat->stopping; });
    }
}

} // namespace

ScreenFrameSource::ScreenFrameSource() = default;

ScreenFrameSource::~ScreenFrameSource()
{
    if (m_beat) {
        {
            std::lock_guard lock(m_beat->lock);
            m_beat->stopping = true;
        }
        m_beat->wake.notify_all();
        if (m_beat->thread.joinable())
            m_beat->thread.join();
    }
}

QFuture<FrameSource::Setup> ScreenFrameSource::configure(const CaptureTarget &target)
{
    return CaptureEngine::configuration(target, false).then([this](const CaptureEngine::Setup &setup) {
        m_setup = setup;
        // The engine reads only the region: each frame is the region, whole.
        return Setup{setup.crop ? setup.crop->size() : setup.size, std::nullopt, setup.scale};
    });
}

QFuture<void> ScreenFrameSource::start(int framesPerSecond, Sink sink)
{
    if (!m_setup || m_beat)
        return QtFuture::makeReadyFuture();
    m_beat = std::make_shared<Beat>();
    const auto interval = std::chrono::nanoseconds(1'000'000'000 / std::max(1, framesPerSecond));
    m_beat->thread = std::thread(
        [beat = m_beat, setup = *m_setup, interval, sink = std::move(sink)] { run(beat, setup, interval, sink); });
    return QtFuture::makeReadyFuture();
}

QFuture<void> ScreenFrameSource::stop()
{
    if (!m_beat)
        return QtFuture::makeReadyFuture();
    const std::shared_ptr<Beat> beat = std::exchange(m_beat, nullptr);
    {
        std::lock_guard lock(beat->lock);
        beat->stopping = true;
    }
    beat->wake.notify_all();
    // The read in progress ends on its own; the GUI thread does not wait for it.
    return QtConcurrent::run([beat] {
        if (beat->thread.joinable())
            beat->thread.join();
    });
}
