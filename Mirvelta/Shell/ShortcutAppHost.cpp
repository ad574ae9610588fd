/*
 * Gives shortcut routing a view of what the app is doing now (capture, modals, folder chooser,
 * recording phase, history) and the calls to act on it. Nothing is cached: each query goes to the
 * controller when asked, so a key press is judged by the state at that moment.
 */
#include "Shell/ShortcutAppHost.h"

#include "HistoryBrowser/HistoryActions.h"
#include "Logging/Logging.h"
#include "Recording/RecordingFlow.h"
#include "Settings/SettingsController.h"
#include "Settings/SettingsWindow.h"
#include "Shell/AppController.h"

ShortcutAppHost::ShortcutAppHost(AppController &controller) : m_controller(controller) {}

bool ShortcutAppHost::isCaptureIdle() const { return m_controller.activeSession().isIdle(); }
int ShortcutAppHost::modalDepth() const { return m_controller.modalDepth(); }
bool ShortcutAppHost::isChoosingFolder() const { return m_controller.folder().isChoosing(); }

// Empty when the active session has no recording phase, which callers must tell apart from a
// recording that is merely ready or starting.
std::optional<RecordingPhase> ShortcutAppHost::recordingPhase() const
{
    return m_controller.activeSession().recordingPhase();
}

void ShortcutAppHost::beginScreenRecording() { m_controller.recording().beginScreenRecording(); }
void ShortcutAppHost::stopScreenRecording() { m_controller.recording().stopScreenRecording(); }
bool ShortcutAppHost::isHistoryOpen() const { return m_controller.historyActions().isOpen(); }
void ShortcutAppHost::closeHistory() { m_controller.historyActions().closeHistory(); }
void ShortcutAppHost::showHistory() { m_controller.historyActions().showHistory(); }
QWidget *ShortcutAppHost::settingsWindow() const
{
    // A recording takes keys only while the window shows.
    return m_controller.settingsWindow().isVisible() ? m_controller.settingsWindow().window() : nullptr;
}

void ShortcutAppHost::start(CaptureAction action) { m_controller.capture().start(action); }

// Menu rows carry shortcut texts, so the menu has to follow a change of shortcuts.
void ShortcutAppHost::shortcutsRefreshed() { m_controller.updateMenu(); }
