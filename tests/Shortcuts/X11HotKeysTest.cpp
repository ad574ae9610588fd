/*
 * Runs global hot keys against a live X server, with xdotool, xmodmap and setxkbmap acting from
 * outside. Each test gets its own X11Keyboard and X11HotKeys, whose onPressed appends ids to one
 * list, while a window of another application, shared by the suite, has the focus. pressesOf sends
 * a marker combination after the keys under test, so a press that must not fire is proved by the
 * marker arriving, not by a fixed wait. Lock keys, the modifier map and the layout belong to the
 * whole server, so a test that changes them puts them back.
 */
#include "X11HotKeys.h"
#include "OtherClients.h"
#include "Shortcuts/Keymap.h"
#include "X11Keyboard.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSignalSpy>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

constexpr quint32 keyA = XKB_KEY_a, keyB = XKB_KEY_b, keyM = XKB_KEY_m, keyS = XKB_KEY_s;
constexpr Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier, alt = Qt::AltModifier;
// Must differ from the ids the tests register, because pressesOf strips it from the result.
constexpr quint32 marker = 900;

// Blocks until the program ends. QProcess::execute gives a negative number when the program cannot
// start or crashes, so only an exit code of 0 counts as success.
bool run(const QString &program, const QStringList &arguments) { return QProcess::execute(program, arguments) == 0; }

// Turns lock keys on for the life of the object.
class LocksOn {
public:
    explicit LocksOn(QStringList keys) : m_keys(std::move(keys))
    {
        EXPECT_TRUE(run("xdotool", QStringList{"key"} + m_keys));
    }
    // A lock key toggles, so the same presses turn the locks off again. This holds only if they
    // were off when the object was made.
    ~LocksOn() { run("xdotool", QStringList{"key"} + m_keys); }

private:
    QStringList m_keys;
};

class X11HotKeysTest : public ::testing::Test {
protected:
    std::unique_ptr<X11Keyboard> keyboard;
    std::unique_ptr<X11HotKeys> hotkeys;
    QList<quint32> pressed;
    static inline OtherApplication *other = nullptr;

    void SetUp() override
    {
        keyboard = std::make_unique<X11Keyboard>();
        ASSERT_TRUE(keyboard->connection());
        hotkeys = std::make_unique<X11HotKeys>(*keyboard);
        hotkeys->onPressed = [this](quint32 id) { pressed.append(id); };
        // pressesOf waits for this combination, so it has to be registered before any test sends
        // keys.
        ASSERT_TRUE(hotkeys->add(marker, keyM, ctrlAlt));

        // Another application has the keyboard focus.
        ASSERT_FALSE(other->window().isEmpty());
        // --sync waits until the focus has really moved, so the first keys of a test cannot go out
        // too early.
        ASSERT_TRUE(run("xdotool", {"windowfocus", "--sync", other->window()}));
    }
    // The hot keys were built on a reference to the keyboard, so they go first.
    void TearDown() override { hotkeys.reset(); }

    static void SetUpTestSuite() { other = new OtherApplication; }
    static void TearDownTestSuite() { delete other; }

    // Presses `keys` with xdotool, then the marker combination, and returns the ids that fired
    // before the marker did: events arrive in order, so nothing sent earlier can still come.
    QList<quint32> pressesOf(const QStringList &keys)
    {
        pressed.clear();
        EXPECT_TRUE(run("xdotool", QStringList{"key"} + keys + QStringList{"ctrl+alt+m"}));
        // Only a failing run uses up the five seconds; otherwise the loop ends as soon as the
        // marker fires.
        QDeadlineTimer deadline(5000);
        while (!pressed.contains(marker) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(pressed.contains(marker)) << "the marker never fired";
        pressed.removeAll(marker);
        return pressed;
    }

    // The program runs without turning this thread's event loop, so the change is delivered inside
    // wait(), with the spy already listening. A failed ASSERT here leaves only this helper, not
    // the test that called it.
    void waitForKeyboardChange(const QString &program, const QStringList &arguments)
    {
        QSignalSpy changed(keyboard.get(), &X11Keyboard::changed);
        ASSERT_TRUE(run(program, arguments));
        ASSERT_TRUE(changed.wait(5000));
    }
};

} // namespace

TEST_F(X11HotKeysTest, FiresWhileAnotherApplicationHasTheFocus)
{
    QProcess focus;
    focus.start("xdotool", {"getwindowfocus"});
    ASSERT_TRUE(focus.waitForFinished());
    ASSERT_EQ(QString::fromLatin1(focus.readAllStandardOutput()).trimmed(), other->window());

    ASSERT_TRUE(hotkeys->add(1, keyA, ctrlAlt));
    EXPECT_EQ(pressesOf({"ctrl+alt+a"}), QList<quint32>{1});
    // The modifiers must match exactly: one missing or one extra means no press.
    EXPECT_TRUE(pressesOf({"alt+a"}).isEmpty());
    EXPECT_TRUE(pressesOf({"ctrl+alt+shift+a"}).isEmpty());
}

