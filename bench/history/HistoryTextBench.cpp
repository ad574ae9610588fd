// Cost of the history's text reading of one 1080p capture, as the app pays it: the reader child
// (nice 19, SCHED_IDLE) reads the whole capture; its processor seconds, the wall time and its
// peak memory are taken from /proc. The foreground reading that "recognise text" uses is shown
// beside it, in this process:
//   build/bench/history/history_text_bench [runs, default 3]
//   build/bench/history/history_text_bench --picture FILE   (writes the realistic desktop, for bench/speed/memory)
// The first reading of a child starts its engines; later ones reuse them, as captures in a row do.
#include "../../tests/History/HistoryTextPage.h"
#include "../speed/SpeedPictures.h"
#include "History/HistoryTextWorker.h"
#include "Recognition/TextRecognition.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <unistd.h>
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

// User and system seconds of another process so far.
double childCpuSeconds(qint64 pid)
{
    const QList<QByteArray> fields = HistoryTextPage::statFields(QStringLiteral("/proc/%1/stat").arg(pid));
    return fields.size() > 12 ? double(fields[14 - 3].toLongLong() + fields[15 - 3].toLongLong()) / double(sysconf(_SC_CLK_TCK))
                              : 0;
}

// Peak resident memory of another process, in MiB.
double peakMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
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
    const QString app = QCoreApplication::applicationDirPath() + QStringLiteral("/../../Mirvelta/Mirvelta");
    const std::pair<const char *, QImage> scenes[] = {{"text", HistoryTextPage::screenOfText(44, QStringLiteral("Line 44: the kiwi ledger closes this page"))},
                                                      {"realistic", SpeedPictures::desktop("realistic", 1920, 1080)},
                                                      {"busy", SpeedPictures::desktop("busy", 1920, 1080)}};
    for (const auto &[scene, picture] : scenes) {
        HistoryTextWorker child(app, {QString::fromLatin1(HistoryTextWorker::argument)});
        std::vector<double> cpu, wall;
        qsizetype characters = 0;
        for (int i = -1; i < runs; ++i) {
            const qint64 pid = child.running() ? child.processId() : 0;
            const double before = pid ? childCpuSeconds(pid) : 0;
            QElapsedTimer timer;
            timer.start();
            const QFuture<QString> reading = child.read(picture);
            while (!reading.isFinished())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
            if (reading.resultCount() == 0) {
                std::printf("%-9s the child gave no text\n", scene);
                return 1;
            }
            const double seconds = double(timer.elapsed()) / 1e3, used = childCpuSeconds(child.processId()) - before;
            characters = reading.result().size();
            if (i < 0) {
                std::printf("%-9s child, first reading (engines start): %.2f CPU s, %.2f s wall\n", scene, used, seconds);
                continue;
            }
            cpu.push_back(used);
            wall.push_back(seconds);
        }
        std::printf("%-9s child      median %.2f CPU s, %.2f s wall, %lld characters, peak %.0f MiB\n", scene,
                    median(cpu), median(wall), qlonglong(characters), peakMiB(child.processId()));

        std::vector<double> foregroundCpu, foregroundWall;
        for (int i = -1; i < runs; ++i) {
            const double start = cpuSeconds();
            QElapsedTimer timer;
            timer.start();
            (void)TextRecognition::recognize(picture).result();
            if (i >= 0) {
                foregroundCpu.push_back(cpuSeconds() - start);
                foregroundWall.push_back(double(timer.elapsed()) / 1e3);
            }
        }
        std::printf("%-9s foreground median %.2f CPU s, %.2f s wall\n", scene, median(foregroundCpu),
                    median(foregroundWall));
    }
    return 0;
}
