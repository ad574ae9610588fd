#pragma once

#include <memory>
#include <QImage>
#include <stdexcept>

// Whether the session lets the app read the screen. X11 has no such gate, so access is granted.
// Under XWayland, though, the root window shows only X11 clients and is black elsewhere: a capture
// that comes back wholly black there means the compositor keeps the screen from us, a refusal.
class ScreenAccess {
public:
    virtual ~ScreenAccess() = default;

    // May the app capture the screen now.
    virtual bool preflight() = 0;
    // Asks for access. There is no prompt to show, so the answer is preflight's.
    virtual bool request() { return preflight(); }
    // Whether `capture`, just made, is the refusal described above.
    virtual bool declines(const QImage &capture) = 0;

    static std::shared_ptr<ScreenAccess> system();
    // A Wayland session (XDG_SESSION_TYPE or WAYLAND_DISPLAY say so): the app reaches only
    // XWayland there, which shows other programs' windows as black, so it is not supported.
    static bool isWaylandSession();
};

// A capture refused by the session; never shown as an error (see CaptureEngine::isUserDeclined).
class ScreenCaptureDeclined : public std::runtime_error {
public:
    ScreenCaptureDeclined() : std::runtime_error("screen capture declined") {}
};

// Every pixel's colour is black (alpha is not looked at). False for a null image.
bool isBlackImage(const QImage &image);
