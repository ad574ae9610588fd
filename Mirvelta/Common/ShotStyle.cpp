#include "Common/ShotStyle.h"

#include <QGuiApplication>

namespace ShotStyle {

QColor mint()
{
    static const QColor c = QColor::fromRgbF(0.46f, 0.94f, 0.75f);
    return c;
}

QColor ink()
{
    static const QColor c = QColor::fromRgbF(0.07f, 0.12f, 0.15f);
    return c;
}

QColor muted()
{
    static const QColor c = QColor::fromRgbF(0.68f, 0.76f, 0.78f);
    return c;
}

QFont font(double points, QFont::Weight weight, bool digits)
{
    QFont f = QGuiApplication::font();
    // Points of the interface are logical pixels; Qt's point sizes follow the screen's dpi instead.
    f.setPixelSize(qMax(1, qRound(points)));
    f.setWeight(weight);
    if (digits) {
        // The default sans faces (DejaVu, Noto) draw tabular digits; a fixed style keeps them so.
        f.setStyleHint(QFont::SansSerif);
        f.setKerning(false);
    }
    return f;
}

} // namespace ShotStyle
