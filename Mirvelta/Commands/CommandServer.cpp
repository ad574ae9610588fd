#include "Commands/CommandServer.h"

#include "Commands/CommandLink.h"
#include "Commands/CommandPeer.h"
#include "Commands/SocketIO.h"
#include "Files/FileToolkit.h"
#include "Logging/Logging.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <QCoreApplication>
#include <QThreadPool>
#include <set>
#include <stop_token>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

using FileToolkit::Descriptor;
using FileToolkit::Status;

namespace {

constexpr char socketName[] = "cmd.sock";
constexpr char tokenName[] = "cmd.token";
constexpr char lockName[] = "cmd.lock";
constexpr int backlog = 16;
constexpr int connectionTimeoutSeconds = 30;

// Connections of every server in this process, so that quitting can cut them. A descriptor is
// closed under the same lock, so a cut never reaches a number the system has handed out again.
struct ConnectionRegistry {
    std::mutex mutex;
    std::set<int> fds;
};
ConnectionRegistry &registry()
{
    static ConnectionRegistry r;
    return r;
}

// Reading and writing happen on pools of their own, never on the main thread. Each connection is
// read by one task and later written by another, never both at once. A slow client holds its
// thread for the whole read deadline, so there are threads for every client of a full server and
// a few left from before a restart.
struct ConnectionPool : QThreadPool {
    ConnectionPool() { setMaxThreadCount(16); }
};
QThreadPool &readPool()
{
    static ConnectionPool pool;
    return pool;
}
QThreadPool &writePool()
{
    static ConnectionPool pool;
    return pool;
}
// One waiting thread for every request the handler has, until its reply is written.
QThreadPool &watchPool()
{
    static ConnectionPool pool;
    return pool;
}

void closeQuietly(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Sends one space without ever blocking: true while the client is connected, also when it does
// not read and its buffer is full.
bool probe(int fd)
{
    for (;;) {
        const ssize_t n = ::send(fd, " ", 1, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n == 1)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

[[noreturn]] void failStart(const char *what, const QString &where, Status status)
{
    qCWarning(lcCommands) << "commands cannot be served:" << what << where << status;
    throw CommandServer::StartFailure(status.error());
}

// Binds the socket, makes it 0600 and listens; then makes the accept loop's wake-up descriptor.
Status listenOn(int dirFd, const sockaddr_un &address, Descriptor &listener, Descriptor &wake, bool &bound)
{
    listener.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener.isOpen())
        return Status::lastError();
    if (::bind(listener.get(), reinterpret_cast<const sockaddr *>(&address), SocketIO::addressLength) != 0)
        return Status::lastError();
    bound = true;
    if (::fchmodat(dirFd, socketName, 0600, 0) != 0 || ::listen(listener.get(), backlog) != 0)
        return Status::lastError();
    wake.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    return wake.isOpen() ? Status() : Status::lastError();
}

// Removes one of the run's files; a file that stays is only logged, the next start replaces it.
void removeRunFile(int dirFd, const char *name)
{
    if (const Status removed = FileToolkit::removeFile(dirFd, QLatin1String(name)); !removed)
        qCWarning(lcCommands) << "could not remove" << name << "from the command folder" << removed;
}

} // namespace

struct CommandServer::Core {
    Handler handler;
    Options options;

    mutable std::mutex mutex;
    // A running server's state; the not-running values are the defaults.
    std::thread acceptThread;
    int listenFd = -1;
    int wakeFd = -1;
    int dirFd = -1;
    int lockFd = -1;
    std::optional<std::pair<dev_t, ino_t>> socketIdentity;
    QString token;
    // Kept across stop and start, so connections in flight count down correctly.
    int activeClients = 0;

    void finish()
    {
        std::lock_guard lock(mutex);
        activeClients = std::max(0, activeClients - 1);
    }
};

namespace {

using Clock = std::chrono::steady_clock;

// Requests a connection's stop once its client hangs up or the reply's deadline passes. It waits on
// its own duplicate of the socket, so it never looks at a number the system has handed out again,
// and it lets go of that duplicate as soon as the reply has gone, so the client sees the end.
struct ClientWatch {
    Descriptor socket;
    Descriptor wake;
    std::stop_source stop;
    Clock::time_point deadline;

    void run()
    {
        // Without asked-for events poll reports only a hang-up or an error: a client that has only
        // ended its request is still there.
        pollfd fds[2] = {{socket.get(), 0, 0}, {wake.get(), POLLIN, 0}};
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            const int ready = ::poll(fds, 2, int(std::clamp<long long>(left, 0, 60000)));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0) {
                qCWarning(lcCommands) << "stopped watching a command's client:" << Status::lastError();
                break;
            }
            if (fds[1].revents)
                break; // the reply has gone
            if (fds[0].revents) {
                qCInfo(lcCommands) << "a client hung up before its reply; its work stops";
                stop.request_stop();
                break;
            }
            if (Clock::now() >= deadline) {
                qCInfo(lcCommands) << "a command ran past the time its client waits; its work stops";
                stop.request_stop();
                break;
            }
        }
        socket.reset();
    }
};

// One accepted connection, closed and counted down once: after its reply, or by its last owner.
// The descriptor is used and closed under the registry's lock, so a probe that comes late never
// writes into a number the system has handed out again.
class Connection {
public:
    Connection(int fd, std::shared_ptr<CommandServer::Core> core) : core(std::move(core)), m_fd(fd)
    {
        std::lock_guard lock(registry().mutex);
        registry().fds.insert(fd);
    }
    ~Connection() { close(); }

