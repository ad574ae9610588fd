#pragma once

#include <optional>
#include <QPoint>
#include <QRect>
#include <QString>

class QWindow;

// What the app asks of the window manager for its own floating windows beyond Qt's flags. GUI
// thread. A window that is not one of the desktop's own (Qt on another platform, as in offscreen
// tests, or no native window yet) has nothing to ask: hints then succeed without effect, questions
// have no answer.
class AppWindows {
public:
    virtual ~AppWindows() = default;

    // Whether a window's transparent pixels show the desktop beneath (a compositing manager runs),
    // rather than black.
    virtual bool canBeTranslucent() = 0;
    // On every desktop, out of the taskbar and pager; false when the window manager cannot be asked.
    virtual bool makeSticky(QWindow *window) = 0;
    // Listed in the taskbar and pager, or left out; false when the window manager cannot be asked.
    virtual bool setListedInTaskbar(QWindow *window, bool listed) = 0;
    // Where the window's top-left corner is now, in device pixels of the whole desktop, asked
    // afresh: what Qt remembers of a window the window manager unmapped and framed again can be
    // stale.
    virtual std::optional<QPoint> origin(const QWindow *window) = 0;
    // Shapes the window to its whole area but `hole` (device pixels of the window), for drawing
    // and for the pointer alike; false, with `why`, when it cannot be done.
    virtual bool cutHole(QWindow *window, QRect hole, QString *why) = 0;
    // Sends every key to the window, whatever has the focus; false while another client holds the
    // keyboard (a menu closing, a hot key's own grab), to be tried again.
    virtual bool takeKeyboard(QWindow *window) = 0;
};
