// The real app opens its settings window when started with --settings, and when a second launch
// with --settings reaches the running one; the status menu's settings row opens it too. Controls
// changed there by pointer and keys reach the app: the next save lands in the chosen folder and
// format, the language switch relaunches the app in English, the wheel scrolls every page and
// changes no setting, and a change that cannot be saved is told once and undone on screen.
#include "../TrayDriver.h"
#include "Beautify/BeautifyStyle.h"
#include "Settings/SettingsController.h"
#include "Settings/SettingsPage.h"
#include "Settings/SettingsWindow.h"
#include "Shell/AppController.h"
#include "TestEnvironment.h"

#include <xcb/xcb.h>

#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace TrayDriver;

namespace {

QString settingsWindow() { return visibleWindows({"--name", "^Mirvelta 设置$"}).value(0); }

bool settingsWindowShown() { return !settingsWindow().isEmpty(); }

void closeSettingsWindow()
{
    // As a person closes it: the window manager asks the app, which hides the window. The keys go
    // in a command of their own: chained after the window, xdotool aims them at it, which is gone
    // once the press closes it, and the release never reaches the server; the held
    // Alt+F4 then closes the windows that later tests show.
    xdotool({"windowactivate", "--sync", settingsWindow()});
    xdotool({"key", "alt+F4"});
}

class SettingsLaunch : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tray.started()); }
    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning)
            stopMirvelta(app);
        if (relaunched > 0) {
            ::kill(pid_t(relaunched), SIGTERM);
            EXPECT_TRUE(QTest::qWaitFor([this] { return ::kill(pid_t(relaunched), 0) != 0; }, 5000))
                << "the relaunched app did not quit";
        }
    }
    void start(QProcess &process, const QStringList &arguments)
    {
        QProcessEnvironment env = xdg.environment();
        env.insert("LANGUAGE", "zh_CN");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(MIRVELTA_BINARY_DIR "/Mirvelta/Mirvelta"), arguments);
        ASSERT_TRUE(process.waitForStarted());
    }
    TrayHost tray;
    PrivateXdg xdg;
    QProcess app;
    // The app a relaunch started.
    qint64 relaunched = 0;
};

} // namespace

TEST_F(SettingsLaunch, TheArgumentTheMenuRowAndASecondLaunchOpenTheWindow)
{
    ASSERT_TRUE(QTest::qWaitFor([] { return !trayIconCentre(); }, 5000));
    ASSERT_NO_FATAL_FAILURE(start(app, {"--settings"}));
    ASSERT_TRUE(QTest::qWaitFor(settingsWindowShown, 10000)) << "--settings opened no window";
    stopMirvelta(app);
    ASSERT_TRUE(QTest::qWaitFor([] { return !trayIconCentre(); }, 5000));

    // The row above the quit row.
    ASSERT_NO_FATAL_FAILURE(start(app, {}));
    ASSERT_NO_FATAL_FAILURE(openMenuAndPress({"Up", "Up", "Return"}));
    ASSERT_TRUE(QTest::qWaitFor(settingsWindowShown, 10000)) << "the menu's settings row opened no window";
    closeSettingsWindow();
    ASSERT_TRUE(QTest::qWaitFor([] { return !settingsWindowShown(); }, 5000));

    // A second launch hands over to the running app, which opens the window again.
    QProcess second;
    ASSERT_NO_FATAL_FAILURE(start(second, {"--settings"}));
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor(settingsWindowShown, 10000)) << "the running app did not open the window";
}

