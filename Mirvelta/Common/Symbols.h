#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

// Symbols by the names of the icon set in Resources/icons ("circle-check", "keyboard", ...), the SVG
// files compiled into the app. An unknown name draws a visible fallback rather than nothing.
namespace Symbols {

bool isKnown(const QString &name);
// The symbol at `size` logical pixels and `scale` device pixels per point, in one colour.
QImage image(const QString &name, int size, QColor color, qreal scale = 1);
QIcon icon(const QString &name, QColor color = QColor());

} // namespace Symbols
