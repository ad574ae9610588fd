#pragma once

#include "GlobalHotKeys.h"

#include <map>
#include <QSet>
#include <utility>

// Hot keys without a display: combinations held by "another client" are refused, and a press is
// delivered at once.
class FakeGlobalHotKeys : public GlobalHotKeys {
public:
    using Combination = std::pair<quint32, quint32>; // key code, flags

    bool available = true;
    QSet<Combination> heldElsewhere;
    std::map<quint32, Combination> registered;
    int adds = 0;

    bool isAvailable() const override { return available; }
    bool add(quint32 id, quint32 keyCode, quint32 flags) override
    {
        ++adds;
        registered.erase(id);
        if (!available || heldElsewhere.contains({keyCode, flags}))
            return false;
        registered[id] = {keyCode, flags};
        return true;
    }
    void remove(quint32 id) override { registered.erase(id); }
    bool isTakenElsewhere(quint32 keyCode, quint32 flags) override
    {
        return available && heldElsewhere.contains({keyCode, flags});
    }

    // The user presses a combination; false when nothing of ours holds it.
    bool press(quint32 keyCode, quint32 flags)
    {
        bool handled = false;
        for (const auto &[id, combination] : std::map(registered)) {
            if (combination == Combination{keyCode, flags} && onPressed) {
                onPressed(id);
                handled = true;
            }
        }
        return handled;
    }
    std::optional<Combination> combinationOf(quint32 id) const
    {
        const auto it = registered.find(id);
        return it == registered.end() ? std::nullopt : std::optional<Combination>(it->second);
    }
};
