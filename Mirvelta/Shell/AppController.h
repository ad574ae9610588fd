#pragma once

#include "Capture/CaptureAction.h"
#include "Capture/Delivery.h"
#include "Geometry/CaptureTarget.h"
#include "Localization/Localization.h"
#include "Output/ImageFormat.h"
#include "Output/OutputFolder.h"
#include "Shell/ActiveSession.h"
#include "Shell/ControllerSettings.h"
#include "Shell/StatusItem.h"
#include "Shell/StatusMenu.h"
#include "Shell/Toast.h"
#include "X11Focus.h"

#include <exception>
#include <memory>
#include <QDeadlineTimer>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QStringList>
#include <QTimer>

class QAction;
class QMenuBar;
class QMessageBox;
class SelectionOverlay;
struct SelectionResult;
class HistoryStore;
class CommandDispatch;

// The hub: owns the capture state, the settings, the stores and the open windows. Everything it does
// runs on the main thread.
class AppController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showsMenuBarIcon READ showsMenuBarIcon WRITE setShowsMenuBarIcon NOTIFY showsMenuBarIconChanged)
    Q_PROPERTY(bool playsCaptureSound READ playsCaptureSound WRITE setPlaysCaptureSound NOTIFY playsCaptureSoundChanged)
    Q_PROPERTY(bool freezesScreen READ freezesScreen WRITE setFreezesScreen NOTIFY freezesScreenChanged)
    Q_PROPERTY(bool showsDockIcon READ showsDockIcon WRITE setShowsDockIcon NOTIFY showsDockIconChanged)
    Q_PROPERTY(bool opensRecognizedText READ opensRecognizedText WRITE setOpensRecognizedText NOTIFY
                   opensRecognizedTextChanged)
    Q_PROPERTY(bool keepsHistory READ keepsHistory WRITE setKeepsHistory NOTIFY keepsHistoryChanged)
    Q_PROPERTY(int historyDays READ historyDays WRITE setHistoryDays NOTIFY historyDaysChanged)
    Q_PROPERTY(bool allowsCommands READ allowsCommands WRITE setAllowsCommands NOTIFY allowsCommandsChanged)
    Q_PROPERTY(int pinCount READ pinCount NOTIFY pinCountChanged)
    Q_PROPERTY(int settingsPage READ settingsPage WRITE setSettingsPage NOTIFY settingsPageChanged)
    Q_PROPERTY(bool hasScreenPermission READ hasScreenPermission NOTIFY hasScreenPermissionChanged)

public:
    // Reads the persisted settings; touches no window, writes nothing.
    explicit AppController(QObject *parent = nullptr);
    ~AppController() override;

    // The launch sequence, run once the event loop is about to start.
    void applicationDidFinishLaunching(const QStringList &arguments);
    // The final steps before the process exits.
    void applicationWillTerminate(QDeadlineTimer deadline = QDeadlineTimer(3000));

    // Persisted settings: an assignment stores the value, notifies, then runs its change path.
    bool showsMenuBarIcon() const { return m_settings.showsMenuBarIcon; }
    void setShowsMenuBarIcon(bool on);
    bool playsCaptureSound() const { return m_settings.playsCaptureSound; }
    void setPlaysCaptureSound(bool on);
    bool freezesScreen() const { return m_settings.freezesScreen; }
    void setFreezesScreen(bool on);
    bool showsDockIcon() const { return m_settings.showsDockIcon; }
    void setShowsDockIcon(bool on);
    bool opensRecognizedText() const { return m_settings.opensRecognizedText; }
    void setOpensRecognizedText(bool on);
    ImageFormat imageFormat() const { return m_settings.imageFormat; }
    void setImageFormat(ImageFormat format);
    bool keepsHistory() const { return m_settings.keepsHistory; }
    void setKeepsHistory(bool on);
    int historyDays() const { return m_settings.historyDays; }
    void setHistoryDays(int days);
    bool allowsCommands() const { return m_settings.allowsCommands; }
    void setAllowsCommands(bool on);

    // Published state that is never persisted.
    int pinCount() const { return m_pinCount; }
    int settingsPage() const { return m_settingsPage; }
    void setSettingsPage(int page);
    bool hasScreenPermission() const { return m_hasScreenPermission; }
    AppLanguage language() const { return m_language; }

    QSettings &preferences() { return *m_preferences; }
    const ActiveSession &activeSession() const { return m_activeSession; }
    void setActiveSession(ActiveSession session);
    int modalDepth() const { return m_modalDepth; }
    bool isTerminating() const { return m_isTerminating; }
    // The one capture history, opened at construction and kept for the life of the app.
    HistoryStore &history() const { return *m_history; }

    // Status item and menu.
    StatusItem *statusItem() const { return m_statusItem; }
    void updateStatusVisibility();
    void updateStatusButton();
    void updateMenu();
    StatusMenuState statusMenuState() const;
    void setStatusShowsRecording(bool on);
    void flashCommandCapture();
    void captureSucceeded();
    void markCaptureDeclined();
    bool statusShowsCommandCapture() const { return m_statusItem && m_statusItem->isFlashing(); }

    // Main-menu actions (attached to the app's ordinary windows).
    QMenuBar *createMainMenu(QWidget *parent);
    QAction *settingsAction() const { return m_settingsAction; }
    QAction *quitAction() const { return m_quitAction; }

    // Whether the road behind a menu row exists in this build.
    bool isRoadBuilt(MenuAction action, std::optional<CaptureAction> tag) const;
    void trigger(MenuAction action, std::optional<CaptureAction> tag);
    void fromMenu(std::optional<CaptureAction> tag);
    void fullScreenFromMenu(std::optional<CaptureAction> tag);

    // The capture roads (CaptureFlow*.cpp). `start` is the entry of every trigger; a start that may
    // not begin now does nothing and says nothing.
    void start(CaptureAction action, std::optional<CaptureTarget> directTarget = std::nullopt);
    void takeScreenshot(const CaptureTarget &target, CaptureAction action,
                        std::optional<RunningApplication> previousApp);
    QFuture<SelectionShot> shot(const SelectionResult &result);
    QFuture<ReadyShot> ready(const QImage &image, double scale, bool isLong);
    // Clipboard or save folder by the action; none when the folder choice was cancelled.
    QFuture<std::optional<Delivered>> deliver(const QImage &image, double scale, CaptureAction action);
    QFuture<bool> saveAs(const QImage &image, double scale);
    void chooseOutputFolder();
    Toast &toast() { return *m_toast; }
    OutputFolder &folder() { return *m_folder; }
    QString folderURL() const { return m_folderURL; }
    // How long a direct screenshot waits for the menu that started it to leave the screen.
    std::chrono::milliseconds screenshotDelay{85};

    // The controller's one error routine, and the one way modal alerts run.
    void showError(const std::exception &error);
    void showError(const QString &message);
    int runModalAlert(QMessageBox &alert);

    // The one quit path: the menu row, SIGTERM and a relaunch all come here.
    void requestQuit();
    // Shown so that tests can answer the error alert instead of waiting for a person.
    std::function<void(QMessageBox &)> onAlertShown;

