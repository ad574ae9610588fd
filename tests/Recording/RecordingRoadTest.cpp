// The real app records as a person does: 录屏 from the status menu, an area dragged out, the bar's
// start, two seconds, its stop; the recording opens in its editor, and quitting then asks before it
// is dropped. Escape before the start drops the recording; quitting during one asks first and ends
// it before the app goes. A recording the app could not finish (killed) or was not asked about (a
// signal) is there at the next launch, offered back.
#include "../TrayDriver.h"
#include "TestEnvironment.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <QDir>
#include <QFile>
#include <QProcess>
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

// The dashed border's window, `reach` (8) larger than the area on every side: its top-left corner.
std::optional<QPoint> borderCorner()
{
    static const QRegularExpression line(
        QStringLiteral(R"re("Mirvelta": \("Mirvelta" "Mirvelta"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))re"));
    for (const auto &m : line.globalMatch(QString::fromUtf8(run("xwininfo", {"-root", "-tree"})))) {
        // The selection's corners may give the area a pixel less.
        if (std::abs(m.captured(1).toInt() - area.width() - 16) <= 1
            && std::abs(m.captured(2).toInt() - area.height() - 16) <= 1)
            return QPoint(m.captured(3).toInt(), m.captured(4).toInt());
    }
    return std::nullopt;
}

bool barShown() { return !visibleWindows({"--name", "^录屏$"}).isEmpty(); }

bool editorShown() { return !visibleWindows({"--name", "^录屏编辑$"}).isEmpty(); }

// Whether the app has FFmpeg's codec library mapped: it opens it only when a recording needs it.
bool codecsMapped(const QProcess &app)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(app.processId()));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libavcodec.so");
}

// The movie's length as ffprobe reads it.
double probedSeconds(const QString &movie)
{
    return run("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", movie}).trimmed().toDouble();
}

// What ffprobe reports while decoding every frame of the movie: nothing for one that plays to its end.
QString decodingErrors(const QString &movie)
{
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-count_frames", "-show_entries", "stream=nb_read_frames", movie});
    probe.waitForFinished(30000);
    return QString::fromUtf8(probe.readAllStandardError()).trimmed();
}

void screenshot(const QString &name)
{
    QImage::fromData(run("import", {"-window", "root", "png:-"}, 10000)).save(QDir::temp().filePath(name));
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
        // The recorder's summary of each recording is read from the app's log.
        ASSERT_NO_FATAL_FAILURE(startMirvelta(app, xdg, QProcess::SeparateChannels));
        ASSERT_TRUE(QTest::qWaitFor([] { return trayIconCentre().has_value(); }, 10000)) << "no tray icon";
        ASSERT_TRUE(screenSettles(QGuiApplication::primaryScreen()->geometry()));
        launchWindows = visibleAppWindows();
    }
    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning)
            stopMirvelta(app);
        std::cerr << appLog().toStdString();
        // The next app's icon is looked for only once this one's is gone.
        EXPECT_TRUE(QTest::qWaitFor([] { return !trayIconCentre(); }, 5000));
    }
    void chooseArea()
    {
        ASSERT_NO_FATAL_FAILURE(openMenuAndPress(downTo(MenuRow::record, {"Return"})));
        ASSERT_TRUE(QTest::qWaitFor(overlayShown, 10000)) << "no overlay";
        dragPointer(area.topLeft(), area.bottomRight());
        ASSERT_TRUE(QTest::qWaitFor(barShown, 10000)) << "no recording bar";
        ASSERT_TRUE(screenSettles(barFrame().value_or(QRect())));
    }
    // 退出 Mirvelta is the menu's last row; the question comes up as one more window, and its
    // default answer is 退出.
    void quitConfirmingTheQuestion()
    {
        const QStringList before = appWindows();
        ASSERT_NO_FATAL_FAILURE(openMenuAndPress({"Up", "Return"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return visibleAppWindows() == before.size() + 1; }, 5000)) << "no question";
        EXPECT_EQ(app.state(), QProcess::Running);
        ASSERT_TRUE(QTest::qWaitFor([&] { return aNewAppWindowHasTheFocus(before); }, 5000))
            << "the question has no focus";
        xdotool({"key", "Return"});
        ASSERT_TRUE(app.waitForFinished(8000)) << "the app did not quit";
    }
    // What the app wrote to its error output so far.
    QString appLog()
    {
        m_log += QString::fromUtf8(app.readAllStandardError());
        return m_log;
    }
    QString recordings() const { return xdg.filePath("cache/Mirvelta/Recordings"); }
    QStringList rawMovies() const { return QDir(recordings()).entryList({"*.mov"}, QDir::Files); }
    // Starts recording the area and lets it run for `ms`.
    void record(int ms)
    {
        ASSERT_NO_FATAL_FAILURE(chooseArea());
        ASSERT_NO_FATAL_FAILURE(clickLastButton());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !rawMovies().isEmpty(); }, 10000)) << "nothing is being recorded";
        QTest::qWait(ms);
    }
    // Starts the app again once the last one's icon is gone; the offer is one window more than a
    // launch shows.
    void relaunchUntilOffered()
    {
        ASSERT_TRUE(QTest::qWaitFor([] { return !trayIconCentre(); }, 5000));
        appLog();
        const QStringList before = appWindows();
        ASSERT_NO_FATAL_FAILURE(startMirvelta(app, xdg, QProcess::SeparateChannels));
        ASSERT_TRUE(QTest::qWaitFor([&] { return visibleAppWindows() == launchWindows + 1; }, 15000))
            << "no recording offered back";
        ASSERT_TRUE(QTest::qWaitFor([&] { return aNewAppWindowHasTheFocus(before); }, 5000))
            << "the offer has no focus";
    }

    ScopedEnv logging{"QT_LOGGING_RULES", "mirvelta.recording.info=true"};
    TrayHost tray;
    PrivateXdg xdg;
    qsizetype launchWindows = 0;
    QTemporaryDir shots;
    QProcess app;
    QString m_log;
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

