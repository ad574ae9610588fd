/*
 * Tests picture frames: finding the transparent screen in a bezel, building its mask, listing and
 * caching frame files, and drawing a capture into the screen. The pictures are made in memory by
 * bezel() and solid(), with holes at known places, so expected rectangles can be worked out by
 * hand. Rendering tests pass a bezel through prepare(), which joins it to its screen area, and
 * hand the result to FrameImage::render. Tests that use files work under a PrivateXdg, and the
 * last one goes through Beautifier to check that a chosen frame is used when its file exists.
 */
#include "Beautify/FrameImage.h"
#include "Beautify/Beautifier.h"
#include "TestEnvironment.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <sys/stat.h>

namespace {

// An opaque grey bezel with a transparent screen of `hole`; the centre pixel gets `centreAlpha`.
QImage bezel(QSize size, QRect hole, std::optional<int> centreAlpha = {})
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(90, 90, 95));
    // The right and bottom of a QRect are its last pixels, hence the inclusive loops.
    for (int y = hole.top(); y <= hole.bottom(); ++y)
        for (int x = hole.left(); x <= hole.right(); ++x)
            image.setPixel(x, y, qRgba(0, 0, 0, 0));
    // Applied after the hole is cut, so it can replace a hole pixel with a nearly transparent one.
    if (centreAlpha)
        image.setPixel(size.width() / 2, size.height() / 2, qRgba(0, 0, 0, *centreAlpha));
    return image;
}

QImage solid(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

TEST(FrameImage, ScreenAreaTable)
{
    // Each row names one limit and sits just on one side of it. In a 100×100 picture the search
    // starts at (50, 50) and, if that is opaque, at (50, 40). A hole over rows 10 to 44 is
    // therefore found by the second start, and one over rows 60 to 89 by neither.
    const struct {
        const char *what;
        QImage image;
        std::optional<QRect> hole;
    } rows[] = {
        {"16 px is too small", bezel({16, 16}, {2, 2, 12, 12}), {}},
        {"17 px is examined", bezel({17, 17}, {2, 2, 13, 13}), QRect(2, 2, 13, 13)},
        {"centre alpha 23 seeds there", bezel({100, 100}, {10, 30, 80, 40}, 23), QRect(10, 30, 80, 40)},
        // The centre is opaque: the seed moves up to two fifths of the height.
        {"centre alpha 24 moves the seed", bezel({100, 100}, {10, 10, 80, 35}), QRect(10, 10, 80, 35)},
        {"both seeds opaque", bezel({100, 100}, {10, 60, 80, 30}), {}},
        {"open to the edge", bezel({100, 100}, {10, 0, 80, 60}), {}},
        {"29 % wide is refused", bezel({100, 100}, {35, 30, 29, 40}), {}},
        {"30 % wide is accepted", bezel({100, 100}, {35, 30, 30, 40}), QRect(35, 30, 30, 40)},
        {"19 % high is refused", bezel({100, 100}, {10, 45, 80, 19}), {}},
        {"20 % high is accepted", bezel({100, 100}, {10, 45, 80, 20}), QRect(10, 45, 80, 20)},
    };
    for (const auto &row : rows)
        EXPECT_EQ(FrameImage::screenRect(row.image), row.hole) << row.what;
}

TEST(FrameImage, MaskGrowsByThreeInsideThePicture)
{
    // The mask grows by a square, not a circle: the 40×20 hole becomes 46×26, and a pixel three
    // away in both directions still counts.
    const auto area = FrameImage::screenArea(bezel({60, 40}, {3, 3, 40, 20}), true);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->maskRect, QRect(0, 0, 46, 26));
    ASSERT_EQ(area->mask.size(), area->maskRect.size());
    const auto at = [&](int x, int y) { return area->mask.constScanLine(y)[x]; };
    EXPECT_EQ(at(0, 0), 255); // three from the hole's corner, both ways
    EXPECT_EQ(at(45, 25), 255);
    // Bezel reaching into the screen is kept out of the mask, beyond its three pixels.
    QImage notched = bezel({60, 60}, {10, 10, 40, 30});
    for (int y = 10; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            notched.setPixel(x, y, qRgb(0, 0, 0));
    const auto cut = FrameImage::screenArea(notched, true);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->maskRect, QRect(7, 7, 46, 36));
    // Mask coordinates start at maskRect's corner, so picture coordinates are shifted by 7.
    const auto cutAt = [&](int x, int y) { return cut->mask.constScanLine(y - 7)[x - 7]; };
    // Ten pixels above the nearest screen pixel below and eleven from the side, so out of reach of
    // the growth.
    EXPECT_EQ(cutAt(30, 10), 0);
    EXPECT_EQ(cutAt(30, 17), 255); // three above the notch's lower edge
    EXPECT_EQ(cutAt(22, 10), 255); // three right of the screen beside the notch
    EXPECT_TRUE(FrameImage::screenArea(notched, false)->mask.isNull());
}

