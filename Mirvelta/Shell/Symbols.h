#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

// Symbol names as the interface uses them ("record.circle", "keyboard", ...), drawn from our own
// SVG set. An unknown name draws a visible fallback rather than nothing.
namespace Symbols {

bool isKnown(const QString &name);
// The symbol at `size` logical pixels and `scale` device pixels per point, in one colour.
QImage image(const QString &name, int size, QColor color, qreal scale = 1);
QIcon icon(const QString &name, QColor color = QColor());

} // namespace Symbols
