// The tool on its own: exit statuses, its refusals before a token leaves, and the MCP framing.
#include "CommandTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <QDir>
#include <QProcess>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using json = nlohmann::json;

// What one run of the tool left behind; both outputs are decoded as UTF-8.
struct ToolRun {
    int status = -1;
    QString out, err;
};

// Runs the built executable as a child, which inherits this process's environment and so the
// fixture's private directories. A run that takes over ten seconds fails the test.
ToolRun tool(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess p;
    p.start(QStringLiteral(MIRVELTA_BINARY_DIR "/Mirvelta/mirvelta"), arguments);
    EXPECT_TRUE(p.waitForStarted());
    p.write(input);
    // Ends the child's standard input. An MCP session reads until then, so without this it would
    // go on waiting for requests.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(10000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

class ToolTest : public ::testing::Test {
protected:
    // The tests below assert that creating the socket directory succeeds, so each one needs
    // surroundings where it does not exist yet.
    PrivateXdg xdg{PrivateXdg::thisProcess}; // no app serves here
};

TEST_F(ToolTest, ExitStatusesAndMessages)
{
    // Status 2 marks wrong usage, 1 a valid command that could not be carried out, and 0 success.
    // An empty expected text matches any error output, so the help row checks the status alone.
    const struct {
        QStringList arguments;
        int status;
        const char *stderrHas;
    } cases[] = {
        {{}, 2, "Usage: mirvelta"},
        {{"help"}, 0, ""},
        {{"frobnicate"}, 2, "Unknown command frobnicate."},
        {{"capture", "--display", "0"}, 2, "--display needs a number from 1"},
        {{"windows", "--app", "x"}, 2, "takes no target"},
        {{"view"}, 2, "view needs an image file"},
        {{"windows"}, 1, "Mirvelta is not running"},
    };
    for (const auto &c : cases) {
        const ToolRun r = tool(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.stderrHas))) << r.err.toStdString();
    }
    // Help that was asked for goes to standard output, while the usage text for a call without
    // arguments goes to standard error.
    EXPECT_TRUE(tool({"help"}).out.startsWith("Usage: mirvelta"));
}

TEST_F(ToolTest, SendsNoTokenIntoAFolderOthersCanReach)
{
    const QString dir = CommandLink::socketDirectory();
    ASSERT_TRUE(QDir().mkdir(dir));
    // The mode is set explicitly because the one mkdir gives depends on the umask. Nothing listens
    // in this folder, so the expected message also shows that the folder is checked before the
    // missing server is reported.
    ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0755), 0);
    const ToolRun r = tool({"windows"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("is not private to you")) << r.err.toStdString();
}

