#include "Shortcuts/Hotkeys.h"
#include "FakeGlobalHotKeys.h"
#include "Shortcuts/KeyCodeMap.h"

#include <gtest/gtest.h>

using namespace KeyCodeMap;

namespace {

class HotkeysTest : public ::testing::Test {
protected:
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
    ASSERT_TRUE(hotkeys->registerShortcut(Shortcut(0, option, "A"), CaptureAction::quickCopy));
    ASSERT_TRUE(hotkeys->registerShortcut(Shortcut(1, option, "S"), CaptureAction::quickCopy));
    EXPECT_FALSE(system.press(0, option));
    EXPECT_TRUE(system.press(1, option));
    EXPECT_EQ(actions, QList<CaptureAction>{CaptureAction::quickCopy});
}

TEST_F(HotkeysTest, ARefusedCombinationLeavesTheActionWithoutAKey)
{
    system.heldElsewhere.insert({1, option});
    ASSERT_TRUE(hotkeys->registerShortcut(Shortcut(0, option, "A"), CaptureAction::quickCopy));
    EXPECT_FALSE(hotkeys->registerShortcut(Shortcut(1, option, "S"), CaptureAction::quickCopy));
    EXPECT_FALSE(system.press(0, option));
    EXPECT_TRUE(hotkeys->registerShortcut(Shortcut(2, option, "D"), CaptureAction::quickPin));
}

TEST_F(HotkeysTest, EscapeOutlivesUnregisterAll)
{
    ASSERT_TRUE(hotkeys->registerShortcut(Shortcut(0, option, "A"), CaptureAction::quickCopy));
    ASSERT_TRUE(hotkeys->registerEscape());
    EXPECT_EQ(system.combinationOf(Hotkeys::escapeId), FakeGlobalHotKeys::Combination(53, 0));
    hotkeys->unregisterAll();
    EXPECT_FALSE(system.press(0, option));
    EXPECT_TRUE(system.press(53, 0));
    EXPECT_EQ(escapes, 1);
    EXPECT_TRUE(actions.isEmpty());
}

TEST_F(HotkeysTest, EscapeIsRegisteredOnce)
{
    EXPECT_TRUE(hotkeys->registerEscape());
    EXPECT_TRUE(hotkeys->registerEscape());
    EXPECT_EQ(system.adds, 1);
    EXPECT_TRUE(hotkeys->isEscapeRegistered());
    hotkeys->unregisterEscape();
    EXPECT_FALSE(hotkeys->isEscapeRegistered());
    EXPECT_FALSE(system.press(53, 0));
}

TEST_F(HotkeysTest, AnUnknownIdentifierIsNotHandled)
{
    system.onPressed(99);
    system.onPressed(0);
    EXPECT_TRUE(actions.isEmpty());
    EXPECT_EQ(escapes, 0);
}

TEST_F(HotkeysTest, NothingArrivesAfterTheOwnerIsGone)
{
    ASSERT_TRUE(hotkeys->registerShortcut(Shortcut(0, option, "A"), CaptureAction::quickCopy));
    hotkeys.reset();
    EXPECT_TRUE(system.registered.empty());
    EXPECT_FALSE(system.onPressed);
}

TEST_F(HotkeysTest, WithoutHotKeysEveryRegistrationFails)
{
    system.available = false;
    EXPECT_FALSE(hotkeys->registerShortcut(Shortcut(0, option, "A"), CaptureAction::quickCopy));
    EXPECT_FALSE(hotkeys->registerEscape());
    EXPECT_FALSE(hotkeys->isEscapeRegistered());
}