// Creates the parent folders first. The format is given outright because one caller's path does
// not end in `.png`.
void save(const QImage &image, const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(image.save(path, "PNG"));
}

TEST(FrameImage, ListsAndFindsOnlyUsableNames)
{
    PrivateXdg xdg(PrivateXdg::thisProcess);
    EXPECT_TRUE(FrameImage::all().isEmpty()); // no folder yet
    const QDir folder(FrameImage::folder());
    for (const char *name : {"Frame 10.png", "frame 9.png", "Frame 009b.png", ".hidden.png", "a\\b.png"})
        save(bezel({40, 40}, {5, 5, 30, 30}), folder.filePath(QString::fromUtf8(name)));
    ASSERT_TRUE(folder.mkpath(QStringLiteral("inner.png")));
    QStringList ids;
    for (const FrameImage &frame : FrameImage::all())
        ids.append(frame.id);
    // Numbers in names compare by value and case is ignored: 9 comes before 009b, and both before
    // 10. Hidden names, names with a backslash and folders are dropped.
    EXPECT_EQ(ids, QStringList({"frame 9.png", "Frame 009b.png", "Frame 10.png"}));
    EXPECT_EQ(FrameImage::all().front().name(), "frame 9");
    EXPECT_TRUE(FrameImage::find("frame 9.png"));
    for (const char *id : {"", ".", "..", "../Frames/frame 9.png", "a\\b.png", "inner.png", "gone.png"})
        EXPECT_FALSE(FrameImage::find(QString::fromUtf8(id))) << id;
}

TEST(FrameImage, CacheNoticesAReplacementWithTheSameModificationTime)
{
    PrivateXdg xdg(PrivateXdg::thisProcess);
    // Earlier tests may have left frames in the cache, which is shared within the process.
    FrameImage::clearCache();
    const QString path = QDir(FrameImage::folder()).filePath(QStringLiteral("f.png"));
    save(bezel({100, 100}, {10, 10, 80, 60}), path);
    ASSERT_EQ(FrameImage::prepared(path)->hole, QRect(10, 10, 80, 60));
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);

    // Another picture put in its place by rename, its time set back to the old one to the nanosecond.
    const QString next = path + QStringLiteral(".new");
    save(bezel({100, 100}, {20, 20, 60, 50}), next);
    // With path and modification time both equal, the cache has to tell the two files apart by
    // something else. The access time comes along because utimensat sets both.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(next).constData(), times, 0), 0);
    // QFile::rename does not replace an existing file, so the old one has to go first.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(next, path));
    EXPECT_EQ(FrameImage::prepared(path)->hole, QRect(20, 20, 60, 50));

    // A third frame evicts one of the first two; each still prepares correctly.
    const QString b = QDir(FrameImage::folder()).filePath(QStringLiteral("b.png"));
    const QString c = QDir(FrameImage::folder()).filePath(QStringLiteral("c.png"));
    save(bezel({50, 50}, {5, 5, 40, 40}), b);
    save(bezel({50, 50}, {6, 6, 38, 38}), c);
    EXPECT_EQ(FrameImage::prepared(b)->hole, QRect(5, 5, 40, 40));
    EXPECT_EQ(FrameImage::prepared(c)->hole, QRect(6, 6, 38, 38));
    EXPECT_EQ(FrameImage::prepared(path)->hole, QRect(20, 20, 60, 50));
    // A frame prepared moments ago must not be served once its file is gone.
    ASSERT_TRUE(QFile::remove(b));
    EXPECT_FALSE(FrameImage::prepared(b));
}

// Needs a picture with a usable screen, since the area is read without a check.
FrameImage::Prepared prepare(const QImage &image)
{
    const auto area = FrameImage::screenArea(image, true);
    return {image, area->hole, area->mask, area->maskRect};
}

