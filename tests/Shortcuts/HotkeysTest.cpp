/*
 * Checks how Hotkeys ties key combinations to capture actions and to Escape, using a fake system
 * that keeps registrations in a map and delivers a press at once. The tests register through
 * Hotkeys, press on the fake, then read the fixture's list of actions and its count of escapes.
 * The fake's press() returns true only when a registered combination matches and a handler is set,
 * so its result also shows whether a key is still held.
 */
#include "Shortcuts/Hotkeys.h"
#include "FakeGlobalHotKeys.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

const Shortcut altA(XKB_KEY_a, Qt::AltModifier), altS(XKB_KEY_s, Qt::AltModifier), altD(XKB_KEY_d, Qt::AltModifier);
const Shortcut escape(XKB_KEY_Escape, Qt::NoModifier);

class HotkeysTest : public ::testing::Test {
protected:
    // Must outlive hotkeys, which withdraws its registrations and its handler from it when
    // destroyed; members are destroyed in reverse order.
    FakeGlobalHotKeys system;
    QList<CaptureAction> actions;
    int escapes = 0;
    std::unique_ptr<Hotkeys> hotkeys =
        std::make_unique<Hotkeys>(system, [this](CaptureAction a) { actions.append(a); });

    void SetUp() override
    {
        hotkeys->onEscape = [this] { ++escapes; };
    }
};

} // namespace

TEST_F(HotkeysTest, RegisteringAnActionAgainReplacesItsKey)
{
    ASSERT_TRUE(hotkeys->registerShortcut(altA, CaptureAction::quickCopy));
    ASSERT_TRUE(hotkeys->registerShortcut(altS, CaptureAction::quickCopy));
    EXPECT_FALSE(system.press(altA));
    EXPECT_TRUE(system.press(altS));
    EXPECT_EQ(actions, QList<CaptureAction>{CaptureAction::quickCopy});
}

TEST_F(HotkeysTest, ARefusedCombinationLeavesTheActionWithoutAKey)
{
    system.heldElsewhere.insert(altS);
    ASSERT_TRUE(hotkeys->registerShortcut(altA, CaptureAction::quickCopy));
    EXPECT_FALSE(hotkeys->registerShortcut(altS, CaptureAction::quickCopy));
    // The refusal does not bring the earlier key back: Alt+A was given up when Alt+S was tried.
    EXPECT_FALSE(system.press(altA));
    EXPECT_TRUE(hotkeys->registerShortcut(altD, CaptureAction::quickPin));
}

TEST_F(HotkeysTest, EscapeOutlivesUnregisterAll)
{
    ASSERT_TRUE(hotkeys->registerShortcut(altA, CaptureAction::quickCopy));
    ASSERT_TRUE(hotkeys->registerEscape());
    EXPECT_EQ(system.combinationOf(Hotkeys::escapeId), escape);
    hotkeys->unregisterAll();
    EXPECT_FALSE(system.press(altA));
    EXPECT_TRUE(system.press(escape));
    EXPECT_EQ(escapes, 1);
    EXPECT_TRUE(actions.isEmpty());
}

TEST_F(HotkeysTest, EscapeIsRegisteredOnce)
{
    EXPECT_TRUE(hotkeys->registerEscape());
    EXPECT_TRUE(hotkeys->registerEscape());
    // The fake counts refused attempts as well, so 1 after two calls means the second succeeded
    // without asking the system.
    EXPECT_EQ(system.adds, 1);
    EXPECT_TRUE(hotkeys->isEscapeRegistered());
    hotkeys->unregisterEscape();
    EXPECT_FALSE(hotkeys->isEscapeRegistered());
    EXPECT_FALSE(system.press(escape));
}

TEST_F(HotkeysTest, AnUnknownIdentifierIsNotHandled)
{
    // Calls the handler directly, since press() can deliver only identifiers that are registered.
    system.onPressed(99);
    system.onPressed(0);
    EXPECT_TRUE(actions.isEmpty());
    EXPECT_EQ(escapes, 0);
}

TEST_F(HotkeysTest, NothingArrivesAfterTheOwnerIsGone)
{
    ASSERT_TRUE(hotkeys->registerShortcut(altA, CaptureAction::quickCopy));
    hotkeys.reset();
    EXPECT_TRUE(system.registered.empty());
    EXPECT_FALSE(system.onPressed);
}

TEST_F(HotkeysTest, WithoutHotKeysEveryRegistrationFails)
{
    system.available = false;
    EXPECT_FALSE(hotkeys->registerShortcut(altA, CaptureAction::quickCopy));
    EXPECT_FALSE(hotkeys->registerEscape());
    EXPECT_FALSE(hotkeys->isEscapeRegistered());
}
