/*
 * Checks how the holders of a shortcut are collected from two maps, one for the system and one for
 * applications, and how the resulting list is turned into a summary and advice. Expected texts are
 * built with the same L() lookups, so the checks do not depend on the interface language.
 */
#include "Shortcuts/ShortcutConflict.h"

#include "Localization/Localization.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

const Shortcut altA(XKB_KEY_a, Qt::AltModifier);
const DesktopShortcut openboxClose{QStringLiteral("Openbox"), QStringLiteral("Close"), 0, {}};

} // namespace

TEST(ShortcutConflict, TheDesktopFirstThenApplicationsByName)
{
    // A null entry means that the combination is held but its holder has no name; it comes back
    // below as system() without details.
    ShortcutConflicts::SystemMap system{{altA, openboxClose}, {Shortcut(XKB_KEY_s, Qt::AltModifier), std::nullopt}};
    const ShortcutConflicts::AppMap apps{{altA, {"Zed", "Bob", "Bob"}}};
    // Zed, Bob, Bob becomes Bob, Bob, Zed behind the desktop's entry: names are sorted, and
    // duplicates are kept.
    EXPECT_EQ(ShortcutConflicts::conflicts(altA, system, apps),
              (QList<ShortcutConflict>{ShortcutConflict::system(openboxClose), ShortcutConflict::app("Bob"),
                                       ShortcutConflict::app("Bob"), ShortcutConflict::app("Zed")}));
    EXPECT_EQ(ShortcutConflicts::conflicts(Shortcut(XKB_KEY_S, Qt::AltModifier | Qt::KeypadModifier), system, apps),
              QList<ShortcutConflict>{ShortcutConflict::system()}); // neither case nor the keypad bit count
    EXPECT_TRUE(ShortcutConflicts::conflicts(Shortcut(XKB_KEY_d, {}), system, apps).isEmpty());
}

TEST(ShortcutConflict, SummaryAndAdviceSayWhoHoldsTheKeys)
{
    const QString named = L("%@「%@」", QStringLiteral("Openbox"), L("关闭窗口")), unnamed = L("其他程序的全局快捷键");
    // openbox's action names are read in the interface language; other desktops' names as they are.
    const DesktopShortcut menu{QStringLiteral("Openbox"), QStringLiteral("ShowMenu"), 0, {}},
        unknown{QStringLiteral("Openbox"), QStringLiteral("FocusToBottom"), 0, {}},
        gnome{QStringLiteral("GNOME"), QStringLiteral("close"), 0, {}};
    // The flag tells whether the advice must differ from the advice for applications alone. A
    // system holder by itself is a certain conflict; once an application is in the list, the
    // summary says only that a conflict is possible.
    const std::tuple<QList<ShortcutConflict>, QString, bool> cases[] = {
        {{ShortcutConflict::system(openboxClose)}, L("与 %@ 冲突", named), true},
        {{ShortcutConflict::system()}, L("与 %@ 冲突", unnamed), true},
        {{ShortcutConflict::system(menu)}, L("与 %@ 冲突", L("%@「%@」", QStringLiteral("Openbox"), L("窗口菜单"))), true},
        {{ShortcutConflict::system(unknown)},
         L("与 %@ 冲突", L("%@「%@」", QStringLiteral("Openbox"), QStringLiteral("FocusToBottom"))),
         true},
        {{ShortcutConflict::system(gnome)}, L("与 %@ 冲突", L("%@「%@」", QStringLiteral("GNOME"), QStringLiteral("close"))), true},
        {{ShortcutConflict::system(openboxClose), ShortcutConflict::app("Bob")},
         L("可能与 %@ 冲突", named + L("、") + L("「%@」", QStringLiteral("Bob"))),
         true},
        {{ShortcutConflict::app("Bob")}, L("可能与 %@ 冲突", L("「%@」", QStringLiteral("Bob"))), false},
    };
    for (const auto &[conflicts, summary, pointsToTheDesktop] : cases) {
        EXPECT_EQ(ShortcutConflict::summary(conflicts), summary);
        // The advice for a made-up application serves as the reference, so the wording is not
        // repeated here. Bob alone must give the same advice as x, while Openbox with Bob must
        // not.
        EXPECT_EQ(ShortcutConflict::advice(conflicts) == ShortcutConflict::advice({ShortcutConflict::app("x")}),
                  !pointsToTheDesktop)
            << summary.toStdString();
    }
}
