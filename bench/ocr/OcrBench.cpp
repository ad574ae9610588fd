// The recogniser beside the tesseract command-line program, page by page, on the rendered corpus:
//   build/bench/ocr/ocr_bench [--benchmark_filter=Table]
// For each page the program runs with page modes 3, 6 and 11 in the page's own language set and
// the best of the three is the one compared. Runs are interleaved (each page: recognize, then
// the three program runs) and repeated OCR_BENCH_REPEAT times (3 by default); times are medians.
// Each program run includes its start-up, as a user pays it; recognize runs on started engines,
// as in the app after its first recognition (BM_RecognizeFirst shows that first one).
// The pages are those of the sets named in OCR_BENCH_SETS, out of "tuning", "more", "fresh" and
// "wide" (more tuning ranges, the last to pick pages from by name), "held-out", "held-out-2",
// "held-out-3", "held-out-4" and "held-out-5" (five held-out seed ranges, each drawn once the one
// before had been read),
// "framed" (generated pages of a range of their own inside a window manager's frame), "screens"
// and "plain" (the hand-made ones); by default tuning and held-out. Each set is summed up apart,
// per layout and per font too.
// OCR_BENCH_SHARD=<k>/<n> keeps every n-th page from the k-th (0-based), so that shards can run
// side by side in processes of their own; OCR_BENCH_ROWS=<file> appends each page's figures to a
// tab-separated file, to sum shards up afterwards. OCR_BENCH_APP_ONLY=1 leaves out the program;
// OCR_BENCH_ONLY=<regex> keeps the pages whose names match; OCR_BENCH_PAGES=<folder> keeps the
// page pictures there; OCR_BENCH_ENGINE_THREADS=<n> limits the program's OpenMP threads (on a
// machine loaded by other work, its spinning threads otherwise cost it minutes a page);
// OCR_BENCH_SHOW=1 shows each page's truth and readings.
#include "OcrCorpus.h"
#include "OcrScore.h"
#include "Recognition/TextRecognition.h"
#include "Recognition/TextRecognitionPage.h"
#include "Recognition/TextRecognitionScript.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <optional>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <sys/resource.h>

