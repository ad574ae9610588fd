#pragma once

#include "WindowServer.h"

class X11Connection;

// The window list from EWMH properties: managed clients from _NET_CLIENT_LIST_STACKING and mapped
// override-redirect windows, front to back by the stacking of their top-level windows. Without a
// window manager every mapped child of the root is a window of its own.
namespace X11WindowList {

// With `process`, only the windows of that local process.
QList<WindowInfo> list(X11Connection &x, std::optional<qint64> process = std::nullopt);

// Of these ids, the windows that are top-level (managed clients and children of the root) and not
// on another desktop.
QSet<uint32_t> shownTopLevels(X11Connection &x, const QSet<uint32_t> &ids);

// The root child that holds a window (the window manager's frame, or the window itself); 0 when
// the window is gone.
uint32_t topLevelOf(X11Connection &x, uint32_t window);

// The layer of a window of this type, raised to floating when it asks to stay above others.
int layerFor(WindowInfo::Type type, bool keepsAbove);

} // namespace X11WindowList
