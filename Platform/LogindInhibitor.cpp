/*
 * Asks logind for a lock over the system bus and keeps it as an open file descriptor. m_fd is the
 * whole state: take() leaves it at -1 on each failure and release() sets it back, so the
 * destructor can call release() whether or not a lock is held.
 */
#include "LogindInhibitor.h"

#include "Logging/Logging.h"

#include <fcntl.h>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <unistd.h>

LogindInhibitor::LogindInhibitor(QDBusConnection bus) : m_bus(std::move(bus)) {}

LogindInhibitor::~LogindInhibitor() { release(); }

bool LogindInhibitor::take(const QString &what, const QString &why, const QString &mode)
{
    // The arguments are not compared with those of the held lock: to change `what` or `mode`, call
    // release() first.
    if (isHeld())
        return true;
    if (!m_bus.isConnected()) {
        qCWarning(lcPlatform) << "no system bus: cannot hold off" << what;
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << what << QStringLiteral("Mirvelta") << why << mode;
    // logind answers at once; a hung bus must not hold the interface long.
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, 2000);
    // No answer within the 2000 ms also ends here, as an error message.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCWarning(lcPlatform) << "logind did not grant the" << mode << what << "lock:" << reply.errorMessage();
        return false;
    }
    const auto fd = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
    if (!fd.isValid()) {
        qCWarning(lcPlatform) << "logind's" << what << "lock came without a descriptor";
        return false;
    }
    // The reply's descriptor closes with the reply; the lock lives in our own copy.
    m_fd = fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    if (m_fd < 0) {
        qCWarning(lcPlatform) << "could not keep logind's" << what << "lock:" << strerror(errno);
        return false;
    }
    return true;
}

void LogindInhibitor::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Without this a second release() would close a number that may by then belong to another open
    // file.
    m_fd = -1;
}
