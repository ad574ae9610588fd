// Requests through the dispatch with a fake host: the setting, the limiter, the client probe,
// the capture command's steps and the English replies for every failure.
#include "Commands/CommandDispatch.h"
#include "Commands/CommandError.h"
#include "Commands/CommandMessages.h"
#include "Commands/ImageFileLoader.h"
#include "CommandTestSupport.h"
#include "FakeCommandHost.h"
#include "Localization/Localization.h"
#include "ScreenAccess.h"

#include <png.h>
#include <QBuffer>
#include <QColorSpace>
#include <QColorTransform>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <QTest>

namespace {

using Command = CommandRequest::Command;

// googletest builds a fresh fixture for each test, so the limiter, the server and the call log
// start new every time. A test sets fields on the fake host, sends requests through handle(), then
// reads the reply and host->calls, the ordered log of what the dispatch asked of the host.
class CommandDispatchTest : public ::testing::Test {
protected:
    // The dispatch takes ownership of the fake; the raw pointer is kept so that tests can still
    // reach it. Nothing here may delete it.
    CommandDispatchTest() : host(new FakeCommandHost), dispatch(std::unique_ptr<CommandHost>(host)) {}

    // Continuations run on this thread: never block on a reply that has not finished.
    static CommandResponse await(QFuture<CommandResponse> reply, int timeout = 5000)
    {
        // qWaitFor runs the event loop while it polls, and that is what lets the continuations
        // finish. On a timeout the function returns a failure of its own, since result() on an
        // unfinished future would block. ADD_FAILURE is used because the ASSERT macros need a
        // function that returns void.
        if (!QTest::qWaitFor([&] { return reply.isFinished(); }, timeout)) {
            ADD_FAILURE() << "no reply within " << timeout << " ms";
            return CommandResponse::failure("no reply");
        }
        return reply.result();
    }
    // The default session has neither a client probe nor a stop token, so a plain run() never
    // counts as abandoned.
    CommandResponse run(const CommandRequest &request, const CommandSession &session = {})
    {
        return await(dispatch.handle(request, session));
    }
    // Recognition shares the machine with the other tests.
    CommandResponse runReading(const CommandRequest &request) { return await(dispatch.handle(request, {}), 120000); }
    // The smallest screen request the tests use: a target and no options. Tests add save, copy,
    // image and the like to what it returns.
    static CommandRequest capture()
    {
        CommandRequest r(Command::capture);
        r.display = 1;
        return r;
    }
    // Gives queued work a moment of event loop to reach the held shot or the limiter's queue. It
    // is for tests that look at jobs in the middle, where there is no finished reply to await.
    static void settle() { QTest::qWait(20); }

