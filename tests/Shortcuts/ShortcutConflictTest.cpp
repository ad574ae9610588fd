#include "Shortcuts/ShortcutConflict.h"

#include "Localization/Localization.h"

#include <gtest/gtest.h>

namespace {

const KeyCombo altA(0, KeyCombo::option);
const DesktopShortcut openboxClose{QStringLiteral("Openbox"), QStringLiteral("Close"), 0, 0};

} // namespace

TEST(ShortcutConflict, TheDesktopFirstThenApplicationsByName)
{
    ShortcutConflicts::SystemMap system{{altA, openboxClose}, {KeyCombo(1, KeyCombo::option), std::nullopt}};
    const ShortcutConflicts::AppMap apps{{altA, {"Zed", "Bob", "Bob"}}};
    EXPECT_EQ(ShortcutConflicts::conflicts(altA, system, apps),
              (QList<ShortcutConflict>{ShortcutConflict::system(openboxClose), ShortcutConflict::app("Bob"),
                                       ShortcutConflict::app("Bob"), ShortcutConflict::app("Zed")}));
    EXPECT_EQ(ShortcutConflicts::conflicts(KeyCombo(1, KeyCombo::option | 0x400), system, apps),
              QList<ShortcutConflict>{ShortcutConflict::system()}); // a lock key makes no other combination
    EXPECT_TRUE(ShortcutConflicts::conflicts(KeyCombo(2, 0), system, apps).isEmpty());
}

TEST(ShortcutConflict, SummaryAndAdviceSayWhoHoldsTheKeys)
{
    const QString named = L("%@「%@」", QStringLiteral("Openbox"), L("关闭窗口")), unnamed = L("其他程序的全局快捷键");
    // openbox's action names are read in the interface language; other desktops' names as they are.
    const DesktopShortcut menu{QStringLiteral("Openbox"), QStringLiteral("ShowMenu"), 0, 0},
        unknown{QStringLiteral("Openbox"), QStringLiteral("FocusToBottom"), 0, 0},
        gnome{QStringLiteral("GNOME"), QStringLiteral("close"), 0, 0};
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
        EXPECT_EQ(ShortcutConflict::advice(conflicts) == ShortcutConflict::advice({ShortcutConflict::app("x")}),
                  !pointsToTheDesktop)
            << summary.toStdString();
    }
}
