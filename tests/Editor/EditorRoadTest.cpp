// The real app from its tray icon: a person drags a region, the editor opens on it in place, they
// draw with the editor's keys and the pointer, switch its look, and send the capture on (copied,
// saved, pinned or read as text) or throw it away.
#include "../TrayDriver.h"
#include "TestEnvironment.h"

#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace TrayDriver;

namespace {

constexpr QRgb backdrop = 0xff3366cc;
const QRect dragged(200, 200, 200, 120);

QStringList clipboardTargets()
{
    return QString::fromUtf8(run("xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"}, 2000))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QImage pastedImage()
{
    return QImage::fromData(run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, 5000));
}

// Distance from p to the segment a-b.
double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double t = std::clamp(QPointF::dotProduct(p - a, d) / QPointF::dotProduct(d, d), 0.0, 1.0);
    const QPointF q = a + t * d;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

class EditorRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        run("xsetroot", {"-solid", "#3366cc"});
        // Nothing of an earlier test on the clipboard.
        QFile text(shots.filePath("text.txt"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("nothing");
        text.close();
        run("xclip", {"-selection", "clipboard", text.fileName()});
        ASSERT_TRUE(tray.started());
        ASSERT_NO_FATAL_FAILURE(startApp());
    }
    void TearDown() override { stopMirvelta(app); }
    // `more`: further settings, each with a leading comma.
    void startApp(const QString &more = {})
    {
        QDir(xdg.config()).mkpath("Mirvelta");
        QFile settings(settingsFile());
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(
            QStringLiteral(R"({"destinationPath": "%1", "imageFormat": "png", "keepsHistory": false%2})")
                .arg(saved.path(), more)
                .toUtf8());
        settings.close();
        startMirvelta(app, xdg);
    }
    void restartApp(const QString &more = {})
    {
        stopMirvelta(app);
        // The next app's icon is looked for only once this one's is gone.
        ASSERT_TRUE(QTest::qWaitFor([] { return !trayIconCentre(); }, 5000));
        ASSERT_NO_FATAL_FAILURE(startApp(more));
    }
    QString settingsFile() const { return xdg.filePath("config/Mirvelta/Mirvelta.json"); }
    // The beautify style as the app stored it.
    QJsonObject storedLook() const
    {
        QFile settings(settingsFile());
        if (!settings.open(QIODevice::ReadOnly))
            return {};
        const QString look = QJsonDocument::fromJson(settings.readAll()).object().value("beautify").toString();
        return QJsonDocument::fromJson(look.toUtf8()).object();
    }
    // Picks a row of the status menu and drags the region; the editor then covers the screen.
    void selectRegion(int row, const QRect &region = dragged)
    {
        QStringList keys;
        for (int i = 0; i < row; ++i)
            keys << "Down";
        ASSERT_NO_FATAL_FAILURE(openMenuAndPress(keys << "Return"));
        ASSERT_TRUE(QTest::qWaitFor(overlayShown, 10000)) << "no overlay";
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QImage selecting = screenPixels(screen);
        dragPointer(region.topLeft(), region.topLeft() + QPoint(region.width(), region.height()));
        ASSERT_TRUE(screenChangesAndSettles(screen, selecting)) << "the editor did not come up";
    }
    void key(const char *name)
    {
        xdotool({"key", name});
        QTest::qWait(150);
    }

    TrayHost tray;
    PrivateXdg xdg;
    QTemporaryDir shots;
    QTemporaryDir saved;
    QProcess app;
};

} // namespace

TEST_F(EditorRoad, AnArrowDrawnInPlaceIsCopiedWithReturn)
{
    ASSERT_NO_FATAL_FAILURE(selectRegion(MenuRow::copy)); // 截图并复制
    key("4"); // the arrow
    const QPoint tail(230, 290), tip(370, 220);
    dragPointer(tail, tip);
    key("Return");
    ASSERT_TRUE(QTest::qWaitFor([] { return clipboardTargets().contains("image/png"); }, 10000))
        << "nothing on the clipboard";
    const QImage pasted = pastedImage();
    ASSERT_EQ(pasted.size(), dragged.size());
    // Every changed pixel lies along the arrow, and the arrow changed the pixels along its length.
    const QPointF a = tail - dragged.topLeft(), b = tip - dragged.topLeft();
    int changed = 0;
    for (int y = 0; y < pasted.height(); ++y) {
        for (int x = 0; x < pasted.width(); ++x) {
            if (pasted.pixel(x, y) == backdrop)
                continue;
            ++changed;
            ASSERT_LT(distanceToSegment(QPointF(x + 0.5, y + 0.5), a, b), 16) << x << "," << y;
        }
    }
    EXPECT_GT(changed, 100);
    for (double t : {0.2, 0.5, 0.8}) {
        const QPointF p = a + t * (b - a);
        EXPECT_NE(pasted.pixel(p.toPoint()), backdrop) << t;
    }
}

TEST_F(EditorRoad, SpaceSavesTheCaptureWithItsMark)
{
    ASSERT_NO_FATAL_FAILURE(selectRegion(MenuRow::save)); // 截图并保存
    key("1"); // the rectangle
    dragPointer(QPoint(240, 230), QPoint(340, 290));
    key("space");
    QStringList files;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            files = QDir(saved.path()).entryList(QDir::Files);
            return !files.isEmpty();
        },
        10000))
        << "no file saved";
    const QImage image(QDir(saved.path()).filePath(files.first()));
    ASSERT_EQ(image.size(), dragged.size());
    // The rectangle's left edge is drawn; its inside and the corner outside it are not.
    EXPECT_NE(image.pixel(40, 60), backdrop);
    EXPECT_EQ(image.pixel(90, 60), backdrop);
    EXPECT_EQ(image.pixel(5, 5), backdrop);
}

