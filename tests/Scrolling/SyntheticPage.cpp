/*
 * Computes test pages, viewports and frames from coordinates and seeds alone, so the same
 * arguments give the same pixels on each run. The page functions pass a pixel rule to make(),
 * which fills an image row by row in page coordinates. view() then cuts out a viewport and paints
 * the overlays in viewport coordinates, which is what keeps them still while the page moves.
 * x11Frame() comes last and repacks that view into the memory layout of a captured frame.
 */
#include "SyntheticPage.h"

#include "Scrolling/PixelRows.h"

#include <cstdlib>
#include <cstring>

namespace SyntheticPage {

namespace {

// A hash without state. The products wrap around, which is well defined for unsigned integers, and
// the added constants let `b` and `c` contribute even when they are 0.
quint32 mix(quint32 a, quint32 b, quint32 c = 0)
{
    quint32 h = a * 0x9e3779b1u ^ (b + 0x7f4a7c15u) * 0x85ebca6bu ^ (c + 0x165667b1u) * 0xc2b2ae35u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    return h ^ (h >> 15);
}

QRgb gray(int value) { return qRgb(value, value, value); }

// Lines of words every 22 rows, each word a seeded grey box in a 40-column cell.
QRgb text(int x, int y, int lineRow, quint32 seed)
{
    // Rows 5 to 16 of each 22 carry words. About a quarter of the cells stay empty, and the others
    // hold a box 8 to 37 columns wide, so at least 3 columns of background separate neighbours.
    const int line = lineRow / 22, inLine = lineRow % 22;
    const quint32 noise = mix(quint32(x), quint32(y), seed) % 9;
    const QRgb background = qRgb(238 + int(noise), 240 + int(noise), 236 + int(noise));
    if (inLine < 5 || inLine >= 17)
        return background;
    const int cell = x / 40;
    const quint32 word = mix(quint32(line), quint32(cell), seed + 1);
    if (word % 4 == 0 || x % 40 >= 8 + int(word % 30))
        return background;
    return gray(50 + int(word % 70) + int(noise));
}

// Page rows [top, top + height).
QImage make(int width, int top, int height, auto &&pixel)
{
    QImage image(width, height, PixelRows::format);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = pixel(x, top + y);
    }
    return image;
}

// A fixed bar with its own seeded detail.
QRgb bar(int x, int y, quint32 seed)
{
    const quint32 block = mix(quint32(x / 16), quint32(y / 12), seed);
    return gray(block % 2 ? 40 + int(mix(quint32(x), quint32(y), seed) % 20) : 215);
}

} // namespace

QImage page(int width, int height, quint32 seed) { return pageRows(width, 0, height, seed); }

QImage pageRows(int width, int top, int height, quint32 seed)
{
    const int codeLeft = width / 4;
    return make(width, top, height, [&](int x, int y) {
        // Each bit takes two columns, lowest bit at the left, so 32 columns hold 16 bits and rows
        // stay distinct up to 65,536. Row 5, binary 101, is dark, light, dark from the left.
        if (x >= codeLeft && x < codeLeft + 32)
            return gray((y >> ((x - codeLeft) / 2)) & 1 ? 20 : 235);
        return text(x, y, y, seed);
    });
}

QImage periodicPage(int width, int height, int period)
{
    return make(width, 0, height, [&](int x, int y) { return text(x, y % period, y % period, 1); });
}

QImage flatPage(int width, int height)
{
    return make(width, 0, height,
                [&](int, int y) { return y < height / 2 ? qRgb(220, 210, 200) : qRgb(110, 100, 90); });
}

QImage view(const QImage &page, int offset, int height, const Overlays &o)
{
    QImage out = page.copy(0, offset, page.width(), height);
    const int w = out.width();
    const int thumbTop = offset * height / page.height();
    const int thumbHeight = std::max(height * height / page.height(), 20);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        const bool footer = y >= height - o.footer, banner = !footer && y >= height - o.footer - o.banner;
        for (int x = 0; x < w; ++x) {
            // The order decides who wins where overlays cross: header, footer and banner span the
            // full width, and the side bars get only the rows between them.
            if (y < o.header)
                line[x] = bar(x, y, 11);
            else if (footer)
                line[x] = bar(x, y, 12);
            else if (banner)
                line[x] = bar(x, y, 13);
            else if (x < o.leftBar)
                line[x] = bar(x, y, 14);
            else if (x >= w - o.rightBar)
                line[x] = bar(x, y, 15);
            else if (x >= w * 7 / 16 && x < w * 7 / 16 + o.middleBar)
                line[x] = bar(x, y, 16);
            else if (x >= w - o.scrollBar)
                line[x] = gray(y >= thumbTop && y < thumbTop + thumbHeight ? 150 : 230);
        }
    }
    return out;
}

QImage x11Frame(const QImage &view, int padding, int margin)
{
    const int w = view.width() + 2 * margin, h = view.height() + 2 * margin;
    const qsizetype stride = qsizetype(w) * 4 + padding;
    // The QImage returned below takes over this buffer and calls std::free on it when the last
    // copy goes away.
    auto *data = static_cast<uchar *>(std::malloc(size_t(stride) * size_t(h)));
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<quint32 *>(data + stride * y);
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= margin && x < w - margin && y >= margin && y < h - margin;
            const quint32 pixel = inside ? reinterpret_cast<const quint32 *>(view.constScanLine(y - margin))[x - margin]
                                         : mix(quint32(x), quint32(y), 99);
            line[x] = pixel & 0x00ffffffu;
        }
        // Fills the padding with a nonzero pattern, so code that takes it for pixels gives a
        // visibly wrong result.
        std::memset(line + w, 0xa5, size_t(padding));
    }
    return QImage(data, w, h, stride, QImage::Format_RGB32, std::free, data);
}

} // namespace SyntheticPage
