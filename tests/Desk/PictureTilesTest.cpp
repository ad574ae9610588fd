// The desk's picture drawn from tiles scaled off the GUI thread.
#include "Desk/PictureTiles.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>

namespace {

// Noise with sharp edges, so a tile shifted by a pixel or a seam between tiles shows.
QImage picture(QSize size, bool alpha)
{
    QImage image(size, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    quint32 state = 11;
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1103515245u + 12345u;
            const int a = alpha ? int((state >> 24) | 0x40) : 255;
            line[x] = qPremultiply(qRgba(int(state >> 8) & 255, int(state >> 16) & 255, (x * 7 + y) & 255, a));
        }
    }
    return image;
}

QImage drawn(PictureTiles &tiles, QSize canvas, const QRectF &target, const QRectF &exposed)
{
    QImage out(canvas, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    tiles.draw(p, target, exposed);
    return out;
}

bool waitSharp(PictureTiles &tiles, QSize canvas, const QRectF &target, const QRectF &exposed)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
        (void)drawn(tiles, canvas, target, exposed);
        if (tiles.isSharp())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return false;
}

int largestDifference(const QImage &a, const QImage &b, const QRect &area)
{
    int worst = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

} // namespace

TEST(PictureTiles, TiledDrawingMatchesDrawingTheRightHalvedCopyWhole)
{
    struct Case {
        QSize picture;
        bool alpha;
        double magnification;
        QPointF at; // where the stretched picture starts, in device pixels
    };
    const Case cases[] = {
        {{1500, 1000}, false, 0.28, {20, 30}}, // from the copy halved once
        {{1500, 1000}, false, 0.2, {-7, 3}}, // halved twice, starting off the canvas
        {{600, 400}, false, 1, {12, 5}},
        {{300, 200}, false, 3.1, {-250, -40}}, // enlarged from the picture itself
        {{700, 500}, true, 0.6, {4, 9}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << " at " << c.magnification);
        const QImage source = picture(c.picture, c.alpha);
        PictureTiles tiles;
        tiles.setImage(source);
        const QSize canvas(700, 500);
        const QRectF target(c.at, QSizeF(c.picture) * c.magnification);
        const QRectF exposed = target.intersected(QRectF(0, 0, canvas.width(), canvas.height()));
        ASSERT_TRUE(waitSharp(tiles, canvas, target, exposed));
        const QImage tiled = drawn(tiles, canvas, target, exposed);

        // The reference: the smallest halved copy at least as wide, stretched in one go.
        QImage level = source;
        while (level.width() / 2 >= target.width() && level.width() >= 2 * PictureTiles::tileSize)
            level =
                level.scaled(level.width() / 2, level.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QImage whole(canvas, QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        QPainter p(&whole);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(std::round(c.at.x()), std::round(c.at.y()));
        p.scale(target.width() / level.width(), target.height() / level.height());
        p.drawImage(QPointF(0, 0), level);
        p.end();
        const QRect inside = exposed.toAlignedRect().adjusted(0, 0, -2, -2);
        // Rounding in the fixed-point filter only; a seam or a shifted tile differs by far more.
        EXPECT_LE(largestDifference(tiled, whole, inside), 2);
    }
}

TEST(PictureTiles, ACoarsePictureShowsAtOnceAndTilesOfAnOverriddenSizeAreDropped)
{
    const QImage source = picture({1200, 800}, false);
    PictureTiles tiles;
    tiles.setImage(source);
    std::vector<QRectF> ready;
    tiles.onTileReady = [&ready](const QRectF &part) { ready.push_back(part); };
    const QSize canvas(600, 400);
    const QRectF small(0, 0, 360, 240), large(0, 0, 600, 400);

    // Before any tile exists the picture is there, drawn coarsely.
    const QImage first = drawn(tiles, canvas, small, small);
    EXPECT_FALSE(tiles.isSharp());
    EXPECT_NE(first.pixel(100, 100), qRgba(0, 0, 0, 0));

    // Another size before the tiles came: what comes for the first one is never used.
    (void)drawn(tiles, canvas, large, large);
    ASSERT_TRUE(waitSharp(tiles, canvas, large, large));
    for (const QRectF &part : ready) {
        EXPECT_GT(std::abs(part.left() - 256.0 / 360), 1e-6) << "a tile of the overridden size";
        EXPECT_LE(part.right(), 1 + 1e-9);
    }
    // Tiles cover the picture in fractions of its size at the last size: 256 px of 600 is 0.427.
    bool sawSecondColumn = false;
    for (const QRectF &part : ready)
        sawSecondColumn = sawSecondColumn || std::abs(part.left() - 256.0 / 600) < 1e-9;
    EXPECT_TRUE(sawSecondColumn);
}
