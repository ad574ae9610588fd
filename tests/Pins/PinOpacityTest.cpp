// A pin's pieces fade through the window's opacity, which only a compositing manager can show;
// a capture that takes the panel away meanwhile is not undone by the fade.
#include "Pins/PinHead.h"
#include "WindowServer.h"
#include "X11Focus.h"

#include <gtest/gtest.h>
#include <optional>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QWindow>
#include <xcb/xcb.h>

namespace {

// _NET_WM_WINDOW_OPACITY as another client reads it; none when the window has none (opaque).
std::optional<double> opacityProperty(uint32_t window)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const char name[] = "_NET_WM_WINDOW_OPACITY";
    xcb_intern_atom_reply_t *atom =
        xcb_connection_has_error(c) != 0
            ? nullptr
            : xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    std::optional<double> value;
    if (!atom)
        ADD_FAILURE() << "cannot reach the X server";
    else if (xcb_get_property_reply_t *r = xcb_get_property_reply(
                 c, xcb_get_property(c, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr)) {
        if (r->format == 32 && xcb_get_property_value_length(r) == 4)
            value = *static_cast<uint32_t *>(xcb_get_property_value(r)) / double(0xffffffffu);
        std::free(r);
    }
    std::free(atom);
    xcb_disconnect(c);
    return value;
}

bool opacityIs(const QWidget &w, std::optional<double> expected)
{
    return QTest::qWaitFor(
        [&] {
            const std::optional<double> v = opacityProperty(uint32_t(w.winId()));
            return v.has_value() == expected.has_value() && (!v || std::abs(*v - *expected) < 0.01);
        },
        3000);
}

} // namespace

TEST(PinOpacity, FadesOnlyUnderACompositorAndLeavesACapturesHidingAlone)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "needs an X server";
    {
        // Without a compositing manager nothing could show it: the panel stays as it is.
        PinHead head;
        head.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&head));
        head.setAlpha(0.4);
        EXPECT_EQ(head.windowHandle()->opacity(), 1.0);
        EXPECT_TRUE(opacityIs(head, std::nullopt));
    }
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {});
    ASSERT_TRUE(compositor.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([] { return X11Focus::compositorRunning(); }, 5000));
    {
        PinHead head;
        head.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&head));
        head.setAlpha(0.4);
        EXPECT_TRUE(opacityIs(head, 0.4));

        // A capture takes our windows away while the head fades in, and puts back what it found.
        const QList<uint32_t> ids{uint32_t(head.winId())};
        const std::shared_ptr<WindowServer> server = WindowServer::system();
        server->hide(ids);
        EXPECT_TRUE(opacityIs(head, 0.0));
        head.setAlpha(1);
        EXPECT_TRUE(opacityIs(head, 0.0)) << "the fade showed a window the capture had taken away";
        server->restore(ids);
        EXPECT_TRUE(opacityIs(head, 1.0)) << "left at the opacity the capture found";
        EXPECT_EQ(head.windowHandle()->opacity(), 1.0);
    }
    compositor.terminate();
    compositor.waitForFinished();
}