namespace {

// Where the named controls of a page (the general page unless told) sit in the settings window,
// page scrolled to its end or not, and the sidebar's controls by their accessible names: laid out
// by the same window in this process, so the real one's layout is never copied into the test.
std::map<QString, QPoint> generalPageControls(const QStringList &names, bool scrolledToEnd, QSize *windowSize,
                                              SettingsPage page = SettingsPage::general)
{
    PrivateXdg xdg{PrivateXdg::thisProcess};
    AppController controller;
    controller.showSettings();
    controller.settingsWindow().setSettingsPage(int(page));
    SettingsWindow *window = controller.settingsWindow().window();
    // Not to be taken for the app's own window by the searches that follow.
    window->setWindowTitle(QStringLiteral("layout"));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    if (scrolledToEnd)
        window->scrollArea()->verticalScrollBar()->setValue(window->scrollArea()->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    std::map<QString, QPoint> found;
    for (const QString &name : names) {
        const QWidget *control = window->pageWidget()->findChild<QWidget *>(name);
        for (const QWidget *w : window->findChildren<QWidget *>()) {
            if (!control && w->accessibleName() == name)
                control = w;
        }
        EXPECT_NE(control, nullptr) << name.toStdString();
        if (control)
            found[name] = control->mapTo(window, control->rect().center());
    }
    *windowSize = window->size();
    window->hide();
    return found;
}

void click(const QString &window, QPoint at)
{
    xdotool({"mousemove", "--window", window, QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

QByteArray settingsFile(const PrivateXdg &xdg)
{
    QFile file(xdg.filePath("config/Mirvelta/Mirvelta.json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString windowNamed(const QString &pattern) { return visibleWindows({"--name", pattern}).value(0); }

// The process behind the app's icon in the tray.
qint64 trayIconPid()
{
    static const QRegularExpression line(
        QStringLiteral(R"re(^\s{6,}(0x[0-9a-f]+) "Mirvelta": \("Mirvelta" "Mirvelta"\))re"),
        QRegularExpression::MultilineOption);
    const auto m = line.match(QString::fromUtf8(run("xwininfo", {"-root", "-tree"})));
    if (!m.hasMatch())
        return 0;
    static const QRegularExpression pid(QStringLiteral(R"(= (\d+))"));
    return pid.match(QString::fromUtf8(run("xprop", {"-id", m.captured(1), "_NET_WM_PID"}))).captured(1).toLongLong();
}

// The words of the app's largest visible window (its open menu), as the text recogniser reads them.
QString largestWindowText(const QTemporaryDir &scratch)
{
    QString largest;
    int largestArea = 0;
    for (const QString &window : appWindows()) {
        static const QRegularExpression size(QStringLiteral(R"(Geometry: (\d+)x(\d+))"));
        const auto m = size.match(QString::fromUtf8(run("xdotool", {"getwindowgeometry", window})));
        if (m.hasMatch() && m.captured(1).toInt() * m.captured(2).toInt() > largestArea) {
            largestArea = m.captured(1).toInt() * m.captured(2).toInt();
            largest = window;
        }
    }
    const QString shot = scratch.filePath("menu.png");
    run("import", {"-window", largest, shot});
    QProcess reader;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // One thread: the recogniser's thread team crawls on a machine busy with other work.
    env.insert("OMP_THREAD_LIMIT", "1");
    reader.setProcessEnvironment(env);
    reader.start("tesseract", {shot, "stdout", "-l", "eng"});
    if (!reader.waitForFinished(30000))
        reader.kill();
    reader.waitForFinished();
    return QString::fromUtf8(reader.readAllStandardOutput());
}

} // namespace

TEST_F(SettingsLaunch, AFormatAndFolderChosenInTheWindowAreWhereTheNextSaveGoes)
{
    QTemporaryDir before, after;
    QDir(xdg.config()).mkpath("Mirvelta");
    QFile seeded(xdg.filePath("config/Mirvelta/Mirvelta.json"));
    ASSERT_TRUE(seeded.open(QIODevice::WriteOnly));
    seeded.write(QStringLiteral(R"({"destinationPath": "%1", "imageFormat": "png"})").arg(before.path()).toUtf8());
    seeded.close();
    QSize size;
    const auto at = generalPageControls({"format-jpeg", "chooseFolder"}, true, &size);
    ASSERT_EQ(at.size(), 2u);

    ASSERT_TRUE(QTest::qWaitFor([] { return !trayIconCentre(); }, 5000));
    ASSERT_NO_FATAL_FAILURE(start(app, {}));
    ASSERT_NO_FATAL_FAILURE(openMenuAndPress({"Up", "Up", "Return"}));
    ASSERT_TRUE(QTest::qWaitFor(settingsWindowShown, 10000));
    const QString window = settingsWindow();
    ASSERT_TRUE(run("xdotool", {"getwindowgeometry", window})
                    .contains(QStringLiteral("Geometry: %1x%2").arg(size.width()).arg(size.height()).toUtf8()));
    // The wheel takes the page to its end, where the save section is; turned beside the cards, so
    // no control under the pointer takes the turns.
    xdotool({"mousemove", "--window", window, QString::number(SettingsWindow::sidebarWidth + 15), "300", "click",
             "--repeat", "40", "--delay", "5", "5"});
    ASSERT_TRUE(screenSettles(geometryOf(window)));

    click(window, at.at("format-jpeg"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return settingsFile(xdg).contains(R"("imageFormat": "jpeg")"); }, 5000))
        << settingsFile(xdg).toStdString();
    click(window, at.at("chooseFolder"));
    ASSERT_TRUE(QTest::qWaitFor([] { return !windowNamed("^选择截图保存位置$").isEmpty(); }, 10000))
        << "no folder chooser";
    // The chooser starts in its name field; a typed folder is taken as it is.
    xdotool({"type", after.path()});
    for (int attempt = 0; attempt < 3 && !windowNamed("^选择截图保存位置$").isEmpty(); ++attempt) {
        // The first Return may only close the completion list.
        xdotool({"key", "Return"});
        (void)QTest::qWaitFor([] { return windowNamed("^选择截图保存位置$").isEmpty(); }, 1000);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return settingsFile(xdg).contains(after.path().toUtf8()); }, 5000))
        << settingsFile(xdg).toStdString();
    closeSettingsWindow();
    ASSERT_TRUE(QTest::qWaitFor([] { return !settingsWindowShown(); }, 5000));

    ASSERT_NO_FATAL_FAILURE(openMenuAndPress(downTo(TrayDriver::MenuRow::save, {"Return"}))); // 截图并保存
    ASSERT_TRUE(QTest::qWaitFor(overlayShown, 10000)) << "no overlay";
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QImage selecting = screenPixels(screen);
    dragPointer({200, 200}, {400, 320});
    ASSERT_TRUE(screenChangesAndSettles(screen, selecting)) << "the editor did not come up";
    xdotool({"key", "space"});
    QStringList saved;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(saved = QDir(after.path()).entryList(QDir::Files)).isEmpty(); }, 10000))
        << "nothing saved in the chosen folder";
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(saved[0].endsWith(".jpg")) << saved[0].toStdString();
    EXPECT_EQ(QImageReader(QDir(after.path()).filePath(saved[0])).format(), "jpeg");
    EXPECT_TRUE(QDir(before.path()).entryList(QDir::Files).isEmpty());
    // Before the folders go: the app may still be syncing the one it wrote to.
    stopMirvelta(app);
}

TEST_F(SettingsLaunch, EnglishChosenInTheWindowRelaunchesTheAppWithAnEnglishMenu)
{
    QSize size;
    const auto at = generalPageControls({"language"}, false, &size);
    ASSERT_EQ(at.size(), 1u);
    ASSERT_TRUE(QTest::qWaitFor([] { return !trayIconCentre(); }, 5000));
    ASSERT_NO_FATAL_FAILURE(start(app, {}));
    ASSERT_NO_FATAL_FAILURE(openMenuAndPress({"Up", "Up", "Return"}));
    ASSERT_TRUE(QTest::qWaitFor(settingsWindowShown, 10000));

    // English is the list's last entry.
    click(settingsWindow(), at.at("language"));
    ASSERT_TRUE(QTest::qWaitFor(keyboardHeld, 5000)) << "the language list did not open";
    xdotool({"key", "End", "Return"});
    QString question;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(question = windowNamed("^Restart Mirvelta")).isEmpty(); }, 10000))
        << "no restart question";
    xdotool({"windowactivate", "--sync", question});
    xdotool({"key", "Return"}); // 立即重新启动 is the default
    ASSERT_TRUE(app.waitForFinished(10000)) << "the app did not quit to relaunch";
    EXPECT_TRUE(settingsFile(xdg).contains(R"("en")")) << settingsFile(xdg).toStdString();

    // The app comes back on its own, as a process this test did not start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (relaunched = trayIconPid()) != 0; }, 15000)) << "no relaunch";
    ASSERT_NE(relaunched, app.processId());
    ASSERT_NO_FATAL_FAILURE(openMenuAndPress({}));
    QTemporaryDir scratch;
    QString words;
    // The menu may still be drawing its rows when first read.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (words = largestWindowText(scratch)).contains("Quit Mirvelta") && words.contains("Settings"); },
        10000))
        << words.toStdString();
    xdotool({"key", "Escape"});
}

