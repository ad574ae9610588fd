/*
 * Renders marks onto small images and samples the pixels, or calls the renderer's measuring and
 * placement functions directly. Marks are given in a 200 × 100 drawing with y growing upwards, and
 * whiteBase(), mark(), at() and near() turn such a case into an image and a colour check. Probe
 * points sit clear of antialiased edges, so they hold at both scales. The later tests cover what
 * callers rely on beyond the picture: an untouched painter, the colour space, and empty or
 * unusable input.
 */
#include "Annotation/AnnotationRenderer.h"
#include "Annotation/AnnotationStyle.h"

#include <gtest/gtest.h>
#include <QPainter>

namespace {

// The drawing keeps this size at each scale; a larger base image just gives it more pixels per
// unit.
const QSizeF drawing(200, 100);
const QColor red = AnnotationStyle::color(PaletteColor::red);
const QColor blue = AnnotationStyle::color(PaletteColor::blue);
const QColor white(Qt::white);
// White under half-opaque black, the look of what lies outside a highlight.
const QColor halfDimmed(128, 128, 128);

QImage whiteBase(double scale)
{
    QImage base(int(200 * scale), int(100 * scale), QImage::Format_RGB32);
    base.fill(Qt::white);
    return base;
}

// The default size index 1 means a 4-unit stroke and a step circle 27 across; the probe points
// below are worked out from these.
Annotation mark(Annotation::Kind kind, int size = 1, QColor color = red, RedactStyle style = RedactStyle::frosted)
{
    return Annotation{std::move(kind), color, size, style};
}

// The pixel under a point of mark space (y up).
QColor at(const QImage &image, MarkPoint p, double scale)
{
    // Flips y and rounds down to a pixel: (20.5, 45) at scale 2 is pixel (41, 110). The point must
    // lie inside the image.
    return image.pixelColor(int(p.x * scale), int((drawing.height() - p.y) * scale));
}

// Compares channel by channel, with the tolerance itself still accepted. Alpha is ignored, so
// tests of transparency read qAlpha() instead.
bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

struct Probe {
    MarkPoint point;
    QColor expected;
};

// The marks are drawn together in list order, and the probes are then read from that one image.
struct Case {
    const char *name;
    std::vector<Annotation> marks;
    std::vector<Probe> probes;
};

} // namespace

