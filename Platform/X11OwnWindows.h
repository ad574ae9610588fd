#pragma once

#include <cstdint>
#include <xcb/xcb.h>

// The windows this process shows: those made through Qt's connection to the X server, told apart
// by the range of resource ids the server gave that connection. The server decides the range, so
// neither a window's geometry nor a property another client could set is trusted.
class X11OwnWindows {
public:
    // Empty when the GUI does not run on X.
    static X11OwnWindows ofThisProcess();

    bool contains(xcb_window_t window) const;
    // Whether the pointer is over one of them: `top` (the root's child under the pointer, as
    // QueryPointer on the root gives it) or a window inside it, such as a managed window in the
    // window manager's frame. Asks the server once for each level it goes down.
    bool underPointer(xcb_connection_t *c, xcb_window_t top) const;

private:
    uint32_t m_base = 0;
    uint32_t m_mask = 0;
};
