#pragma once

#include <QRect>
#include <QString>

class QWindow;

// A window's shape in the X server's own pixels. Qt takes masks in scaled points and rounds each
// edge on its own, so a hole over a region read in pixels can come out a pixel off.
namespace X11WindowShape {

// Shapes `window` to its whole area but `hole` (pixels of the window), for drawing and for the
// pointer alike. False, with `why`, when the GUI does not run on X or the server refuses.
bool cutHole(QWindow *window, QRect hole, QString *why);

} // namespace X11WindowShape
