// The scroll stitcher on the synthetic page of its tests, scrolled by about an eighth of the frame
// each frame. `stitcher_bench frames [N]`: per joined frame at 800×600, 1920×1080 and 3840×2160,
// p50 and p95 of the signature, the match, the rest of add() (cutting, appending, merging), add()
// itself, the preview the controls show, and add() plus preview. The signature and the match are
// timed again on their own beside add(), which does them too; "append" is add() less the two.
// `stitcher_bench previews`: a preview at 1k, 10k and 24k stitched rows, its cached prefix built
// from nothing and reused. `stitcher_bench image`: image() of 36 MP and the peak memory of
// stitching it (resident peak less the resident size before).
#include "Scrolling/ScrollStitcher.h"
#include "SyntheticPage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <string>
#include <vector>

namespace {

double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

double timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return msSince(t);
}

struct Samples {
    const char *name;
    std::vector<double> values = {};

    double percentile(double p) const
    {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(std::lround(p * double(v.size() - 1))))];
    }
};

// Frames at scroll offsets that move by h/8 ± h/16 (seeded), as an X server hands them over.
struct Scroller {
    QSize size;
    quint32 state = 5;
    int offset = 0;

    QImage next()
    {
        QImage frame = SyntheticPage::x11Frame(SyntheticPage::pageRows(size.width(), offset, size.height()));
        state = state * 1103515245u + 12345u;
        offset += size.height() / 8 + int((state >> 8) % quint32(size.height() / 8)) - size.height() / 16;
        return frame;
    }
};

PixelRows rowsOf(const QImage &frame)
{
    return {frame.constBits(), frame.bytesPerLine(), frame.width(), frame.height(), true};
}

void frames(QSize size, QSize previewSize, int count)
{
    Samples signature{"signature"}, match{"match"}, append{"append"}, add{"add()"}, preview{"preview"},
        both{"add()+preview"};
    auto stitcher = std::make_unique<ScrollStitcher>();
    std::optional<FrameSignature> previous;
    Scroller scroller{size};
    int sessions = 1;
    while (int(add.values.size()) < count) {
        const QImage frame = scroller.next();
        const double s = timed([&] { FrameSignature(rowsOf(frame)); });
        FrameSignature next(rowsOf(frame));
        const double m = previous ? timed([&] { previous->verticalMatch(next, 0, 0); }) : 0;
        ScrollStitcher::Change change;
        const double a = timed([&] { change = stitcher->add(frame); });
        const double p = timed([&] { stitcher->preview(previewSize); });
        if (change.kind == ScrollStitcher::Change::limit) {
            // A new capture: the limits would otherwise stop all growth.
            stitcher = std::make_unique<ScrollStitcher>();
            previous.reset();
            scroller.offset = 0;
            ++sessions;
            continue;
        }
        if (change.kind != ScrollStitcher::Change::extended) {
            std::fprintf(stderr, "frame not joined: %d\n", int(change.kind));
            std::exit(1);
        }
        if (previous) { // first frames of a capture have no match: left out
            signature.values.push_back(s);
            match.values.push_back(m);
            append.values.push_back(std::max(a - s - m, 0.0));
            add.values.push_back(a);
            preview.values.push_back(p);
            both.values.push_back(a + p);
        }
        previous = std::move(next);
    }
    std::printf("%dx%d, %d joined frames in %d captures, preview %dx%d\n", size.width(), size.height(), count, sessions,
                previewSize.width(), previewSize.height());
    for (const Samples *x : {&signature, &match, &append, &add, &preview, &both})
        std::printf("  %-14s p50 %7.2f ms   p95 %7.2f ms\n", x->name, x->percentile(0.5), x->percentile(0.95));
}

// Frames of `size` moving 1/6 of their height until the stitched image is `rows` tall.
std::unique_ptr<ScrollStitcher> stitchedTo(QSize size, int rows)
{
    auto stitcher = std::make_unique<ScrollStitcher>();
    const int step = size.height() / 6;
    for (int offset = 0; stitcher->height() < rows; offset += step) {
        const int top = std::min(offset, rows - size.height());
        stitcher->add(SyntheticPage::x11Frame(SyntheticPage::pageRows(size.width(), top, size.height())));
    }
    return stitcher;
}

void previews()
{
    const QSize previewSize(180, 1038);
    std::printf("previews %dx%d of 1440-wide captures\n", previewSize.width(), previewSize.height());
    stitchedTo(QSize(1440, 900), 900)->preview(previewSize); // the painter's first use
    for (const int rows : {1'000, 10'000, 24'000}) {
        const auto stitcher = stitchedTo(QSize(1440, 900), rows);
        const double cold = timed([&] { stitcher->preview(previewSize); });
        Samples warm{"warm"};
        for (int i = 0; i < 21; ++i)
            warm.values.push_back(timed([&] { stitcher->preview(previewSize); }));
        std::printf("  %6d rows: first (sealed prefix drawn from nothing) %6.2f ms, then (prefix reused) p50 %6.2f ms "
                    "p95 %6.2f ms\n",
                    stitcher->height(), cold, warm.percentile(0.5), warm.percentile(0.95));
    }
}

long statusKiB(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    return -1;
}

void image()
{
    // Resets the resident peak (VmHWM) to the present size.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = statusKiB("VmRSS:");
    const auto stitcher = stitchedTo(QSize(1500, 1000), 24'000);
    Samples times{"image()"};
    for (int i = 0; i < 5; ++i)
        times.values.push_back(timed([&] {
            const QImage image = stitcher->image();
            if (image.size() != QSize(1500, 24'000))
                std::exit(1);
        }));
    const long peak = statusKiB("VmHWM:");
    std::printf("image() of 1500x24000 (36 MP): p50 %.1f ms, slowest of 5 %.1f ms; peak memory %.0f MiB above "
                "the %.0f MiB before\n",
                times.percentile(0.5), times.percentile(1), double(peak - before) / 1024, double(before) / 1024);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const std::string part = argc > 1 ? argv[1] : "frames";
    if (part == "frames") {
        const int count = argc > 2 ? std::max(std::atoi(argv[2]), 10) : 200;
        frames(QSize(800, 600), QSize(180, 1038), count);
        frames(QSize(1920, 1080), QSize(180, 1038), count);
        frames(QSize(3840, 2160), QSize(360, 2076), count);
    } else if (part == "previews") {
        previews();
    } else if (part == "image") {
        image();
    } else {
        std::fprintf(stderr, "usage: stitcher_bench frames [N] | previews | image\n");
        return 2;
    }
    return 0;
}
