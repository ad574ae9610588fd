#include "Recording/RecordingBorder.h"

#include "Scrolling/ScrollMask.h"
#include "Selection/OverlayWindow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace {

constexpr double handleHit = 8; // half the side of a handle's hit square
constexpr int band = 2 * RecordingBorder::reach;

QRect handleSquare(QPointF at, double half)
{
    return QRectF(at.x() - half, at.y() - half, 2 * half, 2 * half).toAlignedRect();
}

} // namespace

RecordingBorder::RecordingBorder(const QRectF &region) : m_translucent(OverlayWindow::compositing())
{
    makeFloating(this);
    setAttribute(Qt::WA_TranslucentBackground, m_translucent);
    setMouseTracking(true);
    setRegion(region);
}

QColor RecordingBorder::color() { return QColor::fromRgbF(1, 0.36f, 0.33f, 0.9f); }

void RecordingBorder::setRegion(const QRectF &region)
{
    setGeometry(region.adjusted(-reach, -reach, reach, reach).toAlignedRect());
    reshape();
    update();
}

void RecordingBorder::setMovable(bool movable)
{
    if (!movable)
        m_dragging.reset();
    m_movable = movable;
    reshape();
    update();
}

std::optional<ResizeEdges> RecordingBorder::edges(QPointF at) const
{
    const QRectF bounds = rect();
    for (const ResizeEdges::Handle &h : ResizeEdges::handles(bounds.adjusted(reach, reach, -reach, -reach))) {
        if (QRectF(h.point - QPointF(handleHit, handleHit), QSizeF(2 * handleHit, 2 * handleHit)).contains(at))
            return h.edges;
    }
    if (bounds.contains(at) && !bounds.adjusted(band, band, -band, -band).contains(at))
        return ResizeEdges();
    return std::nullopt;
}

void RecordingBorder::reshape()
{
    // The pointer reaches the window only where it is shaped: the band and the handles while
    // movable; only the frame strip (which takes no clicks) while recording. Without a compositor
    // nothing can be see-through, so the band keeps out of the area: the whole reach outside it,
    // the dashed line included.
    const QRect bounds = rect();
    const QRect region = bounds.adjusted(reach, reach, -reach, -reach);
    QRegion shape;
    if (m_movable && m_translucent)
        shape = QRegion(bounds) - QRegion(bounds.adjusted(band, band, -band, -band));
    else if (m_movable)
        shape = QRegion(bounds) - QRegion(region);
    else
        shape = QRegion(region.adjusted(-3, -3, 3, 3)) - QRegion(region);
    if (m_movable) {
        // The handles are drawn around the region grown by 1.5.
        const double half = m_translucent ? handleHit : 6;
        for (const ResizeEdges::Handle &h : ResizeEdges::handles(QRectF(region).adjusted(-1.5, -1.5, 1.5, 1.5)))
            shape += handleSquare(h.point, half);
    }
    setMask(shape);
}

void RecordingBorder::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    reshape();
}

void RecordingBorder::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Opaque, the strip under the dashes shows dark rather than whatever the server leaves there.
    p.fillRect(rect(), m_translucent ? QColor(Qt::transparent) : QColor(20, 20, 20));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    if (m_movable && m_translucent) {
        // Nearly clear, so the band takes the pointer while it looks empty.
        QPainterPath ring;
        ring.addRect(bounds);
        ring.addRect(bounds.adjusted(band, band, -band, -band));
        ring.setFillRule(Qt::OddEvenFill);
        p.fillPath(ring, QColor(0, 0, 0, 1));
    }
    QPen pen(color(), 2);
    pen.setDashPattern({3.5, 2.5}); // 7 on, 5 off at width 2
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(bounds.adjusted(6.5, 6.5, -6.5, -6.5));
    const QRectF handles = bounds.adjusted(reach, reach, -reach, -reach);
    if (m_movable && handles.width() >= 32 && handles.height() >= 32)
        ResizeEdges::drawHandles(p, handles.adjusted(-1.5, -1.5, 1.5, 1.5), color());
}

void RecordingBorder::updateCursor(QPointF at)
{
    if (m_dragging)
        return;
    const std::optional<ResizeEdges> hit = m_movable ? edges(at) : std::nullopt;
    if (hit) {
        setCursor(hit->cursor());
        m_setsCursor = true;
    } else {
        releaseCursor();
    }
}

void RecordingBorder::releaseCursor()
{
    if (!m_setsCursor)
        return;
    m_setsCursor = false;
    setCursor(Qt::ArrowCursor);
}

void RecordingBorder::mousePressEvent(QMouseEvent *event)
{
    const std::optional<ResizeEdges> hit = m_movable ? edges(event->position()) : std::nullopt;
    if (!hit || event->button() != Qt::LeftButton)
        return;
    m_dragging = hit;
    m_setsCursor = true;
    setCursor(hit->isEmpty() ? Qt::ClosedHandCursor : hit->cursor());
    if (onDragBegan)
        onDragBegan(*hit, event->globalPosition());
}

void RecordingBorder::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        if (onDragged)
            onDragged(event->globalPosition());
        return;
    }
    updateCursor(event->position());
}

void RecordingBorder::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    m_dragging.reset();
    if (onDragEnded)
        onDragEnded();
    if (isVisible())
        updateCursor(mapFromGlobal(event->globalPosition()));
}

void RecordingBorder::leaveEvent(QEvent *)
{
    if (!m_dragging)
        releaseCursor();
}
