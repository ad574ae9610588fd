/*
 * Checks the parsers that turn each desktop's saved shortcuts into one common list, and the step
 * that turns such a list into combinations on a given keyboard layout. Single key notations come
 * first, then whole configurations for openbox, GNOME, KDE and Xfce, which actions() flattens into
 * text for comparison. The last test passes entries through combos() with US and German keymaps,
 * where keysyms become the shortcuts a recording would give.
 */
#include "Shortcuts/DesktopShortcuts.h"

#include "Shortcuts/Keymap.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

using DesktopShortcuts::Keys;

namespace {

constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier,
                                super = Qt::MetaModifier, none = Qt::NoModifier;

// Writes each entry as component/action/keysym/modifiers in list order, with the keysym in
// hexadecimal: closing a window with Alt+F4 in openbox reads Openbox/Close/ffc1/Alt+. An entry
// without an action shows as two slashes in a row.
QStringList actions(const QList<DesktopShortcut> &shortcuts)
{
    QStringList found;
    for (const DesktopShortcut &s : shortcuts)
        found << QStringLiteral("%1/%2/%3/%4")
                     .arg(s.component, s.action)
                     .arg(s.keysym, 0, 16)
                     .arg(Shortcut::modifierText(s.modifiers));
    return found;
}

} // namespace

TEST(DesktopShortcuts, EachDesktopsNotationOfKeys)
{
    using Parse = std::optional<Keys> (*)(QStringView);
    // A notation is refused as a whole when any part of it is unknown or missing: H- and <Hyper>
    // are not accepted as modifiers, W- has no key, and <Alt is never closed. In Qt's notation a
    // capital letter does not mean Shift, so Meta+E gives the keysym e, and in Ctrl++ the second
    // plus is the key itself. PgUp becomes Prior, the X name of Page Up.
    const std::tuple<Parse, const char *, std::optional<Keys>> cases[] = {
        {DesktopShortcuts::openboxKey, "W-e", Keys{XKB_KEY_e, super}},
        {DesktopShortcuts::openboxKey, "C-A-Left", Keys{XKB_KEY_Left, ctrl | alt}},
        {DesktopShortcuts::openboxKey, "S-A-Tab", Keys{XKB_KEY_Tab, shift | alt}},
        {DesktopShortcuts::openboxKey, "Mod4-space", Keys{XKB_KEY_space, super}},
        {DesktopShortcuts::openboxKey, "C-minus", Keys{XKB_KEY_minus, ctrl}},
        {DesktopShortcuts::openboxKey, "Print", Keys{XKB_KEY_Print, none}},
        {DesktopShortcuts::openboxKey, "H-x", std::nullopt},
        {DesktopShortcuts::openboxKey, "W-", std::nullopt},
        {DesktopShortcuts::openboxKey, "W-nosuchkey", std::nullopt},
        {DesktopShortcuts::gtkAccelerator, "<Primary><Alt>t", Keys{XKB_KEY_t, ctrl | alt}},
        {DesktopShortcuts::gtkAccelerator, "<Shift><Super>s", Keys{XKB_KEY_s, shift | super}},
        {DesktopShortcuts::gtkAccelerator, "<Control>F1", Keys{XKB_KEY_F1, ctrl}},
        {DesktopShortcuts::gtkAccelerator, "<Mod4>Up", Keys{XKB_KEY_Up, super}},
        {DesktopShortcuts::gtkAccelerator, "disabled", std::nullopt},
        {DesktopShortcuts::gtkAccelerator, "<Alt", std::nullopt},
        {DesktopShortcuts::gtkAccelerator, "<Hyper>a", std::nullopt},
        {DesktopShortcuts::qtKeys, "Meta+Ctrl+Down", Keys{XKB_KEY_Down, super | ctrl}},
        {DesktopShortcuts::qtKeys, "Alt+F4", Keys{XKB_KEY_F4, alt}},
        {DesktopShortcuts::qtKeys, "Meta+E", Keys{XKB_KEY_e, super}},
        {DesktopShortcuts::qtKeys, "Ctrl++", Keys{XKB_KEY_plus, ctrl}},
        {DesktopShortcuts::qtKeys, "Ctrl+PgUp", Keys{XKB_KEY_Prior, ctrl}},
        {DesktopShortcuts::qtKeys, "Print", Keys{XKB_KEY_Print, none}},
        {DesktopShortcuts::qtKeys, "Ctrl+Nonsense", std::nullopt},
    };
    for (const auto &[parse, text, expected] : cases)
        EXPECT_EQ(parse(QString::fromUtf8(text)), expected) << text;
}