namespace {

using OcrCorpus::Script;

const int pageModes[] = {3, 6, 11};

struct BenchPage {
    QString set;
    OcrCorpus::Page page;
};

QList<BenchPage> corpus()
{
    const QStringList sets =
        qEnvironmentVariable("OCR_BENCH_SETS", "tuning,held-out").split(',', Qt::SkipEmptyParts);
    // Pages are drawn only for this shard, so that shards side by side do not each hold them all.
    const QStringList shard = qEnvironmentVariable("OCR_BENCH_SHARD").split('/');
    const int shards = shard.size() == 2 ? std::max(1, shard[1].toInt()) : 1, mine = shards > 1 ? shard[0].toInt() : 0;
    int index = 0;
    auto inShard = [&] { return index++ % shards == mine; };
    QList<BenchPage> pages;
    // Pages the name filter leaves out are dropped as soon as they are drawn: a shard of the larger
    // sets would otherwise hold gigabytes of pages it never reads.
    const std::optional<QRegularExpression> only = qEnvironmentVariableIsSet("OCR_BENCH_ONLY")
        ? std::optional(QRegularExpression(qEnvironmentVariable("OCR_BENCH_ONLY")))
        : std::nullopt;
    auto keep = [&](const QString &set, const OcrCorpus::Page &page) {
        if (!only || only->match(page.name).hasMatch())
            pages.append({set, page});
    };
    auto add = [&](const QString &set, const QList<OcrCorpus::Page> &from) {
        for (const OcrCorpus::Page &page : from)
            if (inShard())
                keep(set, page);
    };
    auto generate = [&](const QString &set, const QList<quint32> &seeds) {
        for (quint32 seed : seeds)
            if (inShard())
                keep(set, OcrCorpus::generated(seed));
    };
    if (sets.contains("tuning"))
        generate("tuning", OcrCorpus::tuningSeeds());
    if (sets.contains("more"))
        generate("more", OcrCorpus::moreTuningSeeds());
    if (sets.contains("fresh"))
        generate("fresh", OcrCorpus::freshSeeds());
    if (sets.contains("wide"))
        generate("wide", OcrCorpus::wideTuningSeeds());
    if (sets.contains("framed"))
        for (quint32 seed : OcrCorpus::framedSeeds())
            if (inShard())
                keep("framed", OcrCorpus::framed(seed));
    if (sets.contains("held-out"))
        generate("held-out", OcrCorpus::heldOutSeeds());
    if (sets.contains("held-out-2"))
        generate("held-out-2", OcrCorpus::laterHeldOutSeeds());
    if (sets.contains("held-out-3"))
        generate("held-out-3", OcrCorpus::thirdHeldOutSeeds());
    if (sets.contains("held-out-4"))
        generate("held-out-4", OcrCorpus::fourthHeldOutSeeds());
    if (sets.contains("held-out-5"))
        generate("held-out-5", OcrCorpus::fifthHeldOutSeeds());
    if (sets.contains("screens"))
        add("screens", OcrCorpus::screens());
    if (sets.contains("plain"))
        add("plain", OcrCorpus::pages());
    return pages;
}

QString languagesOf(Script script)
{
    switch (script) {
    case Script::traditional: return "chi_tra+eng";
    case Script::english: return "eng";
    default: return "chi_sim+eng";
    }
}

const char *scriptOf(const QString &text)
{
    switch (TextRecognition::scriptEvidence(text).verdict()) {
    case TextRecognition::ChineseScript::simplified: return "sc";
    case TextRecognition::ChineseScript::traditional: return "tc";
    default: return "-";
    }
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double loadAverage()
{
    QFile f("/proc/loadavg");
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : -1;
}

// Processor time of this process (`who` RUSAGE_SELF) or of its waited-for children
// (RUSAGE_CHILDREN), user and system, in seconds.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Timed {
    QString text;
    QList<double> seconds;
    QList<double> cpu;
};

// `who` names whose processor time the reading spends: this process's or a program's it waits for.
template <typename F> void timed(Timed &into, int who, F read)
{
    QElapsedTimer timer;
    const double cpuBefore = cpuSeconds(who);
    timer.start();
    QString text = read();
    into.seconds << double(timer.nsecsElapsed()) / 1e9;
    into.cpu << cpuSeconds(who) - cpuBefore;
    into.text = text;
}

QString runProgram(const QString &program, const QString &file, const QString &languages, int mode)
{
    QProcess run;
    if (qEnvironmentVariableIsSet("OCR_BENCH_ENGINE_THREADS")) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("OMP_THREAD_LIMIT", qEnvironmentVariable("OCR_BENCH_ENGINE_THREADS"));
        run.setProcessEnvironment(environment);
    }
    run.start(program, {file, "stdout", "-l", languages, "--psm", QString::number(mode)});
    run.waitForFinished(-1);
    return QString::fromUtf8(run.readAllStandardOutput());
}

// One page's figures.
struct Row {
    QString set, name, layout, family, theme;
    QString chosen, expected; // script of the reading and of the page ("-" for none)
    OcrScore app, engine;
    int bestMode = 0;
    double appSeconds = 0, engineSeconds = 0, appCpu = 0, engineCpu = 0;

    bool better() const { return app.errors < engine.errors; }
    bool rightScript() const { return expected == "-" || chosen == expected; }
    double ratio() const { return engine.errors ? double(app.errors) / double(engine.errors) : app.errors ? 99 : 1; }
};

// The figures of a group of pages, as the goal reads them.
void summarise(const QString &title, const QList<Row> &rows)
{
    int better = 0, notWorse = 0, rightScript = 0, chinese = 0, within = 0, inCpu = 0;
    OcrScore app, engine;
    double worst = 0;
    for (const Row &r : rows) {
        app += r.app;
        engine += r.engine;
        better += r.better();
        notWorse += r.app.errors <= r.engine.errors;
        within += r.ratio() <= 1.5;
        worst = std::max(worst, r.ratio());
        inCpu += r.appCpu <= 1.5 * r.engineCpu;
        chinese += r.expected != "-";
        rightScript += r.expected != "-" && r.rightScript();
    }
    std::printf("| %s | %d | %.2f | %.2f | %d | %d | %d | %.2f | %d/%d | %d |\n", qPrintable(title), int(rows.size()),
                100 * app.characterErrorRate(), 100 * engine.characterErrorRate(), better, notWorse, within, worst,
                rightScript, chinese, inCpu);
}

