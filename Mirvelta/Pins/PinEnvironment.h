#pragma once

#include "Common/OneShotTimer.h"
#include "Desktop.h"
#include "DesktopMotion.h"

#include <functional>
#include <optional>
#include <QCursor>
#include <QGuiApplication>
#include <QPointF>
#include <QScreen>
#include <QWidget>
#include <QWindow>

// What a pin asks of the world besides its windows: timers, the pointer, and whether motion is
// reduced. Tests put hand-driven timers and a pointer of their own in.
struct PinEnvironment {
    OneShotTimerFactory makeTimer = [] { return OneShotTimer::make(); };
    std::function<QPointF()> pointer = [] { return QPointF(QCursor::pos()); };
    std::function<Qt::MouseButtons()> buttons = [] { return QGuiApplication::mouseButtons(); };
    // No drop-in, fly-out or glide: things appear where they end. The desktop's own switch asks
    // for it; MIRVELTA_REDUCE_MOTION overrides that.
    std::function<bool()> reducesMotion = [] { return DesktopMotion::reduced(); };
    // Where the desktop has `window` now, in global points; none where nobody can say. What Qt
    // remembers of a window that a capture took away and the window manager framed again can be
    // stale.
    std::function<std::optional<QPoint>(const QWidget &window)> windowOrigin = [](const QWidget &window) {
        std::optional<QPoint> origin;
        const QWindow *handle = window.windowHandle();
        const std::optional<QPoint> pixels = Desktop::system().appWindows().origin(handle);
        if (!pixels)
            return origin;
        // A screen's corner is the same in points and pixels; within it points are pixels / scale.
        const QScreen *screen = handle->screen();
        const QPointF corner = screen ? QPointF(screen->geometry().topLeft()) : QPointF();
        const double scale = screen ? screen->devicePixelRatio() : 1;
        origin = (corner + (QPointF(*pixels) - corner) / scale).toPoint();
        return origin;
    };
};