TEST_F(X11HotKeysTest, FiresWithTheLockKeysOn)
{
    ASSERT_TRUE(hotkeys->add(1, keyA, ctrlAlt));
    // A mask of 0 would mean that Num Lock sits on no modifier, and its rounds below would prove
    // nothing.
    ASSERT_NE(keyboard->mask(X11Keyboard::numLock), 0);
    // X compares the lock bits too when it matches a grab, so a grab for plain Ctrl+Alt+A alone
    // would miss the key in each of these three states.
    for (const QStringList &locks :
         {QStringList{"Num_Lock"}, QStringList{"Caps_Lock"}, QStringList{"Num_Lock", "Caps_Lock"}}) {
        SCOPED_TRACE(locks.join(' ').toStdString());
        LocksOn on(locks);
        EXPECT_EQ(pressesOf({"ctrl+alt+a"}), QList<quint32>{1});
    }
}

TEST_F(X11HotKeysTest, ACombinationAnotherClientHoldsIsRefused)
{
    {
        ForeignGrab held(KEY_B, XCB_MOD_MASK_CONTROL | keyboard->mask(X11Keyboard::alt));
        // The server lets only one client grab a given key with given modifiers, so this add has
        // to report the refusal.
        EXPECT_FALSE(hotkeys->add(2, keyB, ctrlAlt));
        EXPECT_TRUE(hotkeys->add(3, keyB, alt)); // another combination of the same key
        EXPECT_TRUE(pressesOf({"ctrl+alt+b"}).isEmpty());
    }
    EXPECT_TRUE(hotkeys->add(2, keyB, ctrlAlt)); // given up with the client
    EXPECT_EQ(pressesOf({"ctrl+alt+b"}), QList<quint32>{2});
}

TEST_F(X11HotKeysTest, RemovingAKeyLeavesTheOthers)
{
    ASSERT_TRUE(hotkeys->add(1, keyA, ctrlAlt));
    ASSERT_TRUE(hotkeys->add(5, keyA, ctrlAlt)); // two actions stored with one combination
    ASSERT_TRUE(hotkeys->add(6, keyB, ctrlAlt));
    // Both ids fire from one press, in the order they were added.
    EXPECT_EQ(pressesOf({"ctrl+alt+a"}), (QList<quint32>{1, 5}));
    // Id 5 still needs the combination, so removing id 1 must not release the key.
    hotkeys->remove(1);
    EXPECT_EQ(pressesOf({"ctrl+alt+a"}), QList<quint32>{5});
    hotkeys->remove(5);
    EXPECT_EQ(pressesOf({"ctrl+alt+a", "ctrl+alt+b"}), QList<quint32>{6});

    ASSERT_TRUE(hotkeys->add(6, keyA, ctrlAlt)); // registering again replaces
    // Ctrl+Alt+B was the old combination of id 6. A single 6 from the two presses shows that the
    // old one is gone and the new one works.
    EXPECT_EQ(pressesOf({"ctrl+alt+b", "ctrl+alt+a"}), QList<quint32>{6});
}

TEST_F(X11HotKeysTest, GrabsFollowAModifierMapChange)
{
    ASSERT_TRUE(hotkeys->add(1, keyA, ctrlAlt));
    // Moves Num Lock from modifier 2 (mask 16) to modifier 3 (mask 32). Grabs still made for mask
    // 16 would miss a press with Num Lock on.
    waitForKeyboardChange("xmodmap", {"-e", "remove mod2 = Num_Lock", "-e", "add mod3 = Num_Lock"});
    EXPECT_EQ(keyboard->mask(X11Keyboard::numLock), XCB_MOD_MASK_3);
    {
        LocksOn on({"Num_Lock"});
        EXPECT_EQ(pressesOf({"ctrl+alt+a"}), QList<quint32>{1});
    }
    waitForKeyboardChange("xmodmap", {"-e", "remove mod3 = Num_Lock", "-e", "add mod2 = Num_Lock"});
    EXPECT_EQ(keyboard->mask(X11Keyboard::numLock), XCB_MOD_MASK_2);
}

TEST_F(X11HotKeysTest, KeyLabelsFollowTheServersLayout)
{
    ASSERT_TRUE(Keymap::current());
    // X keycodes are the kernel's key codes plus 8: KEY_Z is 44, so this asks about keycode 52.
    // The German layout types y there.
    EXPECT_EQ(Keymap::current()->characters(KEY_Z + 8), "z");
    waitForKeyboardChange("setxkbmap", {"de"});
    EXPECT_EQ(Keymap::current()->characters(KEY_Z + 8), "y");
    waitForKeyboardChange("setxkbmap", {"us"});
    EXPECT_EQ(Keymap::current()->characters(KEY_Z + 8), "z");
}

