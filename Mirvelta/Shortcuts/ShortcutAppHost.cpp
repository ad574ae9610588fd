#include "Shortcuts/ShortcutAppHost.h"

#include "HistoryBrowser/HistoryActions.h"
#include "Logging/Logging.h"
#include "Settings/SettingsController.h"
#include "Settings/SettingsWindow.h"
#include "Shell/AppController.h"

ShortcutAppHost::ShortcutAppHost(AppController &controller) : m_controller(controller) {}

bool ShortcutAppHost::isCaptureIdle() const { return m_controller.activeSession().isIdle(); }
int ShortcutAppHost::modalDepth() const { return m_controller.modalDepth(); }
bool ShortcutAppHost::isChoosingFolder() const { return m_controller.folder().isChoosing(); }

std::optional<RecordingPhase> ShortcutAppHost::recordingPhase() const
{
    return m_controller.activeSession().recordingPhase();
}

// The screen recording and the settings window come with their own roads;
// until then their hot keys reach nothing, and the log says so.
void ShortcutAppHost::beginScreenRecording() { qCInfo(lcShell) << "screen recording is not in this build"; }
void ShortcutAppHost::stopScreenRecording() { qCInfo(lcShell) << "screen recording is not in this build"; }
bool ShortcutAppHost::isHistoryOpen() const { return m_controller.historyActions().isOpen(); }
void ShortcutAppHost::closeHistory() { m_controller.historyActions().closeHistory(); }
void ShortcutAppHost::showHistory() { m_controller.historyActions().showHistory(); }
QWidget *ShortcutAppHost::settingsWindow() const
{
    // A recording takes keys only while the window shows.
    return m_controller.settingsWindow().isVisible() ? m_controller.settingsWindow().window() : nullptr;
}

void ShortcutAppHost::start(CaptureAction action) { m_controller.capture().start(action); }

void ShortcutAppHost::shortcutsRefreshed() { m_controller.updateMenu(); }
