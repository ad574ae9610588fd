#pragma once

#include "Shortcuts/EditorCommand.h"

#include <optional>
#include <QString>
#include <QVariant>

// The single-key bindings of the editor commands: their stored form, their repair when loaded, and
// assignment, which keeps every key bound to at most one command.
namespace EditorKeyBindings {

struct Loaded {
    EditorKeyMap keys;
    std::optional<QString> toastMessage;
    // The repair moved keys, so the map is to be saved.
    bool needsSave = false;
};

// From the stored value (a dictionary from command name to key name): unusable entries are dropped,
// commands the dictionary lacks get their default or, when that is taken, the first free key, and a
// set that binds one key twice gives the defaults.
Loaded load(const QVariant &stored);
// The stored form: every configurable command's name to its key's name.
QVariantMap encode(const EditorKeyMap &keys);

// Binds `key` to `command`; a command that had `key` takes the command's previous key. False when
// nothing changed (the command has no key, or already this one).
bool assign(EditorKeyMap &keys, const EditorKey &key, EditorCommand command);

} // namespace EditorKeyBindings
