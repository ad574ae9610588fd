#pragma once

#include <QIcon>
#include <QList>
#include <QString>

class QPainter;

// Mirvelta's own icon: one SVG compiled into the app, drawn for windows and the settings sidebar,
// and installed into the user's hicolor icon theme under the name the desktop entries use.
namespace AppIcon {

// The name desktop entries give as Icon=.
inline constexpr const char *themeName = "mirvelta";
// The sizes of the hicolor theme's fixed-size folders that are filled.
QList<int> themeSizes();

QIcon icon();
// The icon drawn square at `pixels`; a null image if the SVG cannot be read.
QImage image(int pixels);
// Draws the icon's 1024-unit canvas into `target`, sharp at the painter's own resolution.
void paint(QPainter &painter, const QRectF &target);

// Writes every size and the scalable SVG into `themeFolder` (.../icons/hicolor). Returns an empty
// string, or what went wrong first; files written before a failure stay.
QString install(const QString &themeFolder);

} // namespace AppIcon
