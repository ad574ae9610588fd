/*
 * Encodes generated pictures and checks the resulting bytes with readers that share no code with
 * the encoder's own output path. Pictures are drawn by a fixed recipe, encoded, then decoded by Qt
 * and compared with the source or with what Qt's own writer produces. Where the structure of the
 * file matters, it is split into chunks, its image data is joined and inflated by zlib, and the
 * pixels are read by libpng.
 */
#include "Image/PngEncoder.h"

#include <gtest/gtest.h>
#include <png.h>
#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QtEndian>
#include <vector>
#include <zlib.h>

namespace {

// Gradients, flat runs and noise, with translucency where the format has alpha: both filters get
// rows where they win.
QImage picture(int width, int height, QImage::Format format)
{
    // Drawn once in ARGB32 and converted at the end, so every format starts from the same content.
    QImage image(width, height, QImage::Format_ARGB32);
    // A fixed start makes the noise the same on each run. The unsigned arithmetic below wraps at
    // 32 bits by definition, and the top eight bits are used.
    quint32 state = 12345;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 24);
            // Bands of eight rows repeat every 24: rows 0 to 7 are a gradient, 8 to 15 flat with a
            // translucent pixel in every seventh column, 16 to 23 noise. The noise alpha has its
            // lowest bit set and so is at least 1: a fully transparent pixel would lose its colour
            // in a premultiplied format.
            line[x] = (y / 8) % 3 == 0   ? qRgba(x % 256, y % 256, (x + y) % 256, 255)
                      : (y / 8) % 3 == 1 ? qRgba(200, 200, 210, x % 7 ? 255 : 40)
                                         : qRgba(noise, (noise * 3) % 256, x % 256, (noise | 1) % 256);
        }
    }
    return image.convertToFormat(format);
}

// Data that cannot be read gives a null image, which the comparisons then reject.
QImage decoded(const QByteArray &png)
{
    QImage image;
    image.loadFromData(png, "PNG");
    return image;
}

QByteArray qtPng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

struct Chunk {
    QByteArray type;
    QByteArray data;
};

std::vector<Chunk> chunks(const QByteArray &png)
{
    std::vector<Chunk> list;
    // After the 8-byte signature each chunk is a length, a type, the data and a checksum, 12 bytes
    // besides the data. The 13-byte header chunk at 8 is thus followed by the next one at 33. The
    // checksum is skipped, not verified.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto length = qsizetype(qFromBigEndian<quint32>(png.constData() + at));
        list.push_back({png.mid(at + 4, 4), png.mid(at + 8, length)});
        at += 12 + length;
    }
    return list;
}

// PNG lets one zlib stream be cut at any byte across IDAT chunks, so they mean something only when
// joined in file order.
QByteArray idat(const QByteArray &png)
{
    QByteArray stream;
    for (const Chunk &c : chunks(png))
        if (c.type == "IDAT")
            stream += c.data;
    return stream;
}

// Straight RGBA as libpng's own reader gives it.
std::vector<uchar> libpngPixels(const QByteArray &png, int *width, int *height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.constData(), size_t(png.size())))
        return {};
    // Set between the two calls, since both the buffer size and the conversion follow from it. On
    // a failure the result is empty and the caller's width and height keep their values.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uchar> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    *width = int(image.width);
    *height = int(image.height);
    return pixels;
}

} // namespace

// Every format decodes to what Qt's own writer gives for it: the same format, the same pixels.
TEST(PngEncoder, DecodesAsQtsWriterForEveryFormat)
{
    const QImage::Format formats[] = {
        QImage::Format_ARGB32,
        QImage::Format_ARGB32_Premultiplied,
        QImage::Format_RGB32,
        QImage::Format_RGB888,
        QImage::Format_RGBA8888,
        QImage::Format_RGBX8888,
        QImage::Format_Grayscale8,
        QImage::Format_Grayscale16,
        QImage::Format_RGBA64,
        QImage::Format_RGBX64,
        QImage::Format_RGBA64_Premultiplied,
        QImage::Format_RGB30,
        QImage::Format_Indexed8,
        QImage::Format_Mono,
        QImage::Format_MonoLSB,
        QImage::Format_RGB16,
        QImage::Format_RGBA16FPx4,
    };
    // The small sizes reach only the gradient band; 257 by 131 has all three. Odd widths also
    // bring padding: 257 RGB888 pixels take 771 bytes in a scan line of 772, and the last byte
    // must not be encoded.
    const QSize sizes[] = {{1, 1}, {3, 7}, {257, 131}};
    for (QImage::Format format : formats)
        for (QSize size : sizes) {
            SCOPED_TRACE(testing::Message()
                         << "format " << int(format) << ", " << size.width() << "x" << size.height());
            const QImage image = picture(size.width(), size.height(), format);
            const QImage ours = decoded(PngEncoder::encode(image));
            const QImage theirs = decoded(qtPng(image));
            ASSERT_FALSE(ours.isNull());
            EXPECT_EQ(ours.format(), theirs.format());
            EXPECT_EQ(ours, theirs);
        }
}

