// Starts the real app executable beside a tray host and drives it as a person would.
#include "../TrayDriver.h"
#include "TestEnvironment.h"

#include <csignal>

using namespace TrayDriver;

namespace {

// Both ways out are checked in one test, beside one tray host: a host restarted between tests
// races with its own teardown.
class Launch : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tray.started()); }
    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
    }
    void startApp()
    {
        // The icon of the app started before must be gone before this one is looked for.
        ASSERT_TRUE(QTest::qWaitFor([] { return !trayIconCentre(); }, 5000));
        startMirvelta(app, xdg);
    }
    void expectCleanExit()
    {
        ASSERT_TRUE(app.waitForFinished(5000));
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0);
    }
    TrayHost tray;
    PrivateXdg xdg;
    QProcess app;
};

} // namespace

TEST_F(Launch, TrayIconMenuAndSignalsQuitCleanly)
{
    startApp();
    // The last row of the menu is the quit row.
    ASSERT_NO_FATAL_FAILURE(openMenuAndPress({"Up", "Return"}));
    expectCleanExit();

    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        startApp();
        ASSERT_TRUE(QTest::qWaitFor([&] { return trayIconCentre().has_value(); }, 10000));
        QTest::qWait(100);
        ::kill(pid_t(app.processId()), signal);
        expectCleanExit();
    }
}

// A second launch reaches the running app, which comes forward, and exits at once.
TEST_F(Launch, ASecondLaunchHandsOverToTheFirst)
{
    startApp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return trayIconCentre().has_value(); }, 10000));
    const qsizetype shown = visibleAppWindows();
    QProcess second;
    startMirvelta(second, xdg);
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(app.state(), QProcess::Running);
    // The first comes forward with a window: Escape closes it, and a signal still ends the app cleanly.
    ASSERT_TRUE(QTest::qWaitFor([&] { return visibleAppWindows() > shown; }, 5000)) << "the first did not come forward";
    QProcess::execute("xdotool", {"key", "Escape"});
    ::kill(pid_t(app.processId()), SIGTERM);
    expectCleanExit();
}
