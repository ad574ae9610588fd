/*
 * Checks where a hot key press ends up, when presses are ignored, and how a new shortcut is
 * recorded, refused, saved or reset. The fixture wires a fake host, a fake hot key registry and a
 * store in a temporary directory into one routing object. Tests set a state through the host's
 * fields, then feed input as a press on the registry, as a direct call or as a Qt key event. They
 * read the outcome from the host's call log, the registered keys and the store.
 */
#include "Shortcuts/ShortcutRouting.h"
#include "FakeGlobalHotKeys.h"
#include "Geometry/CaptureTarget.h"
#include "Layouts.h"
#include "Settings/Settings.h"
#include "Shortcuts/ShortcutHost.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

// Fallback for map lookups: with no key and no modifiers it differs from every shortcut expected
// here, so a missing action fails the comparison.
const Shortcut none(0, {});
const Shortcut escape(XKB_KEY_Escape, Qt::NoModifier);

// Answers the state questions from plain fields and logs the commands as text in the order they
// arrive. A command changes no state: after beginScreenRecording the phase is as before, so a test
// sets the next state itself.
class FakeHost : public ShortcutHost {
public:
    bool idle = true;
    int depth = 0;
    bool choosing = false;
    // Empty is not the same as ready: with no phase the record key starts the record action, with
    // ready it begins the recording.
    std::optional<RecordingPhase> phase;
    bool historyOpen = false;
    QWidget *settings = nullptr;
    QStringList calls;
    int refreshes = 0;

    bool isCaptureIdle() const override { return idle; }
    int modalDepth() const override { return depth; }
    bool isChoosingFolder() const override { return choosing; }
    std::optional<RecordingPhase> recordingPhase() const override { return phase; }
    void beginScreenRecording() override { calls << "beginScreenRecording"; }
    void stopScreenRecording() override { calls << "stopScreenRecording"; }
    bool isHistoryOpen() const override { return historyOpen; }
    void closeHistory() override { calls << "closeHistory"; }
    void showHistory() override { calls << "showHistory"; }
    // The log holds the action's raw number, so quick copy reads "start 1" and record "start 7".
    void start(CaptureAction action) override { calls << QStringLiteral("start %1").arg(action.rawValue()); }
    QWidget *settingsWindow() const override { return settings; }
    // Counted apart from the call log, so that a refresh cannot upset the exact comparisons made
    // on it.
    void shortcutsRefreshed() override { ++refreshes; }
};

// Records the key presses that reach it.
class KeyTarget : public QWidget {
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent *) override { ++presses; }
};

// The order of the members matters, as C++ builds them from top to bottom: preferences takes its
// path from dir, store is built on preferences, and routing is given host, store and system.
class ShortcutRoutingTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QSettings preferences{dir.filePath("s.json"), Settings::jsonFormat()};
    ShortcutStore store{preferences};
    FakeHost host;
    FakeGlobalHotKeys system;
    ShortcutRouting routing{host, store, system};
    KeyTarget settings;
    KeyTarget elsewhere;

    void SetUp() override
    {
        // Pins the layout, so that KEY_J means the letter j whatever keyboard the machine has.
        Keymap::setCurrent(Keymap::fromNames("us"));
        host.settings = &settings;
        ShortcutMap defaults;
        for (CaptureAction a : CaptureAction::allCases())
            defaults.insert(a, ShortcutStore::defaultShortcut(a));
        routing.setShortcuts(defaults);
        // Leaves all nine defaults registered, which is the starting point for the counts of 9 and
        // 8 below.
        routing.refreshShortcuts();
    }
    // The keymap is set through a static function and would otherwise outlive the fixture.
    void TearDown() override { Keymap::setCurrent(nullptr); }

    // A key-down as the X server reports it: the native scan code is the X key code, the kernel's
    // input code plus 8.
    static void sendKey(QWidget &target, int inputCode, Qt::KeyboardModifiers modifiers, bool autoRepeat = false)
    {
        // The Qt key is unknown and the virtual key and text are blank, so the key can only be
        // told from the scan code. KEY_J is 36, so its event carries 44.
        QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, modifiers, quint32(inputCode + 8), 0, 0, QString(),
                        autoRepeat);
        // sendEvent delivers before it returns, so the next assertion already sees the result. It
        // also passes through event filters, which a direct call of the widget's handler would
        // skip.
        QApplication::sendEvent(&target, &event);
    }
    // Leaves out the Escape hot key, so that an overlay holding Escape does not change the count.
    int actionHotKeys() const
    {
        return int(std::count_if(system.registered.begin(), system.registered.end(),
                                 [](const auto &r) { return r.first != Hotkeys::escapeId; }));
    }
    // Something that has the user's attention, set up on the host or the routing.
    struct Situation {
        const char *name;
        std::function<void(FakeHost &, ShortcutRouting &)> set;
    };
    // Starts from a fresh host, so no flag of the last case leaks into the next; the settings
    // window must then be set again. The routing is not rebuilt, so a loop has to undo what its
    // cases did there, with endRecording or unregisterEscape.
    void enter(const Situation &situation)
    {
        host = FakeHost{};
        host.settings = &settings;
        situation.set(host, routing);
    }

    QString invalidShortcut() const { return CaptureFailure(CaptureFailure::invalidShortcut).errorDescription(); }
};

} // namespace

