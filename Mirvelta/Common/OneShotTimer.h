#pragma once

#include <chrono>
#include <functional>
#include <memory>

// A restartable one-shot timer behind a small interface: the app's runs on the event loop, and a
// test puts a hand-driven one in its place so that time passes without waiting.
class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    // Starts, or starts again from now: `onTimeout` runs once `duration` has passed.
    virtual void start(std::chrono::milliseconds duration) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    std::function<void()> onTimeout;

    // A QTimer on the calling thread's event loop.
    static std::unique_ptr<OneShotTimer> make();
};

using OneShotTimerFactory = std::function<std::unique_ptr<OneShotTimer>()>;
