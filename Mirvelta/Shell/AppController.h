#pragma once

#include "Capture/ActiveSession.h"
#include "Capture/CaptureAction.h"
#include "Capture/CaptureCoordinator.h"
#include "Commands/CommandTool.h"
#include "Glass/Toast.h"
#include "Localization/Localization.h"
#include "Output/OutputFolder.h"
#include "Recording/Recorder.h"
#include "Scrolling/ScrollFlow.h"
#include "Settings/AppSettings.h"
#include "Shell/StatusItem.h"
#include "Shell/StatusMenu.h"
#include "Shortcuts/EditorCommand.h"

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <QDeadlineTimer>
#include <QFuture>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QStringList>
#include <QTimer>

class QAction;
class QMenuBar;
class GlobalHotKeys;
class HistoryActions;
class HistoryStore;
struct HistoryEntry;
class PinList;
class QuitGuard;
class RecordingFlow;
class RecordingEditors;
class CommandDispatch;
class RecordingRecovery;
class SettingsController;
class SettingsHost;
class ShortcutAppHost;
class ShortcutRouting;
class ShortcutConflictCheck;
class ShortcutStore;

// The hub: owns the app's parts and the one capture state, and hands each piece of work to the
// part whose road it is. Everything it does runs on the main thread.
class AppController : public QObject {
    Q_OBJECT

public:
    // Timings and hooks that tests set.
    struct Options {
        StatusItem::Options statusItem;
        CaptureCoordinator::Options capture;
        ScrollFlow::Options scroll;
        // The screen recorder by default.
        Recorder::Factory recorder;
        // Called with each alert once it shows, so that tests can answer it instead of a person.
        std::function<void(QMessageBox &)> onAlertShown;
    };

    // Reads the persisted settings; touches no window, writes nothing.
    explicit AppController(QObject *parent = nullptr);
    explicit AppController(Options options, QObject *parent = nullptr);
    ~AppController() override;

    // The launch sequence, run once the event loop is about to start.
    void applicationDidFinishLaunching(const QStringList &arguments);
    // The final steps before the process exits.
    void applicationWillTerminate(QDeadlineTimer deadline = QDeadlineTimer(3000));
    // The one quit path: the menu row, Ctrl+Q and a relaunch ask first when work would be lost;
    // SIGTERM, SIGINT and SIGHUP come with nobody to answer and quit at once.
    void requestQuit();
    // What a quit does with recordings the user has not finished with: one the user confirmed
    // drops them; one nobody was asked about (a signal, a logout) finishes and keeps them.
    enum class UnfinishedRecordings { discard, keep };
    void quitWithoutAsking(UnfinishedRecordings recordings = UnfinishedRecordings::discard);
    // At launch: recordings an earlier run left unfinished, offered back.
    void offerLeftRecordings(const QStringList &movies);
    QuitGuard &quitGuard() { return *m_quitGuard; }
    // Another launch while this one runs: the app comes forward.
    void applicationShouldHandleReopen();
    // Screens added, removed or resized, and the machine going to sleep, end the capture in progress.
    void applicationDidChangeScreenParameters();
    void willSleep();

    // --- the app's parts ---
    QSettings &preferences() { return *m_preferences; }
    // The persisted settings; their change paths are hooked up here.
    AppSettings &settings() const { return *m_settings; }
    // The capture roads.
    CaptureCoordinator &capture() const { return *m_capture; }
    // The one capture history, opened at construction and kept for the life of the app.
    HistoryStore &history() const { return *m_history; }
    Toast &toast() { return *m_toast; }
    OutputFolder &folder() { return *m_folder; }
    StatusItem *statusItem() const { return m_statusItem; }
    ShortcutStore &shortcutStore() const { return *m_shortcutStore; }
    // Who else holds the capture shortcuts' keys, for the settings window.
    ShortcutConflictCheck &shortcutConflicts() const { return *m_shortcutConflicts; }
    // The live shortcuts, their hot keys and shortcut recording.
    ShortcutRouting &shortcuts() const { return *m_shortcuts; }
    // The editors' single keys, as loaded at launch.
    const EditorKeyMap &editorKeys() const { return m_editorKeys; }
    // Stores and saves the whole table.
    void setEditorKeys(const EditorKeyMap &keys);
    // The settings window and what its pages ask for.
    SettingsController &settingsWindow() const { return *m_settingsWindow; }
    void showSettings();
    // The command-line tool's link and MCP configuration.
    CommandTool &commandTool() const { return *m_commandTool; }