    // Declared before dispatch because members are initialised in declaration order: the
    // constructor hands this pointer on, so it has to be set first.
    FakeCommandHost *host;
    CommandDispatch dispatch;
};

TEST_F(CommandDispatchTest, CommandsOffRefuseEveryCommand)
{
    // With the setting off the reply is the same for a listing, a capture and a reading, and it
    // comes before a slot is taken or the host is asked for anything.
    host->allows = false;
    for (Command c : {Command::windows, Command::capture, Command::ocr}) {
        EXPECT_EQ(run(CommandRequest(c)), CommandResponse::failure(CommandDispatch::refusalMessage()));
    }
    EXPECT_EQ(dispatch.limiter().active(), 0);
    EXPECT_TRUE(host->calls.isEmpty());
}

TEST_F(CommandDispatchTest, TwoJobsRunAtOnceAndTheListingNeverWaits)
{
    // With holdShots on, the fake keeps each shot's promise in heldShots until releaseShot(), so a
    // job stays in its slot for as long as the test wants.
    host->holdShots = true;
    std::vector<QFuture<CommandResponse>> replies;
    replies.reserve(3);
    for (int i = 0; i < 3; ++i)
        replies.push_back(dispatch.handle(capture(), {}));
    settle();
    // Three captures against two slots: two reach the host and hold their shots, the third is
    // queued.
    EXPECT_EQ(host->heldShots.size(), 2u);
    EXPECT_EQ(dispatch.limiter().waiting(), 1);

    // Sent while both slots are taken. If a listing needed a slot, this run would hit its five
    // second timeout, as nothing releases a shot meanwhile.
    const CommandResponse listing = run(CommandRequest(Command::windows));
    EXPECT_FALSE(listing.error);

    host->releaseShot();
    // The freed slot passes to the third job through the event loop, so the test waits for it
    // instead of checking at once. One shot still held and the new one make two again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->heldShots.size() == 2; })); // the third started
    EXPECT_EQ(dispatch.limiter().active(), 2);
    host->releaseShot();
    host->releaseShot();
    for (auto &reply : replies)
        EXPECT_FALSE(await(reply).error);
    EXPECT_EQ(dispatch.limiter().active(), 0);
}

TEST_F(CommandDispatchTest, TurningCommandsOffRefusesTheWaitingJobsAsTheirSlotsCome)
{
    host->holdShots = true;
    auto first = dispatch.handle(capture(), {});
    auto second = dispatch.handle(capture(), {});
    auto third = dispatch.handle(capture(), {});
    auto fourth = dispatch.handle(capture(), {});
    settle();
    ASSERT_EQ(host->heldShots.size(), 2u);
    // At this point first and second hold the slots, third and fourth wait. The setting is read
    // again when a waiting job gets its slot, so the running jobs still finish normally and the
    // waiting ones are refused.
    host->allows = false;
    host->releaseShot();
    EXPECT_FALSE(await(first).error);
    // Each refused job passes its slot on at once.
    EXPECT_EQ(await(third), CommandResponse::failure(CommandDispatch::refusalMessage()));
    EXPECT_EQ(await(fourth), CommandResponse::failure(CommandDispatch::refusalMessage()));
    // The slot still taken is second's, whose shot is not released yet. Third and fourth have both
    // gone through the other slot without keeping it.
    EXPECT_EQ(dispatch.limiter().active(), 1);
    host->releaseShot();
    EXPECT_FALSE(await(second).error);
    EXPECT_EQ(dispatch.limiter().active(), 0);
    // Two calls for four requests: the refused jobs never reached the host.
    EXPECT_EQ(host->calls.count(QStringLiteral("screenshot")), 2);
}

TEST_F(CommandDispatchTest, ClientThatLeftWhileWaitingGetsNoCapture)
{
    host->holdShots = true;
    auto a = dispatch.handle(capture(), {});
    auto b = dispatch.handle(capture(), {});
    bool waits = true;
    // The probe reads the local by reference, so the test can change the answer while the job is
    // queued. The reply has to be awaited before the test returns, or the probe could outlive the
    // variable.
    auto late = dispatch.handle(capture(), {[&] { return waits; }});
    settle();
    // The client leaves while its job is still queued. The probe is asked once the released slot
    // reaches that job, before any screenshot, so the count below stays at the two captures
    // already under way.
    waits = false;
    host->releaseShot();
    EXPECT_EQ(await(late), CommandResponse::failure(CommandDispatch::stoppedWaitingMessage()));
    EXPECT_EQ(host->calls.count(QStringLiteral("screenshot")), 2);
    // Lets the other held capture finish, so that no job is left in flight when the fixture goes.
    host->releaseShot();
    await(a);
    await(b);
}

// Cancelled work (quitting drops it) must still answer and give its slot back, or two such jobs
// would leave every later command waiting for ever.
TEST_F(CommandDispatchTest, CancelledJobsAnswerAndReleaseTheirSlots)
{
    host->holdShots = true;
    auto a = dispatch.handle(capture(), {});
    auto b = dispatch.handle(capture(), {});
    settle();
    ASSERT_EQ(host->heldShots.size(), 2u);
    // A cancelled future that finishes carries neither a result nor an exception. The dispatch
    // must handle that as a third outcome, next to success and failure, for the reply to finish at
    // all.
    for (auto &promise : host->heldShots) {
        promise->future().cancel();
        promise->finish();
    }
    host->heldShots.clear();
    EXPECT_EQ(await(a), CommandResponse::failure(CommandDispatch::quittingMessage()));
    EXPECT_EQ(await(b), CommandResponse::failure(CommandDispatch::quittingMessage()));
    EXPECT_EQ(dispatch.limiter().active(), 0);

    // Both slots were in use by cancelled jobs, so one more ordinary capture succeeding shows that
    // they can be used again.
    host->holdShots = false;
    EXPECT_FALSE(run(capture()).error);
}

TEST_F(CommandDispatchTest, FailuresBecomeEnglishReplies)
{
    // Each entry pairs what the fake throws in place of a shot with the exact text the client
    // gets. The table covers the capture failures, the command errors, a plain std::exception and
    // a declined capture.
    const struct {
        std::function<void()> fail;
        QString reply;
    } cases[] = {
        {[] { throw CaptureFailure(CaptureFailure::displayGone); }, "The display was disconnected."},
        {[] { throw CaptureFailure(CaptureFailure::windowGone); }, "The window closed or is no longer visible."},
        {[] { throw CaptureFailure(CaptureFailure::emptyFrame); },
         "The capture came back empty. Make sure the window or area is visible."},
        {[] { throw CaptureFailure(CaptureFailure::imageTooLarge); }, "The image is too large."},
        {[] { throw CaptureFailure(CaptureFailure::folderUnavailable); },
         "Mirvelta's save folder is unavailable. Choose it again in Mirvelta Settings."},
        {[] { throw CaptureFailure(CaptureFailure::clipboardUnavailable); }, "Could not write to the clipboard."},
        {[] { throw CaptureFailure(CaptureFailure::encodingFailed); }, "Could not make the PNG."},
        {[] { throw CommandError("own refusal"); }, "own refusal"},
        {[] { throw CommandToolError("bad mark", 2); }, "bad mark"},
        {[] { throw std::runtime_error("something else"); }, "something else"},
        {[] { throw ScreenCaptureDeclined(); }, CommandMessages::captureDeclined()},
    };
    // The cases run one after another on the same dispatch. With two slots, a failure path that
    // kept its slot would leave the third case waiting until the timeout.
    for (const auto &c : cases) {
        host->failShot = c.fail;
        EXPECT_EQ(run(capture()), CommandResponse::failure(c.reply));
    }
    // Eleven failures, one "declined" call: the host is told when the user turned the capture
    // down, not for the other errors.
    EXPECT_EQ(host->calls.count(QStringLiteral("declined")), 1);
    EXPECT_EQ(dispatch.limiter().active(), 0);
}

// --- the capture command ---------------------------------------------------------------------------

TEST_F(CommandDispatchTest, BareCaptureAnswersItsFactsAndTouchesNothing)
{
    const CommandResponse reply = run(capture());
    ASSERT_FALSE(reply.error) << reply.error->toStdString();
    EXPECT_EQ(reply.width, 200);
    EXPECT_EQ(reply.height, 100);
    EXPECT_EQ(reply.scale, 2.0);
    // The reply carries a file name even though nothing was saved; path stays unset until a file
    // is written.
    ASSERT_TRUE(reply.name);
    EXPECT_TRUE(reply.name->endsWith(".png"));
    ASSERT_TRUE(reply.display);
    EXPECT_EQ(reply.display->index, 1);
    EXPECT_FALSE(reply.window);
    EXPECT_FALSE(reply.path);
    EXPECT_FALSE(reply.png);
    EXPECT_FALSE(reply.preview);
    // The exact list also rules out save, copy and dress calls. The host hears of the success
    // before the flash.
    EXPECT_EQ(host->calls, QStringList({"screenshot", "succeeded", "flash"}));
}

TEST_F(CommandDispatchTest, RefusalsComeBeforeAnythingIsCaptured)
{
    // No folder is set on the fake and the request gives no output path, so saving has nowhere to
    // go. That is found before the screen is read.
    CommandRequest save = capture();
    save.save = true;
    EXPECT_EQ(run(save),
              CommandResponse::failure(
                  "No save folder is set in Mirvelta. Choose one in Mirvelta Settings, or give an output path."));
    // The same request now has two faults, no screen access and no folder. The permission reply
    // wins, so access is checked first.
    host->access = false;
    EXPECT_EQ(run(save), CommandResponse::failure(CommandMessages::screenPermissionNeeded()));
    EXPECT_TRUE(host->calls.isEmpty()); // no capture, no flash
}

// Only the parts the request names are drawn; the reply measures the dressed picture.
TEST_F(CommandDispatchTest, FrameAndBackgroundDressTheCapture)
{
    // The two sizes differ so that the reply's width and height tell which picture was measured,
    // the raw shot or the dressed one.
    host->shotSize = QSize(200, 100);
    host->dressedSize = QSize(320, 220);
    // The three mixes in which at least one part is wanted. The fake logs the flags as digits, so
    // frame without background reads "dress 1 0".
    for (auto [frame, background] : {std::pair{true, false}, {false, true}, {true, true}}) {
        host->calls.clear();
        CommandRequest dressed = capture();
        dressed.frame = frame;
        dressed.background = background;
        const CommandResponse reply = run(dressed);
        EXPECT_FALSE(reply.error);
        EXPECT_EQ(reply.width, 320);
        EXPECT_EQ(reply.height, 220);
        EXPECT_TRUE(host->calls.contains(QStringLiteral("dress %1 %2").arg(frame).arg(background)));
    }

    host->calls.clear();
    // Both parts set to false must act like both left out: no dressing at all, and the raw shot's
    // 200 pixels in the reply.
    CommandRequest off = capture();
    off.frame = false;
    off.background = false;
    const CommandResponse plain = run(off);
    EXPECT_FALSE(plain.error);
    EXPECT_EQ(plain.width, 200);
    EXPECT_FALSE(host->calls.join(' ').contains("dress"));
}

TEST_F(CommandDispatchTest, SaveThenCopyThenImageBytes)
{
    host->folder = "/pictures";
    host->shotSize = QSize(2000, 1000);
    CommandRequest r = capture();
    r.save = true;
    r.copy = true;
    r.image = true;
    // The preview's longer side shrinks to 512 and the ratio is kept: 2000×1000 times 0.256 gives
    // 512×256. The PNG asked for by image keeps its full size.
    r.preview = 512;
    const CommandResponse reply = run(r, {[] { return true; }});
    ASSERT_FALSE(reply.error);
    EXPECT_EQ(reply.path, QString("/pictures/shot.png"));
    // The file is written before the clipboard changes. Image bytes and preview appear in the
    // reply but cause no host call.
    EXPECT_EQ(host->calls, QStringList({"screenshot", "succeeded", "flash", "save", "copy"}));
    ASSERT_TRUE(reply.png);
    EXPECT_EQ(QImage::fromData(*reply.png).size(), QSize(2000, 1000));
    ASSERT_TRUE(reply.preview);
    EXPECT_EQ(reply.previewType, QString("image/png"));
    EXPECT_EQ(QImage::fromData(*reply.preview).size(), QSize(512, 256));
}

TEST_F(CommandDispatchTest, ClientThatLeftAfterTheCaptureGetsNoFileAndNoClipboard)
{
    host->folder = "/pictures";
    host->holdShots = true;
    bool waits = true;
    CommandRequest r = capture();
    r.save = true;
    r.copy = true;
    auto reply = dispatch.handle(r, {[&] { return waits; }});
    settle();
    waits = false; // gone while the screen was being read
    host->releaseShot();
    // The capture itself succeeded, yet the reply is the stopped waiting message: the probe is
    // asked again between the shot and the first lasting effect.
    EXPECT_EQ(await(reply), CommandResponse::failure(CommandDispatch::stoppedWaitingMessage()));
    EXPECT_FALSE(host->calls.contains("save"));
    EXPECT_FALSE(host->calls.contains("copy"));
}

TEST_F(CommandDispatchTest, ClientThatHangsUpOverTheSocketLeavesNoFileAndNoClipboard)
{
    PrivateXdg xdg{PrivateXdg::thisProcess};
    // Set before updateCommandServer() starts the server. It names the executable that will
    // connect, which here is this test process itself.
    dispatch.serverOptions.toolPath = QCoreApplication::applicationFilePath();
    dispatch.updateCommandServer();
    ASSERT_TRUE(dispatch.server());
    host->folder = "/pictures";
    host->holdShots = true;
    CommandRequest r = capture();
    r.save = true;
    r.copy = true;
    // The token is read after the server has started, and the request is sent with it.
    QFile token(CommandLink::tokenPath());
    ASSERT_TRUE(token.open(QIODevice::ReadOnly));
    {
        TestClient client;
        client.send(requestBytes(r, QString::fromUtf8(token.readAll())));
        // The shot has to be held before the client goes out of scope. Otherwise the hang-up could
        // come before the capture and the test would cover an earlier check.
        ASSERT_TRUE(QTest::qWaitFor([&] { return host->heldShots.size() == 1; }));
    } // hangs up while the screen is read
    host->releaseShot();
    // There is no future to await here, since the request came over the socket. The limiter
    // falling to zero marks the end of the job, and only then is the call log complete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dispatch.limiter().active() == 0; }));
    EXPECT_EQ(host->calls, QStringList({"screenshot", "succeeded", "flash"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dispatch.server()->activeClients() == 0; }));
}

// --- the server switch -----------------------------------------------------------------------------

TEST_F(CommandDispatchTest, AnotherAnsweringInstanceKeepsTheSettingOn)
{
    PrivateXdg xdg{PrivateXdg::thisProcess};
    CommandServer other([](const CommandRequest &, const CommandSession &) { return QFuture<CommandResponse>(); });
    // The other server starts first and so is already answering when the dispatch tries. Its
    // handler returns an empty future, which does no harm because no request is sent to it.
    other.start();
    dispatch.updateCommandServer();
    // No server of its own, but the setting stays on and the user gets a toast. Compare the start
    // failure below, where the setting is turned off as well.
    EXPECT_FALSE(dispatch.server());
    EXPECT_TRUE(host->allows);
    EXPECT_EQ(host->calls, QStringList({QStringLiteral("toast ") + L("另一个 Mirvelta 正在响应命令行，这个不会接管")}));
}

TEST_F(CommandDispatchTest, ServerFollowsTheSetting)
{
    // updateCommandServer() brings the server in line with the setting at the time of the call. It
    // has to be called again after the setting changes, and stopping also removes the socket file.
    PrivateXdg xdg{PrivateXdg::thisProcess};
    dispatch.updateCommandServer();
    ASSERT_TRUE(dispatch.server());
    EXPECT_TRUE(QFile::exists(CommandLink::socketPath()));
    host->allows = false;
    dispatch.updateCommandServer();
    EXPECT_FALSE(dispatch.server());
    EXPECT_FALSE(QFile::exists(CommandLink::socketPath()));
}

TEST_F(CommandDispatchTest, StartFailureTurnsCommandsOffAndSaysWhy)
{
    PrivateXdg xdg{PrivateXdg::thisProcess};
    // A file where the socket directory should be.
    QFile blocker(xdg.runtime() + "/mirvelta");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    dispatch.updateCommandServer();
    EXPECT_FALSE(dispatch.server());
    EXPECT_FALSE(host->allows);
    // Checked with ASSERT because the lines below index the list. The setting goes off before the
    // toast; the toast's reason is not pinned, only that there is one.
    ASSERT_EQ(host->calls.size(), 2);
    EXPECT_EQ(host->calls[0], "off");
    EXPECT_TRUE(host->calls[1].startsWith("toast ")) << host->calls[1].toStdString();
}

} // namespace

