#pragma once

#include <cstdint>
#include <optional>
#include <QString>

// The application that had the focus: its active top-level window.
struct RunningApplication {
    uint32_t window = 0; // the client window the window manager reported active
    std::optional<qint64> pid; // when the window names its process
    QString name; // its class name, else the window title

    bool operator==(const RunningApplication &o) const { return window == o.window; }
};

// Which window has the keyboard focus, and giving it back. Any thread.
class WindowFocus {
public:
    virtual ~WindowFocus() = default;

    // The active window's application; none without a window manager, without an active window,
    // or when that window belongs to this process.
    virtual std::optional<RunningApplication> frontmost() = 0;
    // The same, this process's own windows included.
    virtual std::optional<RunningApplication> activeApplication() = 0;
    // Asks the window manager to give the application's window the focus again; false when there
    // is nobody to ask.
    virtual bool activate(const RunningApplication &app) = 0;
};
