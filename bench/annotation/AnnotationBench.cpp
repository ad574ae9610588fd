// Rendering marks onto a large capture (cold and warm cover cache), one canvas frame while a frosted
// cover is dragged, one frame of a selection drag over committed frosted covers, and the blur alone
// beside a textbook separable Gaussian. `--write-blur-picture FILE` writes the blur's picture as raw
// RGBA bytes for ImageMagick (bench/annotation/run). CPU times are the whole process's: Qt spreads large
// fills and blends over its own threads.
#include "../BenchPictures.h"
#include "Annotation/AnnotationRenderer.h"
#include "Annotation/AnnotationStyle.h"
#include "Effects/ImageFx.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <vector>

namespace {

using BenchPictures::capture;

Annotation mark(Annotation::Kind kind, int size = 1, RedactStyle style = RedactStyle::frosted)
{
    return Annotation{std::move(kind), AnnotationStyle::color(PaletteColor::red), size, style};
}

// 20 marks on a 2560 × 1440 point drawing: 4 frosted covers, 2 pixelated, 2 highlights, text,
// steps and strokes.
std::vector<Annotation> mixedMarks()
{
    std::vector<Annotation> marks;
    for (int i = 0; i < 4; ++i)
        marks.push_back(mark(Annotation::Mosaic{{100.0 + 560 * i, 900, 400, 240}}, 2));
    for (int i = 0; i < 2; ++i)
        marks.push_back(mark(Annotation::Mosaic{{200.0 + 900 * i, 500, 500, 200}}, 1, RedactStyle::pixelate));
    marks.push_back(mark(Annotation::Highlight{{100, 100, 900, 300}}));
    marks.push_back(mark(Annotation::Highlight{{800, 200, 700, 500}}));
    marks.push_back(mark(Annotation::Text{"Deploy finished\n部署完成", {1600, 1300}}, 2));
    marks.push_back(mark(Annotation::Text{"note", {1700, 300}}, 0));
    for (int i = 0; i < 4; ++i)
        marks.push_back(mark(Annotation::Step{i + 1, {300.0 + 400 * i, 1350}, i % 2 ? "" : "check this"}));
    marks.push_back(mark(Annotation::Rectangle{{1500, 600, 600, 300}}));
    marks.push_back(mark(Annotation::Ellipse{{2100, 100, 300, 200}}));
    marks.push_back(mark(Annotation::Arrow{{1000, 1200}, {1400, 800}}, 2));
    marks.push_back(mark(Annotation::Line{{50, 50}, {2500, 60}}));
    std::vector<MarkPoint> stroke;
    for (int i = 0; i < 200; ++i)
        stroke.push_back({2200 + 100 * std::sin(i / 10.0), 700 + i * 2.0});
    marks.push_back(mark(Annotation::Pencil{stroke}));
    marks.push_back(mark(Annotation::Arrow{{2400, 1300}, {2000, 1000}}));
    return marks;
}

void BM_RenderMixedMarks(benchmark::State &state)
{
    const bool warm = state.range(0) != 0;
    const QImage base = capture({5120, 2880});
    const QSizeF size(2560, 1440);
    const std::vector<Annotation> marks = mixedMarks();
    AnnotationRenderer::clearCache();
    if (warm)
        AnnotationRenderer::render(base, size, marks);
    for (auto _ : state) {
        if (!warm)
            AnnotationRenderer::clearCache(base);
        const QImage out = AnnotationRenderer::render(base, size, marks);
        benchmark::DoNotOptimize(out.constBits());
    }
    state.SetLabel(warm ? "warm cover cache" : "cold cover cache");
}
BENCHMARK(BM_RenderMixedMarks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// A canvas of 1440 × 900 points on a screen of 2 pixels per point, as the editor paints it.
struct Canvas {
    QImage base = capture({2880, 1800});
    QSizeF size{1440, 900};
    QImage device{2880, 1800, QImage::Format_ARGB32_Premultiplied};
};

// One pointer move while a size-2 frosted cover of 500 × 300 points (1000 × 600 pixels) is dragged
// out: the mark in progress, never cached. Arg 0 repaints the whole canvas, arg 1 only the area
// the canvas invalidates (the cover's old and new rectangles and 12 points around them).
void BM_DraftFrostedCoverFrame(benchmark::State &state)
{
    const bool dirtyOnly = state.range(0) != 0;
    Canvas canvas;
    const std::vector<Annotation> committed{mark(Annotation::Arrow{{100, 100}, {400, 300}}),
                                            mark(Annotation::Rectangle{{900, 500, 300, 200}})};
    int step = 0;
    for (auto _ : state) {
        const double grow = step++ % 20;
        const Annotation draft = mark(Annotation::Mosaic{{300, 250, 480 + grow, 280 + grow}}, 2);
        QPainter painter(&canvas.device);
        painter.scale(2, 2);
        if (dirtyOnly)
            painter.setClipRect(QRectF(300 - 12, 900 - 250 - 300 - 12, 500 + 24, 300 + 24));
        AnnotationRenderer::draw(painter, canvas.base, canvas.size, committed, &draft);
        painter.end();
        benchmark::DoNotOptimize(canvas.device.constBits());
    }
    state.SetLabel(dirtyOnly ? "invalidated area" : "whole canvas");
}
BENCHMARK(BM_DraftFrostedCoverFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// One frame while the selection frame is dragged: five committed size-2 frosted covers, all made
// afresh (live), the whole canvas repainted.
void BM_SelectionDragFrame(benchmark::State &state)
{
    Canvas canvas;
    std::vector<Annotation> marks;
    for (int i = 0; i < 5; ++i)
        marks.push_back(mark(Annotation::Mosaic{{60.0 + 270 * i, 300, 240, 180}}, 2));
    for (auto _ : state) {
        QPainter painter(&canvas.device);
        painter.scale(2, 2);
        AnnotationRenderer::draw(painter, canvas.base, canvas.size, marks, nullptr, true);
        painter.end();
        benchmark::DoNotOptimize(canvas.device.constBits());
    }
}
BENCHMARK(BM_SelectionDragFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

QImage blurPicture() { return capture({2880, 1800}).convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// The textbook way: a sampled Gaussian kernel out to 3 sigma along rows, then along columns, in
// floating point, edges extended.
QImage separableGaussian(const QImage &source, double sigma)
{
    const int radius = int(std::ceil(3 * sigma));
    std::vector<float> kernel(size_t(2 * radius + 1));
    float total = 0;
    for (int i = -radius; i <= radius; ++i)
        total += kernel[size_t(i + radius)] = float(std::exp(-i * i / (2 * sigma * sigma)));
    for (float &k : kernel)
        k /= total;
    const int w = source.width(), h = source.height();
    std::vector<float> rows(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        const uchar *line = source.constScanLine(y);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                float s = 0;
                for (int i = -radius; i <= radius; ++i)
                    s += kernel[size_t(i + radius)] * line[std::clamp(x + i, 0, w - 1) * 4 + c];
                rows[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)] = s;
            }
    }
    QImage out(source.size(), source.format());
    for (int y = 0; y < h; ++y) {
        uchar *line = out.scanLine(y);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                float s = 0;
                for (int i = -radius; i <= radius; ++i)
                    s += kernel[size_t(i + radius)]
                         * rows[(size_t(std::clamp(y + i, 0, h - 1)) * size_t(w) + size_t(x)) * 4 + size_t(c)];
                line[x * 4 + c] = uchar(std::clamp(s + 0.5f, 0.0f, 255.0f));
            }
    }
    return out;
}

void BM_BlurSigma4BoxPasses(benchmark::State &state)
{
    const QImage picture = blurPicture();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageFx::gaussianBlur(picture, 4).constBits());
}
BENCHMARK(BM_BlurSigma4BoxPasses)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_BlurSigma4SeparableGaussian(benchmark::State &state)
{
    const QImage picture = blurPicture();
    for (auto _ : state)
        benchmark::DoNotOptimize(separableGaussian(picture, 4).constBits());
}
BENCHMARK(BM_BlurSigma4SeparableGaussian)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--write-blur-picture") == 0) {
        // Straight RGBA bytes, as ImageMagick reads "RGBA:" (the picture is opaque).
        const QImage rgba = blurPicture().convertToFormat(QImage::Format_RGBA8888);
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::WriteOnly)
            || file.write(reinterpret_cast<const char *>(rgba.constBits()), rgba.sizeInBytes()) != rgba.sizeInBytes()) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
        std::printf("%dx%d\n", rgba.width(), rgba.height());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
