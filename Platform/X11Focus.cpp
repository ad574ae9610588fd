/*
 * Reads the active window from a property on the root window and asks for a different one by
 * sending a client message to that same root. activeApplication gathers the window, pid and name;
 * frontmost filters its result by process id, and activate works in the other direction. Each of
 * the public functions fetches the shared connection anew and answers empty or false when there is
 * none.
 */
#include "X11Focus.h"

#include "X11Connection.h"

#include "X11Reply.h"

#include <cstdlib>
#include <cstring>
#include <QByteArray>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    // The 0 asks the server to create the atom if it does not exist yet, so NONE here means that
    // the request failed.
    const X11Reply<xcb_intern_atom_reply_t> r =
        x11Reply(xcb_intern_atom_reply, c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_atom_t activeWindowAtom(xcb_connection_t *c)
{
    // Interned by the first call and kept for the life of the process, so later calls need no
    // round trip.
    static const xcb_atom_t atom = internAtom(c, "_NET_ACTIVE_WINDOW");
    return atom;
}

// The class part of WM_CLASS ("instance\0class\0"); other clients' properties are outside input,
// so the read is capped and a missing terminator leaves the text as it is.
QString className(const QByteArray &wmClass)
{
    // For "xterm\0XTerm\0" the first terminator is at 5, the rest is "XTerm\0", and cutting it at
    // its own terminator gives "XTerm". Without a first terminator the result is empty, and
    // activeApplication falls back to the window title.
    const qsizetype end = wmClass.indexOf('\0');
    if (end < 0)
        return {};
    QByteArray rest = wmClass.mid(end + 1);
    const qsizetype stop = rest.indexOf('\0');
    if (stop >= 0)
        rest.truncate(stop);
    return QString::fromUtf8(rest);
}

} // namespace

namespace X11Focus {

std::optional<RunningApplication> activeApplication()
{
    const std::shared_ptr<X11Connection> x = X11Connection::shared();
    if (!x)
        return std::nullopt;
    xcb_connection_t *c = x->get();
    const std::optional<uint32_t> active =
        X11PropertyRequest(c, x->root(), activeWindowAtom(c), XCB_ATOM_WINDOW, 1).cardinal();
    if (!active || *active == XCB_WINDOW_NONE)
        return std::nullopt;
    RunningApplication app;
    app.window = *active;
    X11PropertyRequest pid(c, app.window, x->atom(X11Connection::NetWmPid), XCB_ATOM_CARDINAL, 1);
    X11PropertyRequest wmClass(c, app.window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 64);
    X11PropertyRequest title(c, app.window, x->atom(X11Connection::NetWmName), x->atom(X11Connection::Utf8String), 64);
    // A missing or zero property leaves the pid at its default; the window is still reported.
    if (const std::optional<uint32_t> p = pid.cardinal(); p && *p > 0)
        app.pid = qint64(*p);
    QByteArray data;
    if (wmClass.read(8, &data))
        app.name = className(data);
    if (app.name.isEmpty() && title.read(8, &data))
        app.name = QString::fromUtf8(data);
    return app;
}

std::optional<RunningApplication> frontmost()
{
    std::optional<RunningApplication> app = activeApplication();
    if (app && app->pid == qint64(getpid()))
        return std::nullopt;
    return app;
}

bool activate(uint32_t window)
{
    const std::shared_ptr<X11Connection> x = X11Connection::shared();
    if (!x || window == XCB_WINDOW_NONE)
        return false;
    xcb_connection_t *c = x->get();
    xcb_client_message_event_t event;
    // Clears the data words not set below too, since the whole event goes out as raw bytes.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = activeWindowAtom(c);
    event.data.data32[0] = 2; // source: a pager, which window managers obey without focus-stealing checks
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With these masks the event reaches the clients that watch the root's children, the window
    // manager among them. No reply is awaited, so true means that the request was sent, not that
    // the window became active.
    xcb_send_event(c, 0, x->root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(c);
    return true;
}

bool compositorRunning()
{
    const std::shared_ptr<X11Connection> x = X11Connection::shared();
    return x && x->compositorRunning();
}

} // namespace X11Focus
