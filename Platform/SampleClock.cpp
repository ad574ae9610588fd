#include "SampleClock.h"

#include <algorithm>

void SampleClock::observe(double now, int64_t ready)
{
    // Were the newest sample taken just now, the first would be this old; a piece read late only
    // makes it later, so the earliest value over a while is the device's own timing.
    const double first = now - double(m_count + ready) / m_rate;
    if (!m_anchored || !settled() || first < m_anchor - resync) {
        m_anchor = m_anchored ? std::min(m_anchor, first) : first;
        m_anchored = true;
        m_windowLow = first;
        m_windowEnd = now + window;
        return;
    }
    m_windowLow = std::min(m_windowLow, first);
    if (now < m_windowEnd)
        return;
    if (m_windowLow > m_anchor + resync)
        m_anchor = m_windowLow;
    m_windowLow = first;
    m_windowEnd = now + window;
}

double SampleClock::next(int64_t frames)
{
    const double time = m_anchor + double(m_count) / m_rate;
    m_count += frames;
    return time;
}

bool SampleClock::settled() const { return double(m_count) >= settle * m_rate; }
