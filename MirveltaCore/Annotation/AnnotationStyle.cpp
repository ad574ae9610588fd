/*
 * Turns small indexes and palette entries into the colours, lengths and fonts that marks are drawn
 * with. Every length lookup clamps its index first, so an out-of-range size falls back to the
 * nearest entry. The fonts derive from those lengths or from a step's diameter and share one
 * system font setup.
 */
#include "Annotation/AnnotationStyle.h"

#include "Localization/Localization.h"

#include <algorithm>
#include <QFontDatabase>

namespace AnnotationStyle {

namespace {

double fromTable(const std::array<double, 3> &table, int index) { return table[size_t(clampedSize(index))]; }

// Sizes are in points of mark space; the renderer lays text out at 72 dots per inch so that a
// point of the font is a unit of the drawing. Hinting would bend metrics away from that scale.
QFont systemFont(double points, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(points);
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

// The order must match PaletteColor and colorNames(), because color() uses the enum's value as an
// index.
const std::array<QColor, 6> &colors()
{
    static const std::array<QColor, 6> palette{
        QColor::fromRgbF(1.0f, 0.23f, 0.19f), QColor::fromRgbF(1.0f, 0.8f, 0.0f), QColor::fromRgbF(0.2f, 0.78f, 0.35f),
        QColor::fromRgbF(0.04f, 0.52f, 1.0f), QColor::fromRgbF(1.0f, 1.0f, 1.0f), QColor::fromRgbF(0.0f, 0.0f, 0.0f)};
    return palette;
}

const QStringList &colorNames()
{
    static const QStringList names{L("红色"), L("黄色"), L("绿色"), L("蓝色"), L("白色"), L("黑色")};
    return names;
}

const QStringList &sizeNames()
{
    static const QStringList names{L("细"), L("中"), L("粗")};
    return names;
}

// The limits match the three entries of each size table and of sizeNames().
int clampedSize(int index) { return std::clamp(index, 0, 2); }

double stroke(int index) { return fromTable({2, 4, 7}, index); }
double fontSize(int index) { return fromTable({15, 21, 30}, index); }
double stepDiameter(int index) { return fromTable({20, 27, 36}, index); }
double mosaicBlock(int index) { return fromTable({6, 10, 16}, index); }
double frostRadius(int index) { return fromTable({7, 12, 20}, index); }

QFont font(int index) { return systemFont(fontSize(index), QFont::DemiBold); }

QFont stepLabelFont(double diameter) { return systemFont(std::max(0.52 * diameter, 12.0), QFont::DemiBold); }

QFont stepNumberFont(double diameter, int number)
{
    // Numbers from 10 up get a smaller font so that more digits fit the circle: diameter 27 gives
    // 15.12 points for 9 and 12.42 for 10.
    return systemFont(diameter * (number < 10 ? 0.56 : 0.46), QFont::Bold);
}

QColor contrastingText(const QColor &on)
{
    if (!on.isValid())
        return Qt::white;
    // Converted first because the colour may be stored in another model, such as HSV. The
    // palette's yellow comes to about 0.77 and gets black text; its green, about 0.56, gets white.
    const QColor rgb = on.toRgb();
    const double luminance = 0.299 * rgb.redF() + 0.587 * rgb.greenF() + 0.114 * rgb.blueF();
    return luminance > 0.72 ? Qt::black : Qt::white;
}

} // namespace AnnotationStyle
