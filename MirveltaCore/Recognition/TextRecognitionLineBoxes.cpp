#include "Recognition/TextRecognitionLineBoxes.h"

#include "Recognition/TextRecognitionFragments.h"
#include "Recognition/TextRecognitionInk.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace TextRecognition {
namespace {

// `box` grown up and down over rows with ink between its sides, by at most `limit` rows each way.
QRect grownUpAndDown(const Ink &ink, QRect box, int limit)
{
    for (int n = 0; n < limit && box.top() > 0 && ink.inRow(box.top() - 1, box.left(), box.right()); ++n)
        box.setTop(box.top() - 1);
    for (int n = 0;
         n < limit && box.bottom() < ink.bounds().bottom() && ink.inRow(box.bottom() + 1, box.left(), box.right()); ++n)
        box.setBottom(box.bottom() + 1);
    return box;
}

// The rows of text in `box`: runs of rows with ink parted by empty rows, each at least half as
// high as the highest. The gaps inside a glyph ("言", "三") are narrower than a quarter of it, and
// thinner runs (a rule, dots, an underline) go with the nearer row. `box` itself for one row.
QList<QRect> rowsOfText(const Ink &ink, const QRect &box)
{
    QList<std::pair<int, int>> runs; // first and last row
    int highest = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        if (!ink.inRow(y, box.left(), box.right()))
            continue;
        if (!runs.isEmpty() && runs.last().second == y - 1)
            runs.last().second = y;
        else
            runs.append({y, y});
        highest = std::max(highest, runs.last().second - runs.last().first + 1);
    }
    const int narrowest = std::max(3, highest / 4);
    for (qsizetype k = runs.size() - 1; k > 0; --k) {
        if (runs.at(k).first - runs.at(k - 1).second - 1 < narrowest) {
            runs[k - 1].second = runs.at(k).second;
            runs.removeAt(k);
        }
    }
    highest = 0;
    for (const auto &[first, last] : runs)
        highest = std::max(highest, last - first + 1);
    QList<std::pair<int, int>> rows;
    for (const auto &[first, last] : runs)
        if (2 * (last - first + 1) >= highest && highest >= 6)
            rows.append({first, last});
    if (rows.size() < 2)
        return {box};
    for (const std::pair<int, int> &run : runs) {
        auto distance = [&](const std::pair<int, int> &r) {
            return std::max({0, r.first - run.second, run.first - r.second});
        };
        auto nearest = std::min_element(rows.begin(), rows.end(),
                                        [&](const auto &a, const auto &b) { return distance(a) < distance(b); });
        nearest->first = std::min(nearest->first, run.first);
        nearest->second = std::max(nearest->second, run.second);
    }
    QList<QRect> out;
    for (qsizetype k = 0; k < rows.size(); ++k) {
        // The parting rows go to neither; the box's own top and bottom stay with the outer rows.
        const int top = k == 0 ? box.top() : rows.at(k).first;
        const int bottom = k == rows.size() - 1 ? box.bottom() : rows.at(k).second;
        out.append(QRect(QPoint(box.left(), top), QPoint(box.right(), bottom)));
    }
    return out;
}

} // namespace

QList<QRect> rowsOfText(const QImage &grey, const QRect &box)
{
    const QRect inside = box.intersected(grey.rect());
    if (inside.isEmpty())
        return {box};
    return rowsOfText(Ink(grey, inside, inside.adjusted(-2, -2, 2, 2).intersected(grey.rect())), inside);
}

