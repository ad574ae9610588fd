/*
 * Maps sets of frame edges to pointer shapes and to the eight handle positions, and draws those
 * handles.
 */
#include "Editor/ResizeEdges.h"

#include <QPainter>
#include <QPainterPath>

Qt::CursorShape ResizeEdges::cursor() const
{
    const bool l = contains(left), r = contains(right), t = contains(top), b = contains(bottom);
    // Corners are tested first, because left | top (1 + 8 = 9) also contains left and would
    // otherwise get the horizontal arrow.
    if ((l && t) || (r && b))
        return Qt::SizeFDiagCursor;
    if ((l && b) || (r && t))
        return Qt::SizeBDiagCursor;
    if (l || r)
        return Qt::SizeHorCursor;
    if (t || b)
        return Qt::SizeVerCursor;
    return Qt::OpenHandCursor;
}

std::array<ResizeEdges::Handle, 8> ResizeEdges::handles(const QRectF &r)
{
    const double midX = r.center().x(), midY = r.center().y();
    return {{
        {{r.left(), r.bottom()}, left | bottom},
        {{r.right(), r.bottom()}, right | bottom},
        {{r.left(), r.top()}, left | top},
        {{r.right(), r.top()}, right | top},
        {{midX, r.bottom()}, bottom},
        {{midX, r.top()}, top},
        {{r.left(), midY}, left},
        {{r.right(), midY}, right},
    }};
}

void ResizeEdges::drawHandles(QPainter &p, const QRectF &rect, const QColor &stroke)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(stroke, 1.5));
    p.setBrush(Qt::white);
    // Each 7 × 7 square is centred on its point, so it reaches 3.5 beyond the frame, and 4.25 with
    // half of the 1.5 stroke.
    for (const Handle &h : handles(rect))
        p.drawRoundedRect(QRectF(h.point - QPointF(3.5, 3.5), QSizeF(7, 7)), 1.5, 1.5);
    p.restore();
}
