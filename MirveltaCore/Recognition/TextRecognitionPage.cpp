#include "Recognition/TextRecognitionPage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <QPainter>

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

} // namespace TextRecognition