QRect grownToInk(const QImage &grey, const QRect &line, double gapFactor)
{
    QRect box = line.intersected(grey.rect());
    if (box.isEmpty())
        return line;
    const QRect found = box;
    // A found box may cut through its glyphs, so the ground is taken just outside it.
    const Ink ink(grey, box, box.adjusted(-2, -2, 2, 2).intersected(grey.rect()));
    // A box mostly inked, with a row inked from end to end over most of its width, is a button,
    // bubble or avatar around text rather than text: left as it is. The strokes of dense glyphs
    // (CJK at 12 px) ink most of their box too, but their rows break between glyphs.
    qint64 inked = 0;
    for (int x = box.left(); x <= box.right(); ++x)
        inked += ink.inColumn(x, box.top(), box.bottom());
    bool inkedAcross = false;
    for (int y = box.top(); y <= box.bottom() && !inkedAcross; ++y)
        for (int x = box.left(), run = 0; x <= box.right() && !inkedAcross; ++x) {
            run = ink.at(x, y) ? run + 1 : 0;
            inkedAcross = 4 * run >= 3 * box.width();
        }
    if (2 * inked > qint64(box.width()) * box.height() && inkedAcross)
        return box;
    box = grownUpAndDown(ink, box, box.height());
    const int gap = std::max(1, int(std::ceil(gapFactor * box.height())));
    // Ink beside the box on its rows, up to a gap that parts pieces, belongs to the line; a column
    // inked from above the line to below it is the edge of a bubble or a rule and ends it.
    const int top = std::max(0, box.top() - 2), bottom = std::min(grey.height() - 1, box.bottom() + 2);
    auto reach = [&](int from, int step) {
        int last = from - step;
        for (int x = from, empty = 0; x >= 0 && x < grey.width() && empty < gap; x += step) {
            if (ink.inColumn(x, top, bottom) == bottom - top + 1)
                break;
            if (ink.inColumn(x, box.top(), box.bottom()) > 0) {
                last = x;
                empty = 0;
            } else {
                ++empty;
            }
        }
        return last;
    };
    const int left = reach(box.left() - 1, -1), right = reach(box.right() + 1, 1);
    if (left < box.left() || right > box.right()) {
        box.setLeft(std::min(box.left(), left));
        box.setRight(std::max(box.right(), right));
        box = grownUpAndDown(ink, box, box.height() / 2);
    }
    // A found box that reached from one row of text into the next has grown over both: it keeps the
    // row it lies on most, and the other row is the line found there.
    if (4 * box.height() >= 5 * found.height()) {
        const QList<QRect> rows = rowsOfText(ink, box);
        if (rows.size() > 1)
            return *std::max_element(rows.begin(), rows.end(), [&](const QRect &a, const QRect &b) {
                return a.intersected(found).height() < b.intersected(found).height();
            });
    }
    return box;
}

QList<QRect> inkBands(const QImage &grey, const QRect &ground)
{
    const int inset = std::min(8, ground.height() / 4);
    const QRect area = ground.adjusted(inset, inset, -inset, -inset).intersected(grey.rect());
    if (area.isEmpty())
        return {};
    const Ink ink(grey, area, area);
    QList<QRect> out;
    auto close = [&](int top, int bottom) {
        int left = area.right() + 1, right = area.left() - 1;
        for (int x = area.left(); x <= area.right(); ++x)
            if (ink.inColumn(x, top, bottom) > 0) {
                left = std::min(left, x);
                right = x;
            }
        if (right >= left)
            out.append(QRect(QPoint(left, top), QPoint(right, bottom)));
    };
    int top = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const bool inked = ink.inRow(y, area.left(), area.right());
        if (inked && top < 0)
            top = y;
        if (!inked && top >= 0) {
            close(top, y - 1);
            top = -1;
        }
    }
    if (top >= 0)
        close(top, area.bottom());
    return out;
}

