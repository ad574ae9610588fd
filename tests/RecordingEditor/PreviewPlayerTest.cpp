#include "ClipFixture.h"
#include "Eventually.h"
#include "MoviePreviewPlayer.h"
#include "PrivatePulseServer.h"
#include "RecordingEditor/RecordingEditorModel.h"
#include "TestEnvironment.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <set>
#include <utility>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

constexpr int fps = 30;

// One barcode clip with a tone for every test, and one without sound: frame k shows k.
const QString &fixture(int soundTracks = 1)
{
    static QTemporaryDir dir;
    static std::map<int, QString> paths;
    QString &path = paths[soundTracks];
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("barcode-%1.mov").arg(soundTracks));
        ClipFixture::write(path, {.width = 320, .height = 180, .fps = fps, .seconds = 6, .soundTracks = soundTracks});
    }
    return path;
}

int shownIndex(const QImage &frame) { return ClipFixture::readBarcode(frame, frame.rect()); }

// Seeks and waits until the frame is shown; the index it shows.
int seekAndRead(MoviePreviewPlayer &player, double t)
{
    QImage shown;
    auto connection = QObject::connect(&player, &PreviewPlayer::frameShown, [&](const QImage &f) { shown = f; });
    bool done = false;
    player.seek(t, [&](bool finished) { done = finished; });
    const bool arrived = QTest::qWaitFor([&] { return done; }, 5000);
    QObject::disconnect(connection);
    return arrived && !shown.isNull() ? shownIndex(shown) : -1;
}

