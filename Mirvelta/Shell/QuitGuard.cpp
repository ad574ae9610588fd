/*
 * Turns a list of unfinished work into at most one question: nothing for an empty list, the unit's
 * own wording for a single one, and one bulleted line per unit, in the given order, for several.
 */
#include "Shell/QuitGuard.h"

#include "Localization/Localization.h"

#include <QStringList>

namespace QuitGuard {

std::optional<Question> question(const QList<UnfinishedWork> &units)
{
    if (units.isEmpty())
        return std::nullopt;
    if (units.size() == 1)
        return Question{units.front().message, units.front().detail};
    QStringList items;
    for (const UnfinishedWork &unit : units)
        items << QStringLiteral("• ") + unit.item;
    return Question{L("退出会丢失下面这些内容，确定退出吗？"), items.join(QLatin1Char('\n'))};
}

UnfinishedWork recognizedText()
{
    return {L("有修改过的识别文字还没有复制，确定退出吗？"), L("退出后这些修改会丢失。"),
            L("改过但还没有复制的识别文字")};
}

} // namespace QuitGuard
