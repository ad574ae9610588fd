#include "RecordingExport/RecordingRenderer.h"
#include "Beautify/BackgroundColor.h"
#include "RecordingExport/FramePool.h"
#include "RecordingExport/MotionSmear.h"
#include "RecordingExport/RecordingCompositor.h"
#include "RecordingExport/ScaledFill.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QPainter>
#include <QSemaphore>
#include <random>

namespace {

// Busy pixels (noise over gradients), so a sampling fault shows.
QImage noisy(QSize size, unsigned seed)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 random(seed);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(
                x, y,
                qRgb((x * 7 + int(random() % 40)) & 255, (y * 5 + int(random() % 40)) & 255, int(random() % 256)));
    return image;
}

int largestDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

RecordingLook colourLook(double corner = 0.08)
{
    RecordingLook look;
    look.background = QStringLiteral("color:") + BackgroundColor::presets().at(1).id;
    look.shadow = false;
    look.cornerRadius = corner;
    return look;
}

// Zoomed in 2× on the content's centre from 1 s to 3 s, ramping in over the 0.7 s before.
ZoomCamera centreZoom() { return ZoomCamera({{1, 3, 2, QPointF(0.5, 0.5)}}, {}, {}); }

std::shared_ptr<RecordingRenderer> rendererFor(const RecordingLook &look, QSize source, ZoomCamera camera = {})
{
    const CanvasLayout layout = CanvasLayout::make(QSizeF(source), look, ExportResolution::hd);
    return std::make_shared<RecordingRenderer>(std::make_shared<RecordingScene>(RecordingScene::make(layout, look)),
                                               std::move(camera));
}

// A screen-like frame: hard edges and thin lines for the sampling, smooth ramps for the blending.
QImage screenLike(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const bool ink = ((x / 3) ^ (y / 4)) % 5 == 0 || x % 37 == 0 || y % 23 == 0;
            image.setPixel(x, y,
                           ink ? qRgb(20, 30, 40) : qRgb((x * 255) / size.width(), 200, (y * 255) / size.height()));
        }
    return image;
}

} // namespace

TEST(MotionSmear, FixedPointFollowsTheFloatReference)
{
    struct Case {
        const char *name;
        QTransform open, close;
        bool withSoft;
        int limit = 96;
        QSize size = QSize(48, 36);
        int margin = 12;
    };
    const QTransform still = QTransform::fromTranslate(0.3, -0.2);
    auto zoom = [](QSizeF size, double s) {
        return QTransform::fromTranslate(-size.width() / 2, -size.height() / 2) * QTransform::fromScale(s, s)
               * QTransform::fromTranslate(size.width() / 2, size.height() / 2);
    };
    const Case cases[] = {
        {"still, off the pixel grid", still, still, false},
        // Fractions that round to a whole weight: each tap reads its lower right neighbour alone.
        {"still, a hair short of the pixel grid", QTransform::fromTranslate(-0.002, -0.002),
         QTransform::fromTranslate(-0.002, -0.002), false},
        {"short pan", QTransform::fromTranslate(-1.2, 0.4), QTransform::fromTranslate(1.7, -0.9), false},
        {"zoom about the centre", zoom(QSizeF(48, 36), 0.8), zoom(QSizeF(48, 36), 1.25), true},
        {"long pan with the blurred copy", QTransform::fromTranslate(-9, 3), QTransform::fromTranslate(9, -3), true},
        // Few taps for the travel: 2.6 px apart read the blurred copy alone, 1.5 px apart mix both.
        {"sparse taps", QTransform::fromTranslate(-9, 0), QTransform::fromTranslate(9, 0), true, 8},
        {"taps half blurred", QTransform::fromTranslate(-9, 0), QTransform::fromTranslate(9, 0), true, 13},
        // Travel of exactly 3 and 4 px: the tap count changes right there.
        {"whole-pixel travel", QTransform::fromTranslate(-1.5, 2), QTransform::fromTranslate(1.5, -2), false},
        {"sub-pixel travel", QTransform::fromTranslate(0.1, -0.3), QTransform::fromTranslate(-0.2, 0.1), false},
        // Long rows: where each pixel's points are stepped from its neighbour's, any drift adds up here.
        {"wide zoom", zoom(QSizeF(1500, 5), 0.992), zoom(QSizeF(1500, 5), 1.008), false, 96, QSize(1500, 5)},
        {"tall zoom", zoom(QSizeF(5, 900), 0.99), zoom(QSizeF(5, 900), 1.01), false, 96, QSize(5, 900)},
        // A travel a 65536th of a pixel aside from 61 px, every tap inside: a rounded root of the
        // travel gives 61, yet it takes one tap more.
        {"travel a hair past whole pixels", QTransform::fromTranslate(-30.5, 0),
         QTransform::fromTranslate(30.5, 1.0 / 65536), false, 96, QSize(48, 36), 32},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int margin = c.margin;
        const QImage sharp = noisy(c.size + QSize(2 * margin, 2 * margin), 1);
        const QImage soft = noisy(sharp.size(), 2);
        MotionSmear::Input in{sharp, c.withSoft ? soft : QImage(), margin, c.open, c.close, c.limit};
        const QImage smeared = MotionSmear::apply(in, c.size);
        EXPECT_LE(largestDifference(smeared, MotionSmear::reference(in, c.size)), 2);
        // Odd and even tap counts, both images and the edges: the lane width never shows.
        EXPECT_EQ(smeared, MotionSmear::apply(in, c.size, MotionSmear::Lanes::narrow));
        EXPECT_EQ(smeared, MotionSmear::apply(in, c.size, MotionSmear::Lanes::taps256));
    }
}

