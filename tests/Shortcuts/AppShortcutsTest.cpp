// Each reader of other programs' saved shortcuts against a small configuration in its own notation.
#include "Shortcuts/AppShortcuts.h"

#include "Shortcuts/Keymap.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier,
                                super = Qt::MetaModifier, none = Qt::NoModifier;

AppShortcut held(const char *program, quint32 keysym, Qt::KeyboardModifiers modifiers)
{
    return {QString::fromUtf8(program), {keysym, modifiers}};
}

std::ostream &operator<<(std::ostream &out, const AppShortcut &s)
{
    return out << s.program.toStdString() << " " << std::hex << s.keys.keysym << "/"
               << Shortcut::modifierText(s.keys.modifiers).toStdString();
}

// Gives the tiling reader the one-argument form the tables call. Each call starts with no
// variables, so a set line in one configuration cannot reach another; the includes are dropped.
QList<AppShortcut> tilingShortcuts(const QByteArray &config)
{
    QHash<QString, QString> variables;
    return AppShortcuts::tiling(config, QStringLiteral("i3"), variables).shortcuts;
}

// The pattern is anchored at both ends, so 1\GlobalShortcut is taken while 1\IsGlobalShortcut and
// 2\Shortcut are not.
QList<AppShortcut> copyq(const QByteArray &ini)
{
    return AppShortcuts::iniHotKeys(ini, QStringLiteral("CopyQ"), QRegularExpression(R"(^\d+\\GlobalShortcut$)"));
}

// Takes names such as history_key and menu_key; use_copy does not match.
QList<AppShortcut> parcellite(const QByteArray &ini)
{
    return AppShortcuts::iniHotKeys(ini, QStringLiteral("Parcellite"), QRegularExpression(R"(^\w+_key$)"));
}

} // namespace

TEST(AppShortcuts, EachReaderFindsTheSavedShortcuts)
{
    using Reader = QList<AppShortcut> (*)(const QByteArray &);
    // The lists are compared in order, and most rows also hold entries that must be passed over.
    // In xbindkeys these are keys given by code and a second key line after one command; in i3,
    // bindcode lines and bindings inside a mode; in GNOME, custom1, which the list of paths does
    // not name. The sxhkd braces {_,shift + }{1-2} give 2 x 2 = 4 shortcuts, the first group
    // varying slowest and the underscore standing for nothing. Of the chain alt + @space ; a only
    // the first chord counts.
    const std::tuple<const char *, Reader, QByteArray, QList<AppShortcut>> cases[] = {
        {"xbindkeys",
         AppShortcuts::xbindkeys,
         "# keys\n\"xterm\"\n  Control+Alt + t\n\"by code\"\n   m:0x4 + c:38\n\"shot\"\n  Release + Shift + Print\n"
         "  Mod4 + x\n",
         {held("xbindkeys", XKB_KEY_t, ctrl | alt), held("xbindkeys", XKB_KEY_Print, shift)}},
        {"sxhkd",
         AppShortcuts::sxhkd,
         "super + Return\n\turxvt\n# super + q\nsuper + {_,shift + }{1-2}\n\tbspc desktop -f {1,2}\n"
         "alt + @space ; a\n\tchain\n",
         {held("sxhkd", XKB_KEY_Return, super), held("sxhkd", XKB_KEY_1, super), held("sxhkd", XKB_KEY_2, super),
          held("sxhkd", XKB_KEY_1, super | shift), held("sxhkd", XKB_KEY_2, super | shift),
          held("sxhkd", XKB_KEY_space, alt)}},
        {"i3",
         tilingShortcuts,
         "set $mod Mod4\nset $modifier Mod1\nbindsym $mod+Return exec term\nbindsym --release $modifier+x exec x\n"
         "bindcode 214 exec y\nmode \"resize\" {\n    bindsym h resize shrink width 10 px\n}\n"
         "bindsym $mod+Shift+q kill\n",
         {held("i3", XKB_KEY_Return, super), held("i3", XKB_KEY_x, alt), held("i3", XKB_KEY_q, super | shift)}},
        {"GNOME custom",
         AppShortcuts::gnomeCustom,
         "[/]\ncustom-keybindings=['/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/', "
         "'/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom2/']\n\n"
         "[custom-keybindings/custom0]\nbinding='<Super>t'\ncommand='gnome-terminal'\nname='Terminal'\n\n"
         "[custom-keybindings/custom1]\nbinding='<Primary><Alt>a'\nname='Not listed'\n\n"
         "[custom-keybindings/custom2]\nbinding='<Control><Alt>s'\ncommand='shot'\nname='Take \\'shot\\''\n",
         {held("Terminal", XKB_KEY_t, super), held("Take 'shot'", XKB_KEY_s, ctrl | alt)}},
        {"KDE",
         AppShortcuts::kdeApplications,
         "[kwin]\nWindow Close=Alt+F4,Alt+F4,Close Window\n\n"
         "[services][org.kde.spectacle.desktop]\nRectangularRegionScreenShot=Meta+Shift+Print\n_launch=Print\n\n"
         "[org.kde.konsole.desktop]\n_k_friendly_name=Konsole\nNewTab=Ctrl+Alt+T,none,Open a New Tab\n",
         {held("spectacle", XKB_KEY_Print, super | shift), held("spectacle", XKB_KEY_Print, none),
          held("Konsole", XKB_KEY_t, ctrl | alt)}},
        {"CopyQ",
         copyq,
         "[Commands]\n1\\Name=Show/hide main window\n1\\GlobalShortcut=meta+shift+v, ctrl+alt+h\n"
         "1\\IsGlobalShortcut=true\n2\\Shortcut=ctrl+c\nsize=2\n",
         {held("CopyQ", XKB_KEY_v, super | shift), held("CopyQ", XKB_KEY_h, ctrl | alt)}},
        {"Parcellite",
         parcellite,
         "[rc]\nuse_copy=true\nhistory_key=<Ctrl><Alt>H\nmenu_key=\n",
         {held("Parcellite", XKB_KEY_H, ctrl | alt)}},
    };
    for (const auto &[name, read, configuration, expected] : cases)
        EXPECT_EQ(read(configuration), expected) << name;
}