    // --- state the parts share ---
    const ActiveSession &activeSession() const { return m_activeSession; }
    void setActiveSession(ActiveSession session);
    bool isTerminating() const { return m_isTerminating; }
    // The scrolling capture.
    ScrollFlow &scroll() const { return *m_scroll; }
    // The screen recording.
    RecordingFlow &recording() const { return *m_recording; }
    // The open recording editors.
    RecordingEditors &recordingEditors() const { return *m_recordingEditors; }
    // --- pins ---
    PinList &pins() const { return *m_pins; }
    // The history browser: opening, closing, and clearing the whole history.
    HistoryActions &historyActions() const { return *m_historyActions; }
    bool hasScreenPermission() const { return m_hasScreenPermission; }
    void refreshScreenPermission();
    void captureSucceeded();
    void markCaptureDeclined();
    // What the user is told when the session is Wayland, which the app does not support.
    static QString waylandMessage();

    // --- status item and menu ---
    void updateMenu();
    StatusMenuState statusMenuState() const;
    void setStatusShowsRecording(bool on);
    void flashCommandCapture();
    void trigger(MenuAction action, std::optional<CaptureAction> tag);

    // "关于 Mirvelta": the version and the licence notes.
    void showAbout();

    // --- main menu (attached to the app's ordinary windows) ---
    QMenuBar *createMainMenu(QWidget *parent);
    QAction *settingsAction() const { return m_settingsAction; }
    QAction *quitAction() const { return m_quitAction; }

    // --- errors and alerts ---
    // The controller's one error routine; the future finishes when the alert is answered.
    QFuture<void> showError(const std::exception &error);
    QFuture<void> showError(const QString &message);
    // The one way alerts run: application-modal without a nested event loop, counted in the modal
    // depth until answered. Takes the alert; the future gives the answering button's role.
    QFuture<QMessageBox::ButtonRole> showAlert(QMessageBox *alert);
    int modalDepth() const { return m_modalDepth; }
    // For a modal dialog that is not an alert.
    void enterModal() { ++m_modalDepth; }
    void leaveModal() { --m_modalDepth; }

signals:
    void hasScreenPermissionChanged();
    void activeSessionChanged();

private:
    // Another program became the active one, or this one did again.
    void applicationStateChanged(Qt::ApplicationState state);
    void pinFromHistory(const HistoryEntry &entry);
    void copyFromHistory(const HistoryEntry &entry);
    // The status icon on screen, where a copy from the browser flies to; none when hidden.
    std::optional<QRectF> statusItemFrame() const;
    void updateStatusButton();
    void settingWritten(AppSettings::Key key);
    void installStatusItem();
    void loadShortcuts();
    void updateEscapeHotKey();
    void updateMainMenuActions();
    // The command members (AppControllerCommands.cpp, the one file that sees the whole dispatch type).
    void createCommands();
    // The tool's link is made unasked only when nothing is at its path and commands are allowed.
    void linkCommandToolAtLaunch();
    void createRecentCaptures();
    void createHistoryActions();
    void createPins();
    void watchUnfinishedWork();
    // Tells the user how update checks end.
    void watchUpdates();
    void createScroll();
    void createRecording();
    void endCaptureInProgress();
    void updateCommandServer();
    void stopCommandServer();

    Options m_options;
    std::unique_ptr<QSettings> m_preferences;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<Toast> m_toast;
    std::unique_ptr<QuitGuard> m_quitGuard;
    std::unique_ptr<OutputFolder> m_folder;
    std::unique_ptr<HistoryStore> m_history;
    std::unique_ptr<CaptureCoordinator> m_capture;
    std::unique_ptr<PinList> m_pins;
    std::unique_ptr<ScrollFlow> m_scroll;
    std::unique_ptr<RecordingFlow> m_recording;
    std::unique_ptr<RecordingEditors> m_recordingEditors;
    std::unique_ptr<RecordingRecovery> m_recordingRecovery;
    class RecentCaptures *m_recentCaptures = nullptr;
    HistoryActions *m_historyActions = nullptr;
    std::unique_ptr<CommandDispatch, void (*)(CommandDispatch *)> m_commands{nullptr, nullptr};
    std::unique_ptr<CommandTool> m_commandTool;
    std::unique_ptr<ShortcutStore> m_shortcutStore;
    std::unique_ptr<ShortcutConflictCheck> m_shortcutConflicts;
    std::unique_ptr<GlobalHotKeys> m_systemHotKeys;
    std::unique_ptr<ShortcutAppHost> m_shortcutHost;
    std::unique_ptr<ShortcutRouting> m_shortcuts;
    EditorKeyMap m_editorKeys;
    std::unique_ptr<SettingsHost> m_settingsHost;
    std::unique_ptr<SettingsController> m_settingsWindow;
    ActiveSession m_activeSession;
    QPointer<StatusItem> m_statusItem;
    QString m_toldSettingsAside;
    bool m_toldSettingsUnsaved = false;
    int m_modalDepth = 0;
    bool m_hasScreenPermission = false;
    bool m_isTerminating = false;
    bool m_captureDeclined = false;
    bool m_statusShowsRecording = false;
    QAction *m_settingsAction = nullptr;
    QAction *m_quitAction = nullptr;
    QAction *m_aboutAction = nullptr;
};
