// The real app from its tray icon: a person drags a region for 截图并编辑, the desk opens on it,
// they draw a mark, copy it with Ctrl+C, and closing with a mark not yet copied asks first.
#include "../TrayDriver.h"
#include "TestEnvironment.h"

#include <csignal>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace TrayDriver;

namespace {

constexpr QRgb backdrop = 0xff3366cc;
const QRect dragged(200, 200, 200, 120);

QStringList windowsNamed(const QString &name) { return visibleWindows({"--name", name}); }

QStringList clipboardTargets()
{
    return QString::fromUtf8(run("xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"}, 2000))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class DeskRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        run("xsetroot", {"-solid", "#3366cc"});
        QFile text(scratch.filePath("text.txt"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("nothing");
        text.close();
        run("xclip", {"-selection", "clipboard", text.fileName()});
        ASSERT_TRUE(tray.started());
        QDir(xdg.config()).mkpath("Mirvelta");
        QFile settings(xdg.filePath("config/Mirvelta/Mirvelta.json"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(R"({"keepsHistory": false})");
        settings.close();
        startMirvelta(app, xdg);
    }
    void TearDown() override { stopMirvelta(app); }
    void key(const char *name)
    {
        xdotool({"key", name});
        QTest::qWait(200);
    }

    TrayHost tray;
    PrivateXdg xdg;
    QTemporaryDir scratch;
    QProcess app;
};

} // namespace

TEST_F(DeskRoad, ADeskOpensOnTheRegionAMarkIsCopiedAndAnUncopiedOneMakesClosingAsk)
{
    ASSERT_NO_FATAL_FAILURE(openMenuAndPress(downTo(MenuRow::edit, {"Return"}))); // 截图并编辑
    ASSERT_TRUE(QTest::qWaitFor(overlayShown, 10000)) << "no overlay";
    dragPointer(dragged.topLeft(), dragged.bottomRight() + QPoint(1, 1));
    QStringList desks;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(desks = windowsNamed(QStringLiteral("编辑台"))).isEmpty(); }, 10000))
        << "no desk opened";
    // Keys go to the desk once the window manager has given it the focus.
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusedWindow() == desks.first(); }, 10000)) << "the desk has no focus";
    const QRect window = geometryOf(desks.first());
    ASSERT_GE(window.width(), 960);

    // The picture sits in the middle of the view, a little above the window's centre.
    const QPoint middle = window.center();
    key("1"); // the rectangle
    dragPointer(middle + QPoint(-60, -40), middle + QPoint(40, 20));
    key("ctrl+c");
    ASSERT_TRUE(QTest::qWaitFor([] { return clipboardTargets().contains("image/png"); }, 10000))
        << "nothing on the clipboard";
    const QImage pasted = QImage::fromData(run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, 5000));
    ASSERT_EQ(pasted.size(), dragged.size());
    int changed = 0;
    for (int y = 0; y < pasted.height(); ++y)
        for (int x = 0; x < pasted.width(); ++x)
            changed += pasted.pixel(x, y) != backdrop;
    EXPECT_GT(changed, 100) << "the mark is not in the copy";
    EXPECT_FALSE(windowsNamed(QStringLiteral("编辑台")).isEmpty()) << "the desk closed after copying";

    // A second mark, never copied: Escape leaves the tool, the next closes, and the desk asks.
    dragPointer(middle + QPoint(-30, -30), middle + QPoint(30, 0));
    key("Escape");
    key("Escape");
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowsNamed(QStringLiteral("编辑台")).size() >= 2; }, 5000))
        << "closing did not ask";
    key("Escape"); // 取消
    EXPECT_TRUE(QTest::qWaitFor([] { return windowsNamed(QStringLiteral("编辑台")).size() == 1; }, 5000))
        << "the question stayed up or the desk closed";
    QTest::qWait(300); // and the desk stays
    EXPECT_EQ(windowsNamed(QStringLiteral("编辑台")).size(), 1);
}
