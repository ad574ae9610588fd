#pragma once

#include "Shortcuts/Keymap.h"
#include "Shortcuts/KeyPress.h"

#include <gtest/gtest.h>
#include <map>
#include <QString>

// Keyboard maps compiled from layout names, as the X server would compile them; no display needed.
inline const Keymap &layout(const QString &name)
{
    static std::map<QString, std::shared_ptr<const Keymap>> compiled;
    auto &keymap = compiled[name];
    if (!keymap)
        keymap = Keymap::fromNames(name);
    if (!keymap)
        throw std::runtime_error("no keyboard map for " + name.toStdString());
    return *keymap;
}

// The key with the kernel's input code `inputCode` (KEY_A, ...) pressed on the layout.
inline KeyPress press(const QString &layoutName, int inputCode, Qt::KeyboardModifiers modifiers = {})
{
    return KeyPress::fromKey(quint32(inputCode + 8), modifiers, layout(layoutName));
}