// A listening socket of ours in the private folder, with `place` put where the token belongs.
TEST_F(ToolTest, ATokenThatIsNotAPlainFileIsRefusedAtOnce)
{
    const QString dir = CommandLink::socketDirectory();
    ASSERT_TRUE(QDir().mkdir(dir));
    ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0700), 0);
    // Something must be listening, or the tool would stop at a missing app and not reach the token
    // checks.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroed first, so that the path copied below is followed by a NUL.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(dir + "/cmd.sock");
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // Nobody accepts here. Connections complete in the backlog, which has room for both runs
    // below.
    ASSERT_EQ(::listen(listener, 4), 0);
    const QByteArray token = QFile::encodeName(dir + "/cmd.token");

    // A FIFO would block a plain open for ever, and an MCP session with it.
    ASSERT_EQ(::mkfifo(token.constData(), 0600), 0);
    // A tool blocked on opening the FIFO would run into the ten-second limit of tool().
    ToolRun r = tool({"windows"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("not a file of yours")) << r.err.toStdString();

    // A link is refused too, and said to be the folder's fault, not a missing app.
    ASSERT_EQ(::unlink(token.constData()), 0);
    // The target is a regular file, so a check that followed the link would see nothing odd; the
    // link itself has to be noticed.
    ASSERT_EQ(::symlink("/etc/hostname", token.constData()), 0);
    r = tool({"windows"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("command folder is not as expected")) << r.err.toStdString();
    ::close(listener);
}

TEST_F(ToolTest, SendsNoTokenToAServerOfAnotherUser)
{
    // Changing to another user ID takes root, so the test is skipped for everyone else.
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to serve as another user";
    const QString dir = CommandLink::socketDirectory();
    ASSERT_TRUE(QDir().mkdir(dir));
    ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0700), 0);
    QFile token(dir + "/cmd.token");
    ASSERT_TRUE(token.open(QIODevice::WriteOnly));
    token.write("secret");
    token.close();
    const auto address = *SocketIO::address(dir + "/cmd.sock");
    // The child reports over this pipe once it is listening.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    // The child plays the foreign server and leaves through _exit, so it does not run the test
    // framework's own shutdown. Status 10 means its setup failed, 12 that it received bytes, and 0
    // that it got none.
    if (child == 0) {
        // Bound as this user, listening as another: the client sees the listener's user.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // The order matters. Binding comes first because the 0700 folder is closed to the other
        // user, the group changes before the user because the right to do so goes with root, and
        // listen comes last because Linux records the peer credentials there.
        if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), SocketIO::addressLength) != 0
            || ::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0 || ::listen(fd, 1) != 0)
            ::_exit(10);
        // Sent after listen, so the parent does not start the tool before connecting can succeed.
        [[maybe_unused]] const ssize_t w = ::write(ready[1], "r", 1);
        const int connection = ::accept(fd, nullptr, nullptr);
        char buffer[256];
        // Returns 0 when the client closes without sending, which is the outcome wanted; anything
        // above 0 means that data crossed.
        const ssize_t n = connection >= 0 ? ::read(connection, buffer, sizeof buffer) : -1;
        ::_exit(n > 0 ? 12 : 0);
    }
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    // The owner of the socket file is still root here, so the refusal has to come from the user at
    // the other end of the connection.
    const ToolRun r = tool({"windows"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("is not yours")) << r.err.toStdString();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "12: the token reached the other user's server";
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(ToolTest, MCPAnswersEachRequestOnALineOfItsOwn)
{
    // Nine lines go in and eight replies come out, in the order of the requests. The broken third
    // line must not end the session, since the later requests are still answered.
    const ToolRun r =
        tool({"mcp"},
             R"({"jsonrpc":"2.0","id":"a","method":"ping"})"
             "\n"
             R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
             "\n"
             "not json\n"
             R"({"jsonrpc":"2.0","id":2,"method":"resources/list"})"
             "\n"
             R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"windows","arguments":[]}})"
             "\n"
             R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"capture","arguments":{"display":0}}})"
             "\n"
             R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"windows"}})"
             "\n"
             R"({"jsonrpc":"2.0","id":6,"method":"tools/call","params":{"name":"capture","arguments":{"frame":true}}})"
             "\n"
             R"({"jsonrpc":"2.0","id":7,"method":"tools/list"})"
             "\n");
    // Failed requests do not affect the exit status: the session ends normally at the end of its
    // input, with nothing on standard error.
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 8) << r.out.toStdString(); // the notification gets none
    std::vector<json> replies;
    for (const QString &line : lines)
        replies.push_back(json::parse(line.toStdString()));
    EXPECT_EQ(replies[0], json({{"jsonrpc", "2.0"}, {"id", "a"}, {"result", json::object()}}));
    // Protocol failures are error replies: -32700 for text that is not JSON, -32601 for an unknown
    // method and -32602 for arguments given as an array.
    EXPECT_EQ(replies[1]["error"]["code"], -32700);
    EXPECT_EQ(replies[2]["error"]["code"], -32601);
    EXPECT_EQ(replies[3]["error"]["code"], -32602);
    // A tool that fails is still a successful reply at the protocol level: the failure is a result
    // with isError set and its message as text content.
    EXPECT_EQ(replies[4]["result"]["isError"], true);
    EXPECT_EQ(replies[4]["result"]["content"][0]["text"], "display must be an integer >= 1.");
    EXPECT_EQ(replies[5]["result"]["isError"], true);
    EXPECT_TRUE(
        QString::fromStdString(replies[5]["result"]["content"][0]["text"]).startsWith("Mirvelta is not running"));
    // Dressing does not run yet: the capture tool neither offers nor takes it.
    EXPECT_EQ(replies[6]["result"]["content"][0]["text"], "capture does not take \"frame\".");
    const json &tools = replies[7]["result"]["tools"];
    // Looked up by name, so the order of the tool list is free to change.
    const auto capture = std::find_if(tools.begin(), tools.end(), [](const json &t) { return t["name"] == "capture"; });
    ASSERT_NE(capture, tools.end());
    EXPECT_FALSE((*capture)["inputSchema"]["properties"].contains("frame"));
    EXPECT_FALSE((*capture)["inputSchema"]["properties"].contains("background"));
}

} // namespace
