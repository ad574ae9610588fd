// Beautifier::apply on the sample shot at 1100 pixels for each style (the settings preview), on a
// 2880 × 1800 capture in the drawn frame, and on a 6000-pixel capture on a backdrop (the shadow
// cost). `--write-samples DIR` writes each dressed picture as PNG to look at.
#include "../BenchPictures.h"
#include "Beautify/Beautifier.h"
#include "Beautify/SampleShot.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <QDir>
#include <QGuiApplication>

namespace {

using BenchPictures::capture;

// The name serves as the benchmark's label and, with .png added, as the sample's file name.
struct Named {
    const char *name;
    BeautifyStyle style;
};

// The order matters: BM_Preview picks an entry by its argument, and main takes entry 4
// (frame+photo) for the wide sample. Variants start as copies, so a change to `photo` placed
// before those copies also reaches `gradient` and `both`.
QList<Named> styles()
{
    BeautifyStyle frame, solid, photo, gradient, both, dark;
    frame.frameOn = true;
    solid.backgroundOn = true;
    photo.backgroundOn = true;
    photo.backgroundKind = BackgroundKind::image;
    gradient = photo;
    gradient.imageID = QStringLiteral("builtin.dusk");
    both = photo;
    both.frameOn = true;
    dark = solid;
    dark.colorID = QStringLiteral("graphite");
    dark.frameOn = true;
    dark.deviceColor = DeviceColor::spaceBlack;
    dark.modelID = QStringLiteral("pro16");
    return {{"frame", frame},       {"solid", solid},      {"photo", photo},
            {"gradient", gradient}, {"frame+photo", both}, {"frame+graphite", dark}};
}

// Finds the model a style names by its id; a style with no id, or with one the catalog lacks, gets
// pro14.
const MacBookModel &model(const BeautifyStyle &style)
{
    // Static because the function returns a reference into these, and because BM_Preview calls it
    // inside its timed loop: the catalog is built once, not per iteration.
    static const MacBookModel fallback = *MacBookModel::find(QStringLiteral("pro14"));
    static const QList<MacBookModel> catalog = MacBookModel::catalog();
    for (const MacBookModel &m : catalog)
        if (style.modelID && m.id == *style.modelID)
            return m;
    return fallback;
}

void BM_Preview(benchmark::State &state)
{
    // Made once and shared by the runs for all styles, outside the timed loop.
    static const QImage sample = SampleShot::make();
    const Named named = styles()[int(state.range(0))];
    state.SetLabel(named.name);
    for (auto _ : state)
        benchmark::DoNotOptimize(Beautifier::apply(named.style, sample, 2, model(named.style), 1100.0, false));
}
// DenseRange includes both ends, so 0 to 5 covers the six entries of styles(); a seventh needs a
// higher bound.
BENCHMARK(BM_Preview)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FramedCapture2880(benchmark::State &state)
{
    const QImage image = capture(QSize(2880, 1800));
    BeautifyStyle style;
    style.frameOn = true;
    // The model lookup is timed along with the dressing; drawing the capture is not.
    for (auto _ : state)
        benchmark::DoNotOptimize(Beautifier::apply(style, image, 2, *MacBookModel::find(QStringLiteral("pro16")), {}));
}
BENCHMARK(BM_FramedCapture2880)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Backdrop6000(benchmark::State &state)
{
    // 22.5 million pixels, over four times the 5.2 million of the framed capture.
    const QImage image = capture(QSize(6000, 3750));
    BeautifyStyle style;
    style.backgroundOn = true;
    style.backgroundKind = BackgroundKind::image;
    for (auto _ : state)
        benchmark::DoNotOptimize(Beautifier::apply(style, image, 2, MacBookModel::catalog().front(), {}));
}
// A fixed five iterations, in place of the library's own choice of count, bounds the time spent on
// so large a picture.
BENCHMARK(BM_Backdrop6000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // Comes first because Qt takes its own options out of argc and argv, so the test for exactly
    // three arguments sees only what is left.
    QGuiApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--write-samples") == 0) {
        const QDir out(QString::fromLocal8Bit(argv[2]));
        const QImage sample = SampleShot::make();
        for (const Named &named : styles())
            Beautifier::apply(named.style, sample, 2, model(named.style), 1100.0, false)
                .save(out.filePath(QString::fromLatin1(named.name) + QStringLiteral(".png")));
        // A wide screen in a device of another shape: fitted on a blurred fill of itself.
        Beautifier::apply(styles()[4].style, capture(QSize(1920, 1080)), 1, model(styles()[4].style), 1100.0, false)
            .save(out.filePath(QStringLiteral("wide-in-frame.png")));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
