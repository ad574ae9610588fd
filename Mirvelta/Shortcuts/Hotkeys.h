#pragma once

#include "Capture/CaptureAction.h"
#include "GlobalHotKeys.h"
#include "Shortcuts/Shortcut.h"

#include <functional>
#include <QSet>

// The app's system-wide hot keys: one per capture action, and Escape, which the capture roads hold
// only while a selection, a scrolling capture or a recording preparation is on screen. Presses come
// back on the main thread, each on its own turn of the event loop.
class Hotkeys {
public:
    // The identifier of the Escape hot key; the actions use their raw values.
    static constexpr quint32 escapeId = 3676;

    Hotkeys(GlobalHotKeys &system, std::function<void(CaptureAction)> onAction);
    ~Hotkeys();
    Hotkeys(const Hotkeys &) = delete;
    Hotkeys &operator=(const Hotkeys &) = delete;

    // Replaces the action's hot key; false when the system refuses the combination, and the action
    // is then without one.
    bool registerShortcut(const Shortcut &shortcut, CaptureAction action);
    // Every action hot key; Escape stays.
    void unregisterAll();
    bool registerEscape();
    void unregisterEscape();
    bool isEscapeRegistered() const { return m_escape; }

    // Set by the road that registers Escape.
    std::function<void()> onEscape;

    // Removes every hot key; no press reaches the callbacks afterwards.
    void tearDown();

private:
    void pressed(quint32 id);

    GlobalHotKeys &m_system;
    std::function<void(CaptureAction)> m_onAction;
    QSet<CaptureAction> m_registrations;
    bool m_escape = false;
    bool m_tornDown = false;
};
