// The beautify page offscreen over a small host: the picture grid ends where its tiles
// end, the preview card waits with a progress bar, and the tiles, swatches and checkerboard as drawn.
#include "Beautify/BackgroundImage.h"
#include "Beautify/BeautifyPreviewStore.h"
#include "Common/ShotStyle.h"
#include "FakeSettingsHost.h"
#include "Settings/BackgroundTile.h"
#include "Settings/CheckerBackground.h"
#include "Settings/SettingsController.h"
#include "Settings/SettingsPage.h"
#include "Settings/SettingsWindow.h"
#include "Settings/Swatch.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QTest>

namespace {

// Opens the real settings window on the beautify page, with a picture as the chosen background,
// before each test. A fatal failure in SetUp keeps the test body from running, so tests can use
// the window without checking it again.
class BeautifyPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The style is stored before the window is shown, so the page comes up with the picture
        // background already chosen.
        BeautifyStyle style = host.settings().beautify();
        style.backgroundOn = true;
        style.backgroundKind = BackgroundKind::image;
        host.settings().setBeautify(style);
        // The host needs this link to announce conflict changes and to find the settings window.
        host.controller = &controller;
        controller.showSettings();
        controller.setSettingsPage(int(SettingsPage::beautify));
        window = controller.window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    // With no name given, the first descendant of type T matches. A miss is recorded as a failure
    // but still returns null, so callers must assert the pointer before using it.
    template <typename T> T *find(const QString &name = {}) const
    {
        T *w = window->pageWidget()->findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }

    // The order matters: members are built from the top down, so the private tree exists before
    // the host opens its preferences, and the host exists before the controller that refers to it.
    // Destruction runs the other way.
    PrivateXdg xdg{PrivateXdg::thisProcess};
    FakeSettingsHost host;
    SettingsController controller{host};
    SettingsWindow *window = nullptr;
};

// Each channel may be off by up to 39, which leaves room for blending at the ring's edges.
bool isMint(QColor c)
{
    const QColor mint = ShotStyle::mint();
    return std::abs(c.red() - mint.red()) < 40 && std::abs(c.green() - mint.green()) < 40 &&
           std::abs(c.blue() - mint.blue()) < 40;
}

} // namespace

TEST_F(BeautifyPageTest, ThePictureGridEndsWhereItsTilesEnd)
{
    auto *scroll = find<QScrollArea>();
    auto *help = find<QLabel>(QStringLiteral("help"));
    ASSERT_TRUE(scroll && help);
    // Wide enough for several columns, short enough that the page scrolls.
    for (const QSize size : {QSize(900, 480), QSize(1200, 480)}) {
        window->resize(size);
        // Lets the layout settle at the new size before anything is measured.
        QCoreApplication::processEvents();
        QWidget *content = scroll->widget();
        // A page that fits could owe its height to the viewport instead of its tiles, so the
        // measurement counts only when the page scrolls. QRect's bottom is the last row inside,
        // hence the extra 1 below: a content height of 700 with the help ending on row 675 leaves
        // 700 - 675 - 1 = 24.
        ASSERT_GT(content->height(), scroll->viewport()->height());
        // Nothing below the help text but the page's bottom padding.
        EXPECT_EQ(content->height() - help->geometry().bottom() - 1, 24) << size.width();
    }
}

TEST_F(BeautifyPageTest, TheCardWaitsWithAProgressBarUntilTheFirstPreview)
{
    auto *progress = find<QProgressBar>(QStringLiteral("previewProgress"));
    ASSERT_NE(progress, nullptr);
    BeautifyPreviewStore &store = BeautifyPreviewStore::shared();
    // The store is shared, so a preview may already be there; the bar has to agree with the store
    // either way.
    EXPECT_EQ(progress->isVisible(), store.preview().isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.preview().isNull(); }, 20000));
    // Gives the page a chance to react to the store's change before its bar is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(progress->isVisible());
    store.clearPreview();
    QCoreApplication::processEvents();
    EXPECT_TRUE(progress->isVisible());
}

