/*
 * Asks the window manager to change how it treats a window. makeSticky() sends client messages to
 * the root; setListedInTaskbar() does so for a mapped window and rewrites the state property of an
 * unmapped one. Both give up with false when the connection, the window or a needed atom is
 * absent, and flush at the end, since xcb otherwise holds requests back. True means that the
 * request was issued, not that the manager followed it.
 */
#include "X11WindowHints.h"

#include "Logging/Logging.h"
#include "X11Connection.h"
#include "X11Reply.h"

#include <cstring>
#include <QByteArray>

namespace X11WindowHints {

namespace {

// Waits for the server on each call. With only_if_exists 0 the server creates a missing atom, so
// NONE stands for a failed reply.
xcb_atom_t intern(xcb_connection_t *c, const char *name)
{
    const auto reply = x11Reply(xcb_intern_atom_reply, c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The EWMH request for a mapped window: a client message to the root.
void send(X11Connection &x, xcb_window_t window, xcb_atom_t type, uint32_t d0, uint32_t d1, uint32_t d2)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    event.data.data32[3] = 1; // from an ordinary application
    // A window manager selects these substructure events on the root, which is how a message about
    // another client's window reaches it.
    xcb_send_event(x.get(), 0, x.root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
}

} // namespace

bool makeSticky(uint32_t window)
{
    const auto x = X11Connection::shared();
    if (!x || !window)
        return false;
    xcb_connection_t *c = x->get();
    const xcb_atom_t state = x->atom(X11Connection::NetWmState);
    const xcb_atom_t sticky = intern(c, "_NET_WM_STATE_STICKY");
    const xcb_atom_t skipTaskbar = intern(c, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = intern(c, "_NET_WM_STATE_SKIP_PAGER");
    if (state == XCB_ATOM_NONE || sticky == XCB_ATOM_NONE) {
        qCWarning(lcPlatform) << "the X server has no window-state atoms; a pin stays on one desktop";
        return false;
    }
    constexpr uint32_t add = 1;
    // One state message carries at most two atoms, so three states take two messages.
    send(*x, window, state, add, sticky, XCB_ATOM_NONE);
    send(*x, window, state, add, skipTaskbar, skipPager);
    // In EWMH the desktop number 0xFFFFFFFF means all desktops.
    send(*x, window, x->atom(X11Connection::NetWmDesktop), 0xFFFFFFFFu, 0, 0);
    xcb_flush(c);
    return true;
}

bool setListedInTaskbar(uint32_t window, bool listed)
{
    const auto x = X11Connection::shared();
    if (!x || !window)
        return false;
    xcb_connection_t *c = x->get();
    const xcb_atom_t state = x->atom(X11Connection::NetWmState);
    const xcb_atom_t skipTaskbar = intern(c, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = intern(c, "_NET_WM_STATE_SKIP_PAGER");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE)
        return false;
    const auto attributes =
        x11Reply(xcb_get_window_attributes_reply, c, xcb_get_window_attributes(c, window));
    if (!attributes)
        return false;
    // A window mapped under an unmapped parent is unviewable, not unmapped, and takes the message
    // path too.
    if (attributes->map_state != XCB_MAP_STATE_UNMAPPED) {
        constexpr uint32_t remove = 0, add = 1;
        send(*x, window, state, listed ? remove : add, skipTaskbar, skipPager);
        xcb_flush(c);
        return true;
    }
    // Not mapped yet: the manager reads the property when the window maps, and Qt keeps the
    // atoms it finds there when it writes its own.
    QList<uint32_t> atoms = X11PropertyRequest(c, window, state, XCB_ATOM_ATOM, 1024).cardinals();
    // Taking both out first keeps the other states and avoids doubles: above, skipTaskbar with
    // listed false becomes above, skipTaskbar, skipPager.
    atoms.removeAll(skipTaskbar);
    atoms.removeAll(skipPager);
    if (!listed)
        atoms << skipTaskbar << skipPager;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()),
                        atoms.constData());
    xcb_flush(c);
    return true;
}

} // namespace X11WindowHints
