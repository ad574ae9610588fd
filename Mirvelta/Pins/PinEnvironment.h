#pragma once

#include "Shell/OneShotTimer.h"

#include <functional>
#include <QCursor>
#include <QGuiApplication>
#include <QPointF>

// What a pin asks of the world besides its windows: timers, the pointer, and whether motion is
// reduced. Tests put hand-driven timers and a pointer of their own in.
struct PinEnvironment {
    OneShotTimerFactory makeTimer = [] { return OneShotTimer::make(); };
    std::function<QPointF()> pointer = [] { return QPointF(QCursor::pos()); };
    std::function<Qt::MouseButtons()> buttons = [] { return QGuiApplication::mouseButtons(); };
    // No drop-in, fly-out or glide: things appear where they end. MIRVELTA_REDUCE_MOTION=1 asks
    // for it, as the desktop's own setting does where one is known.
    std::function<bool()> reducesMotion = [] { return qEnvironmentVariableIntValue("MIRVELTA_REDUCE_MOTION") != 0; };
};
