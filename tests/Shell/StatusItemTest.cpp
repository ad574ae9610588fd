#include "Shell/StatusItem.h"
#include "ManualClock.h"
#include "Shell/AppController.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QSystemTrayIcon>

TEST(MenuBarGlyph, PupilsOnlyAtHighScale)
{
    // Centre of the left pupil, in design units (y down): (38.6, 40.8); eye hole edge at (31, 39).
    const QImage low = StatusItem::menuBarGlyph(1, Qt::black);
    const QImage high = StatusItem::menuBarGlyph(2, Qt::black);
    EXPECT_EQ(low.size(), QSize(18, 18));
    EXPECT_EQ(high.size(), QSize(36, 36));
    auto alphaAt = [](const QImage &img, double x, double y) {
        return qAlpha(img.pixel(int(x / 100 * img.width()), int(y / 100 * img.height())));
    };
    EXPECT_GT(alphaAt(high, 38.6, 40.8), 200); // pupil filled again
    EXPECT_LT(alphaAt(high, 34, 35), 60); // inside the hole, outside the pupil
    EXPECT_GT(alphaAt(high, 50, 20), 200); // head
    EXPECT_GT(alphaAt(high, 50, 67), 200); // ledge
    EXPECT_LT(alphaAt(high, 50, 90), 10); // below the ledge
    EXPECT_TRUE(StatusItem::glyphHead(true).contains(QPointF(38.6, 40.8)));
    EXPECT_FALSE(StatusItem::glyphHead(false).contains(QPointF(38.6, 40.8)));
}

TEST(StatusItem, VisibilityFollowsTheControllersStates)
{
    PrivateXdg xdg(PrivateXdg::thisProcess);
    AppController controller;
    controller.applicationDidFinishLaunching({});
    StatusItem *item = controller.statusItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->look(), StatusItem::Look::plain);

    controller.settings().setShowsMenuBarIcon(false);
    EXPECT_FALSE(item->isVisible());
    controller.setStatusShowsRecording(true);
    EXPECT_TRUE(item->isVisible()); // a hidden icon comes back while recording
    EXPECT_EQ(item->look(), StatusItem::Look::recording);
    EXPECT_EQ(item->toolTip(), "Mirvelta · 正在录屏");
    controller.setStatusShowsRecording(false);
    EXPECT_FALSE(item->isVisible());

    controller.flashCommandCapture();
    EXPECT_TRUE(item->isFlashing());
    EXPECT_EQ(item->look(), StatusItem::Look::commandFlash);
    EXPECT_TRUE(item->isVisible());
    controller.applicationWillTerminate(QDeadlineTimer(1000));
    EXPECT_FALSE(item->isVisible());
}

TEST(StatusItem, TheFlashLastsItsTimeAfterTheLastFlash)
{
    using namespace std::chrono_literals;
    ManualClock clock;
    StatusItem item({.commandFlash = 1500ms, .makeTimer = clock.timers()});
    item.update(false, false);
    item.flashCommandCapture();
    EXPECT_TRUE(item.isVisible());
    clock.advance(1000ms);
    item.flashCommandCapture();
    clock.advance(1000ms); // the first flash's time is up, the second's is not
    EXPECT_TRUE(item.isFlashing());
    EXPECT_EQ(item.look(), StatusItem::Look::commandFlash);
    EXPECT_TRUE(item.isVisible());
    clock.advance(500ms);
    EXPECT_FALSE(item.isFlashing());
    EXPECT_FALSE(item.isVisible());

    // Recording draws before the flash, and the icon the user wants stays when the flash ends.
    item.update(true, true);
    item.flashCommandCapture();
    EXPECT_EQ(item.look(), StatusItem::Look::recording);
    item.update(true, false);
    EXPECT_EQ(item.look(), StatusItem::Look::commandFlash);
    clock.advance(1500ms);
    EXPECT_EQ(item.look(), StatusItem::Look::plain);
    EXPECT_TRUE(item.isVisible());
}

// Thousands of command captures flash the icon; each look is drawn once and reused, so the tray's
// pixmap cache does not grow with every flash.
TEST(StatusItem, FlashesReuseTheirIcons)
{
    using namespace std::chrono_literals;
    ManualClock clock;
    StatusItem item({.commandFlash = 10ms, .makeTimer = clock.timers()});
    item.update(true, false);
    const qint64 plain = item.tray()->icon().cacheKey();
    item.flashCommandCapture();
    const qint64 flash = item.tray()->icon().cacheKey();
    EXPECT_NE(flash, plain);
    for (int i = 0; i < 200; ++i) {
        item.flashCommandCapture();
        EXPECT_EQ(item.tray()->icon().cacheKey(), flash);
        clock.advance(20ms);
        EXPECT_EQ(item.tray()->icon().cacheKey(), plain);
    }
}
