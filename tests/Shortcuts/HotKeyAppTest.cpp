// The app's own hot keys on the private X server, pressed with xdotool while another application
// (xlogo) has the focus: the capture opens, NumLock changes nothing, Escape cancels whether or not
// the overlay holds the keyboard, and a combination another client holds is reported.
#include "OtherClients.h"
#include "Selection/SelectionOverlay.h"
#include "Shell/AppController.h"
#include "Shortcuts/ShortcutRouting.h"
#include "Shortcuts/ShortcutStore.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>
#include <QWidget>
#include <QWindow>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

// QProcess::execute blocks until the program ends and gives a negative code when it cannot start
// or crashes, so a missing xdotool counts as a failure too.
bool run(const QString &program, const QStringList &arguments) { return QProcess::execute(program, arguments) == 0; }

class HotKeyApp : public ::testing::Test {
protected:
    static inline OtherApplication *xlogo = nullptr;
    static void SetUpTestSuite() { xlogo = new OtherApplication; }
    static void TearDownTestSuite() { delete xlogo; }

    void SetUp() override
    {
        ASSERT_FALSE(xlogo->window().isEmpty());
        controller = std::make_unique<AppController>();
        // Every action gets its default first, then quickCopy is replaced by Ctrl+Alt+A, as
        // inserting an existing key overwrites its value. The tests press that combination after
        // launch().
        ShortcutMap stored;
        for (CaptureAction a : CaptureAction::allCases())
            stored.insert(a, ShortcutStore::defaultShortcut(a));
        stored.insert(CaptureAction::quickCopy, Shortcut(XKB_KEY_a, Qt::ControlModifier | Qt::AltModifier));
        controller->shortcutStore().saveShortcuts(stored);
    }
    void TearDown() override
    {
        // A test that stopped halfway can leave its overlay open; finishing it with no selection
        // lets the session become idle before the controller is destroyed.
        if (SelectionOverlay *overlay = controller->activeSession().selection())
            overlay->finish(std::nullopt);
        EXPECT_TRUE(QTest::qWaitFor([&] { return controller->activeSession().isIdle(); }, 5000));
        controller.reset();
    }

    // Kept apart from SetUp so that a test can take a key from the app before it starts. A failed
    // ASSERT here returns only from launch(), which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void launch()
    {
        controller->applicationDidFinishLaunching({});
        ASSERT_TRUE(run("xdotool", {"windowfocus", "--sync", xlogo->window()}));
    }
    SelectionOverlay *overlayAfter(const QString &keys)
    {
        EXPECT_TRUE(run("xdotool", {"key", keys}));
        SelectionOverlay *overlay = nullptr;
        // The pointer is read anew on each poll while the event loop runs. An overlay that exists
        // but is not shown within ten seconds gives null.
        const bool shown = QTest::qWaitFor(
            [&] { return (overlay = controller->activeSession().selection()) && overlay->isShown(); }, 10000);
        return shown ? overlay : nullptr;
    }
    bool closesOn(const QString &keys)
    {
        EXPECT_TRUE(run("xdotool", {"key", keys}));
        // Waits for the whole session to be idle, not just for the overlay to hide, so the next
        // key press starts from a clean state.
        return QTest::qWaitFor([&] { return controller->activeSession().isIdle(); }, 5000);
    }
    QString toastText() const
    {
        QWidget *panel = controller->toast().panel();
        auto *label = panel ? panel->findChild<QLabel *>(QStringLiteral("toastText")) : nullptr;
        return label ? label->text() : QString();
    }

    // Declared before the controller, so it is in place when SetUp builds the app and is destroyed
    // after it.
    PrivateXdg xdg{PrivateXdg::thisProcess};
    std::unique_ptr<AppController> controller;
};

} // namespace

