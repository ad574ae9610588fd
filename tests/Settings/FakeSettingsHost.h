/*
 * Lets a test drive the settings controller and then see what it asked of its host. Requests that
 * would reach the user or the rest of the app are recorded in lists or ignored, and the answers to
 * questions come from public fields the test can change at any time. The app settings, shortcut
 * store and output folder share one QSettings, so a change is really stored. Shortcut routing sees
 * the host through a small nested adapter that reports an idle app but reads the modal depth and
 * settings window live. The controller needs the host first, so the test links it back afterwards.
 */
#pragma once

#include "Commands/CommandTool.h"
#include "Glass/Toast.h"
#include "History/HistoryStore.h"
#include "Output/OutputFolder.h"
#include "Settings/AppSettings.h"
#include "Settings/Settings.h"
#include "Settings/SettingsController.h"
#include "Settings/SettingsHost.h"
#include "Settings/SettingsWindow.h"
#include "Shortcuts/FakeGlobalHotKeys.h"
#include "Shortcuts/ShortcutHost.h"
#include "Shortcuts/ShortcutRouting.h"
#include "Shortcuts/ShortcutStore.h"

#include <map>
#include <memory>
#include <QPointer>

// The settings window's host without the rest of the app: the real settings, history, shortcuts
// (over fake hot keys) and command tool, with alerts counted instead of shown. Construct it inside
// a private XDG tree.
class FakeSettingsHost : public SettingsHost {
public:
    // Notices the conflict rows show, as the test sets them.
    std::map<CaptureAction::Value, ConflictNotice> conflicts;
    // Alerts keep their text, errors their message and calls the request's name, each in the order
    // they arrived.
    QStringList alerts, errors, calls;
    int pins = 0;
    bool permission = true;
    bool idle = true;
    int depth = 0;

    FakeSettingsHost() = default;

    QSettings &preferences() override { return *m_preferences; }
    AppSettings &settings() override { return m_settings; }
    HistoryStore &history() override { return m_history; }
    ShortcutRouting &shortcuts() override { return m_routing; }
    CommandTool &commandTool() override { return m_tool; }
    OutputFolder &folder() override { return m_folder; }
    Toast &toast() override { return m_toast; }
    EditorKeyMap editorKeys() const override { return m_editorKeys; }
    // The keys go both into memory and into the store. Reading them back through editorKeys uses
    // the memory copy, which starts from the defaults and not from what was stored earlier.
    void setEditorKeys(const EditorKeyMap &keys) override
    {
        m_editorKeys = keys;
        m_shortcutStore.saveEditorKeys(keys);
    }
    std::optional<ConflictNotice> shortcutConflict(CaptureAction action) const override
    {
        const auto it = conflicts.find(action);
        return it == conflicts.end() ? std::nullopt : std::optional(it->second);
    }
    // The entry goes before the signal, so a listener that asks again already finds no conflict.
    // The signal is sent even when there was nothing to erase, but not without a controller.
    void dismissShortcutConflicts(CaptureAction action) override
    {
        conflicts.erase(action);
        if (controller)
            emit controller->conflictsChanged();
    }
    void watchShortcutConflicts(bool on) override { calls << (on ? "watch" : "unwatch"); }
    int pinCount() const override { return pins; }
    void clearPins() override { calls << "clearPins"; }
    void clearHistory() override { calls << "clearHistory"; }
    bool hasScreenPermission() const override { return permission; }
    void refreshScreenPermission() override {}
    QString screenAccessProblem() const override { return QStringLiteral("no X11"); }
    // The future is already finished, so a caller waiting for the message to be closed continues
    // at once.
    QFuture<void> showError(const QString &message) override
    {
        errors << message;
        return QtFuture::makeReadyFuture();
    }
    // Takes ownership of the alert: its text is kept, then it is deleted, so the caller must not
    // use the pointer afterwards. The answer is always the reject role, as if the user had
    // declined.
    QFuture<QMessageBox::ButtonRole> showAlert(QMessageBox *alert) override
    {
        alerts << alert->text();
        delete alert;
        return QtFuture::makeReadyFuture(QMessageBox::RejectRole);
    }
    // Needs a depth of exactly zero, so each enterModal has to be matched by one leaveModal.
    bool canAlert() const override { return idle && depth == 0; }
    void enterModal() override { ++depth; }
    void leaveModal() override { --depth; }
    QList<QAction *> windowActions() override { return {}; }
    void showAbout() override { calls << "showAbout"; }
    void requestQuit() override { calls << "requestQuit"; }

    // Set by the test once the controller over this host exists, for the recording's window and
    // the conflicts' notice of change.
    QPointer<SettingsController> controller;

private:
    class Shortcuts : public ShortcutHost {
    public:
        explicit Shortcuts(const FakeSettingsHost &host) : m_host(host) {}
        bool isCaptureIdle() const override { return true; }
        int modalDepth() const override { return m_host.depth; }
        bool isChoosingFolder() const override { return false; }
        std::optional<RecordingPhase> recordingPhase() const override { return std::nullopt; }
        void beginScreenRecording() override {}
        void stopScreenRecording() override {}
        bool isHistoryOpen() const override { return false; }
        void closeHistory() override {}
        void showHistory() override {}
        void start(CaptureAction) override {}
        // A window that exists but is not visible counts as none. The controller is held by a
        // QPointer, so this also returns null once the controller is gone.
        QWidget *settingsWindow() const override
        {
            return m_host.controller && m_host.controller->isVisible() ? m_host.controller->window() : nullptr;
        }
        void shortcutsRefreshed() override {}

    private:
        const FakeSettingsHost &m_host;
    };

    // Must stay ahead of the members below, which take references to it while being built. In the
    // same way the routing follows the adapter, store and hot keys it is given.
    std::unique_ptr<QSettings> m_preferences = Settings::open();
    AppSettings m_settings{*m_preferences};
    // The number of days is read once here; a later change in the settings has to reach the
    // history by another way.
    HistoryStore m_history{m_settings.historyDays()};
    ShortcutStore m_shortcutStore{*m_preferences};
    FakeGlobalHotKeys m_hotKeys;
    Shortcuts m_shortcutHost{*this};
    ShortcutRouting m_routing{m_shortcutHost, m_shortcutStore, m_hotKeys};
    CommandTool m_tool;
    OutputFolder m_folder{*m_preferences};
    Toast m_toast;
    EditorKeyMap m_editorKeys = EditorCommand::defaultKeys();
};
