#pragma once

#include <QColor>
#include <QFont>

// The app's accent colours, and the interface font at a size in points (logical pixels).
namespace ShotStyle {

QColor mint(); // the accent: selection outline, loupe, glass labels, toolbar buttons
QColor ink(); // dark colour of the editor's toolbar buttons
QColor muted(); // secondary text of the loupe

// The system font at `points` logical pixels and `weight`; `digits` asks for a face whose
// digits all have one width (for sizes and coordinates that change as the pointer moves).
QFont font(double points, QFont::Weight weight, bool digits = false);

} // namespace ShotStyle