TEST_F(ShortcutRoutingTest, APressGoesWhereTheStateSays)
{
    // The phase decides for the record key: ready begins, starting and recording both stop, none
    // starts action 7. The last row has a running recording and an open history at once, and quick
    // copy still starts.
    const struct {
        std::optional<RecordingPhase> phase;
        bool historyOpen;
        CaptureAction action;
        const char *call;
    } cases[] = {
        {RecordingPhase::ready, false, CaptureAction::record, "beginScreenRecording"},
        {RecordingPhase::recording, false, CaptureAction::record, "stopScreenRecording"},
        {RecordingPhase::starting, false, CaptureAction::record, "stopScreenRecording"},
        {std::nullopt, false, CaptureAction::record, "start 7"},
        {std::nullopt, true, CaptureAction::history, "closeHistory"},
        {std::nullopt, false, CaptureAction::history, "showHistory"},
        {RecordingPhase::recording, true, CaptureAction::quickCopy, "start 1"},
    };
    for (const auto &c : cases) {
        host.calls.clear();
        host.phase = c.phase;
        host.historyOpen = c.historyOpen;
        const Shortcut s = routing.shortcut(c.action);
        // Asserted because a combination that is not registered would leave the log empty and say
        // nothing about the routing.
        ASSERT_TRUE(system.press(s));
        EXPECT_EQ(host.calls, QStringList{c.call}) << c.call;
    }
}

