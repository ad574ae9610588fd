// export_bench [seconds] [only]: writes a barcode clip at 1080p and at 4K, exports it at every size with
// backdrop and zoom on and off (each export in a child process, so its peak memory is its own),
// and times the compositor alone on sharp and smeared frames. `only` keeps the exports whose label
// ("1080p fullHD on") contains it. CPU seconds sit beside wall seconds: the machine may be shared.
#include "ClipFixture.h"
#include "RecordingExport/MovieExport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Three zooms over ten seconds, on fixed points so no pointer track is needed.
ZoomCamera zooms()
{
    return ZoomCamera(
        {{1.5, 3, 2, QPointF(0.3, 0.3)}, {4.5, 6, 2.5, QPointF(0.7, 0.6)}, {7.5, 9, 2, QPointF(0.5, 0.5)}}, {}, {});
}

RecordingRenderer rendererFor(QSize source, ExportResolution resolution, bool styled)
{
    RecordingLook look;
    if (!styled)
        look.background = QStringLiteral("none");
    const CanvasLayout layout = CanvasLayout::make(QSizeF(source), look, resolution);
    return RecordingRenderer(std::make_shared<RecordingScene>(RecordingScene::make(layout, look)),
                             styled ? zooms() : ZoomCamera());
}

void exportOnce(const QString &clip, QSize source, double seconds, ExportResolution resolution, bool styled,
                const QString &to)
{
    const RecordingRenderer renderer = rendererFor(source, resolution, styled);
    MovieExport exporter;
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = cpuSeconds();
    exporter.run(clip, std::nullopt, renderer, to, {});
    const double took = double(timer.nsecsElapsed()) / 1e9, cpu = cpuSeconds() - cpuBefore;
    const MovieExport::Timings t = exporter.timings();
    const int frames = int(std::ceil(seconds * 60));
    std::printf(
        "%-5s %-8s %-4s canvas %4dx%-4d  %6.2fx real time  (%5.1f s, cpu %5.1f s)  encoder alone %6.1f fps = %5.2fx"
        "  | per frame ms: decode %.2f in %.2f compose %.2f out %.2f encode %.2f; sound %.2f s\n",
        source.height() > 1080 ? "4K" : "1080p", qPrintable(resolution.rawValue()), styled ? "on" : "off",
        renderer.canvasSize().width(), renderer.canvasSize().height(), seconds / took, took, cpu,
        frames / (t.convertOut + t.encode), frames / (t.convertOut + t.encode) / 60, 1000 * t.decode / frames,
        1000 * t.convertIn / frames, 1000 * t.compose / frames, 1000 * t.convertOut / frames, 1000 * t.encode / frames,
        t.audio);
    std::fflush(stdout);
}

// Runs `work` in a child and reports the child's peak resident memory.
template <typename F> void inChild(F work)
{
    const pid_t child = fork();
    if (child == 0) {
        work();
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    std::printf("      peak memory %.0f MB%s\n", double(usage.ru_maxrss) / 1024.0, status == 0 ? "" : "  (FAILED)");
    std::fflush(stdout);
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[size_t(std::min<double>(double(v.size() - 1), p * double(v.size())))];
}

void composeCosts(QSize source)
{
    const RecordingRenderer r = rendererFor(source, ExportResolution::fullHD, true);
    const QImage frame = ClipFixture::barcode(source, 341);
    double cpu = 0;
    auto measure = [&](double from, int count) {
        std::vector<double> ms;
        const double cpuBefore = cpuSeconds();
        for (int i = 0; i < count; ++i) {
            QElapsedTimer timer;
            timer.start();
            (void)r.renderFrame(frame, from + i / 60.0);
            ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        cpu = 1000 * (cpuSeconds() - cpuBefore) / count;
        return ms;
    };
    // To look at: export_bench <seconds> <folder> writes a held and a ramping frame there.
    if (const QByteArray folder = qgetenv("EXPORT_BENCH_FRAMES"); !folder.isEmpty()) {
        r.renderFrame(frame, 2).save(QString::fromLocal8Bit(folder) + "/held.png");
        r.renderFrame(frame, 0.85).save(QString::fromLocal8Bit(folder) + "/ramp.png");
    }
    // Held zoom (sharp) and the ramp into the first zoom (smeared).
    const std::vector<double> sharp = measure(2, 40);
    const double sharpCpu = cpu;
    const std::vector<double> smeared = measure(0.85, 36);
    std::printf("compose at fullHD (%dx%d): sharp p50 %.1f p95 %.1f ms (cpu %.1f ms/frame); smeared p50 %.1f p95 "
                "%.1f max %.1f ms (cpu %.1f ms/frame)\n",
                r.canvasSize().width(), r.canvasSize().height(), percentile(sharp, 0.5), percentile(sharp, 0.95),
                sharpCpu, percentile(smeared, 0.5), percentile(smeared, 0.95), percentile(smeared, 1), cpu);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir folder;
    struct Source {
        QSize size;
        QString clip;
    };
    std::vector<Source> sources{{QSize(1920, 1080), folder.filePath("1080p.mov")},
                                {QSize(3840, 2160), folder.filePath("4k.mov")}};
    // In a child too: the writer's memory would otherwise be resident in every export child forked
    // after it and count in its peak.
    auto writeClip = [&](const Source &s) {
        if (!QFileInfo::exists(s.clip))
            inChild([&] {
                ClipFixture::write(s.clip,
                                   {.width = s.size.width(), .height = s.size.height(), .fps = 60, .seconds = seconds});
            });
    };
    writeClip(sources[0]);
    // Everything that starts threads runs in a child: a fork copies no threads.
    inChild([&] { composeCosts(sources[0].size); });
    const QString to = folder.filePath(".out.mp4");
    for (const Source &s : sources)
        for (ExportResolution res :
             {ExportResolution::hd, ExportResolution::fullHD, ExportResolution::uhd, ExportResolution::original})
            for (bool styled : {true, false}) {
                if (s.size.height() > 1080 && res != ExportResolution::uhd && res != ExportResolution::fullHD)
                    continue;
                const QString label =
                    QStringLiteral("%1 %2 %3")
                        .arg(s.size.height() > 1080 ? "4K" : "1080p", res.rawValue(), styled ? "on" : "off");
                if (!label.contains(only))
                    continue;
                writeClip(s);
                inChild([&] { exportOnce(s.clip, s.size, seconds, res, styled, to); });
            }
    return 0;
}
