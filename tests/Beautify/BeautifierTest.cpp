#include "Beautify/Beautifier.h"
#include "Beautify/DeviceFrame.h"
#include "Beautify/SampleShot.h"

#include <gtest/gtest.h>
#include <QPainter>

namespace {

// A capture with detail everywhere, so any shift or scaling shows.
QImage capture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 13) & 255, ((x ^ y) * 5) & 255));
    return image;
}

BeautifyStyle style(bool frame, bool background, int padding = 1, const char *color = "white")
{
    BeautifyStyle s;
    s.frameOn = frame;
    s.backgroundOn = background;
    s.padding = padding;
    s.colorID = QString::fromLatin1(color);
    return s;
}

struct Result {
    QImage image;
    ShotPlacement placement;
    int landings = 0;
};

Result dress(const BeautifyStyle &s, const QImage &image, double scale, std::optional<double> maxWidth = {},
             bool isLong = false, const MacBookModel &model = *MacBookModel::find("air13-m1"))
{
    Result r;
    r.image = Beautifier::apply(s, image, scale, model, maxWidth, isLong, [&r](const ShotPlacement &p) {
        r.placement = p;
        ++r.landings;
    });
    return r;
}

TEST(Beautifier, PlainStyleReturnsTheSameImage)
{
    const QImage image = capture(QSize(40, 30));
    const Result r = dress(style(false, false), image, 2);
    EXPECT_EQ(r.image.cacheKey(), image.cacheKey());
    EXPECT_EQ(r.landings, 1);
    EXPECT_EQ(r.placement.shot, QRectF(0, 0, 40, 30));
    EXPECT_TRUE(r.placement.isWhole());
}

TEST(Beautifier, BackdropGeometryTable)
{
    const struct {
        QSize size;
        double scale;
        int padding;
        std::optional<double> maxWidth;
        bool isLong;
        QSize canvas;
        QRectF shot;
        double radius;
    } rows[] = {
        // pad = max(48 × 2, 100 × 0.11) = 96; r = min(12 × 2, 0.06 × 50) = 3
        {{100, 50}, 2, 1, {}, false, {292, 242}, {96, 96, 100, 50}, 3},
        {{100, 50}, 2, -3, {}, false, {292, 242}, {96, 96, 100, 50}, 3},
        // long: the width alone measures the padding (60, not 240)
        {{1000, 4000}, 1, 0, {}, true, {1120, 4120}, {60, 60, 1000, 4000}, 12},
        {{1000, 4000}, 1, 0, {}, false, {1480, 4480}, {240, 240, 1000, 4000}, 12},
        // far too narrow a limit: factor 0.05, pad 8, sides 5 × 3 (2.5 rounds away from zero), scale 0.5
        {{100, 50}, 2, 1, 10.0, false, {21, 19}, {8, 8, 5, 3}, 0.18},
    };
    for (const auto &row : rows) {
        const Result r = dress(style(false, true, row.padding), capture(row.size), row.scale, row.maxWidth, row.isLong);
        EXPECT_EQ(r.image.size(), row.canvas) << row.size.width() << "x" << row.size.height();
        EXPECT_EQ(r.placement.shot, row.shot);
        EXPECT_EQ(r.placement.visible, row.shot);
        EXPECT_EQ(r.placement.margin, row.shot.x());
        EXPECT_NEAR(r.placement.cornerRadius, row.radius, 1e-9);
    }
}

TEST(Beautifier, ShotPixelsStayExactOnTheBackdrop)
{
    for (const double scale : {1.0, 2.0}) {
        const QImage image = capture(QSize(300, 200));
        const Result r = dress(style(false, true), image, scale);
        const QRect shot = r.placement.shot.toRect();
        ASSERT_EQ(shot.size(), image.size());
        const int inset = int(std::ceil(r.placement.cornerRadius));
        for (int y = inset; y < 200 - inset; ++y)
            for (int x = inset; x < 300 - inset; ++x)
                if (r.image.pixel(shot.topLeft() + QPoint(x, y)) != image.pixel(x, y))
                    FAIL() << "pixel " << x << "," << y << " at scale " << scale;
        EXPECT_GT(r.image.width(), image.width());
    }
}

double darkening(const QImage &image, QPoint at, QColor backdrop)
{
    return 1 - QColor(image.pixel(at)).valueF() / backdrop.valueF();
}