namespace {

// Where each page's sidebar row sits in the settings window, laid out in this process.
std::map<int, QPoint> sidebarRows(QSize *windowSize)
{
    PrivateXdg xdg{PrivateXdg::thisProcess};
    AppController controller;
    controller.showSettings();
    SettingsWindow *window = controller.settingsWindow().window();
    window->setWindowTitle(QStringLiteral("layout"));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    std::map<int, QPoint> rows;
    for (SettingsPage page : SettingsPage::allCases()) {
        const QAbstractButton *row = window->pageButton(page);
        rows[int(page)] = row->mapTo(window, row->rect().center());
    }
    *windowSize = window->size();
    window->hide();
    return rows;
}

// Turns the wheel two notches (button 4 up, 5 down) at every point of a grid over the page, so
// each control passes under the pointer while the page moves.
void turnWheelOverPage(const QString &window, QSize size, int button)
{
    for (int x = SettingsWindow::sidebarWidth + 30; x < size.width() - 16; x += 48) {
        QStringList turns;
        for (int y = SettingsWindow::titleBand + 8; y < size.height() - 8; y += 16)
            turns << "mousemove" << "--window" << window << QString::number(x) << QString::number(y) << "click"
                  << "--repeat" << "2" << "--delay" << "4" << QString::number(button);
        xdotool(turns);
    }
}

// The screen as drawn, with the pointer off the window, so no hover shows.
QImage screenPicture(const QString &window, QSize size)
{
    xdotool({"mousemove", "--window", window, QString::number(size.width() + 40), "10"});
    EXPECT_TRUE(screenSettles(geometryOf(window)));
    return QImage::fromData(run("import", {"-window", "root", "png:-"}));
}

} // namespace