template <typename Key> void summariseBy(const char *what, const QList<Row> &rows, Key key)
{
    std::map<QString, QList<Row>> groups;
    for (const Row &r : rows)
        groups[key(r)].append(r);
    std::printf("\n| %s | pages | app CER %% | engine best CER %% | app better | app not worse | within 1.5x | worst "
                "ratio | right script | CPU within 1.5x |\n|---|---|---|---|---|---|---|---|---|---|\n",
                what);
    for (const auto &[name, group] : groups)
        summarise(name, group);
}

void BM_Table(benchmark::State &state)
{
    const QString program = QStandardPaths::findExecutable("tesseract");
    if (program.isEmpty()) {
        state.SkipWithError("the tesseract program is missing (Debian package tesseract-ocr)");
        return;
    }
    const QList<BenchPage> pages = corpus();
    if (pages.isEmpty()) {
        state.SkipWithError("no pages");
        return;
    }
    const int repeat = std::max(
        1, qEnvironmentVariableIsSet("OCR_BENCH_REPEAT") ? qEnvironmentVariableIntValue("OCR_BENCH_REPEAT") : 3);
    const bool appOnly = qEnvironmentVariableIntValue("OCR_BENCH_APP_ONLY") != 0;
    QTemporaryDir temporary;
    const QDir folder(qEnvironmentVariableIsSet("OCR_BENCH_PAGES") ? qEnvironmentVariable("OCR_BENCH_PAGES")
                                                                   : temporary.path());
    QStringList files;
    for (const BenchPage &p : pages) {
        files << folder.filePath(p.page.name + ".png");
        p.page.image.save(files.last());
    }
    TextRecognition::recognize(pages.first().page.image).waitForFinished(); // engines started

    for (auto _ : state) {
        const double loadBefore = loadAverage();
        QList<Timed> app(pages.size());
        QList<std::map<int, Timed>> engine(pages.size());
        for (int r = 0; r < repeat; ++r) {
            for (qsizetype i = 0; i < pages.size(); ++i) {
                if (qEnvironmentVariableIsSet("OCR_BENCH_SHOW"))
                    std::fprintf(stderr, "reading %s\n", qPrintable(pages[i].page.name));
                timed(app[i], RUSAGE_SELF, [&] { return TextRecognition::recognize(pages[i].page.image).result(); });
                for (int mode : pageModes)
                    if (!appOnly)
                        timed(engine[i][mode], RUSAGE_CHILDREN,
                              [&] { return runProgram(program, files[i], languagesOf(pages[i].page.script), mode); });
            }
        }
        const double loadAfter = loadAverage();

        std::printf("\n| set | page | app CER %% | folded %% | engine best (psm) CER %% | folded %% | app s (CPU) | "
                    "engine s (CPU) | script (expected) |\n|---|---|---|---|---|---|---|---|---|\n");
        QList<Row> rows;
        QFile rowFile(qEnvironmentVariable("OCR_BENCH_ROWS"));
        if (!rowFile.fileName().isEmpty())
            rowFile.open(QIODevice::Append | QIODevice::Text);
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const OcrCorpus::Page &page = pages[i].page;
            int best = pageModes[0];
            for (int mode : pageModes) {
                if (OcrScore::of(page.truth, engine[i][mode].text).errors
                    < OcrScore::of(page.truth, engine[i][best].text).errors)
                    best = mode;
            }
            Row row{pages[i].set,
                    page.name,
                    page.layout.isEmpty() ? QString("-") : page.layout,
                    page.family.isEmpty() ? QString("-") : page.family,
                    page.theme.isEmpty() ? QString(page.dark ? "dark" : "light") : page.theme,
                    scriptOf(app[i].text),
                    scriptOf(page.truth),
                    OcrScore::of(page.truth, app[i].text),
                    OcrScore::of(page.truth, engine[i][best].text),
                    best,
                    median(app[i].seconds),
                    median(engine[i][best].seconds),
                    median(app[i].cpu),
                    median(engine[i][best].cpu)};
            rows.append(row);
            std::printf("| %s | %s | %.1f | %.1f | %.1f (%d) | %.1f | %.2f (%.2f) | %.2f (%.2f) | %s (%s) |\n",
                        qPrintable(row.set), qPrintable(page.name), 100 * row.app.characterErrorRate(),
                        100 * OcrScore::of(page.truth, app[i].text, true).characterErrorRate(),
                        100 * row.engine.characterErrorRate(), best,
                        100 * OcrScore::of(page.truth, engine[i][best].text, true).characterErrorRate(),
                        row.appSeconds, row.appCpu, row.engineSeconds, row.engineCpu, qPrintable(row.chosen),
                        qPrintable(row.expected));
            if (rowFile.isOpen())
                rowFile.write(QString("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9\t%10\t%11\t%12\t%13\t%14\n")
                                  .arg(row.set, row.name, row.layout, row.family, row.theme, row.chosen, row.expected)
                                  .arg(row.app.errors)
                                  .arg(row.engine.errors)
                                  .arg(row.app.length)
                                  .arg(row.appSeconds)
                                  .arg(row.engineSeconds)
                                  .arg(row.appCpu)
                                  .arg(row.engineCpu)
                                  .toUtf8());
            if (qEnvironmentVariableIsSet("OCR_BENCH_SHOW"))
                std::printf("--- truth\n%s\n--- app\n%s\n--- engine\n%s\n", qPrintable(page.truth),
                            qPrintable(app[i].text), qPrintable(engine[i][best].text));
        }
        std::printf("\n%d pages, %d repeats; load average %.1f before, %.1f after (%d cores)\n", int(pages.size()),
                    repeat, loadBefore, loadAfter, QThread::idealThreadCount());
        std::map<QString, QList<Row>> sets;
        for (const Row &r : rows)
            sets[r.set].append(r);
        for (const auto &[set, group] : sets) {
            std::printf("\n## %s\n", qPrintable(set));
            summariseBy("all", group, [](const Row &) { return QString("all"); });
            summariseBy("layout", group, [](const Row &r) { return r.layout; });
            summariseBy("font", group, [](const Row &r) { return r.family; });
            summariseBy("theme", group, [](const Row &r) { return r.theme; });
            summariseBy("script", group, [](const Row &r) { return r.expected; });
        }
        OcrScore appTotal, engineTotal;
        for (const Row &r : rows) {
            appTotal += r.app;
            engineTotal += r.engine;
        }
        state.counters["app_cer_%"] = 100 * appTotal.characterErrorRate();
        state.counters["engine_cer_%"] = 100 * engineTotal.characterErrorRate();
        state.counters["pages_better"] = double(std::count_if(rows.begin(), rows.end(), [](const Row &r) { return r.better(); }));
        state.counters["pages_right_script"] =
            double(std::count_if(rows.begin(), rows.end(), [](const Row &r) { return r.rightScript(); }));
    }
}
BENCHMARK(BM_Table)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// The first recognition of a process: the engines start as the lines are read.
void BM_RecognizeFirst(benchmark::State &state)
{
    const OcrCorpus::Page page = OcrCorpus::screens().at(int(state.range(0)));
    for (auto _ : state) {
        TextRecognition::TesseractEngine engine;
        QElapsedTimer timer;
        timer.start();
        QString text =
            TextRecognition::recognize(page.image, QImageIOHandler::TransformationNone, false, engine).result();
        state.counters["s"] = double(timer.nsecsElapsed()) / 1e9;
        state.counters["cer_%"] = 100 * OcrScore::of(page.truth, text).characterErrorRate();
    }
}
BENCHMARK(BM_RecognizeFirst)->Arg(0)->Arg(2)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// Painting over a 1080p screen's solid shapes before its lines are found: generated pages tiled
// over the screen.
void BM_WithoutSolidShapes(benchmark::State &state)
{
    QImage screen(1920, 1080, QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        QPainter painter(&screen);
        quint32 seed = OcrCorpus::tuningSeeds().first();
        for (int y = 0; y < screen.height();) {
            int rowHeight = 0;
            for (int x = 0; x < screen.width();) {
                const QImage page = OcrCorpus::generated(seed++).image;
                painter.drawImage(x, y, page);
                x += page.width();
                rowHeight = std::max(rowHeight, page.height());
            }
            y += rowHeight;
        }
    }
    const QImage grey = TextRecognition::greyPage(screen);
    for (auto _ : state)
        benchmark::DoNotOptimize(TextRecognition::withoutSolidShapes(grey, 18));
}
BENCHMARK(BM_WithoutSolidShapes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
