/*
 * Holds the editor's state in plain fields and answers TimelineModel from them, so widgets and
 * actions can be tested without a recording or a player. Base segments and edits are kept apart:
 * an edit is stored by segment id, and segments() lays the edits over the base at every read.
 * State changes made through the methods end in changed(), which observe() passes on. Tests then
 * read back the state, the call log or the counters. Fields that a test sets directly, such as
 * m_trimEnd, send no signal.
 */
#pragma once

#include "RecordingEditor/TimelineModel.h"

#include <algorithm>
#include <QPromise>

// An editor model in memory that keeps the real model's rules for seeking, trimming and zoom
// edits, and writes down what the timeline and the controls called.
class TimelineFakeModel : public QObject, public TimelineModel {
    Q_OBJECT
public:
    explicit TimelineFakeModel(double duration = 10)
    {
        m_clip.duration = duration;
        m_clip.pixelSize = QSizeF(1600, 1000);
        m_trimEnd = duration;
    }

    // The receiver is the connection's context, so the callback stops when it is destroyed.
    QMetaObject::Connection observe(QObject *receiver, std::function<void()> onChange) override
    {
        return connect(this, &TimelineFakeModel::changed, receiver, std::move(onChange));
    }

    RecordedClip &mutableClip() { return m_clip; }
    const RecordedClip &clip() const override { return m_clip; }
    double duration() const override { return m_clip.duration; }
    double currentTime() const override { return m_currentTime; }
    double trimStart() const override { return m_trimStart; }
    double trimEnd() const override { return m_trimEnd; }
    bool isPlaying() const override { return m_playing; }
    QList<QImage> filmstrip() const override { return m_filmstrip; }

    void addSegment(const ZoomSegment &s)
    {
        m_base.append(s);
        emit changed();
    }
    // Drops the base segment alone: its edit and a selection that names it stay.
    void removeSegment(int id)
    {
        m_base.removeIf([id](const ZoomSegment &s) { return s.id == id; });
        emit changed();
    }
    QList<ZoomSegment> segments() const override
    {
        QList<ZoomSegment> out;
        for (ZoomSegment s : m_base) {
            const ZoomEdit e = m_edits.value(s.id);
            s.start = e.start.value_or(s.start);
            s.end = e.end.value_or(s.end);
            out.append(s);
        }
        // Edits can reorder the zooms, so sorting comes after them; equal starts keep the order
        // they were added in.
        std::stable_sort(out.begin(), out.end(), [](auto &a, auto &b) { return a.start < b.start; });
        return out;
    }
    std::optional<int> selectedSegment() const override { return m_selected; }
    void setSelectedSegment(std::optional<int> id) override
    {
        m_selected = id;
        emit changed();
    }
    RecordingLook look() const override { return m_look; }
    void setLook(const RecordingLook &look) override
    {
        previousLook = m_look;
        m_look = look;
        emit changed();
    }
    ZoomPlanner::Edits edits() const override { return m_edits; }
    void setEdits(const ZoomPlanner::Edits &edits) override
    {
        ++editWrites;
        m_edits = edits;
        emit changed();
    }
    std::optional<double> exportProgress() const override { return std::nullopt; }
    QString exportedFile() const override { return exported; }

    void seek(double time, bool playWhenDone) override
    {
        // The log keeps the requested time, the playhead the one held inside the trim;
        // playWhenDone does not start playback here.
        calls << QStringLiteral("seek %1 %2").arg(time).arg(playWhenDone);
        m_currentTime = std::clamp(time, m_trimStart, m_trimEnd);
        emit changed();
    }
    // Sets the playhead unclamped and unlogged, so a test can put it outside the trim or even the
    // clip.
    void setCurrentTime(double t)
    {
        m_currentTime = t;
        emit changed();
    }
    void pause() override
    {
        calls << QStringLiteral("pause");
        m_playing = false;
        emit changed();
    }
    void togglePlay() override
    {
        calls << QStringLiteral("togglePlay");
        m_playing = !m_playing;
        emit changed();
    }
    void setTrimStart(double time) override
    {
        // At least 0.5 s stays: with the trim end at 8, a request for 9.5 gives 7.5. The new trim
        // is stored before the seek, which clamps to it.
        m_trimStart = std::clamp(time, 0.0, m_trimEnd - 0.5);
        seek(m_trimStart, false);
    }
    void setTrimEnd(double time) override
    {
        m_trimEnd = std::clamp(time, m_trimStart + 0.5, duration());
        seek(m_trimEnd, false);
    }

