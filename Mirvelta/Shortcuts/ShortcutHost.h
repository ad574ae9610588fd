#pragma once

#include "Capture/ActiveSession.h"
#include "Capture/CaptureAction.h"

#include <optional>

class QWidget;

// What hot-key routing and shortcut recording need of the controller.
class ShortcutHost {
public:
    virtual ~ShortcutHost() = default;

    virtual bool isCaptureIdle() const = 0;
    // Alerts run by the controller that are open now.
    virtual int modalDepth() const = 0;
    virtual bool isChoosingFolder() const = 0;

    virtual std::optional<RecordingPhase> recordingPhase() const = 0;
    virtual void beginScreenRecording() = 0;
    virtual void stopScreenRecording() = 0;
    virtual bool isHistoryOpen() const = 0;
    // Closes the history browser and gives the focus back to where it was.
    virtual void closeHistory() = 0;
    virtual void showHistory() = 0;
    // The entry of every capture trigger; it applies its own conditions.
    virtual void start(CaptureAction action) = 0;

    // The window whose key presses a shortcut recording takes; null when it is not open.
    virtual QWidget *settingsWindow() const = 0;
    // The hot keys were registered again: rebuild the status menu, and look for conflicts again
    // when the settings window is visible.
    virtual void shortcutsRefreshed() = 0;
};