TEST_F(ShortcutRoutingTest, PressesAreIgnoredWhileSomethingElseHasTheUser)
{
    const Situation cases[] = {
        {"an alert", [](FakeHost &h, ShortcutRouting &) { h.depth = 1; }},
        {"the folder chooser", [](FakeHost &h, ShortcutRouting &) { h.choosing = true; }},
        {"a shortcut recording", [](FakeHost &, ShortcutRouting &r) { r.beginRecording(CaptureAction::quickSave); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        enter(c);
        // Called directly because the hot keys are off while a shortcut is recorded, so a press on
        // the registry could not show that the routing itself ignores it.
        routing.handleHotKey(CaptureAction::quickCopy);
        routing.handleHotKey(CaptureAction::history);
        EXPECT_TRUE(host.calls.isEmpty());
        // Ends the recording that the third case began, which a fresh host alone would not do.
        routing.endRecording(true);
    }

    // The host is now idle at depth 0 and the recording is over, so only the visible modal dialog
    // can hold the press back.
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    routing.handleHotKey(CaptureAction::quickCopy);
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(ShortcutRoutingTest, RefreshPublishesTheKeysThatCouldNotBeRegistered)
{
    // Alt+S is quick save's default, so one registration of nine fails. The other eight must still
    // succeed.
    system.heldElsewhere.insert(Shortcut(XKB_KEY_s, Qt::AltModifier));
    // SetUp has refreshed already, so the count is compared with its value here, not with zero.
    const int before = host.refreshes;
    routing.refreshShortcuts();
    EXPECT_EQ(routing.unavailableShortcuts(), QSet<CaptureAction>{CaptureAction::quickSave});
    EXPECT_EQ(actionHotKeys(), 8);
    EXPECT_EQ(host.refreshes, before + 1);
    EXPECT_EQ(routing.unavailableNotice(), QStringLiteral("这些快捷键已被其他程序占用，暂不可用：「%1」Alt+S")
                                               .arg(CaptureAction(CaptureAction::quickSave).menuTitle()));

    // Unavailability is judged anew at each refresh: once the key is free, the notice goes away.
    system.heldElsewhere.clear();
    routing.refreshShortcuts();
    EXPECT_EQ(routing.unavailableNotice(), std::nullopt);
}

TEST_F(ShortcutRoutingTest, RecordingJudgesEachKeyUntilOneIsAccepted)
{
    // No action here uses Alt+K, so only the other client's hold can be the reason it is refused
    // below.
    system.heldElsewhere.insert(Shortcut(XKB_KEY_k, Qt::AltModifier));
    routing.beginRecording(CaptureAction::quickCopy);
    ASSERT_EQ(routing.recording(), CaptureAction::quickCopy);
    // With the hot keys off, a combination already in use arrives as a key event to be judged,
    // instead of running its action.
    EXPECT_EQ(actionHotKeys(), 0);

    const struct {
        int inputCode;
        Qt::KeyboardModifiers modifiers;
        QString message;
    } refused[] = {
        {KEY_S, Qt::NoModifier, "请至少使用 Ctrl、Alt 或 Super 中的一个修饰键。"},
        {KEY_S, Qt::ShiftModifier, "请至少使用 Ctrl、Alt 或 Super 中的一个修饰键。"},
        {KEY_Q, Qt::ControlModifier, invalidShortcut()}, // Ctrl+Q
        {KEY_S, Qt::AltModifier, "这个组合键已用于 Mirvelta 的另一项操作。"}, // quick save's Alt+S
        {KEY_K, Qt::AltModifier, invalidShortcut()}, // held by another client
    };
    // A refusal replaces the message but keeps the recording open, so the user can try again at
    // once.
    for (const auto &r : refused) {
        sendKey(settings, r.inputCode, r.modifiers);
        EXPECT_EQ(routing.shortcutMessage(), r.message);
        EXPECT_EQ(routing.recording(), CaptureAction::quickCopy);
    }
    // Alt+J is free, so judging this repeat would have ended the recording.
    sendKey(settings, KEY_J, Qt::AltModifier, true); // a repeat is swallowed unjudged
    EXPECT_EQ(routing.shortcutMessage(), invalidShortcut());
    EXPECT_EQ(settings.presses, 0);

    sendKey(settings, KEY_J, Qt::AltModifier | Qt::MetaModifier);
    EXPECT_FALSE(routing.recording());
    EXPECT_FALSE(routing.shortcutMessage());
    const Shortcut recorded(XKB_KEY_j, Qt::AltModifier | Qt::MetaModifier);
    EXPECT_EQ(routing.shortcuts().value(CaptureAction::quickCopy, none), recorded);
    // Hot key id 1 is quick copy's raw number.
    EXPECT_EQ(system.combinationOf(1), recorded);
    EXPECT_EQ(actionHotKeys(), 9);
    // A new store reads the settings again, which shows that the shortcut was saved and not only
    // kept by the routing.
    EXPECT_EQ(ShortcutStore(preferences).loadShortcuts().shortcuts.value(CaptureAction::quickCopy, none), recorded);
}

TEST_F(ShortcutRoutingTest, EscapeEndsARecordingWithTheShortcutsAsTheyWere)
{
    routing.beginRecording(CaptureAction::quickCopy);
    // Ctrl is held to show that Escape cancels even with a modifier, instead of being judged as a
    // combination.
    sendKey(settings, KEY_ESC, Qt::ControlModifier);
    EXPECT_FALSE(routing.recording());
    EXPECT_EQ(actionHotKeys(), 9);
    EXPECT_EQ(system.combinationOf(1), ShortcutStore::defaultShortcut(CaptureAction::quickCopy));
}

TEST_F(ShortcutRoutingTest, KeysInOtherWindowsPassWhileRecording)
{
    routing.beginRecording(CaptureAction::quickCopy);
    sendKey(elsewhere, KEY_J, Qt::AltModifier);
    EXPECT_EQ(elsewhere.presses, 1);
    EXPECT_EQ(routing.recording(), CaptureAction::quickCopy);

    // Qt sends a ShortcutOverride before it fires a shortcut; accepting it makes the key arrive as
    // a normal press. It is ignored first, so that acceptance can only come from its delivery.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Q, Qt::ControlModifier);
    override.ignore();
    QApplication::sendEvent(&settings, &override);
    EXPECT_TRUE(override.isAccepted()); // no menu shortcut fires in the settings window

    routing.endRecording(true);
    sendKey(settings, KEY_J, Qt::AltModifier);
    EXPECT_EQ(settings.presses, 1);
}

TEST_F(ShortcutRoutingTest, RecordingAnotherActionKeepsTheHotKeysOff)
{
    routing.beginRecording(CaptureAction::quickCopy);
    // The second call takes over the running recording. If ending the first had brought the hot
    // keys back, they would catch the very keys to be recorded.
    routing.beginRecording(CaptureAction::record);
    EXPECT_EQ(routing.recording(), CaptureAction::record);
    EXPECT_EQ(actionHotKeys(), 0);
}

TEST_F(ShortcutRoutingTest, RecordingDoesNotStartWhileTheUserIsBusy)
{
    const Situation cases[] = {
        {"a capture", [](FakeHost &h, ShortcutRouting &) { h.idle = false; }},
        {"an overlay holding Escape", [](FakeHost &, ShortcutRouting &r) { r.registerEscape([] {}); }},
        {"the folder chooser", [](FakeHost &h, ShortcutRouting &) { h.choosing = true; }},
        {"an alert", [](FakeHost &h, ShortcutRouting &) { h.depth = 1; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        enter(c);
        routing.beginRecording(CaptureAction::quickCopy);
        EXPECT_FALSE(routing.recording());
        EXPECT_EQ(actionHotKeys(), 9);
        // Only the overlay case holds Escape; left registered, it would make the later cases pass
        // for the wrong reason.
        routing.unregisterEscape();
    }
}

TEST_F(ShortcutRoutingTest, ResetWithADefaultHeldElsewhere)
{
    routing.setShortcuts({{CaptureAction::quickCopy, Shortcut(XKB_KEY_j, Qt::AltModifier)}});
    system.heldElsewhere.insert(ShortcutStore::defaultShortcut(CaptureAction::quickCopy));
    // A recording is open so that the reset has one to end.
    routing.beginRecording(CaptureAction::quickSave);
    routing.resetShortcuts();
    EXPECT_FALSE(routing.recording());
    // The default is restored although it cannot be registered: the action keeps Alt+A and is
    // listed as unavailable.
    EXPECT_EQ(routing.shortcut(CaptureAction::quickCopy), ShortcutStore::defaultShortcut(CaptureAction::quickCopy));
    EXPECT_EQ(routing.unavailableShortcuts(), QSet<CaptureAction>{CaptureAction::quickCopy});
    EXPECT_EQ(routing.shortcutMessage(), "部分默认快捷键已被占用。可点按对应按键重新设置。");
    EXPECT_EQ(ShortcutStore(preferences).loadShortcuts().shortcuts.size(), 9);

    routing.endRecording(true); // nothing recorded: the notice stays
    EXPECT_EQ(routing.shortcutMessage(), "部分默认快捷键已被占用。可点按对应按键重新设置。");

    system.heldElsewhere.clear();
    routing.resetShortcuts();
    EXPECT_FALSE(routing.shortcutMessage());
}

TEST_F(ShortcutRoutingTest, EscapeCancelsUnlessAnAlertIsOpen)
{
    int cancels = 0;
    ASSERT_TRUE(routing.registerEscape([&] { ++cancels; }));
    // This press counts. The next comes with an alert open and does not, so the total stays 1.
    system.press(escape);
    host.depth = 1;
    system.press(escape);
    EXPECT_EQ(cancels, 1);
    routing.unregisterEscape();
    EXPECT_FALSE(system.press(escape));
}
