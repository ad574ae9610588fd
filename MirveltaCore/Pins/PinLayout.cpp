/*
 * Lays sizes out line by line along one axis, then places the result in an area. frames() first
 * asks pass() for a block at full scale and, while that overflows, asks again with a smaller
 * scale. Each attempt starts from the original sizes, so rounding errors don't add up and the
 * lines wrap afresh. Items stay relative to the block's corner until the last step moves them to
 * their place.
 */
#include "Pins/PinLayout.h"

#include <algorithm>
#include <cmath>

namespace PinLayout {

namespace {

struct Block {
    QList<QRectF> items; // from the block's top-left corner
    QSizeF size;
};

Block pass(const QList<QSizeF> &sizes, PinArrangement axis, double limit, double gap, double scale)
{
    const bool across = axis == PinArrangement::horizontal;
    double cursor = 0, line = 0, depth = 0, longest = 0;
    Block block;
    for (const QSizeF &s : sizes) {
        // Rounding comes before the wrapping, so the sums use the very sides that are returned.
        // The floor of 1 keeps a tiny item from vanishing.
        const double w = std::max(std::round(s.width() * scale), 1.0);
        const double h = std::max(std::round(s.height() * scale), 1.0);
        const double along = across ? w : h;
        const double deep = across ? h : w;
        // The first item of a line never wraps, however long it is.
        if (cursor > 0 && cursor + along > limit) {
            // The gap is not scaled, so a block shrinks less than its items do.
            line += depth + gap;
            cursor = 0;
            depth = 0;
        }
        block.items.append(across ? QRectF(cursor, line, w, h) : QRectF(line, cursor, w, h));
        depth = std::max(depth, deep);
        cursor += along + gap;
        // The cursor already includes the gap after the item, which is no part of the line's
        // length: widths 100 and 50 with a gap of 10 leave it at 170, for a length of 160.
        longest = std::max(longest, cursor - gap);
    }
    block.size = across ? QSizeF(longest, line + depth) : QSizeF(line + depth, longest);
    return block;
}

} // namespace

QList<QRectF> frames(const QList<QSizeF> &sizes, PinArrangement axis, const QRectF &area, QPointF start, double gap,
                     double minimumScale)
{
    const QRectF a = area.normalized();
    if (sizes.isEmpty() || a.width() <= 0 || a.height() <= 0)
        return {};
    const double limit = axis == PinArrangement::horizontal ? a.width() : a.height();
    double scale = 1;
    Block block = pass(sizes, axis, limit, gap, scale);
    while (block.size.width() > a.width() || block.size.height() > a.height()) {
        // Ends the loop for a block that is too big even at the smallest scale.
        if (scale <= minimumScale)
            break;
        scale = std::max(minimumScale, scale * 0.92);
        block = pass(sizes, axis, limit, gap, scale);
    }
    // Where the block cannot fit, the area's top and left edges win.
    const double top = std::max(std::min(start.y(), a.bottom() - block.size.height()), a.top());
    const double left = std::max(std::min(start.x(), a.right() - block.size.width()), a.left());
    QList<QRectF> out;
    for (const QRectF &item : std::as_const(block.items))
        out.append(item.translated(left, top));
    return out;
}

} // namespace PinLayout
