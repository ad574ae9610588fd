// The command server in a private runtime folder, spoken to over real sockets.
#include "Commands/CommandServer.h"
#include "Commands/CommandPeer.h"
#include "CommandTestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

using Command = CommandRequest::Command;

// Answers with the request's `app` as the reply's `name`.
QFuture<CommandResponse> echo(const CommandRequest &request, const CommandSession &)
{
    // The future is already finished when it is returned. A request without an app gives an empty
    // name.
    CommandResponse reply;
    reply.name = request.app.value_or(QString());
    return QtFuture::makeReadyFuture(reply);
}

class CommandServerTest : public ::testing::Test {
protected:
    // Returns a server that is not started, so each test picks the moment of start() and can catch
    // what it throws. A toolPath given in the options is kept, which lets a test name a tool that
    // this process is not.
    std::unique_ptr<CommandServer> makeServer(CommandServer::Handler handler = echo,
                                              CommandServer::Options options = {})
    {
        // The test itself plays the tool.
        if (!options.toolPath)
            options.toolPath = QCoreApplication::applicationFilePath();
        return std::make_unique<CommandServer>(std::move(handler), std::move(options));
    }
    // Reads the file anew on each call, because each start writes another token. A file that
    // cannot be read gives an empty string, which the callers' comparisons then report.
    static QString token()
    {
        QFile file(CommandLink::tokenPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    static CommandRequest named(const QString &app)
    {
        CommandRequest r(Command::windows);
        r.app = app;
        return r;
    }
    // Sends one request with the current token and gives the whole reply.
    static std::optional<CommandResponse> ask(const QByteArray &bytes)
    {
        TestClient client;
        EXPECT_TRUE(client.connected);
        client.send(bytes);
        // The reply is complete only when the server closes the connection, so it must not be
        // parsed before that.
        EXPECT_TRUE(client.waitClosed());
        return client.reply();
    }

    // As a fixture member this outlives the servers, which are locals of the test bodies and still
    // need the folder when they are destroyed.
    PrivateXdg xdg{PrivateXdg::thisProcess};
};

TEST_F(CommandServerTest, StartMakesPrivateFilesAndAnswersWithTheToken)
{
    auto server = makeServer();
    server->start();
    const QString dir = CommandLink::socketDirectory();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir).constData(), &st), 0);
    // The mask leaves the permission bits and drops the file type that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(CommandLink::socketPath()).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(CommandLink::tokenPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(token().size(), 64);

    const auto reply = ask(requestBytes(named("hello"), token()));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->name, QString("hello"));
    // The client can see the connection close before the server has lowered its count, so the
    // count is polled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->activeClients() == 0; }));
}

TEST_F(CommandServerTest, RefusesRequestsWithoutTheCurrentToken)
{
    auto server = makeServer();
    server->start();
    const QString earlier = token();
    server->start(); // a new run, a new token
    ASSERT_NE(token(), earlier);
    const QString unauthorized = CommandServer::unauthorizedMessage();
    // No token, an empty one and the one from the earlier start must all be refused with the same
    // message.
    for (const std::optional<QString> &wrong :
         {std::optional<QString>(), std::optional<QString>(QString()), std::optional<QString>(earlier)}) {
        const auto reply = ask(requestBytes(named("x"), wrong));
        ASSERT_TRUE(reply);
        EXPECT_EQ(*reply, CommandResponse::failure(unauthorized));
    }
    // An unknown command is refused before the token is looked at.
    EXPECT_EQ(*ask(R"({"command":"Windows"})"), CommandResponse::failure(CommandServer::mismatchMessage()));
    // Bytes that do not parse get the same answer as an unknown command, again with no token
    // given.
    EXPECT_EQ(*ask("not json"), CommandResponse::failure(CommandServer::mismatchMessage()));
}

