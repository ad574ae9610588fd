/*
 * Sorts pins by their edges along one axis, using the other to break ties, and returns indices so
 * the caller's list stays untouched.
 */
#include "Pins/PinArrangement.h"

#include <algorithm>
#include <numeric>

namespace PinOrder {

// Frames with the same corner give false both ways, as sorting requires; sizes play no part.
bool before(const QRectF &a, const QRectF &b, PinArrangement arrangement)
{
    // A higher top edge is a smaller y here.
    if (arrangement == PinArrangement::horizontal)
        return a.left() != b.left() ? a.left() < b.left() : a.top() < b.top();
    return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
}

QList<qsizetype> arranged(const QList<QRectF> &frames, PinArrangement arrangement)
{
    QList<qsizetype> order(frames.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return before(frames[a], frames[b], arrangement); });
    return order;
}

} // namespace PinOrder
