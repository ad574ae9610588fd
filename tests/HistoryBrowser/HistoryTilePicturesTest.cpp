// The grid's thumbnails: made at the size a tile draws them, held only for the tiles on screen and
// near it, and never put into the store's own cache.
#include "HistoryBrowser/HistoryBrowser.h"
#include "HistoryBrowser/HistoryGridGeometry.h"
#include "HistoryBrowser/HistoryGridView.h"
#include "HistoryBrowser/HistoryTilePictures.h"
#include "HistoryBrowserTestSupport.h"

#include <QFileInfo>
#include <QScrollBar>
#include <QSignalSpy>

using namespace browsertest;

namespace {

class TilePictures : public BrowserFixture {
protected:
    QImage await(HistoryTilePictures &pictures, const QUuid &id, QSizeF size, qreal ratio)
    {
        QImage image;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            image = pictures.picture(id, size, ratio);
            return !image.isNull();
        }));
        return image;
    }
};

} // namespace

TEST_F(TilePictures, APictureIsTheThumbnailAtTheDrawnSizeWithRoundedCornersAndStaysOutOfTheStore)
{
    seedCount(2);
    // The second capture lost its thumbnail file: it is made again from the image.
    ASSERT_TRUE(QFile::remove(path(thumbName(ids[1]))));
    HistoryTilePictures pictures(*store);
    for (const QUuid &id : ids) {
        const QImage picture = await(pictures, id, QSizeF(200, 150), 2);
        ASSERT_EQ(picture.size(), QSize(404, 304)) << "a point of margin around, in device pixels";
        EXPECT_EQ(picture.devicePixelRatio(), 2);
        EXPECT_EQ(QColor(picture.pixel(202, 152)), QColor(Qt::darkCyan));
        EXPECT_EQ(qAlpha(picture.pixel(2, 2)), 0) << "the corner is cut round";
        EXPECT_TRUE(store->cachedThumbnail(id).isNull());
    }
    EXPECT_TRUE(QFileInfo::exists(path(thumbName(ids[1]))));
}

TEST_F(TilePictures, APassKeepsOnlyWhatItAskedFor)
{
    seedCount(3);
    HistoryTilePictures pictures(*store);
    await(pictures, ids[0], QSizeF(100, 60), 1);
    await(pictures, ids[1], QSizeF(100, 60), 1);
    EXPECT_EQ(pictures.held(), 2);
    pictures.beginPass();
    EXPECT_FALSE(pictures.picture(ids[0], QSizeF(100, 60), 1).isNull());
    // Asked for, then let go before it came: it does not come back.
    pictures.picture(ids[2], QSizeF(100, 60), 1);
    pictures.endPass();
    pictures.beginPass();
    pictures.picture(ids[0], QSizeF(100, 60), 1);
    pictures.endPass();
    QTest::qWait(200);
    EXPECT_EQ(pictures.held(), 1);
}

// Scrolling a long grid: the pictures held are those of the tiles in view and about a screen
// around it, wherever the grid is scrolled to, and the tiles in view have theirs.
TEST_F(TilePictures, TheGridHoldsPicturesForTheTilesOnScreenAndNearIt)
{
    seedCount(400);
    settings.setValue("historyLayout", "grid");
    HistoryBrowser browser(*store, settings, std::nullopt);
    browser.reducesMotion = [] { return true; };
    browser.show();
    HistoryGridView &grid = *browser.mainWindow()->grid();
    QScrollBar &bar = *grid.verticalScrollBar();
    const double height = grid.viewport()->height();
    ASSERT_GT(bar.maximum(), 6 * height) << "the history is many screens long";
    const auto tilesMeeting = [&](double above, double below) {
        qsizetype n = 0;
        for (const HistoryEntry &entry : browser.model().shown()) {
            const QRectF tile = grid.tileRect(entry.id);
            n += tile.bottom() > -above && tile.top() < height + below;
        }
        return n;
    };
    for (const int value : {0, bar.maximum() / 2, bar.maximum()}) {
        bar.setValue(value);
        // Every tile wholly in view shows its picture.
        qsizetype whole = 0;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            whole = 0;
            const QImage shown = grid.viewport()->grab().toImage();
            const qreal ratio = shown.devicePixelRatio();
            for (const HistoryEntry &entry : browser.model().shown()) {
                const QRectF tile = grid.tileRect(entry.id);
                if (tile.top() < 0 || tile.bottom() > height)
                    continue;
                const QPointF centre = tile.topLeft() + QPointF(HistoryGridGeometry::columnWidth / 2,
                                                                 HistoryGridGeometry::pictureHeight / 2);
                const QColor seen(shown.pixel((centre * ratio).toPoint()));
                if (std::abs(seen.hue() - QColor(Qt::darkCyan).hue()) > 10 || seen.saturation() < 100)
                    return false;
                ++whole;
            }
            return true;
        })) << "at " << value;
        QTest::qWait(100);
        grid.viewport()->repaint();
        EXPECT_GE(grid.heldThumbnails(), whole);
        EXPECT_GT(whole, 0);
        EXPECT_LE(grid.heldThumbnails(), tilesMeeting(height + 1, height + 1));
        EXPECT_LT(grid.heldThumbnails(), 400 / 3);
    }
    for (const QUuid &id : ids)
        EXPECT_TRUE(store->cachedThumbnail(id).isNull()) << "the grid keeps the store's cache free";
    browser.close(false);
}
