#pragma once

#include "Capture/CaptureAction.h"
#include "Localization/Localization.h"
#include "Shortcuts/EditorCommand.h"
#include "Shortcuts/ShortcutConflictCheck.h"

#include <memory>
#include <optional>
#include <QDeadlineTimer>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class BeautifyLibrary;
class LoginItem;
class QScreen;
class QTimer;
class SettingsHost;
class SettingsWindow;

// The settings window and the actions its pages call: it creates the window on first use, keeps it
// on screen and in captures that keep own windows, and carries out what the controls ask (the
// language switch, the history period, the save folder, editor keys, the login item, the
// command-line link). It reaches the rest of the app only through its host. Main thread only.
class SettingsController : public QObject {
    Q_OBJECT
public:
    explicit SettingsController(SettingsHost &host, QObject *parent = nullptr);
    ~SettingsController() override;

    SettingsHost &host() const { return m_host; }

    // --- the window ---
    void showSettings();
    // Null until first shown; kept afterwards, closing hides it.
    SettingsWindow *window() const;
    bool isVisible() const;
    int settingsOpenings() const { return m_openings; }
    // The initial height for a screen's available height; 620 without a screen.
    static int windowHeight(std::optional<int> availableHeight);
    // `frame` moved, and shrunk down to `minimum`, into `visible`, keeping its top edge.
    static QRect fit(const QRect &frame, const QRect &visible, const QSize &minimum);
    // After screens came, went or changed: an open window left on no screen, or taller than its
    // own, is fitted back onto its screen.
    void screensChanged();
    // The app became the active one: what may have changed outside it is read again while the
    // window is open.
    void applicationDidBecomeActive();
    // The page shown; any number stands for one of the pages. Switching ends a shortcut recording.
    int settingsPage() const { return m_settingsPage; }
    void setSettingsPage(int page);

    // --- published state of the pages ---
    std::optional<QString> folderURL() const { return m_folderURL; }
    LoginItem &loginItem() const { return *m_loginItem; }
    BeautifyLibrary &beautifyLibrary() const { return *m_beautifyLibrary; }
    std::optional<ConflictNotice> conflict(CaptureAction action) const;
    // The interface language the user chose; it shows after a relaunch.
    AppLanguage language() const { return m_language; }

    // --- actions ---
    void chooseLanguage(AppLanguage language);
    // The restart question's texts, in the language the app will show: message, informative
    // text, restart button, later button.
    static QStringList restartQuestion(AppLanguage resolved);
    void refreshLanguage();
    void refreshLaunchAtLogin();
    void setLaunchesAtLogin(bool on);
    // Asks first when the shorter period would delete captures; the future ends once decided.
    QFuture<void> changeHistoryDays(int days);
    // Asks with the number of captures, and closes an open browser before clearing.
    void clearHistory();
    void chooseOutputFolder();
    void setEditorKey(const EditorKey &key, EditorCommand command);
    void resetEditorKeys();
    // Makes the per-user link; when something is in the way the user is shown the command that
    // makes a system-wide one.
    void installCommandTool();
    // There is nothing to grant on X11; under Wayland the user learns why captures stay blank.
    void requestScreenPermission();
    // No more notices of the action's conflicts with applications until its shortcut changes.
    void dismissShortcutConflicts(CaptureAction action);

signals:
    void folderChanged();
    // The language choice, the login item or a control's state to read again.
    void changed();
    // The host's conflict notices changed.
    void conflictsChanged();
    void settingsOpeningsChanged();
    void settingsPageChanged();
    // The host's pins and editor keys changed.
    void pinsChanged();
    void editorKeysChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createWindow();
    void fitWindow();
    void fitIfOffScreen();
    void windowClosed();

    void setLanguage(AppLanguage language);

    SettingsHost &m_host;
    QPointer<SettingsWindow> m_window;
    // Until then, after screens changed, the window manager's own moves of the window are checked.
    QDeadlineTimer m_screensSettle;
    std::unique_ptr<LoginItem> m_loginItem;
    std::unique_ptr<BeautifyLibrary> m_beautifyLibrary;
    std::optional<QString> m_folderURL;
    AppLanguage m_language;
    int m_settingsPage = 0;
    int m_openings = 0;
};
