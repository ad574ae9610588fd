// The browser's hold on the focus, on the test's X server with its window manager.
#include "HistoryBrowser/HistoryBrowser.h"
#include "HistoryBrowser/HistoryWindow.h"
#include "HistoryBrowserTestSupport.h"

#include <csignal>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QTest>

using namespace browsertest;

namespace {

// The window manager of this display, to hold it up as a busy machine does.
pid_t windowManager()
{
    const QByteArray display = "DISPLAY=" + qgetenv("DISPLAY");
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        QFile name(QStringLiteral("/proc/%1/comm").arg(entry)), environment(QStringLiteral("/proc/%1/environ").arg(entry));
        if (!number || !name.open(QIODevice::ReadOnly) || name.readAll().trimmed() != "openbox"
            || !environment.open(QIODevice::ReadOnly))
            continue;
        if (environment.readAll().split('\0').contains(display))
            return pid;
    }
    return 0;
}

class BrowserFocus : public BrowserFixture {
protected:
    void SetUp() override
    {
        seedCount(3);
        browser = std::make_unique<HistoryBrowser>(*store, settings, std::nullopt);
        browser->onClose = [this] { ++closes; };
    }
    void TearDown() override
    {
        if (!browser->isClosed())
            browser->close(false);
    }

    std::unique_ptr<HistoryBrowser> browser;
    int closes = 0;
};

} // namespace

// Chosen from a menu, the browser opens as the menu lets go of the focus. A busy window manager
// can take a while to hand the browser the focus: that moment without focus is not the user leaving.
TEST_F(BrowserFocus, ASlowWindowManagerAfterTheMenuLeavesItOpen)
{
    const pid_t manager = windowManager();
    ASSERT_GT(manager, 0) << "no window manager on this display";
    QMenu menu;
    menu.addAction(QStringLiteral("history"));
    menu.popup(QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }, 5000))
        << "the menu never held the focus";
    ::kill(manager, SIGSTOP);
    menu.hide();
    browser->show();
    QTest::qWait(800); // past the toolkit's wait for the focus to arrive elsewhere
    const bool closedMeanwhile = browser->isClosed();
    ::kill(manager, SIGCONT);
    EXPECT_FALSE(closedMeanwhile);
    ASSERT_TRUE(browser->mainWindow());
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser->mainWindow()->isActiveWindow(); }, 5000));
    EXPECT_FALSE(browser->isClosed());
    EXPECT_EQ(closes, 0);
}

// Once it has had the focus, going to another program's window ends the browser.
TEST_F(BrowserFocus, GoingToAnotherProgramClosesIt)
{
    browser->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->mainWindow()->isActiveWindow(); }, 5000))
        << "the browser never had the focus";
    QProcess other; // the window manager gives a new window the focus
    other.start(QStringLiteral("xlogo"), {QStringLiteral("-geometry"), QStringLiteral("120x120+60+60")});
    ASSERT_TRUE(other.waitForStarted());
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser->isClosed(); }, 5000)) << "the browser stayed open";
    EXPECT_EQ(closes, 1);
    other.kill();
    other.waitForFinished();
}