// The limit is on values examined, not on shortcuts found or bytes read, so a long configuration
// loses its tail while what came earlier is still reported.
TEST(AppShortcuts, NoReaderExaminesMoreThanItsBudget)
{
    using Reader = QList<AppShortcut> (*)(const QByteArray &);
    // The budget's worth of bindings on one key, then one on another.
    const std::tuple<const char *, Reader, QByteArray, QByteArray> cases[] = {
        {"xbindkeys", AppShortcuts::xbindkeys, "\"a\"\n Mod4 + a\n", "\"b\"\n Mod4 + b\n"},
        {"sxhkd", AppShortcuts::sxhkd, "super + a\n\ta\n", "super + b\n\tb\n"},
        {"i3", tilingShortcuts, "bindsym Mod4+a exec a\n", "bindsym Mod4+b exec b\n"},
        {"CopyQ", copyq, "1\\GlobalShortcut=meta+a\n", "2\\GlobalShortcut=meta+b\n"},
    };
    for (const auto &[name, read, filler, last] : cases) {
        // xbindkeys reads a command and its keys as two values.
        const int fill = QByteArray(name) == "xbindkeys" ? AppShortcuts::valueBudget / 2 : AppShortcuts::valueBudget;
        // Reading the last binding alone yields the entry to look for. After one filler less than
        // the budget allows, it is the final thing examined and is found; one filler more uses the
        // budget up and it is not.
        EXPECT_TRUE(read(filler.repeated(fill - 1) + last).contains(read(last).value(0))) << name;
        EXPECT_FALSE(read(filler.repeated(fill) + last).contains(read(last).value(0))) << name;
    }
    // Braces count as every spelling they stand for.
    EXPECT_FALSE(AppShortcuts::sxhkd("super + {a-z}{a-z}{a-z}\n\tx\nsuper + b\n\tb\n")
                     .contains(held("sxhkd", XKB_KEY_b, super)));
}

TEST(AppShortcuts, VariablesCarryIntoIncludedConfigurations)
{
    // Shared by both calls below. The first call stores $mod in it, and the second text, which
    // sets nothing itself, depends on finding it there.
    QHash<QString, QString> variables;
    const AppShortcuts::TilingConfig main =
        AppShortcuts::tiling("set $mod Mod1\ninclude ~/.config/sway/config.d/*\n", QStringLiteral("sway"), variables);
    // Includes are handed back as written, with the tilde and the wildcard unexpanded; finding the
    // files is left to the caller.
    EXPECT_EQ(main.includes, QStringList{"~/.config/sway/config.d/*"});
    // $mod resolves to Mod1, which is Alt, and Logo is another name for Super, hence both
    // modifiers.
    EXPECT_EQ(AppShortcuts::tiling("bindsym $mod+Logo+d exec menu\n", QStringLiteral("sway"), variables).shortcuts,
              QList<AppShortcut>{held("sway", XKB_KEY_d, alt | super)});
}

TEST(AppShortcuts, OneCombinationNamesEachProgramOnce)
{
    const std::shared_ptr<const Keymap> us = Keymap::fromNames(QStringLiteral("us"));
    ASSERT_TRUE(us);
    // Programs are grouped by combination in the order they first appear, so the repeated sxhkd
    // entry adds nothing. The capital S is filed under the key's plain keysym s without gaining a
    // Shift, and the Thai letter is dropped because no key on the US layout types it.
    const QHash<Shortcut, QStringList> apps = AppShortcuts::combos(
        {held("sxhkd", XKB_KEY_a, ctrl | alt), held("CopyQ", XKB_KEY_a, ctrl | alt),
         held("sxhkd", XKB_KEY_a, ctrl | alt), held("CopyQ", XKB_KEY_S, alt), held("nowhere", XKB_KEY_Thai_kokai, alt)},
        *us);
    EXPECT_EQ(apps, (QHash<Shortcut, QStringList>{{Shortcut(XKB_KEY_a, ctrl | alt), {"sxhkd", "CopyQ"}},
                                                  {Shortcut(XKB_KEY_s, alt), {"CopyQ"}}}));
}
