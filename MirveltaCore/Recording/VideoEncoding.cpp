/*
 * Derives encoder settings from the frame's pixel count, so a 1920 × 1080 frame gets about 11.2
 * Mb/s and "veryfast".
 */
#include "Recording/VideoEncoding.h"

#include <algorithm>

namespace VideoEncoding {

int64_t averageBitRate(QSize pixels)
{
    const double rate = double(pixels.width()) * double(pixels.height()) * 60 * 0.09;
    return int64_t(std::clamp(rate, 8'000'000.0, 80'000'000.0));
}

const char *preset(QSize pixels)
{
    const double megapixels = double(pixels.width()) * double(pixels.height()) / 1e6;
    if (megapixels <= 2.1)
        return "veryfast";
    if (megapixels <= 4.2)
        return "superfast";
    return "ultrafast";
}

int encoderThreads(QSize pixels, int cores)
{
    if (double(pixels.width()) * double(pixels.height()) > 2.1e6)
        return 0;
    // Integer arithmetic: 3 cores give 4 threads, 4 or more give 6, and 0 still gives 1.
    return std::clamp(cores * 3 / 2, 1, 6);
}

} // namespace VideoEncoding