TEST_F(CommandServerTest, RequestSizeLimitIsExactlyOneMebibyte)
{
    auto server = makeServer();
    server->start();
    QByteArray exact = requestBytes(named("big"), token());
    // Spaces after a JSON value are allowed, so padding brings the request to exactly 1048576
    // bytes without changing its meaning.
    exact.append(QByteArray(1048576 - exact.size(), ' '));
    const auto reply = ask(exact);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->name, QString("big"));

    TestClient over;
    // One byte more, 1048577 in all, and the connection is closed without even an error message.
    over.send(exact + ' ');
    ASSERT_TRUE(over.waitClosed());
    EXPECT_TRUE(over.received.isEmpty());
}

TEST_F(CommandServerTest, SlowRequestIsClosedWithoutAReply)
{
    CommandServer::Options options;
    options.readTimeout = 0.2;
    auto server = makeServer(echo, options);
    server->start();
    TestClient slow;
    // The request is whole and its token is right, so only the missing end of input keeps it from
    // being answered.
    slow.send(requestBytes(named("slow"), token()), false); // never ends its request
    ASSERT_TRUE(slow.waitClosed());
    EXPECT_TRUE(slow.received.isEmpty());
}

TEST_F(CommandServerTest, NinthClientIsClosedAtOnceAndServedOnceOneFinishes)
{
    CommandServer::Options options;
    // Long enough that the eight silent clients are not dropped for slowness while the test runs.
    options.readTimeout = 30;
    auto server = makeServer(echo, options);
    server->start();
    std::vector<std::unique_ptr<TestClient>> waiting;
    waiting.reserve(8);
    for (int i = 0; i < 8; ++i)
        waiting.push_back(std::make_unique<TestClient>());
    // A connection succeeds before the server has accepted it, so the test waits until all eight
    // are counted; otherwise the next client might not be the ninth.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->activeClients() == 8; }));

    TestClient ninth;
    ASSERT_TRUE(ninth.connected);
    // The wait is far shorter than the read timeout, so a close within it comes from the client
    // limit.
    ASSERT_TRUE(ninth.waitClosed(2000));
    EXPECT_TRUE(ninth.received.isEmpty());

    waiting[0]->send(requestBytes(named("first"), token()));
    ASSERT_TRUE(waiting[0]->waitClosed());
    // The freed place is counted a little after the client sees its connection close. Connecting
    // before that could meet the limit again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->activeClients() == 7; }));
    const auto reply = ask(requestBytes(named("later"), token()));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->name, QString("later"));
}

TEST_F(CommandServerTest, OnlyPeersRunningTheToolAreServed)
{
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir other;
    // The link leads to the same file, while the copy has the same bytes under another path, so
    // the rows show that the file counts and not its contents.
    const QString link = other.filePath("link-to-tool");
    const QString copy = other.filePath("copy-of-tool");
    ASSERT_TRUE(QFile::link(self, link));
    ASSERT_TRUE(QFile::copy(self, copy));
    const struct {
        QString tool;
        bool served;
    } cases[] = {
        {self, true},
        {link, true}, // the tool started through a link
        {copy, false}, // an identical copy elsewhere
        {QStringLiteral("/bin/sh"), false}, // some other program
        {other.filePath("missing"), false}, // no tool installed: nobody passes
    };
    for (const auto &c : cases) {
        CommandServer::Options options;
        // The client is this test process in each row; only the path that the server compares it
        // with changes.
        options.toolPath = c.tool;
        auto server = makeServer(echo, options);
        server->start();
        TestClient client;
        client.send(requestBytes(named("peer"), token()));
        ASSERT_TRUE(client.waitClosed()) << c.tool.toStdString();
        EXPECT_EQ(client.reply().has_value(), c.served) << c.tool.toStdString();
    }
}

