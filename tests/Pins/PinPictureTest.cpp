// What a pin draws: its one picture, or one copy scaled to the size it is shown at.
#include "Pins/PinPicture.h"

#include "ImageDifference.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <QPainter>

namespace {

// Columns with hard edges, rows that change steadily (a row out of place differs by about 8 in
// green), and for indexed pictures a colour table of their own.
QImage pattern(QImage::Format format)
{
    const auto wave = [](int y) { return std::abs(y % 240 - 120) * 2; };
    if (format == QImage::Format_Indexed8) {
        QImage image(640, 480, format);
        QList<QRgb> table;
        for (int i = 0; i < 256; ++i)
            table.append(qRgb(i, 255 - i, i / 2));
        image.setColorTable(table);
        for (int y = 0; y < image.height(); ++y)
            std::fill_n(image.scanLine(y), image.width(), uchar(wave(y)));
        return image;
    }
    QImage image(640, 480, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 255 / 639, wave(y), (x / 80 % 2) * 255, 128 + x / 5 % 128));
    return image.convertToFormat(format);
}

} // namespace

TEST(PinPicture, ShownSmallerItIsOneCopyAtTheShownSizeInEveryFormat)
{
    const QImage::Format formats[] = {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32,
                                      QImage::Format_ARGB32,               QImage::Format_Indexed8,
                                      QImage::Format_Grayscale8,           QImage::Format_RGBA64};
    const QSize shown(150, 113); // no whole number of source rows per row shown
    for (const QImage::Format format : formats) {
        const QImage source = pattern(format);
        PinPicture picture(source);
        const QImage drawn = picture.at(shown);
        ASSERT_EQ(drawn.size(), shown) << format;
        const QImage expected = source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                                 : QImage::Format_RGB32)
                                    .scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const auto [mean, most] = imageDifference(drawn, expected);
        EXPECT_LT(mean, 1.0) << format;
        EXPECT_LE(most, 3) << format;
        // Asked again at that size, the same copy; at another, a new one.
        EXPECT_EQ(picture.at(shown).cacheKey(), drawn.cacheKey()) << format;
        EXPECT_EQ(picture.at(QSize(320, 240)).size(), QSize(320, 240)) << format; // half: still a copy
    }
}

TEST(PinPicture, ShownLargerThanHalfItsSizeThePictureItselfIsDrawn)
{
    const QImage source = pattern(QImage::Format_ARGB32);
    PinPicture picture(source);
    for (const QSize size : {QSize(321, 240), QSize(500, 400), QSize(640, 480), QSize(1280, 960), QSize(0, 0)})
        EXPECT_EQ(picture.at(size).cacheKey(), source.cacheKey()) << size.width();
    EXPECT_EQ(picture.image().cacheKey(), source.cacheKey());
}
