#pragma once

#include "Recognition/TextRecognitionPiece.h"

// The English-only second reading: which pieces it may correct and how its pieces are matched to
// the first reading's.
namespace TextRecognition {

// At least one letter, no letter above U+024F and no CJK scalar.
bool isLatinOnly(const QString &text);

// `first` with the text of each Latin-only piece replaced by the Latin-only piece of `second` that
// overlaps it most (intersection over union, the first of equal ones), when that reaches 0.6.
// Boxes, count and order stay those of `first`.
Pieces replacingLatin(const Pieces &first, const Pieces &second);

} // namespace TextRecognition