TEST(PngEncoder, GreyRampTableAndTranslucentPaletteKeepTheirPixels)
{
    QImage ramp(5, 3, QImage::Format_Indexed8);
    QList<QRgb> grey;
    for (int i = 0; i < 256; ++i)
        grey.push_back(qRgb(i, i, i));
    ramp.setColorTable(grey);
    ramp.fill(77);
    QImage palette(5, 3, QImage::Format_Indexed8);
    // Opaque, fully transparent and partly transparent entries; the transparent one has to keep
    // its blue as well.
    palette.setColorTable({qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 0), qRgba(0, 128, 0, 90)});
    for (int i = 0; i < 15; ++i)
        palette.setPixel(i % 5, i / 5, uint(i % 3));
    for (const QImage &image : {ramp, palette}) {
        const QImage back = decoded(PngEncoder::encode(image));
        EXPECT_EQ(back.format(), decoded(qtPng(image)).format());
        // Compared as ARGB32, because the decoded picture may be in another format than the
        // indexed source.
        EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32));
    }
}

// A long capture goes through the parallel path: several pieces, joined into one stream that zlib
// inflates (its checksum included) and libpng reads back pixel for pixel.
TEST(PngEncoder, TallPictureIsOneValidStreamFromManyPieces)
{
    const QImage image = picture(1600, 20000, QImage::Format_ARGB32);
    const QByteArray png = PngEncoder::encode(image);

    int idats = 0;
    for (const Chunk &c : chunks(png))
        idats += c.type == "IDAT";
    EXPECT_GT(idats, 1);

    const QByteArray stream = idat(png);
    const uLong rowBytes = 1600 * 4 + 1;
    // A row is a filter byte and 6400 bytes of pixels, 6401 in all. The one spare byte lets a
    // stream that is too long show up as a wrong length.
    std::vector<uchar> raw(rowBytes * 20000 + 1);
    uLongf length = uLongf(raw.size());
    ASSERT_EQ(
        uncompress(raw.data(), &length, reinterpret_cast<const Bytef *>(stream.constData()), uLong(stream.size())),
        Z_OK);
    EXPECT_EQ(length, rowBytes * 20000);

    int width = 0, height = 0;
    const std::vector<uchar> pixels = libpngPixels(png, &width, &height);
    ASSERT_EQ(width, 1600);
    ASSERT_EQ(height, 20000);
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    // The libpng buffer has no gaps between rows, so row y starts at y * 6400.
    for (int y = 0; y < height; ++y)
        ASSERT_EQ(std::memcmp(pixels.data() + size_t(y) * 1600 * 4, rgba.constScanLine(y), 1600 * 4), 0) << "row " << y;

    EXPECT_EQ(decoded(png), image);
}

TEST(PngEncoder, OpaqueScreenPictureThroughPiecesDecodesExactly)
{
    const QImage image = picture(1920, 1080, QImage::Format_RGB32);
    const QImage back = decoded(PngEncoder::encode(image));
    EXPECT_EQ(back.format(), QImage::Format_RGB32);
    EXPECT_EQ(back, image);
}

TEST(PngEncoder, ResolutionColourSpaceOffsetAndTextGoAlong)
{
    QImage image = picture(40, 30, QImage::Format_RGB32);
    // The two resolutions differ so that swapped axes would show, and the offset has a negative
    // part to check its sign.
    image.setDotsPerMeterX(5669);
    image.setDotsPerMeterY(3780);
    image.setOffset(QPoint(7, -3));
    image.setText("Title", "short");
    // Besides a short text there is a long one and one outside Latin-1, which a tEXt chunk cannot
    // hold.
    image.setText("Comment", QString(60, QChar('x')));
    image.setText("Author", QStringLiteral("截图"));
    for (QColorSpace::NamedColorSpace space : {QColorSpace::SRgb, QColorSpace::DisplayP3}) {
        // This only labels the picture; the pixels are not converted.
        image.setColorSpace(space);
        const QImage back = decoded(PngEncoder::encode(image));
        EXPECT_EQ(back.dotsPerMeterX(), 5669);
        EXPECT_EQ(back.dotsPerMeterY(), 3780);
        EXPECT_EQ(back.offset(), QPoint(7, -3));
        EXPECT_EQ(back.colorSpace(), QColorSpace(space));
        for (const QString key : {"Title", "Comment", "Author"})
            EXPECT_EQ(back.text(key), image.text(key)) << key.toStdString();
    }

    // A picture with no colour space or text must not gain such chunks.
    const QImage plain = picture(4, 4, QImage::Format_RGB32);
    for (const Chunk &c : chunks(PngEncoder::encode(plain)))
        EXPECT_TRUE(c.type != "iCCP" && c.type != "tEXt") << c.type.toStdString();
}

// The result is an empty array, not a file without pixels, so a caller can tell by isEmpty().
TEST(PngEncoder, NullImageGivesNothing) { EXPECT_TRUE(PngEncoder::encode(QImage()).isEmpty()); }
