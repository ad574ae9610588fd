/*
 * Tells this process's X windows from all others by the resource-id range of Qt's connection, and
 * searches from a given window down through the children under the pointer for one in that range.
 */
#include "X11OwnWindows.h"

#include "X11Reply.h"

#include <QGuiApplication>

namespace {

// Frames, clients and their native children: far fewer levels than this.
constexpr int deepest = 16;

} // namespace

X11OwnWindows X11OwnWindows::ofThisProcess()
{
    X11OwnWindows own;
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (xcb_connection_t *c = x11 ? x11->connection() : nullptr) {
        const xcb_setup_t *setup = xcb_get_setup(c);
        own.m_base = setup->resource_id_base;
        own.m_mask = setup->resource_id_mask;
    }
    return own;
}

bool X11OwnWindows::contains(xcb_window_t window) const
{
    // With base 0x3200000 and mask 0x1fffff, the id 0x3200007 & ~mask gives the base back and
    // matches.
    return m_mask != 0 && window != XCB_WINDOW_NONE && (window & ~m_mask) == m_base;
}

bool X11OwnWindows::underPointer(xcb_connection_t *c, xcb_window_t top) const
{
    if (m_mask == 0)
        return false;
    xcb_window_t window = top;
    for (int level = 0; window != XCB_WINDOW_NONE && level < deepest; ++level) {
        // Tested before the query, so a match at `top` costs no round trip.
        if (contains(window))
            return true;
        const X11Reply<xcb_query_pointer_reply_t> p = x11Reply(xcb_query_pointer_reply, c, xcb_query_pointer(c, window));
        // Gone meanwhile, or the pointer left it.
        if (!p || !p->same_screen)
            return false;
        window = p->child;
    }
    return false;
}
