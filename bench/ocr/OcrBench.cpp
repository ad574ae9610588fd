// Time and character error rate of TextRecognition::recognize on the rendered corpus, beside the
// tesseract command-line program on the same images, one page at a time:
//   build/bench/ocr/ocr_bench
// The program runs with its own defaults (page layout analysis, OpenMP threads); "eng" is its
// default language, "chi_sim+eng" the one a reader of Chinese would name. Each page is one run of
// the program, start-up included, as a user would pay it. recognize runs on started engines, as
// in the app after its first recognition; BM_RecognizeFirst shows that first one.
#include "OcrCorpus.h"
#include "OcrScore.h"
#include "TextRecognition.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QList<OcrCorpus::Page> &corpus()
{
    static const QList<OcrCorpus::Page> pages = OcrCorpus::pages();
    return pages;
}

void report(benchmark::State &state, const OcrScore &score, double seconds, qsizetype pages)
{
    state.counters["s_per_page"] = seconds / double(pages);
    state.counters["cer_%"] = 100 * score.characterErrorRate();
    state.counters["script_%"] = 100 * score.scriptAccuracy();
}

void BM_Recognize(benchmark::State &state)
{
    const auto &pages = corpus();
    TextRecognition::recognize(pages.first().image).waitForFinished(); // engines started
    for (auto _ : state) {
        OcrScore score;
        QElapsedTimer timer;
        timer.start();
        for (const OcrCorpus::Page &page : pages)
            score += OcrScore::of(page.truth, TextRecognition::recognize(page.image).result());
        report(state, score, double(timer.nsecsElapsed()) / 1e9, pages.size());
    }
}
BENCHMARK(BM_Recognize)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// The first recognition of a process: both Chinese engines start (and English for Latin text).
void BM_RecognizeFirst(benchmark::State &state)
{
    const OcrCorpus::Page &page = corpus().at(int(state.range(0)));
    for (auto _ : state) {
        TextRecognition::TesseractEngine engine;
        QElapsedTimer timer;
        timer.start();
        QString text = TextRecognition::recognize(page.image, QImageIOHandler::TransformationNone, false, engine).result();
        report(state, OcrScore::of(page.truth, text), double(timer.nsecsElapsed()) / 1e9, 1);
    }
}
BENCHMARK(BM_RecognizeFirst)->Arg(0)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void BM_TesseractProgram(benchmark::State &state, const QString &languages)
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
    for (auto _ : state) {
        OcrScore score;
        QElapsedTimer timer;
        timer.start();
        for (qsizetype i = 0; i < pages.size(); ++i) {
            QProcess run;
            run.start(program, {files.at(i), "stdout", "-l", languages});
            run.waitForFinished(-1);
            score += OcrScore::of(pages.at(i).truth, QString::fromUtf8(run.readAllStandardOutput()));
        }
        report(state, score, double(timer.nsecsElapsed()) / 1e9, pages.size());
    }
}
BENCHMARK_CAPTURE(BM_TesseractProgram, eng, QString("eng"))->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_TesseractProgram, chi_sim_eng, QString("chi_sim+eng"))->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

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
