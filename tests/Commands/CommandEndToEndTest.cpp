// The real app with commands allowed, driven by the real tool on the private X server.
#include "../TrayDriver.h"
#include "Files/PrivateDevice.h"
#include "TestEnvironment.h"

#include <csignal>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <sys/stat.h>

namespace {

using json = nlohmann::json;

// Both programs are taken from the build folder compiled in as MIRVELTA_BINARY_DIR, so no
// installed copy is picked up through PATH.
const QString tool = QStringLiteral(MIRVELTA_BINARY_DIR "/Mirvelta/mirvelta");
const QString helperTitle = QStringLiteral("Command helper 4711");

// Each test gets its own app process in its own private folders, so settings, socket and output
// files of one test cannot reach another. The tool is run with the same environment as the app,
// which is how both arrive at the same socket path.
class CommandEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(root.config()).mkpath("Mirvelta"));
        QFile settings(root.filePath("config/Mirvelta/Mirvelta.json"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"allowsCommands": true})");
        // Closing flushes QFile's buffer, so the whole setting is on disk before the app process
        // starts below.
        settings.close();

        env = root.environment();

        // A window of another program that the listing must show.
        helper.setWindowTitle(helperTitle);
        helper.setStyleSheet("background: #3a7bd5");
        helper.setGeometry(200, 150, 320, 200);
        // A window manager that has only just started may drop the first map request: ask again.
        bool shown = false;
        // At most five tries of 2000 ms each: a window that never appears costs about ten seconds
        // before the assertion below ends the test.
        for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
            helper.hide();
            helper.show();
            shown = QTest::qWaitForWindowExposed(&helper, 2000);
        }
        ASSERT_TRUE(shown);

        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(QStringLiteral(MIRVELTA_BINARY_DIR "/Mirvelta/Mirvelta"), {});
        ASSERT_TRUE(app.waitForStarted());
        // waitForStarted only proves that the process was launched. The socket file appears later,
        // so it is polled for up to ten seconds, and Qt events for the helper window are still
        // handled meanwhile.
        const QString socket = root.filePath("runtime/mirvelta/cmd.sock");
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket); }, 10000)) << "the app never served commands";
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when an assertion in SetUp failed, perhaps before the app
        // was started. The process id is then 0, and kill(0, SIGTERM) would signal the test's
        // whole process group.
        if (app.state() != QProcess::NotRunning) {
            ::kill(pid_t(app.processId()), SIGTERM);
            EXPECT_TRUE(app.waitForFinished(5000));
        }
        // A process that dies from SIGTERM's default action leaves its socket file behind, so a
        // missing file after a run shows that the app shut down in order.
        EXPECT_FALSE(QFile::exists(root.filePath("runtime/mirvelta/cmd.sock")));
    }

    struct Run {
        int status = -1;
        QByteArray out, err;
    };
    // Runs the tool to its end and returns its exit code and both streams. It uses EXPECT checks
    // because ASSERT needs a function that returns void, so after a failed start the caller still
    // gets a Run to examine.
    Run runTool(const QStringList &arguments, const QByteArray &input = {})
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(tool, arguments);
        EXPECT_TRUE(p.waitForStarted());
        p.write(input);
        // Ends the tool's standard input. Without it, a tool that reads its input to the end would
        // keep waiting until the 20-second limit below.
        p.closeWriteChannel();
        // The tool waits in its own process; the helper window here keeps answering the X server.
        EXPECT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000));
        return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
    }

    // Members are destroyed in reverse order, so app goes first: its destructor kills a process
    // that is still running before root goes away.
    PrivateXdg root;
    QProcessEnvironment env;
    QWidget helper;
    QProcess app;
};

