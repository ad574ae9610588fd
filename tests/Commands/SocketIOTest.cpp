/*
 * Exercises the socket helpers on real descriptors: socket pairs, pipes and regular files.
 * Messages are framed by the end of the stream, so a read succeeds only after the writer has ended
 * its side and the size is within the limit. SocketPair and Pipe share the same member names,
 * which lets sendAndRead run one exchange over either. The remaining tests cover deadlines, peers
 * that have gone away, address building and descriptor flags.
 */
#include "Commands/SocketIO.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <QTemporaryDir>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr qsizetype mebibyte = 1048576;

// A connected pair of non-blocking stream sockets, closed at the end of the scope.
struct SocketPair {
    int fd[2] = {-1, -1};
    SocketPair()
    {
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0);
        SocketIO::setNonBlocking(fd[0]);
        SocketIO::setNonBlocking(fd[1]);
    }
    ~SocketPair() { closeEnd(0), closeEnd(1); }
    // Ends only the sending direction: the other side sees the end of the stream while this
    // descriptor stays open.
    void endStream() { shutdown(fd[1], SHUT_WR); }
    void closeEnd(int i)
    {
        if (fd[i] >= 0)
            close(fd[i]);
        // The -1 keeps the destructor from closing the number a second time, when it may already
        // belong to another descriptor.
        fd[i] = -1;
    }
};

struct Pipe {
    int fd[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe2(fd, O_NONBLOCK), 0); }
    ~Pipe() { closeEnd(0), closeEnd(1); }
    // A pipe has no shutdown, so its reader sees the end only once the write end is closed.
    void endStream() { closeEnd(1); }
    void closeEnd(int i)
    {
        if (fd[i] >= 0)
            close(fd[i]);
        fd[i] = -1;
    }
};

// Writes the message from another thread and ends the stream (shutdown for a socket, close for a
// pipe); the reading end is closed after reading, so a writer that was cut off stops at once.
template <class Channel> std::optional<QByteArray> sendAndRead(Channel &c, const QByteArray &message, qsizetype limit)
{
    // A mebibyte may not fit the kernel's buffers, so writing and reading must run at the same
    // time. The result of writeAll is not checked, because a reader that hits its limit cuts the
    // writer off.
    std::thread writer([&] {
        SocketIO::writeAll(c.fd[1], message, 5);
        c.endStream();
    });
    std::optional<QByteArray> got = SocketIO::readAll(c.fd[0], limit, 5);
    c.closeEnd(0);
    writer.join();
    return got;
}

// Default SIGPIPE disposition for the scope, so a stray signal would end the test run.
struct DefaultSigpipe {
    struct sigaction old {};
    DefaultSigpipe()
    {
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigaction(SIGPIPE, &dfl, &old);
    }
    ~DefaultSigpipe() { sigaction(SIGPIPE, &old, nullptr); }
};

// Catches a signal that was blocked during a write and left behind: it would not end the process
// now, but would once unblocked.
bool sigpipePending()
{
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE);
}

} // namespace

TEST(SocketIO, AddressLimit)
{
    // 103 bytes is the longest path accepted. Reading sun_path back as a C string also shows that
    // it is terminated.
    const auto at103 = SocketIO::address(QString(103, 'a'));
    ASSERT_TRUE(at103);
    EXPECT_EQ(at103->sun_family, AF_UNIX);
    EXPECT_EQ(std::string(at103->sun_path), std::string(103, 'a'));
    EXPECT_FALSE(SocketIO::address(QString(104, 'a')));
    // An empty path would be an abstract-namespace address on Linux.
    EXPECT_FALSE(SocketIO::address(""));
    // The limit counts UTF-8 bytes: 52 two-byte characters are 104 bytes.
    EXPECT_FALSE(SocketIO::address(QString(52, QChar(0xe9))));
}

TEST(SocketIO, AddressConnects)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.sock");
    const auto addr = SocketIO::address(path);
    ASSERT_TRUE(addr);
    int server = socket(AF_UNIX, SOCK_STREAM, 0);
    // The same address and fixed length serve bind and connect, so both ends name the same socket
    // file.
    ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr *>(&*addr), SocketIO::addressLength), 0);
    ASSERT_EQ(listen(server, 1), 0);
    int client = socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(connect(client, reinterpret_cast<const sockaddr *>(&*addr), SocketIO::addressLength), 0);
    close(client);
    close(server);
}

