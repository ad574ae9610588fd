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

int visibleAppWindows()
{
    return run("xdotool", {"search", "--onlyvisible", "--class", "Mirvelta"}).split('\n', Qt::SkipEmptyParts).size();
}

class Launch : public ::testing::Test {
protected:
    void SetUp() override
    {
        tray.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                              "--SetDockType", "true"});
        ASSERT_TRUE(tray.waitForStarted());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("LANGUAGE", "zh_CN");
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(QStringLiteral(MIRVELTA_BINARY_DIR "/Mirvelta/Mirvelta"), {});
        ASSERT_TRUE(app.waitForStarted());
    }
    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
        tray.terminate();
        tray.waitForFinished();
    }
    QTemporaryDir config;
    QProcess tray;
    QProcess app;
};

} // namespace

TEST_F(Launch, TrayIconMenuQuitsCleanly)
{
    std::optional<QPoint> icon;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (icon = trayIconCentre()).has_value(); }, 10000))
        << "the app's icon never appeared in the tray";
    const int before = visibleAppWindows();
    run("xdotool", {"mousemove", QString::number(icon->x()), QString::number(icon->y()), "click", "1"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return visibleAppWindows() > before; }, 5000)) << "no menu popped up";
    // The last row of the menu is the quit row.
    run("xdotool", {"key", "Up", "Return"});
    ASSERT_TRUE(app.waitForFinished(5000)) << "the quit row did not end the app";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}

TEST_F(Launch, SigtermQuitsCleanly)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return trayIconCentre().has_value(); }, 10000));
    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(5000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}
