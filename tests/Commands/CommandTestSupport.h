#pragma once

// A test's own client and runtime folder for the command server: real sockets, no tool needed.
#include "Commands/CommandLink.h"
#include "Commands/CommandVocabulary.h"
#include "Commands/SocketIO.h"
#include "TestEnvironment.h"

#include <cerrno>
#include <optional>
#include <QByteArray>
#include <QCoreApplication>
#include <QTest>
#include <sys/socket.h>
#include <unistd.h>

// One connection to the server, read without blocking so the main thread's handler can run.
class TestClient {
public:
    explicit TestClient(const QString &path = CommandLink::socketPath())
    {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const auto address = SocketIO::address(path);
        connected =
            address && ::connect(fd, reinterpret_cast<const sockaddr *>(&*address), SocketIO::addressLength) == 0;
        SocketIO::setNonBlocking(fd);
    }
    ~TestClient() { close(); }
    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    // Writes the bytes and, unless told otherwise, ends the request.
    bool send(const QByteArray &bytes, bool finish = true)
    {
        const bool written = SocketIO::writeAll(fd, bytes, 10);
        if (finish)
            ::shutdown(fd, SHUT_WR);
        return written;
    }
    // Takes what has arrived; true once the server has closed the connection.
    bool pump()
    {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                received.append(buffer, n);
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EINTR))
                return true;
            return false;
        }
    }
    bool waitClosed(int ms = 5000)
    {
        return QTest::qWaitFor([this] { return pump(); }, ms);
    }
    // The reply after the leading spaces; nothing when none came.
    std::optional<CommandResponse> reply() const
    {
        qsizetype i = 0;
        while (i < received.size() && received[i] == ' ')
            ++i;
        return CommandWire::decodeResponse(received.mid(i));
    }

    int fd = -1;
    bool connected = false;
    QByteArray received;
};

inline QByteArray requestBytes(CommandRequest request, std::optional<QString> token)
{
    request.token = std::move(token);
    return *CommandWire::encode(request);
}
