// Starts the real app executable beside a tray host and drives it as a person would.
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <csignal>

namespace {

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The app's icon as embedded in the tray: its centre on the root window.
std::optional<QPoint> trayIconCentre()
{
    static const QRegularExpression line(
        QStringLiteral(R"re(^\s{6,}0x[0-9a-f]+ "Mirvelta": \("Mirvelta" "Mirvelta"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))re"),
        QRegularExpression::MultilineOption);
    const auto m = line.match(run("xwininfo", {"-root", "-tree"}));
    if (!m.hasMatch())
        return std::nullopt;
    return QPoint(m.captured(3).toInt() + m.captured(1).toInt() / 2, m.captured(4).toInt() + m.captured(2).toInt() / 2);
}

bool trayPanelShown()
{
    return run("xwininfo", {"-root", "-tree"}).contains(QStringLiteral("(\"panel\" \"trayer\")"));
}

int visibleAppWindows()
{
    return run("xdotool", {"search", "--onlyvisible", "--class", "Mirvelta"}).split('\n', Qt::SkipEmptyParts).size();
}

// Both ways out are checked in one test, beside one tray host: a host restarted between tests
// races with its own teardown.
class Launch : public ::testing::Test {
protected:
    void SetUp() override
    {
        tray.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                              "--SetDockType", "true"});
        ASSERT_TRUE(tray.waitForStarted());
        // The app finds its tray host at start, so the host comes first.
        ASSERT_TRUE(QTest::qWaitFor(trayPanelShown, 10000));
    }
    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
        tray.kill();
        tray.waitForFinished();
    }
    void startApp()
    {
        // The icon of the app started before must be gone before this one is looked for.
        ASSERT_TRUE(QTest::qWaitFor([] { return !trayIconCentre(); }, 5000));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("LANGUAGE", "zh_CN");
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(QStringLiteral(MIRVELTA_BINARY_DIR "/Mirvelta/Mirvelta"), {});
        ASSERT_TRUE(app.waitForStarted());
    }
    void expectCleanExit()
    {
        ASSERT_TRUE(app.waitForFinished(5000));
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0);
    }
    QTemporaryDir config;
    QProcess tray;
    QProcess app;
};

} // namespace

TEST_F(Launch, TrayIconMenuAndSigtermQuitCleanly)
{
    startApp();
    // The tray may still be settling the icon in; click again until the menu shows.
    std::optional<QPoint> icon;
    int before = 0;
    bool popped = false;
    for (int attempt = 0; attempt < 5 && !popped; ++attempt) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return (icon = trayIconCentre()).has_value(); }, 10000))
            << "the app's icon never appeared in the tray";
        before = visibleAppWindows();
        run("xdotool", {"mousemove", QString::number(icon->x()), QString::number(icon->y()), "click", "1"});
        popped = QTest::qWaitFor([&] { return visibleAppWindows() > before; }, 1000);
    }
    ASSERT_TRUE(popped) << "no menu popped up";
    // The last row of the menu is the quit row.
    run("xdotool", {"key", "Up", "Return"});
    expectCleanExit();

    startApp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return trayIconCentre().has_value(); }, 10000));
    ::kill(pid_t(app.processId()), SIGTERM);
    expectCleanExit();
}
