// The real app beside a tray host: a person opens the status menu, picks copy or save, drags a
// region, sends it on from the editor, and another X client pastes the capture or the save folder
// holds it.
#include "../TrayDriver.h"
#include "TestEnvironment.h"

#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace TrayDriver;

namespace {

QStringList clipboardTargets()
{
    return QString::fromUtf8(run("xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"}, 2000))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

constexpr QRgb backdrop = 0xff3366cc;
const QRect dragged(200, 200, 200, 120);

class StatusMenuRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A known screen to capture.
        run("xsetroot", {"-solid", "#3366cc"});
        ASSERT_TRUE(tray.started());
    }
    void TearDown() override { stopApp(); }

public:
    void startApp(const QString &format, bool keepsHistory = false, const QString &moreSettings = {})
    {
        QDir(xdg.config()).mkpath("Mirvelta");
        QFile settings(xdg.filePath("config/Mirvelta/Mirvelta.json"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(QStringLiteral(R"({"destinationPath": "%1", "imageFormat": "%2", "keepsHistory": %3%4})")
                           .arg(shots.path(), format, keepsHistory ? "true" : "false", moreSettings)
                           .toUtf8());
        settings.close();
        startMirvelta(app, xdg);
    }
    void stopApp()
    {
        if (app.state() == QProcess::NotRunning)
            return;
        stopMirvelta(app);
        // The next app's icon is looked for only once this one's is gone.
        ASSERT_TRUE(QTest::qWaitFor([] { return !trayIconCentre(); }, 5000));
    }
    // Opens the status menu and picks the row `downs` rows down from the top.
    void pickRow(int downs)
    {
        QStringList keys;
        for (int i = 0; i < downs; ++i)
            keys << "Down";
        ASSERT_NO_FATAL_FAILURE(openMenuAndPress(keys << "Return"));
    }
    // Drags the region once the overlay covers the screen.
    void dragRegion(const QRect &dragged = ::dragged)
    {
        ASSERT_TRUE(QTest::qWaitFor(overlayShown, 10000)) << "no overlay";
        selecting = screenPixels(QGuiApplication::primaryScreen()->geometry());
        dragPointer(dragged.topLeft(), dragged.topLeft() + QPoint(dragged.width(), dragged.height()));
    }
    // The editor opens on the selection; its key sends the capture on.
    void sendFromEditor(const char *key)
    {
        ASSERT_TRUE(screenChangesAndSettles(QGuiApplication::primaryScreen()->geometry(), selecting))
            << "the editor did not come up";
        xdotool({"key", key});
    }

    // The screen while the region was being chosen.
    QImage selecting;

    TrayHost tray;
    PrivateXdg xdg;
    QTemporaryDir shots;
    QProcess app;
};

} // namespace

TEST_F(StatusMenuRoad, ARegionCopyIsPastedByAnotherClient)
{
    ASSERT_NO_FATAL_FAILURE(startApp("png"));
    ASSERT_NO_FATAL_FAILURE(pickRow(MenuRow::copy)); // 截图并复制
    ASSERT_NO_FATAL_FAILURE(dragRegion());
    ASSERT_NO_FATAL_FAILURE(sendFromEditor("Return"));
    ASSERT_TRUE(QTest::qWaitFor([] { return clipboardTargets().contains("image/png"); }, 10000))
        << "nothing on the clipboard";
    EXPECT_TRUE(clipboardTargets().contains("image/tiff"));
    for (const char *type : {"image/png", "image/tiff"}) {
        const QImage pasted = QImage::fromData(run("xclip", {"-selection", "clipboard", "-t", type, "-o"}, 5000));
        ASSERT_FALSE(pasted.isNull()) << type;
        EXPECT_EQ(pasted.size(), dragged.size()) << type;
        EXPECT_EQ(pasted.pixel(pasted.width() / 2, pasted.height() / 2), backdrop) << type;
    }
}

