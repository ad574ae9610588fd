// The shortcuts page of the running app on the private X server, driven with xdotool: recording a
// shortcut holds the keyboard, so a combination another client grabbed reaches it, and lets go on
// every way out; a program's saved configuration that names our key shows as a conflict that
// "忽略" dismisses, and a window opening elsewhere makes the page look again.
#include "Desktop.h"
#include "Geometry/CaptureTarget.h"
#include "OtherClients.h"
#include "Selection/SelectionOverlay.h"
#include "Settings/SettingsController.h"
#include "Settings/SettingsPage.h"
#include "Settings/SettingsWindow.h"
#include "Shell/AppController.h"
#include "Shortcuts/ShortcutConflictCheck.h"
#include "Shortcuts/ShortcutRouting.h"
#include "Shortcuts/ShortcutStore.h"
#include "TestEnvironment.h"
#include "WindowListWatcher.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

bool xdotool(const QStringList &arguments) { return QProcess::execute("xdotool", arguments) == 0; }

class ShortcutPageRoad : public ::testing::Test {
protected:
    static inline OtherApplication *xlogo = nullptr;
    static void SetUpTestSuite() { xlogo = new OtherApplication; }
    static void TearDownTestSuite() { delete xlogo; }

    void SetUp() override
    {
        ASSERT_FALSE(xlogo->window().isEmpty());
        // A program that keeps shortcuts in a file counts only when it is installed.
        QFile program(bin.filePath("sxhkd"));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        QDir(xdg.config()).mkpath("sxhkd");
        controller = std::make_unique<AppController>();
        ShortcutMap stored;
        for (CaptureAction a : CaptureAction::allCases())
            stored.insert(a, ShortcutStore::defaultShortcut(a));
        stored.insert(CaptureAction::quickCopy, Shortcut(XKB_KEY_a, Qt::ControlModifier | Qt::AltModifier));
        stored.insert(CaptureAction::quickSave, Shortcut(XKB_KEY_s, Qt::ControlModifier | Qt::AltModifier));
        controller->shortcutStore().saveShortcuts(stored);
        controller->applicationDidFinishLaunching({});
    }
    void TearDown() override { controller.reset(); }

    void writeSavedShortcuts(const QByteArray &sxhkdrc)
    {
        QFile rc(xdg.config() + "/sxhkd/sxhkdrc");
        ASSERT_TRUE(rc.open(QIODevice::WriteOnly | QIODevice::Truncate));
        rc.write(sxhkdrc);
    }
    SettingsWindow *openShortcutsPage()
    {
        controller->showSettings();
        controller->settingsWindow().setSettingsPage(int(SettingsPage::shortcuts));
        SettingsWindow *window = controller->settingsWindow().window();
        EXPECT_TRUE(window && QTest::qWaitForWindowExposed(window));
        EXPECT_TRUE(xdotool({"windowactivate", "--sync", QString::number(window->winId())}));
        return window;
    }
    template <typename T> T *find(const QString &name) const
    {
        T *w = controller->settingsWindow().window()->pageWidget()->findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QPushButton *keyButton(CaptureAction action) { return find<QPushButton>(QStringLiteral("key-%1").arg(action.rawValue())); }
    QWidget *conflictLine(CaptureAction action)
    {
        const auto lines = controller->settingsWindow().window()->pageWidget()->findChildren<QWidget *>("conflictLine");
        return lines.value(CaptureAction::allCases().indexOf(action));
    }
    static bool click(QWidget *widget)
    {
        const QPoint at = widget->mapToGlobal(widget->rect().center());
        return xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }
    bool startRecording(CaptureAction action)
    {
        openShortcutsPage();
        // A page shown anew is laid out on the next pass of the event loop.
        QPushButton *key = keyButton(action);
        if (!QTest::qWaitFor([&] { return key->isVisible(); }, 5000))
            return false;
        QTest::qWait(100);
        return click(key)
               && QTest::qWaitFor([&] { return controller->shortcuts().recording() == action && keyboardIsGrabbed(); },
                                  5000);
    }
    bool stoppedRecording()
    {
        return QTest::qWaitFor([&] { return !controller->shortcuts().recording() && !keyboardIsGrabbed(); }, 5000);
    }

    QTemporaryDir bin;
    ScopedEnv path{"PATH", bin.path() + ":" + qEnvironmentVariable("PATH")};
    PrivateXdg xdg{PrivateXdg::thisProcess};
    std::unique_ptr<AppController> controller;
};

} // namespace

