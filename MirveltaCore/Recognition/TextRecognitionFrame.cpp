#include "Recognition/TextRecognitionFrame.h"

#include "Logging/Logging.h"
#include "Recognition/TextLineGrouping.h"
#include "Recognition/TextRecognitionPage.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>

namespace TextRecognition {
namespace {

// No window manager draws a border deeper than this.
constexpr int kDeepestBorder = 8;
// A shaded bar changes by at most this much from one row to the next.
constexpr int kShadeStep = 8;
// The lowest title bar: 19 px bars of small window managers, less their highlight and shadow rows.
constexpr int kLowestBar = 12;

// The most common level of a row or column and the share of its pixels that lie at it.
struct Even {
    int level = 0;
    double share = 0;
};

Even evenOf(const uchar *first, int count, qsizetype step)
{
    std::array<int, 256> histogram{};
    for (int i = 0; i < count; ++i)
        ++histogram[first[i * step]];
    const int level = int(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
    int near = 0;
    for (int l = std::max(0, level - kSameLevel); l <= std::min(255, level + kSameLevel); ++l)
        near += histogram[l];
    return {level, double(near) / std::max(1, count)};
}

Even rowOf(const QImage &grey, int y, int left, int right)
{
    return evenOf(grey.constScanLine(y) + left, right - left + 1, 1);
}

Even columnOf(const QImage &grey, int x, int top, int bottom)
{
    return evenOf(grey.constScanLine(top) + x, bottom - top + 1, grey.bytesPerLine());
}

// How deep the band along one side is: the outermost lines (`line(0)` the outermost, `limit` at
// most) of which at least `share` lies at one level, up to the last change of level among them. A
// page's own margin is even too, but of one level.
int bandDepth(const std::function<Even(int)> &line, int limit, double share)
{
    int depth = 0;
    for (int k = 0; k < limit; ++k) {
        const Even here = line(k);
        if (here.share < share)
            break;
        if (std::abs(here.level - line(k + 1).level) > kSameLevel)
            depth = k + 1;
    }
    return depth;
}

// How deep the frame's border on one side is, `count` lines across.
int borderDepth(const std::function<Even(int)> &line, int count)
{
    return bandDepth(line, std::min(kDeepestBorder, count - 1), 0.95);
}

// A run of inked columns of the bar.
struct Shape {
    int left = 0, right = 0, top = 0, bottom = 0;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    QRect rect() const { return QRect(QPoint(left, top), QPoint(right, bottom)); }
};

// The runs of inked columns of `bar`, each with the rows its ink spans. Ink: farther from its
// row's ground (`rows`, from the top of the page) than a third of the farthest.
QList<Shape> shapesOf(const QImage &grey, const QList<Even> &rows, const QRect &bar)
{
    const int top = bar.top(), end = bar.bottom(), x0 = bar.left(), x1 = bar.right();
    int farthest = 0;
    for (int y = top; y <= end; ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = x0; x <= x1; ++x)
            farthest = std::max(farthest, std::abs(row[x] - rows[y].level));
    }
    const int threshold = std::max(24, farthest / 3);
    QList<Shape> shapes;
    for (int x = x0; x <= x1; ++x) {
        int first = -1, last = -1;
        for (int y = top; y <= end; ++y)
            if (std::abs(grey.constScanLine(y)[x] - rows[y].level) > threshold) {
                first = first < 0 ? y : first;
                last = y;
            }
        if (first < 0)
            continue;
        if (!shapes.isEmpty() && shapes.last().right == x - 1) {
            Shape &s = shapes.last();
            s.right = x;
            s.top = std::min(s.top, first);
            s.bottom = std::max(s.bottom, last);
        } else {
            shapes.append(Shape{x, x, first, last});
        }
    }
    return shapes;
}

// The controls at the right end of a bar `bar` high whose inked shapes are `shapes`, right to
// left: from the bar's end, shapes standing apart at one pitch and of one size, or each filling its
// slot (a close button on red beside bare marks), up to four.
QList<QRect> buttonsOf(const QList<Shape> &shapes, const QRect &bar)
{
    const int high = bar.height();
    QList<QRect> out;
    if (shapes.isEmpty() || bar.right() - shapes.last().right > 2 * high)
        return out;
    int pitch = 0;
    for (qsizetype i = shapes.size() - 1; i >= 0 && out.size() < 4; --i) {
        const Shape &s = shapes.at(i);
        const bool centred = 4 * std::abs((s.top + s.bottom) - (bar.top() + bar.bottom())) <= 2 * high;
        if (10 * s.width() > 16 * high || s.height() > high || std::max(s.width(), s.height()) < 3 || !centred)
            break;
        if (!out.isEmpty()) {
            const QRect &last = out.last();
            const int gap = last.left() - s.right - 1, step = last.center().x() - (s.left + s.right) / 2;
            if (gap < 2)
                break;
            if (pitch == 0) {
                const bool alike = 20 * std::abs(last.width() - s.width()) <= 7 * std::max(last.width(), s.width());
                const bool slotWide = 4 * std::abs(step - last.width()) <= last.width();
                if (step > 2 * high || !(alike || slotWide))
                    break;
                pitch = step;
            } else if (4 * std::abs(step - pitch) > pitch) {
                break;
            }
        }
        out.append(s.rect());
    }
    return out;
}

// `rect` less the blank bands along its sides that end in a change of level: the ground an image
// viewer shows around a picture smaller than its window. Layout analysis takes a page of another
// ground beside it for a block of ink, and finds no text on it. Bands are lines of one level
// throughout, so that no glyph lies in them.
QRect withoutBlankBands(const QImage &grey, const QRect &rect)
{
    auto depth = [](const std::function<Even(int)> &line, int count) { return bandDepth(line, count / 2 - 1, 1); };
    const int l = rect.left(), r = rect.right(), t = rect.top(), b = rect.bottom();
    const int left = depth([&](int k) { return columnOf(grey, l + k, t, b); }, rect.width());
    const int right = depth([&](int k) { return columnOf(grey, r - k, t, b); }, rect.width());
    const int top = depth([&](int k) { return rowOf(grey, t + k, l, r); }, rect.height());
    const int bottom = depth([&](int k) { return rowOf(grey, b - k, l, r); }, rect.height());
    return rect.adjusted(left, top, -right, -bottom);
}

} // namespace

std::optional<WindowFrame> windowFrame(const QImage &grey)
{
    const int w = grey.width(), h = grey.height();
    if (w < 64 || h < 48)
        return std::nullopt;
    const int left = borderDepth([&](int k) { return columnOf(grey, k, 0, h - 1); }, w);
    const int right = borderDepth([&](int k) { return columnOf(grey, w - 1 - k, 0, h - 1); }, w);
    const int bottom = borderDepth([&](int k) { return rowOf(grey, h - 1 - k, 0, w - 1); }, h);
    const int x0 = left, x1 = w - 1 - right;
    // Rows of the top, of which the bar is the first run of one ground, shaded at most, that ends
    // in a change of level.
    const int highest = std::min(h / 3, 120);
    QList<Even> rows;
    for (int y = 0; y < std::min(h, highest + kDeepestBorder + 2); ++y)
        rows.append(rowOf(grey, y, x0, x1));
    int top = -1, end = -1;
    for (int start = 0; start <= kDeepestBorder && top < 0; ++start) {
        int y = start;
        while (y + 1 < rows.size() && rows[y].share >= 0.4 && std::abs(rows[y + 1].level - rows[y].level) <= kShadeStep)
            ++y;
        const int high = y - start + 1;
        if (high >= kLowestBar && high <= highest && y + 1 < rows.size()
            && std::abs(rows[y + 1].level - rows[y].level) > kShadeStep) {
            top = start;
            end = y;
        }
    }
    if (top < 0)
        return std::nullopt;
    QRect bar(QPoint(x0, top), QPoint(x1, end));
    QList<Shape> shapes = shapesOf(grey, rows, bar);
    QList<QRect> controls = buttonsOf(shapes, bar);
    // Buttons sit in the middle of their bar: a band that goes on below them is the bar and the top
    // of the content on a ground alike.
    if (controls.isEmpty() && !shapes.isEmpty()) {
        const int barEnd = shapes.last().top + shapes.last().bottom - top;
        if (barEnd - top + 1 >= kLowestBar && barEnd < end) {
            end = barEnd;
            bar.setBottom(end);
            shapes = shapesOf(grey, rows, bar);
            controls = buttonsOf(shapes, bar);
        }
    }
    // A lone shape at the end of a page's own header may be a one-glyph label; it is a close
    // button only inside the borders of a frame.
    if (controls.isEmpty() || (controls.size() == 1 && (left == 0 || right == 0)))
        return std::nullopt;
    // The window-menu icon: a shape at the bar's left end, about as high as the bar's glyphs,
    // standing apart from the title after it.
    const qsizetype others = shapes.size() - controls.size();
    if (others > 0) {
        const Shape &s = shapes.first();
        const int high = bar.height();
        const int gap = others > 1 ? shapes.at(1).left - s.right - 1 : high;
        if (10 * (s.left - x0) <= 6 * high + 20 && 10 * s.width() <= 13 * high && 10 * s.height() >= 4 * high
            && gap >= std::max(4, high / 5))
            controls.append(s.rect());
    }
    // A line or two under the bar, each even and unlike what follows it, is the frame's too.
    int clientTop = end + 1;
    for (int k = 0; k < 3 && clientTop + 1 < h; ++k) {
        const Even here = rowOf(grey, clientTop, x0, x1), next = rowOf(grey, clientTop + 1, x0, x1);
        if (here.share < 0.95 || std::abs(here.level - next.level) <= kSameLevel)
            break;
        ++clientTop;
    }
    const QRect client = withoutBlankBands(grey, QRect(QPoint(x0, clientTop), QPoint(x1, h - 1 - bottom)));
    if (client.height() < 16 || client.width() < 16)
        return std::nullopt;
    return WindowFrame{bar, client, controls};
}

QList<QRectF> linesOf(Engine &engine, const QImage &grey, const std::optional<WindowFrame> &frame,
                      const CancelCheck &cancelled)
{
    if (!frame)
        return engine.findLines(grey, cancelled);
    qCDebug(lcRecognition) << "window frame: title bar" << frame->titleBar << "content" << frame->client << "controls"
                           << frame->controls;
    QImage bar = grey.copy(frame->titleBar);
    for (const QRect &control : frame->controls) {
        const QRect r = control.adjusted(-1, -1, 1, 1).intersected(frame->titleBar).translated(-frame->titleBar.topLeft());
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const auto ground = uchar(rowOf(bar, y, 0, bar.width() - 1).level);
            std::fill(bar.scanLine(y) + r.left(), bar.scanLine(y) + r.right() + 1, ground);
        }
    }
    QList<QRectF> lines;
    const double w = grey.width(), h = grey.height();
    // Each part is a picture of its own, which may hold a window of its own (a capture shown in a viewer).
    auto place = [&](const QImage &picture, const QRect &part) {
        for (const QRectF &box : linesOf(engine, picture, windowFrame(picture), cancelled))
            lines.append(QRectF((part.left() + box.left() * part.width()) / w, (part.top() + box.top() * part.height()) / h,
                                box.width() * part.width() / w, box.height() * part.height() / h));
    };
    place(grey.copy(frame->client), frame->client);
    place(bar, frame->titleBar);
    return lines;
}

