/*
 * Waits by looking at a condition every few milliseconds until it holds or a deadline passes.
 */
#include "Threads/BoundedWait.h"

#include <algorithm>
#include <limits>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace BoundedWait {

namespace {
constexpr int lookEvery = 5; // ms
} // namespace

int msecsLeft(QDeadlineTimer deadline)
{
    if (deadline.isForever())
        return -1;
    // Clamped because the remaining time is 64-bit, while the result is an int.
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, std::numeric_limits<int>::max()));
}

bool block(QDeadlineTimer deadline, const std::function<bool()> &done)
{
    // The condition is tested before the deadline, so finished work counts even when time is up.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(lookEvery);
    }
    return true;
}

bool runEvents(QDeadlineTimer deadline, const std::function<bool()> &done)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    look.start(lookEvery);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Asked again, as the loop also ends on the deadline.
    return done();
}

} // namespace BoundedWait
