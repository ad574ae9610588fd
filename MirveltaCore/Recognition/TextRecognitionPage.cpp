#include "Recognition/TextRecognitionPage.h"

#include "Recognition/TextRecognitionFrame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <QPainter>
#include <vector>

namespace TextRecognition {
namespace {

QImage flattened(const QImage &image)
{
    QImage source = image.convertToFormat(QImage::Format_ARGB32);
    source.setDevicePixelRatio(1);
    double lightness = 0, weight = 0;
    bool seeThrough = false;
    for (int y = 0; y < source.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const int a = qAlpha(line[x]);
            seeThrough = seeThrough || a < 255;
            lightness += double(a) * qGray(line[x]);
            weight += a;
        }
    }
    QImage opaque(source.size(), QImage::Format_RGB32);
    opaque.fill(seeThrough && weight > 0 && lightness / weight > 127 ? Qt::black : Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, source);
    return opaque;
}

} // namespace

QImage greyPage(const QImage &image)
{
    return (image.hasAlphaChannel() ? flattened(image) : image).convertToFormat(QImage::Format_Grayscale8);
}

namespace {

// A pixel lies inside an even area when the square this far around it on every side is even.
constexpr int kReach = 3;

// to[i] = pick(from[i], from[i + offset]) for i + offset < size; in blocks of a fixed size, which
// the compiler turns into vector steps.
template <typename Pick>
void widened(const uchar *__restrict from, uchar *__restrict to, qsizetype size, qsizetype offset, Pick pick)
{
    constexpr int block = 32;
    qsizetype i = 0;
    for (; i + block + offset <= size; i += block)
        for (int k = 0; k < block; ++k)
            to[i + k] = pick(from[i + k], from[i + k + offset]);
    for (; i + offset < size; ++i)
        to[i] = pick(from[i], from[i + offset]);
}

// Each position of `lanes` sequences (value p of lane l at values[p * lanes + l], padded by
// kReach positions of values that bound nothing at either end) given the bound `pick` (std::min
// or std::max) of the window of 2 * kReach + 1 positions it starts: bounds over spans doubled up
// to the largest that fits in the window, then two of those that overlap to fill it.
template <typename Pick> void windowBounds(std::vector<uchar> &values, int lanes, Pick pick)
{
    constexpr int window = 2 * kReach + 1;
    const auto size = qsizetype(values.size());
    std::vector<uchar> wider(values);
    auto widen = [&](int by) {
        widened(values.data(), wider.data(), size, qsizetype(by) * lanes, pick);
        values.swap(wider);
    };
    int span = 1;
    for (; 2 * span <= window; span *= 2)
        widen(span);
    if (span < window)
        widen(window - span);
}

// Whether each pixel of `grey` (row by row) lies inside an even area: a ground or a solid shape,
// never a glyph's stroke or its antialiased edge.
std::vector<bool> evenInside(const QImage &grey)
{
    const int w = grey.width(), h = grey.height();
    const auto least = [](uchar a, uchar b) { return std::min(a, b); };
    const auto most = [](uchar a, uchar b) { return std::max(a, b); };
    // Across each row, then down the rows of those bounds.
    std::vector<uchar> low(size_t(h + 2 * kReach) * w, 255), high(low.size(), 0);
    std::vector<uchar> row(size_t(w + 2 * kReach));
    auto across = [&](const uchar *line, uchar *to, uchar none, auto pick) {
        std::fill(row.begin(), row.end(), none);
        std::copy(line, line + w, row.begin() + kReach);
        windowBounds(row, 1, pick);
        std::copy(row.begin(), row.begin() + w, to);
    };
    for (int y = 0; y < h; ++y) {
        const size_t at = size_t(y + kReach) * w;
        across(grey.constScanLine(y), &low[at], 255, least);
        across(grey.constScanLine(y), &high[at], 0, most);
    }
    windowBounds(low, w, least);
    windowBounds(high, w, most);
    std::vector<bool> even(size_t(w) * size_t(h));
    for (size_t i = 0; i < even.size(); ++i)
        even[i] = high[i] - low[i] <= kSameLevel;
    return even;
}

} // namespace

