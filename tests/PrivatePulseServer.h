#pragma once
// A PulseAudio server of the test's own with one null sink named "tone", which this process (and
// the children it starts) talk to for the life of the object.
#include "TestEnvironment.h"

#include <chrono>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <thread>

class PrivatePulseServer {
public:
    PrivatePulseServer()
    {
        // Off every bus: servers of tests running side by side would contend for the session bus's
        // one name of the sound server and wait there.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS", "DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        m_server.setProcessEnvironment(environment);
        m_server.start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("--use-pid-file=no"),
                        // No real-time scheduling: asking for it goes through the system bus, which a
                        // busy machine can keep waiting for many seconds.
                        QStringLiteral("--realtime=no"), QStringLiteral("--high-priority=no"),
                        QStringLiteral("--log-target=stderr"), QStringLiteral("--load=module-null-sink sink_name=tone"),
                        QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + m_socket});
        if (!m_server.waitForStarted())
            return;
        // A loaded machine (the whole suite at once) can take seconds to bring the server up.
        for (int i = 0; i < 400 && !QFile::exists(m_socket) && m_server.state() == QProcess::Running; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~PrivatePulseServer()
    {
        m_server.terminate();
        m_server.waitForFinished();
    }
    PrivatePulseServer(const PrivatePulseServer &) = delete;
    PrivatePulseServer &operator=(const PrivatePulseServer &) = delete;

    // False when pulseaudio is not installed or did not come up.
    bool running() const { return m_server.state() == QProcess::Running && QFile::exists(m_socket); }
    QByteArray errors() { return m_server.readAllStandardError(); }

private:
    QTemporaryDir m_dir;
    const QString m_socket = m_dir.filePath(QStringLiteral("native"));
    ScopedEnv m_runtime{"PULSE_RUNTIME_PATH", m_dir.filePath(QStringLiteral("runtime"))};
    ScopedEnv m_address{"PULSE_SERVER", QStringLiteral("unix:") + m_socket};
    QProcess m_server;
};
