/*
 * Formats slider values as the short texts shown in their badges, from the number alone and
 * without any state.
 */
#include "RecordingEditor/SidePanel/PanelTexts.h"

#include "Localization/Localization.h"

#include <cmath>

namespace InspectorTexts {

QString percent(double value) { return QString::number(qint64(std::round(value * 100))) + QLatin1Char('%'); }

QString percentOrOff(double value) { return value == 0 ? L("关") : percent(value); }

QString cursorSize(double value)
{
    QString text = QString::asprintf("%.2f", value);
    // Stops at the decimal point, so "10.00" becomes "10." and then "10" without losing the zero
    // of the ten.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text + QStringLiteral("×");
}

QString corner(double value) { return QString::number(qint64(std::round(value * 1000))); }

QString scale(double value) { return QString::asprintf("%.1f", value) + QStringLiteral("×"); }

QString seconds(double value) { return L("%.1f 秒", value); }

} // namespace InspectorTexts
