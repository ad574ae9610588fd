#pragma once

#include "WindowFocus.h"

#include <cstdint>
#include <optional>

// RunningApplication as X11 sees it: `pid` is _NET_WM_PID, `name` the WM_CLASS class name.

// Focus and compositing questions asked of the X server on the process's own connection.
namespace X11Focus {

// The window the window manager reports active (_NET_ACTIVE_WINDOW); none without a window
// manager, without an active window, or when that window belongs to this process.
std::optional<RunningApplication> frontmost();

// The active window's application as above, this process's own included.
std::optional<RunningApplication> activeApplication();

// Sends the _NET_ACTIVE_WINDOW request for `window`; false without a connection.
bool activate(uint32_t window);

// Whether a compositing manager owns _NET_WM_CM_S<screen>: only then can windows be translucent.
bool compositorRunning();

} // namespace X11Focus
