/*
 * Reads and writes whole messages on descriptors within a time limit, with helpers to set up
 * sockets. readAll and writeAll turn their timeout into one deadline, then alternate between
 * waitForReady and a single system call until done. The deadline is never extended, so a peer that
 * trickles bytes cannot stretch the total wait.
 */
#include "Commands/SocketIO.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace SocketIO {

namespace {

constexpr size_t readChunk = 65536;

bool isSocket(int fd)
{
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// write() on a pipe whose reader has gone raises SIGPIPE, and there is no per-call flag for it:
// block the signal in this thread for the call and take back the one this write caused.
ssize_t writeWithoutSigpipe(int fd, const char *data, size_t size)
{
    sigset_t pipeOnly, pending, old;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigpending(&pending);
    // A SIGPIPE that was pending before the write belongs to someone else and must not be consumed
    // below.
    const bool alreadyPending = sigismember(&pending, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &old);
    ssize_t n = write(fd, data, size);
    // Saved at once because the signal calls below can overwrite errno, which writeAll inspects.
    const int error = errno;
    // The signal must be taken back while still blocked; restoring the old mask first could
    // deliver it and end the process. The zero timeout makes this a poll that never waits.
    if (n < 0 && error == EPIPE && !alreadyPending) {
        const timespec zero{0, 0};
        while (sigtimedwait(&pipeOnly, nullptr, &zero) < 0 && errno == EINTR) {}
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = error;
    return n;
}

} // namespace

std::optional<sockaddr_un> address(const QString &path)
{
    // The limit applies to UTF-8 bytes, not characters: "é" counts as two.
    const QByteArray bytes = path.toUtf8();
    if (bytes.isEmpty() || bytes.size() > maxPathBytes)
        return std::nullopt;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, bytes.constData(), size_t(bytes.size()));
    return addr;
}

void setCloseOnExec(int fd)
{
    // Reads the flags first so that the others survive the change.
    int flags = fcntl(fd, F_GETFD);
    if (flags >= 0)
        fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

void setNonBlocking(int fd)
{
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Sets the limit for each single receive or send, unlike the deadlines below, which span a whole
// transfer. Zero seconds means no limit.
void setTimeout(int fd, int seconds)
{
    timeval tv{};
    tv.tv_sec = seconds;
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// The monotonic clock does not jump when the wall clock is set, so deadlines stay valid.
uint64_t nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

uint64_t deadlineAfter(double timeout)
{
    const uint64_t now = nowNs();
    // Written as a negation so that NaN, like zero or a negative timeout, gives a deadline that
    // has already passed.
    if (!(timeout > 0))
        return now;
    const double ns = timeout * 1e9;
    // Compared as doubles before the conversion: a huge or infinite timeout becomes the largest
    // deadline instead of overflowing.
    if (ns >= double(UINT64_MAX - now))
        return UINT64_MAX;
    return now + uint64_t(ns);
}

bool waitForReady(int fd, short events, uint64_t deadlineNs)
{
    for (;;) {
        const uint64_t now = nowNs();
        if (now >= deadlineNs) {
            errno = ETIMEDOUT;
            return false;
        }
        // Rounded up to whole milliseconds, so 1,500,000 ns left waits 2 ms; rounding down would
        // end the wait before the deadline.
        const uint64_t ms = (deadlineNs - now + 999999) / 1000000;
        pollfd p{fd, events, 0};
        const int r = poll(&p, 1, int(ms < 1 ? 1 : ms > uint64_t(INT_MAX) ? INT_MAX : ms));
        if (r == 0) {
            errno = ETIMEDOUT;
            return false;
        }
        if (r < 0) {
            // Starts over with the time that is left, so signals do not lengthen the wait.
            if (errno == EINTR)
                continue;
            return false;
        }
        if (p.revents & POLLNVAL)
            return false;
        // A hang-up alone counts as ready, so the next read sees the end of the stream.
        return (p.revents & events) || !(p.revents & POLLERR);
    }
}

std::optional<QByteArray> readAll(int fd, qsizetype limit, double timeout)
{
    const uint64_t deadline = deadlineAfter(timeout);
    QByteArray result;
    const std::unique_ptr<char[]> buffer(new char[readChunk]);
    for (;;) {
        if (!waitForReady(fd, POLLIN, deadline))
            return std::nullopt;
        const ssize_t n = read(fd, buffer.get(), readChunk);
        if (n == 0)
            return result;
        if (n > 0) {
            // Compares with the room left before appending: with a limit of 100 and 60 bytes held,
            // 40 more fit and 41 fail. What was read so far is dropped.
            if (qsizetype(n) > limit - result.size()) {
                errno = EMSGSIZE;
                return std::nullopt;
            }
            result.append(buffer.get(), n);
        } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            return std::nullopt;
        }
    }
}

bool writeAll(int fd, const QByteArray &data, double timeout)
{
    const uint64_t deadline = deadlineAfter(timeout);
    // Succeeds even when the timeout is zero, since nothing has to be waited for.
    if (data.isEmpty())
        return true;
    // send can suppress SIGPIPE for one call but works only on sockets; other descriptors take the
    // signal-masking path.
    const bool socket = isSocket(fd);
    qsizetype done = 0;
    while (done < data.size()) {
        if (!waitForReady(fd, POLLOUT, deadline))
            return false;
        const char *from = data.constData() + done;
        const size_t size = size_t(data.size() - done);
        const ssize_t n = socket ? send(fd, from, size, MSG_NOSIGNAL) : writeWithoutSigpipe(fd, from, size);
        // A call may take only part of the data; the next round goes on from `done`. After a
        // failure, some bytes may already have been sent.
        if (n > 0)
            done += n;
        else if (n == 0)
            return false;
        else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
    }
    return true;
}

} // namespace SocketIO
