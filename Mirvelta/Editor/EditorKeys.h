#pragma once

#include "Shortcuts/EditorCommand.h"

#include <optional>

class EditorCanvas;
struct KeyPress;

// What a key-down does in an editor: pass it on, swallow it, or run a command.
struct EditorKeyAction {
    enum Kind { pass, consume, perform };
    Kind kind = pass;
    std::optional<EditorCommand> command;
    bool operator==(const EditorKeyAction &) const = default;
};

namespace EditorKeys {

// The keys every editor reads alike: the command shortcuts, and while text is typed the few that
// reach the editor (the rest go to the text). None for a key without modifiers outside typing,
// which each editor decides itself.
std::optional<EditorKeyAction> shared(const KeyPress &press, const EditorCanvas &canvas);

} // namespace EditorKeys
