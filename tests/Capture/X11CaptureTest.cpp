// Captures of a real X server (the private Xvfb with openbox of scripts/test).
#include "Awaited.h"
#include "Capture/CaptureEngine.h"
#include "CaptureFailureOf.h"
#include "HelperWindow.h"
#include "Pattern.h"
#include "ScreenAccess.h"
#include "WindowServer.h"
#include "X11Displays.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace {

// Captures helper windows through CaptureEngine and compares the images pixel by pixel with the
// pattern each helper draws from its seed. A test typically reads the window's place from the
// server, captures a display, region or window, and hands the image to expectPattern with the root
// pixel of its top-left corner. `awaited` yields the finished Shot, while failureOf gives the kind
// of failure instead. Tests that need a compositor hold one as a local, so what they check before
// and after its construction differs. The last tests cover own windows, displays and screen
// access.
DisplayInfo firstDisplay()
{
    const QList<DisplayInfo> displays = WindowServer::system()->displays();
    if (displays.isEmpty())
        throw std::runtime_error("no display");
    return displays.first();
}

// Every pixel of `image` (whose top-left lies at root pixel `origin`) inside `client` shows the
// helper's pattern; returns the number of pixels compared.
int expectPattern(const QImage &image, QPoint origin, const QRect &client, int seed)
{
    // A zero in `wrong` would also come from an image that misses `client` altogether, so callers
    // check the returned count against the area they expect, such as 300 * 200 = 60000.
    int compared = 0, wrong = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QPoint root = origin + QPoint(x, y);
            if (!client.contains(root))
                continue;
            ++compared;
            // The pattern is relative to the client: with the client at 100,120, root pixel
            // 110,125 must show pattern pixel 10,5.
            const QPoint at = root - client.topLeft();
            // The mask drops the alpha byte. `wrong++` runs only on a mismatch, so every mismatch
            // is counted but just the first three are printed.
            if ((image.pixel(x, y) & 0xFFFFFF) != patternPixel(at.x(), at.y(), seed) && wrong++ < 3)
                ADD_FAILURE() << "pixel " << root.x() << "," << root.y() << " is " << std::hex << image.pixel(x, y);
        }
    }
    EXPECT_EQ(wrong, 0);
    return compared;
}

// Reads the screen through WindowServer rather than CaptureEngine, so our own panels are in the
// picture; screenShows depends on that to find the red panel.
QRgb screenPixel(QPoint root) { return WindowServer::system()->grab(QRect(root, QSize(1, 1))).pixel(0, 0) & 0xFFFFFF; }

// Waits (up to 3 s) until the screen shows `colour` at a root pixel.
bool screenShows(QPoint root, QRgb colour)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 3000) {
        // The panel belongs to this process, so it is painted and shown again only if Qt's events
        // are handled while waiting.
        QCoreApplication::processEvents();
        if (screenPixel(root) == (colour & 0xFFFFFF))
            return true;
        QThread::msleep(10);
    }
    return false;
}

// One of our own windows: a red panel.
std::unique_ptr<QWidget> redPanel(const QRect &points, Qt::WindowFlags flags)
{
    auto panel = std::make_unique<QWidget>(nullptr, flags);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::red);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    panel->setGeometry(points);
    panel->show();
    // EXPECT rather than ASSERT, because gtest's fatal checks cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    return panel;
}

using X11Capture = OnX11;

