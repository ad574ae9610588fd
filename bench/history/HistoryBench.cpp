// Launch-time opening of a large history, and how long an add keeps the main thread busy.
#include "History/HistoryStore.h"
#include "HistorySeed.h"

#include <benchmark/benchmark.h>
#include <ctime>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

using namespace std::chrono;

QFuture<QString> noRecognition(const QImage &) { return QtFuture::makeReadyFuture(QString()); }

HistoryStore::Environment environment(const QTemporaryDir &root)
{
    return {root.filePath("History"), root.filePath("Drag"), {}, noRecognition, {}};
}

void BM_OpenHistory(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool indexLost = state.range(1) != 0;
    QTemporaryDir root;
    seed(root, count);
    const QString index = root.filePath("History/index.json");
    for (auto _ : state) {
        state.PauseTiming();
        if (indexLost && QFile::exists(index))
            QFile::remove(index);
        state.ResumeTiming();
        auto store = std::make_unique<HistoryStore>(30, environment(root));
        benchmark::DoNotOptimize(store->entries().size());
        state.PauseTiming();
        if (store->entries().size() != count)
            state.SkipWithError("entries lost");
        store->flush();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["entries"] = count;
}
BENCHMARK(BM_OpenHistory)
    ->ArgNames({"entries", "indexLost"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({200, 0})
    ->Unit(benchmark::kMillisecond);

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Main-thread CPU time of one add of a 2880 × 1800 capture, from the call to the entry showing up
// (the hand-over and, later, inserting, pruning, scheduling the save and queueing recognition).
// The call alone is reported as "callMicros", the wall time until the entry is in the list as
// "readyMillis".
void BM_AddCapture(benchmark::State &state)
{
    const bool givesPng = state.range(0) != 0;
    QTemporaryDir root;
    HistoryStore store(30, environment(root));
    QImage capture(2880, 1800, QImage::Format_RGB32);
    QRandomGenerator random(3);
    for (int y = 0; y < capture.height(); ++y)
        for (int x = 0; x < capture.width(); ++x)
            capture.setPixel(x, y, (x / 40 + y / 30) % 7 == 0 ? random.generate() : 0xfff0f0f0);
    const QByteArray png = givesPng ? HistoryStore::png(capture, 2) : QByteArray();
    double call = 0, ready = 0;
    for (auto _ : state) {
        const auto started = steady_clock::now();
        const double cpu = threadSeconds();
        store.add(capture, png, 2, QRectF(0, 0, 1440, 900),
                  HistoryApp{QStringLiteral("终端"), QStringLiteral("org.example.Terminal")});
        call += threadSeconds() - cpu;
        store.waitForPendingWrites();
        QCoreApplication::processEvents();
        state.SetIterationTime(threadSeconds() - cpu);
        ready += duration<double>(steady_clock::now() - started).count();
        store.flush();
    }
    state.counters["callMicros"] = call / double(state.iterations()) * 1e6;
    state.counters["readyMillis"] = ready / double(state.iterations()) * 1e3;
}
BENCHMARK(BM_AddCapture)
    ->ArgName("givesPng")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
