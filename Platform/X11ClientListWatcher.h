#pragma once

#include <QObject>
#include <xcb/xcb.h>

class QSocketNotifier;

// Tells when the window manager's list of client windows (`_NET_CLIENT_LIST`) changes: a program
// opened or closed a window. Watches on a connection of its own, so the property events Qt's
// connection selects stay as they are. Main thread.
class X11ClientListWatcher : public QObject {
    Q_OBJECT
public:
    explicit X11ClientListWatcher(QObject *parent = nullptr);
    ~X11ClientListWatcher() override;

    // Watching costs a connection to the X server; it is open only between start() and stop().
    void start();
    void stop();
    bool isWatching() const { return m_connection != nullptr; }

signals:
    void changed();

private:
    void readEvents();

    xcb_connection_t *m_connection = nullptr;
    xcb_atom_t m_clientList = XCB_ATOM_NONE;
    QSocketNotifier *m_notifier = nullptr;
};
