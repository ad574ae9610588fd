/*
 * Carries rectangles between y-up and y-down space, making widths and heights positive first.
 */
#include "Annotation/MarkSpace.h"

MarkRect MarkRect::standardized() const
{
    MarkRect r = *this;
    if (r.width < 0) {
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}

// The top edge becomes Qt's y: in a drawing 100 points tall, y 10 with height 20 has its top at 30
// and so starts at 70.
QRectF MarkSpace::toQt(const MarkRect &r) const
{
    const MarkRect s = r.standardized();
    return {s.x, m_height - s.maxY(), s.width, s.height};
}

MarkRect MarkSpace::toMark(const QRectF &r) const
{
    const QRectF s = r.normalized();
    return {s.x(), m_height - s.bottom(), s.width(), s.height()};
}
