#pragma once

#include "Annotation/RedactStyle.h"

#include <array>

// The nine drawing tools, in the order of the tool buttons; each makes marks of its own kind.
enum class EditorTool { rectangle, ellipse, line, arrow, pencil, mosaic, text, step, highlight };

namespace EditorTools {

inline constexpr std::array<EditorTool, 9> allCases{EditorTool::rectangle, EditorTool::ellipse, EditorTool::line,
                                                    EditorTool::arrow,     EditorTool::pencil,  EditorTool::mosaic,
                                                    EditorTool::text,      EditorTool::step,    EditorTool::highlight};

// Whether the tool offers a colour or a size choice; covers offer a colour only when solid.
bool usesColor(EditorTool tool, RedactStyle style);
bool usesSize(EditorTool tool, RedactStyle style);

} // namespace EditorTools
