// The recogniser beside the tesseract command-line program, page by page, on the rendered corpus:
//   build/bench/ocr/ocr_bench [--benchmark_filter=Table]
// For each page the program runs with page modes 3, 6 and 11 in the page's own language set and
// the best of the three is the one compared. Runs are interleaved (each page: recognize, then
// the three program runs) and repeated OCR_BENCH_REPEAT times (3 by default); times are medians.
// Each program run includes its start-up, as a user pays it; recognize runs on started engines,
// as in the app after its first recognition (BM_RecognizeFirst shows that first one).
// OCR_BENCH_SCREENS_ONLY=1 leaves out the plain pages; OCR_BENCH_APP_ONLY=1 the program;
// OCR_BENCH_ONLY=<regex> keeps the pages whose names match; OCR_BENCH_PAGES=<folder> keeps the
// page pictures there; OCR_BENCH_ENGINE_THREADS=<n> limits the program's OpenMP threads (on a
// machine loaded by other work, its spinning threads otherwise cost it minutes a page).
#include "OcrCorpus.h"
#include "OcrScore.h"
#include "Recognition/TextRecognition.h"
#include "Recognition/TextRecognitionScript.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <sys/resource.h>

namespace {

using OcrCorpus::Script;

const int pageModes[] = {3, 6, 11};

QList<OcrCorpus::Page> corpus()
{
    QList<OcrCorpus::Page> pages = OcrCorpus::screens();
    if (qEnvironmentVariableIntValue("OCR_BENCH_SCREENS_ONLY") == 0)
        pages += OcrCorpus::pages();
    if (qEnvironmentVariableIsSet("OCR_BENCH_ONLY")) {
        const QRegularExpression only(qEnvironmentVariable("OCR_BENCH_ONLY"));
        pages.removeIf([&](const OcrCorpus::Page &page) { return !only.match(page.name).hasMatch(); });
    }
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

const char *expectedScript(Script script)
{
    switch (script) {
    case Script::traditional: return "tc";
    case Script::english: return "-";
    default: return "sc";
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

void BM_Table(benchmark::State &state)
{
    const QString program = QStandardPaths::findExecutable("tesseract");
    if (program.isEmpty()) {
        state.SkipWithError("the tesseract program is missing (Debian package tesseract-ocr)");
        return;
    }
    const QList<OcrCorpus::Page> pages = corpus();
    const int repeat = std::max(
        1, qEnvironmentVariableIsSet("OCR_BENCH_REPEAT") ? qEnvironmentVariableIntValue("OCR_BENCH_REPEAT") : 3);
    const bool appOnly = qEnvironmentVariableIntValue("OCR_BENCH_APP_ONLY") != 0;
    QTemporaryDir temporary;
    const QDir folder(qEnvironmentVariableIsSet("OCR_BENCH_PAGES") ? qEnvironmentVariable("OCR_BENCH_PAGES")
                                                                   : temporary.path());
    QStringList files;
    for (const OcrCorpus::Page &page : pages) {
        files << folder.filePath(page.name + ".png");
        page.image.save(files.last());
    }
    TextRecognition::recognize(pages.first().image).waitForFinished(); // engines started

    for (auto _ : state) {
        const double loadBefore = loadAverage();
        QList<Timed> app(pages.size());
        QList<std::map<int, Timed>> engine(pages.size());
        for (int r = 0; r < repeat; ++r) {
            for (qsizetype i = 0; i < pages.size(); ++i) {
                timed(app[i], RUSAGE_SELF, [&] { return TextRecognition::recognize(pages[i].image).result(); });
                for (int mode : pageModes)
                    if (!appOnly)
                        timed(engine[i][mode], RUSAGE_CHILDREN,
                              [&] { return runProgram(program, files[i], languagesOf(pages[i].script), mode); });
            }
        }
        const double loadAfter = loadAverage();

        std::printf("\n| page | app CER %% | folded %% | engine best (psm) CER %% | folded %% | app s (CPU) | engine s "
                    "(CPU) | time ratio | script (expected) |\n|---|---|---|---|---|---|---|---|---|\n");
        int better = 0, rightScript = 0, chinesePages = 0, inTime = 0, inCpu = 0;
        OcrScore appTotal, engineTotal;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const OcrCorpus::Page &page = pages[i];
            int best = pageModes[0];
            for (int mode : pageModes) {
                if (OcrScore::of(page.truth, engine[i][mode].text).errors
                    < OcrScore::of(page.truth, engine[i][best].text).errors)
                    best = mode;
            }
            const OcrScore a = OcrScore::of(page.truth, app[i].text),
                           e = OcrScore::of(page.truth, engine[i][best].text);
            const OcrScore af = OcrScore::of(page.truth, app[i].text, true),
                           ef = OcrScore::of(page.truth, engine[i][best].text, true);
            appTotal += a;
            engineTotal += e;
            const double appSeconds = median(app[i].seconds), engineSeconds = median(engine[i][best].seconds);
            const char *chosen = scriptOf(app[i].text), *expected = expectedScript(page.script);
            better += a.errors < e.errors;
            inTime += appSeconds <= 1.5 * engineSeconds;
            inCpu += median(app[i].cpu) <= 1.5 * median(engine[i][best].cpu);
            if (page.script != Script::english) {
                ++chinesePages;
                rightScript += qstrcmp(chosen, expected) == 0;
            }
            std::printf("| %s | %.1f | %.1f | %.1f (%d) | %.1f | %.2f (%.2f) | %.2f (%.2f) | %.2f | %s (%s) |\n",
                        qPrintable(page.name), 100 * a.characterErrorRate(), 100 * af.characterErrorRate(),
                        100 * e.characterErrorRate(), best, 100 * ef.characterErrorRate(), appSeconds,
                        median(app[i].cpu), engineSeconds, median(engine[i][best].cpu), appSeconds / engineSeconds,
                        chosen, expected);
            if (qEnvironmentVariableIsSet("OCR_BENCH_SHOW"))
                std::printf("--- app\n%s\n--- engine\n%s\n", qPrintable(app[i].text), qPrintable(engine[i][best].text));
        }
        std::printf("\n%d pages, %d repeats; load average %.1f before, %.1f after (%d cores)\n", int(pages.size()),
                    repeat, loadBefore, loadAfter, QThread::idealThreadCount());
        std::printf("app below the engine's best CER on %d pages; right script on %d of %d Chinese pages; time "
                    "within 1.5x on %d pages (processor time on %d)\n",
                    better, rightScript, chinesePages, inTime, inCpu);
        std::printf("all pages: app %.2f %%, engine best %.2f %%\n", 100 * appTotal.characterErrorRate(),
                    100 * engineTotal.characterErrorRate());
        state.counters["app_cer_%"] = 100 * appTotal.characterErrorRate();
        state.counters["engine_cer_%"] = 100 * engineTotal.characterErrorRate();
        state.counters["pages_better"] = better;
        state.counters["pages_right_script"] = rightScript;
        state.counters["pages_in_time"] = inTime;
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
