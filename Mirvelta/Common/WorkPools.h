#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <QDeadlineTimer>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <type_traits>

// The app's background work runs on these pools, started with runTask. Results come back to the
// GUI thread through QFuture::then(context, ...); work never waits for the GUI thread.
namespace WorkPools {

// Reading the screen and the window list: the threads mostly wait for the X server.
QThreadPool &capture();
// Encoding pictures for the clipboard and for command replies: one thread per core.
QThreadPool &encoding();
// Writing captures to files, one at a time in the order asked.
QThreadPool &output();

// At quit: waits for the capture, encoding and output pools in that order (what is captured is
// encoded, what is encoded is written), all within `deadline`. Work still running then is left to
// the process's exit; false when there was some. The pools stay usable.
bool shutDown(QDeadlineTimer deadline);
// The deadline the quit gave shutDown; forever until then.
QDeadlineTimer shutDownDeadline();
// Once the quit path is done, the rest of the exit (destructors that wait for their threads) gets
// what is left of `deadline`, at least a moment; then `end` (by default _exit) ends the process
// with `code`, after removing the temporaries of saves still running. Nothing for no deadline.
void endProcessBy(QDeadlineTimer deadline, int code, std::function<void(int)> end = {});

} // namespace WorkPools

// Runs blocking work on a pool and hands back a future. Unlike QtConcurrent::run, a thrown error
// reaches the continuations as it was thrown (a CaptureFailure stays a CaptureFailure), so the
// controller's error routine can tell its kinds apart.
// `settled`, when given, runs on the worker once the future has finished and its continuations
// were handed on.
template <typename Work>
auto runTask(QThreadPool &pool, Work work, std::function<void()> settled = {}) -> QFuture<std::invoke_result_t<Work>>
{
    using T = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    pool.start([promise, work = std::move(work), settled = std::move(settled)]() mutable {
        try {
            if constexpr (std::is_void_v<T>)
                work();
            else
                promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
        if (settled)
            settled();
    });
    return future;
}

// A future that has already failed with `error`.
template <typename T> QFuture<T> failedTask(std::exception_ptr error)
{
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.setException(std::move(error));
    promise.finish();
    return future;
}
