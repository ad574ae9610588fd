/*
 * Checks the image effects (blur, pixelate, drop shadow, view) on small pictures built in memory.
 * The blur is measured against a slow reference written out here: both get the same picture, and
 * the channel differences between the two results must stay under fixed bounds. The other tests
 * use pictures simple enough that the expected pixels can be worked out by hand. The pictures come
 * from fixed formulas, so a failure repeats exactly on the next run.
 */
#include "Effects/ImageFx.h"

#include <cmath>
#include <gtest/gtest.h>
#include <QPainter>
#include <vector>

namespace {

// Hard cases for a blur: full-contrast squares, one-pixel lines, a ramp and noise, with some
// transparency.
QImage testPicture(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The fixed seed gives the same noise on every run; the unsigned arithmetic may wrap without
    // harm.
    quint32 seed = 12345;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            QRgb p;
            // For 150 x 120, rows 0 to 39 are the squares, 40 to 59 the lines on a ramp, and the
            // rest is noise on the left and varying alpha on the right.
            if (y < size.height() / 3)
                p = ((x / 16 + y / 16) % 2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            else if (y < size.height() / 2)
                p = x % 9 == 0 ? qRgb(255, 0, 0) : qRgb(0, 0, 255 * x / size.width());
            else if (x < size.width() / 2)
                p = qRgb(seed >> 24, (seed >> 16) & 0xff, (seed >> 8) & 0xff);
            else
                p = qPremultiply(qRgba(200, 40, 90, (x * 7) % 256));
            image.setPixel(x, y, p);
        }
    }
    return image;
}

// The textbook blur: a sampled Gaussian kernel out to 5 sigma, run along both axes in double
// precision, with the edges extended.
QImage referenceBlur(const QImage &source, double sigma)
{
    // For sigma 1.5 this is ceil(7.5) = 8, so the kernel has 17 entries.
    const int radius = int(std::ceil(5 * sigma));
    std::vector<double> kernel(size_t(2 * radius + 1));
    double total = 0;
    for (int i = -radius; i <= radius; ++i)
        total += kernel[size_t(i + radius)] = std::exp(-i * i / (2 * sigma * sigma));
    // Scaled to a sum of 1, or the blur would change the brightness of flat areas.
    for (double &k : kernel)
        k /= total;
    const int w = source.width(), h = source.height();
    std::vector<double> a(size_t(w * h * 4)), b(a.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = source.pixel(x, y);
            const int c[4] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
            for (int k = 0; k < 4; ++k)
                a[size_t((y * w + x) * 4 + k)] = c[k];
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 4; ++k) {
                double s = 0;
                // Clamping repeats the border pixel outwards: at x = 0, every i below 0 reads
                // column 0.
                for (int i = -radius; i <= radius; ++i)
                    s += kernel[size_t(i + radius)] * a[size_t((y * w + std::clamp(x + i, 0, w - 1)) * 4 + k)];
                b[size_t((y * w + x) * 4 + k)] = s;
            }
    QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int c[4];
            for (int k = 0; k < 4; ++k) {
                double s = 0;
                for (int i = -radius; i <= radius; ++i)
                    s += kernel[size_t(i + radius)] * b[size_t((std::clamp(y + i, 0, h - 1) * w + x) * 4 + k)];
                // Rounding happens here alone; the first pass hands on its doubles, so no rounding
                // error builds up between the passes.
                c[k] = int(std::lround(s));
            }
            out.setPixel(x, y, qRgba(c[0], c[1], c[2], c[3]));
        }
    return out;
}

// The largest difference of a single channel, and the average over all pixels and their four
// channels.
struct Difference {
    int most = 0;
    double mean = 0;
};

// Walks the size of a, so b must be at least as large.
Difference compare(const QImage &a, const QImage &b)
{
    Difference d;
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int diff : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q), qAlpha(p) - qAlpha(q)}) {
                d.most = std::max(d.most, std::abs(diff));
                sum += std::abs(diff);
            }
        }
    d.mean = double(sum) / (a.width() * a.height() * 4.0);
    return d;
}

} // namespace