QRect withoutMarks(const QImage &grey, const QRect &line)
{
    QRect box = line.intersected(grey.rect());
    if (box.isEmpty())
        return line;
    const Ink ink(grey, box, box.adjusted(-2, -2, 2, 2).intersected(grey.rect()));
    QList<int> column(box.width());
    for (int x = 0; x < box.width(); ++x)
        column[x] = ink.inColumn(box.left() + x, box.top(), box.bottom());
    // The run of inked columns from `start` on, in `step`'s direction; whether it is a solid square
    // about as high as the line with more ink beyond it; if so, where that ink begins.
    auto markEnd = [&](int start, int step) -> std::optional<int> {
        int x = start;
        while (x >= 0 && x < box.width() && column[x] == 0)
            x += step;
        const int first = x;
        while (x >= 0 && x < box.width() && column[x] > 0)
            x += step;
        const int width = std::abs(x - first);
        // Solid: nearly all of it at the full contrast of its ink, which the thin strokes of a
        // glyph at screen sizes never are.
        int top = box.bottom() + 1, bottom = box.top() - 1, farthest = 0;
        const int from = std::min(first, x - step), to = std::max(first, x - step);
        for (int c = from; c <= to; ++c)
            for (int y = box.top(); y <= box.bottom(); ++y)
                if (ink.at(box.left() + c, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    farthest = std::max(farthest, std::abs(grey.constScanLine(y)[box.left() + c] - ink.edge()));
                }
        int inked = 0;
        for (int c = from; c <= to; ++c)
            for (int y = top; y <= bottom; ++y)
                inked += 4 * std::abs(grey.constScanLine(y)[box.left() + c] - ink.edge()) >= 3 * farthest;
        const int height = bottom - top + 1;
        if (width == 0 || 10 * height < 8 * box.height() || 4 * width < 3 * height || 3 * width > 4 * height
            || 20 * inked < 17 * width * height)
            return std::nullopt;
        while (x >= 0 && x < box.width() && column[x] == 0)
            x += step;
        if (x < 0 || x >= box.width())
            return std::nullopt;
        return x;
    };
    const std::optional<int> start = markEnd(0, 1), end = markEnd(box.width() - 1, -1);
    const int left = box.left();
    if (start)
        box.setLeft(left + *start);
    if (end && left + *end >= box.left())
        box.setRight(left + *end);
    return box;
}

QList<QRect> splitAtGaps(const QImage &grey, const QRect &line, double gapFactor)
{
    const QRect box = line.intersected(grey.rect());
    if (box.isEmpty())
        return {line};
    const Ink ink(grey, box, box);
    const int inset = box.height() >= 8 ? int(std::lround(0.15 * box.height())) : 0;
    const int top = box.top() + inset, bottom = box.bottom() - inset;
    const int left = box.left(), right = box.right();
    auto inked = [&](int x, int y) { return ink.at(x, y); };
    QList<bool> column(box.width(), false);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            column[x - box.left()] = column[x - box.left()] || inked(x, y);
    if (!column.contains(true))
        return {line};

    const int gap = std::max(1, int(std::ceil(gapFactor * box.height())));
    QList<QRect> parts;
    auto close = [&](int from, int to) { // columns [from, to] of the box, trimmed to their ink
        int first = bottom + 1, last = top - 1;
        for (int y = top; y <= bottom; ++y)
            for (int x = from; x <= to; ++x)
                if (inked(box.left() + x, y)) {
                    first = std::min(first, y);
                    last = std::max(last, y);
                    break;
                }
        // Ink that reaches the left-out rows belongs to a box tight around it: keep its height.
        if (first == top)
            first = box.top();
        if (last == bottom)
            last = box.bottom();
        parts.append(QRect(QPoint(box.left() + from, first), QPoint(box.left() + to, last)));
    };
    int start = -1, lastInk = -1;
    for (int x = 0; x < box.width(); ++x) {
        if (!column[x])
            continue;
        if (start >= 0 && x - lastInk - 1 >= gap) {
            close(start, lastInk);
            start = -1;
        }
        if (start < 0)
            start = x;
        lastInk = x;
    }
    close(start, lastInk);
    return parts;
}

QList<QRect> splitAtColumns(const QImage &grey, const QList<QRect> &lines, double gapFactor)
{
    QList<QRect> out;
    for (const QRect &line : lines) {
        const QList<QRect> parts = splitAtGaps(grey, line, gapFactor);
        const int tolerance = std::max(2, line.height() / 2);
        auto startsAColumn = [&](const QRect &part) {
            return std::count_if(lines.begin(), lines.end(),
                                 [&](const QRect &other) {
                                     return (other.top() > line.bottom() || other.bottom() < line.top())
                                            && std::abs(other.left() - part.left()) <= tolerance;
                                 })
                   >= 2;
        };
        QRect current = parts.first();
        bool parted = false;
        for (qsizetype k = 1; k < parts.size(); ++k) {
            if (startsAColumn(parts.at(k))) {
                out.append(current);
                current = parts.at(k);
                parted = true;
            } else {
                current |= parts.at(k);
            }
        }
        out.append(parted ? current : line);
    }
    return out;
}

namespace {

// The share of `box` that is ink.
double inkShare(const Ink &ink, const QRect &box)
{
    qint64 inked = 0;
    for (int x = box.left(); x <= box.right(); ++x)
        inked += ink.inColumn(x, box.top(), box.bottom());
    return double(inked) / (double(box.width()) * box.height());
}

} // namespace

QList<QRect> withUncoveredLines(const QImage &grey, const QList<QRect> &lines, double gapFactor,
                                const QList<QRect> &moreRows)
{
    QList<QRect> known;
    for (const QRect &line : lines) {
        const QRect box = line.intersected(grey.rect());
        if (box.height() >= 6 && box.width() >= 2)
            known.append(box);
    }
    if (known.isEmpty())
        return lines;
    const int usual = usualHeight(known);
    // Pieces of glyphs that layout found alone (the dense middle of a bold label) are no row to
    // search, take no room on it and give way to the line found around them.
    known.removeIf([&](const QRect &box) { return 10 * box.height() < 6 * usual; });
    QList<double> shares;
    for (const QRect &box : known)
        shares.append(inkShare(Ink(grey, box, box.adjusted(-2, -2, 2, 2).intersected(grey.rect())), box));
    std::nth_element(shares.begin(), shares.begin() + shares.size() / 2, shares.end());
    const double share = shares.at(shares.size() / 2);
    QList<QRect> found;
    auto overlapsAny = [&](const QRect &box) {
        auto meets = [&](const QRect &other) { return other.intersects(box); };
        return std::any_of(known.begin(), known.end(), meets) || std::any_of(found.begin(), found.end(), meets);
    };
    QList<QRect> rows = known;
    for (const QRect &row : moreRows)
        if (row.intersects(grey.rect()))
            rows.append(row.intersected(grey.rect()));
    for (qsizetype k = 0; k < rows.size(); ++k) {
        const QRect line = rows.at(k);
        const int h = line.height();
        const QRect band = QRect(0, line.top() - h / 4, grey.width(), h + 2 * (h / 4)).intersected(grey.rect());
        // The items of one row (a table's cells, a menu item and its shortcut) share its search.
        if (std::any_of(rows.begin(), rows.begin() + k, [&](const QRect &before) {
                return std::abs(before.top() - line.top()) <= 1 && std::abs(before.bottom() - line.bottom()) <= 1;
            }))
            continue;
        // What is found on this row, with room for the edges of its glyphs that layout left out.
        QList<bool> taken(band.width(), false);
        auto take = [&](const QRect &other) {
            if (other.bottom() < band.top() || other.top() > band.bottom())
                return;
            const int pad = (other.height() + 1) / 2;
            for (int x = std::max(0, other.left() - pad); x <= std::min(band.right(), other.right() + pad); ++x)
                taken[x] = true;
        };
        std::for_each(known.begin(), known.end(), take);
        std::for_each(found.begin(), found.end(), take);
        // Each stretch of the row between what is found on it has an ink of its own: an avatar or
        // a bold icon elsewhere on the row sets too high a contrast for faint text (a time beside
        // a name).
        QList<Ink> inks;
        QList<qsizetype> stretchOf(band.width(), -1);
        for (int x = 0; x < band.width(); ++x) {
            if (taken[x])
                continue;
            if (x == 0 || taken[x - 1]) {
                int end = x;
                while (end + 1 < band.width() && !taken[end + 1])
                    ++end;
                const QRect stretch(band.left() + x, band.top(), end - x + 1, band.height());
                inks.append(Ink(grey, stretch, stretch));
            }
            stretchOf[x] = inks.size() - 1;
        }
        // A column inked from well above the row to well below it is a frame's or a bubble's edge.
        const int above = std::max(0, line.top() - h / 2), below = std::min(grey.height() - 1, line.bottom() + h / 2);
        QList<int> column(band.width(), 0);
        for (int x = 0; x < band.width(); ++x) {
            if (taken[x])
                continue;
            const Ink &ink = inks.at(stretchOf.at(x));
            int all = 0, inBand = 0;
            for (int y = above; y <= below; ++y) {
                const bool at = ink.at(x, y);
                all += at;
                inBand += at && y >= band.top() && y <= band.bottom();
            }
            if (all < below - above + 1)
                column[x] = inBand;
        }
        const int gap = std::max(1, int(std::ceil(gapFactor * h)));
        auto judge = [&](int from, int to) {
            const Ink &ink = inks.at(stretchOf.at(from));
            int top = band.bottom() + 1, bottom = band.top() - 1;
            for (int y = band.top(); y <= band.bottom(); ++y)
                if (ink.inRow(y, from, to)) {
                    top = std::min(top, y);
                    bottom = y;
                }
            if (bottom < top)
                return;
            const QRect piece(QPoint(from, top), QPoint(to, bottom));
            // A label of two glyphs or more: a single square is a checkbox or an icon. Figures of a
            // smaller size than the row's text (a time beside a name) are as low as half its height,
            // and far wider than high, as no icon is.
            const bool smallFigures = 10 * piece.height() >= 4 * h && piece.width() >= 3 * piece.height();
            if ((10 * piece.height() < 6 * h && !smallFigures) || 2 * piece.width() < 3 * piece.height())
                return;
            // An outline (a box, a switch) is closed at its top and bottom, or at one of them and
            // both sides. Glyphs side by side are closed at one of them at most: the long last
            // strokes of "全選" run along the bottom of the label, but nothing runs up its sides.
            auto across = [&](int y) {
                int n = 0;
                for (int x = from; x <= to; ++x)
                    n += ink.at(x, y);
                return 10 * n > 7 * piece.width();
            };
            auto upright = [&](int x) { return 10 * ink.inColumn(x, top, bottom) > 7 * piece.height(); };
            const bool closedAbove = across(top), closedBelow = across(bottom);
            if ((closedAbove && closedBelow) || ((closedAbove || closedBelow) && upright(from) && upright(to)))
                return;
            // A solid shape (a switch and its knob, a badge) holds two runs of ink a row at most,
            // where a row through two glyphs or more crosses more strokes.
            int most = 0;
            for (int y = top; y <= bottom; ++y) {
                int runs = 0;
                for (int x = from; x <= to; ++x)
                    runs += ink.at(x, y) && (x == from || !ink.at(x - 1, y));
                most = std::max(most, runs);
            }
            if (most <= 2)
                return;
            const double own = inkShare(ink, piece);
            if (own < 0.5 * share || own > 2 * share)
                return;
            const QRect grown = grownToInk(grey, piece, gapFactor);
            if (2 * grown.height() > 3 * h || overlapsAny(grown))
                return;
            found.append(grown);
        };
        int start = -1, last = -1;
        for (int x = 0; x < band.width(); ++x) {
            if (column[x] == 0)
                continue;
            if (start >= 0
                && (x - last - 1 >= gap
                    || std::find(taken.begin() + last, taken.begin() + x, true) != taken.begin() + x)) {
                judge(start, last);
                start = -1;
            }
            if (start < 0)
                start = x;
            last = x;
        }
        if (start >= 0)
            judge(start, last);
    }
    QList<QRect> out = lines;
    out.removeIf([&](const QRect &line) {
        return std::any_of(found.begin(), found.end(), [&](const QRect &f) {
            const QRect common = f.intersected(line);
            return 5 * qint64(common.width()) * common.height() >= 4 * qint64(line.width()) * line.height();
        });
    });
    return out + found;
}

QList<QRect> withoutPanels(const QImage &grey, const QList<QRect> &lines)
{
    const int usual = usualHeight(lines);
    if (lines.size() < 3 || usual == 0)
        return lines;
    // A block of small rows (code at 11 px) parts into them where ground runs across between
    // them; an outline or a frame's edge runs through every row, and the box stays one line.
    auto partsIntoRows = [&](const QRect &line) {
        const QRect box = line.intersected(grey.rect());
        if (box.isEmpty())
            return false;
        const Ink ink(grey, box, box.adjusted(-2, -2, 2, 2).intersected(grey.rect()));
        const QList<QRect> rows = rowsOfText(ink, box);
        auto aboutALine = [&](const QRect &row) {
            int top = row.top(), bottom = row.bottom();
            while (top < bottom && !ink.inRow(top, row.left(), row.right()))
                ++top;
            while (bottom > top && !ink.inRow(bottom, row.left(), row.right()))
                --bottom;
            return bottom - top + 1 <= 2 * usual;
        };
        return rows.size() >= 2 && std::all_of(rows.begin(), rows.end(), aboutALine);
    };
    auto isPanel = [&](const QRect &box) {
        if (box.height() <= 3 * usual)
            return false;
        const auto held = std::count_if(lines.begin(), lines.end(), [&](const QRect &line) {
            const QRect common = line.intersected(box);
            return line != box && 2 * line.height() <= 3 * usual
                   && 5 * qint64(common.width()) * common.height() >= 4 * qint64(line.width()) * line.height();
        });
        return held >= 2 && !partsIntoRows(box);
    };
    QList<QRect> out;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(out), [&](const QRect &box) { return !isPanel(box); });
    return out;
}