TEST(Beautifier, ShadowIsStrongerOnDarkBackdrops)
{
    const QImage image = capture(QSize(200, 200));
    const Result light = dress(style(false, true, 1, "white"), image, 1);
    const Result dark = dress(style(false, true, 1, "graphite"), image, 1);
    // Just below the shot, where the shadow falls.
    const QPoint below(light.image.width() / 2, int(light.placement.shot.bottom()) + 6);
    const double l = darkening(light.image, below, Qt::white);
    const double d = darkening(dark.image, below, QColor::fromRgbF(0.173f, 0.173f, 0.18f));
    EXPECT_GT(l, 0.03);
    EXPECT_NEAR(d / l, 0.55 / 0.22, 0.5);
    // Above the shot the shadow is weaker: it falls downwards.
    EXPECT_LT(darkening(light.image, QPoint(below.x(), int(light.placement.shot.top()) - 6), Qt::white), l);
}

TEST(Beautifier, DrawnFrameGeometry)
{
    // air13-m1: S 1600, lid 1695, base 2027.22 wide; screen 1000 high; 1255 high in all.
    const QImage image = capture(QSize(1600, 1000));
    const Result r = dress(style(true, false), image, 2);
    ASSERT_EQ(r.image.size(), QSize(2028, 1255));
    EXPECT_NEAR(r.placement.shot.width(), 1600, 1e-6);
    EXPECT_NEAR(r.placement.shot.height(), 1000, 1e-6);
    EXPECT_NEAR(r.placement.shot.left(), (2027.22 - 1695) / 2 + 47.5, 1e-6);
    EXPECT_FALSE(r.placement.hasBackdrop);
    EXPECT_EQ(r.placement.covers.size(), 4); // four rounded corners, no notch
    // The capture's centre shows in the middle of the screen, the bezel around it is dark.
    const QPointF centre = r.placement.shot.center();
    const QColor shown = r.image.pixelColor(centre.toPoint());
    const QColor expected = image.pixelColor(800, 500);
    EXPECT_NEAR(shown.red(), expected.red(), 8);
    EXPECT_NEAR(shown.green(), expected.green(), 8);
    EXPECT_LT(QColor(r.image.pixel(QPoint(int(centre.x()), int(r.placement.shot.top()) - 10))).valueF(), 0.1);

    // A notched model adds the notch cover, the last one, at the top centre.
    const Result notched =
        dress(style(true, false), capture(QSize(1512, 982)), 2, {}, false, *MacBookModel::find("pro14"));
    ASSERT_EQ(notched.placement.covers.size(), 5);
    const QRectF notch = notched.placement.covers.last().rect;
    EXPECT_NEAR(notch.center().x(), notched.placement.shot.center().x(), 1);
    EXPECT_NEAR(notch.top(), notched.placement.shot.top(), 1e-6);

    // With a width limit the base is as wide as the limit.
    EXPECT_LE(dress(style(true, false), image, 2, 1100.0).image.width(), 1101);
}

TEST(Beautifier, FrameOnBackdropKeepsSquareCornersAndGetsTheMargin)
{
    const Result r = dress(style(true, true), capture(QSize(320, 200)), 2);
    EXPECT_EQ(r.placement.cornerRadius, 0);
    EXPECT_GT(r.placement.margin, 0);
    EXPECT_EQ(r.landings, 1);
}

TEST(DeviceFrame, ContentFillsOrFitsOnABlurredFill)
{
    QImage canvas(400, 300, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    const QRectF screen(40, 30, 320, 200);
    const auto same = DeviceFrame::drawContent(p, capture(QSize(160, 100)), screen);
    EXPECT_FALSE(same.hasBackdrop);
    EXPECT_EQ(same.rect, screen);
    const auto portrait = DeviceFrame::drawContent(p, capture(QSize(100, 200)), screen);
    EXPECT_TRUE(portrait.hasBackdrop);
    EXPECT_NEAR(portrait.rect.height(), 0.9 * 200, 1e-9);
    EXPECT_NEAR(portrait.rect.width(), 0.9 * 100, 1e-9);
    EXPECT_EQ(portrait.rect.center(), screen.center());
}

TEST(DeviceFrame, TangentArcsRoundCorners)
{
    const QPainterPath path = DeviceFrame::roundedRect(QRectF(0, 0, 100, 50), 10, 25);
    EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 100, 50));
    EXPECT_FALSE(path.contains(QPointF(1, 1))); // a radius-25 corner at minimum y
    EXPECT_FALSE(path.contains(QPointF(99, 49))); // outside the radius-10 corner at maximum y
    EXPECT_TRUE(path.contains(QPointF(95, 45))); // inside a radius-10 corner
    EXPECT_TRUE(path.contains(QPointF(50, 25)));
}