TEST_F(X11Capture, DisplayRegionAndWindowCapturesArePixelExact)
{
    HelperWindow window(QRect(100, 120, 300, 200), {"--undecorated", "--seed", "3"});
    // A window manager may place the window elsewhere than asked, so its position comes from the
    // server; the size is asserted because the pixel counts below rest on it.
    const QRect client = clientGeometry(window.id());
    ASSERT_EQ(client.size(), QSize(300, 200));
    const DisplayInfo display = firstDisplay();

    const CaptureEngine::Shot whole = awaited(CaptureEngine::capture(CaptureTarget::display(display.id)));
    EXPECT_EQ(whole.image.size(), display.pixels.size());
    EXPECT_EQ(whole.scale, 1.0);
    EXPECT_EQ(expectPattern(whole.image, display.pixels.topLeft(), client, 3), 300 * 200);

    // The same rectangle serves as the region in points and as root pixels in the comparison,
    // which relies on the scale of 1 checked above. It lies wholly inside the 300x200 client, so
    // all 5000 pixels are compared.
    const QRectF region(client.x() + 10, client.y() + 5, 100, 50);
    const CaptureEngine::Shot part = awaited(CaptureEngine::capture(CaptureTarget::display(display.id, region)));
    EXPECT_EQ(part.image.size(), QSize(100, 50));
    EXPECT_EQ(expectPattern(part.image, region.topLeft().toPoint(), client, 3), 100 * 50);

    const CaptureEngine::Shot own = awaited(CaptureEngine::capture(CaptureTarget::window(window.id())));
    EXPECT_EQ(own.image.size(), QSize(300, 200));
    EXPECT_EQ(expectPattern(own.image, client.topLeft(), client, 3), 300 * 200);
}

TEST_F(X11Capture, RegionPastTheDisplayEdgeIsClippedAndOneWhollyOutsideIsEmpty)
{
    const DisplayInfo display = firstDisplay();
    const QSizeF size = display.frame.size();
    // On a display 1280 wide the region would run from 1240 to 1340; only the 40 columns up to the
    // edge remain, and the height stays 20.
    const CaptureEngine::Shot clipped =
        awaited(CaptureEngine::capture(CaptureTarget::display(display.id, QRectF(size.width() - 40, 10, 100, 20))));
    EXPECT_EQ(clipped.image.size(), QSize(40, 20));
    EXPECT_EQ(
        failureOf([&] {
            awaited(CaptureEngine::capture(CaptureTarget::display(display.id, QRectF(size.width() + 5, 10, 100, 20))));
        }),
        CaptureFailure::emptyFrame);
}

TEST_F(X11Capture, CoveredWindowNeedsACompositorToBeCapturedWhole)
{
    HelperWindow below(QRect(100, 100, 300, 200), {"--undecorated", "--seed", "4"});
    // Overlaps the lower right of `below`: columns 250 to 399 and rows 150 to 299, a square of
    // 150x150 pixels.
    HelperWindow above(QRect(250, 150, 300, 200), {"--undecorated", "--seed", "5"});
    const QRect belowClient = clientGeometry(below.id());

    // Without a compositing manager the covered part exists nowhere: the caller cuts the window
    // out of its frozen screen image instead.
    EXPECT_FALSE(CaptureEngine::isFullyShown(below.id()));
    EXPECT_TRUE(CaptureEngine::isFullyShown(above.id()));
    EXPECT_EQ(failureOf([&] { awaited(CaptureEngine::capture(CaptureTarget::window(below.id()))); }),
              CaptureFailure::windowGone);

    // Under a compositing manager windows are drawn to off-screen storage, so the covered square
    // can be read although the stacking has not changed.
    Compositor compositor;
    EXPECT_TRUE(CaptureEngine::isFullyShown(below.id()));
    const CaptureEngine::Shot shot = awaited(CaptureEngine::capture(CaptureTarget::window(below.id())));
    EXPECT_EQ(shot.image.size(), QSize(300, 200));
    EXPECT_EQ(expectPattern(shot.image, belowClient.topLeft(), belowClient, 4), 300 * 200);
}

TEST_F(X11Capture, WindowPastTheScreenEdgeIsCapturedWholeUnderACompositor)
{
    const DisplayInfo display = firstDisplay();
    // Override-redirect, so no window manager moves it back onto the screen.
    const QRect geometry(display.pixels.right() - 99, 300, 250, 100);
    // QRect::right() is the last column itself, so starting at right() - 99 leaves 100 columns on
    // the display and 150 of the 250 beyond it.
    HelperWindow window(geometry, {"--override-redirect", "--seed", "6"});
    EXPECT_FALSE(CaptureEngine::isFullyShown(window.id()));

    Compositor compositor;
    EXPECT_TRUE(CaptureEngine::isFullyShown(window.id()));
    const CaptureEngine::Shot shot = awaited(CaptureEngine::capture(CaptureTarget::window(window.id())));
    EXPECT_EQ(shot.image.size(), QSize(250, 100));
    EXPECT_EQ(expectPattern(shot.image, geometry.topLeft(), geometry, 6), 250 * 100);
}

