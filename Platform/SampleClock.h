#pragma once

#include <cstdint>

// The monotonic time of sound read from a device in pieces. A sample's time follows from its place
// in the count of samples, anchored to the monotonic clock over the first `settle` seconds of sound,
// so the jitter of when each piece is read never moves a sample. Afterwards the anchor moves only
// when the device's clock has run away from the monotonic one (drift, samples lost) by more than
// `resync`: at once when sound comes that early, over a whole window when it comes that late, since
// reads are late by their own jitter; the writer then pads or cuts the track there, once.
class SampleClock {
public:
    static constexpr double settle = 0.1;
    static constexpr double window = 1.0;
    static constexpr double resync = 0.010;

    explicit SampleClock(int rate) : m_rate(rate) {}

    // At `now` (monotonic seconds) `ready` samples wait to be read beyond those counted by next().
    void observe(double now, int64_t ready);
    // The time of the first of the next `frames` samples, which are counted then.
    double next(int64_t frames);
    // Whether the anchor has settled: only a runaway moves it from here on.
    bool settled() const;

private:
    const int m_rate;
    int64_t m_count = 0;
    bool m_anchored = false;
    double m_anchor = 0; // the time of the first sample
    double m_windowEnd = 0;
    double m_windowLow = 0;
};
