/*
 * Shifts a mark by an offset, leaving the original untouched: the copy's variant is visited and
 * the stored points of whichever kind it holds are moved.
 */
#include "Annotation/Annotation.h"

namespace {

MarkPoint moved(MarkPoint p, double dx, double dy) { return {p.x + dx, p.y + dy}; }
MarkRect moved(MarkRect r, double dx, double dy) { return {r.x + dx, r.y + dy, r.width, r.height}; }

} // namespace

Annotation Annotation::translated(double dx, double dy) const
{
    // A zero offset skips the visit and returns an equal copy.
    if (dx == 0 && dy == 0)
        return *this;
    Annotation copy = *this;
    std::visit(
        [&](auto &k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, Line>) {
                k.start = moved(k.start, dx, dy);
                k.end = moved(k.end, dx, dy);
            } else if constexpr (std::is_same_v<K, Arrow>) {
                k.tail = moved(k.tail, dx, dy);
                k.tip = moved(k.tip, dx, dy);
            } else if constexpr (std::is_same_v<K, Pencil>) {
                for (MarkPoint &p : k.points)
                    p = moved(p, dx, dy);
            } else if constexpr (std::is_same_v<K, Text>) {
                k.topLeft = moved(k.topLeft, dx, dy);
            } else if constexpr (std::is_same_v<K, Step>) {
                k.center = moved(k.center, dx, dy);
            } else {
                // Takes the remaining kinds: Rectangle, Ellipse, Mosaic and Highlight. A new kind
                // without a `rect` member fails to compile here until it gets its own branch.
                k.rect = moved(k.rect, dx, dy);
            }
        },
        copy.kind);
    return copy;
}
