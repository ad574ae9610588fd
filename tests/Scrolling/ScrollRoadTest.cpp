// The real app scrolls a page it does not own: a person picks 长截图并复制 from the status menu (or
// presses the scroll key in the editor of 截图并复制),
// drags a region over a tall page, clicks into it (the click must not reach the page), scrolls the
// wheel over it and finishes; another X client pastes one picture of the rows scrolled past.
#include "../TrayDriver.h"
#include "ReplaySource.h"
#include "Scrolling/RegionClickBlocker.h"
#include "Scrolling/ScrollFlow.h"
#include "Scrolling/ScrollMask.h"
#include "Scrolling/ScrollPlacement.h"
#include "Scrolling/ScrollSession.h"
#include "Shell/AppController.h"
#include "SyntheticPage.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <xcb/xcb.h>

using namespace TrayDriver;

namespace {

const QRect window(100, 100, 600, 500);
const QRect region(150, 150, 500, 300);
constexpr int wheelStep = 60;

QStringList clipboardTargets()
{
    return QString::fromUtf8(run("xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"}, 2000))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void clickAt(QPoint p, int button)
{
    xdotool({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", QString::number(button)});
}

// The page in another client over `window`; its log of presses that reach it starts empty here.
void startPage(QProcess &helper)
{
    helper.start(QStringLiteral(SCROLL_PAGE_HELPER),
                 {QString::number(window.x()), QString::number(window.y()), QString::number(window.width()),
                  QString::number(window.height())});
    ASSERT_TRUE(helper.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return helper.readAllStandardOutput().contains("ready"); }, 10000));
}

// Picks `row` of the status menu, then drags the region once the overlay covers the screen.
void selectRegion(int row)
{
    ASSERT_NO_FATAL_FAILURE(openMenuAndPress(downTo(row, {"Return"})));
    ASSERT_TRUE(QTest::qWaitFor([] { return visibleAppWindows() >= 2; }, 10000)) << "no overlay";
    QTest::qWait(300);
    dragPointer(region.topLeft(), region.topLeft() + QPoint(region.width(), region.height()));
}

} // namespace

TEST(ScrollRoad, AScrolledPageIsCopiedAsOnePictureAndClicksInsideAreKeptFromIt)
{
    // Two roads into a scrolling capture: 长截图并复制 from the status menu, and the scroll key of
    // the in-place editor that 截图并复制 opens on the selection.
    struct Road {
        int row;
        QStringList editorKeys;
    };
    for (const Road &road : {Road{TrayDriver::MenuRow::scrollCopy, {}}, Road{TrayDriver::MenuRow::copy, {"s"}}}) {
        SCOPED_TRACE(road.row);
        TrayHost tray;
        ASSERT_TRUE(tray.started());
        PrivateXdg xdg;
        QProcess helper;
        ASSERT_NO_FATAL_FAILURE(startPage(helper));
        QDir(xdg.config()).mkpath("Mirvelta");
        QProcess app;
        ASSERT_NO_FATAL_FAILURE(startMirvelta(app, xdg));

        ASSERT_NO_FATAL_FAILURE(selectRegion(road.row));
        if (!road.editorKeys.isEmpty()) {
            QTest::qWait(800); // the editor takes the keyboard
            xdotool(QStringList{"key"} + road.editorKeys);
        }
        // The controls come up and the first frames are read.
        QTest::qWait(1200);

        clickAt(region.center(), 1);
        QTest::qWait(400);
        EXPECT_FALSE(helper.readAllStandardOutput().contains("press")) << "a click inside the region reached the page";

        const int steps = 5;
        for (int i = 0; i < steps; ++i) {
            clickAt(region.center(), 5);
            QTest::qWait(250);
        }
        QTest::qWait(300);
        const QImage screen = QImage::fromData(run("import", {"-window", "root", "png:-"}, 10000));
        screen.save(QDir::temp().filePath(QStringLiteral("scroll-road-%1.png").arg(road.row)));

        // The finish button is the panel's last, 9 points from its right end.
        run("xclip", {"-selection", "clipboard", "-i", "/dev/null"});
        const QRectF panel = ScrollPlacement::controlPanel(QRectF(region), QRectF(0, 0, 10000, 10000));
        clickAt(QPoint(int(panel.right()) - 9 - 16, int(panel.top()) + 25), 1);
        ASSERT_TRUE(QTest::qWaitFor([] { return clipboardTargets().contains("image/png"); }, 10000))
            << "nothing on the clipboard";
        const QImage pasted = QImage::fromData(run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, 5000))
                                  .convertToFormat(QImage::Format_RGB32);
        const QRect rows = region.translated(-window.topLeft()).adjusted(0, 0, 0, steps * wheelStep);
        const QImage expected =
            SyntheticPage::page(window.width(), 4000).copy(rows).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(pasted.size(), expected.size());
        EXPECT_EQ(pasted, expected);

        stopMirvelta(app);
        helper.kill();
        helper.waitForFinished();
    }
}

