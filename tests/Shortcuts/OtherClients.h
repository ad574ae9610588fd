#pragma once

#include "X11Reply.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <xcb/xcb.h>

// Another X client's passive grab on the root window, held for the life of the object, of the key
// with the kernel's input code `inputCode` (KEY_A, ...).
class ForeignGrab {
public:
    ForeignGrab(int inputCode, uint16_t modifiers) : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const X11Error error(xcb_request_check(
            m_connection, xcb_grab_key_checked(m_connection, 0, screen->root, modifiers, xcb_keycode_t(inputCode + 8),
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
        EXPECT_FALSE(error);
    }
    ~ForeignGrab() { xcb_disconnect(m_connection); }
    ForeignGrab(const ForeignGrab &) = delete;
    ForeignGrab &operator=(const ForeignGrab &) = delete;

private:
    xcb_connection_t *m_connection;
};

// Whether a client holds the keyboard with an active grab: another client's attempt to take it
// finds it taken.
inline bool keyboardIsGrabbed()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const auto reply = x11Reply(xcb_grab_keyboard_reply, c,
                                xcb_grab_keyboard(c, 0, screen->root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                                  XCB_GRAB_MODE_ASYNC));
    const bool taken = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    xcb_disconnect(c);
    return taken;
}

// Another application's window (xlogo) to hold the keyboard focus, for the life of the object.
class OtherApplication {
public:
    OtherApplication()
    {
        const QString title = QStringLiteral("hot-key focus %1").arg(QCoreApplication::applicationPid());
        m_process.start("xlogo", {"-title", title});
        if (!m_process.waitForStarted())
            return;
        // Found once it shows, as only a window on screen takes the focus. A search gives up when
        // a window it looks at goes away meanwhile (another test's xlogo ending): it is asked again.
        QDeadlineTimer deadline(10000);
        while (m_window.isEmpty() && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
            QProcess search;
            search.start("xdotool", {"search", "--sync", "--onlyvisible", "--name", title});
            if (search.waitForFinished(int(deadline.remainingTime())))
                m_window = QString::fromLatin1(search.readAllStandardOutput()).split('\n').first().trimmed();
        }
    }
    ~OtherApplication()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    OtherApplication(const OtherApplication &) = delete;
    OtherApplication &operator=(const OtherApplication &) = delete;

    // The window's id as xdotool writes it; empty when it never showed.
    QString window() const { return m_window; }

private:
    QProcess m_process;
    QString m_window;
};