namespace {

// The first run of inked columns of `box`, up to a gap of `gap` empty columns (wider than a space
// between glyphs): its first and last column, or none in a box without ink.
std::optional<std::pair<int, int>> firstInkRun(const Ink &ink, const QRect &box, int gap)
{
    int x = box.left();
    while (x <= box.right() && ink.inColumn(x, box.top(), box.bottom()) == 0)
        ++x;
    if (x > box.right())
        return std::nullopt;
    const int first = x;
    int last = x;
    for (int empty = 0; x <= box.right() && empty < gap; ++x) {
        if (ink.inColumn(x, box.top(), box.bottom()) > 0) {
            last = x;
            empty = 0;
        } else {
            ++empty;
        }
    }
    return std::pair{first, last};
}

// Columns `left` to `right` of `box`, as high as the ink in them.
QRect inkRows(const Ink &ink, const QRect &box, int left, int right)
{
    int top = box.bottom(), bottom = box.top();
    for (int y = box.top(); y <= box.bottom(); ++y)
        if (ink.inRow(y, left, right)) {
            top = std::min(top, y);
            bottom = y;
        }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

QList<QRect> withoutIconsBeforeLabels(const QImage &grey, const QList<QRect> &lines)
{
    const int usual = usualHeight(lines);
    if (usual == 0)
        return lines;
    // About as wide as the line is high: the marks that open a line of code ("#", "//") are narrower.
    auto square = [](const QRect &ink, int height) {
        const int side = std::max(ink.width(), ink.height());
        return 10 * std::min(ink.width(), ink.height()) >= 7 * side && 10 * ink.width() >= 8 * height
               && 2 * side <= 3 * height;
    };
    struct Icon {
        qsizetype line;
        QRect ink;
        int labelLeft; // where the label starts
        int gap;       // between the icon and its label
        QRect label;   // the line without the icon, as high as its ink; empty when it is the icon alone
        QList<bool> picture; // its ink, row by row
    };
    // Whether two squares are one picture: a word that opens line after line ("if") is, where each
    // of a column of icons is drawn apart.
    auto alike = [](const Icon &a, const Icon &b) {
        if (std::abs(a.ink.width() - b.ink.width()) > 1 || std::abs(a.ink.height() - b.ink.height()) > 1)
            return false;
        int differ = 0, inked = 0;
        for (int y = 0; y < std::min(a.ink.height(), b.ink.height()); ++y)
            for (int x = 0; x < std::min(a.ink.width(), b.ink.width()); ++x) {
                const bool inA = a.picture.at(y * a.ink.width() + x), inB = b.picture.at(y * b.ink.width() + x);
                differ += inA != inB;
                inked += inA || inB;
            }
        return 4 * differ <= inked;
    };
    QList<Icon> icons;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QRect box = lines.at(k).intersected(grey.rect());
        if (box.isEmpty())
            continue;
        const Ink ink(grey, box, box.adjusted(-2, -2, 2, 2).intersected(grey.rect()));
        // The first run of inked columns, up to a gap of two fifths of the line's height.
        const std::optional<std::pair<int, int>> run = firstInkRun(ink, box, std::max(2, 2 * box.height() / 5));
        if (!run)
            continue;
        const int first = run->first, last = run->second;
        auto inkOf = [&](int from, int to) { return inkRows(ink, box, from, to); };
        const QRect mark = inkOf(first, last);
        QList<bool> picture;
        for (int y = mark.top(); y <= mark.bottom(); ++y)
            for (int c = mark.left(); c <= mark.right(); ++c)
                picture.append(ink.at(c, y));
        int label = last + 1;
        while (label <= box.right() && ink.inColumn(label, box.top(), box.bottom()) == 0)
            ++label;
        if (label <= box.right()) {
            if (square(mark, usual))
                icons.append({k, mark, label, label - last - 1, inkOf(label, box.right()), picture});
            continue;
        }
        // The icon alone: its label is the nearest line to its right on its rows.
        if (!square(mark, usual) || 10 * mark.width() < 9 * box.width())
            continue;
        std::optional<int> labelLeft;
        for (const QRect &line : lines) {
            const int between = line.left() - mark.right() - 1;
            if (line.width() >= 2 * line.height() && 2 * between >= line.height() && between <= 2 * line.height()
                && line.bottom() >= mark.top() && line.top() <= mark.bottom() && 10 * mark.height() >= 7 * line.height()
                && (!labelLeft || line.left() < *labelLeft))
                labelLeft = line.left();
        }
        if (labelLeft)
            icons.append({k, mark, *labelLeft, *labelLeft - mark.right() - 1, {}, picture});
    }
    QList<QRect> out = lines;
    QList<bool> dropped(lines.size(), false);
    const int tolerance = std::max(2, usual / 4);
    auto near = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
    for (const Icon &icon : icons) {
        // A column of icons stands about a line's height before its labels; short words that open
        // lines of code ("if") stand a space before the rest.
        const auto column = std::count_if(icons.begin(), icons.end(), [&](const Icon &other) {
            return near(other.ink.left(), icon.ink.left()) && near(other.labelLeft, icon.labelLeft)
                   && 5 * other.gap >= 4 * usual && (&other == &icon || !alike(other, icon));
        });
        // Icons have their edge to themselves but for a line or two their squares were not found
        // on; where lines of text start there as well (code's statements beside the short words
        // that open others, "if"), the squares are text.
        const auto others = std::count_if(lines.begin(), lines.end(), [&](const QRect &l) {
            return near(l.left(), icon.ink.left())
                   && std::none_of(icons.begin(), icons.end(), [&](const Icon &i) { return lines.at(i.line) == l; });
        });
        // An icon on one item of a list alone (a menu's) stands in its margin, as high as a line or
        // higher: two items or more start where its label does, and no other line where it does.
        const bool inMargin =
            icon.ink.height() >= usual
            && std::count_if(lines.begin(), lines.end(), [&](const QRect &l) { return near(l.left(), icon.labelLeft); })
                   >= 2
            && std::none_of(lines.begin(), lines.end(), [&](const QRect &l) {
                   return l != lines.at(icon.line) && near(l.left(), icon.ink.left());
               });
        if ((column < 3 || 5 * icon.gap < 4 * usual || 2 * others > column) && !inMargin)
            continue;
        if (icon.label.isEmpty())
            dropped[icon.line] = true;
        else
            out[icon.line] = icon.label;
    }
    QList<QRect> kept;
    for (qsizetype k = 0; k < out.size(); ++k)
        if (!dropped.at(k))
            kept.append(out.at(k));
    return kept;
}

std::pair<QRect, std::optional<QRect>> offMarkAcrossRows(const QImage &grey, const QRect &found, const QRect &grown)
{
    const QRect own =
        QRect(QPoint(found.left(), grown.top()), QPoint(found.right(), grown.bottom())).intersected(grey.rect());
    const QRect box = grown.intersected(grey.rect());
    if (own.isEmpty() || box.left() >= found.left())
        return {grown, std::nullopt};
    const Ink ink(grey, box, box.adjusted(-2, -2, 2, 2).intersected(grey.rect()));
    const QRect rows = inkRows(ink, own, own.left(), own.right());
    const int top = std::min(rows.top(), found.top()), bottom = std::max(rows.bottom(), found.bottom());
    const std::optional<std::pair<int, int>> run = firstInkRun(ink, box, std::max(2, 2 * (bottom - top + 1) / 5));
    if (!run)
        return {grown, std::nullopt};
    const int first = run->first, last = run->second;
    if (first >= found.left() || last >= box.right() || 2 * (last - first + 1) > 3 * (bottom - top + 1))
        return {grown, std::nullopt};
    // Ink that runs on for a few rows past the line's edge, not a glyph a pixel taller than the rest.
    constexpr int kAcross = 3;
    auto runsOn = [&](int from, int to) {
        if (from < box.top() || to > box.bottom())
            return false;
        for (int y = from; y <= to; ++y)
            if (!ink.inRow(y, first, last))
                return false;
        return true;
    };
    if (!runsOn(top - kAcross, top - 1) && !runsOn(bottom + 1, bottom + kAcross))
        return {grown, std::nullopt};
    return {QRect(QPoint(last + 1, std::max(box.top(), top)), QPoint(box.right(), std::min(box.bottom(), bottom))),
            inkRows(ink, box, first, last)};
}

} // namespace TextRecognition