TEST(DesktopShortcuts, OpenboxKeybindsOfTheKeyboardWithTheirActions)
{
    // Holds several traps for the parser. The name Files inside startupnotify must not be taken
    // for the action, the command has a double space that should come out single, and the nested
    // keybind is a chain, of which only the first chord is reported, with an empty action. Hyper-q
    // cannot be expressed, and neither chainQuitKey nor the mouse binding is a keybind.
    const QByteArray rc = R"(<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard>
    <chainQuitKey>C-g</chainQuitKey>
    <keybind key="A-F4"><action name="Close"/></keybind>
    <keybind key="W-e">
      <action name="Execute"><startupnotify><name>Files</name></startupnotify>
        <command>pcmanfm  --new-win</command></action>
    </keybind>
    <keybind key="C-A-x">
      <keybind key="y"><action name="Exit"/></keybind>
    </keybind>
    <keybind key="Hyper-q"><action name="Exit"/></keybind>
  </keyboard>
  <mouse><context name="Frame"><mousebind button="A-Left" action="Press"><action name="Move"/></mousebind></context></mouse>
</openbox_config>)";
    // The keysyms are F4 (ffc1), e (65) and x (78).
    EXPECT_EQ(actions(DesktopShortcuts::openbox(rc)),
              QStringList({"Openbox/Close/ffc1/Alt+", "Openbox/pcmanfm --new-win/65/Super+", "Openbox//78/Ctrl+Alt+"}));
    // The cut falls after the complete keyboard section, so returning nothing shows that bindings
    // already read are discarded when the XML turns out to be unfinished.
    EXPECT_TRUE(DesktopShortcuts::openbox(rc.left(rc.indexOf("<mouse>"))).isEmpty()); // cut off: none at all
    EXPECT_TRUE(DesktopShortcuts::openbox({}).isEmpty());
}

TEST(DesktopShortcuts, GnomeSettingsListingsHoldingAccelerators)
{
    // Each line is a schema, a key and a value, and a list of accelerators gives one entry for
    // each, as switch-windows does. An empty list, a number, a settings path, the word disabled
    // and a malformed line all give nothing, without ending the reading of later lines.
    const QByteArray listing = "org.gnome.desktop.wm.keybindings close ['<Alt>F4']\n"
                               "org.gnome.desktop.wm.keybindings switch-windows ['<Super>Tab', '<Alt>Tab']\n"
                               "org.gnome.desktop.wm.keybindings activate-window-menu @as []\n"
                               "org.gnome.settings-daemon.plugins.media-keys screensaver '<Super>l'\n"
                               "org.gnome.settings-daemon.plugins.media-keys volume-step 6\n"
                               "org.gnome.settings-daemon.plugins.media-keys custom-keybindings ['/org/gnome/x/']\n"
                               "org.gnome.shell.keybindings toggle-overview ['disabled']\n"
                               "garbage\n";
    EXPECT_EQ(actions(DesktopShortcuts::gsettings(listing)),
              QStringList({"GNOME/close/ffc1/Alt+", "GNOME/switch-windows/ff09/Super+",
                           "GNOME/switch-windows/ff09/Alt+", "GNOME/screensaver/6c/Super+"}));
}

