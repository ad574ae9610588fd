// CPU cost of the history's text recognition of one capture (background mode, one pass), against
// the full background reading and the foreground reading that "recognise text" uses, on the speed
// benchmark's deterministic 1080p desktops:
//   build/bench/history/history_text_bench [runs, default 3]
//   build/bench/history/history_text_bench --picture FILE   (writes the realistic desktop, for bench/speed/memory)
// CPU seconds are the whole process's (every thread); the first run of each mode starts engines.
#include "../speed/SpeedPictures.h"
#include "History/HistoryTextEngine.h"
#include "Recognition/TextRecognition.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <vector>

namespace {

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args = SpeedPictures::offscreenArguments(argc, argv);
    int count = int(args.size());
    QGuiApplication application(count, args.data());
    if (argc > 2 && QByteArray(argv[1]) == "--picture")
        return SpeedPictures::desktop("realistic", 1920, 1080).save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    for (const char *scene : {"realistic", "busy"}) {
        const QImage picture = SpeedPictures::desktop(scene, 1920, 1080);
        struct Mode {
            const char *name;
            bool background;
            TextRecognition::Engine &engine;
        };
        for (const Mode &mode : {Mode{"history", true, HistoryTextEngine::shared()},
                                 Mode{"background", true, TextRecognition::TesseractEngine::shared()},
                                 Mode{"foreground", false, TextRecognition::TesseractEngine::shared()}}) {
            std::vector<double> cpu, wall;
            qsizetype characters = 0;
            for (int i = -1; i < runs; ++i) {
                const double start = cpuSeconds();
                QElapsedTimer timer;
                timer.start();
                const QString text = TextRecognition::recognize(picture, QImageIOHandler::TransformationNone,
                                                                mode.background, mode.engine)
                                         .result();
                if (i < 0) {
                    std::printf("%-9s %-10s first run (engines start): %.2f CPU s, %.2f s\n", scene, mode.name,
                                cpuSeconds() - start, double(timer.elapsed()) / 1e3);
                    continue;
                }
                cpu.push_back(cpuSeconds() - start);
                wall.push_back(double(timer.elapsed()) / 1e3);
                characters = text.size();
            }
            std::printf("%-9s %-10s median %.2f CPU s, %.2f s wall, %lld characters\n", scene, mode.name, median(cpu),
                        median(wall), qlonglong(characters));
        }
    }
    return 0;
}
