#pragma once

#include <array>
#include <QCursor>
#include <QPointF>
#include <QRectF>

class QColor;
class QPainter;

// Which edges of a frame a handle or zone moves; none moves the whole frame. The edges are the
// ones a person sees: `top` is the upper edge on the screen. Shared with resizable bars.
class ResizeEdges {
public:
    enum Edge : int { left = 1, right = 2, bottom = 4, top = 8 };

    constexpr ResizeEdges(int raw = 0) : m_raw(raw) {}
    constexpr int rawValue() const { return m_raw; }
    constexpr bool isEmpty() const { return m_raw == 0; }
    constexpr bool contains(Edge e) const { return (m_raw & e) != 0; }
    constexpr bool horizontal() const { return (m_raw & 3) != 0; }
    constexpr bool vertical() const { return (m_raw & 12) != 0; }
    constexpr bool operator==(const ResizeEdges &) const = default;

    // The pointer shape over a zone with these edges: the open hand for none.
    Qt::CursorShape cursor() const;

    struct Handle;
    // The eight handles of a frame: the four corners (bottom-left, bottom-right, top-left,
    // top-right), then the middles of the bottom, top, left and right edges.
    static std::array<Handle, 8> handles(const QRectF &rect);
    // White rounded squares with a stroke, one on every handle.
    static void drawHandles(QPainter &p, const QRectF &rect, const QColor &stroke);

private:
    int m_raw;
};

struct ResizeEdges::Handle {
    QPointF point;
    ResizeEdges edges;
};