TEST_F(StatusMenuRoad, ARegionSaveWritesANamedFileInEachFormat)
{
    static const QRegularExpression name(QStringLiteral(R"(^截图 \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.\d{3}\.(\w+)$)"));
    const std::pair<const char *, const char *> formats[] = {{"png", "png"}, {"jpeg", "jpg"}, {"webp", "webp"}};
    for (const auto &[format, extension] : formats) {
        ASSERT_NO_FATAL_FAILURE(startApp(format));
        const auto before = QDir(shots.path()).entryList(QDir::Files).size();
        ASSERT_NO_FATAL_FAILURE(pickRow(MenuRow::save)); // 截图并保存
        ASSERT_NO_FATAL_FAILURE(dragRegion());
        ASSERT_NO_FATAL_FAILURE(sendFromEditor("space"));
        QStringList files;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                files = QDir(shots.path()).entryList(QDir::Files, QDir::Time);
                return files.size() > before;
            },
            10000))
            << format;
        const auto m = name.match(files.first());
        ASSERT_TRUE(m.hasMatch()) << files.first().toStdString();
        EXPECT_EQ(m.captured(1), QString::fromLatin1(extension));
        const QImage saved(QDir(shots.path()).filePath(files.first()));
        EXPECT_EQ(saved.size(), dragged.size()) << format;
        const QRgb centre = saved.pixel(saved.width() / 2, saved.height() / 2);
        EXPECT_NEAR(qRed(centre), qRed(backdrop), 6) << format;
        EXPECT_NEAR(qBlue(centre), qBlue(backdrop), 6) << format;
        ASSERT_NO_FATAL_FAILURE(stopApp());
    }
    // Only the three captures: no temporary file is left behind.
    EXPECT_EQ(QDir(shots.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST_F(StatusMenuRoad, TheWholeScreenIsCopiedFromTheSubmenuWithoutTheMenuInIt)
{
    ASSERT_NO_FATAL_FAILURE(startApp("png"));
    // 截取整屏's first entry is 复制到剪贴板.
    ASSERT_NO_FATAL_FAILURE(openMenuAndPress(downTo(MenuRow::wholeScreen, {"Right", "Return"})));
    ASSERT_TRUE(QTest::qWaitFor([] { return clipboardTargets().contains("image/png"); }, 10000))
        << "nothing on the clipboard";
    const QImage pasted = QImage::fromData(run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, 5000));
    ASSERT_FALSE(pasted.isNull());
    const QStringList screen = QString::fromUtf8(run("xdotool", {"getdisplaygeometry"})).split(QLatin1Char(' '));
    ASSERT_EQ(screen.size(), 2);
    EXPECT_EQ(pasted.size(), QSize(screen[0].toInt(), screen[1].toInt()));
    // Where the menu and its submenu were (below the tray at the top right), only the backdrop shows.
    const int right = pasted.width();
    for (QPoint p : {QPoint(right / 2, pasted.height() / 2), QPoint(right - 100, 60), QPoint(right - 270, 215)})
        EXPECT_EQ(pasted.pixel(p), backdrop) << p.x() << "," << p.y();
}

// A whole-screen copy goes to the history; after the screen has changed, the capture chosen from the
// recent captures is on the clipboard again, as it was taken.
TEST_F(StatusMenuRoad, ARecentCaptureIsCopiedAgainFromTheSubmenu)
{
    ASSERT_NO_FATAL_FAILURE(startApp("png", true));
    const QString historyFolder = xdg.filePath("data/Mirvelta/History");
    const auto stored = [&] { return QDir(historyFolder).entryList({"*.png"}, QDir::Files).size(); };
    ASSERT_NO_FATAL_FAILURE(openMenuAndPress(downTo(MenuRow::wholeScreen, {"Right", "Return"})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored() > 0; }, 10000)) << "not kept in the history";
    run("xsetroot", {"-solid", "#cc3333"});
    run("xclip", {"-selection", "clipboard", "-i", "/dev/null"});
    // 最近截图's only row is the capture.
    ASSERT_NO_FATAL_FAILURE(openMenuAndPress(downTo(MenuRow::recent, {"Right", "Return"})));
    ASSERT_TRUE(QTest::qWaitFor([] { return clipboardTargets().contains("image/png"); }, 10000))
        << "nothing on the clipboard";
    const QImage pasted = QImage::fromData(run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, 5000));
    ASSERT_FALSE(pasted.isNull());
    EXPECT_EQ(pasted.pixel(pasted.width() / 2, pasted.height() / 2), backdrop);
}

