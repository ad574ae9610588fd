#include "Shell/QuitGuard.h"

#include "Localization/Localization.h"

#include <QStringList>

namespace QuitGuard {

QuitUnit deskUnit()
{
    return {L("有截图的标注还没有保存，确定退出吗？"), L("这些标注还没有拷贝、保存或钉住，退出后会丢失。"),
            L("截图上还没有保存的标注")};
}

Question question(const QList<QuitUnit> &units)
{
    if (units.size() == 1)
        return {units.first().message, units.first().detail};
    QStringList lines;
    for (const QuitUnit &unit : units)
        lines << QStringLiteral("• ") + unit.item;
    return {L("退出会丢失下面这些内容，确定退出吗？"), lines.join(QLatin1Char('\n'))};
}

} // namespace QuitGuard
