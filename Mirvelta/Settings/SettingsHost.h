#pragma once

#include "Capture/CaptureAction.h"
#include "Shortcuts/EditorCommand.h"
#include "Shortcuts/ShortcutConflictCheck.h"

#include <optional>
#include <QFuture>
#include <QList>
#include <QMessageBox>
#include <QString>

class AppSettings;
class CommandTool;
class HistoryStore;
class OutputFolder;
class QAction;
class QSettings;
class ShortcutRouting;
class Toast;

// What the settings window asks of the rest of the app. The app's own host forwards to the
// controller; tests put a small one in its place. Main thread only.
class SettingsHost {
public:
    virtual ~SettingsHost() = default;

    // The parts the pages show and change.
    virtual QSettings &preferences() = 0;
    virtual AppSettings &settings() = 0;
    virtual HistoryStore &history() = 0;
    virtual ShortcutRouting &shortcuts() = 0;
    virtual CommandTool &commandTool() = 0;
    virtual OutputFolder &folder() = 0;
    virtual Toast &toast() = 0;

    // The editors' single keys; setting them stores and saves the whole table.
    virtual EditorKeyMap editorKeys() const = 0;
    virtual void setEditorKeys(const EditorKeyMap &keys) = 0;

    // Who else holds a capture shortcut's keys; none when nothing clashes.
    virtual std::optional<ConflictNotice> shortcutConflict(CaptureAction action) const = 0;
    // No more notices of the action's conflicts with applications until its shortcut changes.
    virtual void dismissShortcutConflicts(CaptureAction action) = 0;
    // While the window is open other programs may take keys: they are looked for then only.
    virtual void watchShortcutConflicts(bool on) = 0;

    virtual int pinCount() const = 0;
    virtual void clearPins() = 0;
    // Asks with the number of captures, and closes an open browser before clearing.
    virtual void clearHistory() = 0;
    virtual bool hasScreenPermission() const = 0;
    virtual void refreshScreenPermission() = 0;
    // What the user is told when the session cannot be captured.
    virtual QString screenAccessProblem() const = 0;

    // The app's one error routine and its alerts: shown without a nested event loop, counted as
    // modal until answered; the future gives the role of the button that answered.
    virtual QFuture<void> showError(const QString &message) = 0;
    virtual QFuture<QMessageBox::ButtonRole> showAlert(QMessageBox *alert) = 0;
    // Nothing is being captured and no alert or dialog is open.
    virtual bool canAlert() const = 0;
    // A dialog of the window's own is open from enterModal until leaveModal.
    virtual void enterModal() = 0;
    virtual void leaveModal() = 0;

    // The main menu's actions whose keys work in the window too.
    virtual QList<QAction *> windowActions() = 0;
    virtual void showAbout() = 0;
    virtual void requestQuit() = 0;
};