    bool isActive(const ZoomSegment &s) const override
    {
        return !isRemoved(s) && (s.isManual() || m_look.zoom.enabled);
    }
    bool isRemoved(const ZoomSegment &s) const override { return m_edits.value(s.id).removed; }
    double scale(const ZoomSegment &s) const override { return m_edits.value(s.id).scale.value_or(m_look.zoom.scale); }
    // The free span around s: from the latest end among zooms that start before it to the earliest
    // start among the others, skipping removed ones. For 2–4 s with a neighbour at 6–7 s it is 0
    // to 6.
    std::pair<double, double> room(const ZoomSegment &s) const override
    {
        double lo = 0, hi = duration();
        for (const ZoomSegment &o : segments()) {
            if (o.id == s.id || isRemoved(o))
                continue;
            if (o.start < s.start)
                lo = std::max(lo, o.end);
            else
                hi = std::min(hi, o.start);
        }
        // The span is widened to cover s itself, so limits taken from it still hold when a
        // neighbour overlaps s.
        return {std::min(lo, s.start), std::max(hi, s.end)};
    }
    void move(const ZoomSegment &s, double time) override
    {
        const auto [lo, hi] = room(s);
        ZoomEdit e = m_edits.value(s.id);
        // Moving 2–4 s to 9 s in a room ending at 6 gives min(9, 4): it becomes 4–6, the length
        // kept.
        e.start = std::max(lo, std::min(time, hi - s.length()));
        e.end = *e.start + s.length();
        store(s.id, e);
    }
    void setStart(double time, const ZoomSegment &s) override
    {
        ZoomEdit e = m_edits.value(s.id);
        // The end stays put: an end of 4 s lets the start go no later than 3.7.
        e.start = std::max(room(s).first, std::min(time, s.end - ZoomPlanner::minimumLength));
        e.end = s.end;
        store(s.id, e);
    }
    void setEnd(double time, const ZoomSegment &s) override
    {
        ZoomEdit e = m_edits.value(s.id);
        e.end = std::min(std::max(time, s.start + ZoomPlanner::minimumLength), room(s).second);
        e.start = s.start;
        store(s.id, e);
    }
    std::optional<ZoomSegment> addZoom(double time) override
    {
        calls << QStringLiteral("addZoom %1").arg(time);
        // The full zoom begins after the ramp: asked at 8 s, the target is 8.7.
        const double s0 = time + ZoomPlanner::rampIn;
        QList<ZoomSegment> visible;
        for (const ZoomSegment &s : segments())
            if (!isRemoved(s))
                visible.append(s);
        // A time on a zoom, or a target inside one, selects that zoom: 5.8 s aims at 6.5, within
        // 6–7.
        for (const ZoomSegment &s : visible)
            if ((s.shownStart() <= time && time <= s.shownEnd() && s.start < s0 && time < s.end)
                || (s.start <= s0 && s0 <= s.end)) {
                setSelectedSegment(s.id);
                return std::nullopt;
            }
        double prevEnd = 0, nextStart = duration();
        for (const ZoomSegment &s : visible) {
            if (s.end <= s0)
                prevEnd = std::max(prevEnd, s.end);
            if (s.start >= s0)
                nextStart = std::min(nextStart, s.start);
        }
        if (nextStart - prevEnd < ZoomPlanner::minimumLength) {
            ++beeps;
            return std::nullopt;
        }
        ZoomSegment made;
        made.id = m_nextManual++;
        // Pulled left if too little room follows: asked at 9.5 s with 10 as the limit, the target
        // 10.2 becomes 9.7 and the end 10.
        made.start = std::max(prevEnd, std::min(s0, nextStart - ZoomPlanner::minimumLength));
        made.end = std::min(made.start + m_look.zoom.holdSeconds, nextStart);
        m_base.append(made);
        // Selection and focus are set without their setters, so observers hear one changed() with
        // the zoom complete, and editWrites does not rise.
        m_selected = made.id;
        ZoomEdit e;
        e.focus = pointer(made.start);
        m_edits[made.id] = e;
        emit changed();
        return made;
    }
    void deleteSegment(const ZoomSegment &s) override
    {
        calls << QStringLiteral("delete %1").arg(s.id);
        if (s.isManual()) {
            // The edit goes first, because removeSegment() sends changed().
            m_edits.remove(s.id);
            removeSegment(s.id);
        } else {
            setRemoved(true, s);
        }
    }
    void setRemoved(bool removed, const ZoomSegment &s) override
    {
        calls << QStringLiteral("setRemoved %1 %2").arg(removed).arg(s.id);
        ZoomEdit e = m_edits.value(s.id);
        e.removed = removed;
        store(s.id, e);
    }
    void setScale(std::optional<double> scale, const ZoomSegment &s) override
    {
        ZoomEdit e = m_edits.value(s.id);
        e.scale = scale;
        store(s.id, e);
    }
    std::optional<QPointF> focus(const ZoomSegment &s) const override { return m_edits.value(s.id).focus; }
    void setFocus(std::optional<QPointF> focus, const ZoomSegment &s) override
    {
        ZoomEdit e = m_edits.value(s.id);
        e.focus = focus ? std::optional(QPointF(std::clamp(focus->x(), 0.0, 1.0), std::clamp(focus->y(), 0.0, 1.0)))
                        : std::nullopt;
        store(s.id, e);
    }
    QRectF visibleContentRect(double scale, QPointF focus) const override
    {
        // The zoomed part as a plain fraction of the frame, kept inside it.
        const double side = 1 / std::max(scale, 1.0);
        // Scale 2 at x 0.1 gives a side of 0.5 and a left edge of 0 rather than -0.15. Counting
        // scales below 1 as 1 keeps the upper limit, 1 - side, from going negative.
        return {std::clamp(focus.x() - side / 2, 0.0, 1 - side), std::clamp(focus.y() - side / 2, 0.0, 1 - side), side,
                side};
    }
    QPointF pointer(double) const override { return pointerAt; }
    QFuture<QImage> frame(double time, int width) override
    {
        frameRequests.append({time, width});
        // The promise is started but left unfinished for a test to settle. It is kept in
        // pendingFrames because a QPromise destroyed unfinished cancels its future, and shared
        // because it cannot be copied.
        auto promise = std::make_shared<QPromise<QImage>>();
        promise->start();
        pendingFrames.append(promise);
        return promise->future();
    }
    void exportVideo(bool choosingFile) override { calls << QStringLiteral("export %1").arg(choosingFile); }
    void cancelExport() override { calls << QStringLiteral("cancelExport"); }

    // Not every method logs: scale, focus, move and edge edits show in editWrites instead.
    QStringList calls;
    int beeps = 0;
    int editWrites = 0;
    QPointF pointerAt{0.5, 0.5};
    QString exported;
    std::optional<RecordingLook> previousLook;
    QList<std::pair<double, int>> frameRequests;
    QList<std::shared_ptr<QPromise<QImage>>> pendingFrames;
    QList<QImage> m_filmstrip;
    RecordingLook m_look;
    double m_trimStart = 0, m_trimEnd = 0;

signals:
    void changed();

private:
    // Replaces the whole edit, so callers first read the stored one and change just their own
    // fields.
    void store(int id, const ZoomEdit &e)
    {
        ++editWrites;
        m_edits[id] = e;
        emit changed();
    }

    RecordedClip m_clip;
    double m_currentTime = 0;
    bool m_playing = false;
    QList<ZoomSegment> m_base;
    ZoomPlanner::Edits m_edits;
    std::optional<int> m_selected;
    int m_nextManual = ZoomPlanner::manualIDs;
};
