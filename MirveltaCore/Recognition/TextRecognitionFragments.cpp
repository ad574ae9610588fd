/*
 * Repairs the line boxes that layout analysis leaves on a grey page, as pure functions that return
 * new lists and keep no state between calls. Two of them measure each box against the median line
 * height of the list: far smaller boxes are grown to the line of ink around them, far taller ones
 * parted into their rows. Bands of another ground are found from the grey levels of whole rows.
 * Rows missing from a list are inferred from the boxes' geometry alone, so those results are
 * places to look for text, not text that was found.
 */
#include "Recognition/TextRecognitionFragments.h"

#include "Recognition/TextRecognitionLineBoxes.h"
#include "Recognition/TextRecognitionPage.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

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
    // The floor of 24 keeps faint noise from counting as ink in a box that is nearly even.
    const int threshold = std::max(24, farthest / 3);
    // Both loops stop at one row, so a box without ink shrinks to its last row and never becomes
    // empty.
    int top = box.top(), bottom = box.bottom();
    while (top < bottom && farthestIn(top) <= threshold)
        ++top;
    while (bottom > top && farthestIn(bottom) <= threshold)
        --bottom;
    return QRect(QPoint(box.left(), top), QPoint(box.right(), bottom));
}

// The level of row `y` of `grey` when three quarters of it or more are of that level (a bar's ground
// between its glyphs), else -1 (panes of other levels side by side).
int rowLevel(const QImage &grey, int y)
{
    std::array<int, 256> counts{};
    const uchar *row = grey.constScanLine(y);
    for (int x = 0; x < grey.width(); ++x)
        ++counts[row[x]];
    const auto most = std::max_element(counts.begin(), counts.end());
    // Only pixels of exactly the same level count together: a row 100 wide needs 75 of them.
    return 4 * *most >= 3 * grey.width() ? int(most - counts.begin()) : -1;
}

} // namespace

int usualHeight(const QList<QRect> &lines)
{
    QList<int> heights;
    for (const QRect &line : lines)
        if (line.height() >= 6)
            heights.append(line.height());
    if (heights.isEmpty())
        return 0;
    // Only the middle element has to be in place, so no full sort is needed. With an even count it
    // is the upper of the middle two: 10 and 12 give 12.
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    return heights.at(heights.size() / 2);
}

QList<QRect> barsOfAnotherLevel(const QImage &grey, int lowest)
{
    QList<int> levels(grey.height());
    std::array<int, 256> rows{};
    for (int y = 0; y < grey.height(); ++y)
        if ((levels[y] = rowLevel(grey, y)) >= 0)
            ++rows[levels[y]];
    // When no row has a level of its own this yields 0, which does no harm, as rows at -1 can
    // never open a bar.
    const int page = int(std::max_element(rows.begin(), rows.end()) - rows.begin());
    QList<QRect> bars;
    int top = -1, level = 0;
    // Ends the open band at row `bottom`, inclusive, and keeps it only if its height fits; without
    // an open band it does nothing.
    auto close = [&](int bottom) {
        if (top >= 0 && bottom - top + 1 >= lowest && 2 * (bottom - top + 1) <= grey.height())
            bars.append(QRect(0, top, grey.width(), bottom - top + 1));
        top = -1;
    };
    for (int y = 0; y < grey.height(); ++y) {
        const int here = levels.at(y);
        const bool bar = here >= 0 && std::abs(here - page) > kSameLevel && (here < 128) == (page < 128);
        // Compared with the band's first row, not the row before, so a slow shade cannot drift on
        // without end within one bar.
        if (bar && top >= 0 && std::abs(here - level) <= kSameLevel)
            continue;
        // Closing comes before opening, so two bars of different levels that touch are kept apart.
        close(y - 1);
        if (bar) {
            top = y;
            level = here;
        }
    }
    // A band that reaches the last row has no row after it to close it.
    close(grey.height() - 1);
    return bars;
}

QList<QRect> partedIntoRows(const QImage &grey, const QList<QRect> &lines, double gapFactor)
{
    const int usual = usualHeight(lines);
    QList<QRect> out;
    for (const QRect &line : lines) {
        const QList<QRect> rows = usual > 0 && line.height() >= 2 * usual ? rowsOfText(grey, line) : QList<QRect>{};
        if (rows.size() < 2) {
            out.append(line);
            continue;
        }
        for (const QRect &row : rows)
            for (const QRect &piece : splitAtGaps(grey, row, gapFactor))
                if (!piece.isEmpty())
                    out.append(piece);
    }
    return out;
}