// Three box passes are not a Gaussian: on average they stay within a level of it, but a full-contrast
// edge can differ by 3 levels and a fine periodic pattern by up to 7 (the boxes' side lobes let
// some of it through). Measured here: mean 0.22 to 0.95, most 3 to 7.
TEST(ImageFx, BlurFollowsAGaussian)
{
    const QImage picture = testPicture({150, 120});
    for (double sigma : {1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 10.0, 15.0, 20.0}) {
        // A fresh reference for each sigma; its cost grows with sigma, which is why the picture is
        // small.
        const Difference d = compare(ImageFx::gaussianBlur(picture, sigma), referenceBlur(picture, sigma));
        EXPECT_LT(d.mean, 1.0) << sigma;
        EXPECT_LE(d.most, 8) << sigma;
    }
    // One full-contrast edge: three boxes differ from a Gaussian by 2.5 levels at most.
    QImage edge(120, 4, QImage::Format_RGB32);
    for (int x = 0; x < 120; ++x)
        for (int y = 0; y < 4; ++y)
            edge.setPixel(x, y, x < 60 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    for (double sigma : {1.0, 2.0, 4.0, 8.0, 16.0}) {
        const Difference d = compare(ImageFx::gaussianBlur(edge, sigma), referenceBlur(edge, sigma));
        EXPECT_LE(d.most, 3) << sigma;
    }
}

TEST(ImageFx, EdgesAreExtendedNotFaded)
{
    QImage flat(40, 30, QImage::Format_ARGB32_Premultiplied);
    flat.fill(qRgb(10, 200, 90));
    // An absurd sigma costs no more memory than a large one.
    for (double sigma : {6.0, 1e12}) {
        // With the border extended, a flat picture must come out unchanged right into its corners;
        // blending with transparency outside would darken them.
        const QImage blurred = ImageFx::gaussianBlur(flat, sigma);
        for (QPoint p : {QPoint(0, 0), QPoint(39, 29), QPoint(20, 0)})
            EXPECT_EQ(blurred.pixel(p), flat.pixel(p)) << sigma;
    }
    // Half black, half white: the far columns keep their own colour.
    QImage halves(60, 10, QImage::Format_RGB32);
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 10; ++y)
            halves.setPixel(x, y, x < 30 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    // Columns 0 and 59 are about ten sigma from the step, too far for it to show.
    const QImage edge = ImageFx::gaussianBlur(halves, 3);
    EXPECT_EQ(edge.pixel(0, 5), qRgb(0, 0, 0));
    EXPECT_EQ(edge.pixel(59, 5), qRgb(255, 255, 255));
    // Columns 29 and 30 mirror each other across the step, so what one gains the other loses and
    // their reds add up to about 255.
    EXPECT_NEAR(qRed(edge.pixel(29, 5)) + qRed(edge.pixel(30, 5)), 255, 3);
}

TEST(ImageFx, SourcesAreOnlyRead)
{
    const QImage picture = testPicture({64, 48});
    const QImage shared = picture;
    // The key changes when an image is detached or opened for writing, so equal keys afterwards
    // mean that nobody touched the shared pixels.
    const qint64 key = picture.cacheKey();
    ImageFx::gaussianBlur(shared, 4);
    ImageFx::pixelate(shared, {4, 4});
    ImageFx::dropShadow(shared, 6, Qt::black);
    const QImage part = ImageFx::view(shared, {10, 5, 20, 10});
    EXPECT_EQ(picture.cacheKey(), key);
    EXPECT_EQ(shared.cacheKey(), key);
    // The view points into the picture's own memory, 5 rows down and 10 pixels of 4 bytes in, so
    // it must not outlive the picture.
    EXPECT_EQ(part.constBits(), picture.constBits() + 5 * picture.bytesPerLine() + 10 * 4);
    EXPECT_EQ(part.pixel(0, 0), picture.pixel(10, 5));
    // Cut to the 64 x 48 picture: from (60, 40) only 4 columns and 8 rows are left.
    EXPECT_EQ(ImageFx::view(shared, {60, 40, 20, 20}).size(), QSize(4, 8));
}

TEST(ImageFx, OpaqueFormatWithAnEmptyAlphaByte)
{
    QImage frame(16, 16, QImage::Format_RGB32);
    // Written through scanLine because setPixel would store 0xff in the alpha byte of this format.
    for (int y = 0; y < 16; ++y)
        std::fill_n(reinterpret_cast<quint32 *>(frame.scanLine(y)), 16, 0x00336699u);
    for (const QImage &out :
         {ImageFx::gaussianBlur(frame, 2), ImageFx::gaussianBlur(frame, 0), ImageFx::pixelate(frame, {2, 2})})
        EXPECT_EQ(out.pixel(1, 1), 0xff336699u);
}

TEST(ImageFx, PremultipliedStaysValid)
{
    const QImage blurred = ImageFx::gaussianBlur(testPicture({80, 60}), 2.5);
    ASSERT_EQ(blurred.format(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            const QRgb p = blurred.pixel(x, y);
            // In premultiplied pixels no colour may exceed alpha; rounding the channels separately
            // could break that by one level.
            ASSERT_LE(std::max({qRed(p), qGreen(p), qBlue(p)}), qAlpha(p)) << x << "," << y;
        }
}

TEST(ImageFx, PixelateAveragesBlocks)
{
    QImage image(4, 2, QImage::Format_ARGB32_Premultiplied);
    const QRgb colours[2][4] = {{qRgb(0, 0, 0), qRgb(100, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0)},
                                {qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 200, 0), qRgb(0, 200, 0)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, colours[y][x]);
    // Each block covers 2 x 2 pixels: red is (0 + 100 + 0 + 0) / 4 = 25 on the left, green (0 + 0
    // + 200 + 200) / 4 = 100 on the right.
    const QImage blocks = ImageFx::pixelate(image, {2, 1});
    ASSERT_EQ(blocks.size(), QSize(2, 1));
    EXPECT_EQ(blocks.pixel(0, 0), qRgb(25, 0, 0));
    EXPECT_EQ(blocks.pixel(1, 0), qRgb(0, 100, 0));
    // More blocks than pixels: one block a pixel.
    EXPECT_EQ(ImageFx::pixelate(image, {9, 9}).size(), QSize(4, 2));
    EXPECT_TRUE(ImageFx::pixelate(image, {0, 3}).isNull());
}

TEST(ImageFx, DropShadowFromAlpha)
{
    EXPECT_EQ(ImageFx::shadowSigma(18), 9);
    QImage shape(20, 10, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the half that is not painted must be cleared.
    shape.fill(Qt::transparent);
    // The temporary painter ends with this statement, before the image is used again.
    QPainter(&shape).fillRect(0, 0, 10, 10, Qt::white);
    const ImageFx::Shadow shadow = ImageFx::dropShadow(shape, 8, QColor(0, 0, 255, 128));
    EXPECT_EQ(shadow.margin, 12);
    // The margin is added on both sides: 20 + 2 * 12 = 44 and 10 + 2 * 12 = 34.
    ASSERT_EQ(shadow.image.size(), QSize(44, 34));
    const QRgb centre = shadow.image.pixel(12 + 5, 12 + 5);
    // The square is small for this blur, so even its middle keeps only about 0.6 of the colour's
    // alpha of 128, near 77.
    EXPECT_NEAR(qAlpha(centre), 128 * 0.6, 20);
    EXPECT_EQ(qRed(centre), 0);
    // Premultiplied pure blue has its blue equal to its alpha.
    EXPECT_EQ(qBlue(centre), qAlpha(centre));
    // Under the transparent half and beyond the margin, nothing.
    EXPECT_LT(qAlpha(shadow.image.pixel(12 + 19, 12 + 5)), 8);
    EXPECT_EQ(qAlpha(shadow.image.pixel(0, 0)), 0);
    // Pixels (4, 4) and (5, 5) mirror each other about the middle of the 10 x 10 square, so an
    // even blur gives both the same alpha.
    EXPECT_EQ(qAlpha(shadow.image.pixel(12 + 5, 12 + 5)), qAlpha(shadow.image.pixel(12 + 4, 12 + 4)));
}