double movieDuration(const QString &path)
{
    AVFormatContext *c = nullptr;
    if (avformat_open_input(&c, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return -1;
    avformat_find_stream_info(c, nullptr);
    const double d = double(c->duration) / AV_TIME_BASE;
    avformat_close_input(&c);
    return d;
}

} // namespace

TEST(PreviewPlayer, ExactSeekShowsTheFrameAtOrBeforeTheTime)
{
    MoviePreviewPlayer player(fixture());
    ASSERT_NEAR(player.duration(), 6, 0.05);
    struct Case {
        double t;
        int index;
    };
    // Between key frames (one a second), at a frame's own time, at the start and past the end.
    for (const Case c : {Case{1.51, 45}, Case{2.0 + 1.0 / fps, 61}, Case{4.99, 149}, Case{0, 0}, Case{9, 179}}) {
        EXPECT_EQ(seekAndRead(player, c.t), c.index) << c.t;
        EXPECT_DOUBLE_EQ(player.shownTime().value_or(-1), std::min(c.t, player.duration())) << c.t;
    }
}

// A zoom ramp over a 4K source asks for a new shrink every frame: the conversion takes a few sizes
// instead, never smaller than asked nor so much larger that the renderer shrinks it once more.
TEST(PreviewPlayer, ShrunkFramesComeInAFewSizes)
{
    const QSize source(3840, 2160);
    EXPECT_EQ(MoviePreviewPlayer::conversionSize(source, source), source);
    EXPECT_EQ(MoviePreviewPlayer::conversionSize(QSize(1280, 720), QSize(1600, 900)), QSize(1600, 900));
    std::set<int> widths;
    for (int w = 1600; w < 3456; w += 7) {
        const QSize wanted(w, (w * 9 + 15) / 16);
        const QSize got = MoviePreviewPlayer::conversionSize(source, wanted);
        ASSERT_GE(got.width(), wanted.width()) << w;
        ASSERT_GE(got.height(), wanted.height()) << w;
        ASSERT_LE(got.width(), source.width()) << w;
        ASSERT_GT(double(wanted.width()) / got.width(), 0.9) << w;
        widths.insert(got.width());
    }
    EXPECT_LE(widths.size(), 10u);
}

TEST(PreviewPlayer, NewRendererRedrawsThePausedFrameWithoutDecoding)
{
    MoviePreviewPlayer player(fixture());
    // The decoder reads ahead from the start, and again after the seek: the count is still only
    // once both are done.
    ASSERT_EVENTUALLY_EQ(player.decodedFrames(), MoviePreviewPlayer::readAhead);
    ASSERT_EQ(seekAndRead(player, 2.5), 75);
    ASSERT_EVENTUALLY_EQ(player.decodedFrames(), 1 + 2 * MoviePreviewPlayer::readAhead);
    const int decoded = player.decodedFrames();
    QSignalSpy shown(&player, &PreviewPlayer::frameShown);
    player.setRenderer(nullptr);
    ASSERT_EVENTUALLY_EQ(shown.count(), 1);
    EXPECT_EQ(seekAndRead(player, 2.51), 75);
    EXPECT_EQ(player.decodedFrames(), decoded);
}

TEST(PreviewPlayer, PlaybackKeepsTimeWithinAFrame)
{
    MoviePreviewPlayer player(fixture());
    ASSERT_EQ(seekAndRead(player, 0.5), 15);
    QImage last;
    QObject::connect(&player, &PreviewPlayer::frameShown, [&](const QImage &f) { last = f; });
    // While the decoder falls behind (a starved machine) the clock waits for it, as any player's
    // does; the time spent waiting is not played.
    QElapsedTimer waiting;
    qint64 waitedMs = 0;
    QObject::connect(&player, &PreviewPlayer::statusChanged, [&](PreviewPlayer::Status status) {
        if (status == PreviewPlayer::Status::waiting)
            waiting.start();
        else if (waiting.isValid())
            waitedMs += std::exchange(waiting, QElapsedTimer()).elapsed();
    });
    QElapsedTimer sincePlay; // CLOCK_MONOTONIC on Linux
    player.play();
    sincePlay.start();
    QTest::qWait(5000 - 600);
    const double t = player.currentTime();
    const double elapsed = double(sincePlay.elapsed()) / 1000.0;
    const double played = elapsed - double(waitedMs + (waiting.isValid() ? waiting.elapsed() : 0)) / 1000.0;
    EXPECT_GT(played, 1);
    EXPECT_NEAR(t, 0.5 + played, 1.0 / fps);
    // The frame shown last is the one due a moment ago (one frame, plus one being drawn).
    EXPECT_NEAR(shownIndex(last), std::floor(t * fps), 2);
    EXPECT_EQ(player.status(), PreviewPlayer::Status::playing);
}

// With a sound device the heard sound keeps the clock and the picture follows it; a silent clip
// plays by the wall clock.
TEST(PreviewPlayer, PictureFollowsTheSoundHeard)
{
    PrivatePulseServer pulse;
    ASSERT_TRUE(pulse.running()) << "no sound server: " << pulse.errors().toStdString();
    MoviePreviewPlayer player(fixture(2));
    ASSERT_EQ(seekAndRead(player, 0.5), 15);
    std::vector<std::pair<int, double>> shown; // index, sound time when shown
    QObject::connect(&player, &PreviewPlayer::frameShown, [&](const QImage &f) {
        if (const std::optional<double> heard = player.soundTime())
            shown.emplace_back(shownIndex(f), *heard);
    });
    QElapsedTimer wall;
    player.play();
    wall.start();
    QTest::qWait(3000);
    const std::optional<double> heard = player.soundTime();
    ASSERT_TRUE(heard) << pulse.errors().toStdString();
    // A null sink on a busy machine starts late and plays in bursts, never ahead of real time.
    EXPECT_GT(*heard - 0.5, 1);
    EXPECT_LT(*heard - 0.5, wall.nsecsElapsed() / 1e9 + 0.1);
    // A starved machine skips frames to keep up; still most of the heard span is shown.
    ASSERT_GT(double(shown.size()), 0.5 * (*heard - 0.5) * fps);
    // Nearly every frame within a frame and a half of the sound; a starved machine may show the odd
    // one late, never one ahead of what is heard, and never drifts away.
    size_t close = 0, late = 0;
    for (const auto &[index, at] : shown) {
        EXPECT_LT(index + 0.5 - at * fps, 4) << at;
        late += at * fps - (index + 0.5) >= 4 ? 1 : 0;
        close += std::abs(index + 0.5 - at * fps) <= 1.5 ? 1 : 0;
    }
    EXPECT_LE(double(late), 0.05 * double(shown.size()));
    EXPECT_NEAR(shown.back().first + 0.5, shown.back().second * fps, 4);
    EXPECT_GE(double(close), 0.9 * double(shown.size()));
    player.pause();
    EXPECT_FALSE(player.soundTime());
}

TEST(PreviewPlayer, SilentClipPlaysByTheWallClock)
{
    PrivatePulseServer pulse;
    ASSERT_TRUE(pulse.running()) << "no sound server: " << pulse.errors().toStdString();
    MoviePreviewPlayer player(fixture(0));
    ASSERT_EQ(seekAndRead(player, 0.5), 15);
    QElapsedTimer wall;
    player.play();
    wall.start();
    QTest::qWait(1500);
    EXPECT_NEAR(player.currentTime(), 0.5 + wall.nsecsElapsed() / 1e9, 1.0 / fps);
    EXPECT_FALSE(player.soundTime());
}

TEST(PreviewPlayer, StopsAtTheForwardEnd)
{
    MoviePreviewPlayer player(fixture());
    ASSERT_EQ(seekAndRead(player, 0.8), 24);
    player.setForwardEnd(1.2);
    QSignalSpy ended(&player, &PreviewPlayer::reachedEnd);
    QImage last;
    QObject::connect(&player, &PreviewPlayer::frameShown, [&](const QImage &f) { last = f; });
    player.play();
    ASSERT_EVENTUALLY_EQ(ended.count(), 1, 3000);
    EXPECT_EQ(player.rate(), 0);
    EXPECT_DOUBLE_EQ(player.currentTime(), 1.2);
    ASSERT_EVENTUALLY_EQ(shownIndex(last), 36);
}

// The model over the real player: trim limits hold while playing, and an export of the trimmed
// range lands in the save folder under a new name when the first is taken, without temporaries.
// A cancelled filmstrip or frame request stops decoding where it is asked: between frames and
// inside the decoding towards a frame, a key interval away.
TEST(RecordingEditorOnMovie, CancelledFrameRequestsStopDecoding)
{
    int asked = 0;
    const auto cancelledAfter = [&asked](int answers) {
        asked = 0;
        return [&asked, answers] { return ++asked > answers; };
    };
    const QImage single = RecordingEditorModel::generateSingleFrame(fixture(), 5.9, 320);
    ASSERT_FALSE(single.isNull());
    EXPECT_EQ(shownIndex(single), 177);
    EXPECT_TRUE(RecordingEditorModel::generateSingleFrame(fixture(), 5.9, 320, cancelledAfter(3)).isNull());
    EXPECT_EQ(asked, 4);

    const QList<QImage> strip = RecordingEditorModel::generateFilmstripFrames(fixture(), 6);
    ASSERT_EQ(strip.size(), RecordingEditorModel::filmstripCount);
    EXPECT_TRUE(std::none_of(strip.begin(), strip.end(), [](const QImage &f) { return f.isNull(); }));
    EXPECT_TRUE(RecordingEditorModel::generateFilmstripFrames(fixture(), 6, cancelledAfter(0)).isEmpty());
    EXPECT_EQ(asked, 1);
    // Cancelled once the first frame is in: that frame comes back, nothing more is decoded.
    const QList<QImage> first = RecordingEditorModel::generateFilmstripFrames(fixture(), 6, cancelledAfter(2));
    ASSERT_EQ(first.size(), 1);
    EXPECT_FALSE(first[0].isNull());
    EXPECT_EQ(asked, 3);
}

TEST(RecordingEditorOnMovie, PlaysWithinTheTrimAndExportsIt)
{
    PrivateXdg xdg(PrivateXdg::thisProcess);
    QTemporaryDir dir;
    RecordedClip clip;
    clip.path = dir.filePath(QStringLiteral("raw.mov"));
    ASSERT_TRUE(QFile::copy(fixture(), clip.path));
    clip.pixelSize = QSizeF(320, 180);
    clip.duration = 6;
    const QString folder = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(folder);
    QStringList exported;
    RecordingEditorModel model(
        clip, [folder] { return QtFuture::makeReadyFuture(std::optional<QString>(folder)); },
        [&](const QString &file) { exported << file; });
    RecordingLook look = model.look();
    look.resolution = ExportResolution::hd;
    model.setLook(look);
    QSignalSpy refreshed(&model, &RecordingEditorModel::previewRefreshed);
    ASSERT_EVENTUALLY(refreshed.count() >= 1, 5000);

    model.setTrimStart(1);
    model.setTrimEnd(2);
    model.togglePlay();
    ASSERT_EVENTUALLY(model.isPlaying(), 3000);
    ASSERT_EVENTUALLY(!model.isPlaying(), 4000);
    EXPECT_DOUBLE_EQ(model.currentTime(), 2);
    ASSERT_EVENTUALLY_EQ(model.filmstrip().size(), 16, 5000);

    EXPECT_TRUE(model.hasChangesSinceExport());
    for (int round = 0; round < 2; ++round) {
        model.exportMovie(false);
        EXPECT_TRUE(model.isChoosingDestination() || model.isExporting());
        ASSERT_EVENTUALLY(!model.isExporting() && !model.isChoosingDestination(), 60000);
    }
    ASSERT_EQ(exported.size(), 2);
    EXPECT_NE(exported[0], exported[1]);
    EXPECT_EQ(model.exportedFile(), exported[1]);
    EXPECT_FALSE(model.hasChangesSinceExport());
    EXPECT_NEAR(movieDuration(exported[0]), 1, 0.05);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // A cancelled export and a close while one runs: nothing left behind, the raw movie deleted
    // only once the export has stopped.
    model.exportMovie(false);
    ASSERT_EVENTUALLY(model.isExporting());
    // Progress reported after the cancel is dropped: the only change left is to none.
    QList<std::optional<double>> progressAfterCancel;
    const auto watching = QObject::connect(&model, &RecordingEditorModel::exportProgressChanged,
                                           [&] { progressAfterCancel << model.exportProgress(); });
    model.cancelExport();
    ASSERT_EVENTUALLY(!model.isExporting(), 10000);
    QObject::disconnect(watching);
    EXPECT_EQ(progressAfterCancel, QList<std::optional<double>>{std::nullopt});
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
    model.exportMovie(false);
    ASSERT_EVENTUALLY(model.isExporting());
    const QFuture<void> running = model.runningExport();
    model.close();
    EXPECT_TRUE(QFile::exists(clip.path));
    ASSERT_EVENTUALLY(running.isFinished(), 10000);
    EXPECT_FALSE(QFile::exists(clip.path));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
    EXPECT_EQ(exported.size(), 2);
}
