// recording_editor_bench [seconds]: writes a barcode clip at 1080p and at 4K (60 fps, a key frame a
// second) and measures the editor's preview on them: frames shown per second while playing outside
// and inside zoom ramps at the fullHD layout (on time and in all), the source conversion over a
// ramp, look change to the next frame through the editor model, and paused seeks to frames the
// player has not decoded. CPU seconds and the load average sit beside wall times: the machine may
// be shared.
#include "../BenchProcesses.h"
#include "ClipFixture.h"
#include "MoviePreviewPlayer.h"
#include "Recording/RecordingOptions.h"
#include "RecordingEditor/RecordingEditorModel.h"
#include "RecordingExport/MovieDecoder.h"
#include "RecordingExport/RecordingRenderer.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

namespace {

using BenchProcesses::cpuSeconds;
using BenchProcesses::percentile;
QString load() { return BenchProcesses::loadAverage(); }

// The look of the editor by default, at the preview's fullHD layout, with one zoom from 3 s to 4 s:
// its ramps run 2.3-3 s and 4-4.7 s.
std::shared_ptr<const RecordingRenderer> previewRenderer(QSize source)
{
    const RecordingLook look;
    const CanvasLayout layout = CanvasLayout::make(QSizeF(source), look, ExportResolution::fullHD);
    return std::make_shared<const RecordingRenderer>(
        std::make_shared<const RecordingScene>(RecordingScene::make(layout, look)),
        ZoomCamera({{3, 4, 2, QPointF(0.3, 0.4)}}, {}, {}));
}

bool seekAndWait(MoviePreviewPlayer &player, double t)
{
    bool done = false;
    player.seek(t, [&](bool finished) { done = finished; });
    return QTest::qWaitFor([&] { return done; }, 10000);
}

// Frames shown per second while playing from `from` for `seconds`: those that reach the surface
// while the clock is still within them, and all of them.
void playRate(MoviePreviewPlayer &player, const char *label, double from, double seconds)
{
    seekAndWait(player, from);
    int shown = 0;
    int onTime = 0;
    auto c = QObject::connect(&player, &PreviewPlayer::frameShown, [&] {
        ++shown;
        if (player.currentTime() - player.shownTime().value_or(-1) < 1.0 / 60)
            ++onTime;
    });
    const double cpu = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    player.play();
    QTest::qWait(int(seconds * 1000));
    player.pause();
    const double took = wall.nsecsElapsed() / 1e9;
    QObject::disconnect(c);
    std::printf("  preview %-14s %5.1f fps on time, %5.1f fps in all  (%d frames in %.2f s, cpu %.2f s, load %s)\n",
                label, onTime / took, shown / took, shown, took, cpuSeconds() - cpu, qPrintable(load()));
}

// The source conversion over the frames of one zoom ramp, at the sizes the renderer wants and at the
// sizes the player converts to: each new size sets up the scaler anew.
void rampConversion(const QString &clip, QSize size)
{
    MovieDecoder decoder;
    std::optional<MovieDecoder::Decoded> frame;
    if (decoder.open(clip))
        frame = decoder.frameAt(2.5);
    if (!frame) {
        std::printf("  no frame to convert\n");
        return;
    }
    const std::shared_ptr<const RecordingRenderer> renderer = previewRenderer(size);
    for (const bool rungs : {false, true}) {
        FrameConversion::Converter converter(0);
        const double cpu = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        int frames = 0;
        for (; frames < 42; ++frames) {
            const QSize wanted = renderer->workingSize(size, 2.3 + frames / 60.0);
            FrameConversion::toImage(converter, frame->frame.get(),
                                     rungs ? MoviePreviewPlayer::conversionSize(size, wanted) : wanted);
        }
        std::printf("  ramp conversion at %s: %.1f ms, %.1f cpu-ms a frame (load %s)\n",
                    rungs ? "the player's sizes" : "the wanted sizes", wall.nsecsElapsed() / 1e6 / frames,
                    (cpuSeconds() - cpu) * 1000 / frames, qPrintable(load()));
    }
}

void seeks(MoviePreviewPlayer &player, double length, int count)
{
    std::vector<double> times;
    QRandomGenerator random(7);
    const double cpu = cpuSeconds();
    for (int i = 0; i < count; ++i) {
        const double t = random.bounded(length - 0.1);
        QElapsedTimer wall;
        wall.start();
        if (!seekAndWait(player, t))
            std::printf("  seek to %.2f did not finish\n", t);
        times.push_back(wall.nsecsElapsed() / 1e6);
    }
    std::printf("  seek: p50 %.0f ms, p95 %.0f ms, max %.0f ms over %d seeks (cpu %.2f s in all, load %s)\n",
                percentile(times, 0.5), percentile(times, 0.95), percentile(times, 1), count, cpuSeconds() - cpu,
                qPrintable(load()));
}

// Look change in the model to the next frame on screen, for a change that keeps the scene and for
// one that rebuilds it.
void lookChanges(const QString &path, QSize size, double length)
{
    RecordedClip clip;
    clip.path = path;
    clip.pixelSize = QSizeF(size);
    clip.duration = length;
    MoviePreviewPlayer *player = nullptr;
    RecordingEditorModel::Services services;
    services.makePlayer = [&](const QString &p) {
        auto made = std::make_unique<MoviePreviewPlayer>(p);
        player = made.get();
        return made;
    };
    // The model deletes the raw movie when it goes: give it a copy.
    RecordingEditorModel model(
        clip, [] { return QtFuture::makeReadyFuture(std::optional<QString>()); }, nullptr, services);
    QSignalSpy refreshed(&model, &RecordingEditorModel::previewRefreshed);
    if (!refreshed.wait(10000))
        std::printf("  the preview was never built\n");
    model.seek(1.5, false);
    QTest::qWait(500);
    for (bool rebuild : {false, true}) {
        std::vector<double> times;
        const double cpu = cpuSeconds();
        for (int i = 0; i < 6; ++i) {
            RecordingLook look = model.look();
            if (rebuild)
                look.padding = i % 2 ? 0.1 : 0.12;
            else
                look.zoom.scale = i % 2 ? 2 : 2.5;
            bool shown = false;
            auto c = QObject::connect(player, &PreviewPlayer::frameShown, [&] { shown = true; });
            QElapsedTimer wall;
            wall.start();
            model.setLook(look);
            if (!QTest::qWaitFor([&] { return shown; }, 10000))
                std::printf("  no frame after a look change\n");
            times.push_back(wall.nsecsElapsed() / 1e6);
            QObject::disconnect(c);
            QTest::qWait(100);
        }
        std::printf("  look change (%s): p50 %.0f ms, max %.0f ms (cpu %.2f s for 6, load %s)\n",
                    rebuild ? "scene rebuilt, 60 ms wait included" : "scene kept, 16 ms wait included",
                    percentile(times, 0.5), percentile(times, 1), cpuSeconds() - cpu, qPrintable(load()));
    }
    model.close();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double length = argc > 1 ? std::atof(argv[1]) : 6;
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    for (const QSize size : {QSize(1920, 1080), QSize(3840, 2160)}) {
        const QString clip = dir.filePath(QStringLiteral("clip-%1.mov").arg(size.height()));
        ClipFixture::write(
            clip, {.width = size.width(), .height = size.height(), .fps = 60, .seconds = length, .soundTracks = 0});
        std::printf("%dx%d source, %.0f s at 60 fps\n", size.width(), size.height(), length);
        rampConversion(clip, size);
        {
            MoviePreviewPlayer player(clip);
            player.setRenderer(previewRenderer(size));
            playRate(player, "outside ramps", 0.3, 1.8);
            playRate(player, "inside ramps", 2.3, 0.7);
            playRate(player, "inside ramps", 4.0, 0.7);
            seeks(player, length, 20);
        }
        const QString copy = dir.filePath(QStringLiteral("copy.mov"));
        QFile::copy(clip, copy);
        lookChanges(copy, size, length);
    }
    return 0;
}