TEST(AnnotationRenderer, EveryKindAtScaleOneAndTwo)
{
    // The probes straddle computed edges. The size 2 line is 7 wide, so y = 52 is inked and 55 is
    // not, and its caps reach 3.5 past the end at x = 10: 8 is red, 5 white. The step's radius is
    // 13.5, so x = 120 is red only when a caption tag is there. The last cases fix the layering: a
    // solid cover goes below an arrow listed before it, and highlights count as one area, with no
    // seam at x = 90 or 110.
    const std::vector<Case> cases{
        {"rectangle outline",
         {mark(Annotation::Rectangle{{20, 20, 100, 50}})},
         {{{20.5, 45}, red}, {{120.5, 45}, red}, {{70, 69.5}, red}, {{70, 45}, white}, {{16.5, 45}, white}}},
        {"ellipse",
         {mark(Annotation::Ellipse{{20, 10, 160, 80}})},
         {{{20.5, 50}, red}, {{100, 89.5}, red}, {{22, 12}, white}, {{100, 50}, white}}},
        {"line with round caps",
         {mark(Annotation::Line{{10, 50}, {190, 50}}, 2)},
         {{{100, 52}, red}, {{100, 55}, white}, {{8, 50}, red}, {{5, 50}, white}}},
        {"arrow",
         {mark(Annotation::Arrow{{20, 50}, {180, 50}}, 0)},
         {{{100, 50.5}, red}, {{100, 52}, white}, {{170, 52.5}, red}, {{170, 48}, red}, {{182, 50}, white}}},
        {"short arrow, head no longer than the arrow",
         {mark(Annotation::Arrow{{100, 50}, {110, 50}}, 0)},
         {{{104, 51.5}, red}, {{98.5, 52.5}, white}, {{111, 50}, white}}},
        {"pencil",
         {mark(Annotation::Pencil{{{20, 20}, {60, 60}, {100, 20}}})},
         {{{40, 40}, red}, {{80, 40}, red}, {{60, 30}, white}}},
        {"pencil dot", {mark(Annotation::Pencil{{{150, 50}}})}, {{{150, 50}, red}, {{153, 50}, white}}},
        {"solid cover",
         {mark(Annotation::Mosaic{{50, 25, 100, 50}}, 1, blue, RedactStyle::solid)},
         {{{100, 50}, blue}, {{52, 27}, blue}, {{45, 50}, white}}},
        {"step with caption tag",
         {mark(Annotation::Step{3, {100, 50}, "ab"})},
         {{{112, 50}, red}, {{100, 62}, red}, {{100, 65}, white}, {{120, 50}, red}}},
        {"step without caption", {mark(Annotation::Step{3, {100, 50}, ""})}, {{{112, 50}, red}, {{120, 50}, white}}},
        {"highlight",
         {mark(Annotation::Highlight{{50, 25, 100, 50}})},
         {{{100, 50}, white}, {{20, 50}, halfDimmed}, {{160, 80}, halfDimmed}}},
        {"cover under an earlier arrow",
         {mark(Annotation::Arrow{{20, 50}, {180, 50}}, 2),
          mark(Annotation::Mosaic{{50, 25, 100, 50}}, 1, blue, RedactStyle::solid)},
         {{{100, 50}, red}, {{100, 60}, blue}}},
        {"highlight dims a cover outside it",
         {mark(Annotation::Mosaic{{0, 0, 40, 100}}, 1, QColor(Qt::white), RedactStyle::solid),
          mark(Annotation::Highlight{{100, 25, 50, 50}})},
         {{{20, 50}, halfDimmed}, {{120, 50}, white}}},
        {"overlapping highlights merge",
         {mark(Annotation::Highlight{{50, 25, 60, 50}}), mark(Annotation::Highlight{{90, 25, 60, 50}})},
         {{{100, 50}, white}, {{110, 50}, white}, {{89.7, 50}, white}, {{110.3, 50}, white}, {{160, 50}, halfDimmed}}},
    };
    for (double scale : {1.0, 2.0}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at scale " << scale);
            const QImage image = AnnotationRenderer::render(whiteBase(scale), drawing, c.marks, false);
            // Fatal, because the probes below would otherwise read outside a smaller image.
            ASSERT_EQ(image.size(), whiteBase(scale).size());
            for (const Probe &p : c.probes) {
                const QColor actual = at(image, p.point, scale);
                EXPECT_TRUE(near(actual, p.expected))
                    << "at (" << p.point.x << ", " << p.point.y << "): " << actual.name().toStdString() << " not "
                    << p.expected.name().toStdString();
            }
        }
    }
}

TEST(AnnotationRenderer, TextInksItsBlockOnly)
{
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const MarkPoint topLeft{20, 80};
        const QImage image = AnnotationRenderer::render(whiteBase(scale), drawing,
                                                        std::vector{mark(Annotation::Text{"Hi\nHi", topLeft}, 2)});
        // Measured rather than written down, since the extent of the text depends on the fonts
        // installed.
        const AnnotationRenderer::TextLines lines =
            AnnotationRenderer::measureTextLines("Hi\nHi", AnnotationStyle::font(2));
        // Ink of the second line, nothing above the block or left of it.
        QRectF block(topLeft.x * scale, (drawing.height() - topLeft.y) * scale, lines.size.width() * scale,
                     lines.size.height() * scale);
        int inside = 0, secondLine = 0, outside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The wide tolerance drops the faintest antialiased pixels, which could otherwise
                // count as ink outside the block.
                if (near(image.pixelColor(x, y), white, 40))
                    continue;
                // Tests the pixel's centre, with one pixel of slack around the block for glyph
                // edges.
                if (block.adjusted(-1, -1, 1, 1).contains(QPointF(x + 0.5, y + 0.5)))
                    ++inside;
                else
                    ++outside;
                // Ink below the block's middle shows that the second line was drawn and not placed
                // over the first.
                if (y > block.center().y())
                    ++secondLine;
            }
        }
        // The limits grow with the area of a pixel grid: 50 and 20 pixels at scale 1, 200 and 80
        // at scale 2.
        EXPECT_GT(inside, 50 * scale * scale);
        EXPECT_GT(secondLine, 20 * scale * scale);
        EXPECT_EQ(outside, 0);
    }
}