TEST_F(HotKeyApp, TheHotKeyOpensTheOverlayOverAnotherApplicationAndEscapeClosesIt)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    // Escape belongs to other applications while no capture is open, so its registration is
    // checked before, during and after the overlay.
    EXPECT_FALSE(controller->shortcuts().hotkeys().isEscapeRegistered());
    SelectionOverlay *overlay = overlayAfter("ctrl+alt+a");
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->action(), CaptureAction::quickCopy);
    EXPECT_TRUE(controller->shortcuts().hotkeys().isEscapeRegistered());
    EXPECT_TRUE(closesOn("Escape"));
    EXPECT_FALSE(controller->shortcuts().hotkeys().isEscapeRegistered());

    // A key still held when the overlay takes the keyboard is released there, not at the root:
    // the next press is a press, not a repeat.
    ASSERT_TRUE(run("xdotool", {"keydown", "ctrl+alt+a"}));
    // The keys stay down until the overlay has really taken the keyboard. They are released before
    // the wait's result is asserted, because an early return would leave them pressed for later
    // tests.
    SelectionOverlay *held = nullptr;
    const bool grabbed = QTest::qWaitFor(
        [&] { return (held = controller->activeSession().selection()) && held->isShown() && held->tookKeyboard(); },
        10000);
    ASSERT_TRUE(run("xdotool", {"keyup", "ctrl+alt+a"}));
    ASSERT_TRUE(grabbed);
    EXPECT_TRUE(closesOn("Escape"));
    ASSERT_TRUE(overlayAfter("ctrl+alt+a"));
    EXPECT_TRUE(closesOn("Escape"));
}

// An X key grab matches the exact modifier state, locks included, so a grab for Ctrl+Alt+A alone
// would miss the press while NumLock is on.
TEST_F(HotKeyApp, WithNumLockOnTheHotKeyStillFires)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(run("xdotool", {"key", "Num_Lock"}));
    SelectionOverlay *overlay = overlayAfter("ctrl+alt+a");
    // The result is stored rather than asserted, so that NumLock is switched back before a failure
    // can leave the test; the lock state belongs to the server and would carry over.
    const bool closed = overlay && closesOn("Escape");
    run("xdotool", {"key", "Num_Lock"});
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(closed);
}

TEST_F(HotKeyApp, EscapeCancelsAnOverlayThatDoesNotHoldTheKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    SelectionOverlay *overlay = overlayAfter("ctrl+alt+a");
    ASSERT_TRUE(overlay);
    // As when another client kept the keyboard: the overlay's grab let go, the focus elsewhere.
    QTest::qWait(1200); // the overlay stops trying to take the keyboard
    if (QWidget *grabber = QWidget::keyboardGrabber())
        grabber->releaseKeyboard();
    for (QWindow *window : QGuiApplication::topLevelWindows())
        window->setKeyboardGrabEnabled(false);
    // Sent now: the X requests of the release wait in the connection's buffer until it is flushed.
    xcb_flush(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection());
    // With the focus on xlogo and no grab left, Escape cannot reach the overlay as an ordinary key
    // event, so closing has to come through the registered hot key.
    ASSERT_TRUE(run("xdotool", {"windowfocus", "--sync", xlogo->window()}));
    EXPECT_TRUE(closesOn("Escape"));
}

TEST_F(HotKeyApp, ACombinationAnotherClientHoldsIsReportedAndLeftOffTheMenu)
{
    const Shortcut save = ShortcutStore::defaultShortcut(CaptureAction::quickSave);
    // The grab below names the key directly, so this pins the default to Alt+S; another default
    // would leave the two without a clash.
    ASSERT_EQ(save, Shortcut(XKB_KEY_s, Qt::AltModifier));
    // Taken before launch() so that the app finds the key held when it registers, and kept until
    // the test ends.
    ForeignGrab held(KEY_S, XCB_MOD_MASK_1);
    ASSERT_NO_FATAL_FAILURE(launch());

    EXPECT_EQ(controller->shortcuts().unavailableShortcuts(), QSet<CaptureAction>{CaptureAction::quickSave});
    const QString text = toastText();
    EXPECT_TRUE(text.contains(CaptureAction(CaptureAction::quickSave).menuTitle())) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Alt+S"))) << text.toStdString();

    const StatusMenuState state = controller->statusMenuState();
    ASSERT_TRUE(state.shortcutText);
    EXPECT_EQ(state.shortcutText(CaptureAction::quickCopy), QStringLiteral("Ctrl+Alt+A"));
    // The refused action has an empty text, while the ones around it keep theirs: one refusal does
    // not affect the other registrations.
    EXPECT_EQ(state.shortcutText(CaptureAction::quickSave), QString());
    EXPECT_EQ(state.shortcutText(CaptureAction::quickEdit), QStringLiteral("Alt+F"));
}
