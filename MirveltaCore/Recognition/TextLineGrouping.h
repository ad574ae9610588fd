#pragma once

#include "Recognition/TextRecognitionPiece.h"

// Turns the pieces of one recognition into reading order and paragraph text: rows from top to
// bottom, side-by-side columns one after the other, the wrapped rows of a paragraph joined.
// Pure functions; the thresholds are fractions of the image, so boxes must be normalised.
namespace TextRecognition {

// Paragraphs separated by "\n"; the empty string for no pieces. `aspect` is the image's height
// over its width: a gutter is measured across and line heights down, so on a wide page the same
// pixels are a smaller fraction across than down.
QString lines(const Pieces &pieces, double aspect = 1);

// Rows from top to bottom, each row's pieces from left to right; every piece in exactly one row.
QList<Pieces> groupIntoRows(const Pieces &pieces);

// The paragraph text of pieces taken as one column.
QString formatSingleColumn(const Pieces &pieces);

// What goes between the text of a paragraph so far and the row that continues it: "" or " ".
QString joiner(const QString &before, const QString &after);

} // namespace TextRecognition
