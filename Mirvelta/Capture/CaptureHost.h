#pragma once

#include "Beautify/BeautifyStyle.h"
#include "Capture/ActiveSession.h"
#include "Output/ImageFormat.h"
#include "Shortcuts/EditorCommand.h"

#include <exception>
#include <optional>
#include <QFuture>
#include <QImage>
#include <QMessageBox>
#include <QRectF>

class HistoryStore;
class OutputFolder;
class Toast;

// What the capture roads ask of the rest of the app. The app's own host forwards to the
// controller; tests may put another in its place. Main thread only.
class CaptureHost {
public:
    virtual ~CaptureHost() = default;

    // The app's one capture state; every start requires it idle.
    virtual const ActiveSession &activeSession() const = 0;
    virtual void setActiveSession(ActiveSession session) = 0;

    // The settings the roads read.
    virtual bool freezesScreen() const = 0;
    virtual bool keepsHistory() const = 0;
    // Recognised text opens in a window instead of going to the clipboard.
    virtual bool opensRecognizedText() const = 0;
    virtual ImageFormat imageFormat() const = 0;
    // The editor's single-key bindings as stored now.
    virtual EditorKeyMap editorKeys() const = 0;
    virtual BeautifyStyle beautify() const = 0;
    virtual void setBeautify(const BeautifyStyle &style) = 0;
    // The shutter after a delivery, when the user has it on.
    virtual void playCaptureSound() = 0;

    // Floats `image` above the desktop in `frame` (global points); `actualSize` is its size at
    // zoom 1 when not the frame's.
    virtual void pin(const QImage &image, const QRectF &frame, double scale,
                     std::optional<QSizeF> actualSize = std::nullopt) = 0;

    virtual Toast &toast() = 0;
    virtual OutputFolder &folder() = 0;
    virtual HistoryStore &history() = 0;
    // Closes an open history browser as a capture starts; the app that was in front before the
    // browser opened, which the capture gives the focus back to.
    virtual std::optional<RunningApplication> closeHistoryBrowser() = 0;
    virtual void showHistory() = 0;

    // The screen permission the app shows.
    virtual void refreshScreenPermission() = 0;
    virtual void captureSucceeded() = 0;
    virtual void markCaptureDeclined() = 0;

    // The app's one error routine and its alerts. An alert is shown without a nested event loop
    // and counts in the modal depth until it is answered; the future gives the role of the button
    // that answered it.
    virtual QFuture<void> showError(const std::exception &error) = 0;
    virtual QFuture<QMessageBox::ButtonRole> showAlert(QMessageBox *alert) = 0;
    // Open alerts and dialogs; no capture starts while there are any.
    virtual int modalDepth() const = 0;
    // Once quitting has begun, no capture may start.
    virtual bool isTerminating() const = 0;
    // A dialog of the roads' own is open from enterModal until leaveModal.
    virtual void enterModal() = 0;
    virtual void leaveModal() = 0;
};