TEST(MotionSmear, NoTravelGivesTheSharpFrameExactly)
{
    const QImage sharp = noisy(QSize(40, 30), 3);
    MotionSmear::Input in{sharp, QImage(), 5, QTransform(), QTransform()};
    EXPECT_EQ(MotionSmear::apply(in, QSize(30, 20)), sharp.copy(5, 5, 30, 20));
}

TEST(FramePool, MemoryComesBackOnlyWhenTheLastImageIsGone)
{
    FramePool::trim();
    QImage first = FramePool::image(QSize(300, 200));
    ASSERT_FALSE(first.isNull());
    first.fill(Qt::red);
    const QImage copy = first;
    const uchar *memory = first.constBits();
    first = QImage();
    // The copy still shows it: the next frame must not write over it.
    QImage second = FramePool::image(QSize(300, 200));
    second.fill(Qt::blue);
    EXPECT_NE(second.constBits(), memory);
    EXPECT_EQ(copy.pixel(299, 199), QColor(Qt::red).rgb());
}

TEST(FramePool, ReleasedMemoryServesTheNextFrameOfAboutItsSize)
{
    FramePool::trim();
    const uchar *memory = FramePool::image(QSize(320, 240)).constBits();
    const uchar *tiny = FramePool::image(QSize(10, 10)).constBits();
    // A block far larger than asked for is kept for a frame of its size.
    EXPECT_NE(tiny, memory);
    const QImage smaller = FramePool::image(QSize(300, 230));
    EXPECT_EQ(smaller.constBits(), memory);
    EXPECT_EQ(smaller.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(smaller.size(), QSize(300, 230));
}

TEST(RecordingRenderer, CameraKeepsTheZoomedWindowInsideTheCanvas)
{
    const RecordingLook look = colourLook();
    for (const QPointF focus : {QPointF(0.5, 0.5), QPointF(0, 0), QPointF(1, 1)}) {
        auto r = rendererFor(look, QSize(1280, 720), ZoomCamera({{1, 3, 2, focus}}, {}, {}));
        const QSizeF canvas = r->scene().layout.canvas;
        EXPECT_TRUE(r->cameraTransform(0).isIdentity());
        const QTransform t = r->cameraTransform(2);
        EXPECT_DOUBLE_EQ(t.m11(), 2);
        const QRectF window = t.inverted().mapRect(QRectF(QPointF(0, 0), canvas));
        EXPECT_GE(window.left(), -1e-9);
        EXPECT_GE(window.top(), -1e-9);
        EXPECT_LE(window.right(), canvas.width() + 1e-9);
        EXPECT_LE(window.bottom(), canvas.height() + 1e-9);
        if (focus == QPointF(0.5, 0.5)) {
            EXPECT_NEAR(window.center().x(), r->scene().layout.content.center().x(), 1e-9);
        }
    }
}

TEST(RecordingRenderer, ExposureOnlyWhileTheCameraMoves)
{
    auto r = rendererFor(colourLook(), QSize(640, 360), centreZoom());
    EXPECT_FALSE(r->exposure(0.1)); // before the ramp
    EXPECT_FALSE(r->exposure(2)); // held
    const auto ramp = r->exposure(0.65);
    ASSERT_TRUE(ramp);
    EXPECT_GT(ramp->travel, 1.5);
    EXPECT_GE(ramp->margin, 2);
    EXPECT_LE(ramp->margin, RecordingRenderer::marginLimit);
    r->setTimeOffset(0.65);
    EXPECT_TRUE(r->exposure(0));

    const QImage source = noisy(QSize(640, 360), 4);
    auto still = rendererFor(colourLook(), QSize(640, 360), centreZoom());
    EXPECT_EQ(still->renderFrame(source, 2), still->renderSharp(source, 2, QRect(QPoint(0, 0), still->canvasSize())));
}

// Frames of today's look, drawn once and kept: a faster renderer must draw the same frames, within
// the 2 levels of the smear's fixed point. MIRVELTA_WRITE_LOOK_FRAMES=1 writes them anew, for a
// deliberate change of the look only.
TEST(RecordingRenderer, FramesKeepTheirLook)
{
    struct Case {
        const char *name;
        bool backdrop;
        QSize source;
        ZoomCamera camera;
        double time;
        double travelAbove = 0; // the smear this case is there for
    };
    const ZoomCamera gentle({{1, 3, 2, QPointF(0.3, 0.4)}}, {}, {});
    const ZoomCamera steep({{1, 3, 6, QPointF(0.7, 0.6)}}, {}, {});
    const Case cases[] = {
        {"still", true, QSize(320, 180), {}, 0},
        {"held zoom", true, QSize(320, 180), gentle, 2},
        {"slow ramp", true, QSize(320, 180), gentle, 0.55, 1.5},
        {"fast ramp", true, QSize(320, 180), steep, 0.35, 2 * RecordingRenderer::coarseTravel},
        {"fast ramp out", true, QSize(320, 180), steep, 3.1, RecordingRenderer::coarseTravel},
        {"shrunk source", true, QSize(640, 360), gentle, 0.5, 1.5},
        {"enlarged source", true, QSize(200, 112), gentle, 2},
        {"no backdrop", false, QSize(320, 180), steep, 0.4, RecordingRenderer::coarseTravel},
    };
    const QString folder = QStringLiteral(MIRVELTA_SOURCE_DIR "/tests/Recording/frames");
    const bool write = qEnvironmentVariableIntValue("MIRVELTA_WRITE_LOOK_FRAMES") == 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLook look;
        if (!c.backdrop)
            look.background = QStringLiteral("none");
        const QSizeF canvas(384, 216);
        const CanvasLayout layout{canvas, c.backdrop ? QRectF(32, 18, 320, 180) : QRectF(QPointF(0, 0), canvas)};
        const RecordingRenderer r(std::make_shared<RecordingScene>(RecordingScene::make(layout, look)), c.camera);
        const auto e = r.exposure(c.time);
        EXPECT_EQ(bool(e), c.travelAbove > 0);
        if (e) {
            EXPECT_GT(e->travel, c.travelAbove);
        }
        const QImage frame = r.renderFrame(screenLike(c.source), c.time);
        const QString file = folder + "/" + QString::fromLatin1(c.name).replace(' ', '-') + ".png";
        if (write) {
            QDir().mkpath(folder);
            ASSERT_TRUE(frame.save(file));
            continue;
        }
        const QImage kept(file);
        ASSERT_FALSE(kept.isNull()) << file.toStdString();
        ASSERT_EQ(frame.size(), kept.size());
        EXPECT_LE(largestDifference(frame, kept.convertToFormat(frame.format())), 2);
    }
}

