// Two figures of the command interface, on the X server of bench/commands/run:
//  1. `windows` requests per second and their latency over the real socket, four clients at once,
//     against the real dispatch, listing and peer check (this program plays the tool);
//  2. a full-screen `mirvelta capture -o` as a whole process against the running app, beside
//     `import -window root` and `maim` taking the same screen, runs interleaved.
#include "../BenchProcesses.h"
#include "CommandClient.h"
#include "Commands/CommandDispatch.h"
#include "Shell/AppController.h"
#include "Shell/CommandAppHost.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <thread>
#include <vector>

namespace {

using BenchProcesses::percentile;
using BenchProcesses::timeProcess;
using Clock = std::chrono::steady_clock;

// The real app's host, with commands allowed whatever the stored setting says.
struct AllowingHost : CommandAppHost {
    using CommandAppHost::CommandAppHost;
    bool allowsCommands() const override { return true; }
};

void benchWindows(int clients, double seconds)
{
    std::atomic<bool> stop{false};
    std::atomic<int> running{clients};
    std::mutex mutex;
    std::vector<double> latencies;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    // The handlers run on this thread, in a real event loop as in the app.
    QEventLoop loop;
    const auto start = Clock::now();
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            std::vector<double> mine;
            while (!stop) {
                const auto t0 = Clock::now();
                try {
                    const CommandResponse reply = CommandClient::send(CommandRequest(CommandRequest::Command::windows));
                    if (reply.error || !reply.windows)
                        ++failures;
                } catch (const std::exception &) {
                    ++failures;
                }
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
            {
                std::lock_guard lock(mutex);
                latencies.insert(latencies.end(), mine.begin(), mine.end());
            }
            if (--running == 0)
                QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    }
    QTimer::singleShot(int(seconds * 1000), &loop, [&] { stop = true; });
    loop.exec();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto &t : threads)
        t.join();
    std::printf(
        "windows over the socket, %d clients: %.0f requests/s, p50 %.2f ms, p99 %.2f ms (%zu requests, %d failed)\n",
        clients, double(latencies.size()) / elapsed, percentile(latencies, 0.5), percentile(latencies, 0.99),
        latencies.size(), failures.load());
}

void benchWholeCaptures(int runs)
{
    BenchProcesses::RunningApp app;
    if (!app.serving) {
        std::printf("the app did not start serving commands\n");
        return;
    }
    const QProcessEnvironment &env = app.env;
    const QString &binary = app.binary;

    struct Contender {
        const char *name;
        QString program;
        QStringList arguments;
        std::vector<double> times;
    };
    const QString out = app.root.filePath("out/");
    std::vector<Contender> contenders{
        {"mirvelta capture -o", binary + "mirvelta", {"capture", "-o", out + "mirvelta.png"}, {}},
        {"import -window root", "import", {"-window", "root", out + "import.png"}, {}},
        {"maim", "maim", {out + "maim.png"}, {}},
    };
    for (int i = -2; i < runs; ++i) { // two warm-up rounds
        for (Contender &c : contenders) {
            const double ms = timeProcess(c.program, c.arguments, env);
            if (i >= 0 && ms >= 0)
                c.times.push_back(ms);
        }
    }
    for (const Contender &c : contenders)
        std::printf("%-22s median %7.1f ms, p90 %7.1f ms, min %7.1f ms (%zu of %d runs), file %lld bytes\n", c.name,
                    percentile(c.times, 0.5), percentile(c.times, 0.9),
                    c.times.empty() ? 0.0 : *std::min_element(c.times.begin(), c.times.end()), c.times.size(), runs,
                    QFileInfo(c.arguments.last()).size());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 20;

    // Windows of other programs for the listing to report.
    std::vector<std::unique_ptr<QProcess>> windows;
    for (int i = 0; i < 8; ++i) {
        windows.push_back(std::make_unique<QProcess>());
        windows.back()->start("xmessage", {"-geometry", QStringLiteral("+%1+%2").arg(60 + 150 * i).arg(80 + 60 * i),
                                           QStringLiteral("helper window %1").arg(i)});
    }
    QTest::qWait(1500);

    {
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        AppController controller;
        CommandDispatch dispatch(std::make_unique<AllowingHost>(controller));
        dispatch.serverOptions.toolPath = QCoreApplication::applicationFilePath();
        dispatch.updateCommandServer();
        if (!dispatch.server()) {
            std::printf("the command server did not start\n");
            return 1;
        }
        benchWindows(4, 0.5); // warm up
        benchWindows(4, 5);
        benchWindows(1, 3);
        dispatch.stopServer();
    }

    benchWholeCaptures(runs);
    for (auto &w : windows)
        w->kill();
    for (auto &w : windows)
        w->waitForFinished();
    return 0;
}
