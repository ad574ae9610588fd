#pragma once

#include <deque>
#include <functional>
#include <QFuture>
#include <QPromise>
#include <stop_token>

// Bounds how many commands do heavy work (capture, text recognition, image files) at once; the
// rest wait in the order they asked. Main thread only, so its fields need no lock.
class CaptureConcurrencyLimiter {
public:
    static constexpr int defaultLimit = 2;

    explicit CaptureConcurrencyLimiter(int limit = defaultLimit) : m_limit(limit) {}
    ~CaptureConcurrencyLimiter();

    // Finished once the caller holds a slot: at once while one is free, else when a release
    // hands one over. A waiter keeps its place until then.
    QFuture<void> acquire();
    // Gives a slot back, straight to the oldest waiter when there is one. Every acquire is
    // paired with exactly one release.
    void release();

    int limit() const { return m_limit; }
    int active() const { return m_active; }
    int waiting() const { return int(m_waiters.size()); }

private:
    int m_limit;
    int m_active = 0;
    std::deque<QPromise<void>> m_waiters;
};

// Whether the client that sent the request still waits for its reply. Absent outside a command.
// `stop` is requested once the client has hung up or its wait for the reply has run out, so long
// work stops early; it is never requested outside a command.
struct CommandSession {
    std::function<bool()> clientWaiting;
    std::stop_token stop{};
};
