// The real app records as a person does: 录屏 from the status menu, an area dragged out, the bar's
// start, two seconds, its stop; the recording opens in its editor, and quitting then asks before it
// is dropped. Escape before the start drops the recording; quitting during one asks first and ends
// it before the app goes.
#include "../TrayDriver.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace TrayDriver;

namespace {

const QRect area(200, 200, 400, 300);

// The bar's window on the root: found by its title.
std::optional<QRect> barFrame()
{
    const QString info = QString::fromUtf8(run("xwininfo", {"-root", "-tree"}));
    static const QRegularExpression line(
        QStringLiteral(R"re("录屏": \("Mirvelta" "Mirvelta"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))re"));
    const auto m = line.match(info);
    if (!m.hasMatch())
        return std::nullopt;
    return QRect(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
}

bool barShown()
{
    return QString::fromUtf8(run("xdotool", {"search", "--onlyvisible", "--name", "^录屏$"})).trimmed().size() > 0;
}

bool editorShown()
{
    return QString::fromUtf8(run("xdotool", {"search", "--onlyvisible", "--name", "^录屏编辑$"})).trimmed().size() > 0;
}

// Whether the app has FFmpeg's codec library mapped: it opens it only when a recording needs it.
bool codecsMapped(const QProcess &app)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(app.processId()));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libavcodec.so");
}

// The start and stop buttons end the bar's row.
void clickLastButton()
{
    const std::optional<QRect> bar = barFrame();
    ASSERT_TRUE(bar) << "no recording bar";
    const QPoint at(bar->right() - 7 - 20, bar->center().y());
    xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

class RecordingRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        run("xsetroot", {"-solid", "#336699"});
        ASSERT_TRUE(tray.started());
        QDir(xdg.config()).mkpath("Mirvelta");
        QFile settings(xdg.filePath("config/Mirvelta/Mirvelta.json"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(QStringLiteral(R"({"destinationPath": "%1"})").arg(shots.path()).toUtf8());
        settings.close();
        ASSERT_NO_FATAL_FAILURE(startMirvelta(app, xdg));
    }
    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning)
            stopMirvelta(app);
        // The next app's icon is looked for only once this one's is gone.
        EXPECT_TRUE(QTest::qWaitFor([] { return !trayIconCentre(); }, 5000));
    }
    void chooseArea()
    {
        ASSERT_NO_FATAL_FAILURE(openMenuAndPress(downTo(MenuRow::record, {"Return"})));
        ASSERT_TRUE(QTest::qWaitFor([] { return visibleAppWindows() >= 2; }, 10000)) << "no overlay";
        QTest::qWait(300);
        dragPointer(area.topLeft(), area.bottomRight());
        ASSERT_TRUE(QTest::qWaitFor(barShown, 10000)) << "no recording bar";
        QTest::qWait(300);
    }
    // 退出 Mirvelta is the menu's last row; the question comes up as one more window, and its
    // default answer is 退出.
    void quitConfirmingTheQuestion()
    {
        const qsizetype before = visibleAppWindows();
        ASSERT_NO_FATAL_FAILURE(openMenuAndPress({"Up", "Return"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return visibleAppWindows() == before + 1; }, 5000)) << "no question";
        EXPECT_EQ(app.state(), QProcess::Running);
        QTest::qWait(300);
        xdotool({"key", "Return"});
        ASSERT_TRUE(app.waitForFinished(8000)) << "the app did not quit";
    }
    QStringList rawMovies() const
    {
        return QDir(xdg.filePath("cache/Mirvelta/Recordings")).entryList({"*.mov"}, QDir::Files);
    }

    TrayHost tray;
    PrivateXdg xdg;
    QTemporaryDir shots;
    QProcess app;
};

TEST_F(RecordingRoad, AnAreaRecordedFromTheMenuOpensInTheEditorAndIsNotLostUnasked)
{
    ASSERT_NO_FATAL_FAILURE(chooseArea());
    const QImage ready = QImage::fromData(run("import", {"-window", "root", "png:-"}, 10000));
    ready.save(QDir::temp().filePath("recording-bar-ready.png"));
    EXPECT_FALSE(codecsMapped(app)) << "FFmpeg was opened before anything was recorded";
    ASSERT_NO_FATAL_FAILURE(clickLastButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rawMovies().isEmpty(); }, 10000)) << "nothing is being recorded";
    EXPECT_TRUE(codecsMapped(app));
    QTest::qWait(2000);
    const QImage recording = QImage::fromData(run("import", {"-window", "root", "png:-"}, 10000));
    recording.save(QDir::temp().filePath("recording-bar-recording.png"));
    ASSERT_NO_FATAL_FAILURE(clickLastButton());

    ASSERT_TRUE(QTest::qWaitFor(editorShown, 15000)) << "no recording editor";
    EXPECT_FALSE(barShown());
    QTest::qWait(1000);
    const QImage editor = QImage::fromData(run("import", {"-window", "root", "png:-"}, 10000));
    editor.save(QDir::temp().filePath("recording-editor-app.png"));
    // The raw movie is the editor's until it closes; nothing was exported yet.
    ASSERT_EQ(rawMovies().size(), 1);
    EXPECT_TRUE(QDir(shots.path()).entryList(QDir::Files).isEmpty());

    // Quitting asks about the recording never exported, and drops it.
    ASSERT_NO_FATAL_FAILURE(quitConfirmingTheQuestion());
    EXPECT_TRUE(rawMovies().isEmpty());
}

TEST_F(RecordingRoad, EscapeBeforeTheStartDropsTheRecording)
{
    ASSERT_NO_FATAL_FAILURE(chooseArea());
    xdotool({"key", "Escape"});
    ASSERT_TRUE(QTest::qWaitFor([] { return !barShown(); }, 5000)) << "the bar stayed";
    EXPECT_TRUE(rawMovies().isEmpty());
    EXPECT_TRUE(QDir(shots.path()).entryList({"*.mov"}, QDir::Files).isEmpty());
}

TEST_F(RecordingRoad, QuittingDuringARecordingAsksAndEndsItBeforeTheAppGoes)
{
    ASSERT_NO_FATAL_FAILURE(chooseArea());
    ASSERT_NO_FATAL_FAILURE(clickLastButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rawMovies().isEmpty(); }, 10000)) << "nothing is being recorded";
    QTest::qWait(500);
    ASSERT_NO_FATAL_FAILURE(quitConfirmingTheQuestion());
    EXPECT_TRUE(rawMovies().isEmpty()) << "the unfinished movie was left behind";
    EXPECT_TRUE(QDir(shots.path()).entryList({"*.mov"}, QDir::Files).isEmpty());
}

} // namespace
