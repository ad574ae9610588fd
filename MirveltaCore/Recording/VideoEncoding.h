#pragma once

#include <cstdint>
#include <QSize>

// How a raw recording's video is encoded: H.264 at a bit rate that grows with the frame, and an
// x264 preset light enough to keep up with 60 frames a second at that size on a desktop machine.
namespace VideoEncoding {

constexpr int framesPerSecond = 60;
constexpr int keyFrameInterval = 120;
// Ticks per second of the movie's video clock: 1/60 s is 10 ticks.
constexpr int ticksPerSecond = 600;

// w × h × 60 × 0.09 bits per second, kept within 8 and 80 Mb/s.
int64_t averageBitRate(QSize pixels);
// veryfast up to 2.1 megapixels, superfast up to 4.2, ultrafast above.
const char *preset(QSize pixels);
// Encoder threads on a machine of `cores`: at most 6 up to 2.1 megapixels, where they keep up with
// room to spare and each more holds frames in memory; above, as many as x264 takes (0).
int encoderThreads(QSize pixels, int cores);

} // namespace VideoEncoding