// --- commands on image files -----------------------------------------------------------------------

namespace {

// A white picture with one line of text in large type, saved at 144 dpi.
QString textPicture(const QTemporaryDir &dir, const QString &text, const QString &family = "Noto Sans CJK SC")
{
    // The type is large and black on white so that recognition has an easy job. The file lies in
    // the caller's temporary folder and disappears with it, so the QTemporaryDir has to outlive
    // any use of the path.
    QImage image(900, 160, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(family);
    font.setPixelSize(56);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(30, 0, 860, 160), Qt::AlignVCenter | Qt::AlignLeft, text);
    painter.end();
    // 5669 dots per metre times 0.0254 is 144 dpi, twice 72, which is why view reports 2 pixels
    // per point for this file.
    image.setDotsPerMeterX(5669);
    image.setDotsPerMeterY(5669);
    // The name is the first four characters of the text, so two texts with the same start would
    // overwrite each other in one folder.
    QString path = dir.filePath(text.left(4) + ".png");
    EXPECT_TRUE(image.save(path));
    return path;
}

bool whitePictureAt(const QString &path, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image.save(path);
}

QString whitePicture(const QTemporaryDir &dir, QSize size)
{
    // The name is fixed, so a second call with the same folder replaces the first picture.
    QString path = dir.filePath("white.png");
    EXPECT_TRUE(whitePictureAt(path, size));
    return path;
}

// Sets the path and nothing else. With no screen target the request is purely about the file.
CommandRequest onFile(CommandRequest::Command command, const QString &path)
{
    CommandRequest r(command);
    r.imagePath = path;
    return r;
}

} // namespace

