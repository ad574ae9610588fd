#pragma once

#include <QColor>

class QWidget;

// The two lane colours; a zoom segment has the zoom colour wherever the editor shows it. The
// others follow the widget's palette, as the desktop's label colours.
namespace TimelineColors {

QColor video();
QColor zoom();

QColor primary(const QWidget *widget, double opacity = 1);
QColor secondary(const QWidget *widget, double opacity = 1);
QColor gray(double opacity = 1);

} // namespace TimelineColors
