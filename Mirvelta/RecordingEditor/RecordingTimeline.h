#pragma once

#include "RecordingEditor/ResizeCursor.h"
#include "RecordingEditor/TimelineGeometry.h"
#include "RecordingEditor/TimelineModel.h"
#include "RecordingEditor/TimelineState.h"

#include <map>
#include <memory>
#include <optional>
#include <QWidget>

class QPainter;

// The recording editor's timeline: ruler, video lane with its trim handles, zoom lane with its
// blocks and the add-zoom ghost, and the playhead. Everything it changes goes through the model.
class RecordingTimeline : public QWidget {
    Q_OBJECT
public:
    explicit RecordingTimeline(TimelineModel &model, QWidget *parent = nullptr);
    ~RecordingTimeline() override;

    enum class Target { none, ruler, video, trimLeading, trimTrailing, block, edgeLeading, edgeTrailing, lane };
    struct Hit {
        Target target = Target::none;
        int segment = 0; // the segment's id, for blocks and edges
        bool operator==(const Hit &) const = default;
    };
    // What a press at `p` (widget coordinates) would take: handles before blocks before lanes;
    // the playhead, the ghost and the click dots let the pointer through.
    Hit hitTest(QPointF p) const;

    const TimelineState &state() const { return m_state; }
    TimelineModel &model() const { return m_model; }
    // A block's caption: its scale, or why it does not zoom.
    static QString blockText(const TimelineModel &model, const ZoomSegment &segment);
    // The add-zoom ghost where the pointer hovers, in the zoom lane's coordinates; nothing while a
    // drag runs or a visible zoom covers the time.
    std::optional<TimelineGeometry::Ghost> visibleGhost() const;
    double trackWidth() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Drag {
        Hit hit;
        QPointF press;
    };
    using HandleKey = std::pair<int, int>; // (segment id or -1 for trims, 0 leading / 1 trailing)

    void modelChanged();
    void change(QPointF p);
    void end(QPointF p);
    void setHover(QPointF p);
    void updateCursors(const Hit &hit);
    std::optional<ZoomSegment> shown(int id) const;
    double durationValue() const { return m_model.duration(); }
    QRectF ghostArea() const;
    QString toolTipAt(QPointF p) const;

    void paintLabels(QPainter &p) const;
    void paintRuler(QPainter &p, double w) const;
    void paintVideoLane(QPainter &p, double w) const;
    void paintZoomLane(QPainter &p, double w) const;
    void paintBlock(QPainter &p, const ZoomSegment &s, double w) const;
    void paintGhost(QPainter &p) const;
    void paintPlayhead(QPainter &p, double w) const;

    TimelineModel &m_model;
    TimelineState m_state;
    std::optional<Drag> m_drag;
    std::map<HandleKey, std::unique_ptr<ResizeCursor>> m_cursors;
};
