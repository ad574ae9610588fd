#pragma once

#include <cstdint>

// Window-manager hints for our floating windows that Qt's flags do not cover.
namespace X11WindowHints {

// Asks the window manager to show `window` on every desktop and to keep it out of the taskbar and
// pager. Without an X server or a window manager there is nothing to ask; false then.
bool makeSticky(uint32_t window);
// Asks the window manager to list a mapped `window` in the taskbar and pager, or to leave it out.
bool setListedInTaskbar(uint32_t window, bool listed);

} // namespace X11WindowHints
