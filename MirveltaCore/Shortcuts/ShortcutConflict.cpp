/*
 * Looks up who else holds a combination and words the result for the user. conflicts() builds the
 * list from the two maps, and summary() and advice() turn such a list into text.
 */
#include "Shortcuts/ShortcutConflict.h"

#include "Localization/Localization.h"

#include <algorithm>

QString ShortcutConflict::summary(const QList<ShortcutConflict> &conflicts)
{
    QStringList parts;
    for (const ShortcutConflict &c : conflicts) {
        if (c.owner == Owner::app)
            parts << L("「%@」", c.name);
        else if (c.desktop)
            parts << L("%@「%@」", c.desktop->component, DesktopShortcuts::actionTitle(*c.desktop));
        else
            parts << L("其他程序的全局快捷键");
    }
    const QString joined = parts.join(L("、"));
    // One application in the list is enough to soften the whole sentence to "possibly".
    const bool possible = std::ranges::any_of(conflicts, &ShortcutConflict::isPossible);
    return possible ? L("可能与 %@ 冲突", joined) : L("与 %@ 冲突", joined);
}

QString ShortcutConflict::advice(const QList<ShortcutConflict> &conflicts)
{
    // A system holder decides the advice even when applications are listed too.
    if (std::ranges::any_of(conflicts, [](const ShortcutConflict &c) { return c.owner == Owner::system; }))
        return L(
            "按下时可能只有其中一个有反应。可以点按右侧按键换一个组合，或在桌面的键盘快捷键设置里关掉占用它的快捷键。");
    // clang-format off
    return L("按下时可能只有其中一个有反应。可以点按右侧按键换一个组合，或在那个 App 的设置里改掉它的快捷键；如果已经改过，点按「忽略」。");
    // clang-format on
}

namespace ShortcutConflicts {

QList<ShortcutConflict> conflicts(const Shortcut &combo, const SystemMap &system, const AppMap &apps)
{
    QList<ShortcutConflict> found;
    // Found by key, not by value: an entry without a desktop name is still a conflict.
    if (const auto held = system.constFind(combo); held != system.cend())
        found << ShortcutConflict::system(*held);
    QStringList names = apps.value(combo);
    std::ranges::sort(names, [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    for (const QString &name : names)
        found << ShortcutConflict::app(name);
    return found;
}

} // namespace ShortcutConflicts
