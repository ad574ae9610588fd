// The window candidates of a real X server, with helper windows of every kind the rules tell apart.
#include "Awaited.h"
#include "Capture/CaptureEngine.h"
#include "HelperWindow.h"
#include "Pattern.h"
#include "WindowServer.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QWidget>

namespace {

// Opens helper windows with chosen types, sizes, classes and opacities and checks which of them
// CaptureEngine offers as window candidates, in what order and with what details. Most tests look
// a window up by id through `candidate`, where an empty result means the window was filtered out
// or is not there. Because those two look alike, the filter test first waits with listedAs until
// the server's own list shows the window.
std::optional<WindowCandidate> candidate(uint32_t id)
{
    for (const WindowCandidate &c : CaptureEngine::windowCandidates()) {
        if (c.id == id)
            return c;
    }
    return std::nullopt;
}

// Waits (up to 2 s) until the window list shows the window on screen at its size: the window
// manager may still be taking it on.
bool listedAs(uint32_t id, QSize size)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2000) {
        // This is the unfiltered list, so the wait also succeeds for windows that the candidate
        // rules drop.
        for (const WindowInfo &w : WindowServer::system()->windows()) {
            if (w.id == id && w.onScreen && w.pixels.size() == size)
                return true;
        }
        QThread::msleep(5);
    }
    return false;
}

QSize displaySize() { return WindowServer::system()->displays().first().pixels.size(); }

using X11WindowList = OnX11;

TEST_F(X11WindowList, DecoratedWindowIsListedWithItsFrame)
{
    HelperWindow window(QRect(200, 200, 300, 200),
                        {"--title", "  Report\n", "--class", "report,Report", "--seed", "9"});
    // The title is expected without its surrounding blanks and newline, and the app name is the
    // second half of the class pair.
    const std::optional<WindowCandidate> c = candidate(window.id());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->title, QStringLiteral("Report"));
    EXPECT_EQ(c->app, QStringLiteral("Report"));
    EXPECT_EQ(c->windowClass, QStringLiteral("Report"));
    EXPECT_EQ(c->alpha, 1.0);
    // The frame holds the client and the window manager's title bar above it.
    const QRect client = clientGeometry(window.id());
    EXPECT_TRUE(c->bounds.contains(QRectF(client)));
    EXPECT_LT(c->bounds.top(), client.top());

    const CaptureEngine::Shot shot = awaited(CaptureEngine::capture(CaptureTarget::window(window.id())));
    EXPECT_EQ(QSizeF(shot.image.size()), c->bounds.size());
    // The shot covers the frame, so client pixels are shifted: a frame at 199,180 around a client
    // at 200,200 gives 1,20. Two opposite corners and an inner point then pin the client's place.
    const QPoint at = client.topLeft() - c->bounds.topLeft().toPoint();
    for (QPoint p : {QPoint(0, 0), QPoint(299, 199), QPoint(123, 45)})
        EXPECT_EQ(shot.image.pixel(at + p) & 0xFFFFFF, patternPixel(p.x(), p.y(), 9));
}

TEST_F(X11WindowList, CandidatesRunFrontToBack)
{
    HelperWindow back(QRect(100, 100, 300, 200), {"--undecorated"});
    HelperWindow front(QRect(200, 150, 300, 200), {"--undecorated"});
    QList<uint32_t> order;
    for (const WindowCandidate &c : CaptureEngine::windowCandidates())
        order.append(c.id);
    // indexOf gives -1 for a missing id, so without this check an unlisted front window would pass
    // as being ahead of the back one.
    ASSERT_TRUE(order.contains(back.id()) && order.contains(front.id()));
    EXPECT_LT(order.indexOf(front.id()), order.indexOf(back.id()));
}

