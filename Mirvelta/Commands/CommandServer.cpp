#include "Commands/CommandServer.h"

#include "Commands/CommandLink.h"
#include "Commands/CommandPeer.h"
#include "Commands/SocketIO.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>
#include <QUuid>
#include <set>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

constexpr char socketName[] = "cmd.sock";
constexpr char tokenName[] = "cmd.token";
constexpr char lockName[] = "cmd.lock";
constexpr int backlog = 16;
constexpr double tokenWriteTimeout = 5;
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

// Parents first, each made 0700 when it is new; existing ones are left as they are.
int makeDirectories(const QByteArray &path)
{
    for (qsizetype i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        const QByteArray part = path.left(i);
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    return 0;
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
    void close()
    {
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
};

void writeReply(const std::shared_ptr<Connection> &connection, const QByteArray &bytes)
{
    writePool().start([connection, bytes] {
        // Whether it arrives does not matter: the connection closes and counts down either way.
        SocketIO::writeAll(connection->fd(), bytes, connection->core->options.writeTimeout);
        connection->close();
    });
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
    const CommandSession session{[connection] { return connection->probe(); }};
    QFuture<CommandResponse> reply = connection->core->handler(request, session);
    reply.then(&writePool(), [connection](QFuture<CommandResponse> done) {
        QByteArray bytes;
        try {
            bytes = encodeReply(done.result());
        } catch (const std::exception &error) {
            bytes = encodeReply(CommandResponse::failure(QString::fromUtf8(error.what())));
        }
        SocketIO::writeAll(connection->fd(), bytes, connection->core->options.writeTimeout);
        connection->close();
    });
}

void serve(const std::shared_ptr<Connection> &connection)
{
    readPool().start([connection] {
        const CommandServer::Options &options = connection->core->options;
        const std::optional<QByteArray> bytes =
            SocketIO::readAll(connection->fd(), options.requestLimit, options.readTimeout);
        if (!bytes)
            return; // too large, too slow or broken: closed without a reply
        QString token;
        {
            std::lock_guard lock(connection->core->mutex);
            token = connection->core->token;
        }
        const std::optional<CommandRequest> request = CommandWire::decodeRequest(*bytes);
        if (!request) {
            writeReply(connection, encodeReply(CommandResponse::failure(CommandServer::mismatchMessage())));
            return;
        }
        if (!request->token || token.isEmpty() || !CommandLink::constantTimeEqual(*request->token, token)) {
            writeReply(connection, encodeReply(CommandResponse::failure(CommandServer::unauthorizedMessage())));
            return;
        }
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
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
    const QByteArray directory = QFile::encodeName(CommandLink::socketDirectory());
    const QByteArray socketPath = directory + '/' + socketName;

    // The directory must be a real directory of ours, checked on a descriptor that did not follow
    // a link, so nothing is swapped in between the check and the use.
    if (const int error = makeDirectories(directory))
        throw StartFailure(error);
    int dirFd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        throw StartFailure(errno == ELOOP || errno == ENOTDIR ? EACCES : errno);
    auto fail = [&](int error, int *lockFd = nullptr) {
        if (lockFd)
            closeQuietly(*lockFd);
        closeQuietly(dirFd);
        throw StartFailure(error);
    };
    struct stat st {};
    if (::fstat(dirFd, &st) != 0)
        fail(errno);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        fail(EACCES);
    if (::fchmod(dirFd, 0700) != 0)
        fail(errno);

    const std::optional<sockaddr_un> address = SocketIO::address(QFile::decodeName(socketPath));
    if (!address)
        fail(ENAMETOOLONG);

    int lockFd = ::openat(dirFd, lockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lockFd < 0)
        fail(errno);
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        closeQuietly(lockFd);
        closeQuietly(dirFd);
        if (error == EWOULDBLOCK)
            throw AlreadyAnswering();
        throw StartFailure(error);
    }

    // A live server of an instance that lost its lock file still answers: leave it be.
    if (const int probeFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0); probeFd >= 0) {
        const bool answered =
            ::connect(probeFd, reinterpret_cast<const sockaddr *>(&*address), SocketIO::addressLength) == 0;
        ::close(probeFd);
        if (answered) {
            closeQuietly(lockFd);
            closeQuietly(dirFd);
            throw AlreadyAnswering();
        }
    }

    const std::optional<QString> token = CommandLink::generateToken();
    if (!token)
        fail(EIO, &lockFd);
    {
        const QByteArray temporary = ".cmd.token." + QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper();
        const int tokenFd =
            ::openat(dirFd, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (tokenFd < 0)
            fail(errno, &lockFd);
        const bool written = SocketIO::writeAll(tokenFd, token->toUtf8(), tokenWriteTimeout);
        const bool closed = ::close(tokenFd) == 0;
        int error = written && closed ? 0 : EIO;
        if (!error && ::renameat(dirFd, temporary.constData(), dirFd, tokenName) != 0)
            error = errno;
        if (error) {
            ::unlinkat(dirFd, temporary.constData(), 0);
            fail(error, &lockFd);
        }
    }

    ::unlinkat(dirFd, socketName, 0);
    int listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    {
        int error = listenFd < 0 ? errno : 0;
        bool bound = false;
        if (!error) {
            if (::bind(listenFd, reinterpret_cast<const sockaddr *>(&*address), SocketIO::addressLength) != 0)
                error = errno;
            else
                bound = true;
        }
        if (!error && ::fchmodat(dirFd, socketName, 0600, 0) != 0)
            error = errno;
        if (!error && ::listen(listenFd, backlog) != 0)
            error = errno;
        if (error) {
            closeQuietly(listenFd);
            if (bound)
                ::unlinkat(dirFd, socketName, 0);
            ::unlinkat(dirFd, tokenName, 0);
            fail(error, &lockFd);
        }
    }

    std::optional<std::pair<dev_t, ino_t>> identity;
    if (::fstatat(dirFd, socketName, &st, AT_SYMLINK_NOFOLLOW) == 0)
        identity = std::pair{st.st_dev, st.st_ino};

    SocketIO::setNonBlocking(listenFd);
    const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        const int error = errno;
        closeQuietly(listenFd);
        ::unlinkat(dirFd, socketName, 0);
        ::unlinkat(dirFd, tokenName, 0);
        fail(error, &lockFd);
    }

    std::lock_guard lock(m_core->mutex);
    m_core->listenFd = listenFd;
    m_core->wakeFd = wakeFd;
    m_core->dirFd = dirFd;
    m_core->lockFd = lockFd;
    m_core->socketIdentity = identity;
    m_core->token = *token;
    m_core->acceptThread = std::thread([this, listenFd, wakeFd] { acceptLoop(listenFd, wakeFd); });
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
            return;
        }
        if (fds[1].revents)
            return;
        for (;;) {
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                break;
            if (CommandPeer::userID(fd) != ownUser || !CommandPeer::runsTool(fd, *core->options.toolPath)) {
                ::close(fd);
                continue;
            }
            {
                std::lock_guard lock(core->mutex);
                if (core->activeClients >= core->options.maxClients) {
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
        ::unlinkat(dirFd, socketName, 0);
        ::unlinkat(dirFd, tokenName, 0);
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