TEST_F(CommandEndToEnd, ToolListsCapturesAndServesMCP)
{
    const Run windows = runTool({"windows"});
    EXPECT_EQ(windows.status, 0) << windows.err.toStdString();
    EXPECT_TRUE(windows.out.contains(helperTitle.toUtf8())) << windows.out.toStdString();

    // A whole-screen capture equals the screen as this process reads it.
    const QString file = root.filePath("screen.png");
    const Run capture = runTool({"capture", "-o", file});
    ASSERT_EQ(capture.status, 0) << capture.err.toStdString();
    // Both images are brought to one format, so a PNG loaded with another pixel layout or an alpha
    // channel cannot make equal pictures compare as different.
    const QImage shot = QImage(file).convertToFormat(QImage::Format_RGB32);
    const QImage screen =
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    // The comparison and the pixel loop below use one set of coordinates for both images, which
    // only works when the sizes agree.
    ASSERT_EQ(shot.size(), screen.size());
    // Where the X server runs a tray host, the app's icon there flashes for each capture.
    const QRect icon = TrayDriver::trayIconFrame().value_or(QRect());
    // Takes the image by value, and QImage detaches when painted on, so shot and screen stay as
    // they were; screen is read again in the loop below. The temporary QPainter ends with its
    // statement, before the image is returned.
    const auto outsideIcon = [&](QImage image) {
        QPainter(&image).fillRect(icon, Qt::black);
        return image;
    };
    EXPECT_TRUE(outsideIcon(shot) == outsideIcon(screen)) << "the capture differs from the screen";

    // Dressed: larger than the screen, with the screen's pixels in the middle, exact on the backdrop
    // alone and scaled into the drawn device with both.
    const QString onBackdrop = root.filePath("backdrop.png");
    const Run backdrop = runTool({"capture", "--background", "-o", onBackdrop});
    ASSERT_EQ(backdrop.status, 0) << backdrop.err.toStdString();
    const QImage dressed = QImage(onBackdrop).convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(dressed.width(), screen.width());
    // The border on one side, given that the screen sits in the middle. A 1280x800 screen in a
    // 1400x920 image gives a margin of 60x60, so screen pixel (100, 100) is looked up at (160,
    // 160).
    const QSize margin = (dressed.size() - screen.size()) / 2;
    // Away from the rounded corners, and leaving out the helper's title bar, whose focus look may
    // have changed since the screen was read.
    const QRect inside = screen.rect().adjusted(16, 16, -16, -16);
    const QRect frame = helper.frameGeometry(), client = helper.geometry();
    // Counts differences so that a failure gives one number, not one message per pixel. With a
    // frame of 320x230 at (200, 120) and a client area of 320x200 at (200, 150), pixel (300, 130)
    // lies in the title bar and is skipped, while (300, 200) and (50, 50) are compared.
    int differing = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if ((!frame.contains(x, y) || client.contains(x, y)) && !icon.contains(x, y)
                && dressed.pixel(x + margin.width(), y + margin.height()) != screen.pixel(x, y))
                ++differing;
    EXPECT_EQ(differing, 0);
    const QString inFrame = root.filePath("framed.png");
    const Run framed = runTool({"capture", "--frame", "--background", "-o", inFrame});
    ASSERT_EQ(framed.status, 0) << framed.err.toStdString();
    const QImage both(inFrame);
    // The screen is resampled inside the device, so only the outer size is compared here, not the
    // pixels.
    EXPECT_GT(both.width(), screen.width());
    EXPECT_GT(both.height(), screen.height());

    // Each message is one line ended by a newline. The window title is pasted into the JSON as it
    // is, so helperTitle must not contain quotes, backslashes or other characters that need
    // escaping.
    const Run mcp = runTool(
        {"mcp"}, R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})"
                 "\n"
                 R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
                 "\n"
                 R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})"
                 "\n"
                 R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"capture","arguments":{"window":")"
                     + helperTitle.toUtf8()
                     + R"("}}})"
                       "\n");
    EXPECT_EQ(mcp.status, 0) << mcp.err.toStdString();
    const QList<QByteArray> lines = mcp.out.trimmed().split('\n');
    // Four messages go in, but notifications/initialized has no id and gets no reply, which leaves
    // three.
    ASSERT_EQ(lines.size(), 3) << mcp.out.toStdString();
    std::vector<json> replies;
    for (const QByteArray &line : lines) {
        // With exceptions turned off, a line that is not JSON becomes a discarded value.
        // is_object() is false for it, so the assertion fails and prints the line.
        replies.push_back(json::parse(line.toStdString(), nullptr, false));
        ASSERT_TRUE(replies.back().is_object()) << line.toStdString();
        EXPECT_EQ(replies.back()["jsonrpc"], "2.0");
    }
    // The ids are not compared: positions 0, 1 and 2 stand for requests 1, 2 and 3, so the replies
    // must come in request order.
    EXPECT_EQ(replies[0]["result"]["protocolVersion"], "2025-06-18");
    std::vector<std::string> names;
    for (const json &t : replies[1]["result"]["tools"]) {
        names.push_back(t["name"]);
        EXPECT_EQ(t["inputSchema"]["type"], "object");
    }
    // Whole vectors are compared, so a tool that is added, dropped or moved needs a change here
    // too.
    EXPECT_EQ(names, (std::vector<std::string>{"capture", "ocr", "windows", "view", "edit"}));

    const json &result = replies[2]["result"];
    EXPECT_EQ(result["isError"], false) << lines[2].toStdString();
    const json &content = result["content"];
    // Indexing a const json array past its end is undefined, so the count is settled before
    // content[0] and content[1] are read.
    ASSERT_EQ(content.size(), 2u);
    EXPECT_EQ(content[0]["type"], "image");
    const std::string mime = content[0]["mimeType"];
    EXPECT_TRUE(mime == "image/png" || mime == "image/jpeg") << mime;
    const QImage picture =
        QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(content[0]["data"].get<std::string>())));
    // The picture includes the window manager's decoration. The frame is measured in points and
    // the ratio turns it into pixels: at ratio 2, a 324x230 frame gives 648x460.
    EXPECT_EQ(picture.size(), helper.frameGeometry().size() * helper.devicePixelRatio());
    const json summary = json::parse(content[1]["text"].get<std::string>());
    EXPECT_EQ(summary["window"]["title"], helperTitle.toStdString());
}