QString windowText(const std::optional<WindowFrame> &frame, QSize page, const Pieces &pieces, double aspect)
{
    if (!frame)
        return lines(pieces, aspect);
    const QRectF bar(double(frame->titleBar.left()) / page.width(), double(frame->titleBar.top()) / page.height(),
                     double(frame->titleBar.width()) / page.width(), double(frame->titleBar.height()) / page.height());
    Pieces title, content;
    for (const Piece &piece : pieces)
        (bar.contains(piece.box.center()) ? title : content).append(piece);
    const QString above = lines(title, aspect), below = lines(content, aspect);
    return above.isEmpty() || below.isEmpty() ? above + below : above + '\n' + below;
}

bool readsInverted(const QImage &part, int edge)
{
    if (edge < 128)
        return true;
    int darkest = 255, lightest = 0;
    for (int y = 0; y < part.height(); ++y) {
        const uchar *row = part.constScanLine(y);
        const auto [lo, hi] = std::minmax_element(row, row + part.width());
        darkest = std::min(darkest, int(*lo));
        lightest = std::max(lightest, int(*hi));
    }
    if (lightest - edge < 48 || lightest - edge <= edge - darkest)
        return false;
    // Dark ink is the light ink's shadow when it lies just below and right of it; otherwise it is a
    // ground of its own (white on a blue button whose surround brightens the edge) and stays.
    const int light = edge + (lightest - edge) / 2, dark = edge - std::max(24, (edge - darkest) / 2);
    qint64 inDark = 0, shadows = 0;
    for (int y = 1; y < part.height(); ++y) {
        const uchar *row = part.constScanLine(y), *above = part.constScanLine(y - 1);
        for (int x = 1; x < part.width(); ++x)
            if (row[x] < dark) {
                ++inDark;
                shadows += above[x - 1] > light;
            }
    }
    return 2 * shadows >= inDark;
}

} // namespace TextRecognition
