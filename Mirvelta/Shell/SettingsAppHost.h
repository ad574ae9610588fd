/*
 * Implements the settings code's host interface on top of the app controller, so that the settings
 * window can depend on the interface alone and need not know the controller. The controller is
 * just forward-declared here, which keeps its header out of whatever includes this one.
 */
#pragma once

#include "Settings/SettingsHost.h"

class AppController;

// The settings window's way into the running app: the controller's parts, its alerts and the
// main menu's actions.
class SettingsAppHost : public SettingsHost {
public:
    explicit SettingsAppHost(AppController &controller);

    QSettings &preferences() override;
    AppSettings &settings() override;
    HistoryStore &history() override;
    ShortcutRouting &shortcuts() override;
    CommandTool &commandTool() override;
    OutputFolder &folder() override;
    Toast &toast() override;
    EditorKeyMap editorKeys() const override;
    void setEditorKeys(const EditorKeyMap &keys) override;
    std::optional<ConflictNotice> shortcutConflict(CaptureAction action) const override;
    void dismissShortcutConflicts(CaptureAction action) override;
    void watchShortcutConflicts(bool on) override;
    int pinCount() const override;
    void clearPins() override;
    void clearHistory() override;
    bool hasScreenPermission() const override;
    void refreshScreenPermission() override;
    QString screenAccessProblem() const override;
    QFuture<void> showError(const QString &message) override;
    QFuture<QMessageBox::ButtonRole> showAlert(QMessageBox *alert) override;
    bool canAlert() const override;
    void enterModal() override;
    void leaveModal() override;
    QList<QAction *> windowActions() override;
    void showAbout() override;
    void requestQuit() override;

private:
    // A reference, neither owned nor replaceable: the controller must outlive this object and any
    // settings window that calls through it.
    AppController &m_controller;
};