TEST_F(ShortcutPageRoad, RecordingHoldsTheKeyboardSoAGrabbedCombinationIsRefused)
{
    ForeignGrab held(KEY_Z, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
    ASSERT_TRUE(startRecording(CaptureAction::quickPin));
    QPushButton *key = keyButton(CaptureAction::quickPin);

    // Modifiers alone show as they are held, without a complaint.
    ASSERT_TRUE(xdotool({"keydown", "ctrl"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return key->text() == QStringLiteral("Ctrl+…"); }, 5000))
        << key->text().toStdString();
    ASSERT_TRUE(xdotool({"keydown", "alt"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return key->text() == QStringLiteral("Ctrl+Alt+…"); }, 5000))
        << key->text().toStdString();
    ASSERT_TRUE(xdotool({"keyup", "alt", "keyup", "ctrl"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return key->text() == L("按下组合键…"); }, 5000)) << key->text().toStdString();
    EXPECT_FALSE(controller->shortcuts().shortcutMessage());

    // The combination another client grabbed reaches the recorder, and the trial grab refuses it.
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+z"}));
    const QString taken = CaptureFailure(CaptureFailure::invalidShortcut).errorDescription();
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller->shortcuts().shortcutMessage() == taken; }, 5000));
    EXPECT_EQ(find<QLabel>("message")->text(), taken);
    EXPECT_EQ(controller->shortcuts().recording(), CaptureAction::quickPin);

    ASSERT_TRUE(xdotool({"key", "Escape"}));
    EXPECT_TRUE(stoppedRecording());
    EXPECT_EQ(controller->shortcuts().shortcut(CaptureAction::quickPin),
              ShortcutStore::defaultShortcut(CaptureAction::quickPin));
}

// Real keys make the shortcut, which shows on the page, is kept as its text, and starts the capture
// while another application is active.
TEST_F(ShortcutPageRoad, ARecordedShortcutShowsIsKeptAsTextAndStartsItsCapture)
{
    ASSERT_TRUE(startRecording(CaptureAction::quickPin));
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+j"}));
    ASSERT_TRUE(stoppedRecording());
    EXPECT_FALSE(controller->shortcuts().shortcutMessage());
    EXPECT_EQ(keyButton(CaptureAction::quickPin)->text(), QStringLiteral("Ctrl+Alt+J"));
    EXPECT_EQ(controller->preferences().value(ShortcutStore::shortcutsKey).toMap().value("5"),
              QStringLiteral("Ctrl+Alt+J"));

    ASSERT_TRUE(xdotool({"windowactivate", "--sync", xlogo->window()}));
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+j"}));
    SelectionOverlay *overlay = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (overlay = controller->activeSession().selection()) && overlay->isShown(); }, 10000));
    overlay->finish(std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller->activeSession().isIdle(); }, 5000));
}

TEST_F(ShortcutPageRoad, EveryWayOutOfARecordingLetsGoOfTheKeyboard)
{
    const std::pair<const char *, std::function<void()>> waysOut[] = {
        {"Escape", [] { xdotool({"key", "Escape"}); }},
        {"another application", [] { xdotool({"windowactivate", "--sync", xlogo->window()}); }},
        {"another page", [this] { click(controller->settingsWindow().window()->pageButton(SettingsPage::general)); }},
        {"the window closes", [this] { controller->settingsWindow().window()->close(); }},
    };
    for (const auto &[name, leave] : waysOut) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(startRecording(CaptureAction::quickText));
        leave();
        EXPECT_TRUE(stoppedRecording());
    }
}

TEST_F(ShortcutPageRoad, AProgramsSavedShortcutShowsAsAConflictThatIgnoreDismisses)
{
    writeSavedShortcuts("ctrl + alt + a\n\tsomething\n");
    openShortcutsPage();
    QWidget *line = conflictLine(CaptureAction::quickCopy);
    ASSERT_TRUE(line);
    auto *conflict = line->findChild<QLabel *>("conflict");
    const QString summary = L("可能与 %@ 冲突", L("「%@」", QStringLiteral("sxhkd")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->isVisible() && conflict->text() == summary; }, 10000))
        << conflict->text().toStdString();

    ASSERT_TRUE(click(line->findChild<QPushButton *>("ignoreConflict")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !line->isVisible(); }, 5000));
    EXPECT_EQ(
        controller->preferences().value(ShortcutConflictCheck::dismissedKey).toStringList(),
        QStringList{QStringLiteral("%1:Ctrl+Alt+A:sxhkd").arg(CaptureAction(CaptureAction::quickCopy).rawValue())});

    // The program takes another of our keys; a window opening anywhere makes the open page look again.
    // Other tests share this display: a window of theirs is a real trigger, so the page may only
    // be expected to stay quiet while the list does not change.
    bool listChanged = false;
    const std::unique_ptr<WindowListWatcher> watcher = Desktop::system().makeWindowListWatcher();
    QObject::connect(watcher.get(), &WindowListWatcher::changed, [&] { listChanged = true; });
    watcher->start();
    writeSavedShortcuts("ctrl + alt + a\n\tsomething\nctrl + alt + s\n\tother\n");
    QWidget *saveLine = conflictLine(CaptureAction::quickSave);
    QTest::qWait(300);
    if (!listChanged) {
        EXPECT_FALSE(saveLine->isVisible());
    }
    OtherApplication opened;
    ASSERT_FALSE(opened.window().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return saveLine->isVisible(); }, 10000));
    EXPECT_FALSE(line->isVisible());
}