TEST(AnnotationRenderer, StrokeWidthIsInPoints)
{
    // 100 × 50 points at 2 pixels per point: a size 1 rectangle's outline is 8 pixels wide.
    QImage base(200, 100, QImage::Format_RGB32);
    base.fill(Qt::white);
    const QImage image =
        AnnotationRenderer::render(base, {100, 50}, std::vector{mark(Annotation::Rectangle{{20, 10, 60, 30}})});
    ASSERT_EQ(image.size(), QSize(200, 100));
    int solid = 0;
    // Row 50 crosses the middle of the rectangle's height. Its left side is centred on x = 40 and
    // covers pixels 36 to 43; stopping at 80 leaves out the right side at 160.
    for (int x = 0; x < 80; ++x)
        solid += near(image.pixelColor(x, 50), red, 2) ? 1 : 0;
    EXPECT_EQ(solid, 8);
}

TEST(AnnotationRenderer, NothingToDrawAndNoSize)
{
    const QImage base = whiteBase(1);
    // Equal cache keys mean that the base itself came back, not a copy with the same pixels.
    EXPECT_EQ(AnnotationRenderer::render(base, drawing, {}).cacheKey(), base.cacheKey());
    const std::vector marks{mark(Annotation::Rectangle{{1, 1, 5, 5}})};
    // A drawing without width gives no scale to draw at, so the result is a null image.
    EXPECT_TRUE(AnnotationRenderer::render(base, {0, 100}, marks).isNull());
    // A zero-length arrow, an empty pencil and marks wholly outside the image leave it as it was.
    const std::vector nothing{mark(Annotation::Arrow{{0, 0}, {0.3, 0.3}}), mark(Annotation::Pencil{}),
                              mark(Annotation::Rectangle{{300, 300, 20, 20}}),
                              mark(Annotation::Mosaic{{-80, 20, 40, 40}}, 1, red, RedactStyle::pixelate),
                              mark(Annotation::Text{"", {10, 10}})};
    // Compared exactly, without near(): even a faint antialiased trace of one of these marks would
    // fail.
    const QImage drawn = AnnotationRenderer::render(base, drawing, nothing);
    for (int y = 0; y < base.height(); ++y)
        for (int x = 0; x < base.width(); ++x)
            ASSERT_EQ(drawn.pixel(x, y), base.pixel(x, y)) << x << ", " << y;
}

TEST(AnnotationRenderer, DrawLeavesThePainterAsItWas)
{
    // Left unfilled, as this test reads the painter's state and no pixels.
    QImage target(200, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    painter.setPen(Qt::green);
    // Values that differ from a new painter's defaults, so a renderer that reset the state instead
    // of restoring it would be caught.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    const QTransform before = painter.worldTransform();
    // An unfinished mark is passed by pointer beside the finished ones, so both routes through
    // draw() are exercised.
    const Annotation draft = mark(Annotation::Step{1, {50, 50}, "x"});
    AnnotationRenderer::draw(painter, whiteBase(1), drawing,
                             std::vector{mark(Annotation::Mosaic{{0, 0, 30, 30}}, 1, red, RedactStyle::pixelate)},
                             &draft, true, false);
    EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_Multiply);
    EXPECT_EQ(painter.worldTransform(), before);
    EXPECT_FALSE(painter.hasClipping());
}