TEST(BackgroundTileLook, NameTooltipAndRingByKind)
{
    const BackgroundImage builtIn = BackgroundImage::builtIns().first();
    const BackgroundImage user = BackgroundImage::user(QStringLiteral("mine.png"));
    // A built-in picture goes by its own name, while a user's gets a general name and a tooltip
    // that adds how to delete it. Being selected changes only the ring.
    const struct {
        BackgroundImage image;
        bool selected;
        QString tooltip, accessible;
    } cases[] = {
        {builtIn, true, builtIn.name, builtIn.name},
        {builtIn, false, builtIn.name, builtIn.name},
        {user, false, QStringLiteral("自定义图片（右键可删除）"), QStringLiteral("自定义图片")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.image.id.toStdString());
        BackgroundTile tile(c.image);
        tile.setChecked(c.selected);
        tile.resize(110, 70);
        EXPECT_EQ(tile.toolTip(), c.tooltip);
        EXPECT_EQ(tile.accessibleName(), c.accessible);
        // Row 35 is halfway down the tile, clear of the rounded corners. Column 1 lies within the
        // ring's 2.5 and column 4 beyond it.
        const QImage drawn = tile.grab().toImage();
        // The ring is 2.5 wide, inside the edge.
        EXPECT_EQ(isMint(drawn.pixelColor(1, 35)), c.selected);
        EXPECT_FALSE(isMint(drawn.pixelColor(4, 35)));
    }
}

TEST(BackgroundTileLook, AThumbnailIsCroppedToFillNeverLetterboxed)
{
    // The source is the largest centred part of the thumbnail with the tile's shape. For 400 by
    // 168 the width kept is 168 * 110 / 70 = 264, and (400 - 264) / 2 = 68 goes from each side.
    // For 264 by 400 the height kept is 168, with 116 cut from top and bottom. An empty thumbnail
    // gives an empty source.
    const struct {
        QSizeF thumbnail, tile;
        QRectF source;
    } cases[] = {
        {{264, 168}, {110, 70}, {0, 0, 264, 168}}, // the tile's own shape: all of it
        {{400, 168}, {110, 70}, {68, 0, 264, 168}}, // wider: the sides go
        {{264, 400}, {110, 70}, {0, 116, 264, 168}}, // taller: top and bottom go
        {{0, 0}, {110, 70}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BackgroundTile::coverSource(c.thumbnail, c.tile), c.source) << c.thumbnail.width();
}

TEST(SwatchLook, TheMarginIsThereSelectedOrNot)
{
    for (const bool selected : {false, true}) {
        // A colour of 22 plus 3 on each side makes 28 whether selected or not, so selecting a
        // swatch never shifts its neighbours. Along the middle row, column 1 is ring, column 2 gap
        // and column 14 colour.
        Swatch swatch(QColor(Qt::red), 22);
        swatch.setChecked(selected);
        EXPECT_EQ(swatch.size(), QSize(28, 28));
        const QImage drawn = swatch.grab().toImage();
        EXPECT_EQ(isMint(drawn.pixelColor(1, 14)), selected);
        // The 1-point gap between ring and colour.
        EXPECT_FALSE(isMint(drawn.pixelColor(2, 14)) || drawn.pixelColor(2, 14) == QColor(Qt::red));
        EXPECT_EQ(drawn.pixelColor(14, 14), QColor(Qt::red));
    }
}

TEST(CheckerBackgroundLook, GreySquaresFromTheTopLeftEveryOtherNine)
{
    QImage image(300, 170, QImage::Format_ARGB32_Premultiplied);
    // Starting from transparent lets the ground's own alpha of 128 be read back; over an opaque
    // picture it would be lost.
    image.fill(Qt::transparent);
    QPainter p(&image);
    CheckerBackground::paint(p, QSizeF(300, 170));
    p.end();
    const QRgb grey = image.pixel(4, 4), ground = image.pixel(13, 4);
    EXPECT_NE(grey, ground);
    EXPECT_EQ(qAlpha(ground), 128);
    // A square is grey when x / 9 + y / 9, in whole numbers, is even. So (292, 166) is column 32,
    // row 18, sum 50, grey, and (298, 166) is column 33, sum 51, ground.
    const struct {
        QPoint at;
        bool grey;
    } cases[] = {
        {{4, 13}, false},   {{13, 13}, true},  {{8, 8}, true},    {{9, 8}, false},
        {{298, 4}, false}, // column 33, partly shown
        {{292, 4}, true},   {{292, 166}, true}, // row 18, partly shown
        {{298, 166}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(image.pixel(c.at), c.grey ? grey : ground) << c.at.x() << "," << c.at.y();

    QImage empty(10, 10, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    QPainter q(&empty);
    // One zero dimension is enough for nothing to be painted, even though the height is 10.
    CheckerBackground::paint(q, QSizeF(0, 10));
    q.end();
    EXPECT_EQ(qAlpha(empty.pixel(4, 4)), 0);
}
