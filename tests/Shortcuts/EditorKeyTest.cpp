/*
 * Checks the single-key bindings of the editor's commands: reading keys from stored text, matching
 * them against presses on different layouts, the table of commands, and loading, reassigning and
 * storing a whole set. The binding tests measure against EditorCommand::defaultKeys(), and a set
 * made by encode() must come back unchanged from load(). Commands with a fixed shortcut stay
 * outside the set and cannot be given a key.
 */
#include "Common/Symbols.h"
#include "Layouts.h"
#include "Shortcuts/EditorKeyBindings.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

namespace {

// Dereferences the result unchecked, so it may be called only with names that fromStored()
// accepts.
EditorKey key(const char *raw) { return *EditorKey::fromStored(QString::fromLatin1(raw)); }

// Builds a complete stored set from the defaults, with some keys changed and the commands in left
// taken out. Removal comes last, so a command named in both lists ends up missing.
QVariantMap defaultsExcept(std::initializer_list<std::pair<const char *, const char *>> changes,
                           std::initializer_list<const char *> left = {})
{
    QVariantMap stored = EditorKeyBindings::encode(EditorCommand::defaultKeys());
    for (const auto &[command, k] : changes)
        stored.insert(command, k);
    for (const char *command : left)
        stored.remove(command);
    return stored;
}

// The command must have an entry in the map; undo, for one, has no default key and cannot be
// looked up this way.
EditorKey bound(const EditorKeyMap &keys, EditorCommand command) { return *keys.constFind(command); }

} // namespace

TEST(EditorKey, StoredValuesAreReadExactly)
{
    EXPECT_EQ(EditorKey::fromStored("T")->rawValue(), "T");
    EXPECT_EQ(EditorKey::fromStored("space"), EditorKey::space());
    // Case counts: T, space and return are valid names, but t, Space and RETURN are refused and
    // not corrected.
    for (const char *refused : {"t", "Space", "11", "", "RETURN", "-"})
        EXPECT_FALSE(EditorKey::fromStored(refused)) << refused;
    // The count matches ten digits, 26 letters, space and return. Digits come in keyboard order,
    // with 0 after 9.
    ASSERT_EQ(EditorKey::options().size(), 38);
    EXPECT_EQ(EditorKey::options().front().rawValue(), "1");
    EXPECT_EQ(EditorKey::options()[9].rawValue(), "0");
    EXPECT_EQ(EditorKey::options().back(), EditorKey::returnKey());
    EXPECT_EQ(EditorKey::space().display(), "空格");
    EXPECT_EQ(EditorKey::returnKey().display(), "Return");
    EXPECT_EQ(key("Q").display(), "Q");
}

TEST(EditorKey, MatchesTheSameKeyOnAnyLayout)
{
    // Digits go by position, so the 1 key matches on a French layout, where it types another
    // character unshifted, and the keypad counts as well. Letters follow what a Latin layout
    // types: the French key at KEY_Q types a and matches A, while KEY_A does not. Russian and
    // Greek keys type no Latin letters, so there the position decides.
    const struct {
        const char *layout;
        int inputCode;
        const char *key;
        bool matches;
    } cases[] = {
        {"us", KEY_1, "1", true},         {"us", KEY_KP1, "1", true},        {"us", KEY_2, "1", false},
        {"fr", KEY_1, "1", true},         {"us", KEY_ENTER, "return", true}, {"us", KEY_KPENTER, "return", true},
        {"us", KEY_SPACE, "space", true}, {"us", KEY_TAB, "space", false},   {"us", KEY_T, "T", true},
        {"fr", KEY_Q, "A", true},         {"fr", KEY_A, "A", false},         {"ru", KEY_T, "T", true},
        {"ru", KEY_A, "T", false},        {"de", KEY_Z, "Y", true},          {"de", KEY_Y, "Y", false},
        {"gr", KEY_C, "C", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + std::to_string(c.inputCode) + " " + c.key);
        EXPECT_EQ(key(c.key).matches(press(c.layout, c.inputCode)), c.matches);
    }
}

TEST(EditorCommand, Table)
{
    EXPECT_EQ(EditorCommand::allCases().size(), 20);
    const std::optional<EditorCommand> copy = EditorCommand::fromRawValue("copyCommand");
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, EditorCommand::copyCommand);
    EXPECT_EQ(copy->fixedShortcut(), "Ctrl+C");
    EXPECT_EQ(copy->title(), "拷贝");
    EXPECT_FALSE(EditorCommand::fromRawValue("paste"));
    EXPECT_EQ(EditorCommand(EditorCommand::cancel).fixedShortcut(), "Esc");

    const QList<EditorCommand> configurable = EditorCommand::configurable();
    EXPECT_EQ(configurable.size(), 16);
    // These four have a fixed shortcut and no default key, which leaves 20 - 4 = 16 commands to
    // configure.
    for (EditorCommand c :
         {EditorCommand::undo, EditorCommand::cancel, EditorCommand::copyCommand, EditorCommand::saveAs}) {
        EXPECT_FALSE(configurable.contains(c)) << c.rawValue().toStdString();
        EXPECT_FALSE(c.defaultKey());
        EXPECT_TRUE(c.fixedShortcut());
    }
    EXPECT_EQ(bound(EditorCommand::defaultKeys(), EditorCommand::saveFile), EditorKey::space());
    EXPECT_EQ(bound(EditorCommand::defaultKeys(), EditorCommand::pin), key("T"));
}

