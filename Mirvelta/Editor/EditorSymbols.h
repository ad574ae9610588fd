#pragma once

#include <QString>

// The editors name their symbols as the command table does ("square", "arrow.up.right", ...);
// this is the one table from those names to the icon set's files.
namespace EditorSymbols {

// The icon set's name for a symbol; the name itself when the table has none, which then draws
// the visible fallback of an unknown symbol.
QString iconName(const QString &symbol);

} // namespace EditorSymbols