// -o follows a link to the file it names and refuses anything but a regular file, before the app
// is asked: a refused edit changes neither the file nor the clipboard.
TEST_F(CommandEndToEnd, OutputIsWrittenThroughLinksAndNeverOverDevicesPipesOrFolders)
{
    const QString image = root.filePath("in.png");
    // The size serves as the mark of a written result: real.png starts as plain text, so it can
    // only load as 40x30 after the edit has replaced its contents.
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(image));
    const QString real = root.filePath("real.png"), link = root.filePath("link.png"),
                  pipe = root.filePath("pipe.png"), folder = root.filePath("folder.png");
    {
        QFile f(real);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    ASSERT_TRUE(QFile::link(real, link));
    // Nobody reads from this pipe. A plain open for writing would block until a reader came, so a
    // tool that tried it would run into the 20-second limit.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString device = privateDevice(root.path());
    QGuiApplication::clipboard()->setText("before");

    const struct {
        QString output;
        int status;
        QString says;
    } cases[] = {
        {device, 1, "mirvelta: Could not write " + device + ": Not a regular file.\n"},
        {pipe, 1, "mirvelta: Could not write " + pipe + ": Not a regular file.\n"},
        {folder, 1, "mirvelta: Could not write " + folder + ": Is a directory.\n"},
        {link, 0, "Wrote " + link + "\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        const bool refused = c.status != 0;
        QStringList arguments{"edit", image, "[]", "-o", c.output};
        // Only the refused runs ask for a copy. The link case succeeds and would replace the
        // clipboard text, which would spoil the check after the loop.
        if (refused)
            arguments << "--copy";
        const Run r = runTool(arguments);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE((refused ? r.err : r.out).startsWith(c.says.toUtf8())) << (r.out + r.err).toStdString();
        if (refused) {
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        }
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    // The link itself has to survive; a result renamed over it would leave a regular file under
    // its name.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QImage(real).size(), QSize(40, 30));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // lstat looks at the name itself and does not follow links, so a pipe or device replaced by a
    // file or a link would show up here.
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat(QFile::encodeName(device).constData(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // Looks for leftover partial files, hidden ones too, directly in the folder that holds the
    // outputs. Subfolders are not searched.
    EXPECT_EQ(QDir(root.path()).entryList(QStringList{"*.part"}, QDir::AllEntries | QDir::Hidden), QStringList());
}

} // namespace