TEST_F(SettingsLaunch, TheWheelOverAnyPageScrollsItAndChangesNoSetting)
{
    // Both beautify cards live, the picture grid shown: its combo boxes can take the wheel.
    BeautifyStyle style;
    style.backgroundOn = style.frameOn = true;
    style.backgroundKind = BackgroundKind::image;
    QDir(xdg.config()).mkpath("Mirvelta");
    QFile seeded(xdg.filePath("config/Mirvelta/Mirvelta.json"));
    ASSERT_TRUE(seeded.open(QIODevice::WriteOnly));
    // No install question: it would hold the window's input.
    seeded.write(QJsonDocument(QJsonObject{{"beautify", QString::fromUtf8(style.encoded())},
                                           {"installOfferDeclined", true}})
                     .toJson());
    seeded.close();
    QSize size;
    const auto rows = sidebarRows(&size);

    ASSERT_NO_FATAL_FAILURE(start(app, {"--settings"}));
    ASSERT_TRUE(QTest::qWaitFor(settingsWindowShown, 10000));
    const QString window = settingsWindow();
    for (SettingsPage page : SettingsPage::allCases()) {
        SCOPED_TRACE(page.title().toStdString());
        click(window, rows.at(int(page)));
        ASSERT_TRUE(screenSettles(geometryOf(window)));
        const QByteArray before = settingsFile(xdg);
        const QImage top = screenPicture(window, size);
        ASSERT_FALSE(top.isNull());
        turnWheelOverPage(window, size, 5);
        ASSERT_TRUE(screenSettles(geometryOf(window)));
        EXPECT_EQ(settingsFile(xdg).toStdString(), before.toStdString()); // as text: a changed key shows
        // The turns reached the page: the long pages moved.
        if (page == SettingsPage::general || page == SettingsPage::beautify) {
            EXPECT_NE(screenPicture(window, size), top);
        }
        turnWheelOverPage(window, size, 4);
        ASSERT_TRUE(screenSettles(geometryOf(window)));
        EXPECT_EQ(settingsFile(xdg).toStdString(), before.toStdString()); // as text: a changed key shows
    }
}

namespace {

QImage windowArea(const QString &window, const QRect &area, const QTemporaryDir &scratch)
{
    const QString shot = scratch.filePath("window.png");
    run("import", {"-window", window, shot});
    return QImage(shot).convertToFormat(QImage::Format_RGB32).copy(area);
}

} // namespace

