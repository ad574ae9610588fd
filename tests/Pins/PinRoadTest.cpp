// The real app beside a tray host: a person pins a region from the status menu, moves the pin,
// zooms it with the wheel, copies it, and a screen capture taken meanwhile leaves the pin out;
// with three pins up, one is copied through its ring menu and another marked again in place.
#include "../TrayDriver.h"
#include "TestEnvironment.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>

using namespace TrayDriver;

namespace {

const QRect dragged(200, 200, 200, 120);

QImage grab(const QString &window)
{
    return QImage::fromData(run("import", {"-window", window, "png:-"}, 10000)).convertToFormat(QImage::Format_RGB32);
}

QStringList clipboardTargets()
{
    return QString::fromUtf8(run("xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"}, 2000))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Equal pixels inside `inset` of the edges, where the rounded corners and the rim do not reach.
int differing(const QImage &a, const QImage &b, int inset)
{
    int n = 0;
    for (int y = inset; y < a.height() - inset; ++y)
        for (int x = inset; x < a.width() - inset; ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

class PinRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A checked backdrop, so that a misplaced or scaled picture shows.
        run("xsetroot", {"-mod", "7", "5", "-fg", "#cc3333", "-bg", "#3366cc"});
        ASSERT_TRUE(tray.started());
        // Pins, bars and rings appear where they end instead of gliding there.
        qputenv("MIRVELTA_REDUCE_MOTION", "1");
        startMirvelta(app, xdg);
    }
    void TearDown() override
    {
        stopMirvelta(app);
        EXPECT_TRUE(QTest::qWaitFor([] { return !trayIconCentre(); }, 5000));
    }

    TrayHost tray;
    PrivateXdg xdg;
    QProcess app;
};

} // namespace

TEST_F(PinRoad, APinnedRegionFloatsMovesZoomsCopiesAndStaysOutOfCaptures)
{
    const QImage screen = grab("root");
    const QImage selection = screen.copy(dragged);

    ASSERT_NO_FATAL_FAILURE(openMenuAndPress(downTo(MenuRow::pin, {"Return"}))); // 截图并钉住
    ASSERT_TRUE(QTest::qWaitFor(overlayShown, 10000)) << "no overlay";
    dragPointer(dragged.topLeft(), dragged.topLeft() + QPoint(dragged.width(), dragged.height()));

    QString pin;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(pin = pinWindow()).isEmpty(); }, 10000)) << "no pin";
    (void)QTest::qWaitFor([&] { return geometryOf(pin) == dragged; }, 5000);
    EXPECT_EQ(geometryOf(pin), dragged);
    const QImage shown = grab(pin);
    ASSERT_EQ(shown.size(), dragged.size());
    EXPECT_EQ(differing(shown, selection, 12), 0);

    // Dragged by its middle.
    const QPoint middle = dragged.center();
    dragPointer(middle, middle + QPoint(100, 80));
    const QRect moved = dragged.translated(100, 80);
    ASSERT_TRUE(QTest::qWaitFor([&] { return geometryOf(pin) == moved; }, 5000)) << "not moved";

    // One wheel notch up: about 5 % larger, the top-left corner kept.
    xdotool({"mousemove", QString::number(moved.center().x()), QString::number(moved.center().y()), "click", "4"});
    const QRect zoomed(moved.topLeft(), QSize(qRound(200 * std::exp(0.05)), qRound(120 * std::exp(0.05))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return geometryOf(pin) == zoomed; }, 5000)) << "not zoomed";

    // Ctrl+C puts the capture, at its own size, on the clipboard.
    run("xclip", {"-selection", "clipboard", "-i", "/dev/null"});
    xdotool({"key", "ctrl+c"});
    ASSERT_TRUE(QTest::qWaitFor([] { return clipboardTargets().contains("image/png"); }, 10000))
        << "nothing on the clipboard";
    const QImage pasted = QImage::fromData(run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, 5000))
                              .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(pasted.size(), selection.size());
    EXPECT_EQ(differing(pasted, selection, 0), 0);

    // A whole-screen copy while the pin is up shows the backdrop where the pin is.
    run("xclip", {"-selection", "clipboard", "-i", "/dev/null"});
    ASSERT_NO_FATAL_FAILURE(openMenuAndPress(downTo(MenuRow::wholeScreen, {"Right", "Return"})));
    ASSERT_TRUE(QTest::qWaitFor([] { return clipboardTargets().contains("image/png"); }, 10000))
        << "nothing on the clipboard";
    const QImage whole = QImage::fromData(run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, 5000))
                             .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(whole.size(), screen.size());
    EXPECT_EQ(differing(whole.copy(zoomed), screen.copy(zoomed), 0), 0);
    EXPECT_FALSE(pinWindow().isEmpty()) << "the pin should be back after the capture";
}

namespace {

QList<QRect> pinFrames()
{
    QList<QRect> frames;
    for (const QString &w : visibleWindows({"--name", "^钉图$"}))
        frames << geometryOf(w);
    std::sort(frames.begin(), frames.end(), [](const QRect &a, const QRect &b) { return a.x() < b.x(); });
    return frames;
}

QString describe(const QList<QRect> &frames)
{
    QStringList out;
    for (const QRect &r : frames)
        out << QString("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    return out.join(' ');
}

QString windowAt(const QRect &frame)
{
    for (const QString &w : visibleWindows({"--name", "^钉图$"}))
        if (geometryOf(w) == frame)
            return w;
    return {};
}

QString panel(const char *name) { return visibleWindows({"--name", QString("^%1$").arg(name)}).value(0); }

void pinRegion(const QRect &r)
{
    const qsizetype before = pinFrames().size();
    ASSERT_NO_FATAL_FAILURE(openMenuAndPress(downTo(MenuRow::pin, {"Return"}))); // 截图并钉住
    ASSERT_TRUE(QTest::qWaitFor(overlayShown, 10000)) << "no overlay";
    dragPointer(r.topLeft(), r.topLeft() + QPoint(r.width(), r.height()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pinFrames().size() == before + 1; }, 10000)) << "no pin";
}

} // namespace