TEST_F(CommandDispatchTest, ImagePathsMustBeAbsoluteAndAlone)
{
    const QString absolute = "image_path must be an absolute path.";
    for (Command c : {Command::ocr, Command::view, Command::edit}) {
        EXPECT_EQ(run(onFile(c, "shot.png")), CommandResponse::failure(absolute));
        // The tilde is expanded before the path is judged, so this counts as absolute, and the
        // reply shows the cleaned path. With the home folder /home/user it would be /missing.png.
        EXPECT_EQ(
            run(onFile(c, "~/../../missing.png")),
            CommandResponse::failure("No file at " + QDir::cleanPath(QDir::homePath() + "/../../missing.png") + "."));
    }
    // An empty path differs by command. For ocr, which can also take a screen target, it is a path
    // that is not absolute; view and edit cannot do without a file and report it as missing.
    EXPECT_EQ(run(onFile(Command::ocr, "")), CommandResponse::failure(absolute));
    for (Command c : {Command::view, Command::edit}) {
        EXPECT_EQ(run(CommandRequest(c)), CommandResponse::failure("image_path is missing."));
        EXPECT_EQ(run(onFile(c, "")), CommandResponse::failure("image_path is missing."));
    }
    // The file does not exist either, so this reply shows that the clash of targets is found
    // before the file is looked for.
    CommandRequest both = onFile(Command::ocr, "/nonexistent.png");
    both.display = 1;
    EXPECT_EQ(run(both), CommandResponse::failure("Give either image_path or a screen target, not both."));
    EXPECT_TRUE(host->calls.isEmpty());
}

