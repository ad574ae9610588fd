/*
 * Checks how a Wayland session is recognised from two environment variables, and what the
 * application tells the user when launched in one. Detection is fed pairs of values directly,
 * while the launch test starts a controller and catches its alert through a hook in the options.
 */
#include "ScreenAccess.h"
#include "Shell/AppController.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QMessageBox>
#include <QTest>

TEST(WaylandSession, ToldFromTheSessionsOwnVariables)
{
    // Either variable is enough on its own. The type is compared without regard to case, and an
    // empty display name does not count, as the last row shows.
    const struct {
        const char *type, *display;
        bool wayland;
    } cases[] = {
        {nullptr, nullptr, false},  {"x11", nullptr, false},      {"wayland", nullptr, true},
        {"Wayland", nullptr, true}, {nullptr, "wayland-0", true}, {"x11", "", false},
    };
    for (const auto &c : cases) {
        ScopedEnv type("XDG_SESSION_TYPE", c.type);
        ScopedEnv display("WAYLAND_DISPLAY", c.display);
        EXPECT_EQ(ScreenAccess::isWaylandSession(), c.wayland)
            << (c.type ? c.type : "-") << " " << (c.display ? c.display : "-");
    }
}

// Captures would come back blank or be dropped: the user is told plainly at launch instead.
TEST(WaylandSession, LaunchSaysWaylandIsNotSupported)
{
    PrivateXdg xdg(PrivateXdg::thisProcess);
    ScopedEnv type("XDG_SESSION_TYPE", "wayland");
    QString told;
    AppController::Options options;
    // The hook closes the alert itself, since nobody is there to dismiss it.
    options.onAlertShown = [&](QMessageBox &alert) {
        told = alert.text() + alert.informativeText();
        alert.close();
    };
    AppController controller(options);
    controller.applicationDidFinishLaunching({});
    // Runs the event loop for up to three seconds, so the alert may also come after the launch
    // call has returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 3000));
    EXPECT_TRUE(told.contains(QStringLiteral("Wayland"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("X11"))) << told.toStdString();
    controller.applicationWillTerminate(QDeadlineTimer(1000));
}
