// export_bench [seconds] [only]: writes a barcode clip at 1080p and at 4K, exports it at every size with
// backdrop and zoom on and off (each export in a child process, so its peak memory is its own),
// then encodes the exported frames again, decoded beforehand, with the export's own encoder
// settings: the encoder alone, the ceiling of the export. It times the compositor alone on sharp
// and smeared frames at fullHD and uhd, and what smears coarser than today's would cost and change.
// `only` keeps the exports whose label ("1080p fullHD on") contains it. CPU seconds sit beside wall
// seconds: the machine may be shared.
#include "ClipFixture.h"
#include "RecordingExport/MovieDecoder.h"
#include "RecordingExport/MotionSmear.h"
#include "RecordingExport/MovieExport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// The last export's speed (× real time), written by its child, read by the encoder's.
double *lastExportSpeed = nullptr;

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The machine's load over the last minute, as uptime gives it: other work on a shared machine.
std::string load()
{
    double averages[3] = {};
    if (getloadavg(averages, 3) < 1)
        return "unknown";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", averages[0]);
    return text;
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
    *lastExportSpeed = seconds / took;
    std::printf("%-5s %-8s %-4s canvas %4dx%-4d  %6.2fx real time  (%5.1f s, cpu %5.1f s, load %s)"
                "  | per frame ms: decode %.2f in %.2f compose %.2f out %.2f encode %.2f; sound %.2f s; waits ms: "
                "encoder %.2f hand-out %.2f\n",
                source.height() > 1080 ? "4K" : "1080p", qPrintable(resolution.rawValue()), styled ? "on" : "off",
                renderer.canvasSize().width(), renderer.canvasSize().height(), seconds / took, took, cpu,
                load().c_str(), 1000 * t.decode / frames, 1000 * t.convertIn / frames, 1000 * t.compose / frames,
                1000 * t.convertOut / frames, 1000 * t.encode / frames, t.audio, 1000 * t.encoderWait / frames,
                1000 * t.handOutWait / frames);
    std::fflush(stdout);
}

// The exported movie's frames, decoded into memory first (at most ~2 GB of them), encoded again
// with the export's settings; the packets are dropped.
void encoderAlone(const QString &movie, bool hevc)
{
    MovieDecoder decoder;
    if (!decoder.open(movie)) {
        std::printf("      encoder alone: cannot read the export\n");
        return;
    }
    const QSize size = decoder.size();
    const auto cap = size_t(2) << 30, frameBytes = size_t(size.width()) * size_t(size.height()) * 3 / 2;
    std::vector<FrameConversion::Frame> frames;
    while (frames.size() * frameBytes < cap) {
        std::optional<MovieDecoder::Decoded> f = decoder.next();
        if (!f)
            break;
        frames.push_back(std::move(f->frame));
    }
    FrameConversion::Codec encoder = MovieExport::openVideoEncoder(size, hevc, true);
    FrameConversion::Packet packet(av_packet_alloc());
    auto drain = [&] {
        while (avcodec_receive_packet(encoder.get(), packet.get()) == 0)
            av_packet_unref(packet.get());
    };
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = cpuSeconds();
    for (size_t k = 0; k < frames.size(); ++k) {
        frames[k]->pts = int64_t(k);
        frames[k]->pict_type = AV_PICTURE_TYPE_NONE;
        if (avcodec_send_frame(encoder.get(), frames[k].get()) < 0)
            break;
        drain();
    }
    avcodec_send_frame(encoder.get(), nullptr);
    drain();
    const double took = double(timer.nsecsElapsed()) / 1e9, cpu = cpuSeconds() - cpuBefore;
    const double fps = double(frames.size()) / took;
    std::printf("      encoder alone on %zu of its frames: %6.1f fps = %5.2fx real time (cpu %5.1f s); the export "
                "reached %.2f of it; load %s\n",
                frames.size(), fps, fps / 60, cpu, *lastExportSpeed / (fps / 60), load().c_str());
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

// The exported clip's frames, opaque as decoded frames are.
QImage barcodeFrame(QSize size) { return ClipFixture::barcode(size, 341).convertToFormat(QImage::Format_RGB32); }

void composeCosts(QSize source, ExportResolution resolution)
{
    const RecordingRenderer r = rendererFor(source, resolution, true);
    const QImage frame = barcodeFrame(source);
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
        const QString prefix = QString::fromLocal8Bit(folder) + "/" + resolution.rawValue();
        r.renderFrame(frame, 2).save(prefix + "-held.png");
        r.renderFrame(frame, 0.85).save(prefix + "-ramp.png");
    }
    // Held zoom (sharp) and the ramp into the first zoom (smeared).
    const std::vector<double> sharp = measure(2, 40);
    const double sharpCpu = cpu;
    const std::vector<double> smeared = measure(0.85, 36);
    std::printf("compose at %s (%dx%d): sharp p50 %.1f p95 %.1f ms (cpu %.1f ms/frame); smeared p50 %.1f p95 "
                "%.1f max %.1f ms (cpu %.1f ms/frame)\n",
                qPrintable(resolution.rawValue()), r.canvasSize().width(), r.canvasSize().height(), percentile(sharp, 0.5), percentile(sharp, 0.95),
                sharpCpu, percentile(smeared, 0.5), percentile(smeared, 0.95), percentile(smeared, 1), cpu);
}