// The tool in a folder that has a "~" folder of its own: a home tilde still means the home
// folder, on the command line as over MCP.
TEST_F(CommandDispatchTest, ToolAndMcpClientsReadTheSameFileForAHomeTilde)
{
    PrivateXdg xdg{PrivateXdg::thisProcess};
    const ScopedEnv home("HOME", xdg.filePath("home"));
    ASSERT_TRUE(QDir().mkpath(xdg.filePath("home")) && QDir().mkpath(xdg.filePath("elsewhere/~")));
    // The sizes tell the pictures apart: 40×30 is the one in the home folder, 10×10 the one in the
    // folder literally called "~".
    ASSERT_TRUE(whitePictureAt(xdg.filePath("home/picture.png"), QSize(40, 30)));
    ASSERT_TRUE(whitePictureAt(xdg.filePath("elsewhere/~/picture.png"), QSize(10, 10)));
    dispatch.serverOptions.toolPath = QStringLiteral(MIRVELTA_BINARY_DIR "/Mirvelta/mirvelta");
    dispatch.updateCommandServer();
    ASSERT_TRUE(dispatch.server());

    const auto tool = [&](const QStringList &arguments, const QByteArray &input = {}) {
        QProcess p;
        p.setProcessEnvironment(xdg.environment());
        // QProcess starts the tool without a shell, so the tilde arrives unexpanded. Taken as a
        // relative path from this folder it would find the 10×10 picture.
        p.setWorkingDirectory(xdg.filePath("elsewhere"));
        p.start(QStringLiteral(MIRVELTA_BINARY_DIR "/Mirvelta/mirvelta"), arguments);
        EXPECT_TRUE(p.waitForStarted());
        p.write(input);
        // The end of input lets the tool exit in its mcp mode, where it reads requests from
        // standard input.
        p.closeWriteChannel();
        // The server that answers the tool lives in this process and needs the event loop.
        // waitForFinished() would block it and both sides would wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 10000));
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    };
    const QString cli = tool({"view", "~/picture.png"});
    EXPECT_TRUE(cli.startsWith("40×30 pixels at ")) << cli.toStdString();
    const QString mcp = tool({"mcp"}, R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"view",)"
                                      R"("arguments":{"image_path":"~/picture.png"}}})"
                                      "\n");
    // The backslashes are part of the match: the tool's result is JSON text inside a JSON string,
    // so its quotes arrive escaped.
    EXPECT_TRUE(mcp.contains(R"(\"width\":40)")) << mcp.toStdString();
}

TEST_F(CommandDispatchTest, OcrReadsChineseFromAFileWithoutScreenAccess)
{
    QTemporaryDir dir;
    host->access = false; // a file needs no screen
    const CommandResponse reply = runReading(onFile(Command::ocr, textPicture(dir, "识别文字的测试")));
    ASSERT_FALSE(reply.error) << reply.error->toStdString();
    EXPECT_EQ(reply.text, "识别文字的测试");
    EXPECT_FALSE(reply.window);
    EXPECT_FALSE(reply.display);
    EXPECT_TRUE(host->calls.isEmpty());
}

TEST_F(CommandDispatchTest, OcrOfAScreenTargetNamesTheDisplay)
{
    CommandRequest r(Command::ocr);
    r.display = 2;
    const CommandResponse reply = runReading(r);
    ASSERT_FALSE(reply.error) << reply.error->toStdString();
    EXPECT_EQ(reply.text, ""); // the fake screen is one flat colour
    ASSERT_TRUE(reply.display);
    EXPECT_EQ(reply.display->index, 2);
    EXPECT_EQ(host->calls, QStringList({"screenshot", "succeeded", "flash"}));
    // run() is enough now: the refusal comes before any recognition, so the long timeout is not
    // needed.
    host->access = false;
    EXPECT_EQ(run(r), CommandResponse::failure(CommandMessages::screenPermissionNeeded()));
}

TEST_F(CommandDispatchTest, ViewReportsSizeScalePreviewAndPositionedLines)
{
    QTemporaryDir dir;
    CommandRequest r = onFile(Command::view, textPicture(dir, "Hello Mirvelta 42", "DejaVu Sans"));
    // The reply below still says 2, taken from the file's 144 dpi.
    r.pixelsPerPoint = 3; // not read by view
    r.preview = 300;
    r.withText = true;
    const CommandResponse reply = runReading(r);
    ASSERT_FALSE(reply.error) << reply.error->toStdString();
    EXPECT_EQ(reply.width, 900);
    EXPECT_EQ(reply.height, 160);
    EXPECT_EQ(reply.pixelsPerPoint, 2.0);
    ASSERT_TRUE(reply.preview && reply.previewType);
    // 300 of 900 is a third, and a third of 160 is 53.3, which becomes 53.
    EXPECT_EQ(QImage::fromData(*reply.preview).size(), QSize(300, 53));
    ASSERT_TRUE(reply.lines);
    ASSERT_EQ(reply.lines->size(), 1u);
    const TextLine &line = reply.lines->front();
    EXPECT_EQ(line.text, "Hello Mirvelta 42");
    // A loose box instead of exact numbers, since glyph shapes and the recogniser's margins shift
    // the edges a little. The text starts at x 30 and is centred in the 160 pixel height.
    EXPECT_TRUE(QRect(20, 40, 600, 90).contains(QRect(line.x, line.y, line.width, line.height)))
        << line.x << "," << line.y << " " << line.width << "x" << line.height;

    // Without preview and text asked for, both stay unset, so the reply holds facts alone and the
    // short timeout does.
    CommandRequest bare = onFile(Command::view, r.imagePath.value());
    const CommandResponse facts = run(bare);
    EXPECT_FALSE(facts.preview);
    EXPECT_FALSE(facts.lines);
}

