#pragma once
// Time that passes only when the test says so: timers made here fire, in the order of their
// deadlines, inside advance().
#include "Common/OneShotTimer.h"

#include <algorithm>
#include <chrono>
#include <vector>

class ManualClock {
public:
    OneShotTimerFactory timers()
    {
        return [this] { return std::make_unique<Timer>(*this); };
    }

    void advance(std::chrono::milliseconds by)
    {
        const auto end = m_now + by;
        // A timeout may start, stop or destroy timers: look again after each one.
        for (;;) {
            auto due = std::min_element(m_timers.begin(), m_timers.end(),
                                        [](const Timer *a, const Timer *b) { return a->rank() < b->rank(); });
            if (due == m_timers.end() || !(*due)->active || (*due)->deadline > end)
                break;
            Timer *timer = *due;
            m_now = timer->deadline;
            timer->active = false;
            if (timer->onTimeout)
                timer->onTimeout();
        }
        m_now = end;
    }

private:
    struct Timer final : OneShotTimer {
        explicit Timer(ManualClock &clock) : clock(clock) { clock.m_timers.push_back(this); }
        ~Timer() override { std::erase(clock.m_timers, this); }
        void start(std::chrono::milliseconds duration) override
        {
            deadline = clock.m_now + duration;
            active = true;
        }
        void stop() override { active = false; }
        bool isActive() const override { return active; }
        // Inactive timers sort last.
        std::chrono::milliseconds rank() const { return active ? deadline : std::chrono::milliseconds::max(); }

        ManualClock &clock;
        std::chrono::milliseconds deadline{0};
        bool active = false;
    };

    std::chrono::milliseconds m_now{0};
    std::vector<Timer *> m_timers;
};
