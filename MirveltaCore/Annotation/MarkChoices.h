#pragma once

// The palette and size choices a mark offers, in the order of the style tables (a choice's value is
// its index there). The edit command's wire vocabulary names these same values.
enum class PaletteColor { red, yellow, green, blue, white, black };
enum class MarkSize { thin, medium, thick };