TEST_F(CommandDispatchTest, EditCropsThenDrawsTheArrowOnTheCroppedImage)
{
    QTemporaryDir dir;
    QImage source(200, 200, QImage::Format_RGB32);
    source.fill(Qt::white);
    source.setPixelColor(60, 60, Qt::blue); // becomes the crop's top-left pixel
    const QString path = dir.filePath("white.png");
    ASSERT_TRUE(source.save(path));

    CommandRequest r = onFile(Command::edit, path);
    // Marks are given in the source's coordinates, not the crop's. The crop's corner (60, 60) is
    // taken off each point, so an arrow drawn without that shift would miss the pixels checked
    // below.
    r.crop = CommandRect{60, 60, 100, 80};
    CommandMark arrow(CommandMark::Kind::arrow);
    arrow.from = CommandPoint{70, 100}; // (10, 40) in the crop
    arrow.to = CommandPoint{150, 100}; // (90, 40)
    r.marks = std::vector<CommandMark>{arrow};
    r.pixelsPerPoint = 1;
    r.image = true;
    const CommandResponse reply = run(r);
    ASSERT_FALSE(reply.error) << reply.error->toStdString();
    EXPECT_EQ(reply.width, 100);
    EXPECT_EQ(reply.height, 80);
    EXPECT_EQ(reply.pixelsPerPoint, 1.0);
    ASSERT_TRUE(reply.png);
    const QImage out = QImage::fromData(*reply.png);
    ASSERT_EQ(out.size(), QSize(100, 80));
    // The blue source pixel sits exactly on the crop's corner. A crop off by a single pixel would
    // show white here.
    EXPECT_EQ(out.pixelColor(0, 0), QColor(Qt::blue));
    // Between the ends at x 10 and x 90, on the arrow's row 40. The limits are loose so that the
    // exact red and the edge smoothing do not matter.
    const QColor shaft = out.pixelColor(40, 40);
    EXPECT_GT(shaft.red(), 200);
    EXPECT_LT(shaft.green(), 100);
    EXPECT_EQ(out.pixelColor(40, 10), QColor(Qt::white)); // away from the arrow
    EXPECT_EQ(out.pixelColor(5, 75), QColor(Qt::white));
    EXPECT_TRUE(host->calls.isEmpty()); // nothing copied, kept or dressed

    // Without marks or crop, the picture comes back as it was.
    CommandRequest plain = onFile(Command::edit, path);
    plain.image = true;
    // The decoded PNG may come back in another pixel format, so it is brought to the source's
    // format before comparing.
    EXPECT_EQ(QImage::fromData(*run(plain).png).convertToFormat(QImage::Format_RGB32), source);
}

namespace {

// Gradients with translucency, so every channel and the alpha vary.
QImage gradient(QImage::Format format)
{
    // Seven pixels do not fill a byte in the one-bit layouts, so row ends get tested too. Red runs
    // from 0 to 216, blue from 255 down to 75; the top row is opaque and the lowest has alpha 220.
    QImage image(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(36 * x, 50 * y, 255 - 30 * x, y == 0 ? 255 : 60 + 40 * y));
    return image.convertToFormat(format);
}

QByteArray written(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, format).write(image)) << format << " " << image.format();
    return bytes;
}

// The layouts only libpng writes: grey with alpha, 16-bit grey, palettes, each with the sRGB or
// gamma chunk it puts in.
QByteArray libpngWritten(png_uint_32 layout)
{
    // Zeroed first, because libpng's simplified API expects unused fields to be zero. Width,
    // height and format must be set before PNG_IMAGE_SIZE, which works out the buffer from them.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 7;
    image.height = 5;
    image.format = layout;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (unsigned char)(i * 37);
    // Room for 256 entries of up to four bytes. Layouts with three bytes an entry use only the
    // front part.
    std::vector<unsigned char> map(size_t(256) * 4);
    for (size_t i = 0; i < map.size(); ++i)
        map[i] = (unsigned char)(i * 11);
    // A full map of 256 entries makes every byte in pixels a valid index, whatever i * 37 wraps
    // to.
    if (layout & PNG_FORMAT_FLAG_COLORMAP)
        image.colormap_entries = 256;
    png_alloc_size_t size = 0;
    const void *colormap = (layout & PNG_FORMAT_FLAG_COLORMAP) ? map.data() : nullptr;
    // This is a macro that fills in size, which is why size is passed without an address. The
    // second call then writes into a buffer of that length and sets size to what it really used.
    EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, colormap));
    QByteArray png(qsizetype(size), '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, colormap));
    return png.left(qsizetype(size));
}

// A GIF of four colours, the last transparent. A clear code before every pixel keeps the LZW codes
// three bits wide, so no table needs building.
QByteArray gif()
{
    const int width = 7, height = 5;
    QByteArray g("GIF89a");
    const auto le16 = [&g](int v) { g += char(v & 0xff), g += char(v >> 8); };
    le16(width), le16(height);
    g += QByteArray("\x91\0\0", 3); // a global table of four entries
    g += QByteArray("\xff\0\0\0\xff\0\0\0\xff\x80\x80\x80", 12);
    g += QByteArray("\x21\xf9\x04\x01\0\0\x03\0", 8); // colour 3 is transparent
    g += '\x2c', le16(0), le16(0), le16(width), le16(height), g += '\0';
    g += '\x02';
    QByteArray data;
    uint32_t bits = 0;
    int count = 0;
    // Packs three-bit codes from the low bit up and hands out a byte once eight bits are there.
    // Codes 4, 0, 4 make 4 + 0 + 256 = 260 in nine bits: the byte 0x04 goes out and one bit, a 1,
    // stays for the next.
    const auto put = [&](uint32_t code) {
        bits |= code << count;
        for (count += 3; count >= 8; count -= 8, bits >>= 8)
            data += char(bits & 0xff);
    };
    for (int i = 0; i < width * height; ++i)
        put(4), put(uint32_t(i % 4));
    // The end code. After it, 71 codes of three bits make 213 bits: 26 full bytes and five bits
    // over, which the next lines flush as a 27th byte.
    put(5);
    if (count > 0)
        data += char(bits & 0xff);
    // 27 bytes fit in one data block, whose length is a single byte. A larger picture would have
    // to be split into blocks of at most 255.
    g += char(data.size()) + data + '\0' + ';';
    return g;
}