    int fd() const { return m_fd; }
    // Starts watching for the client to leave while the handler works; the stop is never requested
    // when no watch can be made, which is logged.
    void watch(Clock::time_point deadline)
    {
        auto watch = std::make_shared<ClientWatch>();
        watch->deadline = deadline;
        watch->wake.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        {
            std::lock_guard lock(registry().mutex);
            if (m_fd >= 0)
                watch->socket.reset(::fcntl(m_fd, F_DUPFD_CLOEXEC, 0));
        }
        if (!watch->wake.isOpen() || !watch->socket.isOpen()) {
            qCWarning(lcCommands) << "cannot watch a command's client; its work runs to the end:"
                                  << Status::lastError();
            return;
        }
        m_watch = watch;
        watchPool().start([watch] { watch->run(); });
    }
    std::stop_token stopToken() const { return m_watch ? m_watch->stop.get_token() : std::stop_token(); }
    void close()
    {
        if (m_watch) {
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(m_watch->wake.get(), &one, sizeof one);
        }
        {
            std::lock_guard lock(registry().mutex);
            if (m_fd < 0)
                return;
            registry().fds.erase(m_fd);
            ::close(m_fd);
            m_fd = -1;
        }
        core->finish();
    }
    bool probe()
    {
        std::lock_guard lock(registry().mutex);
        return m_fd >= 0 && ::probe(m_fd);
    }

    const std::shared_ptr<CommandServer::Core> core;

private:
    int m_fd;
    std::shared_ptr<ClientWatch> m_watch;
};

// Whether the reply arrives does not matter: the connection closes and counts down either way.
void deliver(const std::shared_ptr<Connection> &connection, const QByteArray &bytes)
{
    if (!SocketIO::writeAll(connection->fd(), bytes, connection->core->options.writeTimeout))
        qCDebug(lcCommands) << "a reply did not reach its client, which left or stopped reading";
    connection->close();
}

void writeReply(const std::shared_ptr<Connection> &connection, const QByteArray &bytes)
{
    writePool().start([connection, bytes] { deliver(connection, bytes); });
}

QByteArray encodeReply(const CommandResponse &response)
{
    if (std::optional<QByteArray> bytes = CommandWire::encode(response))
        return *bytes;
    return CommandServer::encodeFailureReply();
}

// On the main thread: the handler's answer goes back on the write pool.
void handle(const std::shared_ptr<Connection> &connection, const CommandRequest &request)
{
    const std::stop_token stop = connection->stopToken();
    const CommandSession session{[connection, stop] { return !stop.stop_requested() && connection->probe(); }, stop};
    QFuture<CommandResponse> reply = connection->core->handler(request, session);
    reply.then(&writePool(), [connection](QFuture<CommandResponse> done) {
        QByteArray bytes;
        try {
            bytes = encodeReply(done.result());
        } catch (const std::exception &error) {
            qCDebug(lcCommands) << "a command failed:" << error.what();
            bytes = encodeReply(CommandResponse::failure(QString::fromUtf8(error.what())));
        }
        deliver(connection, bytes);
    });
}

void serve(const std::shared_ptr<Connection> &connection)
{
    readPool().start([connection] {
        const CommandServer::Options &options = connection->core->options;
        const std::optional<QByteArray> bytes =
            SocketIO::readAll(connection->fd(), options.requestLimit, options.readTimeout);
        if (!bytes) {
            qCWarning(lcCommands) << "closed a command connection without a reply: its request was over"
                                  << options.requestLimit << "bytes, not complete within" << options.readTimeout
                                  << "seconds, or broken";
            return;
        }
        QString token;
        {
            std::lock_guard lock(connection->core->mutex);
            token = connection->core->token;
        }
        const std::optional<CommandRequest> request = CommandWire::decodeRequest(*bytes);
        if (!request) {
            qCInfo(lcCommands) << "a request that this version does not understand got the mismatch reply";
            writeReply(connection, encodeReply(CommandResponse::failure(CommandServer::mismatchMessage())));
            return;
        }
        if (!request->token || token.isEmpty() || !CommandLink::constantTimeEqual(*request->token, token)) {
            qCWarning(lcCommands) << "refused a request without the current token";
            writeReply(connection, encodeReply(CommandResponse::failure(CommandServer::unauthorizedMessage())));
            return;
        }
        QCoreApplication *app = QCoreApplication::instance();
        if (!app) {
            qCWarning(lcCommands) << "a request came while the app is gone; closed without a reply";
            return;
        }
        connection->watch(
            Clock::now()
            + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.replyDeadline)));
        QMetaObject::invokeMethod(
            app, [connection, request = *request] { handle(connection, request); }, Qt::QueuedConnection);
    });
}

} // namespace

