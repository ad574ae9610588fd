/*
 * Checks the shortcut value by itself: what a key press becomes on different layouts, which
 * combinations are refused, and how one is written, displayed, given to a menu or read from the
 * older numeric form. Most tests loop over a table of inputs and expected results. The text form
 * ties them together: it names the keysym and reads back to the same shortcut, while a label is
 * only for the eye and can be the same for two keys. Presses are built from a layout name, a Linux
 * input code and modifiers, so no real keyboard is involved.
 */
#include "Shortcuts/Shortcut.h"
#include "Layouts.h"
#include "Shortcuts/NumericShortcutForm.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <nlohmann/json.hpp>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier, alt = Qt::AltModifier, shift = Qt::ShiftModifier,
                                super = Qt::MetaModifier;

} // namespace

TEST(Shortcut, LabelsAndTextFromAKeyPressOnUsAndGermanLayouts)
{
    // A missing label means that the press gives no shortcut at all. Letters follow the layout and
    // not the place of the key, so the same input code gives different shortcuts on the US and
    // German layouts.
    const struct {
        const char *layout;
        int inputCode;
        Qt::KeyboardModifiers modifiers;
        std::optional<QString> label;
        const char *text;
    } cases[] = {
        {"us", KEY_A, alt, "A", "Alt+A"},
        {"us", KEY_A, super, "A", "Super+A"},
        {"us", KEY_A, ctrl, "A", "Ctrl+A"},
        {"us", KEY_A, shift, std::nullopt, ""}, // Shift alone is no shortcut
        {"us", KEY_A, {}, std::nullopt, ""},
        {"us", KEY_1, alt, "1", "Alt+1"},
        {"de", KEY_1, alt | shift, "1", "Alt+Shift+1"}, // digits keep their label under Shift and on any layout
        {"fr", KEY_1, alt, "1", "Alt+1"}, // the key types & on AZERTY
        {"us", KEY_KP1, alt, "1", "Alt+KP_1"}, // keypad 1: the character it types
        {"us", KEY_SPACE, alt, "空格", "Alt+space"},
        {"us", KEY_F1, ctrl, "F1", "Ctrl+F1"},
        {"us", KEY_UP, super, "↑", "Super+Up"},
        {"us", KEY_ESC, ctrl, std::nullopt, ""},
        {"us", KEY_INSERT, ctrl, std::nullopt, ""}, // types nothing
        {"us", KEY_NUMLOCK, ctrl, std::nullopt, ""},
        {"de", KEY_Z, alt, "Y", "Alt+Y"}, // the US Z place
        {"de", KEY_Y, alt, "Z", "Alt+Z"},
        {"de", KEY_SEMICOLON, alt, "Ö", "Alt+odiaeresis"},
        {"us", KEY_SEMICOLON, alt, ";", "Alt+semicolon"},
        {"fr", KEY_Q, alt, "A", "Alt+A"}, // the US Q place
        {"ru", KEY_T, alt, "\u0415", "Alt+Cyrillic_ie"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + std::to_string(c.inputCode));
        const std::optional<Shortcut> s = Shortcut::fromKeyPress(press(c.layout, c.inputCode, c.modifiers));
        // Asserted because the label is dereferenced below: a shortcut where none is expected must
        // stop the test here.
        ASSERT_EQ(s.has_value(), c.label.has_value());
        if (s) {
            EXPECT_EQ(s->key(), *c.label);
            EXPECT_EQ(s->modifiers(), c.modifiers);
            EXPECT_EQ(s->text(), QString::fromUtf8(c.text));
            // Keypad 1 and the digit 1 share the label "1", so only the text, with KP_1 for the
            // keypad, can bring back the right key.
            EXPECT_EQ(Shortcut::fromText(s->text()), s);
        }
    }
}

TEST(Shortcut, KeepsOnlyTheFourModifiers)
{
    // Key events can carry these two extra flags. If they were kept, the shortcut would not equal
    // the same combination without them.
    const std::optional<Shortcut> s =
        Shortcut::fromKeyPress(press("us", KEY_A, alt | Qt::KeypadModifier | Qt::GroupSwitchModifier));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->modifiers(), alt);
    // Minus one sets every bit, and just the four known modifiers remain.
    EXPECT_EQ(Shortcut(XKB_KEY_a, Qt::KeyboardModifiers::fromInt(-1)).modifiers(), ctrl | alt | shift | super);
    EXPECT_EQ(Shortcut(XKB_KEY_A, alt), Shortcut(XKB_KEY_a, alt)); // a letter is its key
}