TEST_F(EditorRoad, EscapeThrowsTheCaptureAway)
{
    ASSERT_NO_FATAL_FAILURE(selectRegion(MenuRow::copy));
    key("1");
    dragPointer(QPoint(240, 230), QPoint(340, 290));
    key("Escape");
    ASSERT_TRUE(QTest::qWaitFor([] { return visibleAppWindows() <= 1; }, 5000)) << "the editor stayed up";
    QTest::qWait(500); // nothing may arrive late either
    EXPECT_FALSE(clipboardTargets().contains("image/png"));
    EXPECT_TRUE(QDir(saved.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(EditorRoad, TextTypedUnderTheKeyboardGrabIsKept)
{
    ASSERT_NO_FATAL_FAILURE(selectRegion(MenuRow::copy));
    key("7"); // the text tool
    const QImage before = screenPixels(dragged);
    xdotool({"mousemove", "230", "260", "click", "1"});
    ASSERT_TRUE(screenChangesAndSettles(dragged, before)) << "no text field";
    xdotool({"type", "--delay", "60", "Hi"});
    key("Return"); // ends the typing
    key("Return"); // copies
    ASSERT_TRUE(QTest::qWaitFor([] { return clipboardTargets().contains("image/png"); }, 10000))
        << "nothing on the clipboard";
    const QImage pasted = pastedImage();
    ASSERT_EQ(pasted.size(), dragged.size());
    // The letters are drawn right of the click and nowhere far from it.
    int changed = 0;
    for (int y = 0; y < pasted.height(); ++y) {
        for (int x = 0; x < pasted.width(); ++x) {
            if (pasted.pixel(x, y) == backdrop)
                continue;
            ++changed;
            ASSERT_TRUE(QRect(26, 40, 80, 40).contains(x, y)) << x << "," << y;
        }
    }
    EXPECT_GT(changed, 20);
}

TEST_F(EditorRoad, TPinsTheCaptureWhereItWasSelected)
{
    ASSERT_NO_FATAL_FAILURE(selectRegion(MenuRow::copy));
    key("t");
    QString pin;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(pin = pinWindow()).isEmpty(); }, 10000)) << "no pin";
    ASSERT_TRUE(QTest::qWaitFor([&] { return geometryOf(pin) == dragged; }, 5000)) << "the pin is not where the selection was";
    const QImage shown =
        QImage::fromData(run("import", {"-window", pin, "png:-"}, 10000)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), dragged.size());
    EXPECT_EQ(shown.pixel(dragged.width() / 2, dragged.height() / 2), backdrop);
    EXPECT_FALSE(clipboardTargets().contains("image/png"));
}

// O reads the selection's text: copied, or shown in its window when the setting asks for that.
TEST_F(EditorRoad, OGivesTheSelectionsTextCopiedOrInItsWindow)
{
    QLabel shown(QStringLiteral("识别文字的测试"));
    ASSERT_NO_FATAL_FAILURE(showKnownLine(
        shown, QRect(dragged.topLeft() - QPoint(40, 0), QSize(dragged.width() + 300, dragged.height()))));
    const QRect region = shown.geometry().adjusted(10, 5, -10, -5);
    for (const bool inWindow : {false, true}) {
        SCOPED_TRACE(inWindow ? "in its window" : "copied");
        if (inWindow)
            ASSERT_NO_FATAL_FAILURE(restartApp(R"(, "opensRecognizedText": true)"));
        run("xclip", {"-selection", "clipboard", "-i", "/dev/null"});
        ASSERT_NO_FATAL_FAILURE(selectRegion(MenuRow::copy, region));
        key("o");
        if (!inWindow) {
            EXPECT_EQ(pastedText(60000), QStringLiteral("识别文字的测试"));
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                return !visibleWindows({"--name", "识别出的文字"}).isEmpty();
            },
            60000))
            << "no text window";
        EXPECT_TRUE(pastedText(0).isEmpty());
    }
}

// F and B switch the stored look from the editor, and the copy then wears it.
TEST_F(EditorRoad, FAndBSwitchTheStoredLookAndTheCopyIsDressed)
{
    const struct {
        const char *key;
        const char *flag;
    } cases[] = {{"f", "frameOn"}, {"b", "backgroundOn"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        if (c.key != cases[0].key)
            ASSERT_NO_FATAL_FAILURE(restartApp());
        run("xclip", {"-selection", "clipboard", "-i", "/dev/null"});
        ASSERT_NO_FATAL_FAILURE(selectRegion(MenuRow::copy));
        key(c.key);
        ASSERT_TRUE(QTest::qWaitFor([&] { return storedLook().value(c.flag).toBool(); }, 5000)) << "not stored";
        key(c.key);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !storedLook().value(c.flag).toBool(); }, 5000)) << "not switched back";
        key(c.key);
        ASSERT_TRUE(QTest::qWaitFor([&] { return storedLook().value(c.flag).toBool(); }, 5000));
        key("Return");
        ASSERT_TRUE(QTest::qWaitFor([] { return clipboardTargets().contains("image/png"); }, 10000))
            << "nothing on the clipboard";
        const QImage pasted = pastedImage();
        // Dressed: the capture sits inside a larger picture, which is not all the capture's colour.
        EXPECT_GT(pasted.width(), dragged.width());
        EXPECT_GT(pasted.height(), dragged.height());
        EXPECT_NE(pasted.pixel(2, 2), backdrop);
    }
}
