/*
 * Tests the small notice window through its panel, which exists while a notice is up and is gone
 * after it closes. With a file path the notice gains a button and accepts clicks; without one it
 * lets input pass to what lies beneath. Tests that depend on time use a hand-driven clock instead
 * of waiting, and the folder opener is swapped for one that records its calls. Child widgets are
 * found by type or object name, so renaming those objects breaks the lookups.
 */
#include "Glass/Toast.h"
#include "FileManager.h"
#include "Shell/ManualClock.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

// Call this only while a notice is showing, as the panel pointer is used without a check.
QLabel *textOf(const Toast &toast) { return toast.panel()->findChild<QLabel *>(QStringLiteral("toastText")); }

QRect visibleArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

} // namespace

TEST(Toast, SitsAtTheTopRightAndLetsClicksThroughWithoutAFile)
{
    Toast toast;
    toast.show(QStringLiteral("已复制到剪贴板"), QStringLiteral("circle-check"));
    QWidget *panel = toast.panel();
    ASSERT_TRUE(panel && panel->isVisible());
    const QRect visible = visibleArea();
    // QRect::right() is one less than left plus width. Both sides use it, so the difference is the
    // true gap of 16.
    EXPECT_EQ(panel->geometry().right(), visible.right() - 16);
    EXPECT_EQ(panel->geometry().top(), visible.top() + 16);
    EXPECT_EQ(panel->height(), 42);
    EXPECT_GE(panel->width(), 120);
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_FALSE(panel->findChild<QPushButton *>());
    EXPECT_EQ(toast.openURL(), std::nullopt);
}

TEST(Toast, AFileBringsTheRevealButtonWhichShowsTheFileAndCloses)
{
    QList<QUrl> opened;
    // The opener is global to the program and refers to a local list, so it is reset at the end
    // before that list goes away.
    FileManager::setFolderOpener([&](const QUrl &folder) { opened << folder; });
    Toast toast;
    toast.show(QStringLiteral("截图已保存"), QStringLiteral("circle-check"), QStringLiteral("/tmp/shots/a.png"));
    QWidget *panel = toast.panel();
    ASSERT_TRUE(panel);
    EXPECT_GE(panel->width(), 180);
    EXPECT_FALSE(panel->windowFlags() & Qt::WindowTransparentForInput);
    auto *button = panel->findChild<QPushButton *>();
    ASSERT_TRUE(button);
    button->click();
    // The click closes the notice at once. The panel and button pointers must not be used from
    // here on.
    EXPECT_FALSE(toast.panel());
    EXPECT_EQ(toast.openURL(), std::nullopt);
    // No file manager answers on a test bus (or there is no bus): the folder is opened, not the file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 10000));
    EXPECT_EQ(opened.first(), QUrl::fromLocalFile(QStringLiteral("/tmp/shots")));
    FileManager::setFolderOpener({});
}

TEST(Toast, ANewNoticeReplacesTheOldOneAndGetsItsOwnFullTime)
{
    using namespace std::chrono_literals;
    ManualClock clock;
    // On this clock the first notice is due at 300 ms. The second appears at 200 ms with the
    // longer file duration, so it is due at 800 ms; the checks below fall at 700 and 800.
    Toast toast({.plainDuration = 300ms, .fileDuration = 600ms, .makeTimer = clock.timers()});
    toast.show(QStringLiteral("一"), QStringLiteral("circle-check"));
    // A guarded pointer, since replacing the notice may delete the old panel. Being deleted or
    // merely hidden both count as gone.
    QPointer<QWidget> first = toast.panel();
    clock.advance(200ms);
    toast.show(QStringLiteral("二"), QStringLiteral("circle-check"), QStringLiteral("/tmp/a.png"));
    EXPECT_TRUE(!first || !first->isVisible());
    EXPECT_EQ(textOf(toast)->text(), QStringLiteral("二"));
    clock.advance(500ms); // the first one's time is up, the second's is not
    EXPECT_TRUE(toast.panel());
    EXPECT_EQ(toast.openURL(), QStringLiteral("/tmp/a.png"));
    clock.advance(100ms);
    EXPECT_FALSE(toast.panel());
    EXPECT_EQ(toast.openURL(), std::nullopt);
}

TEST(Toast, WidthStaysWithinTheScreenAndLongTextEndsInAnEllipsis)
{
    // In turn: the minimum without a button, the larger minimum with one, a text of 300 plus 55
    // for the rest, and the cap of the screen's 1000 less 30.
    EXPECT_EQ(Toast::width(10, std::nullopt, 1000), 120);
    EXPECT_EQ(Toast::width(10, 60, 1000), 180);
    EXPECT_EQ(Toast::width(300, std::nullopt, 1000), 355);
    EXPECT_EQ(Toast::width(3000, 60, 1000), 970);

    Toast toast;
    const QString text = QString(400, QChar(0x5b57));
    toast.show(text, QStringLiteral("circle-check"), QStringLiteral("/tmp/a.png"));
    // The same cap as above, now on a real panel: the text is far too long, so the width is the
    // available one less 30.
    EXPECT_EQ(toast.panel()->width(), visibleArea().width() - 30);
    EXPECT_TRUE(textOf(toast)->text().endsWith(QChar(0x2026)));
}

TEST(Toast, AnUnknownSymbolLeavesAnEmptyIconSlot)
{
    for (const char *symbol : {"circle-check", "no-such-symbol"}) {
        Toast toast;
        toast.show(QStringLiteral("文字"), QString::fromLatin1(symbol));
        ASSERT_TRUE(toast.panel());
        auto *icon = toast.panel()->findChild<QLabel *>(QStringLiteral("toastIcon"));
        ASSERT_TRUE(icon) << symbol;
        // The slot keeps its room either way, so the text starts at the same place.
        EXPECT_EQ(icon->width(), 17) << symbol;
        EXPECT_LT(icon->geometry().right(), textOf(toast)->geometry().left()) << symbol;
        // Compared through a string_view because two plain character pointers would be compared by
        // address, not by content.
        EXPECT_EQ(icon->pixmap().isNull(), symbol != std::string_view("circle-check")) << symbol;
        EXPECT_EQ(textOf(toast)->text(), QStringLiteral("文字"));
    }
}
