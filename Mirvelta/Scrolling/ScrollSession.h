#pragma once

#include "Capture/CaptureAction.h"
#include "Scrolling/ScrollCapture.h"
#include "Scrolling/ScrollControls.h"
#include "WindowFocus.h"

#include <memory>
#include <optional>
#include <QRectF>
#include <QTimer>
#include <QUuid>

// The record of one scrolling capture, held by the app's capture state while it runs.
struct ScrollSession {
    QUuid id = QUuid::createUuid();
    CaptureAction action = CaptureAction::scrollCopy;
    // Global points.
    QRectF region;
    // Gone once the capture has ended.
    std::unique_ptr<ScrollControls> controls;
    std::unique_ptr<ScrollCapture> capture;
    bool locksRegion = false;
    std::optional<RunningApplication> previousApp;
    // The start timeout and the pending warning.
    std::unique_ptr<QTimer> timeout;
    std::unique_ptr<QTimer> warning;

    void cancelTimers()
    {
        timeout.reset();
        warning.reset();
    }
};
