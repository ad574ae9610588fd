#pragma once

#include "Editor/ResizeEdges.h"

#include <functional>
#include <optional>
#include <QPointF>
#include <QRectF>
#include <QWidget>

// The dashed red-orange frame around a region being recorded: a window `reach` points larger than
// the region on every side. Movable (before recording), the band along the frame moves the region
// and eight handles resize it; clicks further inside reach the windows below. The window is shaped
// to what takes the pointer: without a compositor, where nothing can be see-through, to the band
// outside the region (a thin strip once recording) and the handles, so it never covers a recorded
// pixel. It only reports drags.
class RecordingBorder : public QWidget {
    Q_OBJECT
public:
    static constexpr int reach = 8;

    // `region`: global points.
    explicit RecordingBorder(const QRectF &region);

    void setRegion(const QRectF &region);
    bool isMovable() const { return m_movable; }
    // Off ends a drag without telling.
    void setMovable(bool movable);
    // The edges under a point of the window: a handle's, none for the move band, nothing elsewhere.
    std::optional<ResizeEdges> edges(QPointF at) const;
    // Gives back a pointer shape it set.
    void releaseCursor();

    // Global pointer positions.
    std::function<void(ResizeEdges, QPointF)> onDragBegan;
    std::function<void(QPointF)> onDragged;
    std::function<void()> onDragEnded;

    static QColor color();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void reshape();
    void updateCursor(QPointF at);

    bool m_movable = false;
    bool m_translucent;
    std::optional<ResizeEdges> m_dragging;
    bool m_setsCursor = false;
};
