#pragma once

// Whole-process timings for the benchmarks that race the app's tool against other programs: the
// app started on private XDG folders with commands allowed, and wall times of single runs.
#include <algorithm>
#include <ctime>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

namespace BenchProcesses {

// CPU seconds of this process so far (all its threads).
inline double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The three load averages: what else the machine was doing while a figure was taken.
inline QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t i = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[i];
}

// Wall time of one run of a program, in milliseconds; negative when it failed.
inline double timeProcess(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    p.start(program, arguments);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

// The built app, serving commands from private folders until destroyed. `binary` is the folder
// holding Mirvelta and mirvelta: this build's (the benchmark lives in build/bench/<folder>/), or
// the one MIRVELTA_BENCH_APP names, to race another build's app on the same screens.
struct RunningApp {
    QTemporaryDir root;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString binary = qEnvironmentVariable("MIRVELTA_BENCH_APP",
                                          QCoreApplication::applicationDirPath() + QStringLiteral("/../../Mirvelta"))
                     + u'/';
    QProcess app;
    bool serving = false;

    RunningApp()
    {
        for (const char *dir : {"config/Mirvelta", "data", "cache", "state", "runtime", "out"})
            QDir(root.path()).mkpath(dir);
        QFile::setPermissions(root.filePath("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile settings(root.filePath("config/Mirvelta/Mirvelta.json"));
        settings.open(QIODevice::WriteOnly);
        settings.write(R"({"allowsCommands": true})");
        settings.close();
        for (const char *key : {"config", "data", "cache", "state", "runtime"})
            env.insert(
                QStringLiteral("XDG_%1_%2").arg(QString(key).toUpper(), key == QByteArray("runtime") ? "DIR" : "HOME"),
                root.filePath(key));
        env.insert(QStringLiteral("MIRVELTA_NO_INSTALL_OFFER"), QStringLiteral("1"));
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(binary + QStringLiteral("Mirvelta"), {});
        serving = QTest::qWaitFor([&] { return QFile::exists(root.filePath("runtime/mirvelta/cmd.sock")); }, 10000);
    }
    ~RunningApp()
    {
        app.terminate();
        app.waitForFinished(5000);
    }
    // Where the contenders write their files.
    QString out(const QString &name) const { return root.filePath("out/" + name); }
};

} // namespace BenchProcesses