// Every pixel at 16 bits a channel, whatever the colour space says they mean.
QImage pixels(const QImage &image)
{
    // Eight-bit values widen to 16 bits without loss, so pictures stored in different layouts can
    // be compared directly. The colour space is dropped here and compared separately by
    // sameColours().
    QImage plain = image.convertToFormat(QImage::Format_RGBA64);
    plain.setColorSpace(QColorSpace());
    return plain;
}

// Whether two colour spaces mean the same colours, however each is written down.
bool sameColours(const QColorSpace &a, const QColorSpace &b)
{
    // Two images without a colour space match; one with and one without do not. An invalid space
    // must not reach the transforms below.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    const QColorTransform toA = a.transformationToColorSpace(QColorSpace::SRgb);
    const QColorTransform toB = b.transformationToColorSpace(QColorSpace::SRgb);
    // Both spaces are judged by where they send two probes in sRGB: a dark grey, sensitive to the
    // tone curve, and a colour with three different channels, sensitive to the primaries. A
    // difference of 64 in 65535, about a thousandth, counts as rounding.
    for (const QRgba64 c : {qRgba64(0x1000, 0x1000, 0x1000, 0xffff), qRgba64(0x4000, 0x8000, 0xc000, 0xffff)}) {
        const QRgba64 x = toA.map(c), y = toB.map(c);
        if (std::abs(x.red() - y.red()) > 64 || std::abs(x.green() - y.green()) > 64
            || std::abs(x.blue() - y.blue()) > 64)
            return false;
    }
    return true;
}

} // namespace

