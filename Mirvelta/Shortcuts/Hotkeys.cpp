/*
 * Connects system-wide hot keys to callbacks through numeric ids. Successful registrations are
 * remembered so they can be removed later, and a press is routed by its id alone. Teardown is
 * final: registering fails from then on.
 */
#include "Shortcuts/Hotkeys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

Hotkeys::Hotkeys(GlobalHotKeys &system, std::function<void(CaptureAction)> onAction)
    : m_system(system), m_onAction(std::move(onAction))
{
    m_system.onPressed = [this](quint32 id) { pressed(id); };
}

Hotkeys::~Hotkeys() { tearDown(); }

bool Hotkeys::registerShortcut(const Shortcut &shortcut, CaptureAction action)
{
    if (m_tornDown || !m_system.isAvailable())
        return false;
    // The old key goes first because the new one reuses its id; the set regains the action only
    // after add() succeeds.
    m_system.remove(quint32(action.rawValue()));
    m_registrations.remove(action);
    if (!m_system.add(quint32(action.rawValue()), shortcut.keysym(), shortcut.modifiers()))
        return false;
    m_registrations.insert(action);
    return true;
}

void Hotkeys::unregisterAll()
{
    for (CaptureAction action : std::as_const(m_registrations))
        m_system.remove(quint32(action.rawValue()));
    m_registrations.clear();
}

bool Hotkeys::registerEscape()
{
    // Calls are not counted: one unregisterEscape() releases the key however often it was
    // registered.
    if (m_escape)
        return true;
    if (m_tornDown || !m_system.isAvailable())
        return false;
    m_escape = m_system.add(escapeId, XKB_KEY_Escape, Qt::NoModifier);
    return m_escape;
}

void Hotkeys::unregisterEscape()
{
    if (!m_escape)
        return;
    m_system.remove(escapeId);
    m_escape = false;
}

void Hotkeys::tearDown()
{
    if (m_tornDown)
        return;
    unregisterAll();
    unregisterEscape();
    // The handler captures this, so it must not outlive the object.
    m_system.onPressed = nullptr;
    m_tornDown = true;
}

void Hotkeys::pressed(quint32 id)
{
    if (id == escapeId) {
        if (onEscape)
            onEscape();
        return;
    }
    if (const std::optional<CaptureAction> action = CaptureAction::fromRawValue(int(id)); action && m_onAction)
        m_onAction(*action);
}