TEST_F(PinRoad, TheRingCopiesAPinAndAnEditShowsItsMark)
{
    const QImage screen = grab("root");
    const QRect a(100, 150, 200, 120), b(500, 200, 160, 100), c(300, 500, 240, 140);
    for (const QRect &r : {a, b, c})
        ASSERT_NO_FATAL_FAILURE(pinRegion(r));

    ASSERT_EQ(pinFrames(), (QList<QRect>{a, c, b})) << describe(pinFrames()).toStdString();

    // Resting on the first pin's head opens the ring; its copy disc, up and right, copies the pin.
    run("xclip", {"-selection", "clipboard", "-i", "/dev/null"});
    xdotool({"mousemove", "96", "146"});
    QString ring;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(ring = panel("pinRing")).isEmpty(); }, 5000)) << "no ring";
    const QRect around = geometryOf(ring);
    ASSERT_EQ(around.size(), QSize(190, 190));
    const QPoint copyDisc = around.topLeft() + QPoint(95 + 51, 95 - 51);
    xdotool({"mousemove", QString::number(copyDisc.x()), QString::number(copyDisc.y())});
    QTest::qWait(200);
    xdotool({"click", "1"});
    ASSERT_TRUE(QTest::qWaitFor([] { return clipboardTargets().contains("image/png"); }, 10000))
        << "nothing on the clipboard";
    EXPECT_TRUE(panel("pinRing").isEmpty());
    const QImage copied = QImage::fromData(run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, 5000))
                              .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(copied.size(), a.size());
    EXPECT_EQ(differing(copied, screen.copy(a), 0), 0);

    // Ctrl+E on the lowest pin, a rectangle dragged on it, Return: the mark is in the pin's pixels.
    const QRect middle = c;
    const QString lowest = windowAt(middle);
    xdotool({"mousemove", QString::number(middle.center().x()), QString::number(middle.center().y()), "click", "1"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusedWindow() == lowest; }, 5000)) << "the pin took no focus";
    xdotool({"key", "ctrl+e"});
    ASSERT_TRUE(QTest::qWaitFor([] { return !panel("pinEditorBar").isEmpty(); }, 5000)) << "no editor";
    dragPointer(middle.topLeft() + QPoint(20, 20), middle.topLeft() + QPoint(100, 80));
    xdotool({"key", "Return"});
    ASSERT_TRUE(QTest::qWaitFor([] { return panel("pinEditorBar").isEmpty(); }, 5000)) << "the edit did not end";
    xdotool({"mousemove", "1000", "900"});
    // The pin's hover look fades once the pointer leaves.
    ASSERT_TRUE(screenSettles(middle));
    const QString marked = windowAt(middle);
    ASSERT_FALSE(marked.isEmpty()) << "the pin moved: " << describe(pinFrames()).toStdString();
    const QImage edited = grab(marked);
    const QImage before = screen.copy(c);
    ASSERT_EQ(edited.size(), before.size());
    const QRgb side = edited.pixel(20, 50);
    EXPECT_NE(side, before.pixel(20, 50)) << "no mark where the rectangle's side is";
    EXPECT_GT(qRed(side), 150);
    EXPECT_LT(qGreen(side), 120);
    EXPECT_EQ(edited.pixel(60, 50), before.pixel(60, 50)) << "the inside stays as it was";
    EXPECT_EQ(differing(edited.copy(120, 20, 100, 100), before.copy(120, 20, 100, 100), 0), 0);
}

TEST_F(PinRoad, PinsTakenAwayByCapturesArrangeFromWhereTheyShow)
{
    const QRect a(100, 150, 200, 120), b(500, 200, 160, 100), c(300, 500, 240, 140);
    for (const QRect &r : {a, b, c})
        ASSERT_NO_FATAL_FAILURE(pinRegion(r));
    // Each capture takes the pins off the screen and puts them back; the window manager frames
    // them anew each time.
    for (int i = 0; i < 3; ++i) {
        run("xclip", {"-selection", "clipboard", "-i", "/dev/null"});
        ASSERT_NO_FATAL_FAILURE(openMenuAndPress(downTo(MenuRow::wholeScreen, {"Right", "Return"})));
        ASSERT_TRUE(QTest::qWaitFor([] { return clipboardTargets().contains("image/png"); }, 10000))
            << "nothing on the clipboard";
        ASSERT_TRUE(QTest::qWaitFor([] { return pinFrames().size() == 3; }, 5000)) << "the pins did not come back";
    }
    ASSERT_EQ(pinFrames(), (QList<QRect>{a, c, b})) << describe(pinFrames()).toStdString();

    // 整理钉图 → 横向排列: one row from the group's top-left corner, left edges in order, 20 apart.
    ASSERT_NO_FATAL_FAILURE(openMenuAndPress(downTo(MenuRow::arrangePins, {"Right", "Return"})));
    const QList<QRect> row = {QRect(100, 150, 200, 120), QRect(320, 150, 240, 140), QRect(580, 150, 160, 100)};
    EXPECT_TRUE(QTest::qWaitFor([&] { return pinFrames() == row; }, 5000)) << describe(pinFrames()).toStdString();
}
