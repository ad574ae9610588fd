#include "Commands/CommandPeer.h"

#include "Files/FileToolkit.h"
#include "Logging/Logging.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef SO_PEERPIDFD
#define SO_PEERPIDFD 77
#endif

namespace CommandPeer {

namespace {

// Direct system calls: the C library's own declarations of these lack C linkage in C++.
int pidfdOpen(pid_t pid) { return int(::syscall(SYS_pidfd_open, pid, 0)); }
bool pidfdAlive(int pidfd) { return ::syscall(SYS_pidfd_send_signal, pidfd, 0, nullptr, 0) == 0; }

std::optional<ucred> credentials(int fd)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred)
        return std::nullopt;
    return cred;
}

// The peer's pidfd as the kernel took it at connect time (Linux 6.5 and later); on older kernels
// the pid is opened, which the pid comparison below ties back to the connecting process as far as
// a pid can.
int peerPidfd(int fd, pid_t pid)
{
    int pidfd = -1;
    socklen_t size = sizeof pidfd;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERPIDFD, &pidfd, &size) == 0 && size == sizeof pidfd && pidfd >= 0)
        return pidfd;
    return pidfdOpen(pid);
}

// The pid a pidfd stands for, from its fdinfo; -1 once the process has been reaped.
std::optional<pid_t> pidOf(int pidfd)
{
    const QString path = QStringLiteral("/proc/self/fdinfo/%1").arg(pidfd);
    QByteArray info;
    if (const FileToolkit::Status read = FileToolkit::readWholeFile(path, 65536, info); !read) {
        qCWarning(lcCommands) << "could not read" << path << read;
        return std::nullopt;
    }
    const QList<QByteArray> lines = info.split('\n');
    for (const QByteArray &line : lines) {
        if (!line.startsWith("Pid:"))
            continue;
        bool ok = false;
        const int pid = line.mid(4).trimmed().toInt(&ok);
        if (ok)
            return pid_t(pid);
    }
    return std::nullopt;
}

struct FileIdentity {
    dev_t dev;
    ino_t ino;
};

std::optional<FileIdentity> identity(const QByteArray &path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

} // namespace

std::optional<uid_t> userID(int fd)
{
    if (const auto cred = credentials(fd))
        return cred->uid;
    return std::nullopt;
}

QString installedToolPath() { return QCoreApplication::applicationDirPath() + QLatin1String("/mirvelta"); }

bool runsTool(int fd, const QString &toolPath)
{
    const auto tool = identity(QFile::encodeName(toolPath));
    if (!tool) {
        qCWarning(lcCommands) << "no tool is installed at" << toolPath << "; every command client is refused";
        return false;
    }
    const auto cred = credentials(fd);
    if (!cred || cred->pid <= 0) {
        qCDebug(lcCommands) << "the peer's credentials cannot be read";
        return false;
    }
    const FileToolkit::Descriptor pidfd(peerPidfd(fd, cred->pid));
    if (!pidfd.isOpen()) {
        qCDebug(lcCommands) << "peer" << cred->pid << "cannot be held while it is checked";
        return false;
    }
    if (pidOf(pidfd.get()) != cred->pid) {
        qCDebug(lcCommands) << "peer" << cred->pid << "exited before it was checked";
        return false;
    }
    const QString exePath = QStringLiteral("/proc/%1/exe").arg(cred->pid);
    const auto exe = identity(QFile::encodeName(exePath));
    if (!exe || exe->dev != tool->dev || exe->ino != tool->ino) {
        qCDebug(lcCommands) << "peer" << cred->pid << "runs" << QFileInfo(exePath).symLinkTarget() << "instead of"
                            << toolPath;
        return false;
    }
    // Still alive after the read: the pid was not handed on to another process meanwhile.
    if (!pidfdAlive(pidfd.get())) {
        qCDebug(lcCommands) << "peer" << cred->pid << "exited while it was checked";
        return false;
    }
    return true;
}

} // namespace CommandPeer
