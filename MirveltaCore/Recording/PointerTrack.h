#pragma once

#include "Recording/RecordedClip.h"

#include <QPointF>
#include <QRectF>
#include <vector>

// The clicks and pointer samples of one recording, on the monotonic clock while recording and
// moved onto the movie's clock at stop. Positions are global points, top-left origin, normalised to
// the recorded area and not clamped.
class PointerTrack {
public:
    static constexpr double moveInterval = 1.0 / 60;
    static constexpr double restInterval = 0.2;

    void setArea(QRectF area) { m_area = area; }
    QRectF area() const { return m_area; }

    void click(double now, QPointF at);
    // A pointer move: at most one sample per 1/60 s; after a pause longer than 1/30 s the last
    // position is repeated 1/60 s before now, so the pointer rests until just before it moved.
    void move(double now, QPointF at);
    // A sample whatever the rate (the resting pointer's five a second).
    void sample(double now, QPointF at);
    // Seconds since the last position sample; large before the first.
    double sinceLastSample(double now) const { return now - m_lastSample; }

    const std::vector<RecordedEvent> &clicks() const { return m_clicks; }
    const std::vector<RecordedEvent> &cursor() const { return m_cursor; }

    // Events relative to `start`, those outside 0…duration left out, order kept.
    static std::vector<RecordedEvent> shifted(const std::vector<RecordedEvent> &events, double start, double duration);
    // The smallest rectangle of `aspect` (width ÷ height) that holds `r`, with the same centre.
    static QRectF fitted(QRectF r, double aspect);

private:
    bool normalised(QPointF at, double now, RecordedEvent &event) const;

    QRectF m_area;
    std::vector<RecordedEvent> m_clicks;
    std::vector<RecordedEvent> m_cursor;
    double m_lastSample = -1e300;
};
