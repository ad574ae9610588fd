// Pictures decoded straight at a smaller size look as the whole picture scaled down does.
#include "Image/ScaledDecoder.h"

#include "ImageDifference.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <QBuffer>
#include <QImageWriter>

namespace {

// Colour that changes steadily across and down, so a row or column out of place shows, with an
// alpha ramp for the formats that keep one; a palette picture steps through its own table.
QImage pattern(QImage::Format format)
{
    if (format == QImage::Format_Indexed8) {
        QImage image(640, 480, format);
        QList<QRgb> table;
        for (int i = 0; i < 256; ++i)
            table.append(qRgba(i, 255 - i, i / 2, 128 + i / 2));
        image.setColorTable(table);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.scanLine(y)[x] = uchar(x / 5 + y / 4);
        return image;
    }
    QImage image(640, 480, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 255 / 639, y * 255 / 479, 255 - (x + y) * 255 / 1118, 64 + x * 191 / 639));
    return image.convertToFormat(format);
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, "png").write(image));
    return bytes;
}

} // namespace

TEST(ScaledDecoder, EveryKindOfPngLooksAsTheWholePictureScaledDown)
{
    // Grey, 16-bit and palette files take the row-by-row road; 8-bit colour ones Qt's own.
    const QImage::Format formats[] = {QImage::Format_Grayscale8, QImage::Format_Grayscale16,
                                      QImage::Format_Indexed8,   QImage::Format_RGBA64,
                                      QImage::Format_RGBX64,     QImage::Format_ARGB32,
                                      QImage::Format_RGB32};
    const QSize shown(150, 113); // no whole number of source rows or columns per pixel shown
    for (const QImage::Format format : formats) {
        const QByteArray bytes = png(pattern(format));
        const QImage whole = QImage::fromData(bytes, "png");
        ASSERT_FALSE(whole.isNull()) << format;
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        const QImage drawn = ScaledDecoder::read(reader, shown);
        ASSERT_EQ(drawn.size(), shown) << format;
        EXPECT_EQ(drawn.hasAlphaChannel(), whole.hasAlphaChannel()) << format;
        // Qt's smooth scaler averages 16-bit colour unpremultiplied: the reference is scaled premultiplied.
        const QImage reference =
            whole.convertToFormat(whole.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32)
                .scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const auto [mean, most] = imageDifference(drawn, reference);
        EXPECT_LT(mean, 1.0) << format;
        EXPECT_LE(most, 3) << format;
    }
}

TEST(ScaledDecoder, ItsOwnSizeOrLargerIsTheWholePicture)
{
    const QByteArray bytes = png(pattern(QImage::Format_Grayscale8));
    for (const QSize size : {QSize(), QSize(640, 480), QSize(800, 300)}) {
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        EXPECT_EQ(ScaledDecoder::read(reader, size), QImage::fromData(bytes, "png")) << size.width();
    }
}

TEST(ScaledDecoder, ACutShortFileGivesNothing)
{
    const QByteArray bytes = png(pattern(QImage::Format_Grayscale8));
    QBuffer buffer;
    buffer.setData(bytes.left(bytes.size() / 2));
    QImageReader reader(&buffer);
    EXPECT_TRUE(ScaledDecoder::read(reader, QSize(64, 48)).isNull());
}
