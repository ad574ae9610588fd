/*
 * Tests covers, the marks that hide part of a picture by frosting or pixelating it, from
 * arithmetic to finished pixels. The geometry tests fix how point rectangles become pixel
 * rectangles, block counts and blur plans. The cache tests use private caches for eviction and the
 * process-wide one for rendering, where counters are compared before and after. The remaining
 * tests render synthetic pictures whose averages are known and probe pixels inside and just
 * outside each cover.
 */
#include "Annotation/AnnotationRenderer.h"
#include "Annotation/AnnotationStyle.h"
#include "Annotation/CoverCache.h"
#include "Annotation/CoverGeometry.h"
#include "Effects/ImageFx.h"

#include <cmath>
#include <gtest/gtest.h>
#include <QPainter>
#include <stop_token>

namespace G = CoverGeometry;

namespace {

// The rectangle is in points with y counted up from the bottom of the picture, so the tests flip
// it when they name pixels.
Annotation cover(MarkRect rect, RedactStyle style, int size = 1)
{
    return Annotation{Annotation::Mosaic{rect}, AnnotationStyle::color(PaletteColor::black), size, style};
}

// Vertical stripes a pixel wide that alternate between dark and light: anything that averages
// shows a middle grey, the base shows its stripes.
QImage stripes(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, x % 2 ? 0xff202020 : 0xffe0e0e0);
    return image;
}

// The shared cache's counters may already hold work from earlier renders, so the tests look at
// differences instead of totals.
CoverCache::Counts delta(const CoverCache::Counts &before)
{
    const CoverCache::Counts now = CoverCache::shared().counts();
    return {now.hits - before.hits, now.misses - before.misses, now.stores - before.stores};
}

} // namespace

TEST(CoverGeometry, PixelRectangles)
{
    const QSizeF size(100, 50);
    const QSize pixels(200, 100);
    // Edges round outwards at 2 pixels per point: x runs from 20.5 to 60.5 and becomes 20 to 61,
    // so 41 pixels. There is no y flip at this level.
    EXPECT_EQ(G::pixelRect({10.25, 5, 20, 10}, size, pixels), QRect(20, 10, 41, 20));
    EXPECT_EQ(G::pixelRect({-10, -10, 20, 20}, size, pixels), QRect(0, 0, 20, 20));
    EXPECT_EQ(G::pixelRect({150, 10, 20, 20}, size, pixels), std::nullopt);
    // 99.9 points is pixel 199.8, so the last column alone remains after cutting at 200.
    EXPECT_EQ(G::pixelRect({99.9, 10, 20, 20}, size, pixels), QRect(199, 20, 1, 40));
    // A sliver of 0.2 pixels still gets a whole column, while a width of exactly zero gives no
    // rectangle.
    EXPECT_EQ(G::pixelRect({10, 10, 0.1, 20}, size, pixels), QRect(20, 20, 1, 40));
    EXPECT_EQ(G::pixelRect({10, 10, 0, 20}, size, pixels), std::nullopt);
    EXPECT_EQ(G::pixelRect({qQNaN(), 10, 5, 5}, size, pixels), std::nullopt);
    // Too large for an int, so the limits must be applied before the conversion to whole pixels.
    EXPECT_EQ(G::pixelRect({0, 0, 1e300, 1e300}, size, pixels), QRect(0, 0, 200, 100));
    EXPECT_EQ(G::pixelRect({0, 0, 5, 5}, {0, 50}, pixels), std::nullopt);
    // The way back to points keeps the widened 41 pixels, giving 20.5 points where 20 were asked
    // for, so the cover is drawn on pixel boundaries.
    EXPECT_EQ(G::destination(QRect(20, 10, 41, 20), size, pixels), QRectF(10, 5, 20.5, 10));
}

