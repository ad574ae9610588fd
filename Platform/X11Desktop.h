#pragma once

#include "Desktop.h"

// The desktop of an X11 session. Focus and our windows' hints are single requests on the process's
// own connection; the rest are the X11 classes of this library.
class X11Desktop : public Desktop, private WindowFocus, private AppWindows {
public:
    std::shared_ptr<WindowServer> windowServer() override;
    WindowFocus &focus() override { return *this; }
    AppWindows &appWindows() override { return *this; }
    std::unique_ptr<GlobalHotKeys> makeHotKeys() override;
    std::unique_ptr<ButtonGrab> grabButtons(ButtonGrab::Decide decide, ButtonGrab::Lost lost, QString *error) override;
    std::unique_ptr<WindowListWatcher> makeWindowListWatcher() override;
    std::shared_ptr<LivePatch> makeLivePatch() override;
    std::unique_ptr<ScreenRecorder> makeScreenRecorder(ScreenRecorder::ErrorHandler onError) override;

private:
    std::optional<RunningApplication> frontmost() override;
    std::optional<RunningApplication> activeApplication() override;
    bool activate(const RunningApplication &app) override;

    bool canBeTranslucent() override;
    bool makeSticky(QWindow *window) override;
    bool setListedInTaskbar(QWindow *window, bool listed) override;
    std::optional<QPoint> origin(const QWindow *window) override;
    bool cutHole(QWindow *window, QRect hole, QString *why) override;
    bool takeKeyboard(QWindow *window) override;
};