TEST(DeviceFrame, ScreenAndOuterSizeTable)
{
    const struct {
        const char *model;
        double captureWidth;
        std::optional<double> limit;
        double screenWidth;
        std::optional<int> outWidth;
    } rows[] = {
        {"air13-m1", 100, {}, 1600, {}}, // a small capture still gets a 1600-pixel screen
        {"air13-m1", 6000, {}, 5200, {}}, // and a huge one at most 5200
        {"pro14", 1512, 1100.0, 873, 1100}, // the base as wide as the limit
        {"pro14", 1512, 300.0, 320, {}}, // never below 320
        {"pro14-xdr", 1512, {}, 1600, {}},
    };
    for (const auto &row : rows) {
        const MacBookModel model = *MacBookModel::find(row.model);
        // The capture has the screen's own shape, so it fills the screen exactly.
        const QImage shot = capture(QSize(int(row.captureWidth), int(std::round(row.captureWidth / model.aspect))));
        ShotPlacement placement;
        const QImage out = DeviceFrame::render(shot, model, DeviceColor::silver, row.limit,
                                               [&](const ShotPlacement &p) { placement = p; });
        ASSERT_FALSE(out.isNull()) << row.model;
        EXPECT_NEAR(placement.visible.width(), row.screenWidth, 1) << row.model << " " << row.captureWidth;
        EXPECT_FALSE(placement.hasBackdrop);
        if (row.outWidth)
            EXPECT_EQ(out.width(), *row.outWidth) << row.model;
        // The screen lies inside the lid, above the base: there is frame on every side.
        EXPECT_GT(placement.visible.left(), 0);
        EXPECT_LT(placement.visible.right(), out.width());
        EXPECT_GT(placement.visible.top(), 0);
        EXPECT_LT(placement.visible.bottom(), out.height() - 0.03 * out.width());
    }
}

TEST(DeviceFrame, TangentArcMeetsBothLinesAtTheRadius)
{
    const struct {
        QPointF from, corner, next;
        double radius;
        QPointF t1, t2; // where the arc leaves the first line and meets the second
    } rows[] = {
        {{0, 0}, {10, 0}, {10, 10}, 2, {8, 0}, {10, 2}}, // a right angle
        {{0, 0}, {10, 0}, {20, 0}, 2, {10, 0}, {10, 0}}, // straight on: no arc, a line to the corner
        {{0, 0}, {10, 0}, {10, 10}, 0, {10, 0}, {10, 0}},
    };
    for (const auto &row : rows) {
        QPainterPath path(row.from);
        DeviceFrame::arcToTangent(path, row.corner, row.next, row.radius);
        EXPECT_EQ(path.elementAt(1).x, row.t1.x());
        EXPECT_EQ(path.elementAt(1).y, row.t1.y());
        EXPECT_NEAR(path.currentPosition().x(), row.t2.x(), 1e-9);
        EXPECT_NEAR(path.currentPosition().y(), row.t2.y(), 1e-9);
        if (row.radius > 0 && row.t1 != row.t2) {
            // The arc's middle is one radius from the centre (8, 2).
            const QPointF mid = path.pointAtPercent(0.9);
            EXPECT_NEAR(std::hypot(mid.x() - 8, mid.y() - 2), 2, 0.01);
        }
    }
}

TEST(ShotPlacement, PlacedScalesAndTranslates)
{
    ShotPlacement p(QRectF(10, 20, 30, 40), QRectF(10, 20, 30, 30),
                    {{QRectF(10, 20, 5, 5), {}, {}}, {QRectF(), {}, {}}}, true, 4);
    EXPECT_EQ(p.covers.size(), 1); // the empty cover is dropped
    const ShotPlacement moved = p.placed(QSizeF(100, 100), QRectF(50, 60, 200, 100));
    EXPECT_EQ(moved.shot, QRectF(70, 80, 60, 40));
    EXPECT_EQ(moved.visible, QRectF(70, 80, 60, 30));
    EXPECT_EQ(moved.covers[0].rect, QRectF(70, 80, 10, 5));
    EXPECT_TRUE(moved.hasBackdrop);
    EXPECT_EQ(moved.cornerRadius, 4); // the smaller scale, 1
    EXPECT_EQ(moved.margin, 0);
    EXPECT_EQ(ShotPlacement::whole(QSizeF(0, 0)).placed(QSizeF(0, 0), QRectF(5, 5, 3, 2)).shot, QRectF(5, 5, 0, 0));
}

TEST(SampleShot, FixedPicture)
{
    const QImage sample = SampleShot::make();
    ASSERT_EQ(sample.size(), QSize(1320, 860));
    // Pixel (150, 100) from the bottom-left is the column; (1280, 30) the canvas.
    EXPECT_EQ(sample.pixel(150, 859 - 100), QColor::fromRgbF(0.93f, 0.94f, 0.96f).rgb());
    EXPECT_EQ(sample.pixel(1280, 859 - 30), QColor::fromRgbF(0.98f, 0.98f, 0.99f).rgb());
    EXPECT_EQ(sample, SampleShot::make());
}

} // namespace