// A right click cancels wherever it lands: on the dimmed area (the page under it never hears of it)
// or inside the locked region. The app lives on, its windows go, and the next capture can start.
TEST(ScrollRoad, ARightClickOnTheMaskOrInTheRegionCancels)
{
    TrayHost tray;
    ASSERT_TRUE(tray.started());
    PrivateXdg xdg;
    QProcess helper;
    ASSERT_NO_FATAL_FAILURE(startPage(helper));
    QProcess app;
    ASSERT_NO_FATAL_FAILURE(startMirvelta(app, xdg));
    run("xclip", {"-selection", "clipboard", "-i", "/dev/null"});
    ASSERT_TRUE(QTest::qWaitFor([] { return trayIconCentre().has_value(); }, 10000));
    const qsizetype idle = visibleAppWindows();

    const QPoint dimmedOverThePage(region.left() - 20, region.bottom() + 120);
    for (const QPoint at : {dimmedOverThePage, region.center()}) {
        SCOPED_TRACE(at.x());
        ASSERT_NO_FATAL_FAILURE(selectRegion(TrayDriver::MenuRow::scrollCopy));
        ASSERT_TRUE(QTest::qWaitFor([&] { return visibleAppWindows() > idle; }, 10000)) << "no controls";
        QTest::qWait(600);
        clickAt(at, 3);
        EXPECT_TRUE(QTest::qWaitFor([&] { return visibleAppWindows() == idle; }, 5000)) << "the controls stayed";
        QTest::qWait(300);
        ASSERT_EQ(app.state(), QProcess::Running) << "the app ended";
        const QByteArray heard = helper.readAllStandardOutput();
        EXPECT_FALSE(heard.contains("press")) << "the page heard: " << heard.toStdString();
    }
    EXPECT_FALSE(clipboardTargets().contains("image/png"));
    stopMirvelta(app);
    helper.kill();
    helper.waitForFinished();
}

// A stream whose stop is over at once ends the capture within the very press that cancels it: the
// window handling that press must outlive it.
TEST(ScrollRoad, TheMaskOutlivesTheRightPressThatEndsTheCapture)
{
    PrivateXdg xdg{PrivateXdg::thisProcess};
    AppController::Options options;
    options.scroll.locksRegion = false;
    options.scroll.frameSource = [] { return std::make_unique<ReplaySource>(); };
    AppController controller(std::move(options));
    controller.scroll().startScroll(CaptureTarget::display(1), QGuiApplication::primaryScreen(), QRectF(region),
                                    CaptureAction::scrollCopy, std::nullopt);
    ASSERT_NE(controller.scroll().session(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.scroll().session()->controls->masks().first()));
    clickAt(QPoint(region.left() - 20, region.bottom() + 120), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller.activeSession().isIdle(); }, 5000));
}

// Another client holding a pointer button on the root: no blocker, so the region stays clickable.
TEST(ScrollRoad, ButtonsHeldByAnotherClientLeaveTheRegionClickable)
{
    xcb_connection_t *other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    xcb_generic_error_t *error = xcb_request_check(
        other, xcb_grab_button_checked(other, false, root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                                       XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, 3, XCB_MOD_MASK_ANY));
    ASSERT_EQ(error, nullptr);
    EXPECT_EQ(RegionClickBlocker::install(QRect(0, 0, 100, 100), [] {}), nullptr);
    xcb_disconnect(other);
    auto blocker = RegionClickBlocker::install(QRect(0, 0, 100, 100), [] {});
    ASSERT_NE(blocker, nullptr);
    blocker->stop();
    blocker->stop();
}
