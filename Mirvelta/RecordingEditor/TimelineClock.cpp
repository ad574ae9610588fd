/*
 * Formats seconds as minutes and seconds, with minutes running past 59, so 3600 reads 60:00.
 */
#include "RecordingEditor/TimelineClock.h"

#include <cmath>

namespace TimelineClock {

namespace {
double nonNegative(double seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0; }
} // namespace

QString clock(double seconds)
{
    // Whole seconds are cut, not rounded: 65.9 reads 1:05.
    const auto s = static_cast<long long>(std::floor(nonNegative(seconds)));
    return QString::asprintf("%lld:%02lld", s / 60, s % 60);
}

QString preciseClock(double seconds)
{
    // Rounded once in tenths, so 59.96 carries into the minutes.
    const auto n = static_cast<long long>(std::round(nonNegative(seconds) * 10));
    // For 59.96, n is 600, which gives 1:00.0.
    return QString::asprintf("%lld:%02lld.%lld", n / 600, n / 10 % 60, n % 10);
}

} // namespace TimelineClock
