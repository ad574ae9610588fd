#pragma once

// A frame source that replays frames at 24 a second on a thread of its own, or hands them over
// one by one when the test pushes them. A loaded machine may stitch slower than that: frames are
// then turned away by the full queue, as a screen's would be, so tests hold each position a while. Its configuration and start can be held back or fail.
#include "Scrolling/FrameSource.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <QList>
#include <QPromise>
#include <thread>

class ReplaySource : public FrameSource {
public:
    struct Shared {
        std::mutex lock;
        Sink sink;
        bool started = false;
        bool stopped = false;
        std::atomic<int> stops{0};
    };

    Setup setup{QSize(400, 300), std::nullopt, 1};
    std::exception_ptr configureError;
    bool holdConfigure = false;
    bool holdStart = false;
    QList<QImage> frames; // replayed at 24 Hz once started, the last one until stopped
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::shared_ptr<QPromise<Setup>> configured;
    std::shared_ptr<QPromise<void>> started;

    // A test that ends before its stop (a failed assertion) must not wait for good on the replay.
    ~ReplaySource() override
    {
        {
            std::lock_guard l(shared->lock);
            shared->stopped = true;
        }
        join();
    }

    QFuture<Setup> configure(const CaptureTarget &) override
    {
        configured = std::make_shared<QPromise<Setup>>();
        configured->start();
        if (configureError)
            configured->setException(configureError);
        else if (!holdConfigure)
            configured->addResult(setup);
        if (configureError || !holdConfigure)
            configured->finish();
        return configured->future();
    }
    QFuture<void> start(int framesPerSecond, Sink sink) override
    {
        {
            std::lock_guard l(shared->lock);
            shared->sink = std::move(sink);
            shared->started = true;
        }
        if (!frames.isEmpty()) {
            m_thread = std::thread([s = shared, frames = frames, framesPerSecond] {
                auto next = std::chrono::steady_clock::now();
                // As a screen does, the last picture goes on until the stream stops.
                for (qsizetype i = 0;; i = std::min(i + 1, frames.size() - 1)) {
                    std::this_thread::sleep_until(next);
                    next += std::chrono::microseconds(1'000'000 / framesPerSecond);
                    std::lock_guard l(s->lock);
                    if (s->stopped)
                        return;
                    s->sink.frame(frames[i]);
                }
            });
        }
        started = std::make_shared<QPromise<void>>();
        started->start();
        if (!holdStart)
            started->finish();
        return started->future();
    }
    QFuture<void> stop() override
    {
        {
            std::lock_guard l(shared->lock);
            shared->stopped = true;
        }
        ++shared->stops;
        join();
        return QtFuture::makeReadyFuture();
    }
    // From the test's thread, as the source's thread would.
    void push(const QImage &frame)
    {
        std::lock_guard l(shared->lock);
        if (!shared->stopped && shared->sink.frame)
            shared->sink.frame(frame);
    }

private:
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    std::thread m_thread;
};