TEST(Shortcut, StandardApplicationShortcutsAreRefused)
{
    // The Russian layout types none of the Latin letters, so there a key is judged by its US
    // place. Cyrillic_shorti sits on the US Q place, so Ctrl with it counts as Ctrl+Q.
    const Keymap &us = layout("us"), &ru = layout("ru");
    // Ctrl must be the only modifier: Ctrl+Shift+Q and Alt+Q are both allowed. Without a keymap
    // just the keysym is judged, so Ctrl+A is still refused, while Cyrillic_shorti, whose place is
    // then unknown, is not.
    const struct {
        quint32 keysym;
        Qt::KeyboardModifiers modifiers;
        const Keymap *keymap;
        bool standard;
    } cases[] = {
        {XKB_KEY_q, ctrl, &us, true},
        {XKB_KEY_w, ctrl, &us, true},
        {XKB_KEY_c, ctrl, &us, true},
        {XKB_KEY_v, ctrl, &us, true},
        {XKB_KEY_x, ctrl, &us, true},
        {XKB_KEY_a, ctrl, &us, true},
        {XKB_KEY_z, ctrl, &us, true},
        {XKB_KEY_h, ctrl, &us, true},
        {XKB_KEY_m, ctrl, &us, true},
        {XKB_KEY_comma, ctrl, &us, true},
        {XKB_KEY_q, ctrl | shift, &us, false},
        {XKB_KEY_q, alt, &us, false},
        {XKB_KEY_s, ctrl, &us, false},
        {XKB_KEY_a, ctrl, nullptr, true}, // by the letter it types
        {XKB_KEY_Cyrillic_shorti, ctrl, &ru, true}, // the US Q place
        {XKB_KEY_Cyrillic_be, ctrl, &ru, true}, // the US comma place
        {XKB_KEY_Cyrillic_ve, ctrl, &ru, false}, // the US D place
        {XKB_KEY_Cyrillic_shorti, ctrl, nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.keysym));
        EXPECT_EQ(Shortcut(c.keysym, c.modifiers).isStandardAppShortcut(c.keymap), c.standard);
    }
}