TEST(AnnotationRenderer, OutputKeepsTheBaseColourSpace)
{
    QImage base = whiteBase(1);
    const std::vector marks{mark(Annotation::Rectangle{{1, 1, 5, 5}})};
    // A base without a colour space gives an sRGB result; one that has its own keeps it.
    EXPECT_EQ(AnnotationRenderer::render(base, drawing, marks).colorSpace(), QColorSpace(QColorSpace::SRgb));
    base.setColorSpace(QColorSpace::DisplayP3);
    EXPECT_EQ(AnnotationRenderer::render(base, drawing, marks).colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    // A zero height gives a null image, and a usable size starts fully transparent.
    EXPECT_TRUE(AnnotationRenderer::outputContext(10, 0, {}).isNull());
    EXPECT_EQ(AnnotationRenderer::outputContext(3, 2, {}).pixel(1, 1), 0u);
}

TEST(AnnotationRenderer, TextLines)
{
    const QFont font = AnnotationStyle::font(1);
    // "\r\n" counts as one break and a lone "\r" as another, which makes three lines.
    const auto three = AnnotationRenderer::measureTextLines("a\r\nb\rc", font);
    EXPECT_EQ(three.lines.size(), 3u);
    const auto two = AnnotationRenderer::measureTextLines("x\n", font);
    ASSERT_EQ(two.lines.size(), 2u);
    // The empty line after a final break has no width but still takes its height, so the block is
    // nearly twice as tall as one line.
    EXPECT_EQ(two.lines[1].width, 0);
    const auto one = AnnotationRenderer::measureTextLines("x", font);
    EXPECT_GT(two.size.height(), 1.9 * one.size.height());
    EXPECT_EQ(two.size.width(), one.size.width());
    // A point of the font is a unit of the drawing.
    EXPECT_NEAR(one.lines[0].ascent + one.lines[0].descent, 21 * 1.1, 21 * 0.4);
    // Empty text still measures one line high.
    EXPECT_NEAR(AnnotationRenderer::measureTextLines("", font).size.height(), one.size.height(), 0.01);
}

TEST(AnnotationRenderer, StepLabelPlacement)
{
    struct Row {
        MarkPoint center;
        MarkRect bounds;
        MarkPoint origin;
        bool flipped;
    };
    const QSizeF tag(30, 16);
    // The circle's radius is 10 and the gap 3.2, so a tag beside x = 50 starts at 63.2, and y = 50
    // - 8 centres it. At x = 190 it would end at 233.2, past 200, so it flips to 190 - 13.2 - 30 =
    // 146.8. In the 60-wide bounds, -8.2 is clamped to 0 and 38.2 to 30. At y = 98 the tag would
    // reach 106, so it moves down to 84.
    for (const Row &r : {
             Row{{50, 50}, {0, 0, 200, 100}, {63.2, 42}, false},
             Row{{190, 50}, {0, 0, 200, 100}, {146.8, 42}, true},
             // Neither side fits: the roomier side, clamped.
             Row{{35, 50}, {0, 0, 60, 100}, {0, 42}, true},
             Row{{25, 50}, {0, 0, 60, 100}, {30, 42}, false},
             Row{{50, 98}, {0, 0, 200, 100}, {63.2, 84}, false},
         }) {
        const auto placement = AnnotationRenderer::stepLabelOrigin(r.center, 20, tag, r.bounds);
        EXPECT_NEAR(placement.origin.x, r.origin.x, 1e-9) << r.center.x;
        EXPECT_NEAR(placement.origin.y, r.origin.y, 1e-9) << r.center.x;
        EXPECT_EQ(placement.flippedLeft, r.flipped) << r.center.x;
    }
}

TEST(AnnotationRenderer, StepCaptionFlipsAtTheRightEdge)
{
    const QImage image =
        AnnotationRenderer::render(whiteBase(1), drawing, std::vector{mark(Annotation::Step{1, {185, 50}, "abc"})});
    // The circle ends at x = 198.5, which leaves no room on the right: the tag's red must be on
    // the left and the last column stay white.
    EXPECT_TRUE(near(at(image, {165, 50}, 1), red));
    EXPECT_TRUE(near(at(image, {199.5, 55}, 1), white));
}

TEST(AnnotationRenderer, DimmingFollowsTheBaseOutline)
{
    // Left half of the base transparent: with the base drawn, only its opaque part is dimmed.
    QImage base(200, 100, QImage::Format_ARGB32_Premultiplied);
    base.fill(Qt::transparent);
    // The temporary painter is gone at the end of the statement, so the base is free to be read by
    // the renderer.
    QPainter(&base).fillRect(100, 0, 100, 100, Qt::white);
    const std::vector marks{mark(Annotation::Highlight{{150, 40, 20, 20}})};
    const QImage drawn = AnnotationRenderer::render(base, drawing, marks);
    // Dimming must not give the transparent half any alpha, or the output would gain a grey box
    // beside the picture.
    EXPECT_EQ(qAlpha(drawn.pixel(50, 50)), 0);
    EXPECT_TRUE(near(drawn.pixelColor(120, 50), halfDimmed));
    EXPECT_TRUE(near(drawn.pixelColor(160, 50), white));

    // Without the base, the layer dims the whole drawing.
    QImage overlay(200, 100, QImage::Format_ARGB32_Premultiplied);
    overlay.fill(Qt::transparent);
    QPainter painter(&overlay);
    AnnotationRenderer::draw(painter, base, drawing, marks, nullptr, false, false);
    // Ends the painting before the overlay's pixels are read.
    painter.end();
    // Half-opaque black lies even over the base's transparent half, and the highlight stays a
    // fully clear hole.
    EXPECT_EQ(qAlpha(overlay.pixel(50, 50)), 128);
    EXPECT_EQ(qAlpha(overlay.pixel(160, 50)), 0);
}