QImage withoutSolidShapes(const QImage &grey, int smallest)
{
    const int w = grey.width(), h = grey.height();
    if (w < smallest || h < smallest)
        return grey;
    const int page = pageLevel(grey);
    // Whether each pixel is even and not yet in an area; one byte each, read for every pixel.
    std::vector<uchar> open;
    {
        const std::vector<bool> even = evenInside(grey);
        open.assign(even.begin(), even.end());
    }
    const uchar *bits = grey.constBits();
    const qsizetype stride = grey.bytesPerLine();
    // The run of each row of the area being filled: its ends and how many pixels it holds.
    struct Run {
        int left = 0, right = -1, count = 0;
    };
    std::vector<Run> runs(static_cast<size_t>(h));
    std::vector<int> touched;
    // Filled a stretch of a row at a time: the seeds are where stretches of the rows above and
    // below begin, far fewer than the area's pixels.
    std::vector<std::pair<int, int>> seeds;
    QImage out = grey;
    const int least = std::max(1, smallest - 2 * kReach);
    for (int sy = 0; sy < h; ++sy)
        for (int sx = 0; sx < w; ++sx) {
            if (!open[size_t(sy) * w + sx])
                continue;
            const int level = bits[sy * stride + sx];
            auto fits = [&](int x, int y) {
                return open[size_t(y) * w + x] && std::abs(bits[y * stride + x] - level) <= kSameLevel;
            };
            for (int y : touched)
                runs[size_t(y)] = Run{};
            touched.clear();
            int left = sx, right = sx, top = sy, bottom = sy;
            seeds.assign(1, {sx, sy});
            while (!seeds.empty()) {
                const auto [x, y] = seeds.back();
                seeds.pop_back();
                if (!fits(x, y))
                    continue;
                int from = x, to = x;
                while (from > 0 && fits(from - 1, y))
                    --from;
                while (to + 1 < w && fits(to + 1, y))
                    ++to;
                std::fill(open.begin() + qsizetype(y) * w + from, open.begin() + qsizetype(y) * w + to + 1, uchar(0));
                Run &run = runs[size_t(y)];
                if (run.count == 0) {
                    touched.push_back(y);
                    run.left = from;
                    run.right = to;
                }
                run.count += to - from + 1;
                run.left = std::min(run.left, from);
                run.right = std::max(run.right, to);
                left = std::min(left, from), right = std::max(right, to), top = std::min(top, y), bottom = std::max(bottom, y);
                for (int ny : {y - 1, y + 1}) {
                    if (ny < 0 || ny >= h)
                        continue;
                    for (int nx = from; nx <= to; ++nx)
                        if (fits(nx, ny) && (nx == from || !fits(nx - 1, ny)))
                            seeds.emplace_back(nx, ny);
                }
            }
            // A ground with text on it has rows of more than one run; a shape has none.
            if (right - left + 1 < least || bottom - top + 1 < least
                || std::any_of(touched.begin(), touched.end(), [&](int y) {
                       const Run &run = runs[size_t(y)];
                       return run.right - run.left + 1 != run.count;
                   }))
                continue;
            // The even inside grown back by the square it was found with, out to the shape's
            // antialiased edge.
            const int grow = kReach + 1;
            const QRect around = QRect(QPoint(left, top), QPoint(right, bottom))
                                     .adjusted(-grow - 1, -grow - 1, grow + 1, grow + 1)
                                     .intersected(grey.rect());
            const auto ground = uchar(edgeLevel(grey, around));
            // An empty stretch of the page's own ground, closed in by a frame or a box, is no shape:
            // painting its edges would cut the lines that close it in.
            if (std::abs(level - page) <= kSameLevel || std::abs(level - int(ground)) <= kSameLevel)
                continue;
            for (int y = std::max(0, top - grow); y <= std::min(h - 1, bottom + grow); ++y) {
                int from = w, to = -1;
                for (int v = std::max(top, y - grow); v <= std::min(bottom, y + grow); ++v) {
                    from = std::min(from, runs[size_t(v)].left - grow);
                    to = std::max(to, runs[size_t(v)].right + grow);
                }
                uchar *row = out.scanLine(y);
                for (int x = std::max(0, from); x <= std::min(w - 1, to); ++x)
                    row[x] = ground;
            }
        }
    return out;
}

int edgeLevel(const QImage &grey, const QRect &rect)
{
    std::array<int, 256> histogram{};
    int count = 0;
    auto add = [&](int x, int y) {
        ++histogram[grey.constScanLine(y)[x]];
        ++count;
    };
    const int l = rect.left(), r = rect.right(), t = rect.top(), b = rect.bottom();
    for (int x = l; x <= r; ++x) {
        add(x, t);
        if (b > t)
            add(x, b);
    }
    for (int y = t + 1; y < b; ++y) {
        add(l, y);
        if (r > l)
            add(r, y);
    }
    for (int level = 0, seen = 0; level < 256; ++level) {
        seen += histogram[level];
        if (2 * seen > count)
            return level;
    }
    return 255;
}

namespace {

int medianLevel(const QImage &grey)
{
    std::array<qint64, 256> histogram{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++histogram[row[x]];
    }
    const qint64 count = qint64(grey.width()) * grey.height();
    qint64 seen = 0;
    for (int level = 0; level < 256; ++level) {
        seen += histogram[level];
        if (2 * seen > count)
            return level;
    }
    return 255;
}

} // namespace

int pageLevel(const QImage &grey)
{
    const int edge = edgeLevel(grey, grey.rect());
    // Deeper than the frames window managers draw.
    const QRect inside = grey.rect().adjusted(6, 6, -6, -6);
    if (inside.width() < 12 || inside.height() < 12 || std::abs(edgeLevel(grey, inside) - edge) < 48)
        return edge;
    return medianLevel(grey);
}

QImage lineImage(const QImage &grey, const QRect &rect, int border)
{
    return lineImage(grey, rect, border, edgeLevel(grey, rect));
}