QList<QRect> fragmentsGrownToLines(const QImage &grey, const QList<QRect> &lines, double gapFactor)
{
    const int usual = usualHeight(lines);
    if (usual == 0)
        return lines;
    // With a usual height of 20, a fragment is at most 11 high and 19 wide.
    auto isFragment = [&](const QRect &box) { return 10 * box.height() < 6 * usual && box.width() < usual; };
    QList<QRect> out = lines;
    for (QRect &line : out) {
        if (!isFragment(line))
            continue;
        const QPoint centre = line.center();
        // A square of the usual height centred on the fragment reaches its neighbouring ink;
        // uniting it with the fragment keeps the whole of that, and the page's edge clips it.
        const QRect seed =
            QRect(centre.x() - usual / 2, centre.y() - usual / 2, usual, usual).united(line).intersected(grey.rect());
        const QRect grown = grownToInk(grey, withoutEmptyRows(grey, seed), gapFactor);
        // With a usual height of 20, the grown box must be 12 to 30 high and at least 40 wide, and
        // still cover the fragment's centre.
        const bool textLike = grown.contains(centre) && 10 * grown.height() >= 6 * usual
                              && 2 * grown.height() <= 3 * usual && grown.width() >= 2 * usual;
        // Other fragments do not count as obstacles, since they may be glyphs of the same line;
        // this also leaves out the fragment itself.
        const bool clear = std::none_of(lines.begin(), lines.end(), [&](const QRect &other) {
            return !isFragment(other) && other.intersects(grown);
        });
        if (textLike && clear)
            line = grown;
    }
    return out;
}

// How many rows past its first and last line a list is searched: a menu's items and a list's entries
// go on at their pitch, and a page's other rows rarely fall on it.
constexpr int kListRowsBeyond = 2;

QList<QRect> missedListRows(const QList<QRect> &lines)
{
    QList<QRect> sorted = lines;
    std::sort(sorted.begin(), sorted.end(), [](const QRect &a, const QRect &b) { return a.top() < b.top(); });
    QList<QRect> out;
    // Rows already added count too, so the rows of two lists never overlap.
    auto meetsALine = [&](const QRect &row) {
        return std::any_of(lines.begin(), lines.end(), [&](const QRect &l) { return l.intersects(row); })
               || std::any_of(out.begin(), out.end(), [&](const QRect &l) { return l.intersects(row); });
    };
    // Marks lines of accepted lists only, so a line from a rejected list can still head or join
    // another.
    QList<bool> used(sorted.size(), false);
    for (qsizetype first = 0; first < sorted.size(); ++first) {
        if (used.at(first))
            continue;
        const QRect &head = sorted.at(first);
        const int h = head.height(), tolerance = std::max(2, h / 5);
        QList<qsizetype> list{first};
        for (qsizetype k = first + 1; k < sorted.size(); ++k) {
            const QRect &line = sorted.at(k);
            if (!used.at(k) && std::abs(line.left() - head.left()) <= tolerance
                && std::abs(line.height() - h) <= tolerance && line.top() > sorted.at(list.last()).bottom())
                list.append(k);
        }
        if (list.size() < 3)
            continue;
        // The pitch is the smallest step between the list's lines; every step is a whole number of
        // pitches, and a pitch leaves room between rows, as a list's does, but not a page of them.
        int pitch = std::numeric_limits<int>::max();
        for (qsizetype k = 1; k < list.size(); ++k)
            pitch = std::min(pitch, sorted.at(list.at(k)).top() - sorted.at(list.at(k - 1)).top());
        if (3 * pitch < 4 * h || pitch > 3 * h)
            continue;
        const int slack = std::max(1, pitch / 16);
        QList<int> steps;
        bool regular = true;
        for (qsizetype k = 1; k < list.size() && regular; ++k) {
            const int step = sorted.at(list.at(k)).top() - sorted.at(list.at(k - 1)).top();
            // Rounds to the nearest whole pitch: at pitch 24, a step of 49 is 2 pitches and 1 off,
            // within the slack of 2, while a step of 97 is 4 and rejects the list.
            const int pitches = (step + pitch / 2) / pitch;
            regular = pitches <= 3 && std::abs(step - pitches * pitch) <= slack * pitches;
            steps.append(pitches);
        }
        if (!regular)
            continue;
        for (qsizetype k : list)
            used[k] = true;
        int left = head.left(), right = head.right();
        for (qsizetype k : list) {
            left = std::min(left, sorted.at(k).left());
            right = std::max(right, sorted.at(k).right());
        }
        auto rowAt = [&](int top) { return QRect(left, top, right - left + 1, h); };
        // Adds the row if it is free and tells whether it did, which the searches outwards use to
        // stop.
        auto search = [&](const QRect &row) {
            if (row.top() < 0 || meetsALine(row))
                return false;
            out.append(row);
            return true;
        };
        // A step of 3 pitches leaves two rows to fill. A row that is taken does not end the search
        // here, unlike beyond the list's ends.
        for (qsizetype k = 1; k < list.size(); ++k)
            for (int step = 1; step < steps.at(k - 1); ++step)
                search(rowAt(sorted.at(list.at(k - 1)).top() + step * pitch));
        // Going outwards, the first row that is taken or above the page ends the search, so no row
        // is added beyond an obstacle.
        for (int step = 1; step <= kListRowsBeyond; ++step)
            if (!search(rowAt(head.top() - step * pitch)))
                break;
        for (int step = 1; step <= kListRowsBeyond; ++step)
            if (!search(rowAt(sorted.at(list.last()).top() + step * pitch)))
                break;
    }
    return out;
}

} // namespace TextRecognition