// Edit without marks gives back what the loader read, for every layout of every format it reads:
// the same pixels, bit depth and colour space.
TEST_F(CommandDispatchTest, EditWithoutMarksKeepsEveryLayoutTheLoaderReads)
{
    QTemporaryDir dir;
    struct Fixture {
        const char *name;
        QByteArray bytes;
    };
    const std::vector<Fixture> fixtures{
        {"grey.png", libpngWritten(PNG_FORMAT_GRAY)},
        {"grey-alpha.png", libpngWritten(PNG_FORMAT_GA)},
        {"grey16.png", libpngWritten(PNG_FORMAT_LINEAR_Y)},
        {"grey16-alpha.png", libpngWritten(PNG_FORMAT_LINEAR_Y_ALPHA)},
        {"rgb16.png", libpngWritten(PNG_FORMAT_LINEAR_RGB)},
        {"rgba16.png", libpngWritten(PNG_FORMAT_LINEAR_RGB_ALPHA)},
        {"palette.png", libpngWritten(PNG_FORMAT_RGB_COLORMAP)},
        {"palette-alpha.png", libpngWritten(PNG_FORMAT_RGBA_COLORMAP)},
        {"rgba.png", libpngWritten(PNG_FORMAT_RGBA)},
        {"plain-grey16.png", written(gradient(QImage::Format_Grayscale16), "png")},
        {"mono.png", written(gradient(QImage::Format_Mono), "png")},
        {"grey.jpg", written(gradient(QImage::Format_Grayscale8), "jpeg")},
        {"photo.jpg", written(gradient(QImage::Format_RGB32), "jpeg")},
        {"alpha.webp", written(gradient(QImage::Format_ARGB32), "webp")},
        {"grey.tif", written(gradient(QImage::Format_Grayscale8), "tiff")},
        {"grey16.tif", written(gradient(QImage::Format_Grayscale16), "tiff")},
        {"palette-alpha.tif", written(gradient(QImage::Format_Indexed8), "tiff")},
        {"rgba16.tif", written(gradient(QImage::Format_RGBA64), "tiff")},
        {"mono.tif", written(gradient(QImage::Format_Mono), "tiff")},
        {"palette.bmp", written(gradient(QImage::Format_Indexed8), "bmp")},
        {"mono.bmp", written(gradient(QImage::Format_Mono), "bmp")},
        {"palette-alpha.gif", gif()},
    };
    for (const Fixture &f : fixtures) {
        SCOPED_TRACE(f.name);
        const QString path = dir.filePath(QString::fromLatin1(f.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f.bytes);
        file.close();
        // The expected picture is what the loader reads from the file, not the gradient it was
        // made from. What JPEG or a palette lost on writing therefore plays no part.
        const QImage read = ImageFileLoader::loadUpright(path).image;

        CommandRequest r = onFile(Command::edit, path);
        r.image = true;
        // An empty list of marks, as opposed to none given, must also leave the picture alone.
        r.marks = std::vector<CommandMark>{};
        const CommandResponse reply = run(r);
        ASSERT_FALSE(reply.error) << reply.error->toStdString();
        ASSERT_TRUE(reply.png);
        const QImage back = QImage::fromData(*reply.png, "png");
        EXPECT_EQ(pixels(back), pixels(read));
        // Four channels of 16 bits have a depth of 64, of eight bits 32, so this notices a switch
        // between the two. Grey at 16 bits has a depth of 16; there the comparison of pixels
        // catches lost precision.
        EXPECT_EQ(back.depth() > 32, read.depth() > 32);
        EXPECT_TRUE(sameColours(back.colorSpace(), read.colorSpace()));
    }
}

TEST_F(CommandDispatchTest, EditRefusalsComeInTheirOrder)
{
    QTemporaryDir dir;
    const QString path = whitePicture(dir, QSize(200, 200));

    CommandRequest outside = onFile(Command::edit, path);
    outside.crop = CommandRect{300, 300, 10, 10};
    EXPECT_EQ(run(outside), CommandResponse::failure("The crop is outside the image, which is 200×200 pixels."));

    // NaN is in the list because it is neither below 0.25 nor above 8: a check that looks only for
    // values outside the range would let it through.
    for (double ppp : {0.2, 8.5, std::nan("")}) {
        CommandRequest r = onFile(Command::edit, path);
        r.pixelsPerPoint = ppp;
        EXPECT_EQ(run(r), CommandResponse::failure("pixels_per_point must be from 0.25 to 8."));
    }
    // The limits themselves are allowed, and the reply gives the value back unchanged.
    for (double ppp : {0.25, 8.0}) {
        CommandRequest r = onFile(Command::edit, path);
        r.pixelsPerPoint = ppp;
        EXPECT_EQ(run(r).pixelsPerPoint, ppp);
    }

    host->hasDesk = false;
    CommandRequest desk = onFile(Command::edit, path);
    desk.copy = true;
    desk.openEditor = true;
    EXPECT_EQ(run(desk), CommandResponse::failure("This version of Mirvelta cannot open images in its editor yet."));
    EXPECT_TRUE(host->calls.isEmpty()); // refused before the clipboard changed
}

// Covers over a whole large picture take long; once the client is gone they stop and nothing is
// handed on.
TEST_F(CommandDispatchTest, EditThatNobodyWaitsForStopsDrawingAndTouchesNothing)
{
    QTemporaryDir dir;
    const QString path = whitePicture(dir, QSize(3000, 3000));
    CommandRequest r = onFile(Command::edit, path);
    CommandMark cover(CommandMark::Kind::cover);
    cover.rect = CommandRect{0, 0, 3000, 3000};
    r.marks = std::vector<CommandMark>(500, cover);
    r.copy = true;
    r.image = true;
    std::stop_source stop;
    // The session has no probe, only a stop token, so this covers the second way for a client to
    // be gone: the one that can interrupt drawing under way.
    const QFuture<CommandResponse> reply = dispatch.handle(r, {{}, stop.get_token()});
    // Whether the job has begun drawing by now is left open; the reply must be the same either
    // way.
    stop.request_stop();
    EXPECT_EQ(await(reply, 60000), CommandResponse::failure(CommandDispatch::stoppedWaitingMessage()));
    EXPECT_TRUE(host->calls.isEmpty());
}

// Pins get the finished picture, the desk the cropped one with its marks left editable.
TEST_F(CommandDispatchTest, EditHandsThePictureOnInItsActionsOrder)
{
    QTemporaryDir dir;
    const QString path = whitePicture(dir, QSize(200, 100));
    host->dressedSize = QSize(320, 220);

    CommandRequest r = onFile(Command::edit, path);
    r.crop = CommandRect{0, 0, 100, 50};
    CommandMark box(CommandMark::Kind::rectangle);
    box.rect = CommandRect{10, 10, 20, 20};
    r.marks = std::vector<CommandMark>{box, box};
    r.pixelsPerPoint = 2;
    r.background = true;
    // The actions are set here in another order than they are carried out, so the order in the log
    // comes from the dispatch.
    r.openEditor = true;
    r.history = true;
    r.pin = true;
    r.copy = true;
    ASSERT_FALSE(run(r).error);
    // The pin gets the dressed 320×220 picture, the desk the bare 100×50 crop with its two marks
    // still separate. "dress 0 1" is background without frame.
    EXPECT_EQ(host->calls, QStringList({"dress 0 1", "copy", "pin 320x220", "history", "desk 100x50 with 2 marks"}));
    ASSERT_EQ(host->pinFrames.size(), 1);
    // The frame is in points: 320×220 pixels at 2 pixels per point are 160×110.
    EXPECT_EQ(host->pinFrames.front().size(), QSizeF(160, 110));
}

TEST(PlaceOnScreen, CentresAndShrinksToEightyPercentOnWholePoints)
{
    const QRectF area(0, 0, 1440, 875);
    // Eighty percent of the area is 1152×700. The width is the tighter limit, so 2000×1000 shrinks
    // by 0.576 to 1152×576. Centring gives x 144 and y 149.5, which becomes 150.
    EXPECT_EQ(CommandDispatch::placeOnScreen(QSize(2000, 1000), 1, area), QRectF(144, 150, 1152, 576));
    // 200×100 pixels at 2 pixels per point are 100×50 points, well within the limit, so the size
    // is kept and only the place is worked out.
    EXPECT_EQ(CommandDispatch::placeOnScreen(QSize(200, 100), 2, area), QRectF(670, 413, 100, 50)); // 412.5 goes down
    // An empty picture must not upset the scaling. It lands on the centre of the area, and the
    // area's own offset of 100 is counted in.
    EXPECT_EQ(CommandDispatch::placeOnScreen(QSize(0, 0), 1, QRectF(100, 0, 10, 10)), QRectF(105, 5, 0, 0));
}

TEST_F(CommandDispatchTest, EditDressesCopiesAndKeepsInThatOrder)
{
    QTemporaryDir dir;
    const QString path = whitePicture(dir, QSize(200, 100));
    host->dressedSize = QSize(320, 220);

    CommandRequest r = onFile(Command::edit, path);
    r.frame = true;
    r.copy = true;
    r.history = true;
    const CommandResponse reply = run(r);
    ASSERT_FALSE(reply.error) << reply.error->toStdString();
    EXPECT_EQ(reply.width, 320);
    EXPECT_EQ(host->calls, QStringList({"dress 1 0", "copy", "history"}));
    EXPECT_FALSE(reply.png);
    EXPECT_FALSE(reply.preview);

    host->calls.clear();
    CommandSession gone;
    // The same request as above, but the client is gone from the start. The empty log shows that
    // dressing, clipboard and history are all skipped.
    gone.clientWaiting = [] { return false; };
    EXPECT_EQ(run(r, gone), CommandResponse::failure(CommandDispatch::stoppedWaitingMessage()));
    EXPECT_TRUE(host->calls.isEmpty());
}
