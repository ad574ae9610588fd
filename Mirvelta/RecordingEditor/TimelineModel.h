#pragma once

#include "Recording/RecordedClip.h"
#include "Recording/RecordingLook.h"
#include "Recording/ZoomPlanner.h"
#include "Recording/ZoomSegment.h"

#include <functional>
#include <optional>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

// What the recording editor's timeline, focus picker and controls read and call of the editor
// model. All on the main thread; every call that changes the model goes through here.
class TimelineModel {
public:
    virtual ~TimelineModel() = default;

    // Runs `onChange` (on `receiver`'s thread, until it is destroyed) after every change of what
    // this interface reads.
    virtual QMetaObject::Connection observe(QObject *receiver, std::function<void()> onChange) = 0;

    virtual const RecordedClip &clip() const = 0;
    virtual double duration() const = 0;
    virtual double currentTime() const = 0;
    virtual double trimStart() const = 0;
    virtual double trimEnd() const = 0;
    double trimmedDuration() const { return trimEnd() - trimStart(); }
    virtual bool isPlaying() const = 0;
    virtual QList<QImage> filmstrip() const = 0;
    virtual QList<ZoomSegment> segments() const = 0;
    virtual std::optional<int> selectedSegment() const = 0;
    virtual void setSelectedSegment(std::optional<int> id) = 0;
    virtual RecordingLook look() const = 0;
    virtual void setLook(const RecordingLook &look) = 0;
    virtual ZoomPlanner::Edits edits() const = 0;
    // One write of the whole dictionary.
    virtual void setEdits(const ZoomPlanner::Edits &edits) = 0;
    virtual std::optional<double> exportProgress() const = 0;
    virtual QString exportedFile() const = 0;

    virtual void seek(double time, bool playWhenDone = false) = 0;
    virtual void pause() = 0;
    virtual void togglePlay() = 0;
    virtual void setTrimStart(double time) = 0;
    virtual void setTrimEnd(double time) = 0;

    virtual bool isActive(const ZoomSegment &segment) const = 0;
    virtual bool isRemoved(const ZoomSegment &segment) const = 0;
    virtual double scale(const ZoomSegment &segment) const = 0;
    // (lo, hi): where the segment may lie between its visible neighbours.
    virtual std::pair<double, double> room(const ZoomSegment &segment) const = 0;
    virtual void move(const ZoomSegment &segment, double start) = 0;
    virtual void setStart(double time, const ZoomSegment &segment) = 0;
    virtual void setEnd(double time, const ZoomSegment &segment) = 0;
    // The new hand-added segment, or nothing when the time falls on a zoom (then selected) or
    // there is no room (then the model beeps).
    virtual std::optional<ZoomSegment> addZoom(double time) = 0;
    virtual void deleteSegment(const ZoomSegment &segment) = 0;
    virtual void setRemoved(bool removed, const ZoomSegment &segment) = 0;
    virtual void setScale(std::optional<double> scale, const ZoomSegment &segment) = 0;
    virtual std::optional<QPointF> focus(const ZoomSegment &segment) const = 0;
    virtual void setFocus(std::optional<QPointF> focus, const ZoomSegment &segment) = 0;
    // Fractions of the frame, top-left origin, inside the unit square.
    virtual QRectF visibleContentRect(double scale, QPointF focus) const = 0;
    virtual QPointF pointer(double time) const = 0;
    // A frame near `time` fitted into width × width pixels; a null image on failure. Cancelling
    // the future stops the work and gives no image.
    virtual QFuture<QImage> frame(double time, int width) = 0;

    virtual void exportVideo(bool choosingFile) = 0;
    virtual void cancelExport() = 0;

    std::optional<ZoomSegment> selected() const
    {
        const auto id = selectedSegment();
        if (!id)
            return std::nullopt;
        for (const ZoomSegment &s : segments())
            if (s.id == *id)
                return s;
        return std::nullopt;
    }
};
