#pragma once

#include "Capture/CaptureAction.h"
#include "Shortcuts/Hotkeys.h"
#include "Shortcuts/ShortcutRecorder.h"
#include "Shortcuts/ShortcutStore.h"

#include <functional>
#include <optional>
#include <QObject>
#include <QSet>

class ShortcutHost;

// The live shortcuts and what connects them to the app: registering the hot keys, deciding what a
// press does now, recording a new shortcut from the keyboard in the settings window, and resetting
// to the defaults. Main thread only.
class ShortcutRouting : public QObject {
    Q_OBJECT
public:
    ShortcutRouting(ShortcutHost &host, ShortcutStore &store, GlobalHotKeys &system, QObject *parent = nullptr);
    ~ShortcutRouting() override;

    // Published state.
    const ShortcutMap &shortcuts() const { return m_shortcuts; }
    // The launch publishes the loaded map here, then calls refreshShortcuts().
    void setShortcuts(const ShortcutMap &shortcuts);
    // The action's shortcut, or its default when the map has none.
    Shortcut shortcut(CaptureAction action) const;
    // Actions whose hot key could not be registered at the last refresh.
    const QSet<CaptureAction> &unavailableShortcuts() const { return m_unavailable; }
    // What the user is told of the unavailable actions and their keys; none when there are none.
    std::optional<QString> unavailableNotice() const;
    // The action whose shortcut is being recorded.
    std::optional<CaptureAction> recording() const { return m_recording; }
    // The modifiers held alone while recording, shown until a key completes them.
    Qt::KeyboardModifiers recordingModifiers() const { return m_recordingModifiers; }
    // Whether the settings window holds the keyboard for the recording.
    bool holdsKeyboard() const { return m_recorder.holdsKeyboard(); }
    // The notice under the shortcut list: why a recorded combination was refused, or the reset's.
    std::optional<QString> shortcutMessage() const { return m_message; }
    Hotkeys &hotkeys() { return m_hotkeys; }

    // A hot-key press, ignored while a shortcut is recorded, an alert or modal window is open or
    // the save-folder chooser is up.
    void handleHotKey(CaptureAction action);
    void refreshShortcuts();

    // Escape as a hot key for a capture road, with `cancel` as its press; a press does nothing
    // while an alert or modal window is open.
    bool registerEscape(std::function<void()> cancel);
    void unregisterEscape();

    void beginRecording(CaptureAction action);
    void applyRecordedShortcut(const KeyPress &press, CaptureAction action);
    void endRecording(bool reinstall);
    void resetShortcuts();

signals:
    void shortcutsChanged();
    void unavailableShortcutsChanged();
    void recordingChanged();
    void shortcutMessageChanged();

private:
    bool isBlockedByModal() const;
    void setRecording(std::optional<CaptureAction> action);
    void setRecordingModifiers(Qt::KeyboardModifiers modifiers);
    void setMessage(std::optional<QString> message);

    ShortcutHost &m_host;
    ShortcutStore &m_store;
    Hotkeys m_hotkeys;
    ShortcutRecorder m_recorder;
    ShortcutMap m_shortcuts;
    QSet<CaptureAction> m_unavailable;
    std::optional<CaptureAction> m_recording;
    Qt::KeyboardModifiers m_recordingModifiers;
    std::optional<QString> m_message;
};