TEST(CoverGeometry, MosaicBlocks)
{
    // 100 × 40 points, block 10: ten by four blocks; 4 × 4 points: one block.
    EXPECT_EQ(G::mosaicBlocks({0, 0, 100, 40}, 10), QSize(10, 4));
    EXPECT_EQ(G::mosaicBlocks({0, 0, 4, 4}, 10), QSize(1, 1));
    // 2.5 and 3.5 blocks become 3 and 4, which makes each block a little smaller than the 10
    // points asked for.
    EXPECT_EQ(G::mosaicBlocks({0, 0, 25, 35}, 10), QSize(3, 4));
}

TEST(CoverGeometry, FrostPlans)
{
    // The first four fields are the input, the others the expected plan.
    struct Row {
        QRect pixels;
        double radius, pixelsPerPoint;
        bool committed;
        double sigma;
        int margin;
        double reduction, blurSigma;
    };
    // Large enough that no row's padding reaches an edge, so the padded rectangle can be expected
    // at its full margin.
    const QSize image(4000, 3000);
    // Sigma is radius times pixels per point, and the margin is twice that, rounded up and held to
    // 96: 60 would need 120. The blur sigma is sigma times reduction, as in 40 × 0.25 = 10. A
    // draft is reduced further, to 0.2, while a tiny cover or a small sigma is not reduced at all.
    for (const Row &r : {
             Row{{1000, 1000, 400, 300}, 20, 2, true, 40, 80, 0.25, 10},
             Row{{1000, 1000, 400, 300}, 20, 2, false, 40, 80, 0.2, 8},
             Row{{1000, 1000, 10, 10}, 20, 2, true, 40, 80, 1, 40},
             Row{{1000, 1000, 400, 300}, 7, 1, true, 7, 14, 4.0 / 7, 4},
             Row{{1000, 1000, 400, 300}, 20, 3, true, 60, 96, 0.25, 15},
             Row{{1000, 1000, 400, 300}, 7, 0.1, true, 0.7, 2, 1, 0.7},
         }) {
        SCOPED_TRACE(testing::Message() << r.radius << " at " << r.pixelsPerPoint << (r.committed ? "" : " draft"));
        const G::FrostPlan plan = G::frostPlan(r.pixels, image, r.radius, r.pixelsPerPoint, r.committed);
        EXPECT_NEAR(plan.sigma, r.sigma, 1e-9);
        EXPECT_EQ(plan.margin, r.margin);
        EXPECT_EQ(plan.padded, r.pixels.adjusted(-r.margin, -r.margin, r.margin, r.margin));
        EXPECT_NEAR(plan.reduction, r.reduction, 1e-9);
        EXPECT_NEAR(plan.blurSigma, r.blurSigma, 1e-9);
        // Sizes round up: 400 × 4/7 is 228.6 and becomes 229, so no part of the cover is lost.
        EXPECT_EQ(plan.output.size(), QSize(int(std::ceil(r.pixels.width() * r.reduction)),
                                            int(std::ceil(r.pixels.height() * r.reduction))));
        // The output must lie within the reduced padded picture, since it is the part of it that
        // is shown.
        EXPECT_TRUE(QRect(QPoint(0, 0), plan.reducedSize).contains(plan.output));
    }
    // The padding stops at the image's edges.
    EXPECT_EQ(G::frostPlan({0, 0, 100, 100}, image, 20, 2, true).padded, QRect(0, 0, 180, 180));
}