TEST_F(SettingsLaunch, ASwitchThatCannotBeSavedSaysSoOnceAndShowsWhatIsStored)
{
    const QString path = xdg.filePath("config/Mirvelta/Mirvelta.json");
    QDir(xdg.config()).mkpath("Mirvelta");
    QFile seeded(path);
    ASSERT_TRUE(seeded.open(QIODevice::WriteOnly));
    seeded.write(R"({"playsCaptureSound": true})");
    seeded.close();
    const QByteArray stored = settingsFile(xdg);
    QSize size;
    const auto at = generalPageControls({"playsCaptureSound"}, false, &size);
    ASSERT_EQ(at.size(), 1u);
    const UnwritableFile locked(path);
    ASSERT_TRUE(locked.made());

    ASSERT_NO_FATAL_FAILURE(start(app, {"--settings"}));
    ASSERT_TRUE(QTest::qWaitFor(settingsWindowShown, 10000));
    const QString window = settingsWindow();
    ASSERT_TRUE(screenSettles(geometryOf(window)));
    QTemporaryDir scratch;
    const QPoint centre = at.at("playsCaptureSound");
    const QRect switchArea(centre - QPoint(24, 12), QSize(48, 24));
    xdotool({"mousemove", "--window", window, "5", "5"});
    const QImage before = windowArea(window, switchArea, scratch);

    // The notice is found by its window's name, whatever else is on screen.
    const QString toldPattern = QStringLiteral("^设置无法保存（(不允许此操作|没有权限)）：.*Mirvelta\\.json$");
    click(window, centre);
    QString told;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !(told = windowNamed(toldPattern)).isEmpty(); }, 5000))
        << "no notice that names the file and the reason";
    xdotool({"mousemove", "--window", window, "5", "5"});
    EXPECT_TRUE(screenSettles(geometryOf(window)));
    EXPECT_EQ(windowArea(window, switchArea, scratch), before) << "the switch does not show the stored value";
    EXPECT_EQ(settingsFile(xdg), stored);

    ASSERT_TRUE(QTest::qWaitFor([&] { return windowNamed(toldPattern).isEmpty(); }, 10000));
    click(window, centre);
    QTest::qWait(1500); // long enough for a second notice to show, were there one
    EXPECT_TRUE(windowNamed(toldPattern).isEmpty()) << "told twice";
    xdotool({"mousemove", "--window", window, "5", "5"});
    EXPECT_TRUE(screenSettles(geometryOf(window)));
    EXPECT_EQ(windowArea(window, switchArea, scratch), before);
    stopMirvelta(app);
}

namespace {

// A panel along the top edge that keeps `height` pixels from other windows, as a taskbar does.
class TopPanel : public QWidget {
public:
    explicit TopPanel(int height)
    {
        setWindowFlag(Qt::FramelessWindowHint);
        setGeometry(0, 0, 400, height);
        setAttribute(Qt::WA_DontShowOnScreen, false);
        create();
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *c = x11->connection();
        const auto atom = [c](const char *name) {
            xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
            const xcb_atom_t a = reply ? reply->atom : XCB_ATOM_NONE;
            free(reply);
            return a;
        };
        const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(winId()), atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                            32, 1, &dock);
        const uint32_t strut[12] = {0, 0, uint32_t(height), 0, 0, 0, 0, 0, 0, 399, 0, 0};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(winId()), atom("_NET_WM_STRUT_PARTIAL"),
                            XCB_ATOM_CARDINAL, 32, 12, strut);
        xcb_flush(c);
        show();
    }
};

QRect clientGeometry(const QString &window)
{
    static const QRegularExpression geometry(QStringLiteral(R"(Position: (\d+),(\d+).*\n\s*Geometry: (\d+)x(\d+))"));
    const auto m = geometry.match(QString::fromUtf8(run("xdotool", {"getwindowgeometry", window})));
    return m.hasMatch() ? QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                                m.captured(4).toInt())
                        : QRect();
}

QJsonValue storedShortcuts(const PrivateXdg &xdg)
{
    return QJsonDocument::fromJson(settingsFile(xdg)).object().value(QStringLiteral("shortcuts"));
}

} // namespace

// A panel takes most of the screen's height: the open window, now taller than what is left, is
// fitted back into it.
TEST_F(SettingsLaunch, TheOpenWindowIsFittedAgainWhenTheScreenChanges)
{
    ASSERT_TRUE(QTest::qWaitFor([] { return !trayIconCentre(); }, 5000));
    ASSERT_NO_FATAL_FAILURE(start(app, {"--settings"}));
    ASSERT_TRUE(QTest::qWaitFor(settingsWindowShown, 10000));
    const QString window = settingsWindow();
    const QRect before = clientGeometry(window);
    ASSERT_GT(before.height(), 1080 - 560);
    const TopPanel panel(560);
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->availableGeometry().top() >= 500; }, 5000)) << "no panel";
    // What the window may cover now, as this process's own view of the screen says.
    const QRect visible = screen->availableGeometry();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QRect now = clientGeometry(window);
            return now.top() >= visible.top() && now.height() <= visible.height();
        },
        5000))
        << "left at " << clientGeometry(window).y() << " with height " << clientGeometry(window).height()
        << " over " << visible.y() << "+" << visible.height();
}