TEST(ScaledFill, SamplesAsThePainterFillsASmoothScaledBrush)
{
    struct Case {
        const char *name;
        QSize source, into;
        QTransform place; // texture -> frame
    };
    const Case cases[] = {
        {"enlarged", QSize(320, 180), QSize(384, 216), QTransform(1.7, 0, 0, 1.7, -31.3, -20.6)},
        {"zoomed far", QSize(200, 112), QSize(384, 216), QTransform(4.6, 0, 0, 4.6, -211.37, -96.2)},
        {"taller only", QSize(384, 100), QSize(384, 216), QTransform(1, 0, 0, 2.16, 0, 0.25)},
        // A brush repeats its texture: past the last column and row the first ones follow.
        {"past the texture's end", QSize(100, 60), QSize(384, 216), QTransform(2.5, 0, 0, 2.5, 0.4, 0.3)},
        // Wider than the painter's pieces of a row, as a 4K frame is.
        {"4K row", QSize(1920, 24), QSize(4500, 40), QTransform(2.2, 0, 0, 1.5, -3.7, -1.1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage source = screenLike(c.source);
        QImage painted(c.into, QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::black);
        {
            QPainter p(&painted);
            p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            QBrush brush(source);
            brush.setTransform(c.place);
            QPainterPath shape;
            shape.addRect(QRectF(QPointF(0, 0), c.into));
            p.fillPath(shape, brush);
        }
        const std::optional<ScaledFill> fill = ScaledFill::of(c.place);
        ASSERT_TRUE(fill);
        QImage filled(c.into, QImage::Format_ARGB32_Premultiplied);
        filled.fill(Qt::black);
        const QRect area = QRect(QPoint(0, 0), c.into).adjusted(3, 1, -1, -1);
        fill->fill(filled, area, source, 0);
        const QImage ours = filled.copy(area), theirs = painted.copy(area);
        EXPECT_EQ(ours, theirs) << "largest difference " << largestDifference(ours, theirs);
    }
    // Shrinking across, or anything but a scale, stays with the painter.
    EXPECT_FALSE(ScaledFill::of(QTransform::fromScale(0.95, 1.2)));
    EXPECT_FALSE(ScaledFill::of(QTransform::fromTranslate(3.5, 2)));
    EXPECT_FALSE(ScaledFill::of(QTransform().rotate(10).scale(2, 2)));
}

TEST(RecordingRenderer, SourceKeepsItsSizeUnlessShrunkBelowNineTenths)
{
    auto r = rendererFor(colourLook(), QSize(1280, 720), centreZoom());
    const QSizeF content = r->scene().layout.content.size();
    const QSize wide = (content / 0.85).toSize(), close = (content / 0.95).toSize();
    EXPECT_EQ(r->workingSize(wide, 0), QSize(int(std::ceil(content.width())), int(std::ceil(content.height()))));
    EXPECT_EQ(r->workingSize(close, 0), close);
    EXPECT_EQ(r->workingSize(wide, 2), wide); // zoomed 2×
}

TEST(RecordingRenderer, VideoSitsInTheRoundedContentOnTheBackdrop)
{
    QImage red(640, 360, QImage::Format_RGB32);
    red.fill(Qt::red);
    auto r = rendererFor(colourLook(), red.size());
    const QRectF content = r->scene().layout.content;
    const QImage frame = r->renderFrame(red, 0);
    ASSERT_EQ(frame.size(), r->canvasSize());
    const QRgb backdrop = BackgroundColor::presets().at(1).color.rgb();
    EXPECT_EQ(frame.pixel(2, 2), backdrop);
    EXPECT_EQ(frame.pixel(content.center().toPoint()), qRgb(255, 0, 0));
    EXPECT_EQ(frame.pixel(int(content.left()) + 1, int(content.center().y())), qRgb(255, 0, 0));
    // The corner is cut away.
    EXPECT_EQ(frame.pixel(int(content.left()) + 1, int(content.top()) + 1), backdrop);

    // No source: the backdrop alone.
    EXPECT_EQ(r->renderFrame(QImage(), 0).pixel(content.center().toPoint()), backdrop);
}

// An opaque video hides the backdrop under it, so that part of the backdrop is left out; a video
// that may be see-through gets the backdrop everywhere. Both give the same frame, but for the
// drawing's own rounding of the two formats (2 levels).
TEST(RecordingRenderer, BackdropLeftOutUnderAnOpaqueVideoChangesNoPixel)
{
    const QImage opaque = noisy(QSize(320, 180), 4).convertToFormat(QImage::Format_RGB32);
    const QImage withAlpha = opaque.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto r = rendererFor(colourLook(0.12), opaque.size(), centreZoom());
    for (const double t : {0.0, 0.6, 2.0}) {
        SCOPED_TRACE(t);
        const QImage a = r->renderFrame(opaque, t), b = r->renderFrame(withAlpha, t);
        ASSERT_EQ(a.size(), b.size());
        EXPECT_LE(largestDifference(a, b), 2);
    }
}

TEST(RecordingRenderer, WithoutBackdropTheVideoFillsTheCanvasAndZoomsIntoItsCentre)
{
    RecordingLook look;
    look.background = QStringLiteral("none");
    QImage quarters(400, 200, QImage::Format_RGB32);
    quarters.fill(Qt::blue);
    QPainter(&quarters).fillRect(150, 50, 100, 100, Qt::green);
    auto r = rendererFor(look, quarters.size(), centreZoom());
    EXPECT_EQ(r->scene().layout.content, QRectF(QPointF(0, 0), r->scene().layout.canvas));
    const QImage plain = r->renderFrame(quarters, 0), zoomed = r->renderFrame(quarters, 2);
    const QSize c = r->canvasSize();
    EXPECT_EQ(plain.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(plain.pixelColor(c.width() / 2, c.height() / 2), QColor(Qt::green));
    // At 2× the window is the middle half of each side: the corner is still blue, a point 30% across
    // and 20% down (source 40%, 35%) is green now.
    EXPECT_EQ(zoomed.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(zoomed.pixelColor(c.width() * 3 / 10, c.height() / 5), QColor(Qt::green));
}

TEST(RecordingCompositor, CancelDropsTheWaitingRequestsOnly)
{
    RecordingCompositor compositor;
    QSemaphore started, release;
    auto frame = [](int n) { return QImage(n, 1, QImage::Format_ARGB32_Premultiplied); };
    auto busy = compositor.request([&] {
        started.release();
        release.acquire();
        return frame(1);
    });
    started.acquire();
    QList<QFuture<QImage>> waiting;
    for (int i = 0; i < 3; ++i)
        waiting << compositor.request([&, i] { return frame(2 + i); });
    compositor.cancelAll();
    auto later = compositor.request([&] { return frame(9); });
    release.release();
    busy.waitForFinished();
    EXPECT_EQ(busy.result().width(), 1); // already drawing when the cancel came
    for (auto &f : waiting) {
        f.waitForFinished();
        EXPECT_TRUE(f.isCanceled());
    }
    later.waitForFinished();
    EXPECT_EQ(later.result().width(), 9);
}

TEST(RecordingCompositor, SeveralWorkersDrawAtOnce)
{
    RecordingCompositor compositor(2);
    QSemaphore first, second;
    // Each draw waits for the other to have begun: a single worker would time out.
    auto meet = [](QSemaphore &mine, QSemaphore &other) {
        mine.release();
        return other.tryAcquire(1, 10000) ? QImage(1, 1, QImage::Format_ARGB32_Premultiplied) : QImage();
    };
    auto a = compositor.request([&] { return meet(first, second); });
    auto b = compositor.request([&] { return meet(second, first); });
    a.waitForFinished();
    b.waitForFinished();
    EXPECT_FALSE(a.result().isNull());
    EXPECT_FALSE(b.result().isNull());
}

TEST(MotionSmear, FastPixelsSmearedAtHalfResolutionStayCloseToTheFullSmear)
{
    // Steep waves both ways, so a quarter-pixel slip in the halved passes shows.
    const int margin = 20;
    const QSize size(160, 120);
    QImage sharp(size + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < sharp.height(); ++y)
        for (int x = 0; x < sharp.width(); ++x)
            sharp.setPixel(x, y, qRgb(int(127 + 120 * std::sin(x / 6.0)), int(127 + 120 * std::sin(y / 5.0)), 60));
    const QPointF centre(80, 60);
    auto zoom = [&](double s) {
        return QTransform::fromTranslate(-centre.x(), -centre.y()) * QTransform::fromScale(s, s)
               * QTransform::fromTranslate(centre.x(), centre.y());
    };
    // Corners travel 20 px; the centre stays.
    MotionSmear::Input in{sharp, QImage(), margin, zoom(0.9), zoom(1.1)};
    const QImage full = MotionSmear::apply(in, size);
    in.coarseFrom = 8;
    const QImage coarse = MotionSmear::apply(in, size);
    // The halved passes lose a little of the waves across the travel (7 levels here); a slip shows as 13.
    EXPECT_LE(largestDifference(coarse, full), 9);
    EXPECT_EQ(coarse.copy(70, 50, 20, 20), full.copy(70, 50, 20, 20));
    EXPECT_EQ(coarse, MotionSmear::apply(in, size, MotionSmear::Lanes::narrow));
    EXPECT_EQ(coarse, MotionSmear::apply(in, size, MotionSmear::Lanes::taps256));
}
// Frames are drawn into recycled memory: every pixel must be drawn, whatever an earlier frame left
// there (the sharp frame beyond the canvas as well, where smeared frames read it), with or without
// a backdrop or a video.
TEST(RecordingRenderer, NoPixelOfAnEarlierFrameShows)
{
    const ZoomCamera steep({{1, 3, 6, QPointF(0.7, 0.6)}}, {}, {});
    const QImage video = screenLike(QSize(320, 180));
    RecordingLook bare;
    bare.background = QStringLiteral("none");
    for (const RecordingLook &look : {RecordingLook(), bare}) {
        SCOPED_TRACE(look.background.toStdString());
        auto r = rendererFor(look, video.size(), steep);
        const QRect beyond = QRect(QPoint(0, 0), r->canvasSize()).adjusted(-30, -30, 30, 30);
        auto drawnOver = [&](const QImage &source, QRgb left, double t, bool sharp) {
            {
                std::vector<QImage> held;
                for (const QSize size : {r->canvasSize(), beyond.size(), r->canvasSize() + QSize(4, 4)})
                    held.push_back(FramePool::image(size));
                for (QImage &image : held)
                    image.fill(left);
            }
            return sharp ? r->renderSharp(source, t, beyond) : r->renderFrame(source, t);
        };
        for (const double t : {0.0, 0.35, 2.0, 3.1}) {
            SCOPED_TRACE(t);
            for (const bool sharp : {false, true})
                for (const QImage &source : {video, QImage()})
                    EXPECT_EQ(drawnOver(source, qRgb(255, 0, 255), t, sharp),
                              drawnOver(source, qRgb(0, 255, 0), t, sharp));
        }
    }
}
