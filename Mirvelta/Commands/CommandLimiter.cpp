#include "Commands/CommandLimiter.h"

#include <algorithm>

CaptureConcurrencyLimiter::~CaptureConcurrencyLimiter()
{
    // Waiters left at quit are cancelled, so nothing stays attached to a promise that never ends.
    for (QPromise<void> &waiter : m_waiters) {
        waiter.future().cancel();
        waiter.finish();
    }
}

QFuture<void> CaptureConcurrencyLimiter::acquire()
{
    if (m_active < m_limit) {
        ++m_active;
        return QtFuture::makeReadyFuture();
    }
    m_waiters.emplace_back();
    QPromise<void> &waiter = m_waiters.back();
    waiter.start();
    return waiter.future();
}

void CaptureConcurrencyLimiter::release()
{
    if (!m_waiters.empty()) {
        // The slot passes straight on, so `active` stays as it is.
        QPromise<void> waiter = std::move(m_waiters.front());
        m_waiters.pop_front();
        waiter.finish();
        return;
    }
    m_active = std::max(0, m_active - 1);
}