// What a coarser smear would cost and change, on the ramp's frames against today's smear: pixels
// halved along their travel from fewer pixels of travel on; and taps capped per pixel, which is not
// a look (sparse taps alias) but what a smear whose cost does not grow with the travel would cost.
void coarserSmears(QSize source, ExportResolution resolution)
{
    const RecordingRenderer r = rendererFor(source, resolution, true);
    const QImage frame = barcodeFrame(source);
    std::vector<MotionSmear::Input> inputs;
    for (int i = 0; i < 36; i += 3)
        if (std::optional<MotionSmear::Input> in = r.smearInput(frame, 0.85 + i / 60.0))
            inputs.push_back(std::move(*in));
    struct Variant {
        const char *name;
        double coarseFrom;
        int limit;
    };
    const Variant variants[] = {{"today's", RecordingRenderer::coarseTravel, 96},
                                {"halved from 4 px of travel", 4, 96},
                                {"halved from 2 px of travel", 2, 96},
                                {"taps capped at 12 (cost only)", RecordingRenderer::coarseTravel, 12}};
    // The set-up of eight pixels at once against one at a time, alternating frame by frame and
    // taking the least of five: on a shared machine single timings scatter by a third.
    double least[2] = {0, 0};
    for (const MotionSmear::Input &in : inputs) {
        double m[2] = {1e9, 1e9};
        for (int rep = 0; rep < 5; ++rep)
            for (int k = 0; k < 2; ++k) {
                const double before = cpuSeconds();
                (void)MotionSmear::apply(in, r.canvasSize(),
                                         k ? MotionSmear::Lanes::taps256 : MotionSmear::Lanes::widest);
                m[k] = std::min(m[k], cpuSeconds() - before);
            }
        least[0] += m[0];
        least[1] += m[1];
    }
    std::printf("smear at %s: cpu %.1f ms/frame with eight pixels' set-up at once, %.1f with one pixel's at a time "
                "(least of 5, alternating)\n",
                qPrintable(resolution.rawValue()), 1000 * least[0] / double(inputs.size()),
                1000 * least[1] / double(inputs.size()));
    std::vector<QImage> today;
    // Levels by which `out` differs from today's frame k, every third row.
    auto against = [&](const QImage &out, size_t k, double &sum, int &worst, qint64 &samples) {
        for (int y = 0; y < out.height(); y += 3) {
            const uchar *a = out.constScanLine(y), *b = today[k].constScanLine(y);
            for (int x = 0; x < out.width() * 4; ++x) {
                const int d = std::abs(int(a[x]) - int(b[x]));
                worst = std::max(worst, d);
                sum += d;
                ++samples;
            }
        }
    };
    // EXPORT_BENCH_SMEARS=<folder>: today's smears kept there by an earlier build, and this build's
    // set against them (written there when the folder has none yet).
    auto againstKept = [&] {
        const QString kept = qEnvironmentVariable("EXPORT_BENCH_SMEARS");
        if (kept.isEmpty())
            return;
        double sum = 0;
        int worst = 0;
        qint64 samples = 0, written = 0;
        for (size_t k = 0; k < today.size(); ++k) {
            const QImage &out = today[k];
            QFile file(QStringLiteral("%1/%2-%3.raw").arg(kept, resolution.rawValue()).arg(k));
            if (!file.exists()) {
                if (!file.open(QIODevice::WriteOnly)
                    || file.write(reinterpret_cast<const char *>(out.constBits()), out.sizeInBytes()) != out.sizeInBytes())
                    std::printf("cannot write %s\n", qPrintable(file.fileName()));
                ++written;
                continue;
            }
            if (!file.open(QIODevice::ReadOnly) || file.size() != out.sizeInBytes()) {
                std::printf("cannot read %s\n", qPrintable(file.fileName()));
                return;
            }
            const QByteArray bytes = file.readAll();
            const auto *a = out.constBits();
            const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
            for (qsizetype i = 0; i < out.sizeInBytes(); ++i) {
                const int d = std::abs(int(a[i]) - int(b[i]));
                worst = std::max(worst, d);
                sum += d;
            }
            samples += out.sizeInBytes();
        }
        if (written > 0)
            std::printf("smear at %s: %lld frames kept in %s\n", qPrintable(resolution.rawValue()), written,
                        qPrintable(kept));
        else
            std::printf("smear at %s against the %zu frames kept in %s: mean %.3f, largest %d levels\n",
                        qPrintable(resolution.rawValue()), today.size(), qPrintable(kept),
                        samples ? sum / double(samples) : 0.0, worst);
    };
    for (const Variant &v : variants) {
        double cpu = 0, sum = 0;
        int worst = 0;
        qint64 samples = 0;
        for (size_t k = 0; k < inputs.size(); ++k) {
            MotionSmear::Input in = inputs[k];
            in.coarseFrom = v.coarseFrom;
            in.limit = v.limit;
            const double before = cpuSeconds();
            const QImage out = MotionSmear::apply(in, r.canvasSize());
            cpu += cpuSeconds() - before;
            if (today.size() < inputs.size()) {
                today.push_back(out);
                if (today.size() == inputs.size())
                    againstKept();
                continue;
            }
            against(out, k, sum, worst, samples);
        }
        // The bits of today's frames, to tell builds apart.
        size_t bits = 0;
        for (const QImage &image : today)
            bits = bits * 31 + qHashBits(image.constBits(), size_t(image.sizeInBytes()));
        std::printf("smear at %s, %s: cpu %.1f ms/frame; against today's: mean %.2f, largest %d levels%s\n",
                    qPrintable(resolution.rawValue()), v.name, 1000 * cpu / double(inputs.size()),
                    samples ? sum / double(samples) : 0.0, worst,
                    samples ? "" : qPrintable(QStringLiteral(" (bits %1)").arg(bits, 16, 16, QLatin1Char('0'))));
    }
    // An enlarged source smeared at its own size in a canvas to match, and the smeared canvas scaled
    // once to the export's size: what it would cost and change.
    const RecordingRenderer small = rendererFor(source, ExportResolution::original, true);
    if (small.canvasSize().width() >= r.canvasSize().width())
        return;
    double cpu = 0, sum = 0;
    int worst = 0;
    qint64 samples = 0;
    size_t k = 0;
    for (int i = 0; i < 36 && k < today.size(); i += 3) {
        const std::optional<MotionSmear::Input> in = small.smearInput(frame, 0.85 + i / 60.0);
        if (!in)
            continue;
        const double before = cpuSeconds();
        const QImage out = MotionSmear::apply(*in, small.canvasSize())
                               .scaled(r.canvasSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(today[k].format());
        cpu += cpuSeconds() - before;
        against(out, k++, sum, worst, samples);
    }
    std::printf("smear at %s, at the source's size (%dx%d) and scaled once: cpu %.1f ms/frame; against today's: "
                "mean %.2f, largest %d levels\n",
                qPrintable(resolution.rawValue()), small.canvasSize().width(), small.canvasSize().height(),
                1000 * cpu / double(std::max<size_t>(k, 1)), samples ? sum / double(samples) : 0.0, worst);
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
    // Everything that starts threads runs in a child: a fork copies no threads. EXPORT_BENCH_NO_COSTS
    // leaves the compositor's and the smear's costs out, for the exports alone.
    for (ExportResolution res : {ExportResolution::fullHD, ExportResolution::uhd})
        if (qEnvironmentVariableIsEmpty("EXPORT_BENCH_NO_COSTS"))
            inChild([&] {
                composeCosts(sources[0].size, res);
                coarserSmears(sources[0].size, res);
            });
    lastExportSpeed = static_cast<double *>(
        mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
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
                inChild([&] { encoderAlone(to, rendererFor(s.size, res, styled).scene().layout.usesHEVC()); });
            }
    return 0;
}
