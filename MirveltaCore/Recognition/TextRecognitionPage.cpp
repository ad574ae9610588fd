#include "Recognition/TextRecognitionPage.h"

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

QImage lineImage(const QImage &grey, const QRect &rect, int border)
{
    int edge = edgeLevel(grey, rect);
    QImage part = grey.copy(rect);
    if (edge < 128) {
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

QList<QRect> splitAtGaps(const QImage &grey, const QRect &line, double gapFactor)
{
    const QRect box = line.intersected(grey.rect());
    if (box.isEmpty())
        return {line};
    const int edge = edgeLevel(grey, box);
    // Rows near the top and bottom are left out of the search for ink: where the box is a button or
    // bubble around its text, its rounded corners are there.
    const int inset = box.height() >= 8 ? int(std::lround(0.15 * box.height())) : 0;
    const int top = box.top() + inset, bottom = box.bottom() - inset;
    const int left = box.left(), right = box.right();
    int farthest = 0;
    for (int y = top; y <= bottom; ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = left; x <= right; ++x)
            farthest = std::max(farthest, std::abs(row[x] - edge));
    }
    const int threshold = std::max(24, farthest / 3);
    auto inked = [&](int x, int y) { return std::abs(grey.constScanLine(y)[x] - edge) > threshold; };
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

QList<QRect> oppositeGrounds(const QImage &grey, QSize minimum)
{
    constexpr int block = 4;
    const int columns = grey.width() / block, rows = grey.height() / block;
    if (columns < 1 || rows < 1)
        return {};
    const bool darkPage = edgeLevel(grey, grey.rect()) < 128;
    // A block lies on the other ground when most of it is on the other side of mid-grey: text
    // covers less than half of a block.
    QList<bool> opposite(qsizetype(columns) * rows, false);
    for (int by = 0; by < rows; ++by)
        for (int bx = 0; bx < columns; ++bx) {
            int other = 0;
            for (int y = by * block; y < (by + 1) * block; ++y) {
                const uchar *row = grey.constScanLine(y);
                for (int x = bx * block; x < (bx + 1) * block; ++x)
                    other += darkPage ? row[x] >= 128 : row[x] < 128;
            }
            opposite[qsizetype(by) * columns + bx] = 2 * other > block * block;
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
        if (bounds.width() >= minimum.width() && bounds.height() >= minimum.height())
            out.append(bounds);
    }
    return out;
}

} // namespace TextRecognition
