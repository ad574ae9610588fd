#pragma once

#include "Recording/RecordedClip.h"

#include <optional>
#include <QPointF>
#include <vector>

// The pointer of one clip at 240 Hz, smoothed except around presses, where it stays on the raw
// track so the drawn cursor lands on what was clicked. Normalised, top-left origin.
class CursorPath {
public:
    static constexpr int sampleRate = 240;

    // Nothing for a clip without pointer samples or without a positive duration.
    static std::optional<CursorPath> make(const RecordedClip &clip, double smoothing);

    double smoothing() const { return m_smoothing; }
    // ceil(duration × 240) + 1 points, from time 0.
    const std::vector<QPointF> &points() const { return m_points; }
    // Linear between the two neighbouring samples; the ends hold.
    QPointF point(double t) const;

private:
    double m_smoothing = 0;
    std::vector<QPointF> m_points;
};