signals:
    void showsMenuBarIconChanged();
    void playsCaptureSoundChanged();
    void freezesScreenChanged();
    void showsDockIconChanged();
    void opensRecognizedTextChanged();
    void imageFormatChanged();
    void keepsHistoryChanged();
    void historyDaysChanged();
    void allowsCommandsChanged();
    void pinCountChanged();
    void settingsPageChanged();
    void hasScreenPermissionChanged();
    void activeSessionChanged();
    void folderURLChanged();

private:
    void writeBool(const char *key, bool value);
    void installStatusItem();
    void refreshScreenPermission();
    void updateMainMenuActions();

    QUuid beginOneShot();
    void endOneShot(const QUuid &id);
    void reportCaptureError(const std::exception &error);
    void startSelection(CaptureAction action);
    void selectionCompleted(SelectionOverlay *overlay, CaptureAction action, std::optional<SelectionResult> result);
    void deliverSelection(const SelectionResult &result, CaptureAction action);
    QFuture<void> restoreLookOfOwnWindow(uint32_t windowNumber);
    QFuture<void> outputShot(const QImage &image, double scale, CaptureAction action, std::optional<QRectF> region,
                             std::optional<RunningApplication> app);
    void finishDelivery(const QImage &clean, const QByteArray &png, double scale, std::optional<QRectF> region,
                        const std::optional<RunningApplication> &app);
    QFuture<void> keepAfterFailedDelivery(const ReadyShot &shot, double scale, CaptureAction action,
                                          const std::exception &error, std::optional<QRectF> region,
                                          std::optional<RunningApplication> app);
    void setFolderURL(const QString &folder);
    // The command members (CommandController.cpp, the one file that sees the whole dispatch type).
    void createCommands();
    void updateCommandServer();
    void stopCommandServer();

    std::unique_ptr<QSettings> m_preferences;
    std::unique_ptr<HistoryStore> m_history;
    std::unique_ptr<CommandDispatch, void (*)(CommandDispatch *)> m_commands{nullptr, nullptr};
    ControllerSettings m_settings;
    ActiveSession m_activeSession;
    AppLanguage m_language;
    QPointer<StatusItem> m_statusItem;
    int m_pinCount = 0;
    int m_settingsPage = 0;
    int m_modalDepth = 0;
    bool m_hasScreenPermission = false;
    bool m_isTerminating = false;
    bool m_captureDeclined = false;
    bool m_statusShowsRecording = false;
    QAction *m_settingsAction = nullptr;
    QAction *m_quitAction = nullptr;
    QAction *m_aboutAction = nullptr;
    std::unique_ptr<Toast> m_toast;
    std::unique_ptr<OutputFolder> m_folder;
    QString m_folderURL;
    QPointer<QWidget> m_keyWindowAtStart;
};
