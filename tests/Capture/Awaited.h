#pragma once

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QTimer>
#include <stdexcept>

// The result of a future whose work reports back on the GUI thread: the event loop runs until the
// future ends (at most ten seconds). Rethrows what the work threw.
template <typename T> T awaited(QFuture<T> future)
{
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        loop.exec();
    }
    if (!future.isFinished())
        throw std::runtime_error("the future did not end within ten seconds");
    if constexpr (!std::is_void_v<T>)
        return future.result();
    else
        future.waitForFinished();
}
