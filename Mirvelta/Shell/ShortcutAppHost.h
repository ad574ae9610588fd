#pragma once

#include "Shortcuts/ShortcutHost.h"

class AppController;

// Hot-key routing's way into the running app: the controller's capture state, alerts, folder
// chooser, the capture roads and the status menu.
class ShortcutAppHost : public ShortcutHost {
public:
    explicit ShortcutAppHost(AppController &controller);

    bool isCaptureIdle() const override;
    int modalDepth() const override;
    bool isChoosingFolder() const override;
    std::optional<RecordingPhase> recordingPhase() const override;
    void beginScreenRecording() override;
    void stopScreenRecording() override;
    bool isHistoryOpen() const override;
    void closeHistory() override;
    void showHistory() override;
    void start(CaptureAction action) override;
    QWidget *settingsWindow() const override;
    void shortcutsRefreshed() override;

private:
    AppController &m_controller;
};
