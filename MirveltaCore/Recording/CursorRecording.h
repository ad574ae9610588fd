#pragma once

#include <algorithm>
#include <QImage>
#include <QPointF>
#include <vector>

// One timed value of a look track; it holds from `time` until the next change.
template <typename T> struct CursorChange {
    double time = 0;
    T value{};
    bool operator==(const CursorChange &) const = default;
};

// One cursor appearance, drawn `oversample` times its point size with a 20-pixel margin and shadow.
// `hotSpot` is in the pixels of `image`, top-left origin.
struct CursorShape {
    static constexpr double oversample = 8;
    QImage image;
    QPointF hotSpot;
};

// The cursor's looks over a recording: which shape shows, whether typing hides it, at what scale
// (recorded pixels per cursor point) and when a button was released. Tracks are in ascending time.
struct CursorRecording {
    std::vector<CursorShape> shapes;
    std::vector<CursorChange<int>> shape;
    std::vector<CursorChange<bool>> hidden;
    std::vector<CursorChange<double>> scale;
    std::vector<double> releases;

    // The tracks relative to `start` and cut to the clip: the last change at or before the start is
    // carried to 0, changes after `duration` go; releases keep one second of slack after the end.
    CursorRecording measured(double start, double duration) const;
};

namespace CursorTrack {

// Index of the last change at or before `t` (binary search); -1 when there is none.
template <typename T> qsizetype lastAtOrBefore(const std::vector<CursorChange<T>> &track, double t)
{
    const auto it = std::upper_bound(track.begin(), track.end(), t,
                                     [](double time, const CursorChange<T> &c) { return time < c.time; });
    return qsizetype(it - track.begin()) - 1;
}

// The value showing at `t`: the last change at or before it, the first change before all of them,
// `fallback` for an empty track.
template <typename T> T valueAt(const std::vector<CursorChange<T>> &track, double t, T fallback)
{
    if (track.empty())
        return fallback;
    const qsizetype k = lastAtOrBefore(track, t);
    return track[size_t(std::max<qsizetype>(k, 0))].value;
}

} // namespace CursorTrack