TEST(Shortcut, DisplayAndText)
{
    // Modifiers come out in the fixed order Super, Ctrl, Alt, Shift. Display and text part ways
    // where the keysym name reads badly, as with PgUp for Prior. The text keeps Return and
    // KP_Enter apart, as they are different keys.
    const struct {
        Shortcut shortcut;
        const char *display;
        const char *text;
    } cases[] = {
        {Shortcut(XKB_KEY_s, alt), "Alt+S", "Alt+S"},
        {Shortcut(XKB_KEY_F5, super | shift), "Super+Shift+F5", "Super+Shift+F5"},
        {Shortcut(XKB_KEY_7, shift | ctrl), "Ctrl+Shift+7", "Ctrl+Shift+7"},
        {Shortcut(XKB_KEY_a, super | ctrl | alt | shift), "Super+Ctrl+Alt+Shift+A", "Super+Ctrl+Alt+Shift+A"},
        {Shortcut(XKB_KEY_space, alt), "Alt+空格", "Alt+space"},
        {Shortcut(XKB_KEY_Up, alt), "Alt+Up", "Alt+Up"},
        {Shortcut(XKB_KEY_Prior, alt), "Alt+PgUp", "Alt+Prior"},
        {Shortcut(XKB_KEY_Return, ctrl), "Ctrl+Return", "Ctrl+Return"},
        {Shortcut(XKB_KEY_KP_Enter, ctrl), "Ctrl+Enter", "Ctrl+KP_Enter"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.shortcut.display(), QString::fromUtf8(c.display));
        EXPECT_EQ(c.shortcut.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(Shortcut::fromText(c.shortcut.text()), c.shortcut) << c.text;
    }
}

TEST(Shortcut, TextAsAUserMightWriteIt)
{
    // Reading is looser than writing: letter case, blanks around the parts and the order of the
    // modifiers do not matter, so a hand-edited settings file still loads.
    EXPECT_EQ(Shortcut::fromText(u"ctrl+alt+a"), Shortcut(XKB_KEY_a, ctrl | alt));
    EXPECT_EQ(Shortcut::fromText(u" Super + Return "), Shortcut(XKB_KEY_Return, super));
    // The capital in the name does not select the upper-case keysym, since a letter stands for its
    // key.
    EXPECT_EQ(Shortcut::fromText(u"Alt+Odiaeresis"), Shortcut(XKB_KEY_odiaeresis, alt));
    EXPECT_EQ(Shortcut::fromText(u"Shift+Alt+f12"), Shortcut(XKB_KEY_F12, alt | shift));
    // Refused are a missing key, a missing Ctrl, Alt or Super, an unknown name, a second key, and
    // keys that cannot be recorded, such as Escape. The plus sign only separates, so "Alt++" has
    // empty parts. A letter outside ASCII has to be given by its keysym name.
    for (const char16_t *bad : {u"", u"A", u"Shift+A", u"Alt+", u"Alt++", u"+A", u"Alt+NoSuchKey", u"Hyper+A",
                                u"Alt+Escape", u"Alt+A+B", u"Alt+Insert", u"Alt+\u00e4"}) {
        EXPECT_FALSE(Shortcut::fromText(bad)) << QString::fromUtf16(bad).toStdString();
    }
}

TEST(Shortcut, MenuKeyEquivalents)
{
    // Qt names letter keys by their upper-case code point, so odiaeresis becomes Ö and not ö. It
    // also has separate keys for the main Return and the keypad Enter, and KP_Enter must map to
    // the latter. Escape gives no menu key.
    const struct {
        quint32 keysym;
        std::optional<QKeySequence> key;
    } cases[] = {
        {XKB_KEY_F13, QKeySequence(Qt::ALT | Qt::Key_F13)},
        {XKB_KEY_F20, QKeySequence(Qt::ALT | Qt::Key_F20)},
        {XKB_KEY_Escape, std::nullopt},
        {XKB_KEY_a, QKeySequence(Qt::ALT | Qt::Key_A)},
        {XKB_KEY_Up, QKeySequence(Qt::ALT | Qt::Key_Up)},
        {XKB_KEY_Next, QKeySequence(Qt::ALT | Qt::Key_PageDown)},
        {XKB_KEY_space, QKeySequence(Qt::ALT | Qt::Key_Space)},
        {XKB_KEY_KP_Enter, QKeySequence(Qt::ALT | Qt::Key_Enter)},
        {XKB_KEY_BackSpace, QKeySequence(Qt::ALT | Qt::Key_Backspace)},
        {XKB_KEY_odiaeresis, QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(u'Ö')))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keysym);
        EXPECT_EQ(Shortcut(c.keysym, alt).menuKey(), c.key);
    }
}

