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
#include <xcb/shape.h>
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

// Picks `row` of the status menu, then drags the region once the overlay covers the screen; with
// `inEditor`, waits for the editor that then opens on it.
void selectRegion(int row, bool inEditor = false)
{
    ASSERT_NO_FATAL_FAILURE(openMenuAndPress(downTo(row, {"Return"})));
    ASSERT_TRUE(QTest::qWaitFor(overlayShown, 10000)) << "no overlay";
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QImage selecting = screenPixels(screen);
    dragPointer(region.topLeft(), region.topLeft() + QPoint(region.width(), region.height()));
    if (inEditor) {
        ASSERT_TRUE(screenChangesAndSettles(screen, selecting)) << "the editor did not come up";
    }
}

// The shape of our window `size` pixels big, as the server has it; nullopt when there is none.
std::optional<QRegion> shapeOfWindowSized(QSize size)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    std::optional<QRegion> shape;
    const QStringList ids = appWindows();
    for (const QString &id : ids) {
        const auto window = xcb_window_t(id.toUInt());
        xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        const bool fits = g && QSize(g->width, g->height) == size;
        std::free(g);
        if (!fits)
            continue;
        xcb_shape_get_rectangles_reply_t *r =
            xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, window, XCB_SHAPE_SK_BOUNDING), nullptr);
        if (r) {
            QRegion kept;
            const xcb_rectangle_t *rects = xcb_shape_get_rectangles_rectangles(r);
            for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(r); ++i)
                kept += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
            shape = kept;
        }
        std::free(r);
    }
    xcb_disconnect(c);
    return shape;
}

// The shape of the screen-sized mask once it has a hole cut in it.
std::optional<QRegion> maskWithAHole()
{
    const QSize screenSize = QGuiApplication::primaryScreen()->geometry().size();
    std::optional<QRegion> shape = shapeOfWindowSized(screenSize);
    if (shape && *shape != QRegion(QRect(QPoint(0, 0), screenSize)))
        return shape;
    return std::nullopt;
}

// Presses the finish button of the controls around `points` (the region in points, `scale` pixels
// each) and reads the picture it copies.
void finishAndPaste(QRectF points, double scale, QImage &pasted)
{
    run("xclip", {"-selection", "clipboard", "-i", "/dev/null"});
    // The finish button is the panel's last, 9 points from its right end.
    const QRectF panel = ScrollPlacement::controlPanel(points, QRectF(0, 0, 10000, 10000));
    clickAt((QPointF(panel.right() - 9 - 16, panel.top() + 25) * scale).toPoint(), 1);
    ASSERT_TRUE(QTest::qWaitFor([] { return clipboardTargets().contains("image/png"); }, 10000))
        << "nothing on the clipboard";
    pasted = QImage::fromData(run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, 5000))
                 .convertToFormat(QImage::Format_RGB32);
}

// The tray, the page in another client and the app, for one run; all go at its end.
struct Scene {
    TrayHost tray;
    PrivateXdg xdg;
    QProcess helper;
    QProcess app;

    // `scale`: the app's pixels a point, when given.
    void start(const char *scale = nullptr)
    {
        ASSERT_TRUE(tray.started());
        ASSERT_NO_FATAL_FAILURE(startPage(helper));
        QDir(xdg.config()).mkpath("Mirvelta");
        const ScopedEnv scaled("QT_SCALE_FACTOR", scale);
        ASSERT_NO_FATAL_FAILURE(startMirvelta(app, xdg));
    }
    ~Scene()
    {
        if (app.state() != QProcess::NotRunning)
            stopMirvelta(app);
        helper.kill();
        helper.waitForFinished();
    }
};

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
        Scene scene;
        ASSERT_NO_FATAL_FAILURE(scene.start());
        QProcess &helper = scene.helper;

        ASSERT_NO_FATAL_FAILURE(selectRegion(road.row, !road.editorKeys.isEmpty()));
        if (!road.editorKeys.isEmpty())
            xdotool(QStringList{"key"} + road.editorKeys);
        // The mask with the region's hole is up once the capture has started.
        ASSERT_TRUE(QTest::qWaitFor([] { return maskWithAHole().has_value(); }, 10000))
            << "the capture did not start";

        // Every button but the wheel's is kept from the page: Back and Forward would leave it.
        for (const int button : {1, 2, 8, 9})
            clickAt(region.center(), button);
        QTest::qWait(400); // time for a click to reach the page, were one let through
        EXPECT_FALSE(helper.readAllStandardOutput().contains("press")) << "a click inside the region reached the page";

        const int steps = 5;
        for (int i = 0; i < steps; ++i) {
            clickAt(region.center(), 5);
            QTest::qWait(250);
        }
        QTest::qWait(300);
        const QImage screen = QImage::fromData(run("import", {"-window", "root", "png:-"}, 10000));
        screen.save(QDir::temp().filePath(QStringLiteral("scroll-road-%1.png").arg(road.row)));

        QImage pasted;
        ASSERT_NO_FATAL_FAILURE(finishAndPaste(QRectF(region), 1, pasted));
        const QRect rows = region.translated(-window.topLeft()).adjusted(0, 0, 0, steps * wheelStep);
        const QImage expected =
            SyntheticPage::page(window.width(), 4000).copy(rows).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(pasted.size(), expected.size());
        EXPECT_EQ(pasted, expected);
    }
}