TEST(CoverCache, FifthBaseDropsTheOneStoredIntoLongestAgo)
{
    CoverCache cache;
    // Copies of a QImage share one buffer until written to. Each fill detaches its image, so the
    // cache sees five bases and not one.
    std::vector<QImage> bases(5, QImage(4, 4, QImage::Format_RGB32));
    for (QImage &b : bases)
        b.fill(Qt::white); // each its own pixels
    const QImage cover(1, 1, QImage::Format_RGB32);
    // One key for all, so entries differ by their base alone.
    const CoverKey key{CoverKey::Kind::frost, QRect(0, 0, 2, 2), 7};
    for (int i = 0; i < 4; ++i)
        cache.store(cover, key, bases[size_t(i)]);
    // A lookup does not count as use.
    EXPECT_TRUE(cache.image(key, bases[0]));
    // Base 0 goes although it was just looked up, because age is counted from the last store.
    cache.store(cover, key, bases[4]);
    EXPECT_EQ(cache.baseCount(), 4);
    EXPECT_FALSE(cache.image(key, bases[0]));
    EXPECT_TRUE(cache.image(key, bases[1]));
    // Storing into base 1 again makes base 2 the oldest.
    cache.store(cover, key, bases[1]);
    // The order is now 2, 3, 4, 1, so bringing back base 0 pushes out base 2.
    cache.store(cover, key, bases[0]);
    EXPECT_TRUE(cache.image(key, bases[1]));
    EXPECT_FALSE(cache.image(key, bases[2]));
}

TEST(CoverCache, BucketLimitAndClearing)
{
    CoverCache cache;
    QImage base(4, 4, QImage::Format_RGB32);
    base.fill(Qt::black);
    const QImage cover(1, 1, QImage::Format_RGB32);
    // Each rectangle is a key of its own, so 33 stores go one past the limit of 32 covers for a
    // base.
    for (int i = 0; i < 33; ++i)
        cache.store(cover, {CoverKey::Kind::mosaic, QRect(i, 0, 1, 1), 10}, base);
    EXPECT_EQ(cache.coverCount(base), 32);
    // Another image with equal pixels is another base.
    const QImage copy = base.copy();
    EXPECT_FALSE(cache.image({CoverKey::Kind::mosaic, QRect(32, 0, 1, 1), 10}, copy));
    // Clearing a base that holds nothing must leave the others alone.
    cache.clear(copy);
    EXPECT_EQ(cache.coverCount(base), 32);
    cache.clear(base);
    EXPECT_EQ(cache.baseCount(), 0);
    // Stored anew because the cache is already empty, which would leave clearAll nothing to prove.
    cache.store(cover, {CoverKey::Kind::mosaic, QRect(0, 0, 1, 1), 10}, base);
    cache.clearAll();
    EXPECT_EQ(cache.baseCount(), 0);
}

TEST(CoverCache, CommittedCoversAreBuiltOnceAndDraftsNever)
{
    const QImage base = stripes({400, 200});
    const QSizeF size(200, 100);
    // Without an empty start, the first render might find its cover and store nothing.
    AnnotationRenderer::clearCache();
    // Both styles use the same rectangle, so the second pass also shows that a frosted cover is
    // not taken for a pixelated one.
    for (RedactStyle style : {RedactStyle::frosted, RedactStyle::pixelate}) {
        SCOPED_TRACE(style.rawValue());
        const std::vector marks{cover({20, 20, 50, 30}, style)};
        auto before = CoverCache::shared().counts();
        // The first render stores the cover and the second finds it.
        AnnotationRenderer::render(base, size, marks);
        AnnotationRenderer::render(base, size, marks);
        auto d = delta(before);
        EXPECT_EQ(d.stores, 1u);
        EXPECT_EQ(d.hits, 1u);

        // Moved: a new pixel rectangle, a new cover.
        before = CoverCache::shared().counts();
        AnnotationRenderer::render(base, size, std::vector{marks[0].translated(3, 0)});
        EXPECT_EQ(delta(before).stores, 1u);

        // Without caching, live, or as the mark in progress: neither read nor stored.
        before = CoverCache::shared().counts();
        AnnotationRenderer::render(base, size, marks, false);
        QImage target(base.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&target);
        // draw works in points while the target has 2 pixels per point.
        painter.scale(2, 2);
        AnnotationRenderer::draw(painter, base, size, marks, nullptr, true);
        AnnotationRenderer::draw(painter, base, size, {}, &marks[0]);
        painter.end();
        d = delta(before);
        EXPECT_EQ(d.stores + d.hits + d.misses, 0u);
    }
    AnnotationRenderer::clearCache(base);
    EXPECT_EQ(CoverCache::shared().coverCount(base), 0);
}

