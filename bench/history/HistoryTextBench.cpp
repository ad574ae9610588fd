// Cost of the history's text reading of one 1080p capture, as the app pays it: the reader child
// (nice 19, SCHED_IDLE) reads the whole capture; its processor seconds, the wall time and its
// peak memory are taken from /proc. The foreground reading that "recognise text" uses is shown
// beside it, in this process:
//   build/bench/history/history_text_bench [runs, default 3] [--child NAME=PROGRAM]... [--scene text|realistic|busy]...
//                                          [--no-foreground]
//   build/bench/history/history_text_bench --picture FILE   (writes the realistic desktop, for bench/speed/memory)
// Without --child the child is this build's app. Several --child give each one its own child, read
// by turns (so that they share the machine's load), and say whether each read the same text as the
// first: run an older build's app beside this one to compare the two. The first reading of a child
// starts its engines; later ones reuse what it keeps, as captures in a row do.
#include "../../tests/History/HistoryTextPage.h"
#include "../speed/SpeedPictures.h"
#include "History/HistoryTextWorker.h"
#include "Recognition/TextRecognition.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QThread>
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

// The three load averages: what else the machine was doing while the figures were taken.
QByteArray loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("?");
}

// User and system seconds of another process so far.
double childCpuSeconds(qint64 pid)
{
    const QList<QByteArray> fields = HistoryTextPage::statFields(QStringLiteral("/proc/%1/stat").arg(pid));
    return fields.size() > 12
               ? double(fields[14 - 3].toLongLong() + fields[15 - 3].toLongLong()) / double(sysconf(_SC_CLK_TCK))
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

struct Child {
    Child(QString name, QString program) : name(std::move(name)), program(std::move(program)) {}
    QString name;
    QString program;
    std::unique_ptr<HistoryTextWorker> worker;
    std::vector<double> cpu, wall;
    QString text;
};

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args = SpeedPictures::offscreenArguments(argc, argv);
    int count = int(args.size());
    QGuiApplication application(count, args.data());
    if (argc > 2 && QByteArray(argv[1]) == "--picture")
        return SpeedPictures::desktop("realistic", 1920, 1080).save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    int runs = 3;
    bool foreground = true;
    std::vector<Child> children;
    QList<QByteArray> only;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg = argv[i];
        if (arg == "--child" && i + 1 < argc) {
            const QString named = QString::fromLocal8Bit(argv[++i]);
            children.emplace_back(named.section(u'=', 0, 0), named.section(u'=', 1));
        } else if (arg == "--scene" && i + 1 < argc) {
            only << argv[++i];
        } else if (arg == "--no-foreground") {
            foreground = false;
        } else {
            runs = std::max(1, arg.toInt());
        }
    }
    if (children.empty())
        children.emplace_back(QStringLiteral("child"),
                              QCoreApplication::applicationDirPath() + QStringLiteral("/../../Mirvelta/Mirvelta"));
    std::printf("%d processors, load average %s at the start\n", QThread::idealThreadCount(),
                loadAverage().constData());
    const std::pair<const char *, QImage> scenes[] = {
        {"text", HistoryTextPage::screenOfText(44, QStringLiteral("Line 44: the kiwi ledger closes this page"))},
        {"realistic", SpeedPictures::desktop("realistic", 1920, 1080)},
        {"busy", SpeedPictures::desktop("busy", 1920, 1080)}};
    for (const auto &[scene, picture] : scenes) {
        if (!only.isEmpty() && !only.contains(scene))
            continue;
        for (Child &c : children) {
            // Kept for the whole scene, however long the other children's turns take.
            c.worker = std::make_unique<HistoryTextWorker>(
                c.program, QStringList{QString::fromLatin1(HistoryTextWorker::argument)}, std::chrono::hours(1));
            c.cpu.clear();
            c.wall.clear();
        }
        for (int i = -1; i < runs; ++i) {
            for (Child &c : children) {
                HistoryTextWorker &child = *c.worker;
                const qint64 pid = child.running() ? child.processId() : 0;
                const double before = pid ? childCpuSeconds(pid) : 0;
                QElapsedTimer timer;
                timer.start();
                const QFuture<QString> reading = child.read(picture);
                // Asleep until the child answers: the overload with a time limit never waits, and
                // its spinning took a processor from the idle-priority child it was timing.
                while (!reading.isFinished())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                if (reading.resultCount() == 0) {
                    std::printf("%-9s %s gave no text\n", scene, qPrintable(c.name));
                    return 1;
                }
                const double seconds = double(timer.elapsed()) / 1e3,
                             used = childCpuSeconds(child.processId()) - before;
                c.text = reading.result();
                if (i < 0) {
                    std::printf("%-9s %-6s first reading (engines start): %.2f CPU s, %.2f s wall\n", scene,
                                qPrintable(c.name), used, seconds);
                    continue;
                }
                c.cpu.push_back(used);
                c.wall.push_back(seconds);
            }
        }
        for (Child &c : children) {
            const char *same = &c == &children.front()           ? ""
                               : c.text == children.front().text ? " (the same text)"
                                                                 : " (OTHER TEXT)";
            std::printf("%-9s %-6s median %.2f CPU s, %.2f s wall, %lld characters%s, peak %.0f MiB\n", scene,
                        qPrintable(c.name), median(c.cpu), median(c.wall), qlonglong(c.text.size()), same,
                        peakMiB(c.worker->processId()));
            c.worker.reset();
        }
        std::fflush(stdout);

        if (!foreground)
            continue;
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
        std::fflush(stdout);
    }
    std::printf("load average %s at the end\n", loadAverage().constData());
    return 0;
}
