#pragma once

#include "Recording/RecordedClip.h"

#include <optional>
#include <QPointF>
#include <vector>

// Animates the zoom spans: for any clip time, how far the camera is zoomed in and on which point of
// the recorded area (normalised, top-left origin) it is centred. Aim paths are precomputed per
// span at 60 Hz; a lookup finds the spans whose ramps cover the time by binary search.
class ZoomCamera {
public:
    struct Span {
        double start = 0; // fully zoomed in from here
        double end = 0; // starts to zoom out here
        double scale = 1;
        std::optional<QPointF> focus; // fixed centre; none follows the pointer
        bool operator==(const Span &) const = default;
    };
    struct State {
        double scale = 1;
        QPointF focus{0.5, 0.5};
    };

    static constexpr int sampleRate = 60;
    static constexpr double rampStiffness = 7.5;
    static constexpr double followStiffness = 12;
    static constexpr double followLead = 0.08;
    static constexpr double aimSigma = 0.05;

    // The identity: never zooms.
    ZoomCamera() = default;
    // `track` from smoothedTrack(); `clicks` in any order.
    ZoomCamera(std::vector<Span> spans, const std::vector<QPointF> &track, const std::vector<RecordedEvent> &clicks);
    // The track from the pointer samples, or from the clicks when there are none.
    static ZoomCamera forClip(std::vector<Span> spans, const std::vector<RecordedEvent> &cursor,
                              const std::vector<RecordedEvent> &clicks, double duration);

    const std::vector<Span> &spans() const { return m_spans; }
    const std::vector<std::vector<QPointF>> &paths() const { return m_paths; }

    State state(double t) const;

    static double weight(const Span &span, double t);
    static double ease(double x);
    // Gaussian blur of a point list; the ends repeat the first and last points.
    static std::vector<QPointF> blurred(const std::vector<QPointF> &points, double sigma);
    // Samples linearly interpolated at `rate` per second from 0 to at least `duration`, not clamped.
    static std::vector<QPointF> resampled(const std::vector<RecordedEvent> &samples, double duration, int rate);
    // The pointer at 60 Hz, clamped to the area and blurred.
    static std::vector<QPointF> smoothedTrack(const std::vector<RecordedEvent> &samples, double duration);
    // The aim of one followed span: still inside a margin, dragged at its edge, onto clicks that land
    // away from it, kept inside the area; blurred and put through a critically damped spring. It
    // also covers the zoom-out ramp.
    static std::vector<QPointF> followPath(const std::vector<QPointF> &track,
                                           const std::vector<RecordedEvent> &sortedClicks, const Span &span);

private:
    std::vector<Span> m_spans;
    std::vector<std::vector<QPointF>> m_paths;
    std::vector<size_t> m_byStart; // span indexes by start
    std::vector<double> m_reachUntil; // in that order: the latest ramp end so far
};