TEST(Covers, PixelatedBlocksAreSharpAndPixelAligned)
{
    // 100 × 40 points, block 10, at 2 pixels per point: 20-pixel blocks of averaged stripes.
    QImage base(400, 200, QImage::Format_RGB32);
    // Red grows to the right and blue downwards, so neighbouring blocks average to different
    // colours. Green alternates between 0 and 200, for a mean of 100.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x)
            base.setPixel(x, y, qRgb(x / 2 % 256, (x % 2) * 200, y));
    const QImage image = AnnotationRenderer::render(
        base, {200, 100}, std::vector{cover({50, 30, 100, 40}, RedactStyle::pixelate)}, false);
    // The cover spans pixels x 100..299 and y 60..139 (y up: 30..70 points from the bottom).
    const QRgb first = image.pixel(100, 60);
    // (119, 79) is the last pixel of the first block; x 120 and y 80 begin its neighbours.
    EXPECT_EQ(image.pixel(119, 79), first);
    EXPECT_NE(image.pixel(120, 60), first);
    EXPECT_NE(image.pixel(100, 80), first);
    EXPECT_NEAR(qGreen(first), 100, 2);
    // One pixel beyond the left, top and right edges the base must be unchanged.
    EXPECT_EQ(image.pixel(99, 60), base.pixel(99, 60));
    EXPECT_EQ(image.pixel(100, 59), base.pixel(100, 59));
    EXPECT_EQ(image.pixel(300, 60), base.pixel(300, 60));
}

