/*
 * Backs the timer interface with a single-shot QTimer whose timeout calls whatever onTimeout holds
 * at that moment.
 */
#include "Common/OneShotTimer.h"

#include <QTimer>

namespace {

class EventLoopTimer final : public OneShotTimer {
public:
    EventLoopTimer()
    {
        m_timer.setSingleShot(true);
        // Capturing this needs no context object: m_timer is a member, so the connection ends with
        // it.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (onTimeout)
                onTimeout();
        });
    }
    void start(std::chrono::milliseconds duration) override { m_timer.start(duration); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

std::unique_ptr<OneShotTimer> OneShotTimer::make() { return std::make_unique<EventLoopTimer>(); }
