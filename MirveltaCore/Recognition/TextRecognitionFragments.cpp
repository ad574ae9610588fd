#include "Recognition/TextRecognitionFragments.h"

#include "Recognition/TextRecognitionPage.h"

#include <algorithm>
#include <cstdlib>

namespace TextRecognition {
namespace {

// `box` without its rows that hold no ink: no level farther from its edge's than a third of the
// farthest one in it.
QRect withoutEmptyRows(const QImage &grey, const QRect &box)
{
    const int edge = edgeLevel(grey, box);
    auto farthestIn = [&](int y) {
        const uchar *row = grey.constScanLine(y);
        int farthest = 0;
        for (int x = box.left(); x <= box.right(); ++x)
            farthest = std::max(farthest, std::abs(row[x] - edge));
        return farthest;
    };
    int farthest = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        farthest = std::max(farthest, farthestIn(y));
    const int threshold = std::max(24, farthest / 3);
    int top = box.top(), bottom = box.bottom();
    while (top < bottom && farthestIn(top) <= threshold)
        ++top;
    while (bottom > top && farthestIn(bottom) <= threshold)
        --bottom;
    return QRect(QPoint(box.left(), top), QPoint(box.right(), bottom));
}

} // namespace

QList<QRect> fragmentsGrownToLines(const QImage &grey, const QList<QRect> &lines, double gapFactor)
{
    QList<int> heights;
    for (const QRect &line : lines)
        if (line.height() >= 6)
            heights.append(line.height());
    if (heights.isEmpty())
        return lines;
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    const int usual = heights.at(heights.size() / 2);
    auto isFragment = [&](const QRect &box) { return 10 * box.height() < 6 * usual && box.width() < usual; };
    QList<QRect> out = lines;
    for (QRect &line : out) {
        if (!isFragment(line))
            continue;
        const QPoint centre = line.center();
        const QRect seed =
            QRect(centre.x() - usual / 2, centre.y() - usual / 2, usual, usual).united(line).intersected(grey.rect());
        const QRect grown = grownToInk(grey, withoutEmptyRows(grey, seed), gapFactor);
        const bool textLike = grown.contains(centre) && 10 * grown.height() >= 6 * usual
                              && 2 * grown.height() <= 3 * usual && grown.width() >= 2 * usual;
        const bool clear = std::none_of(lines.begin(), lines.end(), [&](const QRect &other) {
            return !isFragment(other) && other.intersects(grown);
        });
        if (textLike && clear)
            line = grown;
    }
    return out;
}

} // namespace TextRecognition