namespace {

qsizetype pinsShown() { return visibleWindows({"--name", "^钉图$"}).size(); }

// The leftmost of the app's visible windows that were not up among `before`: with the tray at the
// top right, the open submenu.
std::pair<QString, QRect> leftmostMenu(const QStringList &before)
{
    std::pair<QString, QRect> leftmost;
    static const QRegularExpression geometry(QStringLiteral(R"(Position: (\d+),(\d+).*\n\s*Geometry: (\d+)x(\d+))"));
    for (const QString &w : appWindows()) {
        const auto m = geometry.match(QString::fromUtf8(run("xdotool", {"getwindowgeometry", w})));
        if (before.contains(w) || !m.hasMatch())
            continue;
        const QRect r(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
        if (leftmost.first.isEmpty() || r.x() < leftmost.second.x())
            leftmost = {w, r};
    }
    return leftmost;
}

} // namespace

// Alt held on the open submenu keeps it open and turns its rows into pin rows: a click or Return
// then pins the capture instead of copying it, under a window manager that binds Alt+click itself.
TEST_F(StatusMenuRoad, ARecentCaptureIsPinnedWithAltHeld)
{
    ASSERT_NO_FATAL_FAILURE(startApp("png", true));
    const QString historyFolder = xdg.filePath("data/Mirvelta/History");
    ASSERT_NO_FATAL_FAILURE(openMenuAndPress(downTo(MenuRow::wholeScreen, {"Right", "Return"})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QDir(historyFolder).entryList({"*.png"}, QDir::Files).isEmpty(); }, 10000))
        << "not kept in the history";
    for (const bool click : {true, false}) {
        SCOPED_TRACE(click ? "Alt+click" : "Alt+Return");
        run("xclip", {"-selection", "clipboard", "-i", "/dev/null"});
        const qsizetype pins = pinsShown();
        const QStringList before = appWindows();
        ASSERT_NO_FATAL_FAILURE(openMenuAndPress(downTo(MenuRow::recent, {"Right"})));
        // The menu and its submenu.
        const auto opened = [&] {
            const QStringList now = appWindows();
            return std::count_if(now.begin(), now.end(), [&](const QString &w) { return !before.contains(w); });
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened() >= 2; }, 5000)) << "no submenu";
        const auto [submenu, frame] = leftmostMenu(before);
        ASSERT_FALSE(submenu.isEmpty()) << "no submenu";
        ASSERT_TRUE(screenSettles(frame));
        const QImage plain = screenPixels(frame);
        HeldKey alt("alt");
        EXPECT_TRUE(screenChangesAndSettles(frame, plain)) << "the rows did not follow the key";
        const bool openWithAlt = appWindows().contains(submenu);
        if (click)
            xdotool({"mousemove", QString::number(frame.center().x()), QString::number(frame.top() + 40), "click", "1"});
        else
            xdotool({"key", "Return"});
        alt.release();
        EXPECT_TRUE(openWithAlt) << "Alt closed the menu";
        EXPECT_TRUE(QTest::qWaitFor([&] { return pinsShown() == pins + 1; }, 10000)) << "not pinned";
        EXPECT_FALSE(clipboardTargets().contains("image/png")) << "copied instead of pinned";
    }
}

namespace {

// A window shows a known line, and 识别文字 is dragged over it with a margin on every side.
void recogniseKnownLine(StatusMenuRoad &road, QLabel &shown)
{
    ASSERT_NO_FATAL_FAILURE(showKnownLine(
        shown, QRect(dragged.topLeft() - QPoint(40, 0), QSize(dragged.width() + 300, dragged.height()))));
    run("xclip", {"-selection", "clipboard", "-i", "/dev/null"});
    ASSERT_NO_FATAL_FAILURE(road.pickRow(MenuRow::text)); // 识别文字
    ASSERT_NO_FATAL_FAILURE(road.dragRegion(shown.geometry().adjusted(10, 5, -10, -5)));
}

} // namespace

TEST_F(StatusMenuRoad, RecognisedTextOfARegionIsPastedByAnotherClient)
{
    QLabel shown(QStringLiteral("识别文字的测试"));
    ASSERT_NO_FATAL_FAILURE(startApp("png"));
    ASSERT_NO_FATAL_FAILURE(recogniseKnownLine(*this, shown));
    EXPECT_EQ(pastedText(60000), QStringLiteral("识别文字的测试"));
}

// With the window setting on, the text waits in its window until Ctrl+Enter copies it from there.
TEST_F(StatusMenuRoad, RecognisedTextOpensInItsWindowWhenAsked)
{
    QLabel shown(QStringLiteral("识别文字的测试"));
    ASSERT_NO_FATAL_FAILURE(startApp("png", false, R"(, "opensRecognizedText": true)"));
    ASSERT_NO_FATAL_FAILURE(recogniseKnownLine(*this, shown));
    QString window;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            window = visibleWindows({"--name", "识别出的文字"}).value(0);
            return !window.isEmpty();
        },
        60000))
        << "no text window";
    EXPECT_TRUE(pastedText(0).isEmpty());
    // Apart: a key chained after the window that it closes would leave its release unsent, and
    // held keys break the window manager for the tests after this one.
    xdotool({"windowactivate", "--sync", window});
    xdotool({"key", "ctrl+Return"});
    EXPECT_EQ(pastedText(10000), QStringLiteral("识别文字的测试"));
}
