/*
 * Tells ink from ground in a grey page and gathers it into shapes. Each construction takes the
 * ground's level from edgeLevel and derives a threshold from the farthest pixel; the queries then
 * compare pixels with that pair. inkParts floods over those answers to box connected shapes.
 */
#include "Recognition/TextRecognitionInk.h"

#include "Recognition/TextRecognitionPage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace TextRecognition {
namespace {

// The most a pixel of `rows` of `box` differs from `edge`.
int farthestFrom(const QImage &grey, const QRect &box, int edge)
{
    // Rows are read unclipped, so the box must lie inside the image; an empty box gives 0.
    int farthest = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = box.left(); x <= box.right(); ++x)
            farthest = std::max(farthest, std::abs(row[x] - edge));
    }
    return farthest;
}

} // namespace

Ink::Ink(const QImage &grey, QRect bounds, int edge, int threshold)
    : m_grey(&grey), m_bounds(bounds), m_edge(edge), m_threshold(threshold)
{
    Q_ASSERT(grey.format() == QImage::Format_Grayscale8);
}

Ink::Ink(const QImage &grey, const QRect &box, const QRect &ground)
    : Ink(grey, grey.rect(), edgeLevel(grey, ground), 24)
{
    // A box 20 high loses 3 rows at each end; one under 8 high keeps all its rows.
    const int inset = box.height() >= 8 ? int(std::lround(0.15 * box.height())) : 0;
    // A farthest difference of 150 gives a threshold of 50, while 60 would give 20 and is raised
    // to 24.
    m_threshold = std::max(24, farthestFrom(grey, box.adjusted(0, inset, 0, -inset), m_edge) / 3);
}

Ink Ink::of(const QImage &grey, const QRect &area)
{
    const QRect bounds = area.intersected(grey.rect());
    // Grey levels differ by at most 255, so with that threshold no pixel exceeds it and any() is
    // false.
    if (bounds.isEmpty())
        return {grey, bounds, 0, 255};
    const int edge = edgeLevel(grey, bounds);
    const int contrast = farthestFrom(grey, bounds, edge);
    // Below a contrast of 3 the division would give 0, and the slightest difference would count as
    // ink.
    return {grey, bounds, edge, contrast >= 3 ? contrast / 3 : 255};
}

bool Ink::within(int left, int right, int top, int bottom) const
{
    // Clamping to the bounds keeps the reads inside the image; a range wholly outside runs no loop
    // and gives false.
    for (int y = std::max(top, m_bounds.top()); y <= std::min(bottom, m_bounds.bottom()); ++y) {
        const uchar *row = m_grey->constScanLine(y);
        for (int x = std::max(left, m_bounds.left()); x <= std::min(right, m_bounds.right()); ++x)
            if (std::abs(row[x] - m_edge) > m_threshold)
                return true;
    }
    return false;
}

int Ink::inColumn(int x, int top, int bottom) const
{
    int n = 0;
    for (int y = top; y <= bottom; ++y)
        n += at(x, y);
    return n;
}

QRect pixelsOf(const QRectF &r, const QImage &grey)
{
    // Rounds outwards to whole pixels: 10.4 to 30.4 becomes columns 10 to 30.
    return QRectF(r.left() * grey.width(), r.top() * grey.height(), r.width() * grey.width(),
                  r.height() * grey.height())
        .toAlignedRect();
}

QList<QRect> inkParts(const Ink &ink)
{
    const QRect &area = ink.bounds();
    QList<QRect> parts;
    std::vector<bool> seen(size_t(area.width()) * size_t(area.height()), false);
    auto index = [&](int x, int y) { return size_t(y - area.top()) * size_t(area.width()) + size_t(x - area.left()); };
    std::vector<QPoint> stack;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (seen[index(x, y)] || !ink.at(x, y))
                continue;
            QRect part(x, y, 1, 1);
            seen[index(x, y)] = true;
            stack.assign(1, QPoint(x, y));
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                part |= QRect(p, QSize(1, 1));
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QPoint n = p + QPoint(dx, dy);
                        if (area.contains(n) && !seen[index(n.x(), n.y())] && ink.at(n.x(), n.y())) {
                            // Marked when pushed, not when popped, so that no pixel enters the
                            // stack twice.
                            seen[index(n.x(), n.y())] = true;
                            stack.push_back(n);
                        }
                    }
            }
            parts.append(part);
        }
    return parts;
}

int median(QList<int> values)
{
    // Works on its own copy, leaving the caller's order alone; 4, 1, 3, 2 gives 3.
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values.at(values.size() / 2);
}

} // namespace TextRecognition