TEST_F(CommandServerTest, PeerOfAnotherUserGetsNoReply)
{
    // Only a privileged process may take on another user's id.
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to run a client as another user";
    auto server = makeServer();
    server->start();
    // Let the other user reach the socket at all, so the server's own test is what refuses it.
    for (const QString &folder : {xdg.path(), xdg.runtime()})
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0711), 0);
    // Mode 0711 lets others pass through a folder without listing it, and connecting to a Unix
    // socket needs write permission on its file, hence 0666 on the next line.
    ASSERT_EQ(::chmod(QFile::encodeName(CommandLink::socketDirectory()).constData(), 0711), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(CommandLink::socketPath()).constData(), 0666), 0);
    // The token is the current one, so it cannot be the cause of the refusal. Request and address
    // are prepared before the fork because building them in the child would need more than system
    // calls.
    const QByteArray request = requestBytes(named("stranger"), token());
    const auto address = *SocketIO::address(CommandLink::socketPath());

    // The child gives up its group before its user, as it could no longer change the group
    // afterwards. Its exit code tells the parent which step failed.
    const pid_t child = ::fork();
    if (child == 0) {
        // Only system calls from here on: the parent has other threads.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(10);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), SocketIO::addressLength) != 0)
            ::_exit(11);
        ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        char byte;
        // Blocks until the server answers or closes. A byte means a reply, while the end of the
        // stream or an error counts as refused.
        const ssize_t n = ::read(fd, &byte, 1);
        ::_exit(n > 0 ? 12 : 0);
    }
    int status = 0;
    // This blocks the test's thread, so the server has to deal with the child on a thread of its
    // own.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10/11: could not become or reach as the other user; 12: got a reply";
}

TEST_F(CommandServerTest, HandlerProbesWriteSpacesAndSeeAClientThatLeft)
{
    std::vector<CommandSession> sessions;
    std::vector<std::shared_ptr<QPromise<CommandResponse>>> replies;
    auto server = makeServer([&](const CommandRequest &, const CommandSession &session) {
        // Keeps a copy of each session and an unfinished promise, so the test decides when each
        // reply is sent. Both lists are indexed by the order in which requests arrive.
        sessions.push_back(session);
        replies.push_back(std::make_shared<QPromise<CommandResponse>>());
        replies.back()->start();
        return replies.back()->future();
    });
    server->start();
    // finish() is what completes the future; the result alone would leave the reply pending.
    auto answer = [&](size_t i) {
        replies[i]->addResult(CommandResponse());
        replies[i]->finish();
    };

    TestClient three;
    three.send(requestBytes(named("a"), token()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sessions.size() == 1; }));
    // Each probe sends one space, which JSON allows before a value. Three probes and the empty
    // reply make the five bytes expected below.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(sessions[0].clientWaiting());
    answer(0);
    ASSERT_TRUE(three.waitClosed());
    EXPECT_EQ(three.received, QByteArray("   {}"));

    // A client that stays but does not read: its buffer fills, and it still waits.
    TestClient full;
    full.send(requestBytes(named("b"), token()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sessions.size() == 2; }));
    // So many single bytes are meant to overfill the socket's buffer. A probe that waited for room
    // would hang here, and one that took a full buffer for a lost client would fail the assertion.
    for (int i = 0; i < 400000; ++i)
        ASSERT_TRUE(sessions[1].clientWaiting()) << i;

    {
        TestClient gone;
        gone.send(requestBytes(named("c"), token()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return sessions.size() == 3; }));
    }
    EXPECT_FALSE(sessions[2].clientWaiting());
    answer(1);
    // This client has already closed its connection; a reply that cannot be delivered must not
    // disturb the server.
    answer(2);
    ASSERT_TRUE(full.waitClosed());
    // How many spaces fitted depends on the buffer size, so only the end is compared.
    EXPECT_TRUE(full.received.endsWith(" {}"));
    // A probe kept past the reply finds the connection closed.
    EXPECT_FALSE(sessions[0].clientWaiting());
}

