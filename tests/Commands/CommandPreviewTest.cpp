// Reply previews: their size, and PNG while it stays small, else JPEG over white.
#include "Commands/CommandDispatch.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QRandomGenerator>

namespace {

TEST(CommandPreviewTest, SizeFitsTheLongSideWithoutEnlarging)
{
    // 4000x3000 at 1000 is a quarter, 1000x750; 800x600 at 2000 is left alone. Limits of 0 and -5
    // still give one pixel. For 1001x3 at 500 the short side comes to 3 * 500 / 1001, about 1.5,
    // and ends as 1.
    const struct {
        QSize image;
        int64_t longSide;
        QSize preview;
    } cases[] = {
        {{4000, 3000}, 1000, {1000, 750}}, {{800, 600}, 2000, {800, 600}}, {{800, 600}, 0, {1, 1}},
        {{800, 600}, -5, {1, 1}},          {{1001, 3}, 500, {500, 1}},
    };
    for (const auto &c : cases) {
        QImage image(c.image, QImage::Format_ARGB32_Premultiplied);
        // A single colour compresses to very little, so even the full 800x600 stays PNG.
        image.fill(Qt::blue);
        const auto [bytes, type] = CommandDispatch::preview(image, c.longSide);
        EXPECT_EQ(type, QString("image/png"));
        EXPECT_EQ(QImage::fromData(bytes).size(), c.preview) << c.longSide;
    }
}

TEST(CommandPreviewTest, LargePNGBecomesJPEGOverWhite)
{
    // Noise does not compress: well above 3 MiB as PNG.
    QImage noise(1600, 1200, QImage::Format_ARGB32_Premultiplied);
    // The fixed seed gives the same picture, and so the same encoded sizes, on each run.
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y) {
        // Alpha is forced to 255 below because a premultiplied colour may not exceed its alpha,
        // which random bits would often break.
        auto *line = reinterpret_cast<quint32 *>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    // A transparent corner, as a dressed image has.
    for (int y = 0; y < 40; ++y)
        std::fill_n(reinterpret_cast<quint32 *>(noise.scanLine(y)), 40, 0u);
    // The limit equals the long side, so nothing is scaled: the noise is not smoothed and the
    // corner keeps its 40 pixels.
    const auto [bytes, type] = CommandDispatch::preview(noise, 1600);
    EXPECT_EQ(type, QString("image/jpeg"));
    EXPECT_LT(bytes.size(), CommandDispatch::previewPNGLimit);
    const QImage jpeg = QImage::fromData(bytes);
    ASSERT_EQ(jpeg.size(), QSize(1600, 1200));
    // (10, 10) lies well inside the corner, away from JPEG blocks that also hold noise. JPEG is
    // lossy, hence above 245 rather than exactly 255.
    const QColor corner = jpeg.pixelColor(10, 10);
    EXPECT_GT(corner.red(), 245);
    EXPECT_GT(corner.green(), 245);
    EXPECT_GT(corner.blue(), 245);
}

} // namespace
