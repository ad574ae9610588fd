#pragma once
// A picture file that is tiny on disk and claims a huge size: a real PNG header for `size` with
// only a few rows of grey behind it. A check that decodes before it reads the header finds it
// broken; only the header's size says what it is.
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QSize>
#include <png.h>
#include <vector>
#include <zlib.h>

inline QByteArray pictureClaiming(QSize size)
{
    QImage grey(4, 4, QImage::Format_Grayscale8);
    grey.fill(128);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(grey);
    // IHDR's data starts at byte 16, behind the signature, the chunk's length and its type.
    const auto put = [&png](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char(v >> (24 - 8 * i));
    };
    put(16, quint32(size.width()));
    put(20, quint32(size.height()));
    put(29, quint32(crc32(0, reinterpret_cast<const Bytef *>(png.constData() + 12), 17)));
    return png;
}

// A large PNG written a row at a time, so the test never holds the picture: blocks of `block`
// pixels alternate between two values. For `colourType` grey the values are grey levels (times
// 257 at 16 bits), for a palette they index `palette`, for RGBA they are the two colours.
namespace Streamed {

inline const QRgb colours[2] = {qRgb(40, 90, 160), qRgb(200, 60, 20)};
inline const int greys[2] = {40, 200};

inline QByteArray picture(QSize size, int block, int colourType, int depth)
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            static_cast<QByteArray *>(png_get_io_ptr(p))->append(reinterpret_cast<const char *>(data), qsizetype(n));
        },
        nullptr);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, png_uint_32(size.width()), png_uint_32(size.height()), depth, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_color table[2];
        for (int i = 0; i < 2; ++i)
            table[i] = {png_byte(qRed(colours[i])), png_byte(qGreen(colours[i])), png_byte(qBlue(colours[i]))};
        png_set_PLTE(png, info, table, 2);
    }
    png_write_info(png, info);
    const int channels = colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 1;
    const int bytes = depth / 8;
    std::vector<png_byte> row(size_t(size.width()) * channels * bytes);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int which = (x / block + y / block) % 2;
            png_byte *p = &row[size_t(x) * channels * bytes];
            if (colourType == PNG_COLOR_TYPE_PALETTE)
                p[0] = png_byte(which);
            else if (channels == 1)
                std::fill_n(p, bytes, png_byte(greys[which])); // 16-bit: the level times 257
            else
                for (const int v : {qRed(colours[which]), qGreen(colours[which]), qBlue(colours[which]), 255})
                    *p++ = png_byte(v);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The colour the picture above shows at block (`bx`, `by`).
inline QRgb blockColour(int bx, int by, int colourType)
{
    const int which = (bx + by) % 2;
    if (colourType == PNG_COLOR_TYPE_PALETTE || colourType == PNG_COLOR_TYPE_RGB_ALPHA)
        return colours[which];
    return qRgb(greys[which], greys[which], greys[which]);
}

} // namespace Streamed
