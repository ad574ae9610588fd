#pragma once

#include <QMargins>

class QWidget;

// The small pieces the floating bars are built from.
namespace ToolbarParts {

// A thin vertical divider, 1 × 18 points.
QWidget *separator(QWidget *parent = nullptr);
// Puts `content` on a glass capsule of `height` points that fills `container`.
void glassCapsule(QWidget *container, QWidget *content, QMargins padding, int height);
// Sizes a bar to the controls it shows now, after some were shown or hidden.
void fitToShownControls(QWidget *bar);

} // namespace ToolbarParts