TEST_F(X11WindowList, FilterRules)
{
    const QSize d = displaySize();
    // Multiplied before dividing, so 1280 gives 1024. At full height the share of the width is the
    // share of the area, and one more column exceeds the limit.
    const int eighty = d.width() * 8 / 10; // with the full height: 80% of the display
    struct Case {
        const char *name;
        QRect geometry;
        QStringList options;
        bool listed;
    };
    // Sizes sit on both sides of each limit: 45x30 for normal windows, 120x80 for notifications.
    // 119x200 has more area than 120x80 and is still refused, so each side counts by itself. The
    // coverage limit applies to notifications, not to a normal window.
    const Case cases[] = {
        {"normal 45x30", QRect(100, 100, 45, 30), {}, true},
        {"normal 44 wide", QRect(100, 100, 44, 30), {}, false},
        {"normal 29 high", QRect(100, 100, 45, 29), {}, false},
        {"floating 45x30", QRect(100, 100, 45, 30), {"--type", "utility"}, true},
        {"desktop", QRect(100, 100, 400, 300), {"--type", "desktop"}, false},
        {"dock", QRect(100, 100, 400, 300), {"--type", "dock"}, false},
        {"notification 120x80", QRect(100, 100, 120, 80), {"--type", "notification"}, true},
        {"notification 119x200", QRect(100, 100, 119, 200), {"--type", "notification"}, false},
        {"notification 120x79", QRect(100, 100, 120, 79), {"--type", "notification"}, false},
        {"notification of a desktop panel",
         QRect(100, 100, 300, 200),
         {"--type", "notification", "--class", "xfce4-panel,Xfce4-panel"},
         false},
        {"notification without class", QRect(100, 100, 300, 200), {"--type", "notification", "--no-class"}, false},
        {"normal without class", QRect(100, 100, 300, 200), {"--no-class"}, true},
        {"no class and no process", QRect(100, 100, 300, 200), {"--no-class", "--no-pid"}, false},
        {"notification covering 80%", QRect(0, 0, eighty, d.height()), {"--type", "notification"}, true},
        {"notification covering more", QRect(0, 0, eighty + 1, d.height()), {"--type", "notification"}, false},
        {"normal covering the display", QRect(0, 0, d.width(), d.height()), {}, true},
        {"popup menu", QRect(100, 100, 300, 200), {"--override-redirect"}, true},
        {"opacity 0", QRect(100, 100, 300, 200), {"--opacity", "0"}, false},
    };
    for (const Case &c : cases) {
        QStringList options = c.options;
        // A frame would add to the size, and a case such as 44 wide would no longer test its
        // limit.
        options << "--undecorated";
        HelperWindow window(c.geometry, options);
        // A case expected to be unlisted would otherwise pass just because the window had not
        // appeared yet.
        ASSERT_TRUE(listedAs(window.id(), c.geometry.size())) << c.name;
        EXPECT_EQ(candidate(window.id()).has_value(), c.listed) << c.name;
    }
}

TEST_F(X11WindowList, AlphaAndTitleFallBack)
{
    HelperWindow window(QRect(100, 100, 300, 200), {"--opacity", "0.5", "--title", "  \n ", "--class", "x,Xterm"});
    const std::optional<WindowCandidate> c = candidate(window.id());
    ASSERT_TRUE(c);
    // Opacity travels as a 32-bit fraction, in which 0.5 has no exact value.
    EXPECT_NEAR(c->alpha, 0.5, 1e-6);
    // Nothing is left of the blank title once trimmed, so the class name stands in.
    EXPECT_EQ(c->title, QStringLiteral("Xterm"));
}

TEST_F(X11WindowList, FloatingWindowThatDrawsNothingIsDroppedUnderACompositor)
{
    HelperWindow clear(QRect(100, 100, 300, 200), {"--argb", "--opaque", "0", "--type", "utility", "--undecorated"});
    // Differs from `clear` in what it draws, not in type or visual, so it shows that having an
    // alpha channel is not itself a reason to be dropped.
    HelperWindow solid(QRect(500, 100, 300, 200), {"--argb", "--type", "utility", "--undecorated"});
    // Without a compositor the screen shows the transparent window black: content.
    EXPECT_TRUE(candidate(clear.id()));
    Compositor compositor;
    EXPECT_FALSE(candidate(clear.id()));
    EXPECT_TRUE(candidate(solid.id()));
}

TEST_F(X11WindowList, OwnWindowsOnlyWhileCapturable)
{
    QWidget settings;
    settings.setGeometry(100, 100, 300, 200);
    settings.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
    QWidget panel(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    panel.setGeometry(500, 100, 300, 200);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const uint32_t id = uint32_t(settings.winId());
    EXPECT_FALSE(candidate(id));
    // Adds one id to the registered set; the panel, equally visible, must stay out because its own
    // id was not added.
    CaptureEngine::modifyCapturableOwnWindows([id](QSet<uint32_t> &s) { s.insert(id); });
    EXPECT_TRUE(candidate(id));
    EXPECT_FALSE(candidate(uint32_t(panel.winId())));
}

} // namespace
