// The real app opens its settings window when started with --settings, and when a second launch
// with --settings reaches the running one; the status menu's settings row opens it too.
#include "../TrayDriver.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QTest>

using namespace TrayDriver;

namespace {

bool settingsWindowShown()
{
    return !run("xdotool", {"search", "--onlyvisible", "--name", "^Mirvelta 设置$"}).trimmed().isEmpty();
}

void closeSettingsWindow()
{
    // As a person closes it: the window manager asks the app, which hides the window. The keys go
    // in a command of their own: chained after the search, xdotool aims them at the window it found,
    // which is gone once the press closes it, and the release never reaches the server; the held
    // Alt+F4 then closes the windows that later tests show.
    xdotool({"search", "--onlyvisible", "--name", "^Mirvelta 设置$", "windowactivate", "--sync"});
    xdotool({"key", "alt+F4"});
}

class SettingsLaunch : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tray.started()); }
    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning)
            stopMirvelta(app);
    }
    void start(QProcess &process, const QStringList &arguments)
    {
        QProcessEnvironment env = xdg.environment();
        env.insert("LANGUAGE", "zh_CN");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(MIRVELTA_BINARY_DIR "/Mirvelta/Mirvelta"), arguments);
        ASSERT_TRUE(process.waitForStarted());
    }
    TrayHost tray;
    PrivateXdg xdg;
    QProcess app;
};

} // namespace

TEST_F(SettingsLaunch, TheArgumentTheMenuRowAndASecondLaunchOpenTheWindow)
{
    ASSERT_TRUE(QTest::qWaitFor([] { return !trayIconCentre(); }, 5000));
    ASSERT_NO_FATAL_FAILURE(start(app, {"--settings"}));
    ASSERT_TRUE(QTest::qWaitFor(settingsWindowShown, 10000)) << "--settings opened no window";
    stopMirvelta(app);
    ASSERT_TRUE(QTest::qWaitFor([] { return !trayIconCentre(); }, 5000));

    // The row above the quit row.
    ASSERT_NO_FATAL_FAILURE(start(app, {}));
    ASSERT_NO_FATAL_FAILURE(openMenuAndPress({"Up", "Up", "Return"}));
    ASSERT_TRUE(QTest::qWaitFor(settingsWindowShown, 10000)) << "the menu's settings row opened no window";
    closeSettingsWindow();
    ASSERT_TRUE(QTest::qWaitFor([] { return !settingsWindowShown(); }, 5000));

    // A second launch hands over to the running app, which opens the window again.
    QProcess second;
    ASSERT_NO_FATAL_FAILURE(start(second, {"--settings"}));
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor(settingsWindowShown, 10000)) << "the running app did not open the window";
}