QImage lineImage(const QImage &grey, const QRect &rect, int border, int edge)
{
    QImage part = grey.copy(rect);
    if (readsInverted(part, edge)) {
        part.invertPixels();
        edge = 255 - edge;
    }
    // Faint lines are stretched to full contrast, ground white: light text on a mid-blue button
    // comes out as grey on grey otherwise.
    int darkest = 255;
    for (int y = 0; y < part.height(); ++y) {
        const uchar *row = part.constScanLine(y);
        darkest = std::min(darkest, int(*std::min_element(row, row + part.width())));
    }
    if (darkest < edge && edge - darkest < 160) {
        for (int y = 0; y < part.height(); ++y) {
            uchar *row = part.scanLine(y);
            for (int x = 0; x < part.width(); ++x)
                row[x] = uchar(std::clamp((row[x] - darkest) * 255 / (edge - darkest), 0, 255));
        }
        edge = 255;
    }
    QImage out(part.width() + 2 * border, part.height() + 2 * border, QImage::Format_Grayscale8);
    out.fill(edge);
    for (int y = 0; y < part.height(); ++y)
        std::memcpy(out.scanLine(y + border) + border, part.constScanLine(y), size_t(part.width()));
    return out;
}

namespace {

// Which side of the page's ground a pixel lies on. Text strokes are told by mid-grey. A ground is
// also told by a level well off a dark page's: accent colours (a blue bubble, a green button) sit
// just under mid-grey there, the white text on them far above.
struct Sides {
    bool darkPage;
    int groundLevel;
    bool beyondMiddle(uchar value) const { return darkPage ? value >= 128 : value < 128; }
    bool offPage(uchar value) const { return darkPage ? value >= groundLevel : value < groundLevel; }
};

Sides sidesOf(int page) { return page < 128 ? Sides{true, std::min(128, page + 64)} : Sides{false, 128}; }

// Whether a row of `bounds` in `grey` runs across most of it off the page's level: a ground keeps
// such rows above, below or beside its text, where the strokes of a line of bold glyphs, which
// make grounds of their own, break at every glyph.
bool runsAcross(const QImage &grey, const QRect &bounds, Sides sides)
{
    for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
        const uchar *row = grey.constScanLine(y);
        int run = 0;
        for (int x = bounds.left(); x <= bounds.right(); ++x) {
            run = sides.offPage(row[x]) ? run + 1 : 0;
            if (4 * run >= 3 * bounds.width())
                return true;
        }
    }
    return false;
}

} // namespace

QList<QRect> oppositeGrounds(const QImage &grey, QSize minimum)
{
    constexpr int block = 4;
    const int columns = grey.width() / block, rows = grey.height() / block;
    if (columns < 1 || rows < 1)
        return {};
    const Sides sides = sidesOf(pageLevel(grey));
    // A block lies on the other ground when most of it is on the other side of mid-grey (text
    // covers less than half of a block), or all of it is well off the page's level.
    QList<bool> opposite(qsizetype(columns) * rows, false);
    for (int by = 0; by < rows; ++by)
        for (int bx = 0; bx < columns; ++bx) {
            int other = 0, off = 0;
            for (int y = by * block; y < (by + 1) * block; ++y) {
                const uchar *row = grey.constScanLine(y);
                for (int x = bx * block; x < (bx + 1) * block; ++x) {
                    other += sides.beyondMiddle(row[x]);
                    off += sides.offPage(row[x]);
                }
            }
            opposite[qsizetype(by) * columns + bx] = 2 * other > block * block || off == block * block;
        }
    // Connected runs of such blocks, each taken as its bounding box.
    QList<QRect> out;
    QList<bool> seen(opposite.size(), false);
    std::vector<qsizetype> stack;
    for (qsizetype start = 0; start < opposite.size(); ++start) {
        if (!opposite[start] || seen[start])
            continue;
        QRect bounds;
        stack.assign(1, start);
        seen[start] = true;
        while (!stack.empty()) {
            const qsizetype at = stack.back();
            stack.pop_back();
            const int bx = int(at % columns), by = int(at / columns);
            bounds |= QRect(bx * block, by * block, block, block);
            const std::pair<int, int> steps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (auto [dx, dy] : steps) {
                const int nx = bx + dx, ny = by + dy;
                const qsizetype next = qsizetype(ny) * columns + nx;
                if (nx >= 0 && ny >= 0 && nx < columns && ny < rows && opposite[next] && !seen[next]) {
                    seen[next] = true;
                    stack.push_back(next);
                }
            }
        }
        // Only a ground wide enough for a line of glyphs is asked whether it is one: smaller ones
        // about as high as wide (an icon, a badge, a glyph or two) stay, as layout analysis finds
        // nothing inside a glyph's strokes.
        if (bounds.width() >= minimum.width() && bounds.height() >= minimum.height()
            && (bounds.width() < 2 * bounds.height() || runsAcross(grey, bounds, sides)))
            out.append(bounds);
    }
    return out;
}

} // namespace TextRecognition
