/*
 * Supplies fixed lane colours and label colours taken from a widget at each call, so a palette
 * change shows at the next paint.
 */
#include "RecordingEditor/TimelineColors.h"

#include "Settings/SettingsViews.h"

#include <QWidget>

namespace TimelineColors {

QColor video()
{
    static const QColor c = QColor::fromRgbF(0.25f, 0.52f, 0.98f);
    return c;
}

QColor zoom()
{
    static const QColor c = QColor::fromRgbF(0.98f, 0.58f, 0.16f);
    return c;
}

QColor primary(const QWidget *widget, double opacity)
{
    QColor c = widget ? widget->palette().color(QPalette::WindowText) : QColor(Qt::black);
    // Multiplies, so a palette colour that is already translucent keeps its share.
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

QColor secondary(const QWidget *widget, double opacity)
{
    QColor c = SettingsViews::secondary(widget);
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

QColor gray(double opacity)
{
    QColor c = QColor::fromRgbF(0.56f, 0.56f, 0.58f);
    // Sets the opacity outright, the base being opaque.
    c.setAlphaF(float(opacity));
    return c;
}

} // namespace TimelineColors
