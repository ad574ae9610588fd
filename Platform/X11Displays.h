#pragma once

#include "WindowServer.h"

#include <optional>

class QScreen;
class X11Connection;

namespace X11Displays {

// The RandR monitors, each with the frame and scale of the Qt screen that shows it. Without
// RandR 1.5 the whole root window is one display.
QList<DisplayInfo> list(X11Connection &x);

// The display identifier of a Qt screen; nothing when no monitor matches it.
std::optional<uint32_t> captureDisplayID(const QScreen *screen);

// What a Qt screen reports, kept on the GUI thread and readable from any thread.
struct ScreenEntry {
    QString name;
    QRectF geometry;
    double devicePixelRatio = 1;
};
QList<ScreenEntry> screens();

// Frame and scale of a monitor of `pixels` named `name` among `screens`: the screen of that name,
// else the screen whose native area is `pixels`; without one, scale 1 and the pixels as points.
DisplayInfo matchScreen(const QString &name, const QRect &pixels, const QList<ScreenEntry> &screens);

} // namespace X11Displays
