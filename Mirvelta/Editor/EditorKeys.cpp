/*
 * Sorts a key press into three results: a command to run, a pass that leaves the key to the
 * widgets, or nothing when no modifier is held outside typing. Typing is checked first, because
 * the same Ctrl letter can belong to the text or to the editor. EditorSession::keyAction asks here
 * before it looks at its own key map.
 */
#include "Editor/EditorKeys.h"

#include "Editor/EditorCanvas.h"
#include "Shortcuts/KeyPress.h"

namespace EditorKeys {

std::optional<EditorKeyAction> shared(const KeyPress &press, const EditorCanvas &canvas)
{
    const Qt::KeyboardModifiers mods = press.modifiers;
    const std::optional<QString> letter = press.shortcutLetter();
    const auto run = [](EditorCommand c) { return EditorKeyAction{EditorKeyAction::perform, c}; };
    const EditorKeyAction pass{EditorKeyAction::pass, std::nullopt};
    if (canvas.isEditingText()) {
        if (mods != Qt::ControlModifier)
            return pass;
        // Ctrl+C and Ctrl+Z belong to the text once it has content; with an empty text they act on
        // the editor.
        const bool empty = canvas.editingTextIsEmpty();
        if (letter == QLatin1String("s"))
            return run(EditorCommand::saveAs);
        if (letter == QLatin1String("c") && empty)
            return run(EditorCommand::copyCommand);
        if (letter == QLatin1String("z") && empty)
            return run(EditorCommand::undo);
        return pass;
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier))
        return letter == QLatin1String("s") ? run(EditorCommand::saveAs) : pass;
    if (mods == Qt::ControlModifier) {
        if (letter == QLatin1String("z"))
            return run(EditorCommand::undo);
        if (letter == QLatin1String("c"))
            return run(EditorCommand::copyCommand);
        if (letter == QLatin1String("s"))
            return run(EditorCommand::saveAs);
        return pass;
    }
    if (mods != Qt::NoModifier)
        return pass;
    return std::nullopt;
}

} // namespace EditorKeys
