#pragma once

#include "Capture/CaptureAction.h"
#include "Shortcuts/Shortcut.h"
#include "Shortcuts/ShortcutConflict.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <QObject>
#include <QSet>
#include <QSettings>

class GlobalHotKeys;
class WindowListWatcher;

// What the settings window shows under an action's shortcut when another holder has its keys.
struct ConflictNotice {
    QString summary;
    QString advice;
    // Only applications' conflicts can be dismissed.
    bool canDismiss = false;

    bool operator==(const ConflictNotice &) const = default;
};

// Finds the capture shortcuts whose keys another client holds, names the holder where the
// desktop's configuration tells, adds the combinations other programs keep in their saved
// configuration as possible conflicts, and keeps the user's dismissals. A search asks the X server
// with trial grabs on the main thread and reads the files off it; only the newest search's result
// is applied. Main thread only.
class ShortcutConflictCheck : public QObject {
    Q_OBJECT
public:
    using Conflicts = std::map<CaptureAction::Value, QList<ShortcutConflict>>;
    // The desktops' named combinations; runs on a worker thread.
    using DesktopNames = std::function<QHash<Shortcut, DesktopShortcut>()>;
    // Other programs' saved global shortcuts; runs on a worker thread.
    using AppNames = std::function<ShortcutConflicts::AppMap()>;
    // Watchers of the desktop's window list; the desktop's own when none is given.
    using WindowWatchers = std::function<std::unique_ptr<WindowListWatcher>()>;

    static constexpr const char *dismissedKey = "dismissedShortcutConflicts";

    ShortcutConflictCheck(QSettings &preferences, GlobalHotKeys &hotKeys,
                          std::function<Shortcut(CaptureAction)> currentShortcut, DesktopNames desktopNames,
                          AppNames appNames = {}, WindowWatchers windowWatchers = {}, QObject *parent = nullptr);
    ~ShortcutConflictCheck() override;
    // The running desktop's names: openbox, KDE and Xfce files, GNOME's settings, on today's keymap.
    static DesktopNames appDesktopNames();
    // The saved shortcuts of the programs installed here, on today's keymap.
    static AppNames installedAppNames();

    // Starts a search; the settings window calls it when it opens and after the shortcuts change.
    void refresh();
    // The notice for the action's shortcut; none when nothing is left to show.
    std::optional<ConflictNotice> notice(CaptureAction action) const;
    // Hides the action's application conflicts for as long as it keeps its shortcut.
    void dismiss(CaptureAction action);
    // While on, a program opening or closing a window starts a search: the settings window keeps
    // it on while it is open.
    void watchWindowList(bool on);

    const Conflicts &shown() const { return m_shown; }

signals:
    // The shown conflicts changed.
    void changed();

private:
    void show();
    QSet<QString> &dismissed();
    QString dismissalKey(CaptureAction action, const ShortcutConflict &conflict) const;

    QSettings &m_preferences;
    GlobalHotKeys &m_hotKeys;
    std::function<Shortcut(CaptureAction)> m_currentShortcut;
    DesktopNames m_desktopNames;
    AppNames m_appNames;
    WindowWatchers m_windowWatchers;
    std::unique_ptr<WindowListWatcher> m_windowList;
    int m_generation = 0;
    Conflicts m_found;
    Conflicts m_shown;
    std::optional<QSet<QString>> m_dismissed;
};