TEST(SocketIO, ReadsUntilTheEndOfTheStream)
{
    SocketPair s;
    EXPECT_EQ(sendAndRead(s, "0123456789", mebibyte), QByteArray("0123456789"));

    SocketPair empty;
    // An ended stream without data is an empty message, which is a value and not a failure.
    shutdown(empty.fd[1], SHUT_WR);
    EXPECT_EQ(SocketIO::readAll(empty.fd[0], mebibyte, 5), QByteArray());
}

TEST(SocketIO, OneMebibyteLimitOnSockets)
{
    const QByteArray exact(mebibyte, 'x');
    {
        SocketPair s;
        const auto got = sendAndRead(s, exact, mebibyte);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->size(), mebibyte);
    }
    // One byte over the limit fails the whole read; no shortened message is returned.
    SocketPair s;
    EXPECT_FALSE(sendAndRead(s, exact + 'y', mebibyte));
}

TEST(SocketIO, OneMebibyteLimitOnPipes)
{
    const QByteArray exact(mebibyte, 'x');
    {
        Pipe p;
        const auto got = sendAndRead(p, exact, mebibyte);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, exact);
    }
    Pipe p;
    EXPECT_FALSE(sendAndRead(p, exact + 'y', mebibyte));
}

TEST(SocketIO, DeadlineCoversTheWholeMessage)
{
    SocketPair s;
    // The bytes arrive at once but the stream stays open, so having data is not enough: the read
    // must still fail at its deadline.
    ASSERT_TRUE(SocketIO::writeAll(s.fd[1], "request without end"));
    EXPECT_FALSE(SocketIO::readAll(s.fd[0], mebibyte, 0.05));
    // A deadline already past fails at once, without polling.
    EXPECT_FALSE(SocketIO::readAll(s.fd[0], mebibyte, 0));
    EXPECT_FALSE(SocketIO::readAll(s.fd[0], mebibyte, -3));
    EXPECT_FALSE(SocketIO::waitForReady(s.fd[0], POLLIN, SocketIO::nowNs() - 1));
    EXPECT_FALSE(SocketIO::writeAll(s.fd[1], "x", 0));
    // Nothing needs writing, so this succeeds even with no time left.
    EXPECT_TRUE(SocketIO::writeAll(s.fd[1], QByteArray(), 0));
}

TEST(SocketIO, WriteGivesUpWhenThePeerStopsReading)
{
    SocketPair s;
    // More than the socket buffers hold, and nobody reads.
    EXPECT_FALSE(SocketIO::writeAll(s.fd[1], QByteArray(16 * mebibyte, 'z'), 0.05));
}

TEST(SocketIO, ClosedPeerFailsWithoutSigpipe)
{
    // With the default disposition a single unblocked SIGPIPE would kill the test process, so
    // reaching the end is part of the check.
    DefaultSigpipe guard;
    {
        SocketPair s;
        SocketIO::setTimeout(s.fd[1], 5);
        s.closeEnd(0);
        EXPECT_FALSE(SocketIO::writeAll(s.fd[1], "reply", 1));
    }
    {
        // Pipes need their own case: MSG_NOSIGNAL works for socket sends, not for a write to a
        // pipe.
        Pipe p;
        p.closeEnd(0);
        EXPECT_FALSE(SocketIO::writeAll(p.fd[1], "reply", 1));
    }
    EXPECT_FALSE(sigpipePending());
}

TEST(SocketIO, WritesRegularFiles)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath("cmd.token").toUtf8();
    int fd = open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // A plain file is no socket, so writeAll cannot rely on send alone.
    EXPECT_TRUE(SocketIO::writeAll(fd, QByteArray(64, 'a')));
    close(fd);
    fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
    // The limit is inclusive: 64 bytes pass a limit of 64.
    EXPECT_EQ(SocketIO::readAll(fd, 64), QByteArray(64, 'a'));
    close(fd);
}

TEST(SocketIO, DescriptorFlags)
{
    SocketPair s;
    SocketIO::setCloseOnExec(s.fd[0]);
    EXPECT_TRUE(fcntl(s.fd[0], F_GETFD) & FD_CLOEXEC);
    // Close-on-exec is a descriptor flag and O_NONBLOCK a status flag; setting the first must
    // leave the second in place.
    EXPECT_TRUE(fcntl(s.fd[0], F_GETFL) & O_NONBLOCK);
    SocketIO::setTimeout(s.fd[0], 15);
    timeval tv{};
    socklen_t len = sizeof tv;
    ASSERT_EQ(getsockopt(s.fd[0], SOL_SOCKET, SO_SNDTIMEO, &tv, &len), 0);
    EXPECT_EQ(tv.tv_sec, 15);
}
