#pragma once

#include "Capture/CaptureAction.h"
#include "Shortcuts/EditorKeyBindings.h"
#include "Shortcuts/Shortcut.h"

#include <optional>
#include <QHash>
#include <QSettings>
#include <QString>

using ShortcutMap = QHash<CaptureAction, Shortcut>;

// The global shortcuts of the capture actions and the editors' single keys, in the settings; the
// shortcuts as text a user can edit ("Alt+A"), which replaces the numeric form of older versions
// when it is read. Loading repairs what it finds (old defaults, missing actions, keys bound twice) and reports what
// it changed as one notice. Main thread only.
class ShortcutStore {
public:
    struct LoadedShortcuts {
        ShortcutMap shortcuts;
        std::optional<QString> toastMessage;
    };
    struct LoadedEditorKeys {
        EditorKeyMap keys;
        std::optional<QString> toastMessage;
    };

    static constexpr const char *shortcutsKey = "shortcuts";
    static constexpr const char *shortcutDefaultsKey = "shortcutDefaultsVersion";
    static constexpr const char *editorKeysKey = "editorKeys";

    explicit ShortcutStore(QSettings &preferences) : m_preferences(preferences) {}

    // Every action with a shortcut: the stored one, an old default moved to today's, else the
    // default or a free variant of it.
    LoadedShortcuts loadShortcuts();
    void saveShortcuts(const ShortcutMap &shortcuts);
    LoadedEditorKeys loadEditorKeys();
    void saveEditorKeys(const EditorKeyMap &keys);

    static Shortcut defaultShortcut(CaptureAction action);
    // The default of the previous generation of defaults.
    static Shortcut legacyDefaultShortcut(CaptureAction action);

private:
    QSettings &m_preferences;
};
