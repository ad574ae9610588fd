/*
 * Moves a recording's tracks and releases from the recording clock to a clip's own time. The
 * shapes are copied whole, since the shape track refers to them by index.
 */
#include "Recording/CursorRecording.h"

namespace {

template <typename T>
std::vector<CursorChange<T>> measuredTrack(const std::vector<CursorChange<T>> &track, double start, double duration)
{
    std::vector<CursorChange<T>> out;
    for (const CursorChange<T> &c : track) {
        const double r = c.time - start;
        // Each change up to the start replaces the one before, so the input must be in ascending
        // time. With start 10, changes at 8, 9.5 and 12 become 0, with the value from 9.5, and 2.
        if (r <= 0)
            out = {CursorChange<T>{0, c.value}};
        else if (r <= duration)
            out.push_back({r, c.value});
    }
    return out;
}

} // namespace

CursorRecording CursorRecording::measured(double start, double duration) const
{
    CursorRecording out;
    out.shapes = shapes;
    out.shape = measuredTrack(shape, start, duration);
    out.hidden = measuredTrack(hidden, start, duration);
    out.scale = measuredTrack(scale, start, duration);
    for (double t : releases) {
        const double r = t - start;
        if (r >= 0 && r <= duration + 1)
            out.releases.push_back(r);
    }
    return out;
}