CommandServer::StartFailure::StartFailure(int error)
    : m_error(error)
    , m_description(QString::fromStdString(std::system_category().message(error)))
    , m_utf8(m_description.toUtf8())
{}

QString CommandServer::mismatchMessage()
{
    return QStringLiteral("This mirvelta command does not match Mirvelta. Reinstall it from Mirvelta Settings.");
}

QString CommandServer::unauthorizedMessage()
{
    return QStringLiteral("Unauthorized command client. Reinstall mirvelta from Mirvelta Settings.");
}

QByteArray CommandServer::encodeFailureReply()
{
    return QByteArrayLiteral("{\"error\":\"Failed to encode response.\"}");
}

CommandServer::CommandServer(Handler handler) : CommandServer(std::move(handler), Options()) {}

CommandServer::CommandServer(Handler handler, Options options) : m_core(std::make_shared<Core>())
{
    if (!options.toolPath)
        options.toolPath = CommandPeer::installedToolPath();
    m_core->handler = std::move(handler);
    m_core->options = std::move(options);
}

CommandServer::~CommandServer() { stop(); }

bool CommandServer::isRunning() const
{
    std::lock_guard lock(m_core->mutex);
    return m_core->listenFd >= 0;
}

int CommandServer::activeClients() const
{
    std::lock_guard lock(m_core->mutex);
    return m_core->activeClients;
}

void CommandServer::start()
{
    stop();
    const QString directory = CommandLink::socketDirectory();
    const QString socketPath = directory + u'/' + QLatin1String(socketName);

    // A real directory of ours, checked on a descriptor that did not follow a link; every file of
    // the run is reached through that descriptor, so nothing swapped in after the check is used.
    Descriptor dir;
    if (const Status opened = FileToolkit::openPrivateFolder(directory, dir); !opened)
        failStart("the command folder cannot be used", directory, opened);

    const std::optional<sockaddr_un> address = SocketIO::address(socketPath);
    if (!address)
        failStart("the socket path is too long", socketPath, Status::failure(ENAMETOOLONG));

    Descriptor lock;
    if (const Status locked = FileToolkit::lockExclusively(dir.get(), QLatin1String(lockName), lock); !locked) {
        if (locked.error() == EWOULDBLOCK) {
            qCInfo(lcCommands) << "another instance holds" << CommandLink::lockPath() << "and answers commands";
            throw AlreadyAnswering();
        }
        failStart("could not lock", CommandLink::lockPath(), locked);
    }

    // A live server of an instance that lost its lock file still answers: leave it be.
    if (const Descriptor asking(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)); asking.isOpen()) {
        if (::connect(asking.get(), reinterpret_cast<const sockaddr *>(&*address), SocketIO::addressLength) == 0) {
            qCInfo(lcCommands) << "another instance answers on" << socketPath;
            throw AlreadyAnswering();
        }
    }

    const std::optional<QString> token = CommandLink::generateToken();
    if (!token)
        failStart("no secure random source gave a token", {}, Status::failure(EIO));
    if (const Status written = FileToolkit::writeAtomically(dir.get(), QLatin1String(tokenName), token->toUtf8());
        !written)
        failStart("could not write the token", CommandLink::tokenPath(), written);

    // What is left of an earlier run that did not stop; bind says so when it cannot go.
    removeRunFile(dir.get(), socketName);
    Descriptor listener, wake;
    bool bound = false;
    if (const Status listening = listenOn(dir.get(), *address, listener, wake, bound); !listening) {
        listener.reset();
        if (bound)
            removeRunFile(dir.get(), socketName);
        removeRunFile(dir.get(), tokenName);
        failStart("could not listen on", socketPath, listening);
    }

    std::optional<std::pair<dev_t, ino_t>> identity;
    struct stat st {};
    if (::fstatat(dir.get(), socketName, &st, AT_SYMLINK_NOFOLLOW) == 0)
        identity = std::pair{st.st_dev, st.st_ino};
    SocketIO::setNonBlocking(listener.get());
    qCInfo(lcCommands) << "answering commands on" << socketPath;

    std::lock_guard guard(m_core->mutex);
    m_core->listenFd = listener.release();
    m_core->wakeFd = wake.release();
    m_core->dirFd = dir.release();
    m_core->lockFd = lock.release();
    m_core->socketIdentity = identity;
    m_core->token = *token;
    m_core->acceptThread =
        std::thread([this, listenFd = m_core->listenFd, wakeFd = m_core->wakeFd] { acceptLoop(listenFd, wakeFd); });
}

