/*
 * Collects clicks and pointer positions as fractions of the recorded area, and cuts them to a
 * clip's time span. Positions are stored through normalised(), so nothing is kept until setArea()
 * has given an area with a positive size.
 */
#include "Recording/PointerTrack.h"

bool PointerTrack::normalised(QPointF at, double now, RecordedEvent &event) const
{
    if (!(m_area.width() > 0 && m_area.height() > 0))
        return false;
    event = {now, (at.x() - m_area.left()) / m_area.width(), (at.y() - m_area.top()) / m_area.height()};
    return true;
}

void PointerTrack::click(double now, QPointF at)
{
    RecordedEvent event;
    if (normalised(at, now, event))
        m_clicks.push_back(event);
}

void PointerTrack::sample(double now, QPointF at)
{
    RecordedEvent event;
    if (!normalised(at, now, event))
        return;
    m_cursor.push_back(event);
    // Set only when a sample is really stored, so moves dropped by the rate limit do not push the
    // next one back.
    m_lastSample = now;
}

void PointerTrack::move(double now, QPointF at)
{
    const double gap = now - m_lastSample;
    if (gap < moveInterval)
        return;
    // With the last sample at 1.0 s and a move at 2.0 s, the old position is repeated at about
    // 1.983 s. Without it, linear interpolation would show a slow glide over the whole second.
    if (gap > 2 * moveInterval && !m_cursor.empty()) {
        RecordedEvent rest = m_cursor.back();
        rest.time = now - moveInterval;
        m_cursor.push_back(rest);
    }
    sample(now, at);
}

std::vector<RecordedEvent> PointerTrack::shifted(const std::vector<RecordedEvent> &events, double start,
                                                 double duration)
{
    std::vector<RecordedEvent> out;
    for (RecordedEvent e : events) {
        e.time -= start;
        if (e.time >= 0 && e.time <= duration)
            out.push_back(e);
    }
    return out;
}

QRectF PointerTrack::fitted(QRectF r, double aspect)
{
    if (!(aspect > 0) || !(r.width() > 0) || !(r.height() > 0))
        return r;
    // Only one side grows, so `r` stays covered: 200 × 100 at aspect 1 becomes 200 × 200, and at
    // aspect 4 it becomes 400 × 100.
    if (aspect < r.width() / r.height()) {
        const double h = r.width() / aspect;
        return {r.left(), r.center().y() - h / 2, r.width(), h};
    }
    const double w = aspect * r.height();
    return {r.center().x() - w / 2, r.top(), w, r.height()};
}
