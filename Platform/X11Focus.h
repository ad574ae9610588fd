#pragma once

#include <cstdint>
#include <optional>
#include <QString>

// The application that had the focus, seen as X11 sees it: its active top-level window.
struct RunningApplication {
    uint32_t window = 0; // the client window the window manager reported active
    std::optional<qint64> pid; // _NET_WM_PID, when set
    QString name; // WM_CLASS class name, else the window title

    // Asks the window manager to give that window the focus again.
    bool activate() const;
    bool operator==(const RunningApplication &o) const { return window == o.window; }
};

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
