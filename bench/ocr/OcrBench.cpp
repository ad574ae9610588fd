// Time and character error rate of TextRecognition::recognize on the rendered corpus, beside the
// tesseract command-line program on the same images, one page at a time:
//   build/bench/ocr/ocr_bench --benchmark_counters_tabular=true
// The program runs with its own defaults (page layout analysis, OpenMP threads); "eng" is its
// default language, "chi_sim+eng" the one a reader of Chinese would name. Each page is one run of
// the program, start-up included, as a user would pay it. recognize runs on started engines, as
// in the app after its first recognition; BM_RecognizeFirst shows that first one.
#include "OcrCorpus.h"
#include "OcrScore.h"
#include "Recognition/TextRecognition.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sys/resource.h>

namespace {

const QList<OcrCorpus::Page> &corpus()
{
    static const QList<OcrCorpus::Page> pages = OcrCorpus::pages();
    return pages;
}

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One way of reading a page, with what it cost and how well it read, summed over the corpus.
struct Reader {
    const char *name;
    std::function<QString(qsizetype page)> read;
    int cpuOf; // RUSAGE_SELF or RUSAGE_CHILDREN
    double seconds = 0, cpu = 0;
    OcrScore score;

    Reader(const char *name, std::function<QString(qsizetype)> read, int cpuOf)
        : name(name), read(std::move(read)), cpuOf(cpuOf)
    {}

    void run(qsizetype page)
    {
        QElapsedTimer timer;
        double cpuBefore = cpuSeconds(cpuOf);
        timer.start();
        QString text = read(page);
        seconds += double(timer.nsecsElapsed()) / 1e9;
        cpu += cpuSeconds(cpuOf) - cpuBefore;
        score += OcrScore::of(corpus().at(page).truth, text);
    }
};

QString runProgram(const QString &program, const QString &file, const QString &languages)
{
    QProcess run;
    run.start(program, {file, "stdout", "-l", languages});
    run.waitForFinished(-1);
    return QString::fromUtf8(run.readAllStandardOutput());
}

// Page by page, recognize and then the program on the same image, so that whatever else the
// machine does weighs on both alike.
void BM_RecognizeBesideTheProgram(benchmark::State &state)
{
    const QString program = QStandardPaths::findExecutable("tesseract");
    if (program.isEmpty()) {
        state.SkipWithError("the tesseract program is missing (Debian package tesseract-ocr)");
        return;
    }
    const auto &pages = corpus();
    QTemporaryDir folder;
    QStringList files;
    for (const OcrCorpus::Page &page : pages) {
        files << folder.filePath(page.name + ".png");
        page.image.save(files.last());
    }
    TextRecognition::recognize(pages.first().image).waitForFinished(); // engines started

    for (auto _ : state) {
        QList<Reader> readers = {
            {"recognize", [&](qsizetype i) { return TextRecognition::recognize(pages.at(i).image).result(); },
             RUSAGE_SELF},
            {"program_chi_sim_eng", [&](qsizetype i) { return runProgram(program, files.at(i), "chi_sim+eng"); },
             RUSAGE_CHILDREN},
            {"program_eng", [&](qsizetype i) { return runProgram(program, files.at(i), "eng"); }, RUSAGE_CHILDREN},
        };
        for (qsizetype i = 0; i < pages.size(); ++i)
            for (Reader &reader : readers)
                reader.run(i);
        const double n = double(pages.size());
        for (const Reader &r : readers) {
            const std::string name = r.name;
            state.counters[name + "_s_per_page"] = r.seconds / n;
            state.counters[name + "_cpu_s_per_page"] = r.cpu / n;
            state.counters[name + "_cer_%"] = 100 * r.score.characterErrorRate();
            state.counters[name + "_script_%"] = 100 * r.score.scriptAccuracy();
        }
        state.counters["time_vs_program_chi_sim_eng"] = readers[0].seconds / readers[1].seconds;
    }
}
BENCHMARK(BM_RecognizeBesideTheProgram)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// The first recognition of a process: both Chinese engines start (and English for Latin text).
void BM_RecognizeFirst(benchmark::State &state)
{
    const OcrCorpus::Page &page = corpus().at(int(state.range(0)));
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
BENCHMARK(BM_RecognizeFirst)->Arg(0)->Arg(20)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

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