TEST(Shortcut, TheNumericFormOfOlderVersions)
{
    // The flags are added bits: 1179648 is 1048576 for Ctrl plus 131072 for Shift. Other bits are
    // dropped, as in 8912896, which is 8388608 plus the 524288 for Alt.
    const struct {
        // For letters the label decides, so key code 41 with Ö gives odiaeresis. The key code
        // still counts where a label is ambiguous: 83 with "1" is the keypad key, not the digit.
        const char *coded;
        // A missing field, a wrong type, a negative or fractional key code, or a label that names
        // no key gives nothing, never a partly filled shortcut.
        std::optional<Shortcut> shortcut;
    } cases[] = {
        {R"({"keyCode":0,"flags":524288,"key":"A"})", Shortcut(XKB_KEY_a, alt)},
        {R"({"keyCode":26,"flags":1179648,"key":"7"})", Shortcut(XKB_KEY_7, ctrl | shift)},
        {R"({"keyCode":96,"flags":393216,"key":"F5"})", Shortcut(XKB_KEY_F5, super | shift)},
        {R"({"keyCode":49,"flags":524288,"key":"空格"})", Shortcut(XKB_KEY_space, alt)},
        {R"({"keyCode":126,"flags":524288,"key":"↑"})", Shortcut(XKB_KEY_Up, alt)},
        {R"({"keyCode":83,"flags":524288,"key":"1"})", Shortcut(XKB_KEY_KP_1, alt)}, // keypad 1
        {R"({"keyCode":76,"flags":524288,"key":"⌤"})", Shortcut(XKB_KEY_KP_Enter, alt)},
        {R"({"keyCode":41,"flags":524288,"key":"Ö"})", Shortcut(XKB_KEY_odiaeresis, alt)},
        {R"({"keyCode":17,"flags":524288,"key":"Е"})", Shortcut(XKB_KEY_Cyrillic_ie, alt)},
        {R"({"keyCode":0,"flags":8912896,"key":"A"})", Shortcut(XKB_KEY_a, alt)}, // Function dropped
        {R"({"keyCode":0,"flags":524288})", std::nullopt},
        {R"({"keyCode":0,"key":"A"})", std::nullopt},
        {R"({"flags":524288,"key":"A"})", std::nullopt},
        {R"({"keyCode":"0","flags":524288,"key":"A"})", std::nullopt},
        {R"({"keyCode":-1,"flags":524288,"key":"A"})", std::nullopt},
        {R"({"keyCode":0.5,"flags":524288,"key":"A"})", std::nullopt},
        {R"({"keyCode":0,"flags":524288,"key":7})", std::nullopt},
        {R"({"keyCode":0,"flags":524288,"key":null})", std::nullopt},
        {R"({"keyCode":0,"flags":524288,"key":"AB"})", std::nullopt},
        {R"([0,524288,"A"])", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumericShortcutForm::decode(nlohmann::json::parse(c.coded)), c.shortcut) << c.coded;
}

TEST(Shortcut, AnotherProgramsKeysAsTheyWouldBeRecorded)
{
    const Keymap &us = layout("us");
    // Layouts count from 0, so 1 makes the Russian one active. The pointer is held here because
    // the table below keeps only a raw one.
    const std::shared_ptr<const Keymap> russianActive = Keymap::fromNames("us,ru")->withLayout(1);
    // A null keymap would be dereferenced in the loop.
    ASSERT_TRUE(russianActive);
    // The key that types the keysym is found first, then recorded as a press of it would be. The
    // exclamation mark is on the 1 key, so it becomes Ctrl+1. With US and Russian loaded and
    // Russian active, a is found on the US layout and recorded as Cyrillic_ef, which that key
    // types now. A keysym on no key gives nothing.
    const struct {
        quint32 keysym;
        const Keymap *keymap;
        std::optional<Shortcut> recorded;
    } cases[] = {
        {XKB_KEY_A, &us, Shortcut(XKB_KEY_a, ctrl)},
        {XKB_KEY_exclam, &us, Shortcut(XKB_KEY_1, ctrl)}, // on the 1 key
        {XKB_KEY_KP_End, &us, Shortcut(XKB_KEY_KP_1, ctrl)},
        {XKB_KEY_Cyrillic_ef, &us, std::nullopt},
        {XKB_KEY_a, russianActive.get(), Shortcut(XKB_KEY_Cyrillic_ef, ctrl)}, // the key of another layout
        {XKB_KEY_1, &layout("fr"), Shortcut(XKB_KEY_1, ctrl)}, // the key types & there
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keysym);
        EXPECT_EQ(Shortcut::onKeyboard(c.keysym, ctrl, *c.keymap), c.recorded);
    }
}

TEST(Shortcut, ShortcutLetterOnAnyLayout)
{
    // Layouts with Latin letters give their own letter, so KEY_Y is z on the German one, while
    // Greek and Russian fall back to the US place. KEY_T on the Russian layout is therefore t
    // here, although a shortcut recorded from it is Cyrillic_ie. Digits hold on the French layout
    // and the keypad, and a function key has no letter.
    const struct {
        const char *layout;
        int inputCode;
        std::optional<QString> letter;
    } cases[] = {
        {"us", KEY_Z, "z"},   {"de", KEY_Y, "z"},   {"fr", KEY_Q, "a"},
        {"gr", KEY_C, "c"},   {"fr", KEY_1, "1"},   {"ru", KEY_T, "t"},
        {"us", KEY_KP0, "0"}, {"us", KEY_KP1, "1"}, {"us", KEY_F1, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + std::to_string(c.inputCode));
        EXPECT_EQ(press(c.layout, c.inputCode, ctrl).shortcutLetter(), c.letter);
    }
}
