#include "Editor/EditorKeys.h"

#include "Editor/EditorCanvas.h"
#include "Shortcuts/KeyCodeMap.h"
#include "Shortcuts/KeyPress.h"

namespace EditorKeys {

std::optional<EditorKeyAction> shared(const KeyPress &press, const EditorCanvas &canvas)
{
    using KeyCodeMap::ModifierFlag;
    const quint32 mods = press.flags & KeyCodeMap::modifierMask;
    const std::optional<QString> letter = press.shortcutLetter();
    const auto run = [](EditorCommand c) { return EditorKeyAction{EditorKeyAction::perform, c}; };
    const EditorKeyAction pass{EditorKeyAction::pass, std::nullopt};
    if (canvas.isEditingText()) {
        if (mods != ModifierFlag::command)
            return pass;
        const bool empty = canvas.editingTextIsEmpty();
        if (letter == QLatin1String("s"))
            return run(EditorCommand::saveAs);
        if (letter == QLatin1String("c") && empty)
            return run(EditorCommand::copyCommand);
        if (letter == QLatin1String("z") && empty)
            return run(EditorCommand::undo);
        return pass;
    }
    if (mods == (ModifierFlag::command | ModifierFlag::shift))
        return letter == QLatin1String("s") ? run(EditorCommand::saveAs) : pass;
    if (mods == ModifierFlag::command) {
        if (letter == QLatin1String("z"))
            return run(EditorCommand::undo);
        if (letter == QLatin1String("c"))
            return run(EditorCommand::copyCommand);
        if (letter == QLatin1String("s"))
            return run(EditorCommand::saveAs);
        return pass;
    }
    if (mods != 0)
        return pass;
    return std::nullopt;
}

} // namespace EditorKeys