TEST(Covers, FrostedCoverBlursOnlyItsOwnArea)
{
    const QImage base = stripes({400, 200});
    for (bool live : {false, true}) {
        SCOPED_TRACE(live);
        // The image starts uninitialised, so the draw call has to paint the base as well as the
        // cover.
        QImage image(base.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.scale(2, 2);
        AnnotationRenderer::draw(painter, base, {200, 100},
                                 std::vector{cover({50, 30, 100, 40}, RedactStyle::frosted, 2)}, nullptr, live);
        painter.end();
        // Inside: the stripes' mean under a white veil of 0.14; outside: the stripes.
        const int mean = (0x20 + 0xe0) / 2;
        // 128 × 0.86 + 255 × 0.14 is 145.8, so 146.
        const int veiled = int(std::lround(mean * 0.86 + 255 * 0.14));
        // The outer probes sit 10 pixels in from the corners, where a blur that took in too little
        // of its surroundings would show.
        for (QPoint p : {QPoint(110, 70), QPoint(200, 100), QPoint(290, 130)})
            EXPECT_NEAR(qRed(image.pixel(p)), veiled, 4) << p.x() << "," << p.y();
        EXPECT_EQ(image.pixel(99, 100), base.pixel(99, 100));
        EXPECT_EQ(image.pixel(200, 59), base.pixel(200, 59));
        EXPECT_EQ(qAlpha(image.pixel(200, 100)), 255);
    }
}

// Nobody waits for a stopped drawing: the blur gives up, and so does the picture.
TEST(Covers, StoppedDrawingGivesNoPicture)
{
    const QImage base = stripes({400, 200});
    std::stop_source stop;
    // Requested before any work starts, so the result does not depend on timing. The calls without
    // a token show that the same input otherwise gives a picture.
    stop.request_stop();
    EXPECT_FALSE(ImageFx::gaussianBlur(base, 3).isNull());
    EXPECT_TRUE(ImageFx::gaussianBlur(base, 3, stop.get_token()).isNull());
    const std::vector marks{cover({50, 30, 100, 40}, RedactStyle::frosted, 2)};
    EXPECT_FALSE(AnnotationRenderer::render(base, {200, 100}, marks, false).isNull());
    EXPECT_TRUE(AnnotationRenderer::render(base, {200, 100}, marks, false, stop.get_token()).isNull());
}

TEST(Covers, OpaqueCaptureWithAnEmptyAlphaByteGivesOpaqueCovers)
{
    // X11 frames of depth 24 leave the fourth byte at zero.
    QImage base(200, 100, QImage::Format_RGB32);
    // Written straight into the scan line, because setPixel on an RGB32 image would set the fourth
    // byte to 0xff.
    for (int y = 0; y < base.height(); ++y)
        std::fill_n(reinterpret_cast<quint32 *>(base.scanLine(y)), base.width(), 0x00808080u);
    for (RedactStyle style : {RedactStyle::frosted, RedactStyle::pixelate}) {
        const QImage image =
            AnnotationRenderer::render(base, {200, 100}, std::vector{cover({20, 20, 60, 60}, style)}, false);
        EXPECT_EQ(qAlpha(image.pixel(50, 50)), 255) << style.rawValue();
        // The tolerance of 20 leaves room for the frosted veil, which lifts 128 to about 146.
        EXPECT_NEAR(qRed(image.pixel(50, 50)), 0x80, 20) << style.rawValue();
    }
}

TEST(Covers, HalfOutsideIsCutToTheImage)
{
    const QImage base = stripes({200, 100});
    const QImage image = AnnotationRenderer::render(
        base, {200, 100}, std::vector{cover({150, 20, 100, 40}, RedactStyle::pixelate)}, false);
    ASSERT_EQ(image.size(), base.size());
    // At one pixel per point the cover starts at x 150 and would run to 250. Columns 198 and 199
    // differ in the base, so their being equal shows that a block reaches the image's edge.
    EXPECT_EQ(image.pixel(149, 60), base.pixel(149, 60));
    EXPECT_NE(image.pixel(151, 60), base.pixel(151, 60));
    EXPECT_EQ(image.pixel(199, 60), image.pixel(198, 60));
}

TEST(Covers, FrostedDraftShowsWhatLiesUnderIt)
{
    // Dark left half, light right half; the cover being drawn is blurred from one copy of the whole
    // picture, so each cover must show its own side whatever the drag did before.
    QImage base(400, 200, QImage::Format_RGB32);
    base.fill(Qt::white);
    // The temporary painter ends with this statement, so the base is no longer being painted on
    // when it is drawn from.
    QPainter(&base).fillRect(0, 0, 200, 200, Qt::black);
    struct Case {
        MarkRect rect;
        QPoint probe;
        int red;
    };
    // White under a white veil stays 255; black rises to 0.14 of it, 36.
    const int veiledWhite = 255, veiledBlack = int(std::lround(255 * 0.14));
    // The cover goes right, left, then right again over one base, and each probe is the centre of
    // its cover, at least 110 pixels from the dark-light border.
    for (const Case c :
         {Case{{130, 10, 60, 60}, {320, 120}, veiledWhite}, Case{{10, 10, 60, 60}, {80, 120}, veiledBlack},
          Case{{120, 40, 70, 50}, {310, 70}, veiledWhite}}) {
        QImage image(base.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.scale(2, 2);
        const Annotation draft = cover(c.rect, RedactStyle::frosted, 2);
        AnnotationRenderer::draw(painter, base, {200, 100}, {}, &draft);
        painter.end();
        EXPECT_NEAR(qRed(image.pixel(c.probe)), c.red, 6) << c.probe.x();
        // Row 5 lies above all three covers, so this pixel on the probe's side must still be the
        // base's.
        EXPECT_EQ(image.pixel(c.probe.x() < 200 ? 10 : 390, 5), base.pixel(c.probe.x() < 200 ? 10 : 390, 5));
    }
    AnnotationRenderer::clearCache(base);
}
