#include "Shortcuts/Shortcut.h"
#include "Layouts.h"
#include "Shortcuts/KeyCodeMap.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace KeyCodeMap;

TEST(Shortcut, LabelsFromAKeyPressOnUsAndGermanLayouts)
{
    const struct {
        const char *layout;
        quint32 keyCode;
        quint32 flags;
        std::optional<QString> label;
    } cases[] = {
        {"us", 0, option, "A"},
        {"us", 0, control, "A"},
        {"us", 0, command, "A"},
        {"us", 0, shift, std::nullopt}, // Shift alone is no shortcut
        {"us", 0, 0, std::nullopt},
        {"us", 18, option, "1"},
        {"de", 18, option | shift, "1"}, // digits keep their label under Shift and on any layout
        {"fr", 18, option, "1"}, // the key types & on AZERTY
        {"us", 83, option, "1"}, // keypad 1: the character it types
        {"us", 49, option, "空格"},
        {"us", 122, command, "F1"},
        {"us", 126, control, "↑"},
        {"us", 53, command, std::nullopt}, // Escape
        {"us", 114, command, std::nullopt}, // Help (Insert) types nothing
        {"us", 71, command, std::nullopt}, // Clear (NumLock)
        {"de", 6, option, "Y"}, // the US Z position
        {"de", 16, option, "Z"},
        {"de", 41, option, "Ö"},
        {"us", 41, option, ";"},
        {"fr", 12, option, "A"}, // the US Q position
        {"ru", 17, option, "\u0415"}, // Cyrillic Ie
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + std::to_string(c.keyCode));
        const std::optional<Shortcut> s = Shortcut::fromKeyPress(press(c.layout, c.keyCode, c.flags));
        ASSERT_EQ(s.has_value(), c.label.has_value());
        if (s) {
            EXPECT_EQ(s->key(), *c.label);
            EXPECT_EQ(s->keyCode(), c.keyCode);
            EXPECT_EQ(s->flags(), c.flags);
        }
    }
}

TEST(Shortcut, KeepsOnlyTheFourModifiers)
{
    const std::optional<Shortcut> s = Shortcut::fromKeyPress(press("us", 0, capsLock | function | numericPad | option));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->flags(), quint32(option));
    EXPECT_EQ(Shortcut(0, 0xFFFFFFFF, "A").flags(), modifierMask);
}

TEST(Shortcut, StandardApplicationShortcutsAreRefused)
{
    const struct {
        quint32 keyCode;
        quint32 flags;
        const char *label;
        bool standard;
    } cases[] = {
        {12, command, "Q", true}, {13, command, "W", true}, {8, command, "C", true},           {9, command, "V", true},
        {7, command, "X", true},  {0, command, "A", true},  {6, command, "Z", true},           {4, command, "H", true},
        {46, command, "M", true}, {43, command, ",", true}, {12, command | shift, "Q", false}, {12, option, "Q", false},
        {1, command, "S", false}, {12, command, "A", true}, // AZERTY: the key that types a is Ctrl+A there
        {16, command, "Z", true}, // QWERTZ: Ctrl+Z is undo where z is typed
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Shortcut(c.keyCode, c.flags, c.label).isStandardAppShortcut(), c.standard);
    }
}

TEST(Shortcut, DisplayAndCarbonModifiers)
{
    const struct {
        Shortcut shortcut;
        const char *display;
        quint32 carbon;
    } cases[] = {
        {Shortcut(1, option, "S"), "Alt+S", 0x800},
        {Shortcut(96, control | shift, "F5"), "Super+Shift+F5", 0x1200},
        {Shortcut(26, shift | command, "7"), "Ctrl+Shift+7", 0x300},
        {Shortcut(0, control | option | shift | command, "A"), "Super+Ctrl+Alt+Shift+A", 0x1B00},
        {Shortcut(49, option, "空格"), "Alt+空格", 0x800},
        {Shortcut(126, option, "↑"), "Alt+Up", 0x800},
        {Shortcut(116, option, "⇞"), "Alt+PgUp", 0x800},
        {Shortcut(36, command, "↩"), "Ctrl+Return", 0x100},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.shortcut.display(), QString::fromUtf8(c.display));
        EXPECT_EQ(c.shortcut.carbonFlags(), c.carbon) << c.display;
    }
}

TEST(Shortcut, MenuKeyEquivalents)
{
    const struct {
        const char *label;
        std::optional<QKeySequence> key;
    } cases[] = {
        {"F13", QKeySequence(Qt::ALT | Qt::Key_F13)},
        {"F20", QKeySequence(Qt::ALT | Qt::Key_F20)},
        {"F21", std::nullopt},
        {"Fx", std::nullopt},
        {"A", QKeySequence(Qt::ALT | Qt::Key_A)},
        {"↑", QKeySequence(Qt::ALT | Qt::Key_Up)},
        {"⇟", QKeySequence(Qt::ALT | Qt::Key_PageDown)},
        {"空格", QKeySequence(Qt::ALT | Qt::Key_Space)},
        {"⌤", QKeySequence(Qt::ALT | Qt::Key_Enter)},
        {"⌫", QKeySequence(Qt::ALT | Qt::Key_Backspace)},
        {"Ö", QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(u'Ö')))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Shortcut(0, option, QString::fromUtf8(c.label)).menuKey(), c.key);
    }
}

TEST(Shortcut, CodedForm)
{
    const Shortcut s(0, option, "A");
    EXPECT_EQ(s.toJson(), nlohmann::json::parse(R"({"keyCode":0,"flags":524288,"key":"A"})"));
    EXPECT_EQ(Shortcut::fromJson(s.toJson()), s);

    for (const char *bad :
         {R"({"keyCode":0,"flags":524288})", R"({"keyCode":0,"key":"A"})", R"({"flags":524288,"key":"A"})",
          R"({"keyCode":"0","flags":524288,"key":"A"})", R"({"keyCode":-1,"flags":524288,"key":"A"})",
          R"({"keyCode":0.5,"flags":524288,"key":"A"})", R"({"keyCode":0,"flags":524288,"key":7})",
          R"({"keyCode":0,"flags":524288,"key":null})", R"([0,524288,"A"])"}) {
        EXPECT_FALSE(Shortcut::fromJson(nlohmann::json::parse(bad))) << bad;
    }
    const std::optional<Shortcut> extraBits =
        Shortcut::fromJson(nlohmann::json::parse(R"({"keyCode":0,"flags":8912896,"key":"A"})"));
    ASSERT_TRUE(extraBits);
    EXPECT_EQ(extraBits->flags(), quint32(option)); // Function and Option stored: only Option kept
}

TEST(Shortcut, ShortcutLetterOnAnyLayout)
{
    const struct {
        const char *layout;
        quint32 keyCode;
        std::optional<QString> letter;
    } cases[] = {
        {"us", 6, "z"},  {"de", 16, "z"}, {"fr", 12, "a"},           {"gr", 8, "c"}, {"fr", 18, "1"}, {"ru", 17, "t"},
        {"us", 82, "0"}, {"us", 83, "1"}, {"us", 122, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + std::to_string(c.keyCode));
        EXPECT_EQ(press(c.layout, c.keyCode, command).shortcutLetter(), c.letter);
    }
}