// A hot key is its keysym: a new keyboard map puts the grab on the key that now types it.
TEST_F(X11HotKeysTest, AGrabMovesWithItsKeysymToANewLayout)
{
    ASSERT_TRUE(hotkeys->add(1, XKB_KEY_z, ctrlAlt));
    waitForKeyboardChange("setxkbmap", {"de"});
    EXPECT_EQ(pressesOf({"ctrl+alt+z"}), QList<quint32>{1}); // the key of the US Y
    // This now presses keycode 52, which had the grab under the US layout, so silence shows that
    // the old grab was released.
    EXPECT_TRUE(pressesOf({"ctrl+alt+y"}).isEmpty());
    waitForKeyboardChange("setxkbmap", {"us"});
    EXPECT_EQ(pressesOf({"ctrl+alt+z"}), QList<quint32>{1});
}

TEST_F(X11HotKeysTest, OnlyRealPressesCountAndAHeldKeyFiresOnce)
{
    ASSERT_TRUE(hotkeys->add(1, keyA, ctrlAlt));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(keyboard->connection())).data->root;
    const uint16_t ctrlAltMask = XCB_MOD_MASK_CONTROL | keyboard->mask(X11Keyboard::alt);
    // The rows share one X11HotKeys and depend on their order. The press at 100 marks the key as
    // held, so the one at 133 is handled but does not fire. Without detectable repeats the server
    // sends a release and a press with the same time, here 200, and that press is a repeat too.
    // The release at 300 ends the hold, so the one at 310 is not handled and the press at 400
    // fires again.
    const struct {
        const char *name;
        // The 0x80 bit marks an event that a client made with SendEvent.
        uint8_t type;
        xcb_timestamp_t time;
        uint16_t state;
        xcb_window_t window; // 0: the root
        bool handled;
        bool fires;
    } events[] = {
        {"sent by a client", XCB_KEY_PRESS | 0x80, 10, ctrlAltMask, 0, false, false},
        {"to another window", XCB_KEY_PRESS, 20, ctrlAltMask, 1, false, false},
        {"other modifiers", XCB_KEY_PRESS, 30, uint16_t(ctrlAltMask | XCB_MOD_MASK_SHIFT), 0, false, false},
        {"press", XCB_KEY_PRESS, 100, ctrlAltMask, 0, true, true},
        {"repeat", XCB_KEY_PRESS, 133, ctrlAltMask, 0, true, false},
        {"release", XCB_KEY_RELEASE, 200, ctrlAltMask, 0, true, false},
        {"repeat without detectable repeats", XCB_KEY_PRESS, 200, ctrlAltMask, 0, true, false},
        {"release", XCB_KEY_RELEASE, 300, ctrlAltMask, 0, true, false},
        {"release again", XCB_KEY_RELEASE, 310, ctrlAltMask, 0, false, false},
        {"press with NumLock on", XCB_KEY_PRESS, 400, uint16_t(ctrlAltMask | keyboard->mask(X11Keyboard::numLock)), 0,
         true, true},
    };
    for (const auto &e : events) {
        SCOPED_TRACE(e.name);
        pressed.clear();
        xcb_key_press_event_t event{};
        event.response_type = e.type;
        event.detail = xcb_keycode_t(KEY_A + 8);
        event.time = e.time;
        event.root = root;
        event.event = e.window ? e.window : root;
        event.state = e.state;
        EXPECT_EQ(hotkeys->nativeEventFilter("xcb_generic_event_t", &event, nullptr), e.handled);
        EXPECT_TRUE(pressed.isEmpty()); // never from inside the event dispatch
        // The id reaches onPressed from the event loop, so one turn is needed before looking at
        // the list.
        QCoreApplication::processEvents();
        EXPECT_TRUE(e.fires ? pressed == QList<quint32>{1} : pressed.isEmpty());
    }
}

TEST_F(X11HotKeysTest, ATrialGrabFindsAnotherClientsCombinationAndGivesItBack)
{
    {
        ForeignGrab held(KEY_S, XCB_MOD_MASK_CONTROL | keyboard->mask(X11Keyboard::alt));
        EXPECT_TRUE(hotkeys->isTakenElsewhere(keyS, ctrlAlt));
        EXPECT_FALSE(hotkeys->isTakenElsewhere(keyS, alt));
    }
    // Free once the server has seen the other client go.
    QDeadlineTimer serverSawIt(2000);
    // The server notices a closed connection in its own time, so ask again for up to two seconds.
    while (hotkeys->isTakenElsewhere(keyS, ctrlAlt) && !serverSawIt.hasExpired())
        QCoreApplication::processEvents();
    EXPECT_FALSE(hotkeys->isTakenElsewhere(keyS, ctrlAlt));
    // SetUp registered this one as the marker, and a grab of our own does not count as taken.
    EXPECT_FALSE(hotkeys->isTakenElsewhere(keyM, ctrlAlt)); // our own
    ForeignGrab after(KEY_S, XCB_MOD_MASK_CONTROL | keyboard->mask(X11Keyboard::alt)); // the trial let it go
}