// A right click cancels wherever it lands: on the dimmed area (the page under it never hears of it)
// or inside the locked region. The app lives on, its windows go, and the next capture can start.
TEST(ScrollRoad, ARightClickOnTheMaskOrInTheRegionCancels)
{
    Scene scene;
    ASSERT_NO_FATAL_FAILURE(scene.start());
    run("xclip", {"-selection", "clipboard", "-i", "/dev/null"});
    ASSERT_TRUE(QTest::qWaitFor([] { return trayIconCentre().has_value(); }, 10000));
    const qsizetype idle = visibleAppWindows();

    const QPoint dimmedOverThePage(region.left() - 20, region.bottom() + 120);
    for (const QPoint at : {dimmedOverThePage, region.center()}) {
        SCOPED_TRACE(at.x());
        ASSERT_NO_FATAL_FAILURE(selectRegion(TrayDriver::MenuRow::scrollCopy));
        ASSERT_TRUE(QTest::qWaitFor([&] { return visibleAppWindows() > idle; }, 10000)) << "no controls";
        ASSERT_TRUE(QTest::qWaitFor([] { return maskWithAHole().has_value(); }, 10000))
            << "the mask is not up";
        clickAt(at, 3);
        EXPECT_TRUE(QTest::qWaitFor([&] { return visibleAppWindows() == idle; }, 5000)) << "the controls stayed";
        QTest::qWait(300);
        ASSERT_EQ(scene.app.state(), QProcess::Running) << "the app ended";
        const QByteArray heard = scene.helper.readAllStandardOutput();
        EXPECT_FALSE(heard.contains("press")) << "the page heard: " << heard.toStdString();
    }
    EXPECT_FALSE(clipboardTargets().contains("image/png"));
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

// On a screen of 1.5 pixels a point, a region dragged out on odd pixels: the mask's hole is the
// region to the pixel, so the picture taken is exactly what shows through it.
TEST(ScrollRoad, TheMaskLeavesOpenExactlyTheRegionTaken)
{
    Scene scene;
    ASSERT_NO_FATAL_FAILURE(scene.start("1.5"));
    ASSERT_NO_FATAL_FAILURE(openMenuAndPress(downTo(TrayDriver::MenuRow::scrollCopy, {"Return"})));
    ASSERT_TRUE(QTest::qWaitFor(overlayShown, 10000)) << "no overlay";
    dragPointer(QPoint(151, 151), QPoint(651, 451));
    const QSize screenSize = QGuiApplication::primaryScreen()->size();
    // The overlay, a whole unshaped window of that size, may still be going.
    std::optional<QRegion> shape;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (shape = maskWithAHole()).has_value(); }, 10000))
        << "no shaped mask";
    ASSERT_TRUE(screenSettles(QRect(QPoint(0, 0), screenSize))) << "the overlay did not finish going";
    const QRegion hole = QRegion(QRect(QPoint(0, 0), screenSize)) - *shape;
    ASSERT_EQ(hole.rectCount(), 1);
    const QRect open = hole.boundingRect();
    EXPECT_LE((open.topLeft() - QPoint(151, 151)).manhattanLength(), 2) << open.x() << "," << open.y();
    const QImage seen = QImage::fromData(run("import", {"-window", "root", "png:-"}, 10000))
                            .copy(open)
                            .convertToFormat(QImage::Format_RGB32);

    QImage taken;
    ASSERT_NO_FATAL_FAILURE(finishAndPaste(QRectF(QPointF(open.topLeft()) / 1.5, QSizeF(open.size()) / 1.5), 1.5, taken));
    ASSERT_EQ(taken.size(), open.size());
    int differing = 0;
    for (int y = 0; y < taken.height(); ++y)
        for (int x = 0; x < taken.width(); ++x)
            differing += taken.pixel(x, y) != seen.pixel(x, y);
    EXPECT_EQ(differing, 0) << "the picture is not what showed through the hole";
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