TEST(FrameImage, RenderSizeTable)
{
    // The factor is capture width over hole width, kept between 1 and 2, then lowered to fit the
    // limits. In the first row it is 1, and the limit of 1100 takes 3000×2000 to 1100×733. In the
    // last, 9000/3200 is cut to 2, which would be 8000 wide, so 6000 brings it down to 1.5.
    const struct {
        QSize bezel;
        QRect hole;
        int captureWidth;
        std::optional<double> limit;
        QSize out;
    } rows[] = {
        {{3000, 2000}, {300, 200, 2400, 1500}, 2400, 1100.0, {1100, 733}},
        {{400, 300}, {50, 50, 300, 200}, 100, {}, {400, 300}}, // narrower capture: factor 1
        {{400, 300}, {50, 50, 300, 200}, 900, {}, {800, 600}}, // three times wider: at most 2
        {{4000, 3000}, {400, 300, 3200, 2400}, 9000, {}, {6000, 4500}}, // at most 6000
    };
    for (const auto &row : rows) {
        // The height follows the hole's proportions, so just the width drives the factor.
        const QImage capture =
            solid({row.captureWidth, row.captureWidth * row.hole.height() / row.hole.width()}, Qt::red);
        const QImage out = FrameImage::render(capture, prepare(bezel(row.bezel, row.hole)), row.limit);
        EXPECT_EQ(out.size(), row.out) << row.bezel.width() << " " << row.captureWidth;
    }
}

TEST(FrameImage, CaptureFillsTheScreenUnderTheBezel)
{
    // A notch hangs into the screen from its top edge.
    QImage picture = bezel({200, 160}, {20, 20, 160, 100});
    for (int y = 20; y < 30; ++y)
        for (int x = 90; x < 110; ++x)
            picture.setPixel(x, y, qRgb(10, 10, 10));
    // As large as the screen, so the factor is 1 and the output keeps the bezel's 200×160.
    const QImage capture = solid({160, 100}, Qt::red);
    ShotPlacement placement;
    int landings = 0;
    const QImage out = FrameImage::render(capture, prepare(picture), {}, [&](const ShotPlacement &p) {
        placement = p;
        ++landings;
    });
    ASSERT_EQ(out.size(), QSize(200, 160));
    EXPECT_EQ(QColor(out.pixel(100, 70)), QColor(Qt::red));
    EXPECT_EQ(QColor(out.pixel(5, 5)), QColor(90, 90, 95));
    // The bezel is painted over the capture, so the notch keeps its own colour.
    EXPECT_EQ(QColor(out.pixel(100, 25)), QColor(10, 10, 10));
    ASSERT_EQ(landings, 1);
    // Drawn into the screen grown by three on each side; what shows is the screen.
    // Within 3 % of the screen's shape the capture fills it, reaching beyond at the sides.
    EXPECT_NEAR(placement.shot.height(), 106, 1e-9);
    // The grown screen is 166×106. Filling the height of 106 at the capture's 1.6 gives 169.6,
    // which reaches 1.8 beyond each side.
    EXPECT_NEAR(placement.shot.width(), 169.6, 1e-9);
    EXPECT_NEAR(placement.shot.center().x(), 100, 1e-9);
    EXPECT_EQ(placement.visible, QRectF(20, 20, 160, 100));
    EXPECT_FALSE(placement.hasBackdrop);
    ASSERT_FALSE(placement.covers.isEmpty());
    // Starts null, and uniting with a null rectangle yields the other one, so this ends as the
    // bounds of the covers.
    QRectF covered;
    for (const ShotCover &cover : placement.covers) {
        covered |= cover.rect;
        ASSERT_TRUE(cover.mask);
        EXPECT_EQ(cover.mask->size(), cover.rect.size().toSize());
    }
    EXPECT_TRUE(covered.contains(QRectF(90, 20, 20, 10)));
    // The covers report the notch, not the bezel that runs round the screen.
    EXPECT_LT(covered.bottom(), 40);
}

TEST(FrameImage, BeautifierUsesTheChosenFrameElseDrawsTheDevice)
{
    PrivateXdg xdg(PrivateXdg::thisProcess);
    save(bezel({300, 200}, {30, 30, 240, 140}), QDir(FrameImage::folder()).filePath(QStringLiteral("mine.png")));
    BeautifyStyle style;
    style.frameOn = true;
    style.frameImageID = QStringLiteral("mine.png");
    const QImage capture = solid({240, 140}, Qt::blue);
    const MacBookModel model = *MacBookModel::find("air13-m1");
    // The capture is as wide as the hole, so the frame comes out at its own size.
    EXPECT_EQ(Beautifier::apply(style, capture, 1, model).size(), QSize(300, 200));
    style.frameImageID = QStringLiteral("gone.png");
    EXPECT_GT(Beautifier::apply(style, capture, 1, model).width(), 1600); // the drawn device
}

} // namespace