// In a whole-screen recording the bar is on the recorded screen: pressing its stop is the user
// working the app, not a click to zoom onto. A click on the desktop is one.
TEST_F(RecordingRoad, PressesOnTheBarAreNotRecordedAsClicks)
{
    ASSERT_NO_FATAL_FAILURE(openMenuAndPress(
        downTo(MenuRow::wholeScreen, QStringList{"Right"} + downTo(MenuRow::wholeScreenRecord, {"Return"}))));
    ASSERT_TRUE(QTest::qWaitFor(barShown, 10000)) << "no recording bar";
    ASSERT_TRUE(screenSettles(barFrame().value_or(QRect())));
    const std::optional<QRect> ready = barFrame();
    ASSERT_NO_FATAL_FAILURE(clickLastButton());
    // The bar takes its recording look (time and stop) once the recorder runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return barFrame() && barFrame()->width() < ready->width() - 150; }, 15000))
        << "the recording never started";
    QTest::qWait(800);
    xdotool({"mousemove", "300", "300", "click", "1"});
    QTest::qWait(800);
    ASSERT_NO_FATAL_FAILURE(clickLastButton());
    ASSERT_TRUE(QTest::qWaitFor(editorShown, 15000)) << "no recording editor";
    static const QRegularExpression summary(QStringLiteral("recording finished: .* clicks: (\\d+)"));
    QRegularExpressionMatch found;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (found = summary.match(appLog())).hasMatch(); }, 5000));
    EXPECT_EQ(found.captured(1), QStringLiteral("1"));
}

// Before the start, a drag that begins on the dashed line or in the band just outside the area
// moves the area, also without a compositor (as here); one that begins further inside reaches the
// windows below and leaves the area where it was.
TEST_F(RecordingRoad, TheDashedLineAndTheBandOutsideItMoveTheArea)
{
    ASSERT_NO_FATAL_FAILURE(chooseArea());
    const std::optional<QPoint> start = borderCorner();
    ASSERT_TRUE(start) << "no dashed border";
    const int y = area.top() + 60; // clear of the handles
    // Pixels left of the area's left edge; negative is inside it.
    for (const int outside : {1, 2, 5, 7, -12}) {
        SCOPED_TRACE(outside);
        const QPoint from(area.left() - outside, y);
        dragPointer(from, from + QPoint(30, 20));
        const bool moves = outside > 0;
        if (moves) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return borderCorner() == *start + QPoint(30, 20); }, 5000))
                << "the area did not move";
            dragPointer(from + QPoint(30, 20), from);
            ASSERT_TRUE(QTest::qWaitFor([&] { return borderCorner() == start; }, 5000)) << "the area did not move back";
        } else {
            QTest::qWait(300); // time for the area to move, were it to
            ASSERT_EQ(borderCorner(), start);
        }
    }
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

namespace {

TEST_F(RecordingRoad, ARecordingCutOffByAKillIsOfferedBackAtTheNextLaunchAndOpensInTheEditor)
{
    ASSERT_NO_FATAL_FAILURE(record(3000));
    ::kill(pid_t(app.processId()), SIGKILL);
    ASSERT_TRUE(app.waitForFinished(5000));
    ASSERT_EQ(rawMovies().size(), 1);
    const QString movie = QDir(recordings()).filePath(rawMovies().first());
    // Everything but about the last second is in the file already.
    EXPECT_GE(probedSeconds(movie), 1.5);

    ASSERT_NO_FATAL_FAILURE(relaunchUntilOffered());
    screenshot("recording-offered-back.png");
    xdotool({"key", "Return"});
    ASSERT_TRUE(QTest::qWaitFor(editorShown, 15000)) << "the offered recording did not open";
    QTest::qWait(1000);
    screenshot("recording-offered-back-editor.png");
    // Cut after its last whole fragment, it plays to its end.
    EXPECT_EQ(decodingErrors(movie), QString());
    EXPECT_GE(probedSeconds(movie), 1.5);
    ASSERT_NO_FATAL_FAILURE(quitConfirmingTheQuestion());
    EXPECT_TRUE(rawMovies().isEmpty());
}

TEST_F(RecordingRoad, ASignalDuringARecordingFinishesItAndItIsOfferedBackUntilDiscarded)
{
    ASSERT_NO_FATAL_FAILURE(record(2000));
    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(5000)) << "the app did not quit";
    ASSERT_EQ(rawMovies().size(), 1);
    const QString movie = QDir(recordings()).filePath(rawMovies().first());
    // Finished, not cut off: it lasts until the signal.
    EXPECT_GE(probedSeconds(movie), 1.8);
    EXPECT_EQ(decodingErrors(movie), QString());
    EXPECT_TRUE(QFile::exists(movie.chopped(4) + ".json")) << "the clicks and cursor were not kept";

    // A signal while the offer is up: the app still quits, and the offer comes again.
    ASSERT_NO_FATAL_FAILURE(relaunchUntilOffered());
    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(5000)) << "the offer kept the app from quitting";
    EXPECT_EQ(rawMovies().size(), 1);
    ASSERT_NO_FATAL_FAILURE(relaunchUntilOffered());
    // 放弃 is the other button.
    xdotool({"key", "Tab", "space"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return QDir(recordings()).isEmpty(); }, 5000)) << "the recording stayed";
    EXPECT_FALSE(editorShown());
}

} // namespace
