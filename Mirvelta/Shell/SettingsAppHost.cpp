/*
 * Answers the settings window's requests by passing them to the app controller or to one of the
 * parts it owns. It keeps no state besides the controller reference, so values are read afresh at
 * each call and changes take effect in the running app at once. A few methods add a rule of their
 * own: alerts need an idle app, watching for conflicts starts with a refresh, and the window's
 * actions are fetched after the main menu is created.
 */
#include "Shell/SettingsAppHost.h"

#include "HistoryBrowser/HistoryActions.h"
#include "Pins/PinList.h"
#include "Shell/AppController.h"
#include "Shortcuts/ShortcutConflictCheck.h"

SettingsAppHost::SettingsAppHost(AppController &controller) : m_controller(controller) {}

QSettings &SettingsAppHost::preferences() { return m_controller.preferences(); }
AppSettings &SettingsAppHost::settings() { return m_controller.settings(); }
HistoryStore &SettingsAppHost::history() { return m_controller.history(); }
ShortcutRouting &SettingsAppHost::shortcuts() { return m_controller.shortcuts(); }
CommandTool &SettingsAppHost::commandTool() { return m_controller.commandTool(); }
OutputFolder &SettingsAppHost::folder() { return m_controller.folder(); }
Toast &SettingsAppHost::toast() { return m_controller.toast(); }
EditorKeyMap SettingsAppHost::editorKeys() const { return m_controller.editorKeys(); }
void SettingsAppHost::setEditorKeys(const EditorKeyMap &keys) { m_controller.setEditorKeys(keys); }

std::optional<ConflictNotice> SettingsAppHost::shortcutConflict(CaptureAction action) const
{
    return m_controller.shortcutConflicts().notice(action);
}

void SettingsAppHost::dismissShortcutConflicts(CaptureAction action)
{
    m_controller.shortcutConflicts().dismiss(action);
}

// Turning the watch on refreshes first, so the notices are brought up to date before window-list
// changes are followed. Turning it off skips the refresh and just ends the watch.
void SettingsAppHost::watchShortcutConflicts(bool on)
{
    if (on)
        m_controller.shortcutConflicts().refresh();
    m_controller.shortcutConflicts().watchWindowList(on);
}

int SettingsAppHost::pinCount() const { return int(m_controller.pins().count()); }
void SettingsAppHost::clearPins() { m_controller.pins().clearAll(); }
void SettingsAppHost::clearHistory() { m_controller.historyActions().clearHistory(); }
bool SettingsAppHost::hasScreenPermission() const { return m_controller.hasScreenPermission(); }
void SettingsAppHost::refreshScreenPermission() { m_controller.refreshScreenPermission(); }
QString SettingsAppHost::screenAccessProblem() const { return AppController::waylandMessage(); }
QFuture<void> SettingsAppHost::showError(const QString &message) { return m_controller.showError(message); }

QFuture<QMessageBox::ButtonRole> SettingsAppHost::showAlert(QMessageBox *alert)
{
    return m_controller.showAlert(alert);
}

// Both conditions must hold: an alert must not interrupt a capture or recording session, nor stack
// on a modal already counted by enterModal().
bool SettingsAppHost::canAlert() const
{
    return m_controller.activeSession().isIdle() && m_controller.modalDepth() == 0;
}

void SettingsAppHost::enterModal() { m_controller.enterModal(); }
void SettingsAppHost::leaveModal() { m_controller.leaveModal(); }

QList<QAction *> SettingsAppHost::windowActions()
{
    // Must precede the two getters, so that the actions they return exist by then.
    m_controller.createMainMenu(nullptr);
    return {m_controller.settingsAction(), m_controller.quitAction()};
}

void SettingsAppHost::showAbout() { m_controller.showAbout(); }
void SettingsAppHost::requestQuit() { m_controller.requestQuit(); }