TEST(EditorKeyBindings, Loading)
{
    const EditorKeyMap defaults = EditorCommand::defaultKeys();
    // A command missing from the stored set keeps its default unless a stored binding has taken
    // that key. With only rectangle stored, on 2, ellipse loses 2 and gets the 1 that rectangle
    // gave up. With pin on O, ocr gets 0, not the T that pin left. A set that itself binds 2 twice
    // is a different matter: the defaults come back without a notice. The unknown command paste is
    // ignored, so its P does not clash with pin's.
    const struct {
        const char *name;
        QVariant stored;
        std::map<EditorCommand::Value, const char *> moved; // bindings that differ from the defaults
        std::optional<QString> notice;
    } cases[] = {
        {"nothing stored", QVariant(), {}, std::nullopt},
        {"not a dictionary", QVariant("rectangle"), {}, std::nullopt},
        {"a value that is not a text", QVariantMap{{"rectangle", 2}, {"ellipse", "1"}}, {}, std::nullopt},
        {"ocr missing, its O taken by pin",
         defaultsExcept({{"pin", "O"}}, {"ocr"}),
         {{EditorCommand::pin, "O"}, {EditorCommand::ocr, "0"}},
         "按键 O 已被占用：「识别文字」改用 0，可在设置中修改"},
        {"only rectangle, on ellipse's key",
         QVariantMap{{"rectangle", "2"}},
         {{EditorCommand::rectangle, "2"}, {EditorCommand::ellipse, "1"}},
         "按键 2 已被占用：「椭圆」改用 1，可在设置中修改"},
        {"one key bound twice", defaultsExcept({{"rectangle", "2"}}), {}, std::nullopt},
        {"an unknown key name", QVariantMap{{"rectangle", "x"}}, {}, std::nullopt},
        {"an unknown command", QVariantMap{{"paste", "P"}, {"pin", "P"}}, {{EditorCommand::pin, "P"}}, std::nullopt},
        {"two moved",
         QVariantMap{{"rectangle", "2"}, {"line", "4"}},
         {{EditorCommand::rectangle, "2"},
          {EditorCommand::ellipse, "1"},
          {EditorCommand::line, "4"},
          {EditorCommand::arrow, "3"}},
         "按键 2、4 已被占用：「椭圆」改用 1，「箭头」改用 3，可在设置中修改"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const EditorKeyBindings::Loaded loaded = EditorKeyBindings::load(c.stored);
        EditorKeyMap expected = defaults;
        for (const auto &[command, k] : c.moved)
            expected.insert(command, key(k));
        EXPECT_EQ(loaded.keys, expected);
        EXPECT_EQ(loaded.toastMessage, c.notice);
        // Saving is asked for only when a command had to move. Unusable stored values fall back to
        // the defaults silently.
        EXPECT_EQ(loaded.needsSave, c.notice.has_value());
    }
}

TEST(EditorKeyBindings, AssignmentSwapsKeys)
{
    EditorKeyMap keys = EditorCommand::defaultKeys();
    // T belongs to pin by default, so the two commands trade keys and pin receives rectangle's 1.
    // No command is left without a key.
    EXPECT_TRUE(EditorKeyBindings::assign(keys, key("T"), EditorCommand::rectangle));
    EXPECT_EQ(bound(keys, EditorCommand::rectangle), key("T"));
    EXPECT_EQ(bound(keys, EditorCommand::pin), key("1"));

    const EditorKeyMap before = keys;
    // Both calls are refused and must leave the map untouched: undo cannot be configured, and
    // rectangle already has T.
    EXPECT_FALSE(EditorKeyBindings::assign(keys, key("Q"), EditorCommand::undo));
    EXPECT_FALSE(EditorKeyBindings::assign(keys, key("T"), EditorCommand::rectangle));
    EXPECT_EQ(keys, before);

    EXPECT_TRUE(EditorKeyBindings::assign(keys, key("Q"), EditorCommand::ocr)); // a free key: no swap
    EXPECT_EQ(bound(keys, EditorCommand::ocr), key("Q"));
    // With no command to swap with, the O that ocr gave up is simply free again.
    EXPECT_FALSE(keys.values().contains(key("O")));
}

TEST(EditorKeyBindings, StoredFormHasEveryConfigurableCommand)
{
    const QVariantMap stored = EditorKeyBindings::encode(EditorCommand::defaultKeys());
    EXPECT_EQ(stored.size(), 16);
    EXPECT_EQ(stored.value("saveFile"), "space");
    // This is the configurable copy command, separate from copyCommand with its fixed Ctrl+C,
    // which is not stored.
    EXPECT_EQ(stored.value("copy"), "return");
    EXPECT_EQ(EditorKeyBindings::load(stored).keys, EditorCommand::defaultKeys());
}

TEST(EditorCommand, EverySymbolIsInTheAppsIconSet)
{
    // Symbols are looked up by name, so a misspelt one would not stop the build; a failure prints
    // the command and its symbol.
    for (EditorCommand c : EditorCommand::allCases())
        EXPECT_TRUE(Symbols::isKnown(c.symbol())) << c.rawValue().toStdString() << " " << c.symbol().toStdString();
}