TEST(DesktopShortcuts, KdeComponentsByTheirFriendlyNames)
{
    // A value holds the current keys, the default keys and a friendly name, separated by commas.
    // Only the current keys count, so Kill Window gives nothing although it has a default. The \\t
    // is a backslash and a t in the file and separates two alternatives. A line with only two
    // fields is skipped. KWin's name comes after its bindings and still applies to them; without a
    // friendly name, the last group name or the entry's own key is used.
    const QByteArray rc = "[kwin]\n"
                          "Window Close=Alt+F4,Alt+F4,Close Window\n"
                          "Walk Through Windows=Alt+Tab\\tMeta+Tab,Alt+Tab,Walk Through Windows\n"
                          "Kill Window=none,Meta+Ctrl+Esc,Kill Window\n"
                          "_k_friendly_name=KWin\n"
                          "broken line\n"
                          "Only Two=Meta+K,Meta+K\n"
                          "[services][org.kde.spectacle.desktop]\n"
                          "RectangularRegionScreenShot=Meta+Shift+Print,none,\n";
    EXPECT_EQ(actions(DesktopShortcuts::kde(rc)),
              QStringList({"KWin/Close Window/ffc1/Alt+", "KWin/Walk Through Windows/ff09/Alt+",
                           "KWin/Walk Through Windows/ff09/Super+",
                           "org.kde.spectacle.desktop/RectangularRegionScreenShot/ff61/Super+Shift+"}));
}

TEST(DesktopShortcuts, XfceCustomShortcutsReplaceTheDefaults)
{
    // Defaults are replaced one section at a time. The commands section has a custom group, so its
    // default Alt+F2 disappears, while xfwm4 has none and keeps its default Alt+F4. The override
    // property is a flag rather than a shortcut and must not appear in the result.
    const QByteArray channel = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-keyboard-shortcuts" version="1.0">
  <property name="commands" type="empty">
    <property name="default" type="empty">
      <property name="&lt;Alt&gt;F2" type="string" value="xfce4-appfinder --collapsed"/>
    </property>
    <property name="custom" type="empty">
      <property name="&lt;Primary&gt;&lt;Alt&gt;t" type="string" value="exo-open --launch TerminalEmulator"/>
      <property name="override" type="bool" value="true"/>
    </property>
  </property>
  <property name="xfwm4" type="empty">
    <property name="default" type="empty">
      <property name="&lt;Alt&gt;F4" type="string" value="close_window_key"/>
    </property>
  </property>
</channel>)";
    EXPECT_EQ(actions(DesktopShortcuts::xfce(channel)),
              QStringList({"Xfce/exo-open --launch TerminalEmulator/74/Ctrl+Alt+", "Xfce/close_window_key/ffc1/Alt+"}));
    // Twelve bytes are the closing channel tag (10), the newline before it and the > of the last
    // property tag, so the text stops inside a tag after both shortcuts have been read.
    EXPECT_TRUE(DesktopShortcuts::xfce(channel.chopped(12)).isEmpty());
}

// The combination as the key that types the keysym on this layout would be recorded.
TEST(DesktopShortcuts, CombosFollowTheLayoutAndTheFirstNameWins)
{
    const auto us = Keymap::fromNames("us");
    const auto de = Keymap::fromNames("de");
    ASSERT_TRUE(us && de);
    // Three entries give one combination on the US layout: the first two share Super+z, and no key
    // there types the Cyrillic letter.
    const QList<DesktopShortcut> shortcuts{{"Openbox", "first", XKB_KEY_z, super},
                                           {"Openbox", "second", XKB_KEY_z, super},
                                           {"Openbox", "unknown key", XKB_KEY_Cyrillic_a, super}};
    const auto onUs = DesktopShortcuts::combos(shortcuts, *us);
    ASSERT_EQ(onUs.size(), 1);
    // The second argument is what value() returns for a missing key; its action is empty, so a
    // wrong key fails the comparison too.
    EXPECT_EQ(onUs.value(Shortcut(XKB_KEY_z, super), {{}, {}, 0, {}}).action, "first");
    // German keyboards have z where US ones have y, yet the result is the same, since a
    // combination is kept by keysym and not by the key's position.
    EXPECT_TRUE(DesktopShortcuts::combos(shortcuts, *de).contains(Shortcut(XKB_KEY_z, super)));
    // Shift with the keysym of the key's second level is that key with Shift, as a recording gives it.
    const auto shifted = DesktopShortcuts::combos({{"Openbox", "exclaim", XKB_KEY_exclam, shift | super}}, *us);
    // On the US layout the exclamation mark is the second level of the 1 key, so the entry is
    // filed under 1 and keeps its Shift.
    EXPECT_TRUE(shifted.contains(Shortcut(XKB_KEY_1, shift | super)));
}
