#pragma once

#include "WindowListWatcher.h"

#include <xcb/xcb.h>

class QSocketNotifier;

// Tells when the window manager's list of client windows (`_NET_CLIENT_LIST`) changes: a program
// opened or closed a window. Watches on a connection of its own, so the property events Qt's
// connection selects stay as they are. Main thread.
class X11ClientListWatcher : public WindowListWatcher {
    Q_OBJECT
public:
    explicit X11ClientListWatcher(QObject *parent = nullptr);
    ~X11ClientListWatcher() override;

    // The connection is open only between start() and stop().
    void start() override;
    void stop() override;
    bool isWatching() const override { return m_connection != nullptr; }

private:
    void readEvents();

    xcb_connection_t *m_connection = nullptr;
    xcb_atom_t m_clientList = XCB_ATOM_NONE;
    QSocketNotifier *m_notifier = nullptr;
};