TEST_F(X11Capture, BogusOrClosedTargetsAreGone)
{
    auto expectFailure = [](const CaptureTarget &target, CaptureFailure::Kind kind) {
        EXPECT_EQ(failureOf([&] { awaited(CaptureEngine::capture(target)); }), kind);
    };
    expectFailure(CaptureTarget::display(0xDEAD), CaptureFailure::displayGone);
    expectFailure(CaptureTarget::window(0xDEAD), CaptureFailure::windowGone);

    // The id has to outlive the helper, which is destroyed at the end of the inner block. The
    // check inside shows the id was good before, so the later failure comes from the closing.
    uint32_t closed = 0;
    {
        HelperWindow window(QRect(100, 100, 200, 100), {"--undecorated"});
        closed = window.id();
        EXPECT_TRUE(CaptureEngine::isFullyShown(closed));
    }
    expectFailure(CaptureTarget::window(closed), CaptureFailure::windowGone);
    EXPECT_FALSE(CaptureEngine::isFullyShown(closed));
}

TEST_F(X11Capture, FullyShownFollowsTheWindowsOpacity)
{
    HelperWindow window(QRect(100, 100, 200, 100), {"--undecorated", "--opacity", "0.5"});
    EXPECT_TRUE(CaptureEngine::isFullyShown(window.id(), 0.5));
    // The property holds opacity as a fraction of the full 32-bit range, and no property means
    // opaque. The second argument acts as a lower bound: 0.5 and 1.0 pass for 0.5, while 0.3 does
    // not.
    setWindowCardinal(window.id(), "_NET_WM_WINDOW_OPACITY", uint32_t(0.3 * 0xFFFFFFFFu));
    EXPECT_FALSE(CaptureEngine::isFullyShown(window.id(), 0.5));
    setWindowCardinal(window.id(), "_NET_WM_WINDOW_OPACITY", std::nullopt);
    EXPECT_TRUE(CaptureEngine::isFullyShown(window.id(), 0.5));
}

// Our panels: a managed frameless window and an override-redirect one, as overlays are.
class OwnPanel : public X11Capture, public ::testing::WithParamInterface<std::tuple<Qt::WindowFlags, bool>> {};

TEST_P(OwnPanel, IsLeftOutOfDisplayCapturesAndComesBack)
{
    const auto [flags, composited] = GetParam();
    // Declared before the windows so that, in composited runs, it is destroyed after them.
    std::unique_ptr<Compositor> compositor;
    if (composited)
        compositor = std::make_unique<Compositor>();
    HelperWindow below(QRect(100, 100, 400, 300), {"--undecorated", "--seed", "7"});
    const QRect belowClient = clientGeometry(below.id());
    const std::unique_ptr<QWidget> panel = redPanel(QRect(150, 150, 120, 80), flags);
    const QPoint inside(200, 190);
    // Without this precondition the test would prove nothing: a panel that never reached the
    // screen would be missing from the capture anyway.
    ASSERT_TRUE(screenShows(inside, qRgb(255, 0, 0)));
    const DisplayInfo display = firstDisplay();

    const CaptureEngine::Shot shot = awaited(CaptureEngine::capture(CaptureTarget::display(display.id)));
    // The full count includes the 120 * 80 pixels beneath the panel, so the pattern must show
    // there too.
    EXPECT_EQ(expectPattern(shot.image, display.pixels.topLeft(), belowClient, 7), 400 * 300);
    EXPECT_TRUE(screenShows(inside, qRgb(255, 0, 0))) << "the panel did not come back";
    // Back as Qt sees it, and as the server does.
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->windowHandle()->isVisible());
    EXPECT_EQ(panel->windowHandle()->opacity(), 1.0);
    EXPECT_TRUE(isViewable(uint32_t(panel->winId())));

    // Registered as capturable it stays in, unless the caller leaves own windows out.
    CaptureEngine::setCapturableOwnWindows({uint32_t(panel->winId())});
    const CaptureEngine::Shot kept = awaited(CaptureEngine::capture(CaptureTarget::display(display.id)));
    EXPECT_EQ(kept.image.pixel(inside) & 0xFFFFFF, 0xFF0000u);
    // The panel is still registered here; the `false` is what leaves it out of this setup, and
    // capturing from the setup has to honour that.
    const CaptureEngine::Setup setup = awaited(CaptureEngine::configuration(CaptureTarget::display(display.id), false));
    EXPECT_TRUE(setup.keptOwnWindows.isEmpty());
    const CaptureEngine::Shot left = awaited(CaptureEngine::capture(setup));
    EXPECT_EQ(expectPattern(left.image, display.pixels.topLeft(), belowClient, 7), 400 * 300);
}