// The screen is split into two monitors and the one holding the window goes away: the window ends
// wholly on the monitor that stays, not left hanging over its edge where the window manager put it.
TEST_F(SettingsLaunch, AWindowOnAMonitorThatGoesAwayIsFittedOntoTheOneThatStays)
{
    ASSERT_TRUE(QTest::qWaitFor([] { return !trayIconCentre(); }, 5000));
    const QRect root = QGuiApplication::primaryScreen()->virtualGeometry();
    const int half = root.width() / 2;
    const auto xrandr = [](const QStringList &args) { return QProcess::execute("xrandr", args) == 0; };
    ASSERT_TRUE(xrandr({"--setmonitor", "L", QString("%1/254x%2/286+0+0").arg(half).arg(root.height()), "screen"}));
    struct Restore {
        ~Restore()
        {
            QProcess::execute("xrandr", {"--delmonitor", "R"});
            QProcess::execute("xrandr", {"--delmonitor", "L"});
            (void)QTest::qWaitFor([] { return QGuiApplication::screens().size() == 1; }, 5000);
        }
    } restore;
    ASSERT_TRUE(xrandr({"--setmonitor", "R", QString("%1/254x%2/286+%1+0").arg(half).arg(root.height()), "none"}));
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::screens().size() == 2; }, 5000)) << "no monitors";
    ASSERT_NO_FATAL_FAILURE(start(app, {"--settings"}));
    ASSERT_TRUE(QTest::qWaitFor(settingsWindowShown, 10000));
    const QString window = settingsWindow();
    xdotool({"windowmove", "--sync", window, QString::number(half + 100), "100"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return clientGeometry(window).left() >= half; }, 5000));
    ASSERT_TRUE(xrandr({"--delmonitor", "R"}));
    const QRect left(0, 0, half, root.height());
    EXPECT_TRUE(QTest::qWaitFor([&] { return left.contains(clientGeometry(window)); }, 5000))
        << "left at " << clientGeometry(window).x() << "," << clientGeometry(window).y();
}

// A shortcut being recorded ends when another program becomes the active one: keys typed after
// coming back are not taken as the new shortcut.
TEST_F(SettingsLaunch, SwitchingToAnotherProgramEndsAShortcutRecording)
{
    QSize size;
    const QString page = SettingsPage(SettingsPage::shortcuts).title();
    const auto at = generalPageControls({"key-1", page}, false, &size, SettingsPage::shortcuts);
    ASSERT_TRUE(QTest::qWaitFor([] { return !trayIconCentre(); }, 5000));
    ASSERT_NO_FATAL_FAILURE(start(app, {"--settings"}));
    ASSERT_TRUE(QTest::qWaitFor(settingsWindowShown, 10000));
    const QString window = settingsWindow();
    xdotool({"windowsize", "--sync", window, QString::number(size.width()), QString::number(size.height())});
    // 快捷键 in the sidebar, then the copy shortcut's key.
    click(window, at.at(page));
    ASSERT_TRUE(screenSettles(geometryOf(window)));
    const QJsonValue before = storedShortcuts(xdg);
    click(window, at.at("key-1"));
    ASSERT_TRUE(QTest::qWaitFor(keyboardHeld, 5000)) << "the recording did not start";
    QProcess other;
    other.start("xlogo", {"-geometry", "200x200+100+100"});
    ASSERT_TRUE(other.waitForStarted());
    QString logo;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(logo = windowNamed("^xlogo$")).isEmpty(); }, 5000));
    xdotool({"windowactivate", "--sync", logo});
    ASSERT_TRUE(QTest::qWaitFor([] { return !keyboardHeld(); }, 5000)) << "the recording kept the keyboard";
    xdotool({"windowactivate", "--sync", window});
    xdotool({"key", "ctrl+alt+k"});
    QTest::qWait(500); // time for the keys to be taken, were the recording still on
    other.kill();
    other.waitForFinished();
    EXPECT_EQ(storedShortcuts(xdg), before) << "the keys typed after coming back became the shortcut";
}
