#pragma once

#include <functional>
#include <qnamespace.h>

// System-wide hot keys: a key combination pressed while any application is active reaches
// `onPressed`, later, on the main thread. A combination is a keysym, held on the key that gives it
// in the active layout, and Qt modifiers (Meta is Super).
class GlobalHotKeys {
public:
    virtual ~GlobalHotKeys() = default;

    // Whether hot keys can be registered at all (false without a display).
    virtual bool isAvailable() const = 0;
    // Registers the combination under `id`, replacing what `id` had; false when the system refuses
    // it (another client holds it, the key does not exist) and `id` is then left without one.
    virtual bool add(quint32 id, quint32 keysym, Qt::KeyboardModifiers modifiers) = 0;
    virtual void remove(quint32 id) = 0;
    // Whether another client holds the combination now: a trial registration that is given back at
    // once. Combinations registered here are never taken elsewhere.
    virtual bool isTakenElsewhere(quint32 keysym, Qt::KeyboardModifiers modifiers) = 0;

    std::function<void(quint32 id)> onPressed;
};
