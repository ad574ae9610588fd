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
// The raw movie's container: an index per fragment, each fragment's offsets its own, cut where the
// writer asks; a file cut off anywhere plays up to its last whole fragment. The movie's header
// waits for the first fragment, when the sound encoder's lead-in is known: written up front, it
// could not say so, and every frame would be placed that much late.
constexpr const char *rawMovieFlags = "empty_moov+delay_moov+default_base_moof+frag_custom";

// w × h × 60 × 0.09 bits per second, kept within 8 and 80 Mb/s.
int64_t averageBitRate(QSize pixels);
// veryfast up to 2.1 megapixels, superfast up to 4.2, ultrafast above.
const char *preset(QSize pixels);
// Encoder threads on a machine of `cores`: at most 6 up to 2.1 megapixels, where they keep up with
// room to spare and each more holds frames in memory; above, as many as x264 takes (0).
int encoderThreads(QSize pixels, int cores);

} // namespace VideoEncoding
