#pragma once

#include "GlobalHotKeys.h"
#include "Shortcuts/Shortcut.h"

#include <map>
#include <QSet>

// Hot keys without a display: combinations held by "another client" are refused, and a press is
// delivered at once.
class FakeGlobalHotKeys : public GlobalHotKeys {
public:
    bool available = true;
    QSet<Shortcut> heldElsewhere;
    std::map<quint32, Shortcut> registered;
    int adds = 0;

    bool isAvailable() const override { return available; }
    bool add(quint32 id, quint32 keysym, Qt::KeyboardModifiers modifiers) override
    {
        ++adds;
        registered.erase(id);
        const Shortcut combination(keysym, modifiers);
        if (!available || heldElsewhere.contains(combination))
            return false;
        registered.insert_or_assign(id, combination);
        return true;
    }
    void remove(quint32 id) override { registered.erase(id); }
    bool isTakenElsewhere(quint32 keysym, Qt::KeyboardModifiers modifiers) override
    {
        return available && heldElsewhere.contains(Shortcut(keysym, modifiers));
    }

    // The user presses a combination; false when nothing of ours holds it.
    bool press(const Shortcut &combination)
    {
        bool handled = false;
        for (const auto &[id, held] : std::map(registered)) {
            if (held == combination && onPressed) {
                onPressed(id);
                handled = true;
            }
        }
        return handled;
    }
    std::optional<Shortcut> combinationOf(quint32 id) const
    {
        const auto it = registered.find(id);
        return it == registered.end() ? std::nullopt : std::optional<Shortcut>(it->second);
    }
};