// Work is told to stop once its client has hung up or has waited as long as clients wait; a
// client that only ended its request, and one that got its reply, never stop anything.
TEST_F(CommandServerTest, SessionStopsWhenTheClientHangsUpOrStopsWaiting)
{
    std::vector<CommandSession> sessions;
    std::vector<std::shared_ptr<QPromise<CommandResponse>>> replies;
    CommandServer::Options options;
    // Short enough to be reached in the test, yet well above the 100 ms wait that checks that
    // nothing stops early.
    options.replyDeadline = 0.5;
    auto server = makeServer(
        [&](const CommandRequest &, const CommandSession &session) {
            sessions.push_back(session);
            replies.push_back(std::make_shared<QPromise<CommandResponse>>());
            replies.back()->start();
            return replies.back()->future();
        },
        options);
    server->start();

    TestClient answered, leaving;
    answered.send(requestBytes(named("a"), token()));
    // Waiting for each request before sending the next fixes the order: session 0 belongs to
    // answered and session 1 to leaving.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sessions.size() == 1; }));
    leaving.send(requestBytes(named("b"), token()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sessions.size() == 2; }));
    // Both clients have ended their sending side by now, which the server sees as end of input.
    // The pause gives it time to mistake that for a hang-up.
    QTest::qWait(100);
    EXPECT_FALSE(sessions[0].stop.stop_requested());
    EXPECT_FALSE(sessions[1].stop.stop_requested());
    replies[0]->addResult(CommandResponse());
    replies[0]->finish();
    ASSERT_TRUE(answered.waitClosed());
    EXPECT_TRUE(answered.received.endsWith("{}")); // the client sees the end once its reply is written
    leaving.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return sessions[1].stop.stop_requested(); }, 2000));
    EXPECT_FALSE(sessions[1].clientWaiting());

    TestClient patient;
    patient.send(requestBytes(named("c"), token()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sessions.size() == 3; }));
    EXPECT_TRUE(sessions[2].clientWaiting());
    EXPECT_TRUE(QTest::qWaitFor([&] { return sessions[2].stop.stop_requested(); }, 3000));
    EXPECT_FALSE(sessions[2].clientWaiting()) << "past the deadline nobody waits any more";
    // The first session's deadline has passed as well by now, but its reply was sent in time, so
    // its stop stays unset.
    EXPECT_FALSE(sessions[0].stop.stop_requested());
    // Starts at 1 because the first promise was finished above. The others are finished so that no
    // request is left pending when the server goes away.
    for (size_t i = 1; i < replies.size(); ++i) {
        replies[i]->addResult(CommandResponse());
        replies[i]->finish();
    }
    ASSERT_TRUE(patient.waitClosed());
}

TEST_F(CommandServerTest, ReplyThatCannotBeEncodedIsTheFixedFallback)
{
    auto server = makeServer([](const CommandRequest &, const CommandSession &) {
        CommandResponse reply;
        // JSON has no form for NaN, so encoding this reply fails although the handler itself
        // succeeded.
        reply.scale = std::nan("");
        return QtFuture::makeReadyFuture(reply);
    });
    server->start();
    TestClient client;
    client.send(requestBytes(named("nan"), token()));
    ASSERT_TRUE(client.waitClosed());
    EXPECT_EQ(client.received, CommandServer::encodeFailureReply());
}

TEST_F(CommandServerTest, DirectoryMustBeARealDirectoryOfOurs)
{
    QTemporaryDir target;
    const QString dir = CommandLink::socketDirectory();
    // The target is an ordinary folder that belongs to this user, so the link alone is the reason
    // for the refusal.
    ASSERT_TRUE(QFile::link(target.path(), dir));
    auto server = makeServer();
    try {
        server->start();
        FAIL() << "started in a linked directory";
    } catch (const CommandServer::StartFailure &failure) {
        EXPECT_EQ(failure.error(), EACCES);
    }
    // Nothing may have been written through the link before the refusal.
    EXPECT_TRUE(QDir(target.path()).isEmpty());

    if (::getuid() != 0)
        return;
    // Removes the link, not its target, and makes room for a real directory with the same name.
    ASSERT_TRUE(QFile::remove(dir));
    ASSERT_TRUE(QDir().mkdir(dir));
    ASSERT_EQ(::chown(QFile::encodeName(dir).constData(), 65534, 65534), 0);
    try {
        // The same server object is started again, so a failed start must leave it fit for another
        // try. Root may write in any folder, so the refusal has to come from comparing the owner.
        server->start();
        FAIL() << "started in another user's directory";
    } catch (const CommandServer::StartFailure &failure) {
        EXPECT_EQ(failure.error(), EACCES);
    }
}