INSTANTIATE_TEST_SUITE_P(
    Panels, OwnPanel,
    ::testing::Values(std::make_tuple(Qt::Window | Qt::FramelessWindowHint, false),
                      std::make_tuple(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint, false),
                      std::make_tuple(Qt::Window | Qt::FramelessWindowHint, true),
                      std::make_tuple(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint, true)));

TEST_F(X11Capture, PanelComingBackDoesNotTakeTheFocus)
{
    HelperWindow below(QRect(100, 100, 400, 300), {"--undecorated"});
    const std::unique_ptr<QWidget> panel = redPanel(QRect(150, 150, 120, 80), Qt::Window | Qt::FramelessWindowHint);
    ASSERT_TRUE(screenShows(QPoint(200, 190), qRgb(255, 0, 0)));
    HelperWindow focused(QRect(600, 500, 200, 100));
    QElapsedTimer timer;
    timer.start();
    // Focus arrives some time after the window is mapped, so it is polled for up to 2 s; the
    // assertion then fixes the starting state.
    while (activeWindow() != focused.id() && timer.elapsed() < 2000)
        QThread::msleep(5);
    ASSERT_EQ(activeWindow(), focused.id());

    awaited(CaptureEngine::capture(CaptureTarget::display(WindowServer::system()->displays().first().id)));
    ASSERT_TRUE(screenShows(QPoint(200, 190), qRgb(255, 0, 0)));
    // The focus is read only after the panel is back on screen. Read earlier, it could pass before
    // the returning panel had a chance to take it.
    waitForServer();
    EXPECT_EQ(activeWindow(), focused.id());
}

TEST_F(X11Capture, OwnWindowsShownAreOurVisibleTopLevels)
{
    const std::unique_ptr<QWidget> panel = redPanel(QRect(100, 100, 100, 100), Qt::Window | Qt::FramelessWindowHint);
    const uint32_t id = uint32_t(panel->winId());
    EXPECT_TRUE(CaptureEngine::ownWindowsShown().contains(id));
    // Hiding keeps the widget and its window id, so visibility alone takes it off the list.
    panel->hide();
    EXPECT_FALSE(CaptureEngine::ownWindowsShown().contains(id));
}

TEST(X11Displays, DisplaysFollowTheQtScreens)
{
    const QList<DisplayInfo> displays = WindowServer::system()->displays();
    ASSERT_EQ(displays.size(), QGuiApplication::screens().size());
    const QScreen *screen = QGuiApplication::primaryScreen();
    // The first display must be Qt's primary screen, whatever other screens exist.
    const DisplayInfo &d = displays.first();
    EXPECT_EQ(d.frame, QRectF(screen->geometry()));
    EXPECT_EQ(d.scale, screen->devicePixelRatio());
    EXPECT_EQ(X11Displays::captureDisplayID(screen), d.id);
    EXPECT_GE(d.refreshRate, 0.0);
}

TEST(X11ScreenAccess, PlainX11GrantsAccess)
{
    EXPECT_TRUE(ScreenAccess::system()->preflight());
    // A wholly black picture must count as real content, not as a sign that access was refused.
    QImage black(4, 4, QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_FALSE(ScreenAccess::system()->declines(black));
}

} // namespace
