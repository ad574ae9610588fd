/*
 * Draws the parts of a selection overlay with a painter supplied by the caller: the dimmed
 * surroundings, the outline with its corner brackets, and a text badge. No state is kept, so the
 * caller decides the order, and what is drawn later lies on top. The geometry is in functions of
 * its own, which the drawing calls too, so a caller can learn a badge's place or a bracket's
 * length without painting.
 */
#include "Selection/SelectionDrawing.h"

#include "Common/ShotStyle.h"

#include <cmath>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace SelectionDrawing {

namespace {
constexpr double badgeHeight = 22;
constexpr double badgeMargin = 6;
constexpr double badgePadding = 7;
} // namespace

QColor dimming() { return QColor::fromRgbF(0, 0, 0, 0.38f); }
// The lowest alpha above zero: practically invisible, yet not fully clear.
QColor clickCatching() { return QColor(0, 0, 0, 1); }

QRectF snapped(const QRectF &rect, double scale)
{
    const double s = std::max(scale, 1.0);
    // Edges move outwards to whole device pixels: at scale 2 a left edge of 10.3 becomes 10 and a
    // right edge of 20.3 becomes 20.5. The 0.0001 absorbs rounding errors, so an edge at pixel
    // 20.99999 counts as 21 and does not gain a pixel.
    const double x0 = std::floor(s * rect.left() + 0.0001) / s;
    const double y0 = std::floor(s * rect.top() + 0.0001) / s;
    const double x1 = std::ceil(s * rect.right() - 0.0001) / s;
    const double y1 = std::ceil(s * rect.bottom() - 0.0001) / s;
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

void cutout(QPainter &p, const QRectF &hole, const QRectF &bounds, bool catchesClicks)
{
    const bool hasHole = !hole.isNull() && !hole.isEmpty();
    QPainterPath path;
    // A point inside both rectangles is counted twice and left unfilled. The hole must lie within
    // the bounds, as a part outside them would be counted once and dimmed.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(bounds);
    if (hasHole)
        path.addRect(hole);
    p.fillPath(path, dimming());
    if (catchesClicks && hasHole)
        p.fillRect(hole, clickCatching());
}

double bracketLength(const QRectF &rect)
{
    if (rect.isNull() || rect.isEmpty())
        return 0;
    const QRectF r = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    // A third of the shorter side leaves a gap between two brackets: 31 × 50 gives 30 / 3 = 10. A
    // side of 40 would give 13 and is capped at 12; at 1 or less there are no brackets.
    const double l = std::min(r.width(), r.height()) / 3;
    if (l >= 12)
        return 12;
    return l <= 1 ? 0 : l;
}

void outline(QPainter &p, const QRectF &rect, double lineWidth)
{
    if (rect.isNull() || rect.isEmpty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Half a point inwards, so that a line one point wide falls wholly inside the rectangle.
    const QRectF r = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    QColor edge = ShotStyle::mint();
    edge.setAlphaF(0.85f);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(edge, lineWidth));
    p.drawRect(r);
    const double l = bracketLength(rect);
    if (l > 0) {
        QPainterPath brackets;
        const auto corner = [&](QPointF along, QPointF at, QPointF down) {
            // One continuous stroke through the corner, so that the miter join makes it square;
            // two separate lines would leave a notch.
            brackets.moveTo(along);
            brackets.lineTo(at);
            brackets.lineTo(down);
        };
        corner({r.left() + l, r.top()}, r.topLeft(), {r.left(), r.top() + l});
        corner({r.left() + l, r.bottom()}, r.bottomLeft(), {r.left(), r.bottom() - l});
        corner({r.right() - l, r.top()}, r.topRight(), {r.right(), r.top() + l});
        corner({r.right() - l, r.bottom()}, r.bottomRight(), {r.right(), r.bottom() - l});
        p.setPen(QPen(ShotStyle::mint(), 2.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.drawPath(brackets);
    }
    p.restore();
}

QFont badgeFont() { return ShotStyle::font(11, QFont::Medium, true); }

QRectF badgeRect(const QString &text, QPointF anchor, const QRectF &bounds)
{
    const double w = std::min(QFontMetricsF(badgeFont()).horizontalAdvance(text) + 2 * badgePadding,
                              bounds.width() - 2 * badgeMargin);
    double x = std::min(anchor.x(), bounds.right() - w - badgeMargin);
    // The left limit is applied last and wins in narrow bounds. With bounds from 0 to 1920, a
    // width of 80 and an anchor at 1900, x becomes 1834.
    x = std::max(bounds.left() + badgeMargin, x);
    // The bottom margin wins when both cannot hold, as the left one does across.
    double y = std::max(anchor.y(), bounds.top() + badgeMargin);
    y = std::min(bounds.bottom() - badgeHeight - badgeMargin, y);
    return QRectF(x, y, w, badgeHeight);
}

void badge(QPainter &p, const QString &text, QPointF anchor, const QRectF &bounds)
{
    const QRectF r = badgeRect(text, anchor, bounds);
    // In very narrow bounds the capped width leaves no room for text, or is even negative, and
    // nothing is drawn.
    if (r.width() <= 2 * badgePadding)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromRgbF(0, 0, 0, 0.62f));
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.18f), 1));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const QFont font = badgeFont();
    const double lh = QFontMetricsF(font).height();
    const QRectF textRect(r.left() + badgePadding, r.center().y() - lh / 2, r.width() - 2 * badgePadding, lh);
    p.setFont(font);
    p.setPen(ShotStyle::mint());
    // Text wider than the capped badge is cut at the padding. Intersecting keeps a clip the caller
    // has already set.
    p.setClipRect(textRect, Qt::IntersectClip);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    p.restore();
}

} // namespace SelectionDrawing
