/*
 * Opens the command folder once and reaches both the socket and the token through that descriptor,
 * so both come from the very folder whose owner and mode were checked. send() keeps a fixed order:
 * folder, connection, user id of the peer, token, request, reply. The token is not even read until
 * the peer's user id matches ours. A step that fails throws, and the descriptors close as the
 * stack unwinds.
 */
#include "CommandClient.h"

#include "Commands/CommandError.h"
#include "Commands/CommandLink.h"
#include "Commands/SocketIO.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <QFile>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CommandClient {

namespace {

// In bytes; it bounds both the accepted file size and the read buffer in readToken(), so the two
// stay in step.
constexpr qsizetype tokenLimit = 256;

[[noreturn]] void fail(const QString &message) { throw CommandToolError(message, 1); }

// Sole owner of a file descriptor, with -1 for none. Copying is deleted because two owners would
// close the same number twice, and the second close could hit a descriptor opened in between.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
};

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The socket folder, opened without following a link, owned by us and closed to everyone else.
Descriptor openDirectory(const QString &directory)
{
    Descriptor dir(::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.fd < 0) {
        if (errno == ENOENT)
            fail(notRunningMessage());
        fail(QStringLiteral("The command folder %1 cannot be used (%2), so mirvelta will not send its token there.")
                 .arg(directory, systemText(errno)));
    }
    // Checked on the open descriptor, not on the path, so the answer is about the folder in use.
    // The mask 077 covers the group and other bits: mode 0700 passes, while 0750 leaves 050 and is
    // refused.
    struct stat st {};
    if (::fstat(dir.fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
        fail(QStringLiteral("The command folder %1 is not private to you, so mirvelta will not send its token there.")
                 .arg(directory));
    // Takes the number out of dir first, so that dir's destructor does not close what the caller
    // receives.
    return Descriptor(std::exchange(dir.fd, -1));
}

QString readToken(int dirFd)
{
    // Non-blocking: a FIFO in the token's place must not hold the tool (and an MCP session) for ever.
    Descriptor file(::openat(dirFd, "cmd.token", O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.fd < 0 && errno == ENOENT)
        fail(notRunningMessage());
    if (file.fd < 0)
        fail(QStringLiteral("Mirvelta's command folder is not as expected: its token is not a plain file (%1). "
                            "Quit Mirvelta and start it again.")
                 .arg(systemText(errno)));
    struct stat st {};
    // A FIFO opens without blocking above and is turned away here, before the read.
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() || st.st_size > tokenLimit)
        fail(QStringLiteral("The command token of Mirvelta is not a file of yours; start Mirvelta again."));
    QByteArray bytes(tokenLimit, '\0');
    qsizetype size = 0;
    // Short reads add up until end of file or a full buffer. Stopping at the limit matters, since
    // the next read would ask for zero bytes. An interrupted read is tried again; other read
    // errors end the loop with what has arrived.
    for (;;) {
        const ssize_t n = ::read(file.fd, bytes.data() + size, size_t(tokenLimit - size));
        if (n > 0 && (size += n) < tokenLimit)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    bytes.truncate(size);
    return QString::fromUtf8(bytes.trimmed());
}

} // namespace

QString refusedMessage()
{
    return QStringLiteral("Mirvelta refused the connection. This happens when this mirvelta is not the one installed "
                          "beside Mirvelta, or when Mirvelta is already serving as many clients as it can. Use the "
                          "installed mirvelta, or try again.");
}

QString notRunningMessage()
{
    return QStringLiteral("Mirvelta is not running, or it does not accept commands. Start Mirvelta and turn on "
                          "\"Allow the command line and AI agents to use Mirvelta\" in Mirvelta Settings → "
                          "Command Line & AI.");
}

// The timeout is handed to the write and to the read separately, so it is not one budget for the
// whole call. request is taken by value because the token is filled in here.
CommandResponse send(CommandRequest request, double timeout)
{
    const QString directory = CommandLink::socketDirectory();
    const Descriptor dir = openDirectory(directory);

    // Through the folder just checked, so a folder swapped in after the check is never reached.
    const std::optional<sockaddr_un> address =
        SocketIO::address(QStringLiteral("/proc/self/fd/%1/cmd.sock").arg(dir.fd));
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!address || socket.fd < 0)
        fail(QStringLiteral("Could not open a connection: %1.").arg(systemText(errno)));
    if (::connect(socket.fd, reinterpret_cast<const sockaddr *>(&*address), SocketIO::addressLength) != 0) {
        if (errno == ENOENT || errno == ECONNREFUSED)
            fail(notRunningMessage());
        fail(QStringLiteral("Could not reach Mirvelta: %1.").arg(systemText(errno)));
    }
    // The kernel reports these credentials, so the peer cannot simply claim another user id.
    ucred server{};
    socklen_t size = sizeof server;
    if (::getsockopt(socket.fd, SOL_SOCKET, SO_PEERCRED, &server, &size) != 0 || server.uid != ::getuid())
        fail(QStringLiteral("The program answering in %1 is not yours, so mirvelta will not send its token to it.")
                 .arg(directory));

    request.token = readToken(dir.fd);
    const std::optional<QByteArray> bytes = CommandWire::encode(request);
    if (!bytes)
        fail(QStringLiteral("The request cannot be written as JSON."));
    SocketIO::setNonBlocking(socket.fd);
    // Shutting down the writing half gives the app an end of file after the request while the
    // reply can still come back.
    if (!SocketIO::writeAll(socket.fd, *bytes, timeout) || ::shutdown(socket.fd, SHUT_WR) != 0)
        fail(errno == ETIMEDOUT ? QStringLiteral("Mirvelta did not take the request in time.") : refusedMessage());

    // The messages below are chosen by errno, so a value left by an earlier call must not pick
    // one.
    errno = 0;
    const std::optional<QByteArray> reply = SocketIO::readAll(socket.fd, replyLimit, timeout);
    if (!reply && errno == ETIMEDOUT)
        fail(QStringLiteral("Mirvelta did not answer in time."));
    // A reset is Mirvelta turning the connection away, not slowness.
    if (!reply && (errno == ECONNRESET || errno == EPIPE))
        fail(refusedMessage());
    if (!reply)
        fail(QStringLiteral("Could not read Mirvelta's answer: %1.").arg(systemText(errno)));
    // Spaces came while Mirvelta checked that we still wait.
    qsizetype start = 0;
    while (start < reply->size() && reply->at(start) == ' ')
        ++start;
    // Reached by an empty reply and by one of spaces alone. With two spaces before the answer,
    // start is 2 and decoding begins there.
    if (start == reply->size())
        fail(QStringLiteral("Mirvelta closed the connection without answering. Make sure this mirvelta is the one "
                            "installed beside Mirvelta."));
    const std::optional<CommandResponse> response = CommandWire::decodeResponse(reply->mid(start));
    if (!response)
        fail(QStringLiteral("Mirvelta's answer does not match this mirvelta. Reinstall it from Mirvelta Settings."));
    return *response;
}

} // namespace CommandClient
