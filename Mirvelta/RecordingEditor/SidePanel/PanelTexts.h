#pragma once

#include <QString>

// The value texts of the inspector's sliders.
namespace InspectorTexts {

// Whole percent, halves away from zero: 0.08 gives "8%".
QString percent(double value);
// "关" at exactly zero, the percent otherwise.
QString percentOrOff(double value);
// The cursor's size without trailing zeros: 1.5 gives "1.5×", 2 gives "2×", 0.75 gives "0.75×".
QString cursorSize(double value);
// Thousandths as a whole number without a unit: 0.025 gives "25".
QString corner(double value);
// One decimal and "×": 2 gives "2.0×".
QString scale(double value);
// One decimal of seconds: "2.0 秒".
QString seconds(double value);

} // namespace InspectorTexts
