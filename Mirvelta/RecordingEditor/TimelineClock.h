#pragma once

#include <QString>

// The editor's time texts: "1:05" and, with tenths, "1:05.3". Negative and undefined times read 0.
namespace TimelineClock {

QString clock(double seconds);
QString preciseClock(double seconds);

} // namespace TimelineClock
