#pragma once

#include "Annotation/MarkChoices.h"

#include <array>
#include <QColor>
#include <QFont>
#include <QStringList>

// The fixed palette, the size tables and the fonts of marks. Lengths are in points of mark space.
namespace AnnotationStyle {

// Six opaque sRGB colours in PaletteColor order.
const std::array<QColor, 6> &colors();
inline QColor color(PaletteColor c) { return colors()[size_t(c)]; }
// Translated once, on first use.
const QStringList &colorNames();
const QStringList &sizeNames();

// The colour new covers start with.
inline constexpr PaletteColor defaultCoverColor = PaletteColor::black;

// Each takes a size index; below 1 reads as 0, above 2 as 2.
int clampedSize(int index);
double stroke(int index);
double fontSize(int index);
double stepDiameter(int index);
double mosaicBlock(int index);
double frostRadius(int index);

// The semibold system font of text marks, fontSize(index) points.
QFont font(int index);
// The semibold caption font of a step of this diameter: 0.52 × diameter, at least 12 points.
QFont stepLabelFont(double diameter);
// The bold font of a step's number: 0.56 × diameter below 10, 0.46 × diameter from 10.
QFont stepNumberFont(double diameter, int number);

// Black on light colours (sRGB luminance above 0.72), white otherwise and for invalid colours.
QColor contrastingText(const QColor &on);

} // namespace AnnotationStyle