void CommandServer::acceptLoop(int listenFd, int wakeFd)
{
    const std::shared_ptr<Core> core = m_core;
    const uid_t ownUser = ::getuid();
    pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            const Status failed = Status::lastError();
            qCWarning(lcCommands) << "the command server stops taking connections:" << failed;
            return;
        }
        if (fds[1].revents)
            return;
        for (;;) {
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                // EAGAIN: every waiting connection is taken. Anything else is tried again at the next poll.
                if (const Status failed = Status::lastError();
                    failed.error() != EAGAIN && failed.error() != EWOULDBLOCK && failed.error() != EINTR)
                    qCWarning(lcCommands) << "could not accept a command connection:" << failed;
                break;
            }
            if (const std::optional<uid_t> user = CommandPeer::userID(fd); user != ownUser) {
                qCWarning(lcCommands) << "refused a command connection from another user"
                                      << (user ? QString::number(*user) : QStringLiteral("(unknown)"));
                ::close(fd);
                continue;
            }
            if (!CommandPeer::runsTool(fd, *core->options.toolPath)) {
                qCWarning(lcCommands) << "refused a command connection from a program other than"
                                      << *core->options.toolPath;
                ::close(fd);
                continue;
            }
            {
                std::lock_guard lock(core->mutex);
                if (core->activeClients >= core->options.maxClients) {
                    qCInfo(lcCommands) << "refused a command connection:" << core->activeClients
                                       << "clients are served already";
                    ::close(fd);
                    continue;
                }
                ++core->activeClients;
            }
            SocketIO::setNonBlocking(fd);
            SocketIO::setTimeout(fd, connectionTimeoutSeconds);
            serve(std::make_shared<Connection>(fd, core));
        }
    }
}

void CommandServer::stop()
{
    std::thread acceptThread;
    int listenFd, wakeFd, dirFd, lockFd;
    std::optional<std::pair<dev_t, ino_t>> identity;
    {
        std::lock_guard lock(m_core->mutex);
        acceptThread = std::move(m_core->acceptThread);
        listenFd = std::exchange(m_core->listenFd, -1);
        wakeFd = std::exchange(m_core->wakeFd, -1);
        dirFd = std::exchange(m_core->dirFd, -1);
        lockFd = std::exchange(m_core->lockFd, -1);
        identity = std::exchange(m_core->socketIdentity, std::nullopt);
        m_core->token.clear();
    }
    if (acceptThread.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
        acceptThread.join();
    }
    closeQuietly(listenFd);
    closeQuietly(wakeFd);
    struct stat st {};
    // The files go only while the socket there is still ours; another instance may have taken over.
    if (identity && dirFd >= 0 && ::fstatat(dirFd, socketName, &st, AT_SYMLINK_NOFOLLOW) == 0
        && std::pair{st.st_dev, st.st_ino} == *identity) {
        removeRunFile(dirFd, socketName);
        removeRunFile(dirFd, tokenName);
        qCInfo(lcCommands) << "stopped answering commands";
    }
    closeQuietly(dirFd);
    closeQuietly(lockFd); // releases the flock; the lock file stays
}

void CommandServer::closeAllConnections()
{
    std::lock_guard lock(registry().mutex);
    for (const int fd : registry().fds)
        ::shutdown(fd, SHUT_RDWR);
}
