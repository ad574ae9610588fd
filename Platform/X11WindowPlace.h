#pragma once

#include <cstdint>
#include <optional>
#include <QPoint>

// Where the X server has one of our windows now, asked afresh: what a toolkit remembers of a
// window the window manager unmapped and framed again can be stale.
namespace X11WindowPlace {

// The window's top-left corner on the root window, in device pixels; none without an X server or
// for a window that is gone.
std::optional<QPoint> rootOrigin(uint32_t window);

} // namespace X11WindowPlace
