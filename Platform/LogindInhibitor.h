#pragma once

#include <QDBusConnection>
#include <QString>

// A logind inhibitor lock: held from take() until release() or the object goes (logind drops a lock
// when its descriptor closes). `what` is logind's colon-separated list ("sleep", "idle", ...);
// `mode` "block" keeps the system from it, "delay" holds a sleep off until the lock is released or
// logind's delay limit passes.
class LogindInhibitor {
public:
    explicit LogindInhibitor(QDBusConnection bus = QDBusConnection::systemBus());
    ~LogindInhibitor();
    LogindInhibitor(const LogindInhibitor &) = delete;
    LogindInhibitor &operator=(const LogindInhibitor &) = delete;

    // False, with the reason logged, when there is no logind or it refuses; a lock already held
    // is kept.
    bool take(const QString &what, const QString &why, const QString &mode);
    void release();
    bool isHeld() const { return m_fd >= 0; }

private:
    QDBusConnection m_bus;
    int m_fd = -1;
};