TEST_F(CommandServerTest, SecondInstanceLeavesTheFirstAlone)
{
    auto first = makeServer();
    first->start();
    const QString firstToken = token();
    auto second = makeServer();
    EXPECT_THROW(second->start(), CommandServer::AlreadyAnswering);
    // The second start must fail before it writes a token; otherwise clients of the first server
    // would read one that it does not accept.
    EXPECT_EQ(token(), firstToken);
    EXPECT_TRUE(ask(requestBytes(named("still"), firstToken)).has_value());
}

TEST_F(CommandServerTest, StopLeavesFilesThatAnotherInstancePutInPlace)
{
    auto server = makeServer();
    server->start();
    // Another instance replaced the socket and the token meanwhile.
    const QByteArray path = QFile::encodeName(CommandLink::socketPath());
    // Removes only the name: the server keeps listening on its old socket, while the bind below
    // creates a new file at the same path. No listen() is needed, as nobody connects to it.
    ASSERT_EQ(::unlink(path.constData()), 0);
    const int other = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto address = *SocketIO::address(CommandLink::socketPath());
    ASSERT_EQ(::bind(other, reinterpret_cast<const sockaddr *>(&address), SocketIO::addressLength), 0);
    QFile tokenFile(CommandLink::tokenPath());
    // Truncating keeps the same file under the same name, so only the contents can tell stop()
    // that the token is no longer its own.
    ASSERT_TRUE(tokenFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    tokenFile.write("other");
    tokenFile.close();

    server->stop();
    EXPECT_TRUE(QFile::exists(CommandLink::socketPath()));
    EXPECT_EQ(token(), QString("other"));
    ::close(other);
}

TEST_F(CommandServerTest, StopRemovesSocketAndTokenButKeepsTheLock)
{
    auto server = makeServer();
    server->start();
    server->stop();
    EXPECT_FALSE(QFile::exists(CommandLink::socketPath()));
    EXPECT_FALSE(QFile::exists(CommandLink::tokenPath()));
    // The lock file stays because deleting one that another process has open would let two
    // instances each lock a different file of the same name.
    EXPECT_TRUE(QFile::exists(CommandLink::lockPath()));
    // A second stop is allowed and changes nothing.
    server->stop();
    EXPECT_FALSE(server->isRunning());
}

} // namespace

namespace {

TEST(CommandPeerTest, PeerThatExitedNoLongerPasses)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s");
    const auto address = *SocketIO::address(path);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr *>(&address), SocketIO::addressLength), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    // This pipe keeps the child alive until the parent writes a byte. Closing the parent's write
    // end would not do, as the child inherits a copy of it.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), SocketIO::addressLength) != 0)
            ::_exit(1);
        char byte;
        // Holds the child here, still connected, while the parent makes its first check.
        [[maybe_unused]] const ssize_t n = ::read(go[0], &byte, 1);
        ::_exit(0);
    }
    const int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    const QString tool = QCoreApplication::applicationFilePath();
    EXPECT_TRUE(CommandPeer::runsTool(peer, tool)); // a fork of the test runs the test's executable
    ASSERT_EQ(::write(go[1], "x", 1), 1);
    int status = 0;
    // Waiting also reaps the child, so its process entry is gone before the second check and not
    // merely left as a zombie.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The parent's end of the connection is still open, so an open socket alone must not be enough
    // to pass.
    EXPECT_FALSE(CommandPeer::runsTool(peer, tool));
    ::close(peer);
    ::close(listener);
    ::close(go[0]);
    ::close(go[1]);
}

} // namespace
