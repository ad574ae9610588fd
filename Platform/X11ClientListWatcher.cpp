/*
 * Turns property notifications on the root window into a single changed() signal. start() opens a
 * connection, selects property events on the root of the default screen and gives the connection's
 * descriptor to a socket notifier, whose activation runs readEvents(). A lost connection ends in
 * stop(), which leaves no connection behind, so start() can be called again.
 */
#include "X11ClientListWatcher.h"

#include "Logging/Logging.h"
#include "X11Reply.h"

#include <cstdlib>
#include <cstring>
#include <QSocketNotifier>

X11ClientListWatcher::X11ClientListWatcher(QObject *parent) : WindowListWatcher(parent) {}

X11ClientListWatcher::~X11ClientListWatcher() { stop(); }

void X11ClientListWatcher::start()
{
    if (m_connection)
        return;
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        qCWarning(lcPlatform) << "cannot watch the window list: no connection to the X server";
        xcb_disconnect(c);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Screens are counted from 0: for display :0.1 this advances once and stops at the second
    // screen.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    const char name[] = "_NET_CLIENT_LIST";
    const auto atom = x11Reply(xcb_intern_atom_reply, c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name));
    m_clientList = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    // Event masks are per client: this selects for this connection only.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, screens.data->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    m_connection = c;
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11ClientListWatcher::readEvents);
}

void X11ClientListWatcher::stop()
{
    // The notifier goes before the connection, because disconnecting closes the descriptor it
    // listens on.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_connection)
        xcb_disconnect(m_connection);
    m_connection = nullptr;
}

void X11ClientListWatcher::readEvents()
{
    bool listChanged = false;
    // Empties the queue, since one activation can stand for many events, and those xcb has already
    // read from the socket would not wake the notifier again.
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
            && reinterpret_cast<xcb_property_notify_event_t *>(event)->atom == m_clientList)
            listChanged = true;
        free(event);
    }
    if (xcb_connection_has_error(m_connection)) {
        qCWarning(lcPlatform) << "the X server closed the connection that watched the window list";
        stop();
    }
    // A burst of windows opening at once is one change.
    if (listChanged)
        emit changed();
}
