/*
 * Tells which style choices a tool offers; for covers the two answers are opposites, as a solid
 * one takes a colour but no size and the others a size but no colour.
 */
#include "Annotation/EditorTool.h"

namespace EditorTools {

bool usesColor(EditorTool tool, RedactStyle style)
{
    switch (tool) {
    case EditorTool::mosaic: return style == RedactStyle::solid;
    case EditorTool::highlight: return false;
    default: return true;
    }
}

bool usesSize(EditorTool tool, RedactStyle style)
{
    switch (tool) {
    case EditorTool::mosaic: return style != RedactStyle::solid;
    case EditorTool::highlight: return false;
    default: return true;
    }
}

} // namespace EditorTools
