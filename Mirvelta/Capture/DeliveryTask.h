#pragma once

#include <exception>
#include <memory>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <type_traits>

// Runs blocking work on a pool and hands back a future. Unlike QtConcurrent::run, a thrown error
// reaches the continuations as it was thrown (a CaptureFailure stays a CaptureFailure), so the
// controller's error routine can tell its kinds apart.
template <typename Work> auto runTask(QThreadPool &pool, Work work) -> QFuture<std::invoke_result_t<Work>>
{
    using T = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    pool.start([promise, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<T>)
                work();
            else
                promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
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
